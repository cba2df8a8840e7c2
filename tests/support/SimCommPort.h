// SimCommPort: a CommPort wired to a MeterSim over a VirtualClock.
//
// output() puts the bytes on the simulated line: they reach the meters after
// their line time (port's baud), and each reply chunk lands in the input
// buffer at its arrival time. Both run as "line" callbacks of the clock, so
// bytes keep arriving during a pause (sleep()). The receive event (code 2)
// is posted as ordinary event-loop work when new bytes leave at least the
// receive threshold waiting; it never runs inside a pause. At most one event
// is pending at a time; when it runs it fires only if the port is still open
// and the threshold is still met.
//
// Every write is recorded with the RTS state at that moment, so tests can
// assert the exact wire bytes. Bytes arriving while the port is closed are
// lost; bytes written while closed are refused (recorded as nothing).
#pragma once

#include "CommPort.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zq {

class MeterSim;
class VirtualClock;

class SimCommPort : public CommPort {
public:
    // Both must outlive the port.
    SimCommPort(VirtualClock& clock, MeterSim& sim);
    ~SimCommPort() override;

    bool open(CommError* err) override;
    void close() override;
    bool isOpen() const override;

    void setRTSEnable(bool on) override;
    bool rtsEnable() const override;

    bool output(const std::string& bytes) override;
    std::string input() override;
    int inBufferCount() const override;
    void clearInBuffer() override;

    // --- test controls ----------------------------------------------------
    // Error number that the next open() fails with: 0 none, kCommErrInvalidPort
    // ("Invalid Port Number") or kCommErrPortOpen ("Port already open");
    // stays until changed. Opening an open port fails with 8005 anyway.
    void setOpenError(int number);
    // Bytes that arrive at the PC at atMs as one chunk, whatever the meters do.
    void injectInput(std::int64_t atMs, std::string bytes);

    struct Write {
        std::int64_t atMs = 0;  // virtual time of the write
        std::string bytes;
        bool rts = false;       // RTS line state during the write
    };
    const std::vector<Write>& writes() const;
    // Every written byte in order, writes joined.
    std::string writtenBytes() const;
    void clearWrites();

    struct Arrival {
        std::int64_t atMs = 0;
        std::string bytes;
    };
    // Every chunk that reached the input buffer, in order.
    const std::vector<Arrival>& arrivals() const;
    int openCount() const;   // successful opens
    int eventCount() const;  // receive events raised
    // RTS changes in order (true = raised), with their times.
    const std::vector<std::pair<std::int64_t, bool>>& rtsLog() const;

private:
    void deliver(std::int64_t atMs, const std::string& bytes, std::uint64_t generation);
    void schedulePost();

    VirtualClock& clock_;
    MeterSim& sim_;
    bool open_ = false;
    bool rts_ = false;
    int openError_ = 0;
    std::string inbuf_;
    std::uint64_t generation_ = 0;  // bumped by close(): drops deliveries of the old session
    bool eventPending_ = false;
    std::int64_t lineFreeUs_ = 0;   // PC side: when the previous write has left the port
    std::shared_ptr<bool> alive_;   // cleared by the destructor: queued clock work then does nothing
    std::vector<Write> writes_;
    std::vector<Arrival> arrivals_;
    std::vector<std::pair<std::int64_t, bool>> rtsLog_;
    int openCount_ = 0;
    int eventCount_ = 0;
};

}  // namespace zq
