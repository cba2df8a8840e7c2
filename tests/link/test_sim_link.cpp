// The link engine against the meter simulator on the virtual clock: pattern
// upload/download round trip, and a long fault soak over 99 meters.
#include <gtest/gtest.h>

#include <functional>
#include <map>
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

class SimLink : public zqtest::HookedSimLink {
protected:
    std::vector<std::string> frames() const {
        std::vector<std::string> f;
        for (const auto& w : port.writes())
            if (w.bytes != std::string(1, '\0')) f.push_back(w.bytes);
        return f;
    }

    // Opens the port with the toggle and runs the scan until the poll runs.
    void openAndScan(std::int64_t limitMs = 600000) { openPortAndScan(limitMs, 50); }

    // Runs until the engine is back at the poll after `code` was taken;
    // returns the frames sent for the sequence (the poll left out).
    std::vector<std::string> runSequence(int code, std::int64_t limitMs = 3600000) {
        const std::size_t before = frames().size();
        m.gReqCode = code;
        bool started = false;
        for (std::int64_t t = 0; t < limitMs; t += 50) {
            clock.advance(50);
            if (m.gRunCode == code) started = true;
            if (started && m.gRunCode == ReqMonitorPoll) break;
        }
        // The poll's first frame follows one tick later.
        const std::size_t done = frames().size();
        for (int i = 0; i < 100 && frames().size() == done; ++i) clock.advance(10);
        auto f = frames();
        return std::vector<std::string>(f.begin() + static_cast<long>(before), f.begin() + static_cast<long>(done));
    }

    static SimPattern makePattern(int p, int segs) {
        SimPattern pt;
        pt.segCount = segs;
        for (int k = 0; k < 10; ++k) pt.header[k] = static_cast<std::int16_t>(p * 100 + k - 300);
        for (int s = 0; s < segs; ++s)
            for (int k = 1; k < 20; ++k) pt.segments[s][k] = static_cast<std::int16_t>(p * 311 + s * 29 - k * 7);
        return pt;
    }
};

bool samePattern(const SimPattern& a, const SimPattern& b) {
    return a.segCount == b.segCount && a.header == b.header && a.segments == b.segments;
}

}  // namespace

TEST_F(SimLink, PatternRoundTripWithCounts3_0_99) {
    sim.addMeter(7);
    m.BuildMeterList({7});
    const int counts[3] = {3, 0, 99};
    std::vector<SimPattern> original(31);
    for (int p = 1; p <= 30; ++p) {
        original[p] = makePattern(p, p <= 3 ? counts[p - 1] : 0);
        sim.setPattern(7, p, original[p]);
        original[p] = sim.pattern(7, p);  // with the meter's own sums
    }
    const int S = 3 + 0 + 99;
    openAndScan();

    // Upload: the editor empties the store first.
    m.PatternTable.clearRange(1, 1, 30, 12, true);
    m.SegmentTable.clearRange(1, 1, 30, mdlZQ540::kSegmentRows, true);
    m.gXferPattern = 1;
    m.gXferSegment = 1;
    const auto up = runSequence(ReqPtnUpCounts);
    EXPECT_EQ(up.size(), static_cast<std::size_t>(1 + 90 + 3 * S));
    EXPECT_EQ(ptn.msg, "Pattern Data receive complete.");
    EXPECT_EQ(ptn.values.back(), 100);
    EXPECT_EQ(m.gXferTotal, 30 + S);
    EXPECT_EQ(m.PatternTable.text(3, 1), "99");
    for (int p = 1; p <= 30; ++p) {
        for (int k = 0; k < 11; ++k)
            ASSERT_EQ(m.PatternTable.text(p, k + 2), std::to_string(original[p].header[k])) << p << "/" << k;
        for (int s = 1; s <= original[p].segCount; ++s)
            for (int k = 0; k < 21; ++k)
                ASSERT_EQ(m.SegmentTable.text(p, (s - 1) * 21 + k + 1), std::to_string(original[p].segments[s - 1][k]))
                    << p << "/" << s << "/" << k;
    }
    EXPECT_EQ(m.SegmentTable.text(3, 2079), std::to_string(original[3].segments[98][20]));

    // Download into an emptied meter gives back the same memory.
    sim.clearPatterns(7);
    ptn.msg.clear();
    m.gXferDone = 0;
    m.gXferTotal = 30 + S;
    m.gXferPattern = 1;
    m.gXferSegment = 1;
    const auto down = runSequence(ReqPtnDnPrepare);
    EXPECT_EQ(down.size(), static_cast<std::size_t>(180 + 4 * S));
    EXPECT_EQ(ptn.msg, "Pattern Data send complete.");
    EXPECT_EQ(ptn.texts.back(), "100%");
    for (int p = 1; p <= 30; ++p) EXPECT_TRUE(samePattern(sim.pattern(7, p), original[p])) << "pattern " << p;
    // Every frame went to the selected meter; no refusals, no time-outs.
    for (const auto& f : down) EXPECT_EQ(f.substr(1, 2), "07");
    EXPECT_EQ(m.CommCountTable.text(2, 1), "");
    EXPECT_EQ(m.CommCountTable.text(3, 1), "");
}

// The user may edit the store while an upload runs. The upload takes every
// count and value from the meter's replies: each pattern it reaches after
// the edit ends as the meter holds it (count row, header, exactly its
// segments, the rows beyond them empty), a pattern it passed before keeps
// the edit, and a download then writes back what the meter held. The edits
// come while the upload reads segment 2 of pattern 2 (4 segments), with the
// meter answering and with the meter having missed a reply.
TEST_F(SimLink, StoreEditedDuringAnUploadEndsAsTheMeterHoldsIt) {
    const int counts[] = {2, 4, 3};  // patterns 1..3; pattern 20 and the rest hold none
    struct Edit {
        const char* name;
        std::function<void(mdlZQ540&)> apply;
        int keptPattern;  // a pattern passed before the edit (0: none)
    };
    auto fillBlocks = [](mdlZQ540& mm, int p, int from, int to) {
        for (int s = from; s <= to; ++s)
            for (int k = 1; k <= 21; ++k) mm.SegmentTable.setText(p, (s - 1) * 21 + k, "0");
    };
    const Edit edits[] = {
        {"count of a later empty pattern raised (a copy onto it)",
         [&](mdlZQ540& mm) { mm.PatternTable.setText(20, 1, "3"); fillBlocks(mm, 20, 1, 3); }, 0},
        {"count of a later pattern lowered, its header typed over",
         [](mdlZQ540& mm) { mm.PatternTable.setText(3, 1, "1"); mm.PatternTable.setText(3, 2, "77"); }, 0},
        {"a later pattern deleted",
         [](mdlZQ540& mm) {
             mm.PatternTable.clearRange(3, 1, 3, 12, true);
             mm.SegmentTable.clearRange(3, 1, 3, mdlZQ540::kSegmentRows, true);
         }, 0},
        {"the pattern being read: count lowered, header and a read segment typed over, a segment added",
         [&](mdlZQ540& mm) {
             mm.PatternTable.setText(2, 1, "1");
             mm.PatternTable.setText(2, 5, "9");
             mm.SegmentTable.setText(2, 4, "555");
             fillBlocks(mm, 2, 5, 5);
         }, 0},
        {"the pattern being read: its first segment deleted (the rest moved down)",
         [](mdlZQ540& mm) {
             for (int r = 1; r <= 3 * 21; ++r) mm.SegmentTable.setText(2, r, mm.SegmentTable.text(2, r + 21));
             mm.SegmentTable.clearRange(2, 3 * 21 + 1, 2, 4 * 21, true);
             mm.PatternTable.setText(2, 1, "3");
         }, 0},
        {"a passed pattern typed over", [](mdlZQ540& mm) { mm.PatternTable.setText(1, 2, "123"); }, 1},
    };
    sim.addMeter(7);
    m.BuildMeterList({7});
    openAndScan();
    for (const bool stalled : {false, true}) {
        for (const Edit& e : edits) {
            SCOPED_TRACE(std::string(e.name) + (stalled ? ", meter stalled" : ", meter answering"));
            std::vector<SimPattern> original(31);
            for (int p = 1; p <= 30; ++p) {
                ASSERT_TRUE(sim.setPattern(7, p, makePattern(p, p <= 3 ? counts[p - 1] : 0)));
                original[p] = sim.pattern(7, p);
            }
            m.PatternTable.clearRange(1, 1, 30, 12, true);
            m.SegmentTable.clearRange(1, 1, 30, mdlZQ540::kSegmentRows, true);
            m.gXferPattern = 1;
            m.gXferSegment = 1;
            ptn.msg.clear();
            m.gReqCode = ReqPtnUpCounts;
            for (int t = 0; t < 600000 && !(m.gXferPattern == 2 && m.gXferSegment == 2); t += 10) clock.advance(10);
            ASSERT_EQ(m.gXferPattern, 2);
            if (stalled) {
                sim.setFault(7, SimFault::Silent);
                const int done = m.gXferDone;
                clock.advance(700);  // one reply missed
                ASSERT_EQ(m.gXferDone, done) << "the upload stalls";
            }
            e.apply(m);
            sim.clearFaults(7);
            for (int t = 0; t < 600000 && m.gRunCode != ReqMonitorPoll; t += 50) clock.advance(50);
            ASSERT_EQ(ptn.msg, "Pattern Data receive complete.");
            EXPECT_EQ(m.gXferDone, m.gXferTotal);
            EXPECT_EQ(ptn.values.back(), 100);
            for (int p = 1; p <= 30; ++p) {
                if (p == e.keptPattern) continue;
                const SimPattern& o = original[p];
                ASSERT_EQ(m.PatternTable.text(p, 1), std::to_string(o.segCount)) << "pattern " << p;
                for (int k = 0; k < 11; ++k)
                    ASSERT_EQ(m.PatternTable.text(p, k + 2), std::to_string(o.header[k])) << p << "/" << k;
                for (int r = 1; r <= mdlZQ540::kSegmentRows; ++r) {
                    const int s = (r - 1) / 21;
                    ASSERT_EQ(m.SegmentTable.text(p, r), s < o.segCount ? std::to_string(o.segments[s][(r - 1) % 21])
                                                                         : std::string())
                        << "pattern " << p << " row " << r;
                }
            }
            if (e.keptPattern) {
                EXPECT_EQ(m.PatternTable.text(1, 2), "123") << "the edit of a passed pattern stays";
            }

            // A download writes back what the meter held (and the kept edit).
            m.gXferDone = 0;
            m.gXferTotal = 30 + 2 + 4 + 3;
            m.gXferPattern = 1;
            m.gXferSegment = 1;
            runSequence(ReqPtnDnPrepare);
            ASSERT_EQ(ptn.msg, "Pattern Data send complete.");
            for (int p = 1; p <= 30; ++p) {
                const SimPattern now = sim.pattern(7, p);
                if (p != e.keptPattern) {
                    EXPECT_TRUE(samePattern(now, original[p])) << "pattern " << p;
                    continue;
                }
                EXPECT_EQ(now.header[0], 123);
                for (int k = 1; k < 10; ++k) EXPECT_EQ(now.header[k], original[p].header[k]) << k;
                EXPECT_EQ(now.segCount, original[p].segCount);
                EXPECT_EQ(now.segments, original[p].segments);
            }
        }
    }
}

// An upload queued while the scan still asks meters that do not answer is
// held, not overwritten by the scan's next step: it starts once the scan has
// passed the last meter, whether the scan ends on a reply or on a time-out.
// A scan ended by a time-out owes the parameter read: it runs once the held
// upload has ended, and then the poll resumes.
TEST_F(SimLink, RequestQueuedDuringTheScanStartsWhenTheScanEnds) {
    for (bool lastAnswers : {true, false}) {
        SCOPED_TRACE(lastAnswers ? "scan ends on a reply" : "scan ends on a time-out");
        sim.addMeter(1);
        if (lastAnswers) sim.addMeter(3);
        m.BuildMeterList({1, 2, 3});
        eng.PortToggle();
        ASSERT_TRUE(port.isOpen());
        for (int t = 0; t < 5000 && m.gSelAddr == 0; t += 10) clock.advance(10);
        ASSERT_EQ(m.gSelAddr, 1);
        const std::size_t mark = frames().size();
        m.gReqCode = ReqPtnUpCounts;  // the editor's Upload, meter 2 not yet timed out
        m.gXferPattern = 1;
        m.gXferSegment = 1;
        ptn.msg.clear();
        for (int t = 0; t < 600000 && ptn.msg.empty(); t += 50) clock.advance(50);
        EXPECT_EQ(ptn.msg, "Pattern Data receive complete.");
        const auto f = frames();
        std::size_t lastWho = 0, firstUpload = 0, groupReads = 0;
        for (std::size_t i = mark; i < f.size(); ++i) {
            if (f[i].find("WHO") != std::string::npos) lastWho = i;
            if (!firstUpload && f[i].find("DRS,30,0901") != std::string::npos) firstUpload = i;
            if (!firstUpload && f[i].find("DRR,") != std::string::npos && f[i].find(",0001,") != std::string::npos)
                ++groupReads;
        }
        ASSERT_GT(firstUpload, 0u) << "the upload was sent";
        EXPECT_GT(firstUpload, lastWho) << "after the scan";
        EXPECT_EQ(f[lastWho].substr(1, 2), "03") << "the scan reached its last meter";
        EXPECT_EQ(groupReads, 0u) << "no parameter read ran first";
        EXPECT_TRUE(eng.online());
        EXPECT_EQ(m.gHeldReqCode, 0);

        // After the upload: the seven groups (time-out) or none (reply), then the poll.
        const std::size_t ended = frames().size();
        clock.advance(20000);
        const auto after = frames();
        std::vector<std::string> groups;
        std::size_t pollsAfterGroups = 0;
        for (std::size_t i = ended; i < after.size(); ++i) {
            const std::string body = after[i].substr(3);
            if (body.rfind("DRR,28,0610,", 0) == 0) {
                if (!groups.empty()) ++pollsAfterGroups;
            } else if (body.rfind("DRR,", 0) == 0) {
                groups.push_back(body.substr(0, 12));
            }
        }
        const std::vector<std::string> seven{"DRR,23,0001,", "DRR,27,0100,", "DRR,25,0300,", "DRR,17,0330,",
                                             "DRR,23,0400,", "DRR,20,0500,", "DRR,21,0600,"};
        EXPECT_EQ(groups, lastAnswers ? std::vector<std::string>{} : seven);
        if (!lastAnswers) EXPECT_GT(pollsAfterGroups, 0u) << "the poll resumes after the read";
        eng.PortToggle();  // close
        clock.advance(100);
        sim.removeMeter(1);
        if (lastAnswers) sim.removeMeter(3);
    }
}

// Closing the port drops a held request.
TEST_F(SimLink, ClosingThePortDropsAHeldRequest) {
    sim.addMeter(1);
    m.BuildMeterList({1, 2});
    eng.PortToggle();
    for (int t = 0; t < 5000 && m.gSelAddr == 0; t += 10) clock.advance(10);
    m.gReqCode = ReqPtnDnPrepare;
    clock.advance(200);
    EXPECT_EQ(m.gHeldReqCode, ReqPtnDnPrepare) << "held while meter 2 times out";
    eng.PortToggle();
    EXPECT_EQ(m.gHeldReqCode, 0);
}

TEST_F(SimLink, ScanFindsAnsweringMetersAndPolls) {
    sim.addMeter(2);
    sim.addMeter(3);
    m.BuildMeterList({1, 2, 3});
    openAndScan();
    EXPECT_EQ(m.gSelAddr, 2);
    EXPECT_FALSE(m.gMeterConn[0]);
    EXPECT_TRUE(m.gMeterConn[1]);
    EXPECT_TRUE(m.gMeterConn[2]);
    clock.advance(5000);
    EXPECT_EQ(m.MonitorTable.text(1, 2), "OK");
    EXPECT_EQ(m.MonitorTable.text(1, 3), "OK");
    EXPECT_EQ(m.MonitorTable.text(1, 1), "NG");  // booked by the scan's time-outs
    EXPECT_NE(m.MonitorTable.text(5, 2), "");
}

// Hours of polling 99 meters with injected faults: every injected fault is
// booked exactly once on its meter's row, and every answering meter keeps
// being polled.
TEST_F(SimLink, FaultSoakOver99Meters) {
    std::vector<int> addrs;
    for (int a = 1; a <= 99; ++a) {
        sim.addMeter(a);
        addrs.push_back(a);
    }
    sim.setChecksum(true);
    sim.setSplitGapMs(100);
    sim.setSeed(12345);
    m.gCommProtocol = "SUM";
    m.gChecksumLen = 2;
    m.BuildMeterList(addrs);
    openAndScan();
    for (int k = 0; k < 99; ++k) ASSERT_TRUE(m.gMeterConn[k]) << k;

    // Counters start from zero for the soak.
    m.CommCountTable.clearRange(1, 1, 4, 99, true);
    sim.resetCounters();
    for (int a = 1; a <= 99; ++a) {
        if (a % 3 == 0) sim.setFault(a, SimFault::Silent, 10);
        if (a % 4 == 0) sim.setFault(a, SimFault::Ng, 10);
        if (a % 5 == 0) sim.setFault(a, SimFault::BadSum, 10);
        if (a % 2 == 0) sim.setFault(a, SimFault::Split, 25);
    }
    sim.setFault(50, SimFault::Silent, 100);  // stopped answering: stays in the round

    const std::int64_t soakMs = 2LL * 3600 * 1000;
    const std::int64_t end = clock.monotonicMs() + soakMs;
    while (clock.monotonicMs() < end) clock.advance(1000);
    // Let the request in flight finish: nothing awaited, next tick armed.
    for (int i = 0; i < 200 && !(eng.tmrSend().enabled() && !eng.tmrRecvErr().enabled()); ++i) clock.advance(5);
    ASSERT_TRUE(eng.tmrSend().enabled());
    ASSERT_FALSE(eng.tmrRecvErr().enabled());

    auto cnt = [&](int k, int col) {
        const std::string& t = m.CommCountTable.text(col, k + 1);
        return t.empty() ? 0L : std::stol(t);
    };
    long totalOk = 0, totalFaults = 0;
    for (int k = 0; k < 99; ++k) {
        const int a = k + 1;
        SCOPED_TRACE("meter " + std::to_string(a));
        const auto c = sim.counters(a);
        EXPECT_EQ(c.ngReplies, 0);
        EXPECT_EQ(c.badSumDropped, 0);
        EXPECT_EQ(cnt(k, 1), c.okReplies + sim.injected(a, SimFault::Split));
        EXPECT_EQ(cnt(k, 2), sim.injected(a, SimFault::Ng));
        EXPECT_EQ(cnt(k, 3), sim.injected(a, SimFault::Silent));
        EXPECT_EQ(cnt(k, 4), sim.injected(a, SimFault::BadSum));
        EXPECT_EQ(c.requests, cnt(k, 1) + cnt(k, 2) + cnt(k, 3) + cnt(k, 4));
        if (a != 50) {
            EXPECT_GT(cnt(k, 1), 30);  // every answering meter kept being polled
        }
        totalOk += cnt(k, 1);
        totalFaults += cnt(k, 2) + cnt(k, 3) + cnt(k, 4);
    }
    EXPECT_EQ(cnt(49, 1), 0);
    EXPECT_GT(cnt(49, 3), 30);
    // No stall: one request followed another for the whole soak.
    EXPECT_GT(totalOk + totalFaults, soakMs / 700);
    std::int64_t last = -1, maxGap = 0;
    for (const auto& w : port.writes()) {
        if (w.bytes == std::string(1, '\0')) continue;
        if (last >= 0) maxGap = std::max(maxGap, w.atMs - last);
        last = w.atMs;
    }
    EXPECT_LT(maxGap, 1000);
    EXPECT_GT(last, end - 2000);
    EXPECT_GT(sim.injected(2, SimFault::Split), 0);
    EXPECT_GT(sim.injected(4, SimFault::Ng), 0);
    EXPECT_GT(sim.injected(5, SimFault::BadSum), 0);
}

// ---- late and repeated replies ----------------------------------------------------------

namespace {

// Meter 1 of meters 1, 2, 3 answers late or twice; each meter holds its own SV1.
struct SlowMeterCase {
    const char* name;
    SimFault kind;
    int percent;
};
void PrintTo(const SlowMeterCase& c, std::ostream* os) { *os << c.name; }

const SlowMeterCase kSlowMeterCases[] = {
    {"HalfLate", SimFault::Delay, 50},
    {"AllLate", SimFault::Delay, 100},
    {"HalfTwice", SimFault::Duplicate, 50},
    {"AllTwice", SimFault::Duplicate, 100},
};

// Column of register 301 (SV1) in MonitorTable: 22nd monitor value.
constexpr int kSv1Col = 23;

class SlowMeter : public SimLink, public ::testing::WithParamInterface<SlowMeterCase> {
protected:
    void SetUp() override {
        SimLink::SetUp();
        sim.setSeed(34);
        for (int a = 1; a <= 3; ++a) {
            sim.addMeter(a);
            sim.setReg(a, 301, a * 111);
        }
        sim.setFault(1, GetParam().kind, GetParam().percent);
        m.BuildMeterList({1, 2, 3});
    }
    // Every row shows nothing yet or its own meter's SV1.
    void expectOwnValues() {
        for (int a = 1; a <= 3; ++a) {
            const std::string& t = m.MonitorTable.text(kSv1Col, a);
            ASSERT_TRUE(t.empty() || t == std::to_string(a * 111)) << "meter " << a << " shows " << t;
        }
    }
};

}  // namespace

TEST_P(SlowMeter, EveryMonitorRowHoldsOnlyItsOwnMeter) {
    eng.PortToggle();
    for (int t = 0; t < 60000 && !polling(); t += 10) {
        clock.advance(10);
        expectOwnValues();
    }
    ASSERT_TRUE(polling());
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(m.gMeterConn[k]) << k;
    for (int t = 0; t < 120000; t += 10) {
        clock.advance(10);
        expectOwnValues();
    }
    for (int a = 1; a <= 3; ++a) EXPECT_EQ(m.MonitorTable.text(kSv1Col, a), std::to_string(a * 111));
    // Meters 2 and 3 are booked only for their own replies: never more OKs than
    // their meter sent good replies.
    for (int a = 2; a <= 3; ++a) {
        const std::string& ok = m.CommCountTable.text(1, a);
        EXPECT_LE(ok.empty() ? 0L : std::stol(ok), sim.counters(a).okReplies);
        EXPECT_GT(ok.empty() ? 0L : std::stol(ok), 30);  // and they kept being polled
    }
    EXPECT_GT(sim.injected(1, GetParam().kind), 0);
}

TEST_P(SlowMeter, ParameterMapReadsEveryGroupOfItsMeter) {
    openAndScan();
    ASSERT_EQ(m.gSelAddr, 1);
    // Distinct set values per meter in groups 3 to 5 (306 starts auto-tuning).
    std::vector<int> regs;
    for (int g = 3; g <= 5; ++g)
        for (int r : ParamGroupRegs(g))
            if (r != 306) regs.push_back(r);
    for (int a = 1; a <= 3; ++a)
        for (int r : regs) sim.pokeReg(a, r, a * 1000 + r);
    const std::size_t mark = frames().size();
    param = ParamHook{};
    m.gReqCode = ReqReadGroup1;
    for (int t = 0; t < 300000 && param.msg.empty(); t += 50) clock.advance(50);
    EXPECT_EQ(param.msg, "Receive complete.");
    EXPECT_EQ(param.texts, (std::vector<std::string>{"15%", "32%", "48%", "59%", "74%", "87%", "100%"}));
    // Each group went on the wire to meter 1, in order.
    const auto f = frames();
    std::vector<std::string> groups;
    for (std::size_t i = mark; i < f.size(); ++i) {
        const std::string body = f[i].substr(3);
        if (body.rfind("DRR,28,0610,", 0) == 0) continue;
        EXPECT_EQ(f[i].substr(1, 2), "01");
        if (groups.empty() || groups.back() != body.substr(0, 12)) groups.push_back(body.substr(0, 12));
    }
    const std::vector<std::string> seven{"DRR,23,0001,", "DRR,27,0100,", "DRR,25,0300,", "DRR,17,0330,",
                                         "DRR,23,0400,", "DRR,20,0500,", "DRR,21,0600,"};
    EXPECT_EQ(groups, seven);
    for (int r : regs)
        EXPECT_EQ(m.RawParamTable.text(ParamCellCol(r), ParamCellRow(r)), std::to_string(1000 + r)) << "register " << r;
}

INSTANTIATE_TEST_SUITE_P(Faults, SlowMeter, ::testing::ValuesIn(kSlowMeterCases),
                         [](const ::testing::TestParamInfo<SlowMeterCase>& i) { return std::string(i.param.name); });

// Meter 1 answers every request 700 ms late, meter 3 is not on the line: the
// scan ends, and meter 3 is never shown present.
TEST_F(SimLink, ScanWithALateMeterEndsAndMarksOnlyAnsweringMeters) {
    sim.addMeter(1);
    sim.addMeter(2);
    sim.setFault(1, SimFault::Delay, 100);
    m.BuildMeterList({1, 2, 3});
    eng.PortToggle();
    for (int t = 0; t < 60000 && !eng.online(); t += 10) {
        clock.advance(10);
        ASSERT_NE(m.MeterStatusTable.text(2, 3), "OK");
        ASSERT_FALSE(m.gMeterConn[2]);
    }
    ASSERT_TRUE(eng.online());
    EXPECT_TRUE(m.gMeterConn[0]);
    EXPECT_TRUE(m.gMeterConn[1]);
    EXPECT_FALSE(m.gMeterConn[2]);
    EXPECT_EQ(m.CommCountTable.text(3, 3), "3");
    // The poll runs and never books meter 3.
    clock.advance(20000);
    EXPECT_EQ(m.CommCountTable.text(1, 3), "");
    EXPECT_NE(m.MonitorTable.text(kSv1Col, 2), "");
}

// About one reply in ten is late: every step of the download is still sent,
// and the meter ends up holding what the store holds.
TEST_F(SimLink, DownloadWithSomeLateRepliesWritesTheStore) {
    sim.addMeter(1);
    sim.addMeter(2);
    sim.setSeed(10);
    m.BuildMeterList({1, 2});
    openAndScan();
    ASSERT_EQ(m.gSelAddr, 1);
    sim.setFault(1, SimFault::Delay, 10);
    const int counts[4] = {3, 2, 0, 4};
    int S = 0;
    for (int p = 1; p <= 30; ++p) {
        const int n = p <= 4 ? counts[p - 1] : 0;
        S += n;
        const SimPattern pt = makePattern(p, n);
        m.PatternTable.setText(p, 1, std::to_string(n));
        for (int k = 0; k < 10; ++k) m.PatternTable.setText(p, k + 2, std::to_string(pt.header[k]));
        for (int s = 1; s <= n; ++s)
            for (int k = 1; k < 20; ++k)
                m.SegmentTable.setText(p, (s - 1) * 21 + k + 1, std::to_string(pt.segments[s - 1][k]));
    }
    sim.clearPatterns(1);
    m.gXferDone = 0;
    m.gXferTotal = 30 + S;
    m.gXferPattern = 1;
    m.gXferSegment = 1;
    runSequence(ReqPtnDnPrepare);
    EXPECT_EQ(ptn.msg, "Pattern Data send complete.");
    EXPECT_GT(sim.injected(1, SimFault::Delay), 0);
    for (int p = 1; p <= 30; ++p) {
        SCOPED_TRACE("pattern " + std::to_string(p));
        const SimPattern got = sim.pattern(1, p);
        const int n = p <= 4 ? counts[p - 1] : 0;
        EXPECT_EQ(got.segCount, n);
        for (int k = 0; k < 10; ++k) EXPECT_EQ(std::to_string(got.header[k]), m.PatternTable.text(p, k + 2)) << k;
        for (int s = 1; s <= n; ++s)
            for (int k = 1; k < 20; ++k)
                EXPECT_EQ(std::to_string(got.segments[s - 1][k]), m.SegmentTable.text(p, (s - 1) * 21 + k + 1))
                    << s << "/" << k;
    }
}
