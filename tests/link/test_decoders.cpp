// Reply decoders, the cell-to-register conversion, progress, and the
// transfer chains against scripted meters.
#include "EngineFixture.h"

using namespace zq;
using namespace zqtest;

// Value i of the reply goes to column i + 2, behind the address and the status: v[11] lands in
// column 13 and v[3] in column 5. The row is the meter index plus 1.
TEST_F(EngineFixture, MonitorBlockStoresSignedValues) {
    std::vector<int> v(28, 0);
    v[11] = 0x45;  // NOWSTS
    v[3] = -5;     // NPV
    eng.DecodeMonitorBlock(0, readReply(1, "DRR", v));
    EXPECT_EQ(m.MonitorTable.text(13, 1), "69");
    EXPECT_EQ(m.MonitorTable.text(5, 1), "-5");
    EXPECT_EQ(m.MonitorTable.text(1, 1), "OK");
    // A meter outside the list writes nothing (not even the header row).
    eng.DecodeMonitorBlock(-1, readReply(1, "DRR", v));
    // Index -1 would work out to row 0, so a missing range check would overwrite the header text
    // looked at here.
    EXPECT_EQ(m.MonitorTable.text(13, 0), "NOWSTS");
}

TEST_F(EngineFixture, ParamGroupFiveLandsInColumnTen) {
    const auto& regs = ParamGroupRegs(5);
    std::vector<int> v;
    // Every register carries its own number as its value, so a value stored in the wrong row shows
    // up as a wrong number.
    for (int r : regs) v.push_back(r);
    eng.DecodeParamGroup(5, readReply(1, "DRR", v));
    for (int r = 400; r <= 412; ++r) EXPECT_EQ(m.RawParamTable.text(10, r - 400 + 1), std::to_string(r));
    for (int r = 420; r <= 429; ++r) EXPECT_EQ(m.RawParamTable.text(10, r - 400 + 1), std::to_string(r));
    // Row 14 would be register 413, which lies in the gap between the group's two ranges and must
    // stay blank.
    EXPECT_EQ(m.RawParamTable.text(10, 14), "");
    // Progress counts registers up to the end of the group: 23+27+25+17+23 = 115 of 156, which
    // rounds to 74%.
    EXPECT_EQ(param.texts, std::vector<std::string>{"74%"});
    EXPECT_EQ(param.values, std::vector<int>{74});
    EXPECT_TRUE(param.msg.empty());
    eng.DecodeParamGroup(8, readReply(1, "DRR", v));  // outside 1..7: nothing
    EXPECT_EQ(param.texts.size(), 1u);
}

// The progress percentages divide by ParamRegTotal, so it has to equal the sum of the group sizes
// or the last group would not end at 100%.
TEST_F(EngineFixture, ParamGroupsCoverAllRegisters) {
    int total = 0;
    for (int g = 1; g <= 7; ++g) total += static_cast<int>(ParamGroupRegs(g).size());
    EXPECT_EQ(total, ParamRegTotal);
    EXPECT_TRUE(ParamGroupRegs(0).empty());
}

// The high byte is ignored and the low byte is not signed: 0x0163 gives 0x63 = 99, 0xFF00 gives 0,
// and 0x0080 is 128 and is held to 99 rather than turning negative.
TEST_F(EngineFixture, SegmentCountIsTheUnsignedLowByteHeldTo99) {
    struct C {
        int reg;
        const char* text;
    } cases[] = {{0x0163, "99"}, {0x0005, "5"}, {0x00FF, "99"}, {0x0080, "99"}, {0xFF00, "0"}, {0x0063, "99"}};
    std::vector<int> v(30, 0);
    for (std::size_t i = 0; i < std::size(cases); ++i) v[i] = cases[i].reg;
    eng.DecodePatternList(readReply(1, "DRS", v));
    int sum = 0;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(m.PatternTable.text(static_cast<int>(i) + 1, 1), cases[i].text);
        sum += std::stoi(cases[i].text);
    }
    // The transfer counts one step for each of the 30 pattern headers and one for each segment.
    // Here the counts add up to 401, so the total is 431.
    EXPECT_EQ(m.gXferTotal, 30 + sum);
    EXPECT_EQ(m.gXferDone, 0);
}

// A segment takes 21 rows and segment s starts at row (s - 1) * 21 + 1. Segment 99 therefore
// covers rows 2059 to 2079, and the row before it must stay empty.
TEST_F(EngineFixture, LastSegmentOfLastPatternLandsAtTheEnd) {
    std::vector<int> v;
    for (int k = 1; k <= 21; ++k) v.push_back(k);
    eng.DecodeSegmentBlock(30, 99, readReply(1, "DRS", v));
    EXPECT_EQ(m.SegmentTable.text(30, 2059), "1");
    EXPECT_EQ(m.SegmentTable.text(30, 2079), "21");
    EXPECT_EQ(m.SegmentTable.text(30, 2058), "");
    eng.DecodeSegmentBlock(30, 100, readReply(1, "DRS", v));  // no segment 100
    EXPECT_EQ(m.SegmentTable.text(30, 2080), "");
}

// A reply with two values is too short for all five decoders. They store nothing at all, not even
// the values that are there, and the parameter decoder reports no progress.
TEST_F(EngineFixture, ShortRepliesNeverReadPastTheirEnd) {
    const std::string shortReply = readReply(1, "DRS", {1, 2});
    eng.DecodeMonitorBlock(0, shortReply);
    eng.DecodeParamGroup(1, shortReply);
    eng.DecodePatternList(shortReply);
    eng.DecodePatternHeader(1, shortReply);
    eng.DecodeSegmentBlock(1, 1, shortReply);
    EXPECT_EQ(m.MonitorTable.text(2, 1), "");
    EXPECT_EQ(m.RawParamTable.text(2, 2), "");
    EXPECT_EQ(m.PatternTable.text(1, 1), "");
    EXPECT_EQ(m.SegmentTable.text(1, 1), "");
    EXPECT_TRUE(param.texts.empty());
}

TEST(LinkHelpers, CellToRegValue) {
    // Halves round to the even number, text without a leading number gives 0, and trailing text is
    // ignored. Results are held to -32768..65535, so a cell may hold a register value in either
    // its signed or its unsigned form.
    struct C {
        const char* text;
        int value;
    } cases[] = {{"", 0},          {"12.5", 12},        {"13.5", 14},     {"-0.5", 0},    {"abc", 0},
                 {"65535", 65535}, {"65536", 65535},    {"-32768", -32768}, {"-40000", -32768},
                 {"1e300", 65535}, {"-1e300", -32768},  {"1e999", 65535},  {"nan", 0},     {" 7x", 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CellToRegValue(c.text), c.value);
    }
}

TEST(LinkHelpers, ProgressPercentIsHeldTo0To100) {
    // A total of zero or less gives 0 instead of a division. Halves round to even here too: 1 of 8
    // is 12.5 and gives 12, 3 of 8 is 37.5 and gives 38.
    struct C {
        long done, total;
        int pct;
    } cases[] = {{0, 0, 0}, {1, 30, 3}, {2, 30, 7}, {1, 8, 12}, {3, 8, 38}, {30, 30, 100}, {45, 30, 100}, {-5, 30, 0}, {5, -30, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.done) + "/" + std::to_string(c.total));
        EXPECT_EQ(ProgressPercent(c.done, c.total), c.pct);
    }
}

// Cell text is user-editable, so the count is held to 0..99 here as well as when it is read from a
// meter.
TEST(LinkHelpers, SegCountFromCell) {
    EXPECT_EQ(SegCountFromCell(""), 0);
    EXPECT_EQ(SegCountFromCell("3"), 3);
    EXPECT_EQ(SegCountFromCell("150"), 99);
    EXPECT_EQ(SegCountFromCell("-4"), 0);
    EXPECT_EQ(SegCountFromCell("2.5"), 2);
}

// ---- transfer chains -------------------------------------------------------------------

namespace {
// Returns the value a DWR frame writes to a register, or -1 if the frame does not name it. Four
// hex digits read as 0 to 65535, so -1 cannot be mistaken for a value.
int dwrValue(const std::string& f, int reg) {
    for (auto& [r, v] : dwrPairs(f))
        if (r == reg) return std::stoi(v, nullptr, 16);
    return -1;
}
}  // namespace

// The 91 requests are one read of the segment counts and three per pattern (select header, poll,
// read header) for 30 patterns with no segments.
TEST_F(EngineFixture, UploadOfEmptyPatternsTakes91Requests) {
    startPolling({1});
    m.gXferPattern = 1;
    m.gXferSegment = 1;
    m.gReqCode = ReqPtnUpCounts;
    const auto f = runFrames(92);
    // A count of 28 marks the monitor poll; the transfer's own requests have other counts, so this
    // tells whether the poll cut in.
    for (int i = 0; i < 91; ++i) EXPECT_NE(frameCount(f[i]), 28) << i;
    EXPECT_EQ(frameCount(f[91]), 28);  // back to the poll
    EXPECT_EQ(ptn.msg, "Pattern Data receive complete.");
    ASSERT_EQ(ptn.texts.size(), 31u);  // 30 steps and the final 100
    EXPECT_EQ(ptn.texts[0], "3%");
    EXPECT_EQ(ptn.texts[1], "7%");
    EXPECT_EQ(ptn.texts[29], "100%");
    EXPECT_EQ(ptn.values.back(), 100);
    EXPECT_EQ(m.gXferPattern, 1);
}

TEST_F(EngineFixture, UploadReadsSegmentsOfItsCount) {
    startPolling({1});
    // Register 901 belongs to pattern 1, so 902 is pattern 2. Only the low byte, 2, is the segment
    // count.
    meters.regs[1][902] = 0x0102;  // pattern 2: 2 segments (low byte)
    meters.regs[1][820] = 7;
    m.gReqCode = ReqPtnUpCounts;
    m.gXferPattern = 1;
    m.gXferSegment = 1;
    // One count request, 90 header requests, three for each of the two segments, and the poll that
    // follows the upload. Pattern 2 thus starts at index 4, its segments at 7 and 10, and pattern
    // 3 at 13.
    const auto f = runFrames(1 + 90 + 6 + 1);
    EXPECT_EQ(frameCount(f.back()), 28);
    // Pattern 2: select header, poll, read header, then per segment select/poll/read.
    EXPECT_EQ(dwrValue(f[4], 700), 2);
    EXPECT_EQ(dwrValue(f[4], 702), 0);
    EXPECT_EQ(dwrValue(f[7], 702), 1);
    EXPECT_EQ(dwrValue(f[7], 703), 2);
    EXPECT_EQ(f[9].substr(3, 11), "DRS,21,0820");
    EXPECT_EQ(dwrValue(f[10], 702), 2);
    EXPECT_EQ(dwrValue(f[13], 700), 3);
    EXPECT_EQ(m.gXferTotal, 32);
    // The scripted meter returns the same register 820 whichever segment is selected, so the 7
    // appears in the first row of both segments, rows 1 and 22.
    EXPECT_EQ(m.SegmentTable.text(2, 1), "7");
    EXPECT_EQ(m.SegmentTable.text(2, 22), "7");
    EXPECT_EQ(ptn.msg, "Pattern Data receive complete.");
}

// The editor closes while an upload step is in flight: it empties the store
// and queues the line scan. The step's reply, coming after, writes nothing
// into the store, and the scan follows. Parameter: frames sent until the
// step's request (1 the segment counts, 4 pattern 1's header, 7 its
// segment 1).
class UploadReplaced : public EngineFixture, public testing::WithParamInterface<std::size_t> {};

TEST_P(UploadReplaced, ReplyAfterTheUploadWasReplacedWritesNothing) {
    startPolling({1});
    meters.regs[1][901] = 1;  // pattern 1: one segment
    meters.regs[1][800] = 5;
    meters.regs[1][820] = 7;
    m.gXferPattern = 1;
    m.gXferSegment = 1;
    m.gReqCode = ReqPtnUpCounts;
    runFrames(GetParam());
    // Guards the premise of the test: with the timer stopped, the reply would already have been
    // handled and the clearing below would prove nothing.
    ASSERT_TRUE(eng.tmrRecvErr().enabled());  // the step's reply is still to come
    // Starts at column 1 and row 1, so the headers survive the clearing.
    m.PatternTable.clearRange(1, 1, m.PatternTable.maxCols(), m.PatternTable.maxRows(), true);
    m.SegmentTable.clearRange(1, 1, m.SegmentTable.maxCols(), m.SegmentTable.maxRows(), true);
    m.gReqCode = ReqWhoScan;
    const auto f = runFrames(1);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(frameCmd(f[0]), "WHO");
    for (int p = 1; p <= 30; ++p)
        for (int r = 1; r <= 12; ++r) EXPECT_EQ(m.PatternTable.text(p, r), "") << p << " " << r;
    for (int r = 1; r <= 21; ++r) EXPECT_EQ(m.SegmentTable.text(1, r), "") << r;
}

INSTANTIATE_TEST_SUITE_P(Steps, UploadReplaced, testing::Values(1, 4, 7));

TEST_F(EngineFixture, DownloadWritesOnlyTheCountedSegments) {
    startPolling({1});
    for (int p = 1; p <= 30; ++p) m.PatternTable.setText(p, 1, "0");
    m.PatternTable.setText(1, 1, "3");
    m.PatternTable.setText(5, 1, "2");
    // Fills four segments although pattern 5 counts two, so sending stored cells beyond the count
    // would show up in the frames.
    for (int r = 1; r <= 4 * 21; ++r) m.SegmentTable.setText(5, r, std::to_string(r));
    m.gXferDone = 0;
    // 30 headers plus 3 + 2 segments.
    m.gXferTotal = 35;
    m.gXferPattern = 1;
    m.gXferSegment = 1;
    m.gReqCode = ReqPtnDnPrepare;
    // Four frames for each of the five segments come on top of the 180 for the patterns; the last
    // frame is the poll.
    const auto f = runFrames(180 + 4 * 5 + 1);
    std::vector<int> segWrites;  // (pattern * 100 + segment) of each segment select
    int dws = 0;
    for (std::size_t i = 0; i + 1 < f.size(); ++i) {
        // A segment select names a segment above 0 in register 702 and leaves out 703. Header
        // selects have 0 there and frames without 702 give -1, so both are passed over.
        if (frameCmd(f[i]) == "DWR" && dwrValue(f[i], 702) > 0 && dwrValue(f[i], 703) == -1)
            segWrites.push_back(dwrValue(f[i], 700) * 100 + dwrValue(f[i], 702));
        dws += frameCmd(f[i]) == "DWS";
    }
    EXPECT_EQ(segWrites, (std::vector<int>{101, 102, 103, 501, 502}));
    EXPECT_EQ(dws, 30 + 5);
    EXPECT_EQ(frameCount(f.back()), 28);
    EXPECT_EQ(ptn.msg, "Pattern Data send complete.");
    // 35 steps and the final 100%.
    EXPECT_EQ(ptn.texts.size(), 36u);
    EXPECT_EQ(ptn.texts[34], "100%");
    // Segment 2 of pattern 5 went out from rows 23..41.
    EXPECT_EQ(meters.regs[1][821], 23);
    EXPECT_EQ(meters.regs[1][839], 41);
}
