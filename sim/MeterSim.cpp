/*
 * Simulates addressed process meters that share one serial line, driven by the caller's clock in
 * milliseconds. receive() brings the process model up to the given time and gathers bytes into
 * frames; onFrame() checks address and sum, may choose a late reply or a fault, lets handle() read
 * or write registers, and queues timed chunks. A meter's registers tie the halves together:
 * applyWrite() turns writes into actions, and refreshLive() copies the model's state back into
 * registers. Random choices come from seeded streams held by each meter, so equal seeds and inputs
 * repeat the same run.
 */
#include "MeterSim.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace zq {

namespace {

constexpr char kStx = 0x02;
constexpr char kCr = 0x0D;
constexpr char kLf = 0x0A;
constexpr std::size_t kMaxFrame = 1200;  // longer than any valid request
// Normal step of the process model; time shorter than this waits for a later advance().
constexpr std::int64_t kStepMs = 100;
constexpr double kAmbient = 25.0;
constexpr double kLagMs = 8000.0;        // PV time constant
constexpr int kAutoTuneMs = 20000;

// Indexed by the numeric value of SimFault in both directions, so the order here must follow the
// enumerators.
const char* const kFaultNames[kSimFaultKinds] = {"silent", "ng", "badsum", "split", "delay", "garbage", "dup"};

// Decides which registers a request may name. A block read fails as a whole if it touches a gap:
// three registers from 1 include 3, which is not listed, so handle() answers NG 03.
bool knownTable(int r) {
    auto in = [r](int a, int b) { return r >= a && r <= b; };
    return in(1, 2) || in(4, 8) || in(13, 15) || in(17, 29) ||              // process block
           in(100, 109) || in(200, 215) || r == 219 ||                         // control, inner signals
           in(300, 306) || in(310, 318) || in(320, 328) || in(330, 337) || in(340, 348) ||
           in(400, 412) || in(420, 429) ||                                     // alarms, user outputs
           in(500, 502) || in(510, 516) || in(520, 529) ||                     // transfer, comm, lock
           in(600, 608) || in(610, 621) ||                                     // output, input
           r == 700 || in(702, 704) ||                                         // pattern handshake
           in(800, 810) || in(820, 840) || in(901, 930);                       // pattern data
}

// Advances the state it is given and returns a mixed copy, so each call moves that stream on by
// one draw. Callers must pass the stored state, not a copy, or they get the same number again.
std::uint64_t splitmix(std::uint64_t& s) {
    std::uint64_t z = (s += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// Uses the low four bits only, so callers can pass a larger number: hexDigit(0x4F) gives F and
// hexDigit(0x10) wraps to 0.
char hexDigit(int v) { return "0123456789ABCDEF"[v & 15]; }

std::string hex4(std::uint16_t v) {
    std::string s(4, '0');
    for (int i = 3; i >= 0; --i) {
        s[i] = hexDigit(v);
        v >>= 4;
    }
    return s;
}

// How a receiver that reads any other character as 0 sees a sum digit.
int lenientHexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

// Lower-case letters count as invalid, so a request with a sum or value in lower case is not
// accepted.
int upperHexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool allDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Has no checks of its own: callers first make sure the text is all digits and short enough for an
// int.
int digitsValue(std::string_view s) {
    int v = 0;
    for (char c : s) v = v * 10 + (c - '0');
    return v;
}

// Four uppercase hex digits, else -1.
long hexField(std::string_view s) {
    if (s.size() != 4) return -1;
    long v = 0;
    for (char c : s) {
        int d = upperHexValue(c);
        if (d < 0) return -1;
        v = v * 16 + d;
    }
    return v;
}

// Adds the bytes and keeps the low eight bits. For 01WHO the total is 335, which leaves 79, sent
// as 4F.
int sumOf(std::string_view bytes) {
    unsigned s = 0;
    for (unsigned char c : bytes) s += c;
    return static_cast<int>(s & 0xFF);
}

// Keeps the low 16 bits and reads them as signed, so 40000 becomes -25536.
std::int16_t s16(long v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(v & 0xFFFF)); }

// Rates other than the four listed get code 4, the code of the default 9600.
int baudCode(int baud) {
    switch (baud) {
    case 600: return 0;
    case 1200: return 1;
    case 2400: return 2;
    case 4800: return 3;
    default: return 4;
    }
}

// A cleared pattern still repeats once and links to pattern 1; its sum is not filled in, so
// callers run storeHeaderSum() afterwards.
SimPattern emptyPattern() {
    SimPattern p;
    p.header[2] = 1;  // REPEAT
    p.header[9] = 1;  // LINK.PT
    return p;
}

}  // namespace

const char* simFaultName(SimFault kind) {
    int i = static_cast<int>(kind);
    return (i >= 0 && i < kSimFaultKinds) ? kFaultNames[i] : "";
}

bool simFaultFromName(std::string_view name, SimFault* kind) {
    for (int i = 0; i < kSimFaultKinds; ++i) {
        if (name == kFaultNames[i]) {
            if (kind) *kind = static_cast<SimFault>(i);
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------

enum class RunState { Reset, Fix, Program, Hold };

// Everything one meter remembers: its registers, its stored patterns, the process model, and the
// test rules and counts. ptn and seg count from 1, with 0 meaning that no program is active; while
// run is Program or Hold both must be valid, because refreshLive() indexes the patterns with them.
struct Meter {
    int address = 0;
    std::array<std::uint16_t, 1000> regs{};
    std::string model = "ZQ540-0000";
    std::string option = "00";
    std::array<SimPattern, kSimPatterns> patterns;

    // process model, in engineering units
    double pv = kAmbient;
    double sv = 0;
    double mv = 0;  // tenths of a percent
    RunState run = RunState::Reset;
    bool manual = false;
    int atLeftMs = 0;
    int ptn = 0;
    int seg = 0;
    // Passes still to come after the current one.
    int repeatsLeft = 0;
    std::int64_t segElapsedMs = 0;
    // Set value at which the current segment's ramp begins.
    double segStartSv = 0;

    // Chance in percent of each fault kind, indexed like kFaultNames.
    std::array<int, kSimFaultKinds> faultPct{};
    std::array<long, kSimFaultKinds> injected{};
    // A rule that makes writes to reg fail, for one value or, without a value, for all of them.
    // With drop set the request gets no reply at all instead of NG 04.
    struct Refusal {
        int reg = 0;
        std::optional<int> value;
        bool drop = false;
    };
    std::vector<Refusal> refusals;
    // Delays the replies to some of the requests whose frame contains match: the first skip
    // matches are left alone, the next times are held back. With skip 1 and times 2 these are the
    // second and third.
    struct Late {
        std::string match;
        int ms = 0;
        long skip = 0;
        long times = 0;
        long seen = 0;  // requests that matched so far
    };
    std::vector<Late> late;
    long lateStrikes = 0;
    // Faults and turnaround times draw from separate streams, so switching a fault on does not
    // shift the sequence of turnaround times.
    std::uint64_t faultRng = 0;
    std::uint64_t turnRng = 0;
    MeterSim::Counters counters;

    // Registers are stored as raw 16-bit words; r() reads them as signed, so 0xFFFF comes back as
    // -1, and set() keeps the low 16 bits of what it gets.
    int r(int reg) const { return static_cast<std::int16_t>(regs[reg]); }
    void set(int reg, long v) { regs[reg] = static_cast<std::uint16_t>(v & 0xFFFF); }
};

// Line settings and input state shared by all the meters, plus the meters themselves by address.
// The line has one receive buffer and one busy time, since the meters sit on the same wire.
struct MeterSim::Impl {
    std::map<int, Meter> meters;
    bool sums = false;
    int baud = 9600;
    // Bits per byte on the line, kept as a double because 1.5 stop bits are allowed.
    double bits = 10;
    int turnMin = 5;
    int turnMax = 20;
    int maxCount = 32;
    // Zero sends a reply in one piece; otherwise fault-free replies are cut into pieces of this
    // many bytes.
    int chunkSize = 0;
    std::uint64_t seed = 1;
    int delayMs = 700;
    int splitGapMs = 300;

    std::string rx;
    bool inFrame = false;
    bool started = false;
    // Time the model has reached; it can lag behind the caller's clock by less than one step.
    std::int64_t modelMs = 0;
    std::int64_t lineFreeUs = 0;  // end of the last reply on the line
    std::vector<SimRequest> log;
    // Frames with a readable address that no meter here holds.
    long foreign = 0;

    Meter* meter(int a) {
        auto it = meters.find(a);
        return it == meters.end() ? nullptr : &it->second;
    }
    const Meter* meter(int a) const {
        auto it = meters.find(a);
        return it == meters.end() ? nullptr : &it->second;
    }

    // Mixes the address into the seed so that meters behave differently under one seed. A meter's
    // streams do not depend on which others exist. The address must be set first.
    void seedMeter(Meter& m) const {
        m.faultRng = seed ^ (static_cast<std::uint64_t>(m.address) * 0xD1B54A32D192ED03ULL);
        m.turnRng = (seed + 0x5851F42D4C957F2DULL) ^ (static_cast<std::uint64_t>(m.address) * 0x8CB92BA72F3D8DD7ULL);
    }

    // Time n bytes take on the line, rounded up to whole microseconds. Twelve bytes of 10 bits at
    // 9600 baud take 12500.
    std::int64_t lineUs(std::size_t n) const {
        return static_cast<std::int64_t>(std::ceil(static_cast<double>(n) * bits * 1e6 / baud));
    }

    // --- registers ------------------------------------------------------
    void defaults(Meter& m);
    void syncCount(Meter& m, int p);
    void storeHeaderSum(SimPattern& pt);
    void storeSegmentSums(SimPattern& pt, int p, int s);
    void applyWrite(Meter& m, int reg, long value);
    void patternCommand(Meter& m, int cmd);

    // --- process --------------------------------------------------------
    double scale(const Meter& m) const {
        // Register 614 holds the number of decimals, so with 1 a raw 250 means 25.0. The clamp
        // keeps a wild register value from giving an absurd factor.
        int dp = std::clamp(m.r(614), 0, 3);
        return std::pow(10.0, dp);
    }
    // Segment times count seconds when register 107 is 1, and minutes otherwise.
    std::int64_t unitMs(const Meter& m) const { return m.r(107) == 1 ? 1000 : 60000; }
    int lastSegment(const Meter& m) const;
    double segmentSv(const Meter& m, int s) const;
    std::int64_t segmentMs(const Meter& m, int s) const;
    bool startProgram(Meter& m, int p);
    void nextSegment(Meter& m);
    void endProgram(Meter& m);
    void runCommand(Meter& m, int value);
    void step(Meter& m, std::int64_t dt);
    void refreshLive(Meter& m);
    void advance(std::int64_t now);

    // --- frames ---------------------------------------------------------
    std::string frameOut(int address, std::string_view cmd, std::string_view payload) const;
    std::string handle(Meter& m, std::string_view cmd, std::string_view body, bool* ok);
    void onFrame(std::int64_t now, const std::string& frame, std::vector<SimChunk>& out);
    int rollFault(Meter& m);
    std::string garble(Meter& m, std::size_t length) const;
    void emit(std::int64_t now, Meter& m, const std::string& reply, int fault, std::vector<SimChunk>& out);
    void emitLate(std::int64_t now, const Meter& m, const std::string& reply, int lateMs,
                  std::vector<SimChunk>& out) const;
};

// --- registers --------------------------------------------------------------

void MeterSim::Impl::defaults(Meter& m) {
    // Everything starts from zero, so the lines below list just the registers that differ.
    m.regs.fill(0);
    m.set(100, 1);     // CMPT start pattern
    m.set(101, 4);     // COMOP: reset
    m.set(107, 1);     // TMU: minutes and seconds
    m.set(219, 1);     // ENDTIME: MM:SS
    m.set(300, 1);     // SVNO
    m.set(301, 500);   // SV1..SV4: 50.0, 100.0, 150.0, 200.0
    m.set(302, 1000);
    m.set(303, 1500);
    m.set(304, 2000);
    for (int base : {310, 320, 330, 340}) {
        m.set(base + 0, 100);  // P 10.0 %
        m.set(base + 1, 240);  // I s
        m.set(base + 2, 60);   // D s
        m.set(base + 3, 500);  // MR 50.0 %
        m.set(base + 5, 240);
        m.set(base + 6, 60);
    }
    m.set(501, 1000);  // TRANS.H
    m.set(510, sums ? 1 : 0);
    m.set(511, baudCode(baud));
    m.set(513, 1);     // STP
    m.set(514, 8);     // DLN
    m.set(515, m.address);
    m.set(600, 1);     // OUT SSR
    m.set(602, 20);
    m.set(603, 20);
    m.set(604, 5);     // HYS 0.5
    m.set(607, 1000);  // OL-H 100.0 %
    m.set(610, 21);    // INP PT100
    m.set(612, 6400);  // FR-H 640.0
    m.set(613, -2000); // FR-L -200.0
    m.set(614, 1);     // DP-P
    m.set(615, 1000);
    m.set(619, 1);     // B.OUT UP
    m.set(620, 1);     // RJC ON
    m.set(700, 1);

    // Patterns are reset before the demo is filled in, and the sums and counts are derived last,
    // once the contents stand.
    for (auto& p : m.patterns) p = emptyPattern();
    // A short demo program in pattern 1: from 25.0 up to 100.0, soak, down to 30.0.
    SimPattern& p1 = m.patterns[0];
    p1.header[4] = 250;  // ST.SV
    p1.segCount = 3;
    const int sv[3] = {1000, 1000, 300};
    const int tm[3] = {60, 120, 90};
    for (int s = 0; s < 3; ++s) {
        p1.segments[s][1] = 1;  // PID
        p1.segments[s][3] = static_cast<std::int16_t>(sv[s]);
        p1.segments[s][4] = static_cast<std::int16_t>(tm[s]);
    }
    for (int p = 1; p <= kSimPatterns; ++p) {
        SimPattern& pt = m.patterns[p - 1];
        storeHeaderSum(pt);
        for (int s = 1; s <= pt.segCount; ++s) storeSegmentSums(pt, p, s);
        syncCount(m, p);
    }
    m.pv = kAmbient;
    m.mv = 0;
    m.run = RunState::Reset;
    m.manual = false;
    m.atLeftMs = 0;
    m.ptn = m.seg = m.repeatsLeft = 0;
    m.segElapsedMs = 0;
    // Comes last because it derives the live registers from the state and settings put in place
    // above.
    refreshLive(m);
}

void MeterSim::Impl::syncCount(Meter& m, int p) {
    int reg = 900 + p;
    // The count sits in the low byte of registers 901 and up; the high byte is left as it was.
    // With 0x1203 stored and five segments the register becomes 0x1205.
    m.regs[reg] = static_cast<std::uint16_t>((m.regs[reg] & 0xFF00) | m.patterns[p - 1].segCount);
}

// Slot 10 holds the sum of slots 0 to 9, cut to 16 bits. For the demo pattern this is 1 + 250 + 1
// = 252.
void MeterSim::Impl::storeHeaderSum(SimPattern& pt) {
    long sum = 0;
    for (int k = 0; k < 10; ++k) sum += pt.header[k];
    pt.header[10] = s16(sum);
}

// Slot 0 receives the pattern number before the sum over slots 0 to 19 is taken, so the number is
// part of it. The demo's first segment gives 1 + 1 + 1000 + 60 = 1062 in slot 20.
void MeterSim::Impl::storeSegmentSums(SimPattern& pt, int p, int s) {
    auto& seg = pt.segments[s - 1];
    seg[0] = static_cast<std::int16_t>(p);
    long sum = 0;
    for (int k = 0; k < 20; ++k) sum += seg[k];
    seg[20] = s16(sum);
}

// Moves pattern data between storage and the register windows: the header window starts at 800,
// the segment window at 820. Register 700 names the pattern and 702 the segment, with 0 for the
// header. The outcome goes to register 704: 0 for done, 1 for refused.
void MeterSim::Impl::patternCommand(Meter& m, int cmd) {
    const int p = m.r(700);
    const int s = m.r(702);
    bool good = p >= 1 && p <= kSimPatterns && s >= 0 && s <= kSimMaxSegments;
    if (good) {
        SimPattern& pt = m.patterns[p - 1];
        switch (cmd) {
        case 2:  // load
            if (s == 0)
                for (int k = 0; k < 11; ++k) m.set(800 + k, pt.header[k]);
            else
                for (int k = 0; k < 21; ++k) m.set(820 + k, pt.segments[s - 1][k]);
            break;
        case 5:  // begin writing the pattern
            // Starting a rewrite concerns the whole pattern, so it is accepted just with segment
            // 0. The segments are cleared but the header stays.
            if (s != 0) {
                good = false;
                break;
            }
            pt.segCount = 0;
            for (auto& seg : pt.segments) seg.fill(0);
            syncCount(m, p);
            break;
        case 3:  // store
            if (s == 0) {
                for (int k = 0; k < 10; ++k) pt.header[k] = static_cast<std::int16_t>(m.r(800 + k));
                storeHeaderSum(pt);
                m.set(810, pt.header[10]);
            } else {
                // Slots 0 and 20 are not taken from the window. They are computed by
                // storeSegmentSums() and then copied back, so the window shows what was stored.
                for (int k = 1; k < 20; ++k) pt.segments[s - 1][k] = static_cast<std::int16_t>(m.r(820 + k));
                storeSegmentSums(pt, p, s);
                m.set(820, pt.segments[s - 1][0]);
                m.set(840, pt.segments[s - 1][20]);
                // The count grows to the highest segment stored. Storing segment 5 after segment 1
                // makes it 5, with the ones between left as they are.
                pt.segCount = std::max(pt.segCount, s);
                syncCount(m, p);
            }
            break;
        default:
            good = false;
        }
    }
    m.set(704, good ? 0 : 1);
}

// Stores the value first and then carries out what the register stands for, so the command code
// reads its operands from the registers. The closing refreshLive() overwrites live registers such
// as 2 and 18, so a value written there does not last.
void MeterSim::Impl::applyWrite(Meter& m, int reg, long value) {
    m.set(reg, value);
    const int v = m.r(reg);
    if (reg == 101) {
        runCommand(m, v);
    } else if (reg == 102) {
        m.manual = v != 0;
    } else if (reg == 1) {
        // Raw to engineering units: with one decimal, 254 becomes 25.4. The model drifts on from
        // there at the next step.
        m.pv = v / scale(m);  // lets a test place the process value
    } else if (reg == 5) {
        m.mv = std::clamp(v, 0, 1000);  // manual output; automatic control overwrites it
    } else if (reg == 306) {
        // Values 1 to 3 start the tuning timer; any other value cancels it. step() clears the
        // register when the time is up.
        m.atLeftMs = (v >= 1 && v <= 3) ? kAutoTuneMs : 0;
    } else if (reg == 703) {
        patternCommand(m, v);
    } else if (reg >= 901 && reg <= 930) {
        int p = reg - 900;
        // Just the low byte is the count. If it is above kSimMaxSegments it is cut, and
        // syncCount() writes the cut value back.
        m.patterns[p - 1].segCount = std::min(static_cast<int>(m.regs[reg] & 0xFF), kSimMaxSegments);
        // Needed because the register already holds the uncut value from the write above.
        syncCount(m, p);
    } else if (reg == 529 && v == 1 && m.r(528) == 1) {
        // pattern data initialisation
        for (int p = 1; p <= kSimPatterns; ++p) {
            m.patterns[p - 1] = emptyPattern();
            storeHeaderSum(m.patterns[p - 1]);
            syncCount(m, p);
        }
        m.set(528, 0);
        // Both registers are cleared again, so another initialisation needs 528 set to 1 before
        // 529.
        m.set(529, 0);
    }
    refreshLive(m);
}

// --- process ----------------------------------------------------------------

int MeterSim::Impl::lastSegment(const Meter& m) const {
    const SimPattern& pt = m.patterns[m.ptn - 1];
    int end = pt.header[6];
    // An end segment outside 1 to segCount is ignored. With five segments stored, 3 ends the
    // program after the third, while 0 or 9 runs all five.
    return (end >= 1 && end <= pt.segCount) ? end : pt.segCount;
}

double MeterSim::Impl::segmentSv(const Meter& m, int s) const {
    return m.patterns[m.ptn - 1].segments[s - 1][3] / scale(m);
}

std::int64_t MeterSim::Impl::segmentMs(const Meter& m, int s) const {
    int tm = m.patterns[m.ptn - 1].segments[s - 1][4];
    // A negative time counts as zero. A time of 60 is 60000 ms in seconds mode and 3600000 ms in
    // minutes mode.
    return std::max(tm, 0) * unitMs(m);
}

// Checks before it changes anything, so when it returns false the meter stays in the state it had.
// Callers that need another state on failure, such as endProgram(), set it themselves.
bool MeterSim::Impl::startProgram(Meter& m, int p) {
    if (p < 1 || p > kSimPatterns || m.patterns[p - 1].segCount < 1) return false;
    m.ptn = p;
    m.seg = 1;
    m.segElapsedMs = 0;
    const SimPattern& pt = m.patterns[p - 1];
    m.segStartSv = pt.header[4] / scale(m);
    // The first pass is not counted: a repeat value of 3 leaves 2, and zero or a negative value
    // runs once like 1.
    m.repeatsLeft = std::max<int>(pt.header[2], 1) - 1;
    m.run = RunState::Program;
    return true;
}

void MeterSim::Impl::nextSegment(Meter& m) {
    // Must come before the segment number moves on, since the finished segment's set value is
    // where the next ramp starts. A repeat also starts from there: the demo's second pass would
    // climb from 30.0, not from the pattern's 25.0.
    m.segStartSv = segmentSv(m, m.seg);
    m.segElapsedMs = 0;
    if (++m.seg <= lastSegment(m)) return;
    if (m.repeatsLeft > 0) {
        --m.repeatsLeft;
        m.seg = 1;
        return;
    }
    endProgram(m);
}

// Slot 7 of the header chooses what follows the last segment: 1 holds, 2 goes to Fix, 3 links to
// the pattern named in slot 9, and the rest reset.
void MeterSim::Impl::endProgram(Meter& m) {
    const SimPattern& pt = m.patterns[m.ptn - 1];
    switch (pt.header[7]) {
    case 1:  // hold at the end of the last segment
        m.seg = lastSegment(m);
        // Start and end of the ramp are made equal, and the time is set to its full length, so the
        // held set value is exactly the last segment's.
        m.segStartSv = segmentSv(m, m.seg);
        m.segElapsedMs = segmentMs(m, m.seg);
        m.run = RunState::Hold;
        return;
    case 2:
        m.run = RunState::Fix;
        break;
    case 3:
        // On success startProgram() has set the new pattern and segment, so this returns before
        // the lines that clear them. A link to an empty or invalid pattern ends in Reset.
        if (startProgram(m, pt.header[9])) return;
        m.run = RunState::Reset;
        break;
    default:
        m.run = RunState::Reset;
    }
    m.ptn = m.seg = 0;
    m.segElapsedMs = 0;
}

void MeterSim::Impl::runCommand(Meter& m, int value) {
    switch (value) {
    case 1:  // the front panel's RUN/HOLD key: run, hold a running program, resume a held one
        if (m.run == RunState::Program)
            m.run = RunState::Hold;
        else if (m.run == RunState::Hold)
            m.run = RunState::Program;
        else
            startProgram(m, m.r(100));
        break;
    case 2:  // run or resume; a running program runs on
        if (m.run == RunState::Hold)
            m.run = RunState::Program;
        else if (m.run != RunState::Program)
            startProgram(m, m.r(100));
        break;
    case 3:
        // Stepping on from Hold leaves the meter held in the new segment, unless this was the last
        // one of the last pass.
        if (m.run == RunState::Program || m.run == RunState::Hold) nextSegment(m);
        break;
    case 4:
        m.run = RunState::Reset;
        m.ptn = m.seg = 0;
        m.mv = 0;
        break;
    case 5:
        m.run = RunState::Fix;
        m.ptn = m.seg = 0;
        break;
    default:
        break;
    }
}

// Advances one meter by dt milliseconds, in a fixed order: tuning timer, program position, set
// value, process value, output. Each part uses the result of the one before.
void MeterSim::Impl::step(Meter& m, std::int64_t dt) {
    if (m.atLeftMs > 0) {
        m.atLeftMs -= static_cast<int>(dt);
        if (m.atLeftMs <= 0) {
            m.atLeftMs = 0;
            m.set(306, 0);
        }
    }
    if (m.run == RunState::Program) {
        m.segElapsedMs += dt;
        // Zero-length segments and links pass at once; the guard ends a loop of them.
        for (int guard = 0; m.run == RunState::Program && guard < 10000; ++guard) {
            if (m.segElapsedMs < segmentMs(m, m.seg)) break;
            // Time beyond the segment's end belongs to the next one. If 59900 ms have passed in a
            // 60000 ms segment and a step adds 1000, the next segment starts with 900 ms already
            // gone.
            std::int64_t over = m.segElapsedMs - segmentMs(m, m.seg);
            nextSegment(m);
            if (m.run == RunState::Program) m.segElapsedMs = over;
        }
    }
    refreshLive(m);  // set value in force
    double target = kAmbient;
    // In manual mode the output fixes where the process settles: 100, which is 10 percent, leads
    // to 25 + 50 = 75. In automatic mode it heads for the set value, and in Reset for ambient.
    if (m.run != RunState::Reset) target = m.manual ? kAmbient + m.mv / 1000.0 * 500.0 : m.sv;
    // First-order lag towards the target. A 100 ms step closes about 1.24 percent of the gap, so
    // from 25 towards 50 it moves about 0.31. The exponential makes ten such steps equal one of
    // 1000 ms while the target stands still.
    m.pv += (target - m.pv) * (1.0 - std::exp(-static_cast<double>(dt) / kLagMs));
    if (m.run == RunState::Reset)
        m.mv = 0;
    else if (!m.manual)
        m.mv = std::clamp(500.0 + 50.0 * (m.sv - m.pv), 0.0, 1000.0);
    // A second refresh publishes the new process value and output; the first one was needed for
    // the set value.
    refreshLive(m);
}

// Derives the set value in force and rewrites the registers that mirror the model. It does not
// move time on, so it can be called after any change of state.
void MeterSim::Impl::refreshLive(Meter& m) {
    const double sc = scale(m);
    const bool prog = m.run == RunState::Program || m.run == RunState::Hold;
    int svno = std::clamp(m.r(300), 1, 4);
    if (prog) {
        double segSv = segmentSv(m, m.seg);
        std::int64_t dur = segmentMs(m, m.seg);
        // Fraction of the ramp done. A zero-length segment counts as complete, which also avoids
        // dividing by zero. In the demo's first segment, 30 of 60 seconds give 0.5, so the set
        // value is 25 + 75 * 0.5 = 62.5, stored as 625.
        double f = dur > 0 ? std::min(1.0, static_cast<double>(m.segElapsedMs) / dur) : 1.0;
        m.sv = m.segStartSv + (segSv - m.segStartSv) * f;
    } else {
        m.sv = m.r(300 + svno) / sc;
    }
    auto raw = [sc](double v) { return static_cast<long>(std::lround(v * sc)); };
    m.set(1, raw(m.pv));
    m.set(2, raw(m.sv));
    m.set(5, std::lround(m.mv));
    int now = 0;
    switch (m.run) {
    case RunState::Reset: now |= 1; break;
    case RunState::Fix: now |= 2; break;
    case RunState::Program: now |= 4; break;
    case RunState::Hold: now |= 8; break;
    }
    if (m.atLeftMs > 0) now |= 32;
    if (m.manual) now |= 64;
    m.set(18, now);
    // The command register reads back as the state it led to, so a step command written as 3 does
    // not stay there.
    m.set(101, m.run == RunState::Reset ? 4 : m.run == RunState::Fix ? 5 : m.run == RunState::Program ? 1 : 2);
    // Only bit 0 is recomputed, for a deviation of more than 10 units outside Reset; the other
    // alarm bits keep what was written to them.
    int alm = m.r(13) & ~1;
    if (m.run != RunState::Reset && std::fabs(m.pv - m.sv) > 10.0) alm |= 1;
    m.set(13, alm);
    if (prog) {
        const auto& seg = m.patterns[m.ptn - 1].segments[m.seg - 1];
        const std::int64_t unit = unitMs(m);
        const int tm = std::max<int>(seg[4], 0);
        // Whole units elapsed, at most the segment's time, so the remaining time below cannot go
        // negative. After 45500 ms of a 60 second segment this gives 45, with 15 left.
        const int run = static_cast<int>(std::min<std::int64_t>(m.segElapsedMs / unit, tm));
        m.set(8, seg[1] > 0 ? seg[1] : 1);
        m.set(20, m.ptn);
        m.set(21, m.seg);
        m.set(22, seg[3]);
        m.set(23, tm);
        m.set(24, run);
        m.set(25, tm - run);
        double segSv = segmentSv(m, m.seg);
        // Direction of the ramp: 1 rising, 2 falling, 4 level. The demo's three segments give 1, 4
        // and 2.
        m.set(29, segSv > m.segStartSv ? 1 : segSv < m.segStartSv ? 2 : 4);
    } else {
        m.set(8, 1);
        for (int r : {20, 21, 22, 23, 24, 25, 29}) m.set(r, 0);
    }
}

void MeterSim::Impl::advance(std::int64_t now) {
    // The first call just sets the starting point, so the caller's clock may begin at any value.
    if (!started) {
        started = true;
        modelMs = now;
        return;
    }
    // Less than a full step is left for the next call, and a clock that goes back changes nothing
    // until it catches up.
    while (modelMs + kStepMs <= now) {
        // Long gaps (a program left alone for hours) go in coarser steps.
        std::int64_t dt = (now - modelMs > 600000) ? 1000 : kStepMs;
        for (auto& [a, m] : meters) step(m, dt);
        modelMs += dt;
    }
}

// --- frames -----------------------------------------------------------------

std::string MeterSim::Impl::frameOut(int address, std::string_view cmd, std::string_view payload) const {
    std::string s;
    s += kStx;
    s += static_cast<char>('0' + address / 10);
    s += static_cast<char>('0' + address % 10);
    s += cmd;
    s += payload;
    if (sums) {
        // The sum covers what follows STX, up to the sum itself, the same range onFrame() checks
        // in a request.
        int sum = sumOf(std::string_view(s).substr(1));
        s += hexDigit(sum >> 4);
        s += hexDigit(sum);
    }
    s += kCr;
    s += kLf;
    return s;
}

// Carries out one request; `ok` is false for a refusal.
std::string MeterSim::Impl::handle(Meter& m, std::string_view cmd, std::string_view body, bool* ok) {
    auto refuse = [&](const char* code) {
        *ok = false;
        return frameOut(m.address, cmd, std::string(",NG,") + code);
    };
    *ok = true;
    // Also guards the substr below, which needs at least three characters in body.
    if (cmd.size() != 3) return refuse("01");
    std::string_view rest = body.substr(3);
    if (cmd == "WHO") {
        if (!rest.empty()) return refuse("01");
        return frameOut(m.address, cmd, ",OK," + m.model + ",0" + m.option);
    }
    const bool drs = cmd == "DRS", drr = cmd == "DRR", dws = cmd == "DWS", dwr = cmd == "DWR";
    if (!(drs || drr || dws || dwr)) return refuse("01");
    if (rest.empty() || rest[0] != ',') return refuse("01");
    std::vector<std::string_view> f;
    for (std::size_t i = 1;;) {
        std::size_t c = rest.find(',', i);
        f.push_back(rest.substr(i, c == std::string_view::npos ? std::string_view::npos : c - i));
        if (c == std::string_view::npos) break;
        i = c + 1;
    }
    if (f[0].size() != 2 || !allDigits(f[0])) return refuse("01");
    const int n = digitsValue(f[0]);
    if (n < 1 || n > maxCount) return refuse("02");
    // Fields expected with n registers: DRS has count and start, DRR count and n registers, DWS
    // count, start and n values, DWR count and n pairs. For n = 3 that makes 2, 4, 5 and 7.
    const std::size_t want = drs ? 2 : drr ? 1 + n : dws ? 2 + n : 1 + 2 * n;
    if (f.size() != want) return refuse("01");
    auto regField = [](std::string_view s) { return (s.size() == 4 && allDigits(s)) ? digitsValue(s) : -1; };

    std::vector<int> regs;
    std::vector<long> values;
    if (drs || dws) {
        int start = regField(f[1]);
        if (start < 0) return refuse("01");
        for (int i = 0; i < n; ++i) regs.push_back(start + i);
        if (dws)
            for (int i = 0; i < n; ++i) values.push_back(hexField(f[2 + i]));
    } else if (drr) {
        for (int i = 0; i < n; ++i) regs.push_back(regField(f[1 + i]));
    } else {
        for (int i = 0; i < n; ++i) {
            regs.push_back(regField(f[1 + 2 * i]));
            values.push_back(hexField(f[2 + 2 * i]));
        }
    }
    // Field errors are collected as -1 and checked here, before any register is touched. A request
    // with one bad field therefore changes nothing.
    for (int r : regs)
        if (r < 0) return refuse("01");
    for (long v : values)
        if (v < 0) return refuse("01");
    for (int r : regs)
        if (!isKnownRegister(r)) return refuse("03");

    if (drs || drr) {
        std::string payload = ",OK";
        for (int r : regs) payload += "," + hex4(m.regs[r]);
        return frameOut(m.address, cmd, payload);
    }
    // One matching register refuses the whole request, ahead of any write. Values are compared by
    // their low 16 bits, so a rule for -1 matches FFFF.
    for (const Meter::Refusal& rf : m.refusals) {
        for (std::size_t i = 0; i < regs.size(); ++i) {
            if (regs[i] != rf.reg || (rf.value && (values[i] & 0xFFFF) != (*rf.value & 0xFFFF))) continue;
            ++m.counters.refusedWrites;
            *ok = false;
            return rf.drop ? std::string() : frameOut(m.address, cmd, ",NG,04");
        }
    }
    // Writes take effect in the order of the request. A DWR that sets 700 and 702 and then 703
    // thus runs the pattern command with the new numbers.
    for (std::size_t i = 0; i < regs.size(); ++i) applyWrite(m, regs[i], values[i]);
    return frameOut(m.address, cmd, ",OK");
}

// Tries the fault kinds in table order and stops at the first hit, so an earlier kind lowers the
// chance of a later one: with the first two at 50 percent each, the second strikes in about 25
// percent of requests.
int MeterSim::Impl::rollFault(Meter& m) {
    for (int k = 0; k < kSimFaultKinds; ++k) {
        int pct = m.faultPct[k];
        if (pct <= 0) continue;
        // Without sums there is no digit to spoil, and onFrame() relies on this when it changes
        // one.
        if (k == static_cast<int>(SimFault::BadSum) && !sums) continue;
        bool hit = pct >= 100 || static_cast<int>(splitmix(m.faultRng) % 100) < pct;
        if (hit) {
            ++m.injected[k];
            return k;
        }
    }
    return -1;
}

std::string MeterSim::Impl::garble(Meter& m, std::size_t length) const {
    // No STX, CR, LF, and no 'N', 'O' or 'K', so the noise can hold neither "OK" nor "NG".
    static const char kNoise[] = "0123456789ABCDEF,#*?:;=%&@+-_xyz";
    // Leaves at least four noise bytes, so the sum check below has two digits and bytes before
    // them to work on.
    length = std::max<std::size_t>(length, 6);
    std::string s;
    for (std::size_t i = 0; i + 2 < length; ++i) s += kNoise[splitmix(m.faultRng) % (sizeof kNoise - 1)];
    if (sums) {
        // Make sure the two bytes where a sum would sit do not match the bytes
        // before them, even for a reader that takes non-hex characters as 0.
        const std::size_t u = s.size() + 1;  // index of the LF
        int sum = sumOf(std::string_view(s).substr(1, u - 4));
        // If the noise happens to carry a matching sum, the last digit is moved on by one, which
        // breaks the match.
        if (lenientHexValue(s[u - 3]) * 16 + lenientHexValue(s[u - 2]) == sum) s[u - 2] = hexDigit(sum + 1);
    }
    s += kCr;
    s += kLf;
    return s;
}

// Turns a reply into timed chunks on the shared line. Times are worked out in microseconds and
// rounded up to milliseconds at the end: a reply of 12 bytes that starts at 5000 us at 9600 baud
// is complete at 17500, so it arrives at 18 ms.
void MeterSim::Impl::emit(std::int64_t now, Meter& m, const std::string& reply, int fault,
                          std::vector<SimChunk>& out) {
    int turn = turnMin;
    if (turnMax > turnMin) turn += static_cast<int>(splitmix(m.turnRng) % static_cast<std::uint64_t>(turnMax - turnMin + 1));
    std::int64_t startUs = now * 1000 + static_cast<std::int64_t>(turn) * 1000;
    if (fault == static_cast<int>(SimFault::Delay)) startUs += static_cast<std::int64_t>(delayMs) * 1000;
    // A reply waits until the previous one has left the line, whichever meter sent it.
    startUs = std::max(startUs, lineFreeUs);

    std::vector<std::pair<std::string, std::int64_t>> pieces;  // bytes, gap before in us
    if (fault == static_cast<int>(SimFault::Split) && reply.size() > 1) {
        std::size_t cut = reply.size() / 2;
        pieces.emplace_back(reply.substr(0, cut), 0);
        pieces.emplace_back(reply.substr(cut), static_cast<std::int64_t>(splitGapMs) * 1000);
    } else if (fault == static_cast<int>(SimFault::Duplicate)) {
        pieces.emplace_back(reply, 0);
        pieces.emplace_back(reply, 0);
    } else if (chunkSize > 0 && fault < 0) {
        for (std::size_t i = 0; i < reply.size(); i += chunkSize) pieces.emplace_back(reply.substr(i, chunkSize), 0);
    } else {
        pieces.emplace_back(reply, 0);
    }
    // Pieces sent back to back are timed from their common start, so the
    // rounding of each piece does not add up.
    std::int64_t t = startUs, base = startUs;
    std::size_t run = 0;
    for (auto& [bytes, gap] : pieces) {
        if (gap > 0) {
            // After a gap the timing starts afresh from the end of the previous piece plus the
            // gap.
            base = t + gap;
            run = 0;
        }
        run += bytes.size();
        t = base + lineUs(run);
        out.push_back(SimChunk{(t + 999) / 1000, bytes, m.address});
    }
    lineFreeUs = t;
}

// A held-back reply: whole, lateMs after the request (at least its line
// time), off the line's order: it neither waits for nor delays other replies.
void MeterSim::Impl::emitLate(std::int64_t now, const Meter& m, const std::string& reply, int lateMs,
                              std::vector<SimChunk>& out) const {
    const std::int64_t atUs = now * 1000 + std::max<std::int64_t>(static_cast<std::int64_t>(lateMs) * 1000,
                                                                  lineUs(reply.size()));
    out.push_back(SimChunk{(atUs + 999) / 1000, reply, m.address});
}

// Takes a frame from STX through LF. Each path writes one entry to the log, including frames for
// other addresses and requests that get no answer.
void MeterSim::Impl::onFrame(std::int64_t now, const std::string& frame, std::vector<SimChunk>& out) {
    SimRequest rec;
    rec.atMs = now;
    rec.frame = frame;
    const std::size_t len = frame.size();
    if (len >= 3 && allDigits(std::string_view(frame).substr(1, 2))) rec.address = digitsValue(std::string_view(frame).substr(1, 2));
    Meter* m = rec.address >= 0 ? meter(rec.address) : nullptr;
    rec.ours = m != nullptr;
    if (!m) {
        if (rec.address >= 0) ++foreign;
        log.push_back(std::move(rec));
        return;
    }
    ++m->counters.requests;
    const std::size_t cs = sums ? 2 : 0;
    // The shortest frame is STX, two address digits, the sum if used, CR and LF. This length check
    // also keeps the index arithmetic below from running under zero.
    const bool endsCrLf = len >= 5 + cs && frame[len - 2] == kCr;
    if (sums) {
        bool good = endsCrLf;
        if (good) {
            int hi = upperHexValue(frame[len - 4]), lo = upperHexValue(frame[len - 3]);
            good = hi >= 0 && lo >= 0 && hi * 16 + lo == sumOf(std::string_view(frame).substr(1, len - 5));
        }
        // A bad sum gets no reply, and neither does a missing CR while sums are on, because good
        // starts from endsCrLf.
        if (!good) {
            rec.sumOk = false;
            ++m->counters.badSumDropped;
            log.push_back(std::move(rec));
            return;
        }
    }
    std::string_view body;
    if (endsCrLf) body = std::string_view(frame).substr(3, len - 5 - cs);
    std::string_view cmd = body.substr(0, std::min<std::size_t>(3, body.size()));
    if (!endsCrLf) cmd = len > 4 ? std::string_view(frame).substr(3, std::min<std::size_t>(3, len - 4)) : std::string_view();
    // Only printable command letters are echoed.
    std::string cmdText;
    for (char c : cmd) cmdText += (c >= 0x20 && c < 0x7F) ? c : '?';

    // Every rule counts the requests that match it; a request picked for a
    // late reply gets no fault.
    const Meter::Late* late = nullptr;
    for (Meter::Late& l : m->late) {
        if (frame.find(l.match) == std::string::npos) continue;
        // Counts from 0 and goes up even when another rule was already picked, so the rules'
        // windows do not depend on each other.
        const long n = l.seen++;
        if (!late && n >= l.skip && n < l.skip + l.times) late = &l;
    }
    int fault = late ? -1 : rollFault(*m);
    std::string reply;
    // Silent and NG faults skip handle(), so a write is not carried out. With the other faults it
    // is, even though the reply arrives damaged, doubled or delayed.
    if (fault == static_cast<int>(SimFault::Silent)) {
        log.push_back(std::move(rec));
        return;
    }
    if (fault == static_cast<int>(SimFault::Ng)) {
        reply = frameOut(m->address, cmdText, ",NG,04");
    } else {
        bool ok = false;
        const long refusedBefore = m->counters.refusedWrites;
        if (endsCrLf)
            reply = handle(*m, cmdText, body, &ok);
        else
            reply = frameOut(m->address, cmdText, ",NG,01");
        if (reply.empty()) {  // a write dropped by refuseWrites
            log.push_back(std::move(rec));
            return;
        }
        // Writes refused by a rule have their own counter and are left out of this one.
        if (!ok && m->counters.refusedWrites == refusedBefore) ++m->counters.ngReplies;
        if (fault < 0 && ok) ++m->counters.okReplies;
        if (fault == static_cast<int>(SimFault::BadSum)) {
            // Change the low sum digit.
            char& c = reply[reply.size() - 3];
            c = hexDigit(upperHexValue(c) + 1);
        } else if (fault == static_cast<int>(SimFault::Garbage)) {
            reply = garble(*m, reply.size());
        }
    }
    ++m->counters.replies;
    rec.answered = true;
    if (late) {
        ++m->lateStrikes;
        rec.lateMs = late->ms;
        emitLate(now, *m, reply, late->ms, out);
    } else {
        emit(now, *m, reply, fault, out);
    }
    log.push_back(std::move(rec));
}

// ---------------------------------------------------------------------------

MeterSim::MeterSim() : d_(std::make_unique<Impl>()) {}
MeterSim::~MeterSim() = default;

bool MeterSim::addMeter(int address) {
    if (address < 1 || address > 99) return false;
    // Adding an address that exists starts that meter afresh: patterns, rules and counters are
    // lost.
    Meter& m = d_->meters[address];
    m = Meter{};
    m.address = address;
    d_->seedMeter(m);
    d_->defaults(m);
    return true;
}

void MeterSim::removeMeter(int address) { d_->meters.erase(address); }
bool MeterSim::hasMeter(int address) const { return d_->meter(address) != nullptr; }

std::vector<int> MeterSim::addresses() const {
    std::vector<int> v;
    for (const auto& [a, m] : d_->meters) v.push_back(a);
    return v;
}

void MeterSim::setChecksum(bool on) {
    d_->sums = on;
    for (auto& [a, m] : d_->meters) m.set(510, on ? 1 : 0);
}
bool MeterSim::checksum() const { return d_->sums; }

bool MeterSim::parseLineSettings(std::string_view settings, int* baud, double* bitsPerByte) {
    std::vector<std::string_view> f;
    for (std::size_t i = 0;;) {
        std::size_t c = settings.find(',', i);
        f.push_back(settings.substr(i, c == std::string_view::npos ? std::string_view::npos : c - i));
        if (c == std::string_view::npos) break;
        i = c + 1;
    }
    // At most seven digits for the rate keeps digitsValue() within an int.
    if (f.size() != 4 || !allDigits(f[0]) || f[0].size() > 7 || f[1].size() != 1 || !allDigits(f[2]) ||
        f[2].size() != 1)
        return false;
    int b = digitsValue(f[0]);
    char parity = static_cast<char>(std::toupper(static_cast<unsigned char>(f[1][0])));
    int data = digitsValue(f[2]);
    double stop = f[3] == "1" ? 1.0 : f[3] == "1.5" ? 1.5 : f[3] == "2" ? 2.0 : 0.0;
    if (b <= 0 || std::string_view("NEOMS").find(parity) == std::string_view::npos || data < 4 || data > 8 ||
        stop == 0.0)
        return false;
    if (baud) *baud = b;
    // One start bit, the data bits, a parity bit unless N, and the stop bits: 9600,N,8,1 gives 10
    // and 9600,E,7,2 gives 11.
    if (bitsPerByte) *bitsPerByte = 1 + data + (parity == 'N' ? 0 : 1) + stop;
    return true;
}

bool MeterSim::setLineSettings(std::string_view settings) {
    int b = 0;
    double bits = 0;
    if (!parseLineSettings(settings, &b, &bits)) return false;
    setBaud(b);
    d_->bits = bits;
    return true;
}

void MeterSim::setBaud(int baud) {
    if (baud <= 0) return;
    d_->baud = baud;
    for (auto& [a, m] : d_->meters) m.set(511, baudCode(baud));
}
int MeterSim::baud() const { return d_->baud; }
int MeterSim::bitsPerByte() const { return static_cast<int>(std::ceil(d_->bits)); }
std::int64_t MeterSim::lineTimeUs(std::size_t bytes) const { return d_->lineUs(bytes); }
std::int64_t MeterSim::lineTimeMs(std::size_t bytes) const { return (d_->lineUs(bytes) + 999) / 1000; }

void MeterSim::setTurnaroundMs(int minMs, int maxMs) {
    // The minimum is fixed first so that the maximum can be raised to it; emit() needs max not
    // below min.
    d_->turnMin = std::max(0, minMs);
    d_->turnMax = std::max(d_->turnMin, maxMs);
}
void MeterSim::setMaxCount(int n) { d_->maxCount = std::clamp(n, 1, 99); }
int MeterSim::maxCount() const { return d_->maxCount; }
void MeterSim::setChunkSize(int bytes) { d_->chunkSize = std::max(0, bytes); }

std::vector<SimChunk> MeterSim::receive(std::int64_t nowMs, std::string_view bytes) {
    // The model is brought up to date before any byte is read, so replies show the values of this
    // moment.
    d_->advance(nowMs);
    std::vector<SimChunk> out;
    for (char b : bytes) {
        if (b == 0x00) continue;
        // STX starts a new frame even inside an unfinished one, whose bytes are dropped. An
        // unfinished frame is otherwise kept for the next call.
        if (b == kStx) {
            d_->rx.assign(1, kStx);
            d_->inFrame = true;
            continue;
        }
        if (!d_->inFrame) continue;
        d_->rx += b;
        // An overlong frame is dropped, and further bytes are ignored until the next STX.
        if (d_->rx.size() > kMaxFrame) {
            d_->inFrame = false;
            d_->rx.clear();
            continue;
        }
        if (b == kLf) {
            d_->inFrame = false;
            std::string frame;
            frame.swap(d_->rx);
            d_->onFrame(nowMs, frame, out);
        }
    }
    // A late reply can be queued before an earlier one, so the chunks are sorted by time.
    // Stability keeps pieces with the same millisecond in sending order.
    std::stable_sort(out.begin(), out.end(), [](const SimChunk& a, const SimChunk& b) { return a.atMs < b.atMs; });
    return out;
}

void MeterSim::advanceTo(std::int64_t nowMs) { d_->advance(nowMs); }

void MeterSim::resetInput() {
    d_->rx.clear();
    d_->inFrame = false;
}

bool MeterSim::isKnownRegister(int reg) { return reg >= 0 && reg <= 999 && knownTable(reg); }

int MeterSim::reg(int address, int reg) const {
    const Meter* m = d_->meter(address);
    if (!m || reg < 0 || reg > 999) return 0;
    return m->r(reg);
}

bool MeterSim::setReg(int address, int reg, int value) {
    Meter* m = d_->meter(address);
    if (!m || reg < 0 || reg > 999) return false;
    // Acts like a write from the line, with its side effects, but skips the known-register check
    // and the refusal rules.
    d_->applyWrite(*m, reg, value);
    return true;
}

bool MeterSim::pokeReg(int address, int reg, int value) {
    Meter* m = d_->meter(address);
    if (!m || reg < 0 || reg > 999) return false;
    // Stores the word without any action; a live register is overwritten at the next refresh.
    m->set(reg, value);
    return true;
}

bool MeterSim::setWhoModel(int address, std::string_view model) {
    Meter* m = d_->meter(address);
    if (!m) return false;
    std::string s(model.substr(0, 10));
    // Cuts or pads with spaces to exactly 10 characters, so the field width in the WHO reply stays
    // constant.
    s.resize(10, ' ');
    m->model = s;
    return true;
}

bool MeterSim::setWhoOption(int address, std::string_view option) {
    Meter* m = d_->meter(address);
    if (!m) return false;
    std::string s(option.substr(0, 2));
    while (s.size() < 2) s.insert(s.begin(), '0');
    m->option = s;
    return true;
}

std::string MeterSim::whoModel(int address) const {
    const Meter* m = d_->meter(address);
    return m ? m->model : std::string();
}

std::string MeterSim::whoOption(int address) const {
    const Meter* m = d_->meter(address);
    return m ? m->option : std::string();
}

SimPattern MeterSim::pattern(int address, int p) const {
    const Meter* m = d_->meter(address);
    if (!m || p < 1 || p > kSimPatterns) return SimPattern{};
    return m->patterns[p - 1];
}

bool MeterSim::setPattern(int address, int p, const SimPattern& pattern) {
    Meter* m = d_->meter(address);
    if (!m || p < 1 || p > kSimPatterns) return false;
    SimPattern& pt = m->patterns[p - 1];
    pt = pattern;
    // The count is limited before the loop uses it. Sums and pattern numbers supplied by the
    // caller are replaced, and segments beyond the count are cleared.
    pt.segCount = std::clamp(pt.segCount, 0, kSimMaxSegments);
    d_->storeHeaderSum(pt);
    for (int s = 1; s <= kSimMaxSegments; ++s) {
        if (s <= pt.segCount)
            d_->storeSegmentSums(pt, p, s);
        else
            pt.segments[s - 1].fill(0);
    }
    d_->syncCount(*m, p);
    return true;
}

void MeterSim::clearPatterns(int address) {
    Meter* m = d_->meter(address);
    if (!m) return;
    for (int p = 1; p <= kSimPatterns; ++p) setPattern(address, p, emptyPattern());
}

void MeterSim::setFault(int address, SimFault kind, int percent) {
    Meter* m = d_->meter(address);
    int k = static_cast<int>(kind);
    if (!m || k < 0 || k >= kSimFaultKinds) return;
    m->faultPct[k] = std::clamp(percent, 0, 100);
}

void MeterSim::clearFaults(int address) {
    if (Meter* m = d_->meter(address)) m->faultPct.fill(0);
}

int MeterSim::faultPercent(int address, SimFault kind) const {
    const Meter* m = d_->meter(address);
    int k = static_cast<int>(kind);
    return (m && k >= 0 && k < kSimFaultKinds) ? m->faultPct[k] : 0;
}

void MeterSim::setSeed(std::uint64_t seed) {
    d_->seed = seed;
    // Restarts the random streams of existing meters; their fault settings and counters stay.
    for (auto& [a, m] : d_->meters) d_->seedMeter(m);
}

void MeterSim::setDelayMs(int ms) { d_->delayMs = std::max(0, ms); }
void MeterSim::setSplitGapMs(int ms) { d_->splitGapMs = std::max(0, ms); }

void MeterSim::lateReply(int address, std::string_view match, int lateMs, int times, int skip) {
    Meter* m = d_->meter(address);
    if (!m || times < 1) return;
    // The text is searched in the raw frame, so it can include the address or the sum.
    m->late.push_back({std::string(match), std::max(0, lateMs), std::max(0, skip), times, 0});
}

void MeterSim::clearLateReplies(int address) {
    if (Meter* m = d_->meter(address)) m->late.clear();
}

long MeterSim::lateStrikes(int address) const {
    const Meter* m = d_->meter(address);
    return m ? m->lateStrikes : 0;
}

void MeterSim::refuseWrites(int address, int reg, std::optional<int> value, bool drop) {
    if (Meter* m = d_->meter(address)) m->refusals.push_back({reg, value, drop});
}

void MeterSim::clearRefusals(int address) {
    if (Meter* m = d_->meter(address)) m->refusals.clear();
}

long MeterSim::injected(int address, SimFault kind) const {
    const Meter* m = d_->meter(address);
    int k = static_cast<int>(kind);
    return (m && k >= 0 && k < kSimFaultKinds) ? m->injected[k] : 0;
}

MeterSim::Counters MeterSim::counters(int address) const {
    const Meter* m = d_->meter(address);
    return m ? m->counters : Counters{};
}

// Clears the tallies but not the fault settings, the rules or how many matches a late rule has
// already seen, so a running test keeps its course.
void MeterSim::resetCounters() {
    for (auto& [a, m] : d_->meters) {
        m.counters = Counters{};
        m.injected.fill(0);
        m.lateStrikes = 0;
    }
    d_->foreign = 0;
}

const std::vector<SimRequest>& MeterSim::requestLog() const { return d_->log; }
void MeterSim::clearRequestLog() { d_->log.clear(); }
long MeterSim::foreignFrames() const { return d_->foreign; }

}  // namespace zq
