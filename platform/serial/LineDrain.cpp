/*
 * Polls a caller's "still sending" test until it clears and the line time has passed, or until a
 * deadline ends the wait.
 */
#include "LineDrain.h"

#include <algorithm>
#include <thread>

namespace zq {

bool waitUntilSent(const std::function<bool()>& pending, std::chrono::steady_clock::time_point start,
                   std::chrono::steady_clock::duration lineTime, std::chrono::steady_clock::duration limit) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point earliest = start + lineTime;
    // With 20 ms of line time, 5 ms already gone and a limit of 100 ms, the deadline is 120 ms
    // after `start`.
    const Clock::time_point deadline = std::max(Clock::now(), earliest) + limit;
    constexpr auto step = std::chrono::milliseconds(1);
    for (;;) {
        const bool busy = pending();
        const Clock::time_point now = Clock::now();
        // Success is tested before the deadline, so bytes gone by the last poll still count as
        // sent.
        if (!busy && now >= earliest) return true;
        if (now >= deadline) return false;
        // With the queue empty only the line time is left: sleep through it.
        const Clock::time_point next = busy ? now + step : std::min(earliest, deadline);
        std::this_thread::sleep_until(std::min(next, deadline));
    }
}

}  // namespace zq
