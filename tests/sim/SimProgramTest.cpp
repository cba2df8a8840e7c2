// The real zq540-sim program: device path on stdout, the port map file, a
// WHO answered over the pseudo-terminal, a clean exit on SIGTERM, and the
// refusal of bad arguments.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the child
// inherits the test's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Nothing is released automatically: the test that spawns a child must reap it through waitExit()
// and close both descriptors.
struct Child {
    pid_t pid = -1;
    int out = -1;  // its stdout
    int err = -1;  // its stderr
};

// Starts the simulator with its stdout and stderr on two pipes and returns the read ends. The
// checks are EXPECT because the ASSERT macros cannot be used in a function that returns a value.
Child spawn(const std::vector<std::string>& args) {
    int o[2], e[2];
    EXPECT_EQ(pipe(o), 0);
    EXPECT_EQ(pipe(e), 0);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, o[1], 1);
    posix_spawn_file_actions_adddup2(&fa, e[1], 2);
    posix_spawn_file_actions_addclose(&fa, o[0]);
    posix_spawn_file_actions_addclose(&fa, e[0]);
    std::vector<char*> argv;
    std::string prog = ZQ540_SIM_PATH;
    argv.push_back(prog.data());
    // posix_spawn takes pointers to non-const characters, so the arguments are copied. The copy
    // and prog must stay alive and unchanged until the call returns, since argv points into them.
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    Child c;
    // The call returns an error number directly, with 0 for success, and does not report through
    // errno.
    EXPECT_EQ(posix_spawn(&c.pid, prog.c_str(), &fa, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    // The parent must give up its write ends, or a read would never see end of file after the
    // child exits.
    close(o[1]);
    close(e[1]);
    c.out = o[0];
    c.err = e[0];
    return c;
}

// Reads from fd until `stop` is in the text or the time is up.
std::string readUntil(int fd, const std::string& stop, int timeoutMs) {
    // On timeout, end of file or error the text so far is returned, so callers compare the
    // content. Reads take up to 256 bytes, so text after the stop string can be included too.
    std::string s;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (s.find(stop) == std::string::npos) {
        // The remaining time is worked out anew for each poll, so input that trickles in cannot
        // stretch the deadline.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
        if (left <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0) break;
        char buf[256];
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        s.append(buf, static_cast<std::size_t>(n));
    }
    return s;
}

// Polls every 10 ms, so 5000 ms gives 500 tries. Death by signal n is returned as 128 + n, for
// example 143 for SIGTERM, which keeps it apart from a clean exit with 0.
int waitExit(pid_t pid, int timeoutMs) {
    for (int i = 0; i < timeoutMs / 10; ++i) {
        int st = 0;
        if (waitpid(pid, &st, WNOHANG) == pid) return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        usleep(10000);
    }
    // A child that overstays is killed and reaped, so it does not outlive the test; -1 cannot be
    // mistaken for an exit code.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

int openRaw(const std::string& dev) {
    // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test
    // process.
    int fd = open(dev.c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0) return -1;
    termios t{};
    tcgetattr(fd, &t);
    // Raw mode turns off echo, line buffering and CR/LF translation, which would otherwise alter
    // the frames.
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
    return fd;
}

// The destructor also runs when an ASSERT leaves the test early, so the directory is removed on
// failure as well.
struct TempHome {
    fs::path dir;
    TempHome() {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array.
        char tmpl[] = "/tmp/zq540-sim-test-XXXXXX";
        dir = mkdtemp(tmpl);
    }
    ~TempHome() { fs::remove_all(dir); }
};

std::string fileText(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

}  // namespace

TEST(SimProgram, AnswersWhoOnItsTerminalAndStopsOnSigterm) {
    TempHome home;
    // An existing map keeps its other ports.
    fs::create_directories(home.dir / "CFG");
    // The temporary stream is closed at the end of the statement, so the map is on disk before the
    // child starts.
    std::ofstream(home.dir / "CFG/SerialPorts.CFG") << "COM2\t/dev/ttyUSB0\r\nCOM1\t/dev/old\r\n";

    Child c = spawn({"--home", home.dir.string(), "--meters", "3,7", "--reg", "7:614=2", "--ptn", "7:2:806=-3"});
    // The line gives the device path and also tells that the program is ready to be addressed.
    std::string line = readUntil(c.out, "\n", 5000);
    ASSERT_FALSE(line.empty()) << readUntil(c.err, "\n", 100);
    ASSERT_EQ(line.back(), '\n');
    const std::string dev = line.substr(0, line.size() - 1);
    EXPECT_EQ(dev.rfind("/dev/pts/", 0), 0u) << dev;

    // The stale COM1 entry is replaced by the new device, COM2 is kept, and COM1 now comes first.
    EXPECT_EQ(fileText(home.dir / "CFG/SerialPorts.CFG"), "COM1\t" + dev + "\r\nCOM2\t/dev/ttyUSB0\r\n");

    int fd = openRaw(dev);
    ASSERT_GE(fd, 0);
    const std::string who = std::string("\x02") + "07WHO\r\n";
    ASSERT_EQ(write(fd, who.data(), who.size()), static_cast<ssize_t>(who.size()));
    ASSERT_EQ(write(fd, "\0", 1), 1);
    EXPECT_EQ(readUntil(fd, "\n", 3000), std::string("\x02") + "07WHO,OK,ZQ540-0000,000\r\n");

    // A register set on the command line, asked in the same session.
    const std::string drr = std::string("\x02") + "07DRR,01,0614\r\n";
    ASSERT_EQ(write(fd, drr.data(), drr.size()), static_cast<ssize_t>(drr.size()));
    EXPECT_EQ(readUntil(fd, "\n", 3000), std::string("\x02") + "07DRR,OK,0002\r\n");

    // A pattern header register set on the command line: load pattern 2's
    // header and read END.SEG (806).
    const std::string load = std::string("\x02") + "07DWR,03,0700,0002,0702,0000,0703,0002\r\n";
    ASSERT_EQ(write(fd, load.data(), load.size()), static_cast<ssize_t>(load.size()));
    // Nine characters are STX plus the eight of "07DWR,OK"; what follows them is not checked.
    EXPECT_EQ(readUntil(fd, "\n", 3000).substr(0, 9), std::string("\x02") + "07DWR,OK");
    const std::string endseg = std::string("\x02") + "07DRR,01,0806\r\n";
    ASSERT_EQ(write(fd, endseg.data(), endseg.size()), static_cast<ssize_t>(endseg.size()));
    // The -3 from the command line comes back as 16-bit two's complement: 65536 - 3 = 65533 =
    // FFFD.
    EXPECT_EQ(readUntil(fd, "\n", 3000), std::string("\x02") + "07DRR,OK,FFFD\r\n");
    close(fd);

    // The device can be opened again after the client let it go.
    fd = openRaw(dev);
    ASSERT_GE(fd, 0);
    const std::string who3 = std::string("\x02") + "03WHO\r\n";
    ASSERT_EQ(write(fd, who3.data(), who3.size()), static_cast<ssize_t>(who3.size()));
    EXPECT_EQ(readUntil(fd, "\n", 3000), std::string("\x02") + "03WHO,OK,ZQ540-0000,000\r\n");
    close(fd);

    kill(c.pid, SIGTERM);
    EXPECT_EQ(waitExit(c.pid, 5000), 0);
    close(c.out);
    close(c.err);
}

TEST(SimProgram, SumAndFaultOptions) {
    TempHome home;
    Child c = spawn({"--home", home.dir.string(), "--sum", "--fault", "1:ng:100"});
    std::string line = readUntil(c.out, "\n", 5000);
    ASSERT_FALSE(line.empty());
    int fd = openRaw(line.substr(0, line.size() - 1));
    ASSERT_GE(fd, 0);
    // The sum starts after the STX and only its low byte is sent, so 14F becomes 4F.
    const std::string who = std::string("\x02") + "01WHO" + "4F" + "\r\n";  // 30+31+57+48+4F = 14F
    ASSERT_EQ(write(fd, who.data(), who.size()), static_cast<ssize_t>(who.size()));
    // 14F+2C+4E+47+2C+30+34 = 2A0
    EXPECT_EQ(readUntil(fd, "\n", 3000), std::string("\x02") + "01WHO,NG,04A0\r\n");
    close(fd);
    kill(c.pid, SIGINT);
    EXPECT_EQ(waitExit(c.pid, 5000), 0);
    close(c.out);
    close(c.err);
}

// --late: the picked request's reply comes after the reply to the request
// sent after it, and the strike is told on standard error.
TEST(SimProgram, LateOptionHoldsOneReplyBack) {
    TempHome home;
    // The second rule picks the third WHO (the first two pass).
    Child c = spawn({"--home", home.dir.string(), "--late", "1:DRR,01,0614:800", "--late", "1:WHO:500:1:2"});
    std::string line = readUntil(c.out, "\n", 5000);
    ASSERT_FALSE(line.empty());
    int fd = openRaw(line.substr(0, line.size() - 1));
    ASSERT_GE(fd, 0);
    const std::string drr = std::string("\x02") + "01DRR,01,0614\r\n";
    const std::string who = std::string("\x02") + "01WHO\r\n";
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(write(fd, drr.data(), drr.size()), static_cast<ssize_t>(drr.size()));
    usleep(100000);
    ASSERT_EQ(write(fd, who.data(), who.size()), static_cast<ssize_t>(who.size()));
    // Stopping at the DRR answer collects both replies in their order of arrival: the WHO is sent
    // 100 ms later but answered first.
    const std::string both = readUntil(fd, "DRR,OK,0001\r\n", 3000);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_EQ(both, std::string("\x02") + "01WHO,OK,ZQ540-0000,000\r\n" + "\x02" + "01DRR,OK,0001\r\n");
    // The bound is 20 ms below the 800 ms delay to leave room for timer inaccuracy.
    EXPECT_GE(took.count(), 780);
    // Only once: the same request again is answered at once.
    ASSERT_EQ(write(fd, drr.data(), drr.size()), static_cast<ssize_t>(drr.size()));
    // The 400 ms limit is half the delay, so a reply held back a second time would miss it.
    EXPECT_EQ(readUntil(fd, "\n", 400), std::string("\x02") + "01DRR,OK,0001\r\n");
    ASSERT_EQ(write(fd, who.data(), who.size()), static_cast<ssize_t>(who.size()));
    EXPECT_EQ(readUntil(fd, "\n", 400), std::string("\x02") + "01WHO,OK,ZQ540-0000,000\r\n");
    ASSERT_EQ(write(fd, who.data(), who.size()), static_cast<ssize_t>(who.size()));
    // This is the third WHO of the session. 300 ms is less than its 500 ms delay, and the next
    // read covers the rest.
    EXPECT_EQ(readUntil(fd, "\n", 300), "") << "the third WHO is held back";
    EXPECT_EQ(readUntil(fd, "\n", 1000), std::string("\x02") + "01WHO,OK,ZQ540-0000,000\r\n");
    close(fd);
    // The first message ends in "0614", so only the second one can end the read.
    const std::string err = readUntil(c.err, "WHO\n", 1000);
    EXPECT_EQ(err, "zq540-sim: late reply (800 ms) to 01DRR,01,0614\nzq540-sim: late reply (500 ms) to 01WHO\n");
    kill(c.pid, SIGTERM);
    EXPECT_EQ(waitExit(c.pid, 5000), 0);
    close(c.out);
    close(c.err);
}

TEST(SimProgram, RefusesBadArguments) {
    TempHome home;
    const std::string h = home.dir.string();
    // Apart from the first and last cases, each has a valid --home, so the refusal must come from
    // the option after it. 70000 does not fit in 16 bits, and 40000 does not fit in signed 16
    // bits.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--home", h, "--meters", "0"},
        {"--home", h, "--meters", "1,100"},
        {"--home", h, "--meters", "1,1"},
        {"--home", h, "--meters", "1,x"},
        {"--home", h, "--reg", "1:1000=5"},
        {"--home", h, "--reg", "1:614"},
        {"--home", h, "--reg", "2:614=1"},  // meter 2 is not served
        {"--home", h, "--reg", "1:614=70000"},
        {"--home", h, "--ptn", "1:2:810=5"},   // the sum is the meter's own
        {"--home", h, "--ptn", "1:31:806=5"},
        {"--home", h, "--ptn", "1:2:806"},
        {"--home", h, "--ptn", "2:2:806=1"},   // meter 2 is not served
        {"--home", h, "--ptn", "1:2:806=40000"},
        {"--home", h, "--fault", "1:loud"},
        {"--home", h, "--fault", "1:ng:0"},
        {"--home", h, "--fault", "1:ng:101"},
        {"--home", h, "--late", "1:DRR,23,0001"},
        {"--home", h, "--late", "1::500"},
        {"--home", h, "--late", "1:DRR:x"},
        {"--home", h, "--late", "1:DRR:700000"},
        {"--home", h, "--late", "1:DRR:500:0"},
        {"--home", h, "--late", "1:DRR:500:1:-1"},
        {"--home", h, "--late", "1:DRR:500:1:2:3"},
        {"--home", h, "--late", "2:DRR:500"},  // meter 2 is not served
        {"--home", h, "--bogus"},
        {"--home"},
    };
    for (const auto& args : cases) {
        std::string shown;
        for (const auto& a : args) shown += a + " ";
        Child c = spawn(args);
        std::string err = readUntil(c.err, "usage:", 3000);
        // A program that wrongly accepts its arguments keeps running, is killed after 3 seconds
        // and shows up here as -1 instead of 2.
        EXPECT_EQ(waitExit(c.pid, 3000), 2) << shown;
        EXPECT_NE(err.find("usage: zq540-sim"), std::string::npos) << shown;
        EXPECT_EQ(readUntil(c.out, "\n", 10), "") << shown;
        close(c.out);
        close(c.err);
    }
    // Arguments must be refused before the port map is written, so none of the cases may leave a
    // CFG directory.
    EXPECT_FALSE(fs::exists(home.dir / "CFG"));
}
