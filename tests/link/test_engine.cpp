// Request engine and reply path: what goes on the wire and what lands in the
// tables, on a virtual clock against scripted meters.
#include "EngineFixture.h"

using namespace zq;
using namespace zqtest;

namespace {

std::vector<int> addrsOf(const std::vector<std::string>& frames) {
    std::vector<int> a;
    for (const auto& f : frames) a.push_back(frameAddr(f));
    return a;
}

// The wire's register lists, written out here rather than taken from the
// engine's tables, so that a change of order there fails these tests.
std::vector<int> monitorRegs() {
    // The position in this list decides the table column (position + 2): register 1 is at index 3
    // and is shown in column 5, register 18 at index 11 in column 13.
    return {610, 611, 614, 1,   2,   5,   8,   13,  14,  15,  17,  18,  20, 21,
            22,  23,  24,  25,  29,  107, 300, 301, 302, 303, 304, 219, 100, 101};
}

// Both ends of a range are included, so {219, 219} is a single register.
std::vector<int> regRanges(std::initializer_list<std::pair<int, int>> ranges) {
    std::vector<int> v;
    for (auto [from, to] : ranges)
        for (int r = from; r <= to; ++r) v.push_back(r);
    return v;
}

// Parameter group g (1..7) in request order.
std::vector<int> groupRegs(int g) {
    switch (g) {
    case 1: return regRanges({{1, 2}, {4, 8}, {13, 15}, {17, 29}});
    case 2: return regRanges({{100, 109}, {200, 215}, {219, 219}});
    case 3: return regRanges({{300, 306}, {310, 318}, {320, 328}});
    case 4: return regRanges({{330, 337}, {340, 348}});
    case 5: return regRanges({{400, 412}, {420, 429}});
    case 6: return regRanges({{500, 502}, {510, 516}, {520, 529}});
    case 7: return regRanges({{600, 608}, {610, 621}});
    default: return {};
    }
}

}  // namespace

TEST(LinkTables, MonitorAndParameterGroupListsAreTheWireOrder) {
    EXPECT_EQ(std::vector<int>(MonitorRegs.begin(), MonitorRegs.end()), monitorRegs());
    int total = 0;
    // Group sizes written out as a second check: a register dropped from both the engine's list
    // and the one above would still fail here.
    const std::size_t counts[] = {23, 27, 25, 17, 23, 20, 21};
    for (int g = 1; g <= 7; ++g) {
        const auto& regs = ParamGroupRegs(g);
        EXPECT_EQ(std::vector<int>(regs.begin(), regs.end()), groupRegs(g)) << "group " << g;
        EXPECT_EQ(groupRegs(g).size(), counts[g - 1]) << "group " << g;
        total += static_cast<int>(regs.size());
    }
    EXPECT_EQ(total, 156);
    EXPECT_EQ(ParamRegTotal, 156);
}

TEST_F(EngineFixture, PollVisitsConnectedMetersInTurn) {
    startPolling({1, 2, 3});
    meters.regs[2][1] = 1234;
    meters.regs[2][18] = 0x45;
    const auto f = runFrames(4);
    // The fourth request goes back to meter 1, so the turn wraps at the end of the list.
    EXPECT_EQ(addrsOf(f), (std::vector<int>{1, 2, 3, 1}));
    for (const auto& fr : f) {
        EXPECT_EQ(frameCmd(fr), "DRR");
        EXPECT_EQ(drrRegs(fr), monitorRegs());
    }
    EXPECT_EQ(m.MonitorTable.text(5, 2), "1234");
    EXPECT_EQ(m.MonitorTable.text(13, 2), "69");
    EXPECT_EQ(m.MonitorTable.text(1, 2), "OK");
    EXPECT_EQ(m.MeterStatusTable.text(2, 2), "OK");
    EXPECT_EQ(m.MeterStatusTable.backColor(2, 2), kLinkGreen);
    // The first argument is the meter index from 0, the second the result: 1 for good replies, 2
    // for NG, 3 for time-outs, 4 for checksum errors.
    EXPECT_EQ(counter(1, 1), 1);
    // One request per ~270 ms: 50 ms tick, reply, 200 ms settle pause.
    EXPECT_EQ(clock.sleepCount(), 3u);
    EXPECT_EQ(clock.sleptMs(), 600);
}

TEST_F(EngineFixture, LaterRequestReplacesQueuedOne) {
    startPolling({1, 2});
    runFrames(1);
    m.gReqCode = ReqReadGroup1;
    m.gWrCount = 1;
    m.gWrRegs = {101};
    m.gWrValues = {4};
    // The request code is a single slot, so this overwrites the group read queued just above
    // before the send timer has looked at it.
    m.gReqCode = ReqWriteSel;
    const auto f = runFrames(2);
    EXPECT_EQ(frameCmd(f[0]), "DWR");
    EXPECT_EQ(frameAddr(f[0]), 1);
    EXPECT_EQ(dwrPairs(f[0]), (std::vector<std::pair<int, std::string>>{{101, "0004"}}));
    EXPECT_EQ(frameCmd(f[1]), "DRR");
    EXPECT_EQ(frameCount(f[1]), 28);  // the poll resumes; group 1 was never sent
}

TEST_F(EngineFixture, WriteToPendingMeterThenPollsIt) {
    startPolling({1, 2, 3, 4, 5});
    runFrames(1);
    m.gWrCount = 1;
    m.gWrRegs = {101};
    m.gWrValues = {1};
    // An index into the meter list, not an address: index 4 is address 5 here.
    m.gPendingMeter = 4;
    m.gReqCode = ReqWriteMeter;
    auto f = runFrames(1);
    EXPECT_EQ(frameCmd(f[0]), "DWR");
    EXPECT_EQ(frameAddr(f[0]), 5);
    EXPECT_EQ(m.gCurMeter, 4);
    // The current meter has moved to the one written to, so its monitor row is refreshed by the
    // very next request.
    f = runFrames(1);
    EXPECT_EQ(frameCmd(f[0]), "DRR");
    EXPECT_EQ(frameAddr(f[0]), 5);
}

TEST_F(EngineFixture, SplitReplyIsBookedOnce) {
    startPolling({1});
    meters.regs[1][2] = 500;
    port.onFrame = [this](const std::string& fr) {
        const std::string rep = meters.answer(fr);
        const std::int64_t now = clock.monotonicMs();
        // The first chunk ends in the middle of the values. The second follows at 320 ms, still
        // inside the 500 ms reply time-out, so the request must stay open in between without being
        // booked as NG.
        port.arrive(now + 20, rep.substr(0, 60));
        port.arrive(now + 320, rep.substr(60));
    };
    runFrames(2);
    EXPECT_EQ(counter(0, 1), 1);
    EXPECT_EQ(counter(0, 2), 0);
    EXPECT_EQ(counter(0, 3), 0);
    EXPECT_EQ(m.MonitorTable.text(6, 1), "500");
    // Two chunks, two "RECV" rows in the frame log.
    int recvRows = 0;
    for (int r = 1; r <= m.CommLogTable.maxRows(); ++r) recvRows += m.CommLogTable.text(0, r) == "RECV";
    EXPECT_EQ(recvRows, 2);
}

TEST_F(EngineFixture, AReplyEndsItsChunk) {
    startPolling({1, 2});
    meters.regs[2][1] = 55;
    runFrames(1);
    // Lets the poll run over both meters, then drops the frames it sent. The cell cleared
    // afterwards can be filled again only by a stored reply of meter 2.
    clock.advance(1000);
    take();
    m.MonitorTable.setText(5, 2, "");
    const int row = m.gCurMeter;
    const int okBefore = counter(row, 1);
    port.onFrame = [this](const std::string& fr) {
        // The write's reply and a monitor reply of meter 2 in one chunk.
        if (frameCmd(fr) == "DWR")
            port.arrive(clock.monotonicMs() + 20,
                        writeReply(frameAddr(fr), "DWR") + readReply(2, "DRR", std::vector<int>(28, 77)));
        else
            port.arrive(clock.monotonicMs() + 20, meters.answer(fr));
    };
    m.gWrCount = 1;
    m.gWrRegs = {101};
    m.gWrValues = {2};
    m.gReqCode = ReqWriteSel;
    ASSERT_EQ(frameCmd(runFrames(1).at(0)), "DWR");
    // The reply arrives after 20 ms and is judged after the 200 ms settle pause, so 240 ms is past
    // the judgement but before the next send tick.
    clock.advance(240);  // the reply is judged; the next request is not yet sent
    // The write is answered; the poll reply behind it answers no request sent.
    EXPECT_EQ(counter(row, 1), okBefore + 1);
    EXPECT_EQ(m.MonitorTable.text(5, 2), "");
    // The run code has gone back to the poll and nothing is in flight, so the second frame in the
    // chunk has no request it could answer.
    EXPECT_EQ(m.gRunCode, ReqMonitorPoll);
    EXPECT_FALSE(eng.inFlight().active);
    // Meter 2's own poll fills its row.
    for (int i = 0; i < 4 && m.MonitorTable.text(5, 2).empty(); ++i) runFrames(1), clock.advance(300);
    EXPECT_EQ(m.MonitorTable.text(5, 2), "55");
}

TEST_F(EngineFixture, NgBeforeLfIsRefusalAndRepeats) {
    startPolling({1});
    port.onFrame = [this](const std::string& fr) {
        // True for the first request alone, so the repeat gets a regular answer from the scripted
        // meter.
        if (port.frames().size() == 1)
            port.arrive(clock.monotonicMs() + 20, "\x02" "01DRR,NG,04\r\n\x02" "01DRR,OK\r\n");
        else
            port.arrive(clock.monotonicMs() + 20, meters.answer(fr));
    };
    auto f = runFrames(1);
    clock.advance(240);
    EXPECT_EQ(counter(0, 2), 1);
    EXPECT_EQ(counter(0, 1), 0);
    EXPECT_EQ(m.MeterStatusTable.text(2, 1), "");  // not written for a refusal
    EXPECT_EQ(m.MonitorTable.text(1, 1), "NG");
    // The input is emptied after the refusal, so the OK frame behind it is not taken as the answer
    // to the repeated request.
    EXPECT_GE(port.clears, 1);
    EXPECT_FALSE(eng.tmrRecvErr().enabled());
    const auto again = runFrames(1);
    // The whole frame is compared, which shows a repeat of the same request to the same meter and
    // not a step to the next one.
    EXPECT_EQ(again[0], f[0]);
}

// A reply with neither OK nor NG counts as NG like a refusal and is repeated, but unlike a refusal
// it also marks the meter's status cell.
TEST_F(EngineFixture, ReplyWithoutOkIsNgAndRepeats) {
    startPolling({1});
    port.onFrame = [this](const std::string& fr) {
        if (port.frames().size() == 1)
            port.arrive(clock.monotonicMs() + 20, "\x02" "01DRR,XX\r\n");
        else
            port.arrive(clock.monotonicMs() + 20, meters.answer(fr));
    };
    auto f = runFrames(1);
    auto again = runFrames(1);
    EXPECT_EQ(again[0], f[0]);
    EXPECT_EQ(counter(0, 2), 1);
    EXPECT_EQ(m.MeterStatusTable.text(2, 1), "NG");
    EXPECT_EQ(m.MeterStatusTable.backColor(2, 1), kLinkBlack);
    EXPECT_EQ(m.MeterStatusTable.foreColor(2, 1), kWhite);  // "NG" reads on black
    // Returns when the next request is sent, by which time the reply to the repeat has been judged
    // and the colours have changed back.
    runFrames(1);
    EXPECT_EQ(counter(0, 1), 1);
    EXPECT_EQ(m.MeterStatusTable.backColor(2, 1), kLinkGreen);
    EXPECT_EQ(m.MeterStatusTable.foreColor(2, 1), kBlack);
}

TEST_F(EngineFixture, BadSumIsCrcErrorAndRepeats) {
    m.gChecksumLen = 2;
    meters.sum = true;
    startPolling({1});
    port.onFrame = [this](const std::string& fr) {
        std::string rep = meters.answer(fr);
        // The third byte from the end is the last checksum digit, just before CR LF. Swapping
        // between '0' and '1' makes sure that the digit really changes.
        if (port.frames().size() == 1) rep[rep.size() - 3] = rep[rep.size() - 3] == '0' ? '1' : '0';
        port.arrive(clock.monotonicMs() + 20, rep);
    };
    auto f = runFrames(2);
    EXPECT_EQ(f[0], f[1]);
    EXPECT_EQ(counter(0, 4), 1);
    EXPECT_EQ(m.MonitorTable.text(1, 1), "NG");
    EXPECT_EQ(counter(0, 1), 0);
    clock.advance(300);
    EXPECT_GE(counter(0, 1), 1);
}

// The reply is well formed and says OK, but has 27 values where 28 were asked for. It must be
// refused as a whole, so the marker in the first value column survives.
TEST_F(EngineFixture, GoodReplyTooShortForItsValuesIsNg) {
    startPolling({1});
    m.MonitorTable.setText(2, 1, "keep");
    port.onFrame = [this](const std::string& fr) {
        if (port.frames().size() == 1)
            port.arrive(clock.monotonicMs() + 20, readReply(1, "DRR", std::vector<int>(27, 5)));
        else
            port.arrive(clock.monotonicMs() + 20, meters.answer(fr));
    };
    auto f = runFrames(2);
    EXPECT_EQ(f[0], f[1]);
    EXPECT_EQ(counter(0, 2), 1);
    EXPECT_EQ(counter(0, 1), 0);
    EXPECT_EQ(m.MonitorTable.text(2, 1), "keep");
}

// A silent meter is asked three times before the poll goes on. It is not taken out of the turn:
// the ninth frame addresses meter 3 again.
TEST_F(EngineFixture, ThreeTimeoutsMoveThePollOn) {
    startPolling({1, 2, 3, 4});
    meters.dead[3] = true;
    const auto f = runFrames(9);
    EXPECT_EQ(addrsOf(f), (std::vector<int>{1, 2, 3, 3, 3, 4, 1, 2, 3}));
    EXPECT_EQ(counter(2, 3), 3);
    EXPECT_EQ(m.MeterStatusTable.text(2, 3), "NG");
}

TEST_F(EngineFixture, ThirdTimeoutOfSelectedReadGivesItUp) {
    startPolling({1, 2, 3});
    meters.dead[1] = true;
    m.gReqCode = ReqReadGroup1;
    auto f = runFrames(4);
    EXPECT_EQ(addrsOf(f), (std::vector<int>{1, 1, 1, 2}));
    // 23 is the register count of group 1, so all three tries are the selected read and not the
    // poll.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(frameCount(f[i]), 23);
    EXPECT_EQ(frameCount(f[3]), 28);  // the poll of the next meter
    EXPECT_EQ(counter(0, 3), 3);
    // Longer than the reply time-out, so a time-out wrongly booked on meter 2 would have shown by
    // now.
    clock.advance(600);
    EXPECT_EQ(counter(1, 3), 0);  // meter 2 answered its poll: nothing booked on it
    EXPECT_EQ(m.gRunCode, ReqMonitorPoll);
}

// ---- which frame answers the request in flight -----------------------------------------

namespace {

// The poll of meter 1 (28 values) is in flight; these bytes arrive at the
// given times after it was written. Meter 1's register 1 holds 111, meter 2's 222.
struct FrameCase {
    const char* name;
    // A plain function pointer, which the table's lambdas convert to because they capture nothing.
    // The flag lets one case build its bytes both with and without a checksum.
    std::vector<std::pair<int, std::string>> (*chunks)(bool sum);
    // In each case exactly one of these is 1: whatever arrives, the request is booked once.
    int ok, ng, timeOver, crc;  // booked on meter 1's row for this request
    const char* stored;         // meter 1's register 1 in MonitorTable afterwards
    // 1 when the request failed and is repeated, 2 when it was answered and the poll moved on.
    int nextAddr;               // the meter the next request goes to
};

std::vector<int> vals(int n, int v) { return std::vector<int>(n, v); }
// Builds a refusal that is complete with its checksum when wanted, so that it is judged by address
// and command and not thrown out for a bad sum.
std::string ngReply(int addr, const std::string& cmd, bool sum) {
    return withSumAndEnd("\x02" + addr2(addr) + cmd + ",NG,04", sum);
}
// Works on a copy and changes the last checksum digit. The frame must carry a checksum; without
// one the change would hit the body.
std::string badSum(std::string r) {
    char& c = r[r.size() - 3];
    c = c == '0' ? '1' : '0';
    return r;
}

// Two rules run through the table. A frame with another address or command is passed over, so the
// request ends by time-out unless its own reply also comes. A frame with the right header but the
// wrong number of values, or a refusal, ends it at once as NG.
const FrameCase kFrameCases[] = {
    {"OtherAddress", [](bool s) { return std::vector<std::pair<int, std::string>>{{20, readReply(2, "DRR", vals(28, 222), s)}}; },
     0, 0, 1, 0, "", 1},
    {"OtherCommand", [](bool s) { return std::vector<std::pair<int, std::string>>{{20, readReply(1, "DRS", vals(28, 111), s)}}; },
     0, 0, 1, 0, "", 1},
    {"FewerValues", [](bool s) { return std::vector<std::pair<int, std::string>>{{20, readReply(1, "DRR", vals(27, 111), s)}}; },
     0, 1, 0, 0, "", 1},
    {"MoreValues", [](bool s) { return std::vector<std::pair<int, std::string>>{{20, readReply(1, "DRR", vals(29, 111), s)}}; },
     0, 1, 0, 0, "", 1},
    {"RefusalOfAnotherMeter", [](bool s) { return std::vector<std::pair<int, std::string>>{{20, ngReply(2, "DRR", s)}}; },
     0, 0, 1, 0, "", 1},
    {"RefusalOfAnotherCommand", [](bool s) { return std::vector<std::pair<int, std::string>>{{20, ngReply(1, "DWR", s)}}; },
     0, 0, 1, 0, "", 1},
    {"OwnRefusal", [](bool s) { return std::vector<std::pair<int, std::string>>{{20, ngReply(1, "DRR", s)}}; },
     0, 1, 0, 0, "", 1},
    {"StaleFrameThenTheReply",
     [](bool s) {
         // Both frames come in one chunk, so passing over the stale one must not discard the bytes
         // behind it.
         return std::vector<std::pair<int, std::string>>{
             {20, readReply(2, "DRR", vals(28, 222), s) + readReply(1, "DRR", vals(28, 111), s)}};
     },
     1, 0, 0, 0, "111", 2},
    {"NoiseThenTheReply",
     [](bool s) { return std::vector<std::pair<int, std::string>>{{20, "12,AB\r\n" + readReply(1, "DRR", vals(28, 111), s)}}; },
     1, 0, 0, 0, "111", 2},
    {"ReplyAndItsDuplicate",
     [](bool s) {
         // The second copy arrives when the request is already answered and must not raise the OK
         // count to 2.
         const std::string r = readReply(1, "DRR", vals(28, 111), s);
         return std::vector<std::pair<int, std::string>>{{20, r + r}};
     },
     1, 0, 0, 0, "111", 2},
    {"HeaderSplitOverTwoChunks",
     [](bool s) {
         // Cuts after STX and the address. The command is still missing, so the frame can be
         // neither accepted nor dropped until the rest arrives at 320 ms.
         const std::string r = readReply(1, "DRR", vals(28, 111), s);
         return std::vector<std::pair<int, std::string>>{{20, r.substr(0, 3)}, {320, r.substr(3)}};
     },
     1, 0, 0, 0, "111", 2},
    // Between the time-out (500 ms) and the next request (550 ms).
    {"LateReplyAfterTheTimeOut",
     [](bool s) { return std::vector<std::pair<int, std::string>>{{530, readReply(1, "DRR", vals(28, 111), s)}}; },
     0, 0, 1, 0, "", 1},
    {"BadSumOfAnotherMeter",
     [](bool s) {
         // The header is judged before the checksum counts: a damaged frame of meter 2 is not
         // booked as a checksum error on meter 1.
         std::string r = readReply(2, "DRR", vals(28, 222), s);
         return std::vector<std::pair<int, std::string>>{{20, s ? badSum(r) : r}};
     },
     0, 0, 1, 0, "", 1},
};

// Makes gtest print the name of a case in its messages instead of the raw bytes of the struct.
void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

// Runs each table row twice, the flag of the tuple choosing frames with or without a checksum.
class FrameTable : public EngineFixture, public ::testing::WithParamInterface<std::tuple<FrameCase, bool>> {};

}  // namespace

TEST_P(FrameTable, OnlyTheReplyToTheRequestInFlightCounts) {
    const auto& [c, sum] = GetParam();
    // Both ends have to agree: the module checks the sum and the scripted meters append it.
    if (sum) {
        m.gChecksumLen = 2;
        meters.sum = true;
    }
    startPolling({1, 2});
    meters.regs[1][1] = 111;
    meters.regs[2][1] = 222;
    // The names from the structured binding are captured through initializers, since C++17 does
    // not let a lambda capture them directly.
    port.onFrame = [this, &c = c, sum = sum](const std::string& fr) {
        if (port.frames().size() == 1) {
            // The times count from the moment the request was written, because the handler runs on
            // that write.
            for (const auto& [at, bytes] : c.chunks(sum)) port.arrive(clock.monotonicMs() + at, bytes);
        } else {
            port.arrive(clock.monotonicMs() + 20, meters.answer(fr));
        }
    };
    const auto first = runFrames(1);
    ASSERT_EQ(frameAddr(first[0]), 1);
    // Returns when the next request goes out, so the first one has been decided and the counters
    // hold its result alone.
    const auto next = runFrames(1);
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(counter(0, 1), c.ok);
    EXPECT_EQ(counter(0, 2), c.ng);
    EXPECT_EQ(counter(0, 3), c.timeOver);
    EXPECT_EQ(counter(0, 4), c.crc);
    // Nothing may be booked on meter 2, even when the bytes carried its address.
    EXPECT_EQ(counter(1, 1) + counter(1, 2) + counter(1, 3) + counter(1, 4), 0);
    EXPECT_EQ(m.MonitorTable.text(5, 1), c.stored);
    EXPECT_EQ(m.MonitorTable.text(5, 2), "");  // meter 2's value never lands anywhere yet
    EXPECT_EQ(frameAddr(next[0]), c.nextAddr);
    // Every chunk is still shown as received.
    int recvRows = 0;
    for (int r = 1; r <= m.CommLogTable.maxRows(); ++r) recvRows += m.CommLogTable.text(0, r) == "RECV";
    EXPECT_GE(recvRows, 1);
    // The link goes on: the next request gets its own answer.
    runFrames(2);
    EXPECT_EQ(m.MonitorTable.text(5, 1), "111");
    EXPECT_EQ(m.MonitorTable.text(5, 2), "222");
}

// The 13 cases run with and without a checksum. The "_Sum" suffix keeps the two names apart, as
// gtest requires unique names.
INSTANTIATE_TEST_SUITE_P(Frames, FrameTable, ::testing::Combine(::testing::ValuesIn(kFrameCases), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<FrameTable::ParamType>& i) {
                             return std::string(std::get<0>(i.param).name) + (std::get<1>(i.param) ? "_Sum" : "");
                         });

// The counterpart of the damaged frame of another meter: here address and command match the
// request, so the bad sum is booked and the request repeated.
TEST_F(EngineFixture, OwnReplyWithBadSumIsACrcError) {
    m.gChecksumLen = 2;
    meters.sum = true;
    startPolling({1, 2});
    port.onFrame = [this](const std::string& fr) {
        std::string rep = meters.answer(fr);
        port.arrive(clock.monotonicMs() + 20, port.frames().size() == 1 ? badSum(rep) : rep);
    };
    const auto f = runFrames(2);
    EXPECT_EQ(addrsOf(f), (std::vector<int>{1, 1}));
    EXPECT_EQ(counter(0, 4), 1);
}

TEST(ReplyMatch, HeaderIsJudgedAsItArrives) {
    RequestInFlight req;
    req.address = 7;
    req.command = "DWR";
    req.active = true;
    // Pending means that the bytes so far fit but the header is not complete. The caller has to
    // wait for more before it takes or drops the frame.
    EXPECT_EQ(ReplyAnswers(req, "\x02"), ReplyMatch::Pending);
    EXPECT_EQ(ReplyAnswers(req, "\x02" "07DW"), ReplyMatch::Pending);
    // Six bytes (STX, two address digits, three command letters) settle the match; the rest of the
    // reply is not needed.
    EXPECT_EQ(ReplyAnswers(req, "\x02" "07DWR"), ReplyMatch::Answers);
    // A wrong address is enough to reject the frame, without waiting for the command.
    EXPECT_EQ(ReplyAnswers(req, "\x02" "17"), ReplyMatch::Foreign);
    EXPECT_EQ(ReplyAnswers(req, "\x02" "07DWS,OK\r\n"), ReplyMatch::Foreign);
    EXPECT_EQ(ReplyAnswers(req, "07DWR,OK\r\n"), ReplyMatch::Foreign);  // no STX
    // With no request active, even a perfectly matching header is foreign.
    req.active = false;  // answered or timed out
    EXPECT_EQ(ReplyAnswers(req, "\x02" "07DWR,OK\r\n"), ReplyMatch::Foreign);
}

// A meter whose every WHO reply comes 700 ms late: each late reply is dropped
// once the scan asks the next address, so the dead meters 2 and 3 never look
// present.
TEST_F(EngineFixture, LateWhoReplyDoesNotMarkTheNextMeter) {
    m.BuildMeterList({1, 2, 3});
    // Naming the entry creates it, and a meter with an entry answers. Meters 2 and 3 have none and
    // stay silent.
    meters.regs[1];
    // Longer than the 500 ms time-out, so a reply comes in while a later request is in flight.
    meters.delayMs = 700;
    eng.PortToggle();
    // Steps the clock until the scan is finished, with a limit of 30 virtual seconds so that a
    // stuck scan fails instead of looping for ever.
    for (int t = 0; t < 30000 && !eng.online(); t += 10) clock.advance(10);
    ASSERT_TRUE(eng.online());
    // Meter 1 is still found: its reply to the first WHO arrives during the repeat, which asks the
    // same address, so it matches.
    EXPECT_TRUE(m.gMeterConn[0]);
    EXPECT_FALSE(m.gMeterConn[1]);
    EXPECT_FALSE(m.gMeterConn[2]);
    EXPECT_NE(m.MeterStatusTable.text(2, 2), "OK");
    EXPECT_NE(m.MeterStatusTable.text(2, 3), "OK");
    EXPECT_EQ(counter(1, 1) + counter(2, 1), 0);
    EXPECT_EQ(counter(1, 3), 3);
    EXPECT_EQ(counter(2, 3), 3);
}

TEST_F(EngineFixture, WriteParamsPausesThenReadsAllGroups) {
    startPolling({1});
    meters.regs[1][614] = 1;
    m.gWrCount = 1;
    m.gWrRegs = {8};
    m.gWrValues = {2};
    m.gReqCode = ReqWriteParams;
    // One write, seven group reads and the poll that follows them.
    const auto f = runFrames(9);
    EXPECT_EQ(frameCmd(f[0]), "DWR");
    // The one-second pause after the parameter write comes on top of the normal 200 ms settle
    // pause.
    EXPECT_GE(clock.sleptMs(), 1000 + 200);
    const int counts[] = {23, 27, 25, 17, 23, 20, 21};
    for (int g = 0; g < 7; ++g) {
        EXPECT_EQ(frameCmd(f[g + 1]), "DRR");
        EXPECT_EQ(drrRegs(f[g + 1]), groupRegs(g + 1));
        EXPECT_EQ(frameCount(f[g + 1]), counts[g]);
    }
    EXPECT_EQ(frameCount(f[8]), 28);
    // Running register counts over 156: 23 gives 15%, 50 gives 32%, 75 gives 48%, 92 gives 59%,
    // and so on up to 156.
    EXPECT_EQ(param.texts, (std::vector<std::string>{"15%", "32%", "48%", "59%", "74%", "87%", "100%"}));
    EXPECT_EQ(param.values.back(), 100);
    EXPECT_EQ(param.msg, "Receive complete.");
    EXPECT_EQ(param.refresh, 7);  // each group is shown as it comes
    // Register 614 belongs to group 7, which starts at 600, so its row is 614 - 600 + 1 = 15.
    EXPECT_EQ(m.RawParamTable.text(ParamCellCol(614), ParamCellRow(614)), "1");
    EXPECT_EQ(ParamCellCol(614), 14);
    EXPECT_EQ(ParamCellRow(614), 15);
}

TEST_F(EngineFixture, PidWriteSendsListTwoThenListOne) {
    startPolling({1});
    // The second list is sent first. Each list has its own count, registers and values, and the
    // two go out as two separate DWR frames (30 = 001E, 40 = 0028).
    m.gWrCount2 = 1;
    m.gWrRegs2 = {200};
    m.gWrValues2 = {30};
    m.gWrCount = 1;
    m.gWrRegs = {201};
    m.gWrValues = {40};
    m.gReqCode = ReqWritePID;
    const auto f = runFrames(3);
    EXPECT_EQ(dwrPairs(f[0]), (std::vector<std::pair<int, std::string>>{{200, "001E"}}));
    EXPECT_EQ(dwrPairs(f[1]), (std::vector<std::pair<int, std::string>>{{201, "0028"}}));
    // A read of 23 registers follows the two writes before the 28-register poll comes back.
    EXPECT_EQ(frameCount(f[2]), 23);
}

TEST_F(EngineFixture, ClosingStopsTheLinkAndGoesOffline) {
    startPolling({1});
    runFrames(1);
    eng.ClosePort();
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(main.panels[3], "CLOSE");
    EXPECT_EQ(eng.portMenuCaption(), "&Port Open");
    // Long enough for many poll cycles and time-outs, so a timer left running would have sent
    // something.
    clock.advance(3000);
    EXPECT_TRUE(take().empty());
    // Checked first because back() on an empty vector is undefined.
    ASSERT_FALSE(main.online.empty());
    EXPECT_FALSE(main.online.back());
    EXPECT_EQ(main.panels[4], "");
    EXPECT_FALSE(eng.tmrSend().enabled());
}

TEST_F(EngineFixture, ReceiveEventWhileClosedOnlyEmptiesInput) {
    port.putWaiting("\x02" "01DRR,OK\r\n");
    const int before = port.clears;
    port.raiseNow();
    EXPECT_EQ(port.clears, before + 1);
    EXPECT_EQ(port.inBufferCount(), 0);
    EXPECT_EQ(counter(0, 1), 0);
    // The handler leaves before its 200 ms settle pause, so an event on a closed port does not
    // hold up the program.
    EXPECT_EQ(clock.sleepCount(), 0u);
}

TEST_F(EngineFixture, SegmentBlockWriteSendsItsCells) {
    startPolling({1});
    for (int r = 23; r <= 41; ++r) m.SegmentTable.setText(5, r, std::to_string(r));
    // Rows 22 and 42 are the first and last row of segment 2 and are not part of this write. The
    // 999 would show up in the frame if the range slipped by one.
    m.SegmentTable.setText(5, 22, "999");
    m.SegmentTable.setText(5, 42, "999");
    m.SegmentTable.setText(5, 30, "-2.5");
    m.SegmentTable.setText(5, 31, "1e300");
    m.gXferPattern = 5;
    m.gXferSegment = 2;
    m.gReqCode = ReqPtnDnWriteSegment;
    const auto f = runFrames(1);
    ASSERT_EQ(frameCmd(f[0]), "DWS");
    EXPECT_EQ(f[0].substr(10, 4), "0821");
    const auto v = dwsValues(f[0]);
    ASSERT_EQ(v.size(), 19u);
    EXPECT_EQ(v[0], hex4(23));
    // Index 7 is row 23 + 7 = 30.
    EXPECT_EQ(v[7], hex4(-2));      // -2.5 rounds half to even
    EXPECT_EQ(v[8], "FFFF");        // held to the register range
    EXPECT_EQ(v[18], hex4(41));
}

TEST_F(EngineFixture, WriteDuringUploadEndsTheUpload) {
    startPolling({1});
    meters.regs[1][901] = 2;
    m.gXferPattern = 1;
    m.gXferSegment = 1;
    m.gReqCode = ReqPtnUpCounts;
    const auto f = runFrames(4);
    // The fourth frame is the header read of pattern 1, so the write below is queued while the
    // upload is waiting for a reply.
    EXPECT_EQ(f[3].substr(3, 11), "DRS,11,0800");
    m.gWrCount = 1;
    m.gWrRegs = {101};
    m.gWrValues = {1};
    m.gReqCode = ReqWriteSel;
    const auto g = runFrames(4);
    EXPECT_EQ(frameCmd(g[0]), "DWR");
    EXPECT_EQ(dwrPairs(g[0]), (std::vector<std::pair<int, std::string>>{{101, "0001"}}));
    // The poll follows the write. The remaining upload steps are not resumed, and no completion
    // message appears for a transfer that did not finish.
    for (int i = 1; i < 4; ++i) EXPECT_EQ(frameCount(g[i]), 28);
    EXPECT_TRUE(ptn.msg.empty());
}

TEST_F(EngineFixture, ThirdTimeoutOfMeterWriteDropsIt) {
    startPolling({1, 2, 3});
    meters.dead[2] = true;
    m.gWrCount = 1;
    m.gWrRegs = {101};
    m.gWrValues = {4};
    m.gPendingMeter = 1;
    m.gReqCode = ReqWriteMeter;
    const auto f = runFrames(5);
    // Index 1 is address 2. After three unanswered tries the write is dropped and the poll goes on
    // with the next meter, so one dead meter cannot block the line.
    EXPECT_EQ(addrsOf(f), (std::vector<int>{2, 2, 2, 3, 1}));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(frameCmd(f[i]), "DWR");
    EXPECT_EQ(frameCmd(f[3]), "DRR");
    EXPECT_EQ(frameCmd(f[4]), "DRR");
}

TEST_F(EngineFixture, QueuedWriteKeepsItsMeterAcrossAThirdTimeout) {
    startPolling({1, 2, 3});
    meters.dead[1] = true;
    // The next time-out is the third and would move the poll on. The write queued now must neither
    // be dropped with the failed poll nor go to the meter the poll moves to.
    runFrames(3);  // three polls of meter 1, the third in flight
    m.gWrCount = 1;
    m.gWrRegs = {101};
    m.gWrValues = {4};
    m.gPendingMeter = 2;
    m.gReqCode = ReqMeterCommand;
    const auto f = runFrames(1);
    EXPECT_EQ(frameCmd(f[0]), "DWR");
    EXPECT_EQ(frameAddr(f[0]), 3);
}

TEST_F(EngineFixture, NoConnectedMeterStartsANewScan) {
    m.BuildMeterList({4, 5});
    meters.regs[4];
    ASSERT_TRUE(port.open(nullptr));
    m.gSelAddr = 4;
    // Puts the engine into the poll by hand, without a scan, so no meter has been marked as
    // connected and the search for one finds nothing.
    m.gCurMeter = -1;
    m.gRunCode = ReqMonitorPoll;
    eng.tmrSend().setEnabled(true);
    const auto f = runFrames(1);
    EXPECT_EQ(frameCmd(f[0]), "WHO");
    // The scan starts at the first meter of the list.
    EXPECT_EQ(frameAddr(f[0]), 4);
    EXPECT_EQ(m.gRunCode, ReqWhoScan);
}

TEST_F(EngineFixture, IndexOutsideTheListIsNeverAddressed) {
    startPolling({1, 2, 3});
    runFrames(1);
    // The list shrinks under the running poll; the current index is now 1 or 2
    // of a one-meter list.
    m.BuildMeterList({1});
    m.gMeterConn[0] = true;
    // Both indices point past the one-meter list. Used unchecked, they would read outside the
    // address list.
    m.gCurMeter = 2;
    m.gPendingMeter = 7;
    const auto f = runFrames(2);
    for (const auto& fr : f) EXPECT_EQ(frameAddr(fr), 1);
    // A request for a selected meter that is not in the list is not sent.
    m.gSelAddr = 9;
    // Address 9 has no index in the list, so the group read is skipped and the regular poll goes
    // out instead of a frame to an absent meter.
    m.gReqCode = ReqReadGroup1;
    const auto g = runFrames(1);
    EXPECT_EQ(frameAddr(g[0]), 1);
    EXPECT_EQ(frameCount(g[0]), 28);
}

TEST_F(EngineFixture, LampsFlashAndGoDark) {
    startPolling({1});
    // With no reply coming, the receive lamp stays dark and the send lamp can be watched alone.
    meters.dead[1] = true;
    clock.advance(60);  // tick at 50
    EXPECT_EQ(eng.shpSend(), kLinkRed);
    EXPECT_EQ(main.send, kLinkRed);
    clock.advance(250);  // 250 ms later the lamp is dark again
    EXPECT_EQ(eng.shpSend(), kLinkBlack);
    EXPECT_EQ(main.send, kLinkBlack);
    // The lamp timer stops itself after one flash; the next send starts it again.
    EXPECT_FALSE(eng.tmrBall_Send().enabled());
    EXPECT_EQ(eng.shpRecv(), kLinkBlack);
    // A single stray byte is enough, since the lamp shows that something arrived and not that it
    // was a valid reply.
    port.arrive(clock.monotonicMs() + 10, "x");
    clock.advance(15);  // the receive event lights the lamp (then pauses 200 ms)
    EXPECT_EQ(eng.shpRecv(), kLinkGreen);
    EXPECT_EQ(main.recv, kLinkGreen);
    clock.advance(100);
    EXPECT_EQ(eng.shpRecv(), kLinkBlack);
}

TEST_F(EngineFixture, ErrorInReceiveHandlerEmptiesInputAndGoesOn) {
    startPolling({1});
    runFrames(1);
    port.throwOnInput = true;
    const int before = port.clears;
    // Covers the arrival of the reply and the settle pause, so the handler has tried to read the
    // input and failed.
    clock.advance(300);
    EXPECT_GT(port.clears, before);
    port.throwOnInput = false;
    EXPECT_EQ(counter(0, 1), 0);
    EXPECT_EQ(runFrames(1).size(), 1u);  // the link did not stall
}

// ---- line scan and port control -------------------------------------------------------

TEST_F(EngineFixture, ScanWithOneAnsweringMeterReadsParametersFirst) {
    m.BuildMeterList({1, 2, 3});
    meters.regs[2][1] = 5;
    eng.PortToggle();
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(main.panels[3], "OPEN");
    EXPECT_EQ(eng.portButtonCaption(), "Port Close");
    auto f = runFrames(4);
    // A silent address is asked three times before the scan goes on; meter 2 answers and needs one
    // WHO.
    EXPECT_EQ(addrsOf(f), (std::vector<int>{1, 1, 1, 2}));
    EXPECT_EQ(main.panels[4], "Meter [1] ==> Connect NG");
    // Gives the WHO reply time to be judged. The first meter that answers becomes the selected
    // one.
    clock.advance(300);
    EXPECT_EQ(m.gSelAddr, 2);
    EXPECT_EQ(main.selLabel, "2");
    EXPECT_TRUE(m.gDevAutoSelected);
    EXPECT_EQ(m.MeterStatusTable.text(3, 2), "0");     // SYSDATA: 5th character of the model
    EXPECT_EQ(m.MeterStatusTable.text(4, 2), "KX21");  // OPTDATA: its last four
    EXPECT_EQ(m.gMeterOpt[1], 9);
    // Three tries for the silent meter 3, the seven parameter groups of the selected meter, then
    // two polls.
    f = runFrames(3 + 7 + 2);
    EXPECT_EQ(addrsOf(f).at(2), 3);
    EXPECT_EQ(main.panels[4], "");
    ASSERT_FALSE(main.online.empty());
    EXPECT_TRUE(main.online.back());
    for (int i = 3; i < 10; ++i) {
        EXPECT_EQ(frameAddr(f[i]), 2);
        // Frames 3 to 9 carry groups 1 to 7, hence i - 2.
        EXPECT_EQ(drrRegs(f[i]), groupRegs(i - 2));
    }
    EXPECT_EQ(frameCount(f[10]), 28);
    EXPECT_EQ(frameAddr(f[10]), 2);
    // Both polls go to meter 2, the only connected meter; the silent ones are left out of the
    // turn.
    EXPECT_EQ(frameAddr(f[11]), 2);
}

TEST_F(EngineFixture, ScanWithAllAnsweringStartsPollingAtOnce) {
    m.BuildMeterList({1, 2});
    meters.regs[1];
    meters.regs[2];
    eng.PortToggle();
    const auto f = runFrames(4);
    EXPECT_EQ(frameCmd(f[0]), "WHO");
    EXPECT_EQ(frameCmd(f[1]), "WHO");
    // Both meters answered, so the third frame is already the poll; the seven group reads seen
    // after a partial scan do not come first.
    EXPECT_EQ(addrsOf(f), (std::vector<int>{1, 2, 1, 2}));
    EXPECT_EQ(frameCount(f[2]), 28);
    EXPECT_EQ(m.gSelAddr, 1);
    EXPECT_TRUE(eng.online());
}

TEST_F(EngineFixture, OpeningThePortForgetsMonitorValuesOfTheLastSession) {
    m.BuildMeterList({1, 2});
    m.MonitorTable.setText(0, 1, "1");  // the address column stays
    // Columns 1 to 29 are the status and the 28 monitor values; column 0 keeps the address.
    for (int c = 1; c <= 29; ++c) m.MonitorTable.setText(c, 2, "77");
    // Meter 2's identification from a WHO reply of the last session.
    m.MeterStatusTable.setText(2, 2, "OK");
    m.MeterStatusTable.setText(3, 2, "0");
    m.MeterStatusTable.setText(4, 2, "KX21");
    const std::uint32_t session = m.gPortSession;
    main.selLabel = "2";
    eng.PortToggle();
    EXPECT_EQ(main.selLabel, "");  // no meter is named until the scan chooses one
    EXPECT_EQ(m.MonitorTable.text(0, 1), "1");
    for (int c = 1; c <= 29; ++c) EXPECT_EQ(m.MonitorTable.text(c, 2), "") << "column " << c;
    EXPECT_EQ(m.MeterStatusTable.text(1, 2), "2");
    for (int c = 2; c <= 4; ++c) EXPECT_EQ(m.MeterStatusTable.text(c, 2), "") << "column " << c;
    // Every opening raises the session number by one.
    EXPECT_EQ(m.gPortSession, session + 1);
}

TEST_F(EngineFixture, ScanWithoutAnswerClosesThePort) {
    m.BuildMeterList({1, 2});
    eng.PortToggle();
    // Two meters with three tries each. The clock then runs on so that the sixth can time out and
    // end the scan.
    runFrames(6);
    clock.advance(2000);
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(eng.online());
    EXPECT_EQ(eng.portMenuCaption(), "&Port Open");
    EXPECT_EQ(main.menuCaption, "&Port Open");
    EXPECT_EQ(main.panels[3], "CLOSE");
    EXPECT_TRUE(take().empty());
}

TEST_F(EngineFixture, FailedOpenShowsTheErrorAndSendsNothing) {
    // The port refuses to open, so the caption must stay at "Port Open" and the scan must not
    // start.
    port.setOpenError(kCommErrInvalidPort, "Invalid Port Number");
    eng.PortToggle();
    EXPECT_EQ(main.error, "Invalid Port Number");
    EXPECT_EQ(eng.portButtonCaption(), "Port Open");
    clock.advance(2000);
    EXPECT_TRUE(port.frames().empty());
}

TEST_F(EngineFixture, PortToggleIsRefusedWhileLocked) {
    // The lock is checked before the port is touched.
    m.gLocked = true;
    eng.PortToggle();
    EXPECT_FALSE(port.isOpen());
}

TEST_F(EngineFixture, SelectingAMeterByClick) {
    m.BuildMeterList({1, 2, 3});
    meters.regs[1];
    meters.regs[3];
    eng.PortToggle();
    runFrames(8);
    // Lets the scan and the parameter reads after it finish, so that the request code cleared
    // below is not set again by them.
    clock.advance(3000);
    ASSERT_TRUE(m.gDevAutoSelected);
    m.gReqCode = 0;
    // The arguments are column and row. Rows without a connected meter behind them leave both the
    // selection and the request code unchanged.
    eng.sprdStatus_Click(1, 0);  // header row
    eng.sprdStatus_Click(1, 2);  // meter 2 never answered
    eng.sprdStatus_Click(1, 9);  // no such meter
    EXPECT_EQ(m.gReqCode, 0);
    EXPECT_EQ(m.gSelAddr, 1);
    // Row 3 is index 2. A valid click selects the meter by address and index and queues the read
    // of its parameters, starting with group 1.
    eng.sprdStatus_Click(1, 3);
    EXPECT_EQ(m.gSelAddr, 3);
    EXPECT_EQ(m.gSelMeter, 2);
    EXPECT_EQ(main.selLabel, "3");
    EXPECT_EQ(m.gReqCode, ReqReadGroup1);
}

TEST_F(EngineFixture, FindActiveMeterAndNextIndex) {
    m.BuildMeterList({1, 2, 3, 4});
    m.gMeterConn = {false, true, false, true};
    // Searches from the given index on, with that index included, and returns the first connected
    // meter.
    EXPECT_EQ(eng.FindActiveMeter(0), 1);
    EXPECT_EQ(eng.FindActiveMeter(2), 3);
    EXPECT_EQ(eng.FindActiveMeter(4), 1);  // past the last: from the first
    m.gMeterConn = {true, false, false, false};
    // Meter 0 is connected but lies before the start. A caller that wants to go round has to
    // search again from 0.
    EXPECT_EQ(eng.FindActiveMeter(1), -1);  // no wrap-around
    m.gMeterConn = {false, false, false, false};
    EXPECT_EQ(eng.FindActiveMeter(0), -1);
    m.gCurMeter = 2;
    // Steps by position alone: no meter is connected at this point, and it still returns the next
    // index and wraps from the last to 0. Whether that meter is connected is for FindActiveMeter
    // to find out.
    EXPECT_EQ(eng.GetNextMeterIndex(), 3);
    m.gCurMeter = 3;
    EXPECT_EQ(eng.GetNextMeterIndex(), 0);
}
