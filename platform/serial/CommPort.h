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

    virtual void output(const std::string& bytes) = 0;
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
std::unique_ptr<CommPort> makeTtyCommPort();

// The device path that port n maps to (see above).
std::string commDevicePath(int n);

}  // namespace zq
