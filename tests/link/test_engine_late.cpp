// Late replies and look-alike requests: a reply that comes after its time-out
// must not be taken by a different request whose reply looks the same (same
// meter, command letters and, for a read, count). On a virtual clock against
// scripted meters.
#include "EngineFixture.h"

using namespace zq;
using namespace zqtest;

namespace {

// What a reply to this frame looks like: address, command and, for a read,
// the count.
std::string lookOf(const std::string& f) {
    const std::string cmd = frameCmd(f);
    return f.substr(1, 5) + ((cmd == "DRR" || cmd == "DRS") ? f.substr(7, 2) : std::string());
}

// A meter line on which the first frame holding `late` (X) is carried out but
// answered late: its reply comes 5 ms after the second frame of X's look that
// follows X has been written (Y; the first that follows is X's retry after
// its time-out), or 3 s after X, whichever comes first. With `dropY`, Y's
// first attempt is lost on the line: not carried out, no reply.
class LateLookAlike : public EngineFixture {
public:
    mdlZQ540& mod() { return m; }
    ScriptedMeters& line() { return meters; }
    ParamHook& paramHook() { return param; }
    PtnHook& ptnHook() { return ptn; }

    std::string late;
    bool dropY = false;
    bool releaseAtRetry = false;  // X's reply comes 5 ms after its retry instead

    std::int64_t xWrite = -1, retryWrite = -1, yWrite = -1;
    std::string xFrame, yFrame;
    bool released = false;
    std::vector<std::pair<std::int64_t, std::string>> log;

    void SetUp() override {
        EngineFixture::SetUp();
        port.onFrame = [this](const std::string& f) { onFrame(f); };
    }

    void release() {
        if (released) return;
        released = true;
        port.arrive(clock.monotonicMs(), held_);
    }

    void onFrame(const std::string& f) {
        const std::int64_t now = clock.monotonicMs();
        log.emplace_back(now, f);
        if (xWrite < 0 && f.find(late) != std::string::npos) {
            xWrite = now;
            xFrame = f;
            held_ = meters.answer(f);
            clock.callAt(now + 3000, [this] { release(); });
            return;
        }
        if (xWrite >= 0 && lookOf(f) == lookOf(xFrame)) {
            ++sameLook_;
            if (sameLook_ == 1) {
                retryWrite = now;
                if (releaseAtRetry) clock.callAt(now + 5, [this] { release(); });
            }
            if (sameLook_ == 2) {
                yWrite = now;
                yFrame = f;
                clock.callAt(now + 5, [this] { release(); });
                if (dropY) return;
            }
        }
        const std::string rep = meters.answer(f);
        if (!rep.empty()) port.arrive(now + meters.delayMs, rep);
    }

    // Runs until `done` holds (or the virtual time limit passes).
    bool runUntil(const std::function<bool()>& done, std::int64_t limitMs = 60000) {
        for (std::int64_t t = 0; t < limitMs; t += 10) {
            if (done()) return true;
            clock.advance(10);
        }
        return done();
    }

    // Patterns 1..30 in the meter: counts in 901.., headers and segments as
    // loads give them; each value distinct.
    void meterPatterns(const std::vector<int>& counts) {
        auto& r = meters.regs[1];
        for (int p = 1; p <= 30; ++p) {
            const int n = p <= static_cast<int>(counts.size()) ? counts[p - 1] : 0;
            r[900 + p] = n;
            std::vector<int> h;
            for (int k = 0; k < 11; ++k) h.push_back(p * 100 + k + 1);
            meters.blocks[1][p * 100] = h;
            for (int s = 1; s <= n; ++s) {
                std::vector<int> v;
                for (int k = 0; k < 21; ++k) v.push_back(p * 1000 + s * 30 + k);
                meters.blocks[1][p * 100 + s] = v;
            }
        }
    }

    void startUpload() {
        m.PatternTable.clearRange(1, 1, 30, 12, true);
        m.SegmentTable.clearRange(1, 1, 30, m.SegmentTable.maxRows(), true);
        m.gXferPattern = 1;
        m.gXferSegment = 1;
        m.gReqCode = ReqPtnUpCounts;
    }

    // The store holds the meter's patterns: counts, headers and segments.
    void expectStoreIsTheMeters() {
        for (int p = 1; p <= 30; ++p) {
            const int n = meters.regs[1][900 + p];
            ASSERT_EQ(m.PatternTable.text(p, 1), std::to_string(n)) << "pattern " << p;
            const auto& h = meters.blocks[1][p * 100];
            for (int k = 0; k < 11; ++k)
                ASSERT_EQ(m.PatternTable.text(p, k + 2), std::to_string(h[k])) << "pattern " << p << " row " << k + 2;
            for (int s = 1; s <= n; ++s) {
                const auto& v = meters.blocks[1][p * 100 + s];
                for (int k = 0; k < 21; ++k)
                    ASSERT_EQ(m.SegmentTable.text(p, (s - 1) * 21 + k + 1), std::to_string(v[k]))
                        << "pattern " << p << " segment " << s;
            }
        }
    }

    // Every register of the seven groups as the meter holds it.
    void expectMapIsTheMeters() {
        for (int g = 1; g <= 7; ++g)
            for (int p : ParamGroupRegs(g))
                ASSERT_EQ(m.RawParamTable.text(ParamCellCol(p), ParamCellRow(p)), std::to_string(meters.regs[1][p]))
                    << "register " << p;
    }

private:
    std::string held_;
    int sameLook_ = 0;
};

// Group registers of meter 1: group 1 values of their own, group 5 (the
// alarms) zero, the rest distinct.
void meterParams(ScriptedMeters& meters) {
    auto& r = meters.regs[1];
    for (int g = 1; g <= 7; ++g)
        for (int p : ParamGroupRegs(g)) r[p] = g == 5 ? 0 : 1000 + p;
    r[614] = 1;
}

struct LateCase {
    const char* name;
    const char* late;  // text of the frame whose first reply comes late
    bool dropY;
    std::function<void(LateLookAlike&)> start;
    // Once, when the link is back at the monitor poll after the start (or null).
    std::function<void(LateLookAlike&)> then;
    std::function<bool(LateLookAlike&)> done;
    std::function<void(LateLookAlike&)> check;
};

void PrintTo(const LateCase& c, std::ostream* os) { *os << c.name; }

void queueWrite(mdlZQ540& m, int code, std::vector<std::int32_t> regs, std::vector<std::int32_t> values) {
    m.gWrCount = static_cast<int>(regs.size());
    m.gWrRegs = std::move(regs);
    m.gWrValues = std::move(values);
    m.gReqCode = code;
}

// The two kinds of sequence the cases run and what each must end with.
bool paramReadDone(LateLookAlike& t) { return t.paramHook().msg == "Receive complete."; }
bool uploadDone(LateLookAlike& t) { return t.ptnHook().msg == "Pattern Data receive complete."; }
void mapIsTheMeters(LateLookAlike& t) { t.expectMapIsTheMeters(); }
void storeIsTheMeters(LateLookAlike& t) { t.expectStoreIsTheMeters(); }
std::function<void(LateLookAlike&)> uploadOf(std::vector<int> counts) {
    return [counts](LateLookAlike& t) {
        t.meterPatterns(counts);
        t.startUpload();
    };
}

const LateCase kLateCases[] = {
    // The parameter read: group 1's late reply never lands in the alarm block.
    {"Group1ThenGroup5", "DRR,23,0001", false,
     [](LateLookAlike& t) {
         meterParams(t.line());
         t.mod().gReqCode = ReqReadGroup1;
     },
     nullptr, paramReadDone, mapIsTheMeters},
    // The upload: pattern 1's late header is not pattern 2's.
    {"UploadHeadersOfTwoPatterns", "DRS,11,0800", false, uploadOf({}), nullptr, uploadDone, storeIsTheMeters},
    // The upload: segment 1's late block is not segment 2's.
    {"UploadSegmentsOfOnePattern", "DRS,21,0820", false, uploadOf({2, 1}), nullptr, uploadDone, storeIsTheMeters},
    // The upload: pattern 1's late select answer does not stand for pattern
    // 2's select, which was lost: the meter would still hold pattern 1's header.
    {"TwoPatternSelectWrites", "DWR,03,0700,0001,0702,0000,0703,0002", true, uploadOf({}), nullptr, uploadDone,
     storeIsTheMeters},
    // The PID change: list 2's late answer does not stand for list 1, which
    // was lost: list 1 reaches the meter.
    {"PidListTwoThenListOne", "DWR,03,0106,", true,
     [](LateLookAlike& t) {
         meterParams(t.line());
         auto& m = t.mod();
         m.gWrCount2 = 3;
         m.gWrRegs2 = {106, 310, 311};
         m.gWrValues2 = {800, 120, 240};
         queueWrite(m, ReqWritePID, {330, 331, 340}, {130, 250, 140});
     },
     nullptr, paramReadDone,
     [](LateLookAlike& t) {
         auto& r = t.line().regs[1];
         EXPECT_EQ(r[106], 800);
         EXPECT_EQ(r[330], 130);
         EXPECT_EQ(r[331], 250);
         EXPECT_EQ(r[340], 140);
         t.expectMapIsTheMeters();
     }},
    // A run-control write, then a parameter write: the first one's late answer
    // does not stand for the second, which was lost.
    {"RunControlThenParameterWrite", "DWR,01,0101,0002", true,
     [](LateLookAlike& t) {
         meterParams(t.line());
         queueWrite(t.mod(), ReqWriteSel, {101}, {2});
     },
     [](LateLookAlike& t) { queueWrite(t.mod(), ReqWriteParams, {404}, {5}); }, paramReadDone,
     [](LateLookAlike& t) {
         EXPECT_EQ(t.line().regs[1][101], 2);
         EXPECT_EQ(t.line().regs[1][404], 5);
         t.expectMapIsTheMeters();
     }},
};

class LateTable : public LateLookAlike, public ::testing::WithParamInterface<LateCase> {};

TEST_P(LateTable, ALateReplyIsNeverTakenByADifferentLookAlike) {
    const LateCase& c = GetParam();
    late = c.late;
    dropY = c.dropY;
    startPolling({1});
    c.start(*this);
    if (c.then) {
        ASSERT_TRUE(runUntil([&] { return yWrite < 0 && retryWrite >= 0 && m.gRunCode == ReqMonitorPoll; }));
        c.then(*this);
    }
    ASSERT_TRUE(runUntil([&] { return c.done(*this); })) << "the sequence did not end";
    ASSERT_GE(xWrite, 0) << "the late frame was never sent";
    ASSERT_GE(retryWrite, 0) << "the late frame was not asked again";
    ASSERT_GE(yWrite, 0) << "no look-alike followed";
    EXPECT_TRUE(released);
    c.check(*this);
    // The look-alike waited out the window after the last unanswered
    // attempt, and not longer than a tick past it.
    const std::int64_t window = LateReplyWindowMs(port.settings(), xFrame, 0);
    EXPECT_GE(yWrite - retryWrite, window);
    EXPECT_LT(yWrite - retryWrite, window + LinkEngine::kSendMs + 10);
    // The retry itself was not held: it followed the time-out.
    EXPECT_LE(retryWrite - xWrite, LinkEngine::kRecvErrMs + LinkEngine::kSendMs + 10);
    // Nothing else went on the wire in the window but requests of other looks.
    for (const auto& [t, f] : log)
        if (t > retryWrite && t < yWrite) {
            EXPECT_NE(lookOf(f), lookOf(xFrame)) << f;
        }
}

INSTANTIATE_TEST_SUITE_P(Cases, LateTable, ::testing::ValuesIn(kLateCases),
                         [](const ::testing::TestParamInfo<LateCase>& i) { return std::string(i.param.name); });

// The same request asked again may take its own late reply: the values are
// the ones it asked for, and nothing waits.
TEST_F(LateLookAlike, TheRetryMayTakeItsOwnLateReply) {
    late = "DRR,23,0001";
    releaseAtRetry = true;
    startPolling({1});
    meterParams(meters);
    m.gReqCode = ReqReadGroup1;
    ASSERT_TRUE(runUntil([&] { return param.msg == "Receive complete."; }));
    expectMapIsTheMeters();
    // The retry followed the time-out at once.
    EXPECT_GE(retryWrite, 0);
    EXPECT_LE(retryWrite - xWrite, LinkEngine::kRecvErrMs + LinkEngine::kSendMs + 10);
}

// A time-out with no look-alike after it costs nothing: the monitor poll of
// one meter is the same request each time and never waits.
TEST_F(LateLookAlike, TheSamePollAgainNeverWaits) {
    late = "DRR,28,0610";
    startPolling({1});
    const auto f = runFrames(6);
    ASSERT_EQ(f.size(), 6u);
    for (std::size_t i = 1; i < log.size(); ++i)
        EXPECT_LE(log[i].first - log[i - 1].first, LinkEngine::kRecvErrMs + LinkEngine::kSendMs + 10);
}

TEST(LateReplyWindow, CoversThreeSecondsAndTheLineTimeOfRequestAndReply) {
    // DRR of 23 registers: a 126-byte request, a 126-byte reply; 252 bytes of
    // 10 bits at 9600 baud take 262.5 ms.
    std::string f = "\x02" "01DRR,23";
    f.resize(126, ',');
    EXPECT_EQ(LateReplyWindowMs("9600,N,8,1", f, 0), 3000 + 263 + 250);
    // At 1200 baud with parity and two stop bits: 12 bits a byte, 8 times slower.
    EXPECT_EQ(LateReplyWindowMs("1200,E,8,2", f, 0), 3000 + 2520 + 250);
    // An unreadable settings text counts as 9600,N,8,1.
    EXPECT_EQ(LateReplyWindowMs("fast", f, 0), 3000 + 263 + 250);
    // A write's reply: 11 bytes (+2 with the sum).
    EXPECT_EQ(ReplyBytesFor("\x02" "05DWR,01,0101,0002\r\n", 2), 13u);
    EXPECT_EQ(ReplyBytesFor("\x02" "05WHO\r\n", 0), 26u);
}

}  // namespace
