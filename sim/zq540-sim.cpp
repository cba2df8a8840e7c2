// zq540-sim: serves simulated meters on a pseudo-terminal.
//
//   zq540-sim --home DIR [--meters 1,2,3] [--sum] [--reg ADDR:REG=VALUE]...
//             [--ptn ADDR:PTN:REG=VALUE]... [--fault ADDR:KIND[:PERCENT]]...
//             [--refuse ADDR:REG[=VALUE][,REG[=VALUE]]...[:drop]]...
//             [--late ADDR:TEXT:MS[:TIMES[:SKIP]]]... [--log FILE] [--dump FILE]
//
// Prints the terminal's device path as the first line of standard output,
// names it as COM1 in DIR/CFG/SerialPorts.CFG, and answers requests in real
// time until SIGINT or SIGTERM. With --log, every complete request frame
// seen on the line is appended to FILE as one line: the milliseconds since
// the start, a TAB and the frame from its address to the byte before CR
// (STX, CR, LF left out; other control bytes as \xHH). With --dump, the
// pattern memory of every meter is written to FILE when the program ends:
// a line "P addr pattern count" and the 11 header values (800..810), then
// per segment 1..count a line "S addr pattern segment" and its 21 values
// (820..840), all as signed decimal numbers separated by blanks. Each reply
// held back by --late is told on standard error when its request arrives:
// "zq540-sim: late reply (MS ms) to FRAME", the frame as in the log.
#include "MeterSim.h"
#include "ProgramFolder.h"
#include "TextFile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <string>
#include <string_view>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

// The handler stores to this flag and does nothing else, since little more is allowed inside a
// signal handler. The serving loop in main tests it before each pass, so the log is closed and the
// dump written in normal code after the loop.
volatile std::sig_atomic_t gStop = 0;
void onSignal(int) { gStop = 1; }

const char kUsage[] =
    "usage: zq540-sim --home DIR [--meters 1,2,3] [--sum] [--reg ADDR:REG=VALUE]...\n"
    "                 [--ptn ADDR:PTN:REG=VALUE]... [--fault ADDR:KIND[:PERCENT]]...\n"
    "                 [--refuse ADDR:REG[=VALUE][,REG[=VALUE]]...[:drop]]...\n"
    "                 [--late ADDR:TEXT:MS[:TIMES[:SKIP]]]... [--log FILE] [--dump FILE]\n"
    "  --home DIR     program folder; DIR/CFG/SerialPorts.CFG gets a line naming COM1\n"
    "  --meters LIST  meter addresses 1..99, separated by commas (default 1)\n"
    "  --sum          frames carry the two-digit sum\n"
    "  --reg          sets a register of a meter before serving (VALUE -32768..65535)\n"
    "  --ptn          sets header register REG (800..809) of pattern PTN (1..30) of a\n"
    "                 meter's pattern memory before serving (VALUE -32768..32767)\n"
    "  --fault        KIND silent, ng, badsum, split, delay, garbage or dup;\n"
    "                 PERCENT 1..100 of the requests (default 100)\n"
    "  --refuse       writes naming REG (holding VALUE, when given) are answered\n"
    "                 \"NG,04\" and not carried out; with :drop not answered at all\n"
    "  --late         of the requests to meter ADDR whose frame contains TEXT (e.g.\n"
    "                 DRR,23,0001; no colon), the TIMES (default 1) after the first\n"
    "                 SKIP (default 0) are carried out and answered MS (0..600000)\n"
    "                 ms late; replies to later requests go at their normal time,\n"
    "                 before the late one\n"
    "  --log FILE     appends every request frame received to FILE, one a line\n"
    "  --dump FILE    writes every meter's pattern memory to FILE at the end\n";

// Returns 2 so that main can write "return usage(...)" for a bad command line; failures while
// setting up or serving return 1 instead.
int usage(const std::string& why) {
    std::fprintf(stderr, "zq540-sim: %s\n%s", why.c_str(), kUsage);
    return 2;
}

// The whole text has to be one decimal number within lo..hi. Empty text, "12x", " 5", "+5" and a
// number too large for long all fail. On failure *out keeps its old value, so callers may preset a
// default there.
bool parseInt(std::string_view s, long lo, long hi, long* out) {
    long v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || p != s.data() + s.size() || v < lo || v > hi) return false;
    *out = v;
    return true;
}

// Settings are collected in these structs while the arguments are read and applied after the last
// one, because the list of meters they are checked against may come later on the command line.
struct RegSetting {
    int address, reg, value;
};
struct PtnSetting {
    int address, pattern, reg, value;
};
struct FaultSetting {
    int address;
    zq::SimFault kind;
    int percent;
};

// A request frame as one log line: time, TAB, the frame between STX and CR.
std::string logLine(const zq::SimRequest& r) {
    std::string text;
    // The loop variable is unsigned so that bytes from 0x80 up give a table index of 0..15 in the
    // shift below; a signed char could go negative. Byte 0x05 becomes \x05 and 0xFF becomes \xFF.
    for (unsigned char c : r.frame) {
        if (c == 0x02 || c == '\r' || c == '\n') continue;
        if (c < 0x20 || c >= 0x7F) {
            static const char hex[] = "0123456789ABCDEF";
            text += "\\x";
            text += hex[c >> 4];
            text += hex[c & 15];
        } else {
            text += static_cast<char>(c);
        }
    }
    return std::to_string(r.atMs) + "\t" + text + "\n";
}

// Taken from the steady clock, so setting the system's time neither delays nor hurries replies.
// The value has no meaning by itself; main subtracts its start value t0 from it.
std::int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Raw mode turns off echo, line buffering and CR/LF translation. Without it the terminal could
// send the simulator's replies back to it as input and hold or alter frames that end in CR. The
// attributes belong to the terminal, not to the descriptor, so a client opening the device finds
// them set.
void makeRaw(int fd) {
    termios t{};
    if (tcgetattr(fd, &t) == 0) {
        cfmakeraw(&t);
        cfsetispeed(&t, B9600);
        cfsetospeed(&t, B9600);
        tcsetattr(fd, TCSANOW, &t);
    }
}

// Names the device as COM1, keeping the other lines of the file.
bool writePortMap(const std::string& home, const std::string& device, std::string* error) {
    const std::string cfg = home + "/CFG";
    if (!zq::ensureFolder(cfg)) {
        *error = "cannot create " + cfg;
        return false;
    }
    const std::string path = cfg + "/SerialPorts.CFG";
    std::vector<std::string> lines;
    if (auto old = zq::readLines(path)) {
        for (auto& l : *old) {
            // The tab is part of the prefix so that a line for COM10 or COM11 is kept. Dropping
            // the old COM1 lines first means that repeated runs leave a single one, placed at the
            // top.
            if (l.rfind("COM1\t", 0) == 0 || l == "COM1") continue;
            lines.push_back(l);
        }
    }
    lines.insert(lines.begin(), "COM1\t" + device);
    return zq::writeLinesAtomic(path, lines, error);
}

// The pattern memory of every meter as text (see the head of this file).
bool dumpPatterns(const zq::MeterSim& sim, const std::string& path) {
    // The text is built completely before the file is opened, so the file is written in one go.
    // Patterns and segments are numbered from 1 here, while the segment array starts at 0, hence s
    // - 1 below.
    std::string text;
    for (int a : sim.addresses()) {
        for (int p = 1; p <= zq::kSimPatterns; ++p) {
            const zq::SimPattern pt = sim.pattern(a, p);
            text += "P " + std::to_string(a) + " " + std::to_string(p) + " " + std::to_string(pt.segCount);
            for (auto v : pt.header) text += " " + std::to_string(v);
            text += "\n";
            // The second bound keeps the index inside the segment array even if the stored count
            // is larger than the array; the P line above still shows the count as stored.
            for (int s = 1; s <= pt.segCount && s <= zq::kSimMaxSegments; ++s) {
                text += "S " + std::to_string(a) + " " + std::to_string(p) + " " + std::to_string(s);
                for (auto v : pt.segments[static_cast<std::size_t>(s - 1)]) text += " " + std::to_string(v);
                text += "\n";
            }
        }
    }
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // The file is closed first, whether or not the write was complete. The result of closing
    // counts too, because buffered bytes may reach the disk only then and a full disk would show
    // up at that point.
    return std::fclose(f) == 0 && ok;
}

}  // namespace

// Works in a fixed order: read the arguments, check and apply them to the simulator, open the
// terminal, publish its name, then serve in one thread until a signal sets gStop. Argument errors
// end the program before the terminal, the log or the port map is touched. The dump is written
// last, so it holds what the clients have changed.
int main(int argc, char** argv) {
    std::string home;
    std::vector<int> meters;
    bool sum = false;
    std::vector<RegSetting> regs;
    std::vector<PtnSetting> ptnRegs;
    std::vector<FaultSetting> faults;
    struct RefuseSetting {
        int address;
        int reg;
        // Left empty when the option gives a register without "=VALUE", which is different from
        // asking for the value 0.
        std::optional<int> value;
        bool drop;
    };
    std::vector<RefuseSetting> refusals;
    struct LateSetting {
        int address;
        std::string match;
        int ms;
        int times;
        int skip;
    };
    std::vector<LateSetting> lates;
    std::string logPath;
    std::string dumpPath;

    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        // Moves the argument index on, so that the option's value is not read as an option itself
        // on the next pass. The next argument is taken whatever it looks like, even when it begins
        // with "--".
        auto value = [&](std::string_view* v) {
            if (i + 1 >= argc) return false;
            *v = argv[++i];
            return true;
        };
        std::string_view v;
        if (a == "--home") {
            if (!value(&v) || v.empty()) return usage("--home needs a folder");
            home = std::string(v);
        } else if (a == "--meters") {
            if (!value(&v)) return usage("--meters needs a list");
            // A later --meters replaces the list of an earlier one, whereas options such as --reg
            // add up.
            meters.clear();
            while (true) {
                std::size_t c = v.find(',');
                long n = 0;
                // Without a comma c is npos and substr takes the rest of the text, which is the
                // last address. An empty part, as in "1,,2" or "1,", fails in parseInt and ends in
                // the usage message.
                if (!parseInt(v.substr(0, c), 1, 99, &n)) return usage("bad meter address in --meters");
                if (std::find(meters.begin(), meters.end(), n) != meters.end())
                    return usage("meter address given twice in --meters");
                meters.push_back(static_cast<int>(n));
                if (c == std::string_view::npos) break;
                v.remove_prefix(c + 1);
            }
        } else if (a == "--sum") {
            sum = true;
        } else if (a == "--reg") {
            if (!value(&v)) return usage("--reg needs ADDR:REG=VALUE");
            // For "2:301=125" c is 1 and e is 5, so the register is the e - c - 1 = 3 characters
            // from index 2. The test e < c turns away text with the "=" before the colon, where
            // that length would wrap around.
            std::size_t c = v.find(':'), e = v.find('=');
            long ad = 0, r = 0, val = 0;
            if (c == std::string_view::npos || e == std::string_view::npos || e < c ||
                !parseInt(v.substr(0, c), 1, 99, &ad) || !parseInt(v.substr(c + 1, e - c - 1), 0, 999, &r) ||
                !parseInt(v.substr(e + 1), -32768, 65535, &val))
                return usage("bad --reg " + std::string(v));
            regs.push_back({static_cast<int>(ad), static_cast<int>(r), static_cast<int>(val)});
        } else if (a == "--ptn") {
            if (!value(&v)) return usage("--ptn needs ADDR:PTN:REG=VALUE");
            const std::size_t c1 = v.find(':');
            // A missing first colon is handed on as npos, so the single test of c2 below covers
            // both colons. For "1:3:801=50" c1 is 1, c2 is 3 and e is 7, which gives meter 1,
            // pattern 3, register 801. The range 800..809 also guards the header index computed
            // from the register later.
            const std::size_t c2 = c1 == std::string_view::npos ? c1 : v.find(':', c1 + 1);
            const std::size_t e = v.find('=');
            long ad = 0, pt = 0, r = 0, val = 0;
            if (c2 == std::string_view::npos || e == std::string_view::npos || e < c2 ||
                !parseInt(v.substr(0, c1), 1, 99, &ad) || !parseInt(v.substr(c1 + 1, c2 - c1 - 1), 1, 30, &pt) ||
                !parseInt(v.substr(c2 + 1, e - c2 - 1), 800, 809, &r) || !parseInt(v.substr(e + 1), -32768, 32767, &val))
                return usage("bad --ptn " + std::string(v));
            ptnRegs.push_back({static_cast<int>(ad), static_cast<int>(pt), static_cast<int>(r), static_cast<int>(val)});
        } else if (a == "--fault") {
            if (!value(&v)) return usage("--fault needs ADDR:KIND[:PERCENT]");
            std::size_t c = v.find(':');
            // Without a second colon c2 is npos, the kind runs to the end of the text and pct
            // stays at its preset 100.
            std::size_t c2 = c == std::string_view::npos ? c : v.find(':', c + 1);
            long ad = 0, pct = 100;
            zq::SimFault kind{};
            if (c == std::string_view::npos || !parseInt(v.substr(0, c), 1, 99, &ad) ||
                !zq::simFaultFromName(v.substr(c + 1, c2 == std::string_view::npos ? c2 : c2 - c - 1), &kind) ||
                (c2 != std::string_view::npos && !parseInt(v.substr(c2 + 1), 1, 100, &pct)))
                return usage("bad --fault " + std::string(v));
            faults.push_back({static_cast<int>(ad), kind, static_cast<int>(pct)});
        } else if (a == "--refuse") {
            if (!value(&v)) return usage("--refuse needs ADDR:REG[=VALUE][,...][:drop]");
            std::string_view spec = v;
            bool drop = false;
            // The suffix is cut off before the list is split, so it applies to all registers of
            // this option. "2:300,301=5:drop" gives two refusals for meter 2, register 300 with
            // any value and register 301 with value 5, both left unanswered. "1:drop" is cut to
            // "1", has no colon left and is rejected.
            if (spec.size() > 5 && spec.substr(spec.size() - 5) == ":drop") {
                drop = true;
                spec.remove_suffix(5);
            }
            const std::size_t c = spec.find(':');
            long ad = 0;
            if (c == std::string_view::npos || !parseInt(spec.substr(0, c), 1, 99, &ad))
                return usage("bad --refuse " + std::string(v));
            std::string_view list = spec.substr(c + 1);
            // The bound is <= so that an empty list or a trailing comma still yields one empty
            // item, which parseInt rejects. In "300," the first item ends at 3, i becomes 4, equal
            // to the size, and the empty item is seen. After a last item i is size + 1 and the
            // loop ends. This i hides the argument index of the outer loop and leaves it alone.
            for (std::size_t i = 0; i <= list.size();) {
                std::size_t e = list.find(',', i);
                if (e == std::string_view::npos) e = list.size();
                const std::string_view item = list.substr(i, e - i);
                const std::size_t eq = item.find('=');
                long reg = 0, val = 0;
                if (!parseInt(item.substr(0, eq), 0, 999, &reg) ||
                    (eq != std::string_view::npos && !parseInt(item.substr(eq + 1), -32768, 65535, &val)))
                    return usage("bad --refuse " + std::string(v));
                refusals.push_back({static_cast<int>(ad), static_cast<int>(reg),
                                    eq == std::string_view::npos ? std::nullopt : std::optional<int>(val), drop});
                i = e + 1;
            }
        } else if (a == "--late") {
            if (!value(&v)) return usage("--late needs ADDR:TEXT:MS[:TIMES[:SKIP]]");
            const auto npos = std::string_view::npos;
            const std::size_t c1 = v.find(':');
            // Each missing colon is passed on as npos, so c2 tells whether the required parts are
            // there, and c3 and c4 whether TIMES and SKIP were given. "1:DRR,23,0001:2000:2:1"
            // lets the first matching request through and answers the next two 2000 ms late. The
            // text must not be empty, and a fifth colon fails as part of SKIP.
            const std::size_t c2 = c1 == npos ? c1 : v.find(':', c1 + 1);
            const std::size_t c3 = c2 == npos ? c2 : v.find(':', c2 + 1);
            const std::size_t c4 = c3 == npos ? c3 : v.find(':', c3 + 1);
            long ad = 0, ms = 0, times = 1, skip = 0;
            if (c2 == npos || c2 == c1 + 1 || !parseInt(v.substr(0, c1), 1, 99, &ad) ||
                !parseInt(v.substr(c2 + 1, c3 == npos ? c3 : c3 - c2 - 1), 0, 600000, &ms) ||
                (c3 != npos && !parseInt(v.substr(c3 + 1, c4 == npos ? c4 : c4 - c3 - 1), 1, 1000000, &times)) ||
                (c4 != npos && !parseInt(v.substr(c4 + 1), 0, 1000000, &skip)))
                return usage("bad --late " + std::string(v));
            lates.push_back({static_cast<int>(ad), std::string(v.substr(c1 + 1, c2 - c1 - 1)), static_cast<int>(ms),
                             static_cast<int>(times), static_cast<int>(skip)});
        } else if (a == "--log") {
            if (!value(&v) || v.empty()) return usage("--log needs a file");
            logPath = std::string(v);
        } else if (a == "--dump") {
            if (!value(&v) || v.empty()) return usage("--dump needs a file");
            dumpPath = std::string(v);
        } else if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else {
            return usage("unknown argument " + std::string(a));
        }
    }
    if (home.empty()) return usage("--home is required");
    if (meters.empty()) meters.push_back(1);
    // These checks wait until the arguments are all read, so --reg may stand before the --meters
    // that names its meter.
    for (const auto& r : regs)
        if (std::find(meters.begin(), meters.end(), r.address) == meters.end())
            return usage("--reg names meter " + std::to_string(r.address) + ", which is not served");
    for (const auto& r : ptnRegs)
        if (std::find(meters.begin(), meters.end(), r.address) == meters.end())
            return usage("--ptn names meter " + std::to_string(r.address) + ", which is not served");
    for (const auto& f : faults)
        if (std::find(meters.begin(), meters.end(), f.address) == meters.end())
            return usage("--fault names meter " + std::to_string(f.address) + ", which is not served");

    zq::MeterSim sim;
    sim.setChecksum(sum);
    // Meters are added before any setting that addresses them is applied.
    for (int m : meters) sim.addMeter(m);
    for (const auto& r : regs) sim.setReg(r.address, r.reg, r.value);
    for (const auto& r : ptnRegs) {
        // The pattern is fetched, changed in one header value and stored again, so several --ptn
        // options for the same pattern build on each other. Register 801 goes to header index 1.
        zq::SimPattern pt = sim.pattern(r.address, r.pattern);
        pt.header[static_cast<std::size_t>(r.reg - 800)] = static_cast<std::int16_t>(r.value);
        sim.setPattern(r.address, r.pattern, pt);
    }
    for (const auto& f : faults) sim.setFault(f.address, f.kind, f.percent);
    for (const auto& r : refusals) {
        if (std::find(meters.begin(), meters.end(), r.address) == meters.end())
            return usage("--refuse names meter " + std::to_string(r.address) + ", which is not served");
        sim.refuseWrites(r.address, r.reg, r.value, r.drop);
    }
    for (const auto& l : lates) {
        if (std::find(meters.begin(), meters.end(), l.address) == meters.end())
            return usage("--late names meter " + std::to_string(l.address) + ", which is not served");
        sim.lateReply(l.address, l.match, l.ms, l.times, l.skip);
    }

    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    // Access has to be granted and the terminal unlocked before its device side can be opened
    // further down.
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        std::fprintf(stderr, "zq540-sim: cannot open a pseudo-terminal: %s\n", std::strerror(errno));
        return 1;
    }
    const char* name = ptsname(master);
    if (!name) {
        std::fprintf(stderr, "zq540-sim: no device name for the pseudo-terminal\n");
        return 1;
    }
    // Copied at once, because ptsname returns a buffer of its own that a later call may overwrite.
    const std::string device = name;
    // Our own handle on the device keeps the line up while no client has it
    // open, so a client can close and reopen it at will.
    const int keep = open(device.c_str(), O_RDWR | O_NOCTTY);
    if (keep < 0) {
        std::fprintf(stderr, "zq540-sim: cannot open %s: %s\n", device.c_str(), std::strerror(errno));
        return 1;
    }
    makeRaw(keep);
    // With a master that does not block, a client that stops reading cannot stall the loop: a
    // write to a full terminal returns at once and the bytes stay in out.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);

    std::FILE* logFile = nullptr;
    if (!logPath.empty()) {
        // Opened for appending, so the lines of earlier runs stay. The times start again near 0
        // with each run.
        logFile = std::fopen(logPath.c_str(), "a");
        if (!logFile) {
            std::fprintf(stderr, "zq540-sim: cannot open %s: %s\n", logPath.c_str(), std::strerror(errno));
            return 1;
        }
    }

    std::string error;
    // Done before the device path is printed, so a program that waits for that line finds COM1
    // already in the map.
    if (!writePortMap(home, device, &error)) {
        std::fprintf(stderr, "zq540-sim: %s\n", error.c_str());
        return 1;
    }

    // Signals are blocked except while waiting in ppoll, so none is missed.
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);
    sigset_t block, waitMask;
    sigemptyset(&block);
    sigaddset(&block, SIGINT);
    sigaddset(&block, SIGTERM);
    sigprocmask(SIG_BLOCK, &block, &waitMask);
    // waitMask received the mask that was in force before the block. Both signals are taken out of
    // it in case the parent process had them blocked, since otherwise ppoll would not let them in
    // and the program could not be stopped by them.
    sigdelset(&waitMask, SIGINT);
    sigdelset(&waitMask, SIGTERM);

    std::printf("%s\n", device.c_str());
    // Standard output is fully buffered when it goes to a pipe; without the flush a program
    // waiting for the device path would not get it while the simulator runs.
    std::fflush(stdout);

    const std::int64_t t0 = nowMs();
    // Simulator time is counted from t0, so it starts at 0 and runs on the same scale as the due
    // times of the chunks and the times in the log.
    sim.advanceTo(0);
    std::deque<zq::SimChunk> pending;  // reply chunks in time order
    std::string out;                   // bytes due but not yet taken by the terminal
    char buf[4096];

    while (!gStop) {
        std::int64_t now = nowMs() - t0;
        sim.advanceTo(now);
        // Chunks that are due move to out in order, and stopping at the first one not yet due is
        // enough because pending is kept sorted by time.
        while (!pending.empty() && pending.front().atMs <= now) {
            out += pending.front().bytes;
            pending.pop_front();
        }
        if (!out.empty()) {
            ssize_t n = write(master, out.data(), out.size());
            // The terminal may take only part of the bytes. What it took is removed and the rest
            // is tried again on the next pass, ahead of chunks that fall due later.
            if (n > 0) out.erase(0, static_cast<std::size_t>(n));
        }

        // The wait is at most 100 ms, so simulated time moves on even when the line is quiet. With
        // a chunk due at 1250 and now at 1190 it is 60 ms; an overdue chunk gives 0. Bytes the
        // terminal has not taken shorten it to 10 ms, since ppoll watches for input and would not
        // report that there is room again.
        std::int64_t wait = 100;
        if (!pending.empty()) wait = std::clamp<std::int64_t>(pending.front().atMs - now, 0, 100);
        if (!out.empty()) wait = std::min<std::int64_t>(wait, 10);
        pollfd p{master, POLLIN, 0};
        timespec ts{static_cast<time_t>(wait / 1000), static_cast<long>(wait % 1000) * 1000000L};
        int r = ppoll(&p, 1, &ts, &waitMask);
        if (r < 0) {
            // A signal ends the wait with EINTR, and going back to the loop condition lets gStop
            // take effect.
            if (errno == EINTR) continue;
            std::fprintf(stderr, "zq540-sim: poll: %s\n", std::strerror(errno));
            return 1;
        }
        if (r > 0 && (p.revents & POLLIN)) {
            ssize_t n = read(master, buf, sizeof buf);
            if (n > 0) {
                // The time is read again because ppoll may have waited up to 100 ms since the last
                // reading; the old value would date the request, and so its reply, too early.
                now = nowMs() - t0;
                for (auto& c : sim.receive(now, std::string_view(buf, static_cast<std::size_t>(n))))
                    pending.push_back(std::move(c));
                // A new reply can be due before one already queued: with a late reply waiting for
                // 5000, a chunk due at 1200 has to go in front. The sort is stable, so chunks with
                // equal times keep the order in which they were produced.
                std::stable_sort(pending.begin(), pending.end(),
                                 [](const zq::SimChunk& a, const zq::SimChunk& b) { return a.atMs < b.atMs; });
                for (const auto& rq : sim.requestLog()) {
                    if (logFile) std::fputs(logLine(rq).c_str(), logFile);
                    // Zero counts as late too, because --late accepts 0 ms.
                    if (rq.lateMs >= 0) {
                        std::string line = logLine(rq);
                        // Drops the time and the tab. The first tab is the separator, as logLine
                        // writes a tab inside a frame as \x09. The line keeps its own line end, so
                        // the format below adds none.
                        line = line.substr(line.find('\t') + 1);
                        std::fprintf(stderr, "zq540-sim: late reply (%d ms) to %s", rq.lateMs, line.c_str());
                    }
                }
                // Flushed after each batch, so the log can be followed while the simulator runs.
                // The request log is then emptied, otherwise the same frames would be written and
                // reported again after the next read.
                if (logFile) std::fflush(logFile);
                sim.clearRequestLog();
            }
        } else if (r > 0 && (p.revents & (POLLHUP | POLLERR))) {
            // Cannot happen while our own handle is open; avoid spinning if it does.
            usleep(10000);
        }
    }
    if (logFile) std::fclose(logFile);
    if (!dumpPath.empty() && !dumpPatterns(sim, dumpPath)) {
        std::fprintf(stderr, "zq540-sim: cannot write %s: %s\n", dumpPath.c_str(), std::strerror(errno));
        return 1;
    }
    close(keep);
    close(master);
    return 0;
}
