// CommPort over a Linux tty: termios raw mode, non-blocking reads, a socket
// notifier that gathers incoming bytes and raises the receive event.

#include "CommPort.h"
#include "CommSettings.h"
#include "LineDrain.h"

#include "common/ProgramFolder.h"
#include "common/TextFile.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <charconv>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace zq {

namespace {

std::string numText(long long v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string systemText(int e) { return std::generic_category().message(e); }

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// Errors of stat/open that mean "there is no such port here".
bool meansNoPort(int e) { return e == ENOENT || e == ENOTDIR || e == ENXIO || e == ENODEV || e == EIO; }

// Identity of a device, the same whatever path (or symlink) leads to it.
struct DeviceKey {
    bool charDevice;
    unsigned long long a;
    unsigned long long b;
    bool operator<(const DeviceKey& o) const {
        return std::tie(charDevice, a, b) < std::tie(o.charDevice, o.a, o.b);
    }
};

DeviceKey keyOf(const struct stat& st) {
    if (S_ISCHR(st.st_mode)) return {true, static_cast<unsigned long long>(st.st_rdev), 0};
    return {false, static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
}

// Devices held open by any port of this process. flock and TIOCEXCL keep out
// other processes; this keeps out a second port object of our own, which
// flock would not see when it already holds the lock through another fd.
class OpenDevices {
public:
    bool claim(const DeviceKey& k) {
        std::lock_guard lock(mutex_);
        return held_.insert(k).second;
    }
    void release(const DeviceKey& k) {
        std::lock_guard lock(mutex_);
        held_.erase(k);
    }

private:
    std::mutex mutex_;
    std::set<DeviceKey> held_;
};

OpenDevices& openDevices() {
    static OpenDevices devices;
    return devices;
}

class TtyCommPort final : public CommPort {
public:
    ~TtyCommPort() override;

    bool open(CommError* err) override;
    void close() override;
    bool isOpen() const override { return fd_ >= 0; }

    void setRTSEnable(bool on) override;
    bool rtsEnable() const override { return rts_; }

    void beginTransmission() override;
    bool output(const std::string& bytes) override;
    std::string input() override;
    int inBufferCount() const override;
    void clearInBuffer() override;

private:
    void onReadable();
    void readWaiting();
    void applyRts();
    void dropNotifier();
    void dropRts();
    std::chrono::steady_clock::duration lineTime(std::size_t bytes) const;
    std::chrono::steady_clock::time_point transmissionDeadline() const;
    void resetTransmission();
    bool configure(const CommSettings& s, std::string* why);

    int fd_ = -1;
    bool rts_ = false;
    // Since RTS was raised: when, and how many bytes the driver took; with the
    // line's time per character they give the earliest end of the transmission.
    std::chrono::steady_clock::time_point rtsRaisedAt_;
    std::size_t sentWithRts_ = 0;
    double charSeconds_ = 0;
    // The transmission under way: when it began, the bytes handed to it so
    // far, and whether the line took every one of its writes whole.
    bool inTransmission_ = false;
    std::chrono::steady_clock::time_point txStart_;
    std::size_t txBytes_ = 0;
    bool txWhole_ = true;
    // A write or a drain was given up, and no transmission has gone whole
    // since: the line counts as taking nothing.
    bool stalled_ = false;
    std::optional<DeviceKey> key_;
    std::string buffer_;
    std::unique_ptr<QSocketNotifier> notifier_;
    // Notifiers dropped while one of them was delivering its signal; deleted
    // once that delivery is over.
    std::vector<std::unique_ptr<QSocketNotifier>> retired_;
    int dispatching_ = 0;
    // Lets the notifier callback see that the receive handler destroyed us.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

TtyCommPort::~TtyCommPort() {
    close();
    if (dispatching_ > 0) {
        // Destroyed from inside the receive handler: the notifier whose signal
        // is on the stack must outlive this call.
        for (auto& n : retired_) n.release()->deleteLater();
    }
}

bool TtyCommPort::open(CommError* err) {
    auto fail = [err](int number, std::string text) {
        if (err) {
            err->number = number;
            err->description = std::move(text);
        }
        return false;
    };
    if (fd_ >= 0) return fail(kCommErrPortOpen, kCommTextPortOpen);
    if (dispatching_ == 0) retired_.clear();

    const int n = commPort();
    if (n < 1) return fail(kCommErrInvalidPort, std::string(kCommTextInvalidPort) + ": COM" + numText(n));

    std::string why;
    const auto cs = parseCommSettings(settings(), &why);
    if (!cs) return fail(kCommErrSettings, "Invalid property value: settings \"" + settings() + "\" (" + why + ")");

    const std::string path = commDevicePath(n);
    const std::string name = "COM" + numText(n) + " (" + path + ")";
    // 8002 names the port and the device tried, so that a missing device
    // can be told from a wrong port name.
    auto invalid = [&](int e) {
        return std::string(kCommTextInvalidPort) + ": COM" + numText(n) + " (" + path + " " +
               (e == ENOTTY || e == EINVAL ? "is not a serial port" : "does not exist") + ")";
    };

    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        const int e = errno;
        if (meansNoPort(e)) return fail(kCommErrInvalidPort, invalid(e));
        return fail(kCommErrDevice, "Cannot open " + name + ": " + systemText(e));
    }
    const DeviceKey key = keyOf(st);
    if (!openDevices().claim(key)) return fail(kCommErrPortOpen, kCommTextPortOpen);

    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int e = errno;
        openDevices().release(key);
        if (e == EBUSY) return fail(kCommErrPortOpen, kCommTextPortOpen);  // another holds TIOCEXCL
        if (meansNoPort(e)) return fail(kCommErrInvalidPort, invalid(e));
        return fail(kCommErrDevice, "Cannot open " + name + ": " + systemText(e));
    }
    auto giveUp = [&](int number, std::string text) {
        ::close(fd);
        openDevices().release(key);
        return fail(number, std::move(text));
    };

    // Another program holding the device: refuse before touching its line.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        return giveUp(kCommErrPortOpen, kCommTextPortOpen);

    termios probe {};
    if (::tcgetattr(fd, &probe) != 0) {
        const int e = errno;
        if (e == ENOTTY || e == EINVAL) return giveUp(kCommErrInvalidPort, invalid(e));
        return giveUp(kCommErrDevice, "Cannot open " + name + ": " + systemText(e));
    }
    ::ioctl(fd, TIOCEXCL);

    fd_ = fd;
    std::string notSet;
    if (!configure(*cs, &notSet)) {
        // Leave the line as it was found.
        ::tcsetattr(fd, TCSANOW, &probe);
        fd_ = -1;
        ::ioctl(fd, TIOCNXCL);
        return giveUp(kCommErrDevice, "Cannot set " + name + " to " + settings() + ": " + notSet);
    }
    charSeconds_ = characterSeconds(*cs);
    resetTransmission();
    // The line starts empty, as a serial control's does: bytes that arrived
    // before the open (a reply to a program that has gone) are no answer to
    // anything this port sends.
    ::tcflush(fd_, TCIFLUSH);
    key_ = key;
    buffer_.clear();
    applyRts();

    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                     [this] { onReadable(); });
    return true;
}

// Sets the line and reads it back: a driver may apply part of a request and
// still report success (a pseudo-terminal drops parity and data bits), or
// refuse it whole. Either way a setting the device does not hold is named.
bool TtyCommPort::configure(const CommSettings& s, std::string* why) {
    termios t {};
    if (::tcgetattr(fd_, &t) != 0) {
        *why = systemText(errno);
        return false;
    }
    if (!applyCommSettings(t, s)) {
        *why = systemText(EINVAL);
        return false;
    }
    const int set = ::tcsetattr(fd_, TCSANOW, &t) == 0 ? 0 : errno;
    termios got {};
    if (::tcgetattr(fd_, &got) != 0) {
        *why = systemText(set != 0 ? set : errno);
        return false;
    }
    const std::string missing = settingsNotHeld(s, got);
    if (!missing.empty()) {
        *why = "the device did not take " + missing;
        return false;
    }
    if (set != 0) {
        *why = systemText(set);
        return false;
    }
    return true;
}

void TtyCommPort::dropNotifier() {
    if (!notifier_) return;
    notifier_->setEnabled(false);
    retired_.push_back(std::move(notifier_));
    if (dispatching_ == 0) retired_.clear();
}

void TtyCommPort::close() {
    if (fd_ < 0) return;
    dropNotifier();
    ::ioctl(fd_, TIOCNXCL);
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
    if (key_) openDevices().release(*key_);
    key_.reset();
    buffer_.clear();
    resetTransmission();
}

void TtyCommPort::resetTransmission() {
    inTransmission_ = false;
    txBytes_ = 0;
    txWhole_ = true;
    stalled_ = false;
}

std::chrono::steady_clock::duration TtyCommPort::lineTime(std::size_t bytes) const {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(static_cast<double>(bytes) * charSeconds_));
}

std::chrono::steady_clock::time_point TtyCommPort::transmissionDeadline() const {
    return txStart_ + lineTime(txBytes_) + kLineStallLimit;
}

void TtyCommPort::beginTransmission() {
    inTransmission_ = true;
    txStart_ = std::chrono::steady_clock::now();
    txBytes_ = 0;
    txWhole_ = true;
}

void TtyCommPort::setRTSEnable(bool on) {
    if (on && !rts_) {
        rtsRaisedAt_ = std::chrono::steady_clock::now();
        sentWithRts_ = 0;
    }
    if (!on && rts_ && fd_ >= 0) dropRts();
    // Dropping RTS ends the transmission, raised or not.
    if (!on) inTransmission_ = false;
    rts_ = on;
    if (fd_ >= 0) applyRts();
}

// Dropping a raised RTS ends a transmission: an RS-485 adapter that switches
// its direction by RTS must first have sent every byte written. Wait until
// the driver's output queue is empty, the transmitter too where the driver
// tells, and the bytes have had their time on the line; but a line that takes
// nothing is given up: the unsent rest is dropped so that it cannot go out
// after RTS or ahead of the next frame, and the missing reply is the link's
// time-out. The wait shares the transmission's limit with its writes; after a
// write was given up, or while the line counts as stalled, it waits only the
// line time and a short grace.
void TtyCommPort::dropRts() {
    const int fd = fd_;
    auto pending = [fd] {
        int queued = 0;
        if (::ioctl(fd, TIOCOUTQ, &queued) == 0 && queued > 0) return true;
        unsigned int lsr = 0;
        return ::ioctl(fd, TIOCSERGETLSR, &lsr) == 0 && !(lsr & TIOCSER_TEMT);
    };
    using Clock = std::chrono::steady_clock;
    bool sent;
    if (!txWhole_) {
        // A write was given up: nothing more is awaited, what is still
        // queued is dropped.
        sent = !pending();
    } else {
        const Clock::duration sendTime = lineTime(sentWithRts_);
        const Clock::time_point earliest = rtsRaisedAt_ + sendTime;
        Clock::duration limit = kStalledLineGrace;
        if (!stalled_) {
            const Clock::time_point deadline =
                inTransmission_ ? transmissionDeadline() : earliest + kLineStallLimit;
            limit = std::max(deadline - std::max(Clock::now(), earliest), Clock::duration::zero());
        }
        sent = waitUntilSent(pending, rtsRaisedAt_, sendTime, limit);
    }
    if (!sent) {
        ::tcflush(fd_, TCOFLUSH);
        stalled_ = true;
    } else if (txWhole_) {
        stalled_ = false;
    }
}

void TtyCommPort::applyRts() {
    int bit = TIOCM_RTS;
    // A device without modem lines (a pseudo-terminal) answers ENOTTY or
    // EINVAL: there is no line to switch, which is no fault of the caller.
    ::ioctl(fd_, rts_ ? TIOCMBIS : TIOCMBIC, &bit);
}

bool TtyCommPort::output(const std::string& bytes) {
    if (fd_ < 0) return false;
    if (!inTransmission_) beginTransmission();
    if (!txWhole_) return false;  // the transmission was given up already
    using Clock = std::chrono::steady_clock;
    if (stalled_ && txBytes_ == 0) {
        // The line took nothing when last tried: give up at once while it
        // still has no room. Once it has, what it still holds from before
        // the stall (requests long given up, the rest of a cut frame) is
        // dropped, so that it cannot go out ahead of this transmission.
        pollfd p {fd_, POLLOUT, 0};
        if (::poll(&p, 1, 0) <= 0 || !(p.revents & POLLOUT)) {
            txWhole_ = false;
            return false;
        }
        ::tcflush(fd_, TCOFLUSH);
    }
    txBytes_ += bytes.size();
    // While stalled nothing is waited for: the bytes go now or not at all.
    const Clock::time_point deadline = stalled_ ? Clock::now() : transmissionDeadline();
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t w = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (w > 0) {
            done += static_cast<size_t>(w);
            if (rts_) sentWithRts_ += static_cast<size_t>(w);
            continue;
        }
        if (w < 0 && errno == EINTR) continue;
        if (w < 0 && errno == EAGAIN) {
            // The driver's output queue is full: wait for room until the
            // transmission's limit.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() > 0) {
                pollfd p {fd_, POLLOUT, 0};
                const int r = ::poll(&p, 1, static_cast<int>(left.count()));
                if (r >= 0 || errno == EINTR) continue;
            }
        }
        break;
    }
    if (done < bytes.size()) {
        txWhole_ = false;
        stalled_ = true;
        return false;
    }
    // Without RTS to drop, a write taken whole ends a stall; with RTS raised
    // the drop decides once the bytes have left.
    if (!rts_) stalled_ = false;
    return true;
}

void TtyCommPort::readWaiting() {
    if (fd_ < 0) return;
    char chunk[4096];
    for (;;) {
        const ssize_t r = ::read(fd_, chunk, sizeof chunk);
        if (r > 0) {
            buffer_.append(chunk, static_cast<size_t>(r));
            continue;
        }
        if (r < 0 && errno == EINTR) continue;
        if (r < 0 && errno == EAGAIN) return;
        // End of file or an I/O error: the line has hung up (a closed
        // pseudo-terminal master, a removed adapter). The device stays
        // readable for ever then, so stop watching it rather than spin.
        if (notifier_) notifier_->setEnabled(false);
        return;
    }
}

void TtyCommPort::onReadable() {
    if (fd_ < 0) return;
    readWaiting();
    if (rThreshold() > 0 && static_cast<int>(buffer_.size()) >= rThreshold()) {
        const std::weak_ptr<bool> alive = alive_;
        ++dispatching_;
        raiseOnComm(kCommEvReceive);
        if (alive.expired()) return;  // the handler destroyed this port
        --dispatching_;
    }
    if (dispatching_ == 0) retired_.clear();
}

std::string TtyCommPort::input() {
    readWaiting();
    return std::exchange(buffer_, std::string());
}

int TtyCommPort::inBufferCount() const {
    long long n = static_cast<long long>(buffer_.size());
    int waiting = 0;
    if (fd_ >= 0 && ::ioctl(fd_, FIONREAD, &waiting) == 0 && waiting > 0) n += waiting;
    return n > 0x7fffffff ? 0x7fffffff : static_cast<int>(n);
}

void TtyCommPort::clearInBuffer() {
    buffer_.clear();
    if (fd_ >= 0) ::tcflush(fd_, TCIFLUSH);
}

}  // namespace

std::string commDevicePath(int n) {
    if (n < 1) return {};
    if (const auto lines = readLines(cfgPath("SerialPorts.CFG"))) {
        for (const std::string& raw : *lines) {
            const std::string_view line = trimBlanks(raw);
            const size_t sep = line.find_first_of("\t ");
            if (sep == std::string_view::npos) continue;
            const std::string_view portName = line.substr(0, sep);
            const std::string_view path = trimBlanks(line.substr(sep + 1));
            if (portName.size() < 4 || path.empty()) continue;
            const std::string_view prefix = portName.substr(0, 3);
            if (!((prefix[0] == 'C' || prefix[0] == 'c') && (prefix[1] == 'O' || prefix[1] == 'o') &&
                  (prefix[2] == 'M' || prefix[2] == 'm')))
                continue;
            int k = 0;
            const char* first = portName.data() + 3;
            const char* last = portName.data() + portName.size();
            auto [p, ec] = std::from_chars(first, last, k);
            if (ec == std::errc() && p == last && k == n) return std::string(path);
        }
    }
    return "/dev/ttyS" + numText(n - 1);
}

std::unique_ptr<CommPort> makeTtyCommPort() { return std::make_unique<TtyCommPort>(); }

}  // namespace zq
