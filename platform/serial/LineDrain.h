// Waiting for written bytes to leave the line (before RTS drops), bounded as
// writes are: a line that takes nothing is given up, never waited on for ever.
#pragma once

#include <chrono>
#include <functional>

namespace zq {

// How long the line may take nothing before a write or a drain gives up.
inline constexpr std::chrono::milliseconds kLineStallLimit{1000};
// Once a line has stalled, how long past their line time bytes may take to
// leave it before the line counts as still stalled (the latency of an adapter
// that reports its queue late).
inline constexpr std::chrono::milliseconds kStalledLineGrace{100};

// Waits until `pending()` says nothing is left to send and `lineTime` (the
// time the bytes written since `start` need at the line's rate) has passed
// since `start`. Gives up `limit` after the later of now and start + lineTime
// and returns false then; the wait therefore lasts at most the rest of the
// line time plus `limit` (and one poll step of a millisecond).
bool waitUntilSent(const std::function<bool()>& pending, std::chrono::steady_clock::time_point start,
                   std::chrono::steady_clock::duration lineTime,
                   std::chrono::steady_clock::duration limit = kLineStallLimit);

}  // namespace zq
