/*
 * Simulates a serial port in virtual time: written bytes pass to the meter simulator after their
 * line time, and its replies come back as timed chunks. Replies and injected bytes both go through
 * deliver(), which fills the input buffer and lets schedulePost() queue a receive event. Queued
 * callbacks hold a weak reference to alive_ and the generation at the time they were queued, so
 * they do nothing once the port is destroyed, and input from before a close() is dropped.
 */
#include "SimCommPort.h"

#include "MeterSim.h"
#include "VirtualClock.h"

namespace zq {

SimCommPort::SimCommPort(VirtualClock& clock, MeterSim& sim)
    : clock_(clock), sim_(sim), alive_(std::make_shared<bool>(true)) {}

SimCommPort::~SimCommPort() { *alive_ = false; }

bool SimCommPort::open(CommError* err) {
    auto fail = [err](int n, const char* text) {
        if (err) *err = CommError{n, text};
        return false;
    };
    // An error set by setOpenError() is checked along with the real state, and a failed open
    // changes neither the buffer nor openCount_.
    if (open_ || openError_ == kCommErrPortOpen) return fail(kCommErrPortOpen, "Port already open");
    if (openError_ == kCommErrInvalidPort || commPort() < 1) return fail(kCommErrInvalidPort, "Invalid Port Number");
    if (openError_ != 0) return fail(openError_, "Port open failed");
    open_ = true;
    inbuf_.clear();
    ++openCount_;
    return true;
}

void SimCommPort::close() {
    if (!open_) return;
    open_ = false;
    inbuf_.clear();
    // lineFreeUs_ is kept, so a write after reopening still waits for earlier bytes to leave the
    // line.
    ++generation_;  // replies still on their way are lost with the session
    eventPending_ = false;
}

bool SimCommPort::isOpen() const { return open_; }

void SimCommPort::setRTSEnable(bool on) {
    rts_ = on;
    rtsLog_.emplace_back(clock_.monotonicMs(), on);
}

bool SimCommPort::rtsEnable() const { return rts_; }

bool SimCommPort::output(const std::string& bytes) {
    if (!open_) return false;
    if (bytes.empty()) return true;
    const std::int64_t now = clock_.monotonicMs();
    writes_.push_back(Write{now, bytes, rts_});

    int baud = 0;
    double bits = 0;
    std::int64_t lineUs = 0;
    // Line time is rounded up to whole microseconds: 10 bytes of 10 bits at 9600 baud take 10417.
    // Settings that do not parse fall back to the simulator's own line time.
    if (MeterSim::parseLineSettings(settings(), &baud, &bits))
        lineUs = static_cast<std::int64_t>(static_cast<double>(bytes.size()) * bits * 1e6 / baud + 0.999999);
    else
        lineUs = sim_.lineTimeUs(bytes.size());
    // Writes queue behind each other. If those 10 bytes are written at 5 ms, the line is free at
    // 15417 us and they arrive at 16 ms, rounded up; a write at 6 ms starts only at 15417 us.
    const std::int64_t start = std::max(now * 1000, lineFreeUs_);
    lineFreeUs_ = start + lineUs;
    const std::int64_t arrive = (lineFreeUs_ + 999) / 1000;

    std::weak_ptr<bool> alive = alive_;
    const std::uint64_t gen = generation_;
    // The generation is not checked here, so bytes written before a close() still reach the
    // meters; only their replies are dropped, in deliver().
    clock_.callAt(
        arrive,
        [this, alive, gen, bytes, arrive] {
            auto a = alive.lock();
            if (!a || !*a) return;
            for (SimChunk& c : sim_.receive(arrive, bytes)) {
                const std::int64_t at = c.atMs;
                clock_.callAt(
                    at,
                    [this, alive, gen, at, b = std::move(c.bytes)] {
                        auto a2 = alive.lock();
                        if (a2 && *a2) deliver(at, b, gen);
                    },
                    true);
            }
        },
        true);
    return true;
}

std::string SimCommPort::input() {
    std::string s;
    s.swap(inbuf_);
    return s;
}

int SimCommPort::inBufferCount() const { return static_cast<int>(inbuf_.size()); }

void SimCommPort::clearInBuffer() { inbuf_.clear(); }

void SimCommPort::setOpenError(int number) { openError_ = number; }

void SimCommPort::injectInput(std::int64_t atMs, std::string bytes) {
    std::weak_ptr<bool> alive = alive_;
    // Taken at the call, so a close() before atMs discards the bytes. open() leaves the generation
    // alone, so bytes injected before opening arrive if the port is open by then.
    const std::uint64_t gen = generation_;
    clock_.callAt(
        atMs,
        [this, alive, gen, atMs, b = std::move(bytes)] {
            auto a = alive.lock();
            if (a && *a) deliver(atMs, b, gen);
        },
        true);
}

void SimCommPort::deliver(std::int64_t atMs, const std::string& bytes, std::uint64_t generation) {
    if (!open_ || generation != generation_ || bytes.empty()) return;
    inbuf_ += bytes;
    arrivals_.push_back(Arrival{atMs, bytes});
    schedulePost();
}

// With a threshold of 5, a chunk of 3 bytes posts nothing and a further 4 make 7 and post one
// event. If input() empties the buffer first, that event raises nothing.
void SimCommPort::schedulePost() {
    if (eventPending_ || rThreshold() <= 0 || inBufferCount() < rThreshold()) return;
    eventPending_ = true;
    std::weak_ptr<bool> alive = alive_;
    const std::uint64_t gen = generation_;
    clock_.post([this, alive, gen] {
        auto a = alive.lock();
        // Returns without touching eventPending_, which after a close() belongs to the new
        // session.
        if (!a || !*a || gen != generation_) return;
        // Cleared before raising, so that bytes arriving from here on can post the next event.
        eventPending_ = false;
        if (!open_ || rThreshold() <= 0 || inBufferCount() < rThreshold()) return;
        ++eventCount_;
        raiseOnComm(kCommEvReceive);
    });
}

const std::vector<SimCommPort::Write>& SimCommPort::writes() const { return writes_; }

std::string SimCommPort::writtenBytes() const {
    std::string s;
    for (const Write& w : writes_) s += w.bytes;
    return s;
}

// Forgets the writes only; arrivals, the RTS log and the counters carry on.
void SimCommPort::clearWrites() { writes_.clear(); }
const std::vector<SimCommPort::Arrival>& SimCommPort::arrivals() const { return arrivals_; }
int SimCommPort::openCount() const { return openCount_; }
int SimCommPort::eventCount() const { return eventCount_; }
const std::vector<std::pair<std::int64_t, bool>>& SimCommPort::rtsLog() const { return rtsLog_; }

}  // namespace zq
