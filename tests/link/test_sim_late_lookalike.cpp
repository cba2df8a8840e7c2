// A reply that comes after its time-out, against the meter simulator on the
// virtual clock: it must never be taken for a later request that looks the
// same (same meter, command letters and count) but asks for other values.
//
// The parameter read's groups 1 and 5 are both "DRR,23": group 1's first
// attempt is answered late, after its retry has been answered and while the
// following groups run. The pattern upload reads every pattern's header with
// "DRS,11,0800" and every segment with "DRS,21,0820" after selecting it; the
// first header read, or the first segment read, is answered late. Each case
// holds the reply back by another time, in 50 ms steps from 0.6 s to 2.75 s
// after the request, so that the late reply lands during each of the later
// requests in turn, a look-alike among them: on a 9600 baud line with whole
// replies and on a 19200 baud line whose replies come in 8-byte pieces (the
// receive event then fires on a reply's first bytes, as on a real port).
// The latest reply comes less than 3 s after its request was written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "HookedSimLink.h"
#include "LinkEngine.h"
#include "MeterSim.h"
#include "SimLinkFixture.h"
#include "VirtualClock.h"
#include "mdlZQ540.h"

using namespace zq;
using zqtest::MainHook;
using zqtest::ParamHook;
using zqtest::PtnHook;

namespace {

struct LineCase {
    const char* name;
    const char* baud;
    int chunk;  // reply pieces of this many bytes (0: whole)
};
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }
const LineCase kLines[] = {{"Baud9600WholeReplies", "9600", 0}, {"Baud19200Pieces", "19200", 8}};

// Lateness of the held-back reply, from the request's arrival at the meter.
std::vector<int> lateTimes() {
    std::vector<int> v;
    for (int ms = 600; ms <= 2750; ms += 50) v.push_back(ms);
    return v;
}

class LateLookAlike : public zqtest::HookedSimLink, public ::testing::WithParamInterface<LineCase> {
protected:
    void SetUp() override {
        HookedSimLink::SetUp();
        sim.addMeter(1);
        m.gCommBaud = GetParam().baud;
        ASSERT_TRUE(sim.setLineSettings(std::string(GetParam().baud) + ",N,8,1"));
        sim.setChunkSize(GetParam().chunk);
        m.BuildMeterList({1});
        openPortAndScan(600000, 50);
        ASSERT_EQ(m.gSelAddr, 1);
    }

    // Every register of the seven groups.
    static std::vector<int> paramRegs() {
        std::vector<int> regs;
        for (int g = 1; g <= 7; ++g)
            for (int r : ParamGroupRegs(g)) regs.push_back(r);
        return regs;
    }

    // Queues `code`, runs until the map says "Receive complete." and the
    // engine polls again, then 5 s more, so that a reply still held back has
    // arrived and been dealt with. False when the read did not end.
    bool runParamSequence(int code) {
        param = ParamHook{};
        m.gReqCode = code;
        for (int t = 0; t < 120000 && !(param.msg == "Receive complete." && m.gRunCode == ReqMonitorPoll); t += 10)
            clock.advance(10);
        if (param.msg != "Receive complete.") return false;
        clock.advance(5000);
        return true;
    }

    // The same for an upload ("Pattern Data receive complete.").
    bool runUpload() {
        m.PatternTable.clearRange(1, 1, 30, 12, true);
        m.SegmentTable.clearRange(1, 1, 30, mdlZQ540::kSegmentRows, true);
        m.gXferPattern = 1;
        m.gXferSegment = 1;
        ptn = PtnHook{};
        m.gReqCode = ReqPtnUpCounts;
        for (int t = 0; t < 600000 && !(!ptn.msg.empty() && m.gRunCode == ReqMonitorPoll); t += 10) clock.advance(10);
        if (ptn.msg != "Pattern Data receive complete.") return false;
        clock.advance(5000);
        return true;
    }

    // Patterns 1..30 with a header of their own each; patterns 2 and 3 hold
    // 3 and 2 segments of their own, the others none.
    static SimPattern makePattern(int p) {
        SimPattern pt;
        pt.segCount = p == 2 ? 3 : p == 3 ? 2 : 0;
        for (int k = 0; k < 10; ++k) pt.header[k] = static_cast<std::int16_t>(p * 100 + k * 7 + 1);
        for (int s = 0; s < pt.segCount; ++s)
            for (int k = 1; k < 20; ++k) pt.segments[s][k] = static_cast<std::int16_t>(p * 311 + s * 29 + k * 7);
        return pt;
    }
    static constexpr int kSegments = 3 + 2;
};

std::string caseName(const std::string& what, int lateMs) {
    return what + " answered " + std::to_string(lateMs) + " ms late";
}

// The frames written since `mark` that contain `text`.
int framesWith(const zq::SimCommPort& port, std::size_t mark, const std::string& text) {
    int n = 0;
    for (std::size_t i = mark; i < port.writes().size(); ++i)
        if (port.writes()[i].bytes.find(text) != std::string::npos) ++n;
    return n;
}

}  // namespace

// Group 1 (registers 1..29) holds values of its own, group 5 (400..412,
// 420..429) zeros. Group 1's first attempt is answered late: after the read,
// every cell of the map holds its meter's register; the alarm block written
// back as the map shows it (the Alarm Group's OK without edits) leaves the
// meter's registers 404..412 at 0.
TEST_P(LateLookAlike, LateGroupOneReplyIsNeverTakenForGroupFive) {
    // Group 1's registers that stay as set (the others are the live process
    // values: PV 25.0, SV 50.0, MV 0, PID 1, status "reset").
    for (int r : {4, 6, 7, 14, 15, 17, 19, 26, 27, 28}) ASSERT_TRUE(sim.pokeReg(1, r, 1000 + r));
    sim.pokeReg(1, 13, 0x0100);  // an alarm bit the meter does not drive
    for (int r : ParamGroupRegs(5)) ASSERT_EQ(sim.reg(1, r), 0);
    // Group 1's values 5..13 are what registers 404..412 would show if its
    // reply were taken for group 5's: none of them 0.
    for (int k = 5; k <= 13; ++k) ASSERT_NE(sim.reg(1, ParamGroupRegs(1)[k - 1]), 0) << "value " << k;

    for (int late : lateTimes()) {
        SCOPED_TRACE(caseName("group 1", late));
        sim.clearLateReplies(1);
        sim.resetCounters();
        sim.lateReply(1, "DRR,23,0001", late);
        for (int r : paramRegs()) m.RawParamTable.setText(ParamCellCol(r), ParamCellRow(r), "");
        const std::size_t mark = port.writes().size();
        ASSERT_TRUE(runParamSequence(ReqReadGroup1));
        ASSERT_EQ(sim.lateStrikes(1), 1) << "group 1's first attempt was answered late";
        ASSERT_GE(framesWith(port, mark, "01DRR,23,0001,"), 2) << "group 1 was asked again after its time-out";

        std::vector<std::string> wrong;
        for (int r : paramRegs()) {
            const std::string cell = m.RawParamTable.text(ParamCellCol(r), ParamCellRow(r));
            if (cell != std::to_string(sim.reg(1, r)))
                wrong.push_back(std::to_string(r) + " shows '" + cell + "', meter " + std::to_string(sim.reg(1, r)));
        }
        EXPECT_EQ(wrong, std::vector<std::string>{}) << "map cells that differ from the meter";

        // Alarm Group -> OK without edits: the block as the map shows it.
        m.gWrCount = 9;
        m.gWrRegs.clear();
        m.gWrValues.clear();
        for (int r = 404; r <= 412; ++r) {
            m.gWrRegs.push_back(r);
            m.gWrValues.push_back(CellToRegValue(m.RawParamTable.text(ParamCellCol(r), ParamCellRow(r))));
        }
        ASSERT_TRUE(runParamSequence(ReqWriteParams));
        std::vector<int> alarm;
        for (int r = 404; r <= 412; ++r) alarm.push_back(sim.reg(1, r));
        EXPECT_EQ(alarm, std::vector<int>(9, 0)) << "registers 404..412 after the write";
        for (int r = 404; r <= 412; ++r) sim.pokeReg(1, r, 0);  // the next case starts from the same meter
    }
}

// Thirty patterns with headers of their own; the first header read, or the
// first segment read (pattern 2's segment 1), is answered late. The store
// ends as the meter holds every pattern, and a download into the emptied
// meter writes back the same memory.
TEST_P(LateLookAlike, LateUploadReplyIsNeverTakenForAnotherBlock) {
    std::vector<SimPattern> original(31);
    for (int p = 1; p <= 30; ++p) {
        ASSERT_TRUE(sim.setPattern(1, p, makePattern(p)));
        original[p] = sim.pattern(1, p);  // with the meter's own sums
    }
    for (const char* match : {"DRS,11,0800", "DRS,21,0820"}) {
        for (int late : lateTimes()) {
            SCOPED_TRACE(caseName(match, late));
            for (int p = 1; p <= 30; ++p) ASSERT_TRUE(sim.setPattern(1, p, original[p]));
            sim.clearLateReplies(1);
            sim.resetCounters();
            sim.lateReply(1, match, late);
            const std::size_t mark = port.writes().size();
            ASSERT_TRUE(runUpload());
            ASSERT_EQ(sim.lateStrikes(1), 1) << "the first such read was answered late";
            const int reads = framesWith(port, mark, match);
            ASSERT_GE(reads, std::string(match) == "DRS,11,0800" ? 31 : kSegments + 1) << "it was asked again";

            std::vector<std::string> wrong;
            for (int p = 1; p <= 30; ++p) {
                const SimPattern& o = original[p];
                const std::string ps = "pattern " + std::to_string(p);
                if (m.PatternTable.text(p, 1) != std::to_string(o.segCount))
                    wrong.push_back(ps + " count '" + m.PatternTable.text(p, 1) + "'");
                for (int k = 0; k < 11; ++k)
                    if (m.PatternTable.text(p, k + 2) != std::to_string(o.header[k]))
                        wrong.push_back(ps + " register " + std::to_string(800 + k) + " '" +
                                        m.PatternTable.text(p, k + 2) + "', meter " + std::to_string(o.header[k]));
                for (int r = 1; r <= mdlZQ540::kSegmentRows; ++r) {
                    const int s = (r - 1) / 21;
                    const std::string want = s < o.segCount ? std::to_string(o.segments[s][(r - 1) % 21]) : std::string();
                    if (m.SegmentTable.text(p, r) != want)
                        wrong.push_back(ps + " segment row " + std::to_string(r) + " '" + m.SegmentTable.text(p, r) +
                                        "', meter '" + want + "'");
                }
            }
            EXPECT_EQ(wrong, std::vector<std::string>{}) << "store cells that differ from the meter";

            // Download into the emptied meter: the same memory comes back.
            sim.clearPatterns(1);
            ptn = PtnHook{};
            m.gXferDone = 0;
            m.gXferTotal = 30 + kSegments;
            m.gXferPattern = 1;
            m.gXferSegment = 1;
            m.gReqCode = ReqPtnDnPrepare;
            for (int t = 0; t < 600000 && !(!ptn.msg.empty() && m.gRunCode == ReqMonitorPoll); t += 10)
                clock.advance(10);
            ASSERT_EQ(ptn.msg, "Pattern Data send complete.");
            std::vector<int> differ;
            for (int p = 1; p <= 30; ++p) {
                const SimPattern now = sim.pattern(1, p);
                if (now.segCount != original[p].segCount || now.header != original[p].header ||
                    now.segments != original[p].segments)
                    differ.push_back(p);
            }
            EXPECT_EQ(differ, std::vector<int>{}) << "patterns of the meter that differ after the download";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, LateLookAlike, ::testing::ValuesIn(kLines),
                         [](const ::testing::TestParamInfo<LineCase>& i) { return std::string(i.param.name); });
