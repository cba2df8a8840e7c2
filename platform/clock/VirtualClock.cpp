/*
 * Keeps callbacks in a queue ordered by due time, then sequence number, and moves time by running
 * them. Timers use the same queue: each holds at most one pending entry and queues the next one
 * when it fires. advance() runs entries of both sorts, while sleep() picks out the line callbacks
 * and leaves the rest queued for later. A timer refers to its clock, so the clock must outlive it.
 */
#include "VirtualClock.h"

#include <stdexcept>

namespace zq {

class VirtualTimer : public Timer {
public:
    explicit VirtualTimer(VirtualClock& c) : clock_(c) {}
    ~VirtualTimer() override { disarm(); }

    void setInterval(int ms) override {
        interval_ = ms;
        if (enabled_) arm();  // a new interval restarts a running timer
    }
    int interval() const override { return interval_; }
    void setEnabled(bool on) override {
        enabled_ = on;
        if (on) arm(); else disarm();
    }
    bool enabled() const override { return enabled_; }

private:
    void arm() {
        disarm();
        if (interval_ <= 0) return;  // a zero interval never fires, as with form timers
        token_ = clock_.callAt(clock_.monotonicMs() + interval_, [this] { tick(); });
        armed_ = true;
    }
    void disarm() {
        if (armed_) clock_.cancel(token_);
        armed_ = false;
    }
    void tick() {
        // runNext() has already removed this entry, so the old token no longer names anything to
        // cancel.
        armed_ = false;
        // Re-arm before the handler so that a handler that disables or
        // re-enables the timer has the last word.
        if (enabled_) {
            // Counts from the current time, so missed firings are not made up: a 100 ms timer due
            // at 100 but run at 350, after a pause, fires next at 450.
            token_ = clock_.callAt(clock_.monotonicMs() + interval_, [this] { tick(); });
            armed_ = true;
        }
        fire();
    }

    VirtualClock& clock_;
    int interval_ = 0;
    bool enabled_ = false;
    bool armed_ = false;
    VirtualClock::Token token_ = 0;
};

VirtualClock::VirtualClock(std::int64_t wallStartMs) : wallOffset_(wallStartMs) {}
VirtualClock::~VirtualClock() = default;

std::unique_ptr<Timer> VirtualClock::createTimer() { return std::make_unique<VirtualTimer>(*this); }

VirtualClock::Token VirtualClock::callAt(std::int64_t atMs, std::function<void()> fn, bool line) {
    if (atMs < now_) atMs = now_;
    const auto s = ++seq_;
    Key k{atMs, s};
    queue_.emplace(k, Item{std::move(fn), line});
    bySeq_.emplace(s, k);
    return s;
}

void VirtualClock::cancel(Token t) {
    auto it = bySeq_.find(t);
    if (it == bySeq_.end()) return;
    queue_.erase(it->second);
    bySeq_.erase(it);
}

bool VirtualClock::runNext(std::int64_t limit, bool linesOnly) {
    for (auto it = queue_.begin(); it != queue_.end(); ++it) {
        if (std::get<0>(it->first) > limit) return false;
        if (linesOnly && !it->second.line) continue;
        // The entry leaves both maps before the call, since the callback may itself queue or
        // cancel entries.
        auto fn = std::move(it->second.fn);
        const auto due = std::get<0>(it->first);
        bySeq_.erase(std::get<1>(it->first));
        queue_.erase(it);
        // An entry left overdue by a pause runs at the present time; time does not go back to its
        // due time.
        if (due > now_) now_ = due;
        fn();
        return true;
    }
    return false;
}

void VirtualClock::advance(std::int64_t ms) {
    if (ms < 0) throw std::invalid_argument("VirtualClock::advance: negative");
    if (inSleep_) throw std::logic_error("VirtualClock::advance inside a pause");
    const auto limit = now_ + ms;
    while (runNext(limit, false)) {
    }
    if (now_ < limit) now_ = limit;  // a pause inside may already have gone past it
}

void VirtualClock::sleep(int ms) {
    ++sleeps_;
    if (ms <= 0) return;
    slept_ += ms;
    const auto limit = now_ + ms;
    // A line callback may pause too; only the outermost pause lifts the ban on advance().
    const bool outer = !inSleep_;
    inSleep_ = true;
    while (runNext(limit, true)) {
    }
    if (outer) inSleep_ = false;
    now_ = limit;
}

}  // namespace zq
