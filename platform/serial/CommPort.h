// The serial port as the link uses it: port number and settings text, open
// and close, receive threshold, RTS, write bytes, read what is waiting,
// empty the input, and a receive event (code 2) once the waiting bytes
// reach the threshold.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace zq {

// Numbers and texts of the serial control where the programs show them.
constexpr int kCommErrInvalidPort = 8002;  // "Invalid Port Number"
constexpr int kCommErrPortOpen = 8005;     // "Port already open"
constexpr int kCommEvReceive = 2;
inline constexpr const char* kCommTextInvalidPort = "Invalid Port Number";
inline constexpr const char* kCommTextPortOpen = "Port already open";
// A settings text that cannot be read ("9600,X,8,1"): the serial control's
// number for a refused property value, with a text naming the fault.
constexpr int kCommErrSettings = 380;      // "Invalid property value: ..."
// Any other failure to open or set up the device (no permission, the line
// refuses its settings): our own number, the text names the device and the
// system's error.
constexpr int kCommErrDevice = 8100;

struct CommError {
    int number = 0;
    std::string description;
};

class CommPort {
public:
    virtual ~CommPort() = default;

    void setCommPort(int n) { port_ = n; }
    int commPort() const { return port_; }
    // "9600,N,8,1": baud, parity N/E/O/M/S, data bits, stop bits (1, 1.5, 2).
    void setSettings(std::string s) { settings_ = std::move(s); }
    const std::string& settings() const { return settings_; }
    // 0 = no receive event.
    void setRThreshold(int n) { threshold_ = n; }
    int rThreshold() const { return threshold_; }

    // Open with the current port number and settings; on failure `err` says why.
    virtual bool open(CommError* err) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    virtual void setRTSEnable(bool on) = 0;
    virtual bool rtsEnable() const = 0;

    // Starts one transmission: the writes that follow and the RTS drop that
    // ends them (a request's frame, its trailing byte) share one limit for a
    // line that takes nothing. Ports that never hold the caller ignore it.
    virtual void beginTransmission() {}
    // Writes the bytes; false when the line did not take them all and the
    // write was given up (a stalled line, a closed port): nothing more of the
    // transmission should follow.
    virtual bool output(const std::string& bytes) = 0;
    // Every waiting byte, removing them from the input.
    virtual std::string input() = 0;
    virtual int inBufferCount() const = 0;
    virtual void clearInBuffer() = 0;

    // Receive event, called with kCommEvReceive on the owner's thread.
    void setOnComm(std::function<void(int)> h) { onComm_ = std::move(h); }

protected:
    void raiseOnComm(int code) { if (onComm_) onComm_(code); }

private:
    int port_ = 1;
    std::string settings_ = "9600,N,8,1";
    int threshold_ = 0;
    std::function<void(int)> onComm_;
};

// A port on a Linux tty: "COMn" maps to the device named for it in
// CFG/SerialPorts.CFG (a line "COMn<TAB>/dev/..."), else /dev/ttyS<n-1>.
// Needs a running Qt event loop for its receive event.
// open() errors: port < 1, a missing device or one that is no tty -> 8002,
// "Invalid Port Number: COMn (/dev/... does not exist)" (or "... is not a
// serial port"; "Invalid Port Number: COMn" for a number below 1);
// the device held by another port of this process, or by another program
// (flock, TIOCEXCL) -> 8005; unreadable settings text -> 380; anything else
// (no permission, settings the driver refuses) -> 8100 "Cannot open COMn
// (/dev/...): <system error>" or "Cannot set COMn (/dev/...) to <settings>: ...";
// the line is read back after setting it, and settings it does not hold are
// named: "...: the device did not take parity E, data bits 7" (the line is
// then left as it was found).
// Raw mode, no flow control. RTS on a device without modem lines is a no-op.
// A transmission (from beginTransmission(), or from a write outside one,
// until RTS drops) may wait for a line that takes nothing at most one second
// past the line time of its bytes, its writes and the RTS drop together: a write waits for room in the
// driver's queue, dropping a raised RTS waits until the bytes have left the
// line; at the limit the write is given up (output() says false) or the
// unsent rest dropped. From then on the line counts as stalled: a later write
// is given up at once while the line still has no room, and the drop waits
// only the line time (and a short grace) before dropping what did not leave;
// when the line takes bytes again, what is still queued from before the stall
// is dropped and the next write goes out. A transmission taken whole ends the
// stall.
std::unique_ptr<CommPort> makeTtyCommPort();

// The device path that port n maps to (see above).
std::string commDevicePath(int n);

}  // namespace zq
