// The simulated serial port on the virtual clock: timing of the line, the
// receive event, pauses, open errors and the record of written bytes.
#include "SimCommPort.h"

#include "MeterSim.h"
#include "VirtualClock.h"

#include <gtest/gtest.h>

using namespace zq;

namespace {

// The STX stands in a literal of its own because a hex escape would swallow the digits 01 after
// it. The frame is 8 bytes: STX, five characters, CR and LF.
const std::string kWho1 = std::string("\x02") + "01WHO\r\n";
const std::string kWhoReply1 = std::string("\x02") + "01WHO,OK,ZQ540-0000,000\r\n";

// Members are destroyed in reverse order, so the port goes before the clock and the simulator it
// was built on.
struct PortFixture : ::testing::Test {
    VirtualClock clock;
    MeterSim sim;
    SimCommPort port{clock, sim};
    std::vector<std::pair<std::int64_t, std::string>> events;  // time, bytes read in the handler

    void SetUp() override {
        sim.setTurnaroundMs(10, 10);
        sim.addMeter(1);
        port.setOnComm([this](int code) {
            EXPECT_EQ(code, kCommEvReceive);
            // The stamp is the virtual time at which the handler runs, which can be later than the
            // arrival of the bytes.
            events.emplace_back(clock.monotonicMs(), port.input());
        });
        CommError err;
        ASSERT_TRUE(port.open(&err));
    }
};

}  // namespace

TEST_F(PortFixture, ReplyArrivesAtLineTimePlusTurnaround) {
    port.setRThreshold(1);
    port.output(kWho1);
    // 8 bytes out (8.33 ms -> 9), 10 ms turnaround, 26 bytes back (27.08 ms -> 28).
    const std::int64_t expected = 9 + 10 + sim.lineTimeMs(kWhoReply1.size());
    // The expected time is 9 + 10 + 28 = 47 ms, so the buffer must still be empty at 46 ms and
    // hold the whole reply one step later.
    clock.advance(expected - 1);
    EXPECT_EQ(port.inBufferCount(), 0);
    EXPECT_TRUE(events.empty());
    clock.advance(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, expected);
    EXPECT_EQ(events[0].second, kWhoReply1);
    ASSERT_EQ(port.arrivals().size(), 1u);
    EXPECT_EQ(port.arrivals()[0].atMs, expected);
}

TEST_F(PortFixture, BytesArriveDuringAPauseButTheEventWaitsForTheLoop) {
    port.setRThreshold(1);
    port.output(kWho1);
    // Sleeping moves time on without running the handler: the reply is complete at 47 ms, but its
    // event is stamped 200 once runDue() delivers it.
    clock.sleep(200);
    EXPECT_EQ(port.inBufferCount(), static_cast<int>(kWhoReply1.size()));
    EXPECT_TRUE(events.empty());
    clock.runDue();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, 200);
}

TEST_F(PortFixture, EventWaitsForTheThreshold) {
    sim.setFault(1, SimFault::Split);
    const std::string drs = std::string("\x02") + "01DRS,02,0901\r\n";
    // Each of the two requested values takes 5 characters, a comma and four digits; STX,
    // "01DRS,OK", CR and LF make the other 11. The threshold of 21 is thus the complete reply.
    const int threshold = 5 * 2 + 11;
    port.setRThreshold(threshold);
    port.output(drs);
    clock.advance(200);  // the first half has arrived, not enough for the event
    EXPECT_GT(port.inBufferCount(), 0);
    EXPECT_LT(port.inBufferCount(), threshold);
    EXPECT_TRUE(events.empty());
    clock.advance(400);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].second.size(), static_cast<std::size_t>(threshold));
    EXPECT_EQ(port.eventCount(), 1);
}

TEST_F(PortFixture, NoEventWithoutThreshold) {
    port.setRThreshold(0);
    port.output(kWho1);
    clock.advance(100);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(port.input(), kWhoReply1);
}

TEST_F(PortFixture, RecordsWritesWithRts) {
    port.setRTSEnable(true);
    port.output(kWho1);
    // A plain "\0" literal would convert to an empty string, so the length is given.
    port.output(std::string(1, '\0'));
    port.setRTSEnable(false);
    clock.advance(5);
    port.output(kWho1);
    ASSERT_EQ(port.writes().size(), 3u);
    // RTS is recorded as it stood at the output() call. It drops at 0 ms, while the first frame
    // still needs 9 ms on the line, yet both early writes keep true.
    EXPECT_TRUE(port.writes()[0].rts);
    EXPECT_TRUE(port.writes()[1].rts);
    EXPECT_FALSE(port.writes()[2].rts);
    EXPECT_EQ(port.writes()[2].atMs, 5);
    EXPECT_EQ(port.writtenBytes(), kWho1 + std::string(1, '\0') + kWho1);
    ASSERT_EQ(port.rtsLog().size(), 2u);
    // The 00 byte reaches the meter and is ignored there.
    clock.advance(200);
    ASSERT_EQ(sim.requestLog().size(), 2u);
    EXPECT_EQ(sim.requestLog()[0].frame, kWho1);
}

TEST_F(PortFixture, ClosedPortWritesNothingAndLosesLateReplies) {
    port.setRThreshold(1);
    port.output(kWho1);
    clock.advance(10);  // the request is on its way
    // At 10 ms the request has reached the meter (9 ms), but the reply is not due until 47 ms, so
    // the close falls between the two.
    port.close();
    clock.advance(100);
    EXPECT_EQ(sim.counters(1).replies, 1);  // the meter answered...
    EXPECT_TRUE(events.empty());            // ...into a closed port
    port.output(kWho1);
    EXPECT_EQ(port.writes().size(), 1u);
    CommError err;
    ASSERT_TRUE(port.open(&err));
    EXPECT_EQ(port.inBufferCount(), 0);
    EXPECT_EQ(port.openCount(), 2);
}

TEST_F(PortFixture, InjectedInputArrivesAsOneChunk) {
    port.setRThreshold(1);
    port.injectInput(50, "abc");
    clock.advance(49);
    EXPECT_TRUE(events.empty());
    clock.advance(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].second, "abc");
}

TEST(SimCommPort, OpenErrors) {
    VirtualClock clock;
    MeterSim sim;
    SimCommPort port(clock, sim);
    CommError err;
    port.setOpenError(kCommErrInvalidPort);
    EXPECT_FALSE(port.open(&err));
    EXPECT_EQ(err.number, 8002);
    EXPECT_FALSE(port.isOpen());
    port.setOpenError(kCommErrPortOpen);
    EXPECT_FALSE(port.open(&err));
    EXPECT_EQ(err.number, 8005);
    port.setOpenError(0);
    EXPECT_TRUE(port.open(&err));
    // No error is injected now; this failure comes from the port being open already and must carry
    // the same number as the injected one.
    EXPECT_FALSE(port.open(&err));
    EXPECT_EQ(err.number, 8005);
    EXPECT_EQ(err.description, "Port already open");
}

TEST(SimCommPort, DestroyedPortLeavesNoWorkBehind) {
    VirtualClock clock;
    MeterSim sim;
    sim.addMeter(1);
    {
        SimCommPort port(clock, sim);
        CommError err;
        ASSERT_TRUE(port.open(&err));
        port.setRThreshold(1);
        port.setOnComm([](int) { FAIL() << "event after destruction"; });
        // The request is still on the line when the scope ends, so its delivery to the meter has
        // to be dropped together with the port.
        port.output(kWho1);
    }
    clock.advance(1000);  // must not touch the destroyed port
    EXPECT_EQ(sim.counters(1).requests, 0);
}

TEST(SimCommPort, BaudOfThePortTimesTheRequest) {
    VirtualClock clock;
    MeterSim sim;
    sim.addMeter(1);
    SimCommPort port(clock, sim);
    port.setSettings("1200,N,8,1");
    CommError err;
    ASSERT_TRUE(port.open(&err));
    port.output(kWho1);  // 8 bytes at 1200 baud: 66.7 ms
    // At 10 bits a byte, 80 bits take 66.7 ms, so the request counts at 67 ms and not at 66.
    clock.advance(66);
    EXPECT_EQ(sim.counters(1).requests, 0);
    clock.advance(1);
    EXPECT_EQ(sim.counters(1).requests, 1);
}
