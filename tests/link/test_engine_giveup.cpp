// A request that fails three times in a row (refused, answered with a bad
// reply, or not answered) is given up: it is never sent again, its failures
// are booked on the row of the meter it went to, the window that asked is
// told, and the poll of the next meter follows at once.
#include "EngineFixture.h"

#include <cctype>
#include <tuple>

using namespace zq;
using namespace zqtest;

namespace {

enum class Fault { Refusal, Garbage, Silence };

const char* faultName(Fault f) {
    switch (f) {
    case Fault::Refusal: return "refusal";
    case Fault::Garbage: return "garbage";
    case Fault::Silence: break;
    }
    return "silence";
}

// The reply a failing meter gives to frame f (empty: none).
std::string faultReply(Fault fault, const std::string& f) {
    const std::string head = "\x02" + addr2(frameAddr(f)) + frameCmd(f);
    switch (fault) {
    case Fault::Refusal: return head + ",NG,04\r\n";
    case Fault::Garbage: return head + ",XX\r\n";  // neither "OK" nor "NG"
    case Fault::Silence: break;
    }
    return {};
}

GivenUpRequest::Why whyOf(Fault f) {
    switch (f) {
    case Fault::Refusal: return GivenUpRequest::Why::Refused;
    case Fault::Garbage: return GivenUpRequest::Why::BadReply;
    case Fault::Silence: break;
    }
    return GivenUpRequest::Why::NoAnswer;
}

// CommCountTable column a failure of this kind counts in.
int counterColumn(Fault f) { return f == Fault::Silence ? 3 : 2; }

enum class Told { Param, Pattern, Multi, MainOnly };

// One kind of request: how it is queued and which step of it fails.
struct Kind {
    const char* name;
    int failing;   // the code whose every attempt fails
    int meter;     // meter index it goes to (meters 1, 2, 3; meter 1 selected)
    Told told;
    int pattern;   // pattern and segment reported for a transfer step
    int segment;
};

class GiveUp : public EngineFixture, public ::testing::WithParamInterface<std::tuple<Kind, Fault>> {
protected:
    // Meters 1, 2, 3 polled; pattern 1 has two segments on the meter and in
    // the store; then the request of `kind` is queued.
    void queue(const Kind& kind) {
        startPolling({1, 2, 3});
        meters.regs[1][901] = 2;
        m.PatternTable.setText(1, 1, "2");
        runFrames(1);  // the poll of meter 1 is on the line
        const int code = kind.failing;
        if (code >= ReqReadGroup1 && code <= ReqReadGroup7) {
            m.gReqCode = ReqReadGroup1;
        } else if (code >= ReqPtnUpCounts && code <= ReqPtnUpReadSegment) {
            m.gXferPattern = 1;
            m.gXferSegment = 1;
            m.gReqCode = ReqPtnUpCounts;
        } else if (code >= ReqPtnDnPrepare && code <= ReqPtnDnPollSegment) {
            m.gXferDone = 0;
            m.gXferTotal = 32;
            m.gXferPattern = 1;
            m.gXferSegment = 1;
            m.gReqCode = ReqPtnDnPrepare;
        } else if (code == ReqWritePID || kind.name == std::string("PID list 1")) {
            m.gWrCount2 = 2;
            m.gWrRegs2 = {106, 310};
            m.gWrValues2 = {0, 100};
            m.gWrCount = 1;
            m.gWrRegs = {330};
            m.gWrValues = {120};
            m.gReqCode = ReqWritePID;
        } else {
            m.gWrCount = 1;
            m.gWrRegs = {101};
            m.gWrValues = {5};
            if (code == ReqWriteMeter || code == ReqMeterCommand) m.gPendingMeter = kind.meter;
            m.gReqCode = code;
        }
    }

    // Every frame sent while `code` runs gets the fault; the others their
    // meter's answer. Counts the attempts and keeps the frames after the last.
    void failEvery(int code, Fault fault) {
        port.onFrame = [this, code, fault](const std::string& f) {
            if (m.gRunCode == code) {
                ++attempts;
                curAtAttempt = m.gCurMeter;
                after.clear();
                const std::string rep = faultReply(fault, f);
                if (!rep.empty()) port.arrive(clock.monotonicMs() + 20, rep);
                return;
            }
            if (attempts > 0) after.push_back(f);
            const std::string rep = meters.answer(f);
            if (!rep.empty()) port.arrive(clock.monotonicMs() + 20, rep);
        };
    }

    int attempts = 0;
    int curAtAttempt = -1;
    std::vector<std::string> after;
};

const std::vector<int> kAddrs = {1, 2, 3};

const Kind kKinds[] = {
    {"run control", ReqWriteSel, 0, Told::MainOnly, 0, 0},
    {"parameter write", ReqWriteParams, 0, Told::Param, 0, 0},
    {"PID list 2", ReqWritePID, 0, Told::Param, 0, 0},
    {"PID list 1", ReqWriteParams, 0, Told::Param, 0, 0},
    {"group read 1", ReqReadGroup1, 0, Told::Param, 0, 0},
    {"group read 4", ReqReadGroup4, 0, Told::Param, 0, 0},
    {"group read 7", ReqReadGroup7, 0, Told::Param, 0, 0},
    {"Multi Control write", ReqMeterCommand, 1, Told::Multi, 0, 0},
    {"Multi dialog write", ReqWriteMeter, 2, Told::Multi, 0, 0},
    {"upload counts", ReqPtnUpCounts, 0, Told::Pattern, 0, 0},
    {"upload select header", ReqPtnUpSelHeader, 0, Told::Pattern, 1, 0},
    {"upload poll header", ReqPtnUpPollHeader, 0, Told::Pattern, 1, 0},
    {"upload read header", ReqPtnUpReadHeader, 0, Told::Pattern, 1, 0},
    {"upload select segment", ReqPtnUpSelSegment, 0, Told::Pattern, 1, 1},
    {"upload poll segment", ReqPtnUpPollSegment, 0, Told::Pattern, 1, 1},
    {"upload read segment", ReqPtnUpReadSegment, 0, Told::Pattern, 1, 1},
    {"download prepare", ReqPtnDnPrepare, 0, Told::Pattern, 1, 0},
    {"download poll prepare", ReqPtnDnPollPrepare, 0, Told::Pattern, 1, 0},
    {"download select header", ReqPtnDnSelHeader, 0, Told::Pattern, 1, 0},
    {"download write header", ReqPtnDnWriteHeader, 0, Told::Pattern, 1, 0},
    {"download commit header", ReqPtnDnCommitHeader, 0, Told::Pattern, 1, 0},
    {"download poll header", ReqPtnDnPollHeader, 0, Told::Pattern, 1, 0},
    {"download select segment", ReqPtnDnSelSegment, 0, Told::Pattern, 1, 1},
    {"download write segment", ReqPtnDnWriteSegment, 0, Told::Pattern, 1, 1},
    {"download commit segment", ReqPtnDnCommitSegment, 0, Told::Pattern, 1, 1},
    {"download poll segment", ReqPtnDnPollSegment, 0, Told::Pattern, 1, 1},
};

}  // namespace

TEST_P(GiveUp, AfterTheThirdFailureInARow) {
    const auto& [kind, given] = GetParam();
    // A refusal or garbage shorter than a block read's receive threshold
    // raises no receive event: the read times out.
    const bool blockRead = kind.failing == ReqPtnUpCounts || kind.failing == ReqPtnUpReadHeader ||
                           kind.failing == ReqPtnUpReadSegment;
    const Fault seen = blockRead ? Fault::Silence : given;
    const Fault fault = given;
    queue(kind);
    failEvery(kind.failing, fault);
    for (int t = 0; t < 20000 && after.size() < 2; t += 10) clock.advance(10);

    EXPECT_EQ(attempts, LinkEngine::kAttempts);
    // The next request is the poll of the meter after the current one.
    ASSERT_GE(after.size(), 1u);
    EXPECT_EQ(frameCmd(after[0]), "DRR");
    EXPECT_EQ(frameCount(after[0]), 28);
    EXPECT_EQ(frameAddr(after[0]), kAddrs[(curAtAttempt + 1) % 3]);
    // Never sent later.
    clock.advance(5000);
    EXPECT_EQ(attempts, LinkEngine::kAttempts);

    // Booked on the row of the meter it went to, on no other.
    for (int i = 0; i < 3; ++i) {
        const int failures = counter(i, 2) + counter(i, 3) + counter(i, 4);
        if (i == kind.meter) {
            EXPECT_EQ(counter(i, counterColumn(seen)), 3) << "meter index " << i;
            EXPECT_EQ(failures, 3) << "meter index " << i;
        } else {
            EXPECT_EQ(failures, 0) << "meter index " << i;
            EXPECT_NE(m.MeterStatusTable.text(2, i + 1), "NG") << "meter index " << i;
        }
    }

    // Told: the main window always, and the window that asked.
    ASSERT_EQ(main.givenUp.size(), 1u);
    const GivenUpRequest& g = main.givenUp[0];
    EXPECT_EQ(g.code, kind.failing);
    EXPECT_EQ(g.meter, kind.meter);
    EXPECT_EQ(g.address, kAddrs[kind.meter]);
    EXPECT_EQ(g.why, whyOf(seen));
    EXPECT_EQ(g.attempts, 3);
    EXPECT_EQ(param.givenUp.size(), kind.told == Told::Param ? 1u : 0u);
    EXPECT_EQ(ptn.givenUp.size(), kind.told == Told::Pattern ? 1u : 0u);
    EXPECT_EQ(multi.givenUp.size(), kind.told == Told::Multi ? 1u : 0u);
    if (kind.told == Told::Pattern) {
        EXPECT_EQ(g.pattern, kind.pattern);
        EXPECT_EQ(g.segment, kind.segment);
        EXPECT_EQ(ptn.msg.find("complete"), std::string::npos) << ptn.msg;
    }
    if (kind.told == Told::Param) EXPECT_NE(param.msg, "Receive complete.");
    if (kind.failing == ReqWriteSel || kind.failing == ReqMeterCommand) {
        EXPECT_EQ(g.regs, (std::vector<int>{101}));
        EXPECT_EQ(g.values, (std::vector<int>{5}));
    }
    EXPECT_EQ(g.afterPidList2, kind.name == std::string("PID list 1"));
    if (kind.failing == ReqWritePID) EXPECT_EQ(g.regs, (std::vector<int>{106, 310}));
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<Kind, Fault>>& info) {
    std::string n = std::string(std::get<0>(info.param).name) + "_" + faultName(std::get<1>(info.param));
    for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
}

INSTANTIATE_TEST_SUITE_P(EveryRequest, GiveUp,
                         ::testing::Combine(::testing::ValuesIn(kKinds),
                                            ::testing::Values(Fault::Refusal, Fault::Garbage, Fault::Silence)),
                         caseName);

class FaultKinds : public EngineFixture, public ::testing::WithParamInterface<Fault> {};

// The monitor poll and the line scan keep their own ends under the one rule:
// the poll moves on (the meter stays in the round), the scan drops the meter.
TEST_P(FaultKinds, ThePollMovesOnAndTheMeterStaysInTheRound) {
    const Fault fault = GetParam();
    startPolling({1, 2, 3});
    take();
    port.onFrame = [this, fault](const std::string& f) {
        const std::string rep = frameAddr(f) == 2 ? faultReply(fault, f) : meters.answer(f);
        if (!rep.empty()) port.arrive(clock.monotonicMs() + 20, rep);
    };
    const auto f = runFrames(7);
    std::vector<int> a;
    for (const auto& fr : f) a.push_back(frameAddr(fr));
    EXPECT_EQ(a, (std::vector<int>{1, 2, 2, 2, 3, 1, 2}));
    EXPECT_EQ(counter(1, counterColumn(fault)), 3);
    // Its values were not read: not "OK", so nothing logs them as fresh.
    EXPECT_EQ(m.MeterStatusTable.text(2, 2), "NG");
    EXPECT_EQ(m.MeterStatusTable.text(2, 1), "OK");
    EXPECT_TRUE(m.gMeterConn[1]);
    EXPECT_TRUE(main.givenUp.empty());  // the status table tells it
}

TEST_P(FaultKinds, TheScanDropsTheMeter) {
    const Fault fault = GetParam();
    m.BuildMeterList({1, 2, 3});
    for (int a : {1, 2, 3}) meters.regs[a];
    take();
    port.onFrame = [this, fault](const std::string& f) {
        const std::string rep = frameAddr(f) == 2 ? faultReply(fault, f) : meters.answer(f);
        if (!rep.empty()) port.arrive(clock.monotonicMs() + 20, rep);
    };
    eng.PortToggle();
    const auto f = runFrames(5);
    std::vector<int> a;
    for (const auto& fr : f) {
        EXPECT_EQ(frameCmd(fr), "WHO");
        a.push_back(frameAddr(fr));
    }
    EXPECT_EQ(a, (std::vector<int>{1, 2, 2, 2, 3}));
    clock.advance(300);  // meter 3 answers: the scan ends
    EXPECT_EQ(main.panels[4], "");  // shown at the drop, cleared at the scan's end
    EXPECT_EQ(m.gMeterConn, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(eng.online());
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultKinds, ::testing::Values(Fault::Refusal, Fault::Garbage, Fault::Silence),
                         [](const ::testing::TestParamInfo<Fault>& info) { return std::string(faultName(info.param)); });

TEST_F(EngineFixture, OnlyFailuresInARowCount) {
    // Refused, refused, taken; refused, refused, taken: never given up.
    startPolling({1, 2});
    int writes = 0;
    port.onFrame = [this, &writes](const std::string& f) {
        std::string rep = meters.answer(f);
        if (frameCmd(f) == "DWR" && ++writes % 3 != 0) rep = faultReply(Fault::Refusal, f);
        port.arrive(clock.monotonicMs() + 20, rep);
    };
    for (int round = 0; round < 2; ++round) {
        m.gWrCount = 1;
        m.gWrRegs = {101};
        m.gWrValues = {5};
        m.gReqCode = ReqWriteSel;
        for (int t = 0; t < 3000 && writes < 3 * (round + 1); t += 10) clock.advance(10);
        clock.advance(300);
    }
    EXPECT_EQ(writes, 6);
    EXPECT_EQ(counter(0, 2), 4);
    EXPECT_TRUE(main.givenUp.empty());
}

TEST_F(EngineFixture, AnotherRequestStartsItsOwnCount) {
    // Two polls of meter 1 time out; the write queued then gets three tries.
    startPolling({1, 2});
    meters.dead[1] = true;
    runFrames(2);
    m.gWrCount = 1;
    m.gWrRegs = {101};
    m.gWrValues = {5};
    m.gReqCode = ReqWriteSel;
    const auto f = runFrames(4);
    std::vector<std::string> cmds;
    for (const auto& fr : f) cmds.push_back(frameCmd(fr) + std::to_string(frameAddr(fr)));
    EXPECT_EQ(cmds, (std::vector<std::string>{"DWR1", "DWR1", "DWR1", "DRR2"}));
    ASSERT_EQ(main.givenUp.size(), 1u);
    EXPECT_EQ(main.givenUp[0].code, ReqWriteSel);
}
