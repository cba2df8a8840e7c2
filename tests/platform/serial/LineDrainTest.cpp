// The bounded wait for written bytes to leave the line, driven by a queue
// that the test empties (or never empties) itself.

#include "LineDrain.h"

#include <gtest/gtest.h>

#include <chrono>

namespace zq {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

TEST(LineDrain, WaitsForTheQueueAndTheLineTimeAndGivesUpOnAStalledLine) {
    struct Case {
        const char* what;
        int busyPolls;          // polls that still report bytes queued; -1: for ever
        milliseconds startAgo;  // when the transmission began
        milliseconds lineTime;
        milliseconds limit;
        bool sent;
        milliseconds atLeast;  // the wait never ends earlier than this
    };
    const Case cases[] = {
        {"empty queue, line time long over", 0, milliseconds(1000), milliseconds(100), milliseconds(5000), true,
         milliseconds(0)},
        {"queue empties after a few polls", 5, milliseconds(0), milliseconds(0), milliseconds(5000), true,
         milliseconds(0)},
        {"empty queue, bytes still on the line", 0, milliseconds(0), milliseconds(80), milliseconds(5000), true,
         milliseconds(80)},
        {"stalled queue", -1, milliseconds(0), milliseconds(0), milliseconds(50), false, milliseconds(50)},
        {"stalled queue, the limit runs after the line time", -1, milliseconds(0), milliseconds(60),
         milliseconds(40), false, milliseconds(100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int polls = 0;
        auto pending = [&] {
            ++polls;
            return c.busyPolls < 0 || polls <= c.busyPolls;
        };
        const Clock::time_point begin = Clock::now();
        const bool sent = waitUntilSent(pending, begin - c.startAgo, c.lineTime, c.limit);
        const auto took = Clock::now() - begin;
        EXPECT_EQ(sent, c.sent);
        EXPECT_GE(took, c.atLeast);
        // Bounded: it ends one poll step after its time, give or take a busy
        // machine's scheduling, far below this margin.
        EXPECT_LT(took, c.atLeast + std::chrono::seconds(2));
        if (c.busyPolls >= 0) EXPECT_EQ(polls, c.busyPolls + 1 + (c.atLeast > milliseconds(0) ? 1 : 0));
    }
}

}  // namespace
}  // namespace zq
