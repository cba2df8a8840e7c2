// MeterSim: a line of up to 99 simulated ZQ540 meters for tests and the demo.
//
// The simulator is written from the meters' wire rules alone; it shares no
// code with the link engine, so that a misreading in one shows up against
// the other.
//
// Use: hand it every byte the PC puts on the line with receive(), stamped
// with the (virtual or real) time at which those bytes have fully arrived at
// the meters. It assembles request frames from arbitrary chunks, answers the
// frames addressed to its meters and returns the reply bytes as timed chunks:
// each chunk carries the absolute time at which its last byte has reached
// the PC (line time of the baud rate plus the meter's turnaround, plus any
// injected delay or gap). The caller delivers them at those times.
//
// Frames (positions 0-based):
//   request  STX aa CMD fields [ss] CR LF          (0x00 bytes between frames are ignored)
//   read     STX aa CMD ",OK" n x ("," hhhh) [ss] CR LF    = 5n + 11 + cs bytes
//   write    STX aa CMD ",OK" [ss] CR LF                   = 11 + cs bytes
//   who      STX aa "WHO" ",OK," model(10) "," option(3) [ss] CR LF
//            model at bytes 10..19; the option code travels as three decimal
//            digits at bytes 21..23 ("0" + the two-character option), so the
//            two-character option sits at bytes 22..23; 26 + cs bytes
//   refusal  STX aa CMD ",NG," ee [ss] CR LF                = 14 + cs bytes
//            ee: 01 malformed frame or unknown command, 02 count outside
//            1..maxCount, 03 unknown register, 04 meter busy (only ever sent
//            as the injected "ng" fault)
// aa = the answering meter's address, CMD = the request's three letters as
// received. ss = two uppercase hex digits: the sum of every byte after STX
// up to the byte before the sum, modulo 256. Values are four uppercase hex
// digits (16-bit two's complement).
//
// With sums on, a request whose sum digits are missing, lowercase or wrong is
// dropped without a reply (a meter cannot trust a damaged frame). Frames to
// addresses that are not simulated are ignored. Writes are all-or-nothing:
// a request naming any unknown register is refused whole.
//
// Registers: every meter has a register file 0..999; the registers the
// system reads or writes are "known" (see isKnownRegister); others are
// refused. The pattern handshake (700 pattern, 702 segment, 703 command,
// 704 status) works over a memory of 30 patterns of up to 99 segments:
//   703 = 2 (load)        copies the selected header (702 = 0) into 800..810
//                         or segment 702 into 820..840;
//   703 = 5 (begin write) with 702 = 0 empties pattern 700 (segment count 0);
//   703 = 3 (store)       stores 800..809 as the header (702 = 0) or 821..839
//                         as segment 702, which raises the segment count to
//                         at least 702.
// The meter fills 810 (header sum), 820 (pattern number) and 840 (segment
// sum) itself: each sum is the 16-bit sum of the registers before it in the
// block. 901..930 hold the segment counts in their low byte; the high byte is
// kept as written. 704 reads 0 after a good command, 1 after a command with a
// bad pattern or segment number or an unknown command code (which then does
// nothing).
// Writing 528 = 1 and then 529 = 1 (pattern data initialisation) empties
// every pattern.
//
// Defaults of a new meter (raw values): PV 250 and SV 500 at DP-P (614) 1,
// i.e. 25.0 and 50.0; INP (610) 21 PT100, UNIT (611) 0 °C, FR-H/FR-L (612/613)
// 6400/-2000; TMU (107) 1 and ENDTIME (219) 1 (minutes and seconds); COMOP
// (101) 4 reset, start pattern (100) 1; SVNO (300) 1, SV1..SV4 (301..304) 500,
// 1000, 1500, 2000; PID sets P 100, I 240, D 60, MR 500; OUT (600) 1 SSR;
// PRS (510) the sum mode, BPS (511) the baud code, STP 1, DLN 8, ADR (515)
// the address; every other register 0. Pattern 1 holds a demo program (start
// SV 250; segments to 1000 in 60, hold 1000 for 120, to 300 in 90); the other
// patterns are empty (count 0, REPEAT and LINK.PT 1). WHO model "ZQ540-0000",
// option "00".
//
// Process model (advanced in 100 ms steps of the caller's time): PV follows
// the set value in force with a first-order lag while the meter runs and
// drifts to the ambient 25.0 in reset; MV comes from the control error
// (or stays as written in manual). Run control by register 101 (COMOP):
// 1 the front panel's RUN/HOLD key (from reset or fix a program starts at
// pattern 100, a running program holds, a held one resumes), 2 run/resume
// (a held program resumes, from reset or fix a program starts, a running one
// runs on), 3 step (a running or held program goes to its next segment),
// 4 reset, 5 fixed-value run at SV number 300. 101 reads back
// the run state (1 program, 2 hold, 4 reset, 5 fix). 102 = 1 manual, 0 auto.
// 306 = 1, 2 or 3 starts auto-tuning, which ends by itself after 20 s (306
// back to 0). Status word 18 (NOWSTS) bits: 0 RST, 1 FIX, 2 PRG, 3 HLD, 5 AT,
// 6 MAN. A program runs segment by segment (SV ramps from the previous SV,
// the start SV 804 for segment 1, to the segment SV 823 over the segment time
// 824, in minutes with 107 = 0, seconds with 107 = 1), repeats 802 times,
// ends after END.SEG (806, when 1..count) and then does END.MOD (807: 0
// reset, 1 hold, 2 fix, 3 link to pattern 809). Live registers: 1 PV, 2 SV,
// 5 MV (tenths of a percent), 8 PID number, 13 alarm bits (bit 0: deviation
// above 10.0 while running), 18 NOWSTS, 20 pattern, 21 segment, 22 segment
// SV, 23 segment time, 24 run time, 25 rest time, 29 pattern state (0 none,
// 1 rising, 2 falling, 4 soak).
//
// Faults, per meter and kind, all the time (100 %) or for a percentage of the
// requests addressed to it, decided by a pseudo-random sequence per meter
// that depends only on the seed and that meter's own requests:
//   silent   no reply; the request is not carried out
//   ng       a refusal ",NG,04" instead of the reply; not carried out
//   badsum   the reply with wrong sum digits (only with sums on); carried out
//   split    the reply in two chunks, splitGapMs apart; carried out
//   delay    the reply delayedMs late; carried out
//   garbage  in place of the reply, noise bytes ending in CR LF (no STX, no
//            "OK", no "NG", and with sums on a sum that does not match);
//            carried out
//   dup      the reply sent twice, back to back; carried out once
// Kinds are tried in the order above; the first that strikes applies, so one
// request gets at most one fault. Every strike is counted (injected()).
//
// Late replies, apart from the faults: lateReply() picks requests to a meter
// by a text their frame (as received, STX to LF) contains and their number
// among the requests that contain it. Such a request is carried out and
// answered intact (no fault is rolled for it), but its reply is held back and
// arrives whole, in one chunk, lateMs after the request's last byte arrived
// (never sooner than its own line time), like a network serial bridge that
// holds one reply back. It holds up nothing: the replies to later requests go
// at their normal time, so the late one arrives out of order after them. A
// picked request that gets no reply at all (a write dropped by refuseWrites)
// has nothing held back. Every reply held back is counted (lateStrikes()) and
// marked in the request log (SimRequest::lateMs).
//
// Replies never overlap on the line: a reply starts no earlier than the end
// of the previous one. A late reply is exempt: it neither waits for the line
// nor keeps a later reply waiting.
//
// Not thread-safe; Qt-free.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zq {

enum class SimFault { Silent = 0, Ng, BadSum, Split, Delay, Garbage, Duplicate };
constexpr int kSimFaultKinds = 7;
// "silent", "ng", "badsum", "split", "delay", "garbage", "dup"
const char* simFaultName(SimFault kind);
// The kind of a name above; false when the name is none of them.
bool simFaultFromName(std::string_view name, SimFault* kind);

// A piece of reply on its way to the PC. atMs: time at which its last byte
// has arrived (same time base as receive()).
struct SimChunk {
    std::int64_t atMs = 0;
    std::string bytes;
    int address = 0;  // the meter that sent it
};

// One complete request frame seen on the line (STX .. LF, 0x00 bytes left out).
struct SimRequest {
    std::int64_t atMs = 0;
    std::string frame;
    int address = -1;       // the frame's address digits, -1 when not two digits
    bool ours = false;      // addressed to a simulated meter
    bool sumOk = true;      // sum test passed (always true with sums off)
    bool answered = false;  // a reply (of any kind, faults included) was produced
    int lateMs = -1;        // the reply was held back this long (lateReply); -1 otherwise
};

// One pattern of the pattern memory, values as 16-bit signed register values.
struct SimPattern {
    int segCount = 0;                                     // 0..99
    std::array<std::int16_t, 11> header{};                // 800..810
    std::array<std::array<std::int16_t, 21>, 99> segments{};  // per segment 820..840
};

constexpr int kSimPatterns = 30;
constexpr int kSimMaxSegments = 99;

class MeterSim {
public:
    MeterSim();
    ~MeterSim();
    MeterSim(const MeterSim&) = delete;
    MeterSim& operator=(const MeterSim&) = delete;

    // --- meters ---------------------------------------------------------
    // Adds a meter with the default register file and pattern memory
    // (address 1..99; an existing meter is reset). False for a bad address.
    bool addMeter(int address);
    void removeMeter(int address);
    bool hasMeter(int address) const;
    std::vector<int> addresses() const;

    // --- line ----------------------------------------------------------
    void setChecksum(bool on);  // also sets register 510 (PRS) of every meter
    bool checksum() const;
    // "9600,N,8,1": baud and the bits per byte (start + data + parity + stop).
    // False (and nothing changed) for a text that does not parse.
    bool setLineSettings(std::string_view settings);
    // Parses a settings text as above; false when it does not parse.
    static bool parseLineSettings(std::string_view settings, int* baud, double* bitsPerByte);
    void setBaud(int baud);
    int baud() const;
    int bitsPerByte() const;
    // Microseconds that n bytes take on the line (10 bits per byte at 9600
    // baud: 1041.67 us per byte).
    std::int64_t lineTimeUs(std::size_t bytes) const;
    // The same in whole milliseconds, rounded up.
    std::int64_t lineTimeMs(std::size_t bytes) const;
    // Time from a request's last byte to the reply's first byte, drawn per
    // reply between min and max (inclusive). Default 5..20 ms.
    void setTurnaroundMs(int minMs, int maxMs);
    // Largest count a request may carry (default 32); 0 and more are refused.
    void setMaxCount(int n);
    int maxCount() const;
    // Normal replies leave in pieces of this many bytes (0 = whole, default).
    void setChunkSize(int bytes);

    // --- input -----------------------------------------------------------
    // Bytes whose last byte reached the meters at nowMs (never earlier than
    // the previous call). Advances the process model to nowMs, handles every
    // frame completed by these bytes and returns the reply chunks in time order.
    std::vector<SimChunk> receive(std::int64_t nowMs, std::string_view bytes);
    // Advances the process model of every meter to nowMs.
    void advanceTo(std::int64_t nowMs);
    // Forgets a partly received frame (as after a line break).
    void resetInput();

    // --- registers -----------------------------------------------------------
    static bool isKnownRegister(int reg);
    // Signed 16-bit value (0 for a missing meter or a register outside 0..999).
    int reg(int address, int reg) const;
    // Stores value & 0xFFFF as the meter would after a write (pattern count
    // registers, handshake and run control react as to a write on the line).
    // False for a missing meter or a register outside 0..999.
    bool setReg(int address, int reg, int value);
    // Stores without any reaction (for setting up states such as ERRSTS).
    bool pokeReg(int address, int reg, int value);

    // The WHO reply's model text (padded with blanks or cut to 10 characters)
    // and option (two characters, padded with "0" in front).
    bool setWhoModel(int address, std::string_view model);
    bool setWhoOption(int address, std::string_view option);
    std::string whoModel(int address) const;
    std::string whoOption(int address) const;

    // --- pattern memory ----------------------------------------------------
    // p = 1..30. A missing meter or pattern gives an empty pattern.
    SimPattern pattern(int address, int p) const;
    bool setPattern(int address, int p, const SimPattern& pattern);
    // Every pattern empty (count 0, header 0 but REPEAT and LINK.PT 1).
    void clearPatterns(int address);

    // --- faults ------------------------------------------------------------
    // percent 1..100 (held to that range); 0 removes the fault.
    void setFault(int address, SimFault kind, int percent = 100);
    void clearFaults(int address);
    int faultPercent(int address, SimFault kind) const;
    void setSeed(std::uint64_t seed);  // restarts every meter's sequence
    void setDelayMs(int ms);           // "delay": extra time, default 700 ms
    void setSplitGapMs(int ms);        // "split": gap between the pieces, default 300 ms
    // Number of requests of `address` on which the kind struck.
    long injected(int address, SimFault kind) const;

    // --- late replies ----------------------------------------------------------
    // Of the requests to meter `address` from now on whose frame contains
    // `match` (e.g. "DRR,23,0001" or "DRS,11,0800"; empty matches every
    // request), the first `skip` are passed over and the `times` after them
    // are answered lateMs after their last byte arrived (see the head of this
    // file). Rules add up, each counting the requests that match it; where
    // two pick the same request, the one given first applies. lateMs and
    // skip below 0 count as 0; times below 1 adds nothing. Nothing for a
    // missing meter.
    void lateReply(int address, std::string_view match, int lateMs, int times = 1, int skip = 0);
    void clearLateReplies(int address);
    // Number of requests of `address` whose reply was held back.
    long lateStrikes(int address) const;

    // --- refused writes ------------------------------------------------------
    // Apart from the faults above: a write (DWR or DWS) that names register
    // `reg` (holding `value`, when one is given) is refused with ",NG,04" and
    // not carried out; with `drop` it gets no reply at all (and is not
    // carried out either). Reads and other writes are answered as usual.
    void refuseWrites(int address, int reg, std::optional<int> value = std::nullopt, bool drop = false);
    void clearRefusals(int address);

    // --- counters and log --------------------------------------------------
    struct Counters {
        long requests = 0;     // complete frames addressed to the meter
        long badSumDropped = 0;  // of them dropped for a bad sum
        long replies = 0;      // replies produced (any kind, faults included)
        long okReplies = 0;    // of them intact "OK" replies (no fault applied)
        long ngReplies = 0;    // refusals of invalid requests (not faults)
        long refusedWrites = 0;  // writes refused or dropped by refuseWrites
    };
    Counters counters(int address) const;
    void resetCounters();  // counters, injected counts and late strikes of every meter
    const std::vector<SimRequest>& requestLog() const;
    void clearRequestLog();
    // Complete frames to addresses no meter has.
    long foreignFrames() const;

    struct Impl;

private:
    std::unique_ptr<Impl> d_;
};

}  // namespace zq
