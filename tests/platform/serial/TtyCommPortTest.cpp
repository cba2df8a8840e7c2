// CommPort on a real pseudo-terminal pair: the test holds the master side
// (the "meter" end) and points COM5 at the slave through CFG/SerialPorts.CFG.

#include "CommPort.h"
#include "CommSettings.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace zq {
namespace {

namespace fs = std::filesystem;

// The receive event needs a Qt event dispatcher.
class QtAppEnvironment : public testing::Environment {
public:
    void SetUp() override { app_ = new QCoreApplication(argc_, argv_); }
    void TearDown() override {
        delete app_;
        app_ = nullptr;
    }

private:
    int argc_ = 1;
    char name_[12] = "test_serial";
    char* argv_[2] = {name_, nullptr};
    QCoreApplication* app_ = nullptr;
};

[[maybe_unused]] testing::Environment* const kQtApp =
    testing::AddGlobalTestEnvironment(new QtAppEnvironment);

// Runs the event loop until `done` holds or five seconds have passed.
template <class Pred>
bool pumpUntil(Pred done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

int waitingIn(int fd) {
    int n = 0;
    return ::ioctl(fd, FIONREAD, &n) == 0 ? n : -1;
}

class PtyPort : public testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/zq_serial_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        home_ = tmpl;
        ::setenv("ZQ540_HOME", home_.c_str(), 1);
        fs::create_directories(home_ / "CFG");

        ASSERT_EQ(::openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
        slavePath_ = ::ttyname(slave_);
        writeCfg("COM5\t" + slavePath_ + "\r\n");
    }

    void TearDown() override {
        if (master_ >= 0) ::close(master_);
        if (slave_ >= 0) ::close(slave_);
        ::unsetenv("ZQ540_HOME");
        std::error_code ec;
        fs::remove_all(home_, ec);
    }

    void writeCfg(const std::string& content) {
        std::ofstream(home_ / "CFG" / "SerialPorts.CFG", std::ios::binary) << content;
    }

    std::unique_ptr<CommPort> openPort(int n = 5, const std::string& settings = "9600,N,8,1") {
        auto port = makeTtyCommPort();
        port->setCommPort(n);
        port->setSettings(settings);
        CommError err;
        EXPECT_TRUE(port->open(&err)) << err.number << " " << err.description;
        return port;
    }

    void toPort(const std::string& bytes) {
        ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    // What the port sent, waiting for `n` bytes at most five seconds.
    std::string fromPort(size_t n) {
        std::string got;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (got.size() < n && std::chrono::steady_clock::now() < deadline) {
            pollfd p {master_, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0) {
                char buf[512];
                const ssize_t r = ::read(master_, buf, sizeof buf);
                if (r > 0) got.append(buf, static_cast<size_t>(r));
            }
        }
        return got;
    }

    // Until the bytes written to the master have reached the slave's queue;
    // no event runs meanwhile, so the port does not take them yet.
    void awaitInKernel(int n) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (waitingIn(slave_) < n) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    fs::path home_;
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
};

std::string allByteValues() {
    std::string s;
    for (int i = 0; i < 256; ++i) s.push_back(static_cast<char>(i));
    return s;
}

TEST_F(PtyPort, CarriesEveryByteValueBothWaysUntranslated) {
    auto port = openPort();
    ASSERT_TRUE(port->isOpen());
    const std::string bytes = allByteValues();

    port->output(bytes);
    EXPECT_EQ(fromPort(bytes.size()), bytes);

    toPort(bytes);
    ASSERT_TRUE(pumpUntil([&] { return port->inBufferCount() == 256; }));
    EXPECT_EQ(port->input(), bytes);
    EXPECT_EQ(port->inBufferCount(), 0);
}

TEST_F(PtyPort, BytesThatArrivedBeforeTheOpenAreNeverDelivered) {
    // The line as an earlier program left it: raw, with a late reply waiting.
    termios t {};
    ASSERT_EQ(::tcgetattr(slave_, &t), 0);
    ::cfmakeraw(&t);
    ASSERT_EQ(::tcsetattr(slave_, TCSANOW, &t), 0);
    const std::string stale = "\x02" "03DRR,OK,0025,0100\r\n";
    toPort(stale);
    awaitInKernel(static_cast<int>(stale.size()));
    auto port = openPort();
    port->setRThreshold(1);
    toPort("\x02" "01WHO,OK\r\n");
    ASSERT_TRUE(pumpUntil([&] { return port->inBufferCount() >= 11; }));
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(port->input(), "\x02" "01WHO,OK\r\n");
}

TEST_F(PtyPort, PutsTheDeviceIntoRawModeWithItsSpeed) {
    // A pseudo-terminal keeps speed and stop bits but always reads as 8 bits
    // without parity; the full settings are checked on the termios alone.
    auto port = openPort(5, "4800,N,8,2");
    termios t {};
    ASSERT_EQ(::tcgetattr(slave_, &t), 0);
    EXPECT_EQ(::cfgetispeed(&t), static_cast<speed_t>(B4800));
    EXPECT_EQ(::cfgetospeed(&t), static_cast<speed_t>(B4800));
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    EXPECT_FALSE(t.c_lflag & (ECHO | ICANON | ISIG));
    EXPECT_FALSE(t.c_iflag & (IXON | ICRNL));
    EXPECT_FALSE(t.c_oflag & OPOST);
}

// A pseudo-terminal holds speed and stop bits but no parity and only 8 data
// bits. Depending on the line it starts from, the kernel either applies the
// rest and reports success, or refuses the request whole ("Invalid
// argument"); the test sets the starting line itself, both ways, and either
// way the open must name what the device did not take.
TEST_F(PtyPort, SettingsTheDeviceDoesNotHoldAreRefusedByName) {
    termios fresh {};
    ASSERT_EQ(::tcgetattr(slave_, &fresh), 0);
    termios raw = fresh;
    ASSERT_TRUE(applyCommSettings(raw, *parseCommSettings("9600,N,8,1")));
    const struct {
        const char* line;
        const termios* start;
    } starts[] = {{"cooked, as a new pseudo-terminal", &fresh}, {"raw 9600,N,8,1", &raw}};
    const struct {
        const char* settings;
        const char* missing;
    } cases[] = {
        {"9600,E,8,1", "parity E"},
        {"9600,O,8,1", "parity O"},
        {"9600,N,7,1", "data bits 7"},
        {"4800,E,7,2", "parity E, data bits 7"},
    };
    for (const auto& st : starts) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(st.line) + ": " + c.settings);
            ASSERT_EQ(::tcsetattr(slave_, TCSANOW, st.start), 0);
            auto port = makeTtyCommPort();
            port->setCommPort(5);
            port->setSettings(c.settings);
            CommError err;
            EXPECT_FALSE(port->open(&err));
            EXPECT_FALSE(port->isOpen());
            EXPECT_EQ(err.number, kCommErrDevice);
            EXPECT_EQ(err.description, "Cannot set COM5 (" + slavePath_ + ") to " + c.settings +
                                           ": the device did not take " + c.missing);
            // The line is left as it was found.
            termios after {};
            ASSERT_EQ(::tcgetattr(slave_, &after), 0);
            EXPECT_EQ(after.c_cflag, st.start->c_cflag);
            EXPECT_EQ(after.c_lflag, st.start->c_lflag);
            EXPECT_EQ(::cfgetospeed(&after), ::cfgetospeed(st.start));
        }
    }
    // Settings it holds still open, and the refusals left the device free.
    auto port = openPort(5, "4800,N,8,2");
    EXPECT_TRUE(port->isOpen());
}

// With RTS raised, dropping it waits until the bytes have had their time on
// the line (a pseudo-terminal moves them at once, as an adapter that reports
// no transmitter state would seem to), and nothing written is lost.
TEST_F(PtyPort, DroppingRtsWaitsForTheLineTimeOfTheBytesSent) {
    auto port = openPort(5, "2400,N,8,1");
    const std::string frame(60, 'x');  // 60 x 10 bits at 2400 baud: 250 ms
    const auto begin = std::chrono::steady_clock::now();
    port->setRTSEnable(true);
    port->output(frame);
    port->setRTSEnable(false);
    const auto took = std::chrono::steady_clock::now() - begin;
    EXPECT_GE(took, std::chrono::milliseconds(250));
    EXPECT_FALSE(port->rtsEnable());
    EXPECT_EQ(fromPort(frame.size()), frame);
}

// The other side stops reading: the bytes written toward it fill the line's
// queue until it takes nothing more. The test writes them through its own
// handle on the device, as earlier requests would have.
class StalledPty : public PtyPort {
protected:
    // Fills the queue; returns how many bytes it took.
    size_t fillLine() {
        ::fcntl(slave_, F_SETFL, ::fcntl(slave_, F_GETFL) | O_NONBLOCK);
        const std::string chunk(4096, 'x');
        size_t filled = 0;
        // The kernel keeps the queue in blocks and moves it on in the
        // background: full is when single bytes are refused twice, 50 ms
        // apart.
        size_t size = chunk.size();
        for (int idle = 0; idle < 2;) {
            const ssize_t w = ::write(slave_, chunk.data(), size);
            if (w > 0) {
                filled += static_cast<size_t>(w);
                idle = 0;
            } else if (size > 1) {
                size /= 8;
                if (size == 0) size = 1;
            } else {
                ++idle;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        return filled;
    }

    // Reads what the other side holds: at most `limit` bytes, or everything
    // until nothing more comes for 200 ms.
    std::string readMaster(size_t limit = SIZE_MAX) {
        std::string got;
        char buf[4096];
        while (got.size() < limit) {
            pollfd p {master_, POLLIN, 0};
            if (::poll(&p, 1, 200) <= 0) break;
            const ssize_t r = ::read(master_, buf, std::min(sizeof buf, limit - got.size()));
            if (r <= 0) break;
            got.append(buf, static_cast<size_t>(r));
        }
        return got;
    }

    // Until the line has room again (the kernel frees it after a read).
    bool awaitRoom() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p {slave_, POLLOUT, 0};
            if (::poll(&p, 1, 10) > 0 && (p.revents & POLLOUT)) return true;
        }
        return false;
    }

    // One request as the link sends it: frame, 00 byte, RTS drop. Returns
    // whether the frame and the 00 byte went whole, and how long it took.
    struct Sent {
        bool frame;
        bool nul;
        std::chrono::steady_clock::duration took;
    };
    static Sent transmit(CommPort& port, bool rts, const std::string& frame) {
        const auto begin = std::chrono::steady_clock::now();
        port.beginTransmission();
        if (rts) port.setRTSEnable(true);
        Sent s {};
        s.frame = port.output(frame);
        // The sender writes no 00 byte after a given-up frame; the port
        // refuses it too, at once, as the transmission was given up.
        s.nul = port.output(std::string(1, '\0'));
        port.setRTSEnable(false);
        s.took = std::chrono::steady_clock::now() - begin;
        return s;
    }
};

const std::string kRequest = "\x02" "01DRR,02,0704,0005\r\n";  // 21 bytes: 22 ms at 9600 baud

// A line that takes nothing holds one request at most a second past its line
// time, frame, 00 byte and RTS drop together; the requests after it are given
// up at once while the line still takes nothing, and once the other side
// reads again the next request goes out whole, with RTS off and on.
TEST_F(StalledPty, HoldsOneRequestOnceAndResumesWhenTheLineTakesBytes) {
    using std::chrono::milliseconds;
    for (bool rts : {true, false}) {
        SCOPED_TRACE(rts ? "RTS on" : "RTS off");
        auto port = openPort(5, "9600,N,8,1");
        const size_t filled = fillLine();
        ASSERT_GT(filled, 0u);

        const Sent first = transmit(*port, rts, kRequest);
        EXPECT_FALSE(first.frame);
        EXPECT_FALSE(first.nul);
        EXPECT_GE(first.took, milliseconds(1000));
        EXPECT_LT(first.took, milliseconds(1000 + 22 + 400));  // not a second per write
        EXPECT_FALSE(port->rtsEnable());

        for (int k = 0; k < 5; ++k) {
            SCOPED_TRACE(k);
            const Sent later = transmit(*port, rts, kRequest);
            EXPECT_FALSE(later.frame);
            EXPECT_LT(later.took, milliseconds(100));
        }

        // The other side reads everything: the filler and, at most, the
        // part of the first frame that found room, never a 00 byte after it.
        const std::string held = readMaster();
        ASSERT_GE(held.size(), filled);
        EXPECT_EQ(held.substr(0, filled), std::string(filled, 'x'));
        const std::string cut = held.substr(filled);
        EXPECT_LT(cut.size(), kRequest.size());
        EXPECT_EQ(cut, kRequest.substr(0, cut.size()));
        ASSERT_TRUE(awaitRoom());

        const Sent resumed = transmit(*port, rts, kRequest);
        EXPECT_TRUE(resumed.frame);
        EXPECT_TRUE(resumed.nul);
        EXPECT_LT(resumed.took, milliseconds(1000));
        EXPECT_EQ(fromPort(kRequest.size() + 1), kRequest + '\0');
        // The stall has ended: the next request goes whole as well.
        const Sent next = transmit(*port, rts, kRequest);
        EXPECT_TRUE(next.frame && next.nul);
        EXPECT_EQ(fromPort(kRequest.size() + 1), kRequest + '\0');
        port.reset();
        readMaster();
    }
}

// When the line takes bytes again, what it still held from before the stall
// (requests long given up) is dropped rather than sent ahead of the new
// request: the other side gets less than was queued, then the request.
TEST_F(StalledPty, WhatTheStalledLineHeldIsDroppedWhenItTakesBytesAgain) {
    auto port = openPort(5, "9600,N,8,1");
    const size_t filled = fillLine();
    EXPECT_FALSE(transmit(*port, false, kRequest).frame);

    // The other side reads a little: room, but most of the queue still waits.
    std::string got = readMaster(4096);
    ASSERT_TRUE(awaitRoom());
    EXPECT_TRUE(transmit(*port, false, kRequest).frame);
    got += readMaster();
    ASSERT_GE(got.size(), kRequest.size() + 1);
    EXPECT_EQ(got.substr(got.size() - kRequest.size() - 1), kRequest + '\0');
    EXPECT_LT(got.size(), filled);
}

TEST_F(PtyPort, ReceiveEventFiresWithCode2OnlyOnceThresholdIsReached) {
    auto port = openPort();
    std::vector<int> events;
    port->setOnComm([&](int code) { events.push_back(code); });
    port->setRThreshold(5);

    toPort("123");
    // All three bytes taken from the driver into the port's buffer.
    ASSERT_TRUE(pumpUntil([&] { return port->inBufferCount() == 3 && waitingIn(slave_) == 0; }));
    EXPECT_TRUE(events.empty());

    toPort("45");
    ASSERT_TRUE(pumpUntil([&] { return !events.empty(); }));
    EXPECT_EQ(events, std::vector<int>{kCommEvReceive});
    EXPECT_EQ(port->inBufferCount(), 5);
    EXPECT_EQ(port->input(), "12345");
    EXPECT_EQ(port->inBufferCount(), 0);
    EXPECT_EQ(port->input(), "");
}

TEST_F(PtyPort, NoReceiveEventWithThresholdZero) {
    auto port = openPort();
    int events = 0;
    port->setOnComm([&](int) { ++events; });
    toPort("abcdef");
    ASSERT_TRUE(pumpUntil([&] { return port->inBufferCount() == 6 && waitingIn(slave_) == 0; }));
    EXPECT_EQ(events, 0);
    EXPECT_EQ(port->input(), "abcdef");
}

TEST_F(PtyPort, InputInsideHandlerAlsoTakesBytesThatArrivedDuringItsPause) {
    auto port = openPort();
    std::string got;
    port->setOnComm([&](int) {
        // The rest of the reply arrives while the handler holds the thread.
        toPort("rest\r\n");
        awaitInKernel(6);
        got = port->input();
    });
    port->setRThreshold(1);
    toPort("\x02" "01DRS,OK");
    ASSERT_TRUE(pumpUntil([&] { return !got.empty(); }));
    EXPECT_EQ(got, "\x02" "01DRS,OKrest\r\n");
}

TEST_F(PtyPort, ClearInBufferDropsOurBufferAndTheDriversQueue) {
    auto port = openPort();
    toPort("abc");
    ASSERT_TRUE(pumpUntil([&] { return port->inBufferCount() == 3 && waitingIn(slave_) == 0; }));
    toPort("xyz");  // left in the driver: no event loop runs until the clear
    awaitInKernel(3);
    EXPECT_EQ(port->inBufferCount(), 6);

    port->clearInBuffer();
    EXPECT_EQ(port->inBufferCount(), 0);
    EXPECT_EQ(port->input(), "");

    toPort("new");
    ASSERT_TRUE(pumpUntil([&] { return port->inBufferCount() == 3; }));
    EXPECT_EQ(port->input(), "new");
}

TEST_F(PtyPort, RtsOnDeviceWithoutModemLinesIsNoError) {
    auto port = makeTtyCommPort();
    port->setCommPort(5);
    port->setRTSEnable(true);  // kept and applied at open
    CommError err;
    ASSERT_TRUE(port->open(&err)) << err.description;
    EXPECT_TRUE(port->rtsEnable());

    port->setRTSEnable(false);
    EXPECT_FALSE(port->rtsEnable());
    port->setRTSEnable(true);
    port->output("\x02" "05WHO\r\n");
    port->output(std::string(1, '\0'));
    port->setRTSEnable(false);
    EXPECT_TRUE(port->isOpen());
    EXPECT_EQ(fromPort(9), std::string("\x02" "05WHO\r\n") + '\0');
}

TEST_F(PtyPort, ClosedPortIgnoresTrafficCalls) {
    auto port = makeTtyCommPort();
    EXPECT_FALSE(port->isOpen());
    port->output("x");
    port->clearInBuffer();
    port->setRTSEnable(true);
    EXPECT_EQ(port->input(), "");
    EXPECT_EQ(port->inBufferCount(), 0);
    port->close();
    EXPECT_FALSE(port->isOpen());
}

TEST_F(PtyPort, OpenErrors) {
    const std::string regularFile = (home_ / "not-a-tty").string();
    std::ofstream(regularFile) << "x";
    writeCfg("COM5\t" + slavePath_ + "\r\nCOM7\t/nonexistent/ttyZQ\r\nCOM8\t" + regularFile + "\r\n");

    struct Case {
        const char* what;
        int port;
        const char* settings;
        int number;
        std::string text;
    };
    const Case cases[] = {
        {"port 0", 0, "9600,N,8,1", kCommErrInvalidPort, "Invalid Port Number: COM0"},
        {"negative port", -3, "9600,N,8,1", kCommErrInvalidPort, "Invalid Port Number: COM-3"},
        {"mapped device missing", 7, "9600,N,8,1", kCommErrInvalidPort,
         "Invalid Port Number: COM7 (/nonexistent/ttyZQ does not exist)"},
        {"mapped file is no tty", 8, "9600,N,8,1", kCommErrInvalidPort,
         "Invalid Port Number: COM8 (" + regularFile + " is not a serial port)"},
        {"malformed settings", 5, "9600,X,8,1", kCommErrSettings,
         "Invalid property value: settings \"9600,X,8,1\" (parity must be N, E, O, M or S)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto port = makeTtyCommPort();
        port->setCommPort(c.port);
        port->setSettings(c.settings);
        CommError err;
        EXPECT_FALSE(port->open(&err));
        EXPECT_FALSE(port->isOpen());
        EXPECT_EQ(err.number, c.number);
        EXPECT_EQ(err.description, c.text);
    }
    // A refused open leaves the device free.
    EXPECT_TRUE(openPort()->isOpen());
}

TEST_F(PtyPort, FallbackDeviceThatDoesNotExistIsInvalidPort) {
    if (fs::exists("/dev/ttyS98")) GTEST_SKIP() << "/dev/ttyS98 exists here";
    auto port = makeTtyCommPort();
    port->setCommPort(99);
    CommError err;
    EXPECT_FALSE(port->open(&err));
    EXPECT_EQ(err.number, kCommErrInvalidPort);
    EXPECT_EQ(err.description, "Invalid Port Number: COM99 (/dev/ttyS98 does not exist)");
}

TEST_F(PtyPort, SecondOpenOfTheSameDeviceInThisProcessIsPortAlreadyOpen) {
    // COM6 reaches the same device through a symlink.
    const fs::path link = home_ / "ttyLink";
    fs::create_symlink(slavePath_, link);
    writeCfg("COM5\t" + slavePath_ + "\r\nCOM6\t" + link.string() + "\r\n");

    auto first = openPort(5);
    for (int n : {5, 6}) {
        SCOPED_TRACE(n);
        auto other = makeTtyCommPort();
        other->setCommPort(n);
        CommError err;
        EXPECT_FALSE(other->open(&err));
        EXPECT_EQ(err.number, kCommErrPortOpen);
        EXPECT_EQ(err.description, "Port already open");
    }
    CommError again;
    EXPECT_FALSE(first->open(&again));
    EXPECT_EQ(again.number, kCommErrPortOpen);
    EXPECT_TRUE(first->isOpen());  // the refused open left it working
    first->output("ok");
    EXPECT_EQ(fromPort(2), "ok");

    first->close();
    EXPECT_FALSE(first->isOpen());
    auto second = openPort(6);
    EXPECT_TRUE(second->isOpen());
    second.reset();  // the destructor releases the device too
    EXPECT_TRUE(openPort(5)->isOpen());
}

TEST_F(PtyPort, DeviceLockedByAnotherHolderIsPortAlreadyOpen) {
    const int other = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);

    auto port = makeTtyCommPort();
    port->setCommPort(5);
    CommError err;
    EXPECT_FALSE(port->open(&err));
    EXPECT_EQ(err.number, kCommErrPortOpen);
    EXPECT_EQ(err.description, "Port already open");

    ::flock(other, LOCK_UN);
    ::close(other);
    EXPECT_TRUE(port->open(&err)) << err.description;
}

TEST_F(PtyPort, OpenPortKeepsOtherProgramsOutWithExclusiveMode) {
    if (::geteuid() == 0) GTEST_SKIP() << "the superuser passes a tty's exclusive mode";
    auto port = openPort();
    const int other = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    const int e = errno;
    if (other >= 0) ::close(other);
    EXPECT_LT(other, 0);
    EXPECT_EQ(e, EBUSY);
}

TEST_F(PtyPort, DeviceWithoutPermissionIsReportedWithItsNameAndReason) {
    const std::string expected =
        "Cannot open COM5 (" + slavePath_ + "): " + std::generic_category().message(EACCES);
    if (::geteuid() != 0) {
        ASSERT_EQ(::chmod(slavePath_.c_str(), 0), 0);
        auto port = makeTtyCommPort();
        port->setCommPort(5);
        CommError err;
        EXPECT_FALSE(port->open(&err));
        ::chmod(slavePath_.c_str(), 0620);
        EXPECT_EQ(err.number, kCommErrDevice);
        EXPECT_EQ(err.description, expected);
        return;
    }
    // As the superuser, try it in a child process that drops to "nobody".
    fs::permissions(home_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(20);
        if (::access(slavePath_.c_str(), R_OK | W_OK) == 0) ::_exit(21);  // no refusal to test
        auto port = makeTtyCommPort();
        port->setCommPort(5);
        CommError err;
        if (port->open(&err)) ::_exit(1);
        if (err.number != kCommErrDevice) ::_exit(2);
        if (err.description != expected) ::_exit(3);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 20 || WEXITSTATUS(status) == 21)
        GTEST_SKIP() << "cannot make the open fail for lack of permission here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: opened, 2: wrong number, 3: wrong text";
}

TEST_F(PtyPort, HandlerMayCloseOrDestroyThePort) {
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroy" : "close");
        auto port = openPort();
        int events = 0;
        port->setRThreshold(1);
        port->setOnComm([&](int) {
            ++events;
            if (destroy)
                port.reset();
            else
                port->close();
        });
        toPort("abc");
        ASSERT_TRUE(pumpUntil([&] { return events == 1; }));
        toPort("def");
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
        EXPECT_EQ(events, 1);
        EXPECT_EQ(port == nullptr, destroy);
        // The device is free again.
        auto next = openPort();
        EXPECT_TRUE(next->isOpen());
        next.reset();
        port.reset();
        ::tcflush(slave_, TCIFLUSH);
    }
}

TEST_F(PtyPort, HungUpLineDoesNotKeepRaisingTheEvent) {
    auto port = openPort();
    int events = 0;
    port->setRThreshold(1);
    port->setOnComm([&](int) { ++events; });  // leaves the bytes waiting
    toPort("abc");
    ASSERT_TRUE(pumpUntil([&] { return events == 1; }));

    ::close(master_);  // the other end goes away: the device reads as hung up
    master_ = -1;
    for (int i = 0; i < 50; ++i) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // At most the one notification that found the hang-up; a device that
    // stays readable must not call the handler on every loop turn.
    EXPECT_LE(events, 2);
    EXPECT_TRUE(port->isOpen());
    EXPECT_EQ(port->input(), "abc");
}

TEST_F(PtyPort, ReopenAfterCloseWorksAndStartsEmpty) {
    auto port = openPort();
    toPort("old");
    ASSERT_TRUE(pumpUntil([&] { return port->inBufferCount() == 3 && waitingIn(slave_) == 0; }));
    port->close();
    EXPECT_EQ(port->inBufferCount(), 0);
    CommError err;
    ASSERT_TRUE(port->open(&err)) << err.description;
    EXPECT_EQ(port->input(), "");
    toPort("new");
    ASSERT_TRUE(pumpUntil([&] { return port->inBufferCount() == 3; }));
    EXPECT_EQ(port->input(), "new");
}

TEST_F(PtyPort, DevicePathComesFromSerialPortsCfgElseTtyS) {
    writeCfg("COM5\t/dev/pts/77\r\n"
             "junk line\r\n"
             "COMX\t/dev/nothing\r\n"
             "com9  /dev/ttyUSB3  \r\n"
             "COM12\t/dev/ttyACM0");  // last line without an ending
    EXPECT_EQ(commDevicePath(5), "/dev/pts/77");
    EXPECT_EQ(commDevicePath(9), "/dev/ttyUSB3");
    EXPECT_EQ(commDevicePath(12), "/dev/ttyACM0");
    EXPECT_EQ(commDevicePath(1), "/dev/ttyS0");
    EXPECT_EQ(commDevicePath(16), "/dev/ttyS15");
    EXPECT_EQ(commDevicePath(0), "");

    fs::remove(home_ / "CFG" / "SerialPorts.CFG");
    EXPECT_EQ(commDevicePath(5), "/dev/ttyS4");
    EXPECT_EQ(commDevicePath(3), "/dev/ttyS2");
}

}  // namespace
}  // namespace zq
