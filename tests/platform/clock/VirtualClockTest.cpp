/*
 * Moves a VirtualClock by hand and checks which callbacks ran, in what order and at what virtual
 * time. Each test has a clock of its own, arms timers or one-off callbacks on it, then steps time
 * with advance or sleep and reads the results right after the call. Handlers capture locals by
 * reference, so those locals must live as long as the clock can still run them.
 */
#include "VirtualClock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using zq::VirtualClock;

namespace {

// Stamps an event with the clock's reading at the moment it is added, so "b@30" proves order and
// firing time together. Set clock before the first add, which dereferences it.
struct Recorder {
    std::vector<std::string> events;
    VirtualClock* clock = nullptr;
    void add(const std::string& what) { events.push_back(what + "@" + std::to_string(clock->monotonicMs())); }
};

}  // namespace

TEST(VirtualClock, TimersFireInDueOrderAndRepeat) {
    VirtualClock c;
    Recorder r{{}, &c};
    auto a = c.createTimer();
    auto b = c.createTimer();
    a->setInterval(50);
    b->setInterval(30);
    a->setHandler([&] { r.add("a"); });
    b->setHandler([&] { r.add("b"); });
    a->setEnabled(true);
    b->setEnabled(true);
    // A timer due exactly at the end of the step still fires, which is where a@100 comes from.
    c.advance(100);
    const std::vector<std::string> want{"b@30", "a@50", "b@60", "b@90", "a@100"};
    EXPECT_EQ(r.events, want);
    EXPECT_EQ(c.monotonicMs(), 100);
}

TEST(VirtualClock, EqualDueTimesRunInArmingOrder) {
    VirtualClock c;
    std::string order;
    c.callAt(10, [&] { order += "1"; });
    c.callAt(10, [&] { order += "2"; });
    // Armed last yet runs first: due time decides, and arming order only breaks the tie at 10.
    c.callAt(5, [&] { order += "0"; });
    c.advance(10);
    EXPECT_EQ(order, "012");
}

TEST(VirtualClock, HandlerThatDisablesItsTimerIsOneShot) {
    VirtualClock c;
    int n = 0;
    auto t = c.createTimer();
    t->setInterval(50);
    t->setHandler([&] { ++n; t->setEnabled(false); });
    t->setEnabled(true);
    // Twenty intervals fit in here, so a count of 1 shows that disabling from inside the handler
    // stops the repeats.
    c.advance(1000);
    EXPECT_EQ(n, 1);
    EXPECT_FALSE(t->enabled());
}

TEST(VirtualClock, ReEnablingRestartsTheInterval) {
    VirtualClock c;
    std::vector<std::int64_t> at;
    auto t = c.createTimer();
    t->setInterval(500);
    t->setHandler([&] { at.push_back(c.monotonicMs()); });
    t->setEnabled(true);
    c.advance(400);
    t->setEnabled(true);  // restart: next firing 500 ms from now
    // Time ends at 1000. Without the restart the first firing would be at 500, not 400 + 500 =
    // 900.
    c.advance(600);
    ASSERT_FALSE(at.empty());
    EXPECT_EQ(at.front(), 900);
}

TEST(VirtualClock, PauseRunsOnlyLineWorkAndDefersTimers) {
    VirtualClock c;
    std::string order;
    auto t = c.createTimer();
    t->setInterval(50);
    t->setHandler([&] { order += "T" + std::to_string(c.monotonicMs()) + " "; t->setEnabled(false); });
    t->setEnabled(true);
    c.callAt(100, [&] { order += "L" + std::to_string(c.monotonicMs()) + " "; }, /*line=*/true);
    c.post([&] { order += "P "; });
    c.sleep(200);  // holds the thread: the line delivers, nothing else runs
    EXPECT_EQ(order, "L100 ");
    EXPECT_EQ(c.monotonicMs(), 200);
    EXPECT_EQ(c.sleptMs(), 200);
    c.runDue();  // overdue work runs as soon as the loop runs again
    // The timer was due at 50 but prints T200, because the handler reads the clock when it runs.
    EXPECT_EQ(order, "L100 P T200 ");
}

TEST(VirtualClock, CancelledWorkNeverRuns) {
    VirtualClock c;
    int n = 0;
    auto tok = c.callAt(10, [&] { ++n; });
    c.cancel(tok);
    auto t = c.createTimer();
    t->setInterval(10);
    t->setHandler([&] { ++n; });
    t->setEnabled(true);
    t.reset();  // a destroyed timer leaves nothing behind
    c.advance(100);
    EXPECT_EQ(n, 0);
}

TEST(VirtualClock, WallClockCanBeSetBackWithoutMovingMonotonicTime) {
    VirtualClock c(1'000'000);
    c.advance(5000);
    EXPECT_EQ(c.wallMs(), 1'005'000);
    c.setWallMs(900'000);
    EXPECT_EQ(c.wallMs(), 900'000);
    EXPECT_EQ(c.monotonicMs(), 5000);
    // Counts on from the wall time just set: 900'000 + 1000.
    c.advance(1000);
    EXPECT_EQ(c.wallMs(), 901'000);
}
