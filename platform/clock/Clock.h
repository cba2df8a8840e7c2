// Timers and pauses of the link engine and the windows' refresh steps.
//
// Every timer behaves like a form timer: while enabled it fires every
// interval; enabling it (again) restarts its interval; a handler that wants a
// one-shot disables its own timer. The program uses QtClock; tests use
// VirtualClock, in which time moves only when the test (or a pause) moves it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace zq {

class Timer {
public:
    virtual ~Timer() = default;
    virtual void setInterval(int ms) = 0;
    virtual int interval() const = 0;
    // Enabling restarts the interval from now; disabling stops it.
    virtual void setEnabled(bool on) = 0;
    virtual bool enabled() const = 0;
    void setHandler(std::function<void()> h) { handler_ = std::move(h); }

protected:
    void fire() { if (handler_) handler_(); }

private:
    std::function<void()> handler_;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::unique_ptr<Timer> createTimer() = 0;
    // A fixed pause that holds the calling thread: no timer fires during it.
    virtual void sleep(int ms) = 0;
    // Monotonic milliseconds (never goes back).
    virtual std::int64_t monotonicMs() const = 0;
    // Wall clock, milliseconds since 1970-01-01 00:00 UTC (may be set back).
    virtual std::int64_t wallMs() const = 0;
};

// Real time: QTimer-backed timers, a pause that blocks the thread.
std::unique_ptr<Clock> makeQtClock();

}  // namespace zq
