// A clock for tests: time stands still until advanced.
//
// advance(ms) runs, in time order, every timer firing and every scheduled
// callback that falls due; equal due times run in the order they were armed.
// sleep(ms) stands for a pause that holds the thread: it moves time and runs
// only "line" callbacks (bytes arriving at a port), never timers or posted
// work; whatever fell due during the pause runs at the next advance().
#pragma once

#include "Clock.h"

#include <cstdint>
#include <functional>
#include <map>
#include <tuple>
#include <vector>

namespace zq {

class VirtualTimer;

class VirtualClock : public Clock {
public:
    explicit VirtualClock(std::int64_t wallStartMs = 1767225600000LL);  // 2026-01-01 00:00 UTC
    ~VirtualClock() override;

    std::unique_ptr<Timer> createTimer() override;
    void sleep(int ms) override;
    std::int64_t monotonicMs() const override { return now_; }
    std::int64_t wallMs() const override { return now_ + wallOffset_; }

    // Moves the wall clock (monotonic time is unaffected): set back or jump.
    void setWallMs(std::int64_t wall) { wallOffset_ = wall - now_; }

    // Runs everything due up to now + ms, then leaves time at now + ms.
    void advance(std::int64_t ms);
    // Runs what is due at the current time (e.g. after a pause) without moving time.
    void runDue() { advance(0); }

    // Work at an absolute monotonic time. A "line" callback also runs during
    // sleep() (it stands for hardware, not for the event loop).
    using Token = std::uint64_t;
    Token callAt(std::int64_t atMs, std::function<void()> fn, bool line = false);
    // Work for the event loop as soon as it runs (a posted event).
    Token post(std::function<void()> fn) { return callAt(now_, std::move(fn)); }
    void cancel(Token t);

    std::size_t sleepCount() const { return sleeps_; }
    std::int64_t sleptMs() const { return slept_; }

private:
    friend class VirtualTimer;
    struct Item {
        std::function<void()> fn;
        bool line;
    };
    using Key = std::tuple<std::int64_t, std::uint64_t>;  // due time, sequence
    bool runNext(std::int64_t limit, bool linesOnly);

    std::int64_t now_ = 0;
    std::int64_t wallOffset_ = 0;
    std::uint64_t seq_ = 0;
    std::map<Key, Item> queue_;
    std::map<std::uint64_t, Key> bySeq_;
    std::size_t sleeps_ = 0;
    std::int64_t slept_ = 0;
    bool inSleep_ = false;
};

}  // namespace zq
