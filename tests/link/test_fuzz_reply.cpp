// Runs the reply fuzz target over its seed files, damages of them and random
// inputs, and keeps the seed files equal to what seeds() below builds: with
// ZQ_WRITE_FUZZ_SEEDS set, SeedFilesAreTheGeneratedOnes writes them instead.
//
// The seeds are the replies that meters give to the request the fuzz function
// puts on the line (address, command letters and count of values matching),
// with and without the sum, single and in whole request sequences, plus
// refusals, bad sums, time-outs and frames that answer something else.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "FakePort.h"
#include "SeedFiles.h"
#include "fuzz_reply.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using namespace zqtest;

int run(const std::string& in) {
    return LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(in.data()), in.size());
}

// ---- seeds ------------------------------------------------------------------------

constexpr std::uint8_t kSum = 0x01, kRts = 0x08, kOnlyAsked = 0x10, kPattern30 = 0x20, kLastSegment = 0x40,
                       kNoneSelected = 0x80;
constexpr std::uint8_t kAfter60 = 0x40, kAfter600 = 0x80;

std::uint8_t cfg(int meter, std::uint8_t flags = 0) { return static_cast<std::uint8_t>((meter << 1) | flags); }

std::uint8_t codeIndex(int code) {
    for (int i = 0; i < kFuzzReplyCodeCount; ++i)
        if (kFuzzReplyCodes[i] == code) return static_cast<std::uint8_t>(i);
    ADD_FAILURE() << "no code " << code;
    return 0;
}

// A step of an input: the clock moves on (kAfter60 / kAfter600), then a
// chunk arrives, as records of at most 63 bytes.
struct Step {
    std::uint8_t after;
    std::string bytes;
};

std::string inputOf(std::uint8_t config, std::uint8_t codeIdx, const std::vector<Step>& steps) {
    std::string s{static_cast<char>(config), static_cast<char>(codeIdx)};
    for (const Step& st : steps) {
        std::string rest = st.bytes;
        std::uint8_t flags = st.after;
        do {
            const std::string part = rest.substr(0, 63);
            rest.erase(0, part.size());
            s += static_cast<char>(flags | part.size());
            s += part;
            flags = 0;
        } while (!rest.empty());
    }
    return s;
}

std::string seedInput(std::uint8_t config, int code, const std::vector<Step>& steps) {
    return inputOf(config, codeIndex(code), steps);
}

// cfg, code index, then each chunk as it comes.
std::string input(std::uint8_t cfg, std::uint8_t code, const std::vector<std::string>& chunks) {
    std::vector<Step> steps;
    for (const auto& c : chunks) steps.push_back({0, c});
    return inputOf(cfg, code, steps);
}

// What each request asks (command letters, count of values read); the
// parameter groups hold 23, 27, 25, 17, 23, 20 and 21 registers.
std::string commandOf(int code) {
    if (code == 1) return "WHO";
    if (code == 30 || code == 33 || code == 36) return "DRS";
    if (code == 203 || code == 207) return "DWS";
    if (code == 11 || (code >= 21 && code <= 27) || code == 32 || code == 35 || code == 201 || code == 205 ||
        code == 209)
        return "DRR";
    return "DWR";
}
int countOf(int code) {
    static const std::map<int, int> n{{11, 28}, {21, 23}, {22, 27}, {23, 25}, {24, 17}, {25, 23}, {26, 20},
                                      {27, 21}, {30, 30}, {33, 11}, {36, 21}, {32, 1},  {35, 1},  {201, 1},
                                      {205, 1}, {209, 1}};
    const auto it = n.find(code);
    return it == n.end() ? 0 : it->second;
}

// A monitor block as a running meter gives it: input 0, unit 0, one decimal,
// PV 25.3, SV 30.0, MV 45.5 %, PID 1, status words, pattern 1 segment 2,
// times, SV number 1 and four target SVs.
std::vector<int> pollValues(int addr) {
    return {0,  0, 1,   253 + addr, 300, 455,  1,    0,    0, 0, 0, 0x45, 1, 2,
            300, 10, 5, 3,          0,   0,    1,    500,  1000, 1500, 2000, 0, 1, 0};
}
// Any 16-bit values, negative ones included.
std::vector<int> someValues(int n, int seed) {
    std::vector<int> v;
    for (int k = 0; k < n; ++k) v.push_back(((k + 1) * 37 + seed * 11) % 2400 - 300);
    return v;
}
// Segment counts of patterns 1..30: 2 for pattern 1, 1 for pattern 30, none
// elsewhere; pattern 2's register has only its high byte set.
std::vector<int> countValues() {
    std::vector<int> v(30, 0);
    v[0] = 2;
    v[1] = 0x0100;
    v[29] = 1;
    return v;
}

// The good reply of meter `addr` to request `code`.
std::string answer(int code, int addr, bool sum) {
    const std::string cmd = commandOf(code);
    if (cmd == "WHO") return whoReply(addr, "ZQ540-KX21", "09", sum);
    if (cmd == "DWR" || cmd == "DWS") return writeReply(addr, cmd, sum);
    if (code == 11) return readReply(addr, cmd, pollValues(addr), sum);
    if (code == 30) return readReply(addr, cmd, countValues(), sum);
    if (countOf(code) == 1) return readReply(addr, cmd, {0}, sum);  // the pattern status register
    return readReply(addr, cmd, someValues(countOf(code), code), sum);
}

std::string refusal(int addr, const std::string& cmd, const std::string& why, bool sum) {
    return withSumAndEnd("\x02" + addr2(addr) + cmd + ",NG," + why, sum);
}

// The reply with its two sum digits replaced.
std::string withSumDigits(std::string reply, const std::string& digits) {
    reply.replace(reply.size() - 4, 2, digits);
    return reply;
}

const int kAddr[3] = {1, 2, 12};

std::map<std::string, std::string> seeds() {
    std::map<std::string, std::string> s;
    // One good answer to every request, without and with the sum; the sum
    // variants stand at the last segment of pattern 30 (the transfers' ends).
    for (int i = 1; i < kFuzzReplyCodeCount; ++i) {
        const int code = kFuzzReplyCodes[i];
        const int m = i % 3, ms = (i + 1) % 3;
        s["ok-" + std::to_string(code)] =
            seedInput(cfg(m, code == 1 ? kNoneSelected : 0), code, {{0, answer(code, kAddr[m], false)}});
        s["ok-" + std::to_string(code) + "-sum"] = seedInput(cfg(ms, kSum | kRts | kPattern30 | kLastSegment), code,
                                                             {{0, answer(code, kAddr[ms], true)}});
    }

    // Whole sequences: each reply answers the request the engine sends next.
    for (bool sum : {false, true}) {
        // The line scan finds all three meters, then the poll starts with the first.
        s[sum ? "ok-scan-then-poll-sum" : "ok-scan-then-poll"] = seedInput(
            cfg(0, kNoneSelected | (sum ? kSum : 0)), 1,
            {{0, answer(1, 1, sum)}, {kAfter60, answer(1, 2, sum)}, {kAfter60, answer(1, 12, sum)},
             {kAfter60, answer(11, 1, sum)}, {kAfter60, answer(11, 2, sum)}});
    }
    {
        // The seven parameter groups of meter 12, then the poll of meter 1.
        std::vector<Step> st;
        for (int g = 21; g <= 27; ++g) st.push_back({static_cast<std::uint8_t>(g == 21 ? 0 : kAfter60), answer(g, 12, true)});
        st.push_back({kAfter60, answer(11, 1, true)});
        s["ok-params-then-poll-sum"] = seedInput(cfg(2, kSum), 21, st);
    }
    {
        // A PID change: list 2, list 1 (with its pause), the read-back, the poll.
        std::vector<Step> st{{0, answer(102, 2, false)}, {kAfter60, answer(101, 2, false)}};
        for (int g = 21; g <= 27; ++g) st.push_back({kAfter60, answer(g, 2, false)});
        st.push_back({kAfter60, answer(11, 1, false)});
        s["ok-pid-write"] = seedInput(cfg(1), 102, st);
    }
    {
        // Upload: the counts, pattern 1's header and two segments, pattern 2's header.
        std::vector<Step> st{{0, answer(30, 1, true)}};
        for (int code : {31, 32, 33, 34, 35, 36, 34, 35, 36, 31, 32, 33}) st.push_back({kAfter60, answer(code, 1, true)});
        s["ok-upload-counts-sum"] = seedInput(cfg(0, kSum), 30, st);
    }
    {
        // Upload of pattern 30 to its end, then the poll.
        std::vector<Step> st{{0, answer(31, 2, false)}};
        for (int code : {32, 33, 34, 35, 36}) st.push_back({kAfter60, answer(code, 2, false)});
        st.push_back({kAfter60, answer(11, 2, false)});
        s["ok-upload-pattern-30"] = seedInput(cfg(1, kPattern30), 31, st);
    }
    {
        // Download of pattern 30 (header and its one segment) to its end, then the poll.
        std::vector<Step> st{{0, answer(200, 12, false)}};
        for (int code : {201, 202, 203, 204, 205, 206, 207, 208, 209}) st.push_back({kAfter60, answer(code, 12, false)});
        st.push_back({kAfter60, answer(11, 12, false)});
        s["ok-download-pattern-30"] = seedInput(cfg(2, kPattern30), 200, st);
    }
    s["ok-write-meter-then-poll-sum"] =
        seedInput(cfg(2, kSum), 300, {{0, answer(300, 12, true)}, {kAfter60, answer(11, 12, true)}});
    // Meter 1 never answers the scan, meter 2 does, meter 12 not: the scan
    // ends by a time-out and reads the parameters of meter 2.
    s["ok-scan-timeouts-sum"] = seedInput(cfg(0, kNoneSelected | kSum), 1,
                                          {{kAfter600, ""},
                                           {kAfter600, ""},
                                           {kAfter600, ""},
                                           {0, answer(1, 2, true)},
                                           {kAfter600, ""},
                                           {kAfter600, ""},
                                           {kAfter600, ""},
                                           {kAfter60, ""},  // the read goes on the line
                                           {0, answer(21, 2, true)}});
    // A reply in two chunks, a reply after noise.
    {
        const std::string poll = answer(11, 2, false);
        s["ok-split-poll"] = seedInput(cfg(1), 11, {{0, poll.substr(0, 50)}, {kAfter60, poll.substr(50)}});
        s["ok-noise-then-poll"] = seedInput(cfg(1), 11, {{0, std::string("\x00\xff" "abc\r", 6) + poll}});
    }

    // Refusals, replies without "OK", bad sums, overruns, silence.
    s["ng-refusal-poll"] = seedInput(cfg(0), 11, {{0, refusal(1, "DRR", "04", false)}});
    s["ng-refusal-write-sum"] = seedInput(cfg(1, kSum), 100, {{0, refusal(2, "DWR", "01", true)}});
    s["ng-refusal-block-write"] = seedInput(cfg(2, kPattern30), 207, {{0, refusal(12, "DWS", "04", false)}});
    s["ng-no-ok"] = seedInput(cfg(0), 11, {{0, withSumAndEnd("\x02" "01DRR,XX", false)}});
    // A reply to the poll that never ends: refused once it passes its limit.
    s["ng-overrun"] = seedInput(cfg(0), 11, {{0, "\x02" "01DRR,OK" + std::string(600, 'A')}});
    {
        const std::string good = answer(11, 1, true);
        const std::string digits = good.substr(good.size() - 4, 2);
        const std::string wrong{digits[0], digits[1] == '0' ? '1' : '0'};
        s["crc-wrong-sum"] = seedInput(cfg(0, kSum), 11, {{0, withSumDigits(good, wrong)}});
        // A status read whose sum ends in a letter, sent with that letter in lower case.
        std::string status;
        for (int v = 0; v < 16; ++v) {
            status = readReply(1, "DRR", {v}, true);
            const char d = status[status.size() - 3];
            if (d >= 'A' && d <= 'F') break;
        }
        std::string lower = status;
        lower[lower.size() - 3] = static_cast<char>(lower[lower.size() - 3] - 'A' + 'a');
        s["crc-lowercase-sum"] = seedInput(cfg(0, kSum), 32, {{0, lower}});
    }
    s["timeout-then-poll"] = seedInput(cfg(0), 11, {{kAfter600, ""}, {0, answer(11, 1, false)}});
    // With one meter connected the poll and its third time-out stay on it.
    s["ok-poll-only-meter-connected"] =
        seedInput(cfg(2, kOnlyAsked), 11, {{0, answer(11, 12, false)}, {kAfter60, answer(11, 12, false)}});
    s["timeout-three-only-meter-sum"] = seedInput(cfg(1, kOnlyAsked | kSum), 11,
                                                  {{kAfter600, ""}, {kAfter600, ""}, {kAfter600, ""}, {0, answer(11, 2, true)}});

    // Frames that answer another request: another meter, another command,
    // another count of values; stale, duplicate and late frames.
    s["foreign-address-poll"] = seedInput(cfg(0), 11, {{0, answer(11, 2, false)}});
    s["foreign-address-write-sum"] = seedInput(cfg(1, kSum), 100, {{0, writeReply(12, "DWR", true)}});
    s["foreign-command-poll"] = seedInput(cfg(0), 11, {{0, readReply(1, "DRS", pollValues(1))}});
    s["foreign-command-block-write"] = seedInput(cfg(2), 203, {{0, writeReply(12, "DWR")}});
    s["count-short-poll"] = seedInput(cfg(0), 11, {{0, readReply(1, "DRR", someValues(27, 1))}});
    s["count-long-group-sum"] = seedInput(cfg(1, kSum), 24, {{0, readReply(2, "DRR", someValues(18, 2), true)}});
    s["dup-poll-one-chunk"] = seedInput(cfg(0), 11, {{0, answer(11, 1, false) + answer(11, 1, false)}});
    s["dup-group-next-chunk-sum"] = seedInput(
        cfg(2, kSum), 21, {{0, answer(21, 12, true)}, {kAfter60, answer(21, 12, true)}, {kAfter60, answer(22, 12, true)}});
    s["late-who-then-poll"] = seedInput(cfg(0), 11, {{0, answer(1, 1, false) + answer(11, 1, false)}});
    s["late-who-after-scan-moved-on"] = seedInput(
        cfg(0, kNoneSelected), 1,
        {{kAfter600, ""}, {kAfter600, ""}, {kAfter600, ""}, {0, answer(1, 1, false)}, {0, answer(1, 2, false)}});
    s["late-poll-after-timeouts"] =
        seedInput(cfg(0), 11, {{kAfter600, ""}, {kAfter600, ""}, {kAfter600, ""}, {0, answer(11, 1, false)}});
    return s;
}

// ---- reading seeds back ---------------------------------------------------------------

struct Seed {
    std::string name, bytes;
};

std::vector<Seed> seedFiles() {
    std::vector<Seed> out;
    for (auto& [name, bytes] : ReadSeedFiles(ZQ_REPLY_SEEDS)) out.push_back({name, bytes});
    return out;
}

// The bytes that reach the line: the chunks of every record, in order.
std::string lineBytes(const std::string& in) {
    std::string line;
    for (std::size_t pos = 2; pos < in.size();) {
        const unsigned ctl = static_cast<unsigned char>(in[pos++]);
        const std::size_t len = std::min<std::size_t>(ctl & 0x3F, in.size() - pos);
        line += in.substr(pos, len);
        pos += len;
    }
    return line;
}

// The first frame from an STX to the next LF; empty when there is none.
std::string firstFrame(const std::string& line) {
    const auto stx = line.find('\x02');
    if (stx == std::string::npos) return {};
    const auto lf = line.find('\n', stx);
    return lf == std::string::npos ? std::string() : line.substr(stx, lf - stx + 1);
}

int valuesIn(const std::string& frame, bool sum) {
    // STX, address, command, ",OK", then five bytes per value, sum, CR LF.
    const std::size_t fixed = 11 + (sum ? 2 : 0);
    return frame.size() < fixed ? -1 : static_cast<int>((frame.size() - fixed) / 5);
}

bool startsWith(const std::string& s, const std::string& p) { return s.rfind(p, 0) == 0; }

}  // namespace

TEST(FuzzReply, SeedFilesAreTheGeneratedOnes) {
    const auto want = seeds();
    if (std::getenv("ZQ_WRITE_FUZZ_SEEDS")) {
        for (const auto& e : std::filesystem::directory_iterator(ZQ_REPLY_SEEDS)) std::filesystem::remove(e.path());
        for (const auto& [name, bytes] : want) std::ofstream(std::filesystem::path(ZQ_REPLY_SEEDS) / name, std::ios::binary) << bytes;
    }
    std::map<std::string, std::string> have;
    for (const Seed& s : seedFiles()) have[s.name] = s.bytes;
    EXPECT_EQ(have.size(), want.size()) << "run this test with ZQ_WRITE_FUZZ_SEEDS=1 to write the seeds again";
    for (const auto& [name, bytes] : want) EXPECT_EQ(have[name], bytes) << name;
}

// Every seed runs clean; each answer is the answer of the request on the line
// (its address, command and count of values) and is booked as a good reply,
// every reply of a whole sequence too; the error seeds reach their outcomes;
// the foreign seeds really answer something else.
TEST(FuzzReply, SeedsAnswerTheRequestOnTheLine) {
    const auto files = seedFiles();
    ASSERT_GE(files.size(), 80u);
    std::map<int, int> answered;  // request code -> ok seeds, with the sum counted apart
    fuzzReplyTotals() = {};
    for (const Seed& s : files) {
        SCOPED_TRACE(s.name);
        ASSERT_EQ(run(s.bytes), 0);
        const FuzzReplyRun& r = fuzzReplyLastRun();
        const bool sum = static_cast<unsigned char>(s.bytes[0]) & 1;
        const std::string line = lineBytes(s.bytes);
        const std::string f = firstFrame(line);
        const bool sameAddress = f.size() > 6 && frameAddr(f) == r.request.address;
        const bool sameCommand = f.size() > 6 && frameCmd(f) == r.request.command;
        const bool sameCount = f.size() > 6 && (r.request.readCount == 0 || valuesIn(f, sum) == r.request.readCount);
        // A seed that starts with silence answers a later request first.
        const bool startsSilent = s.bytes.size() > 2 && (static_cast<unsigned char>(s.bytes[2]) & 0xC0);
        if (startsWith(s.name, "ok-") || startsWith(s.name, "dup-")) {
            EXPECT_TRUE(startsSilent || (sameAddress && sameCommand && sameCount)) << f;
            const long frames = std::count(line.begin(), line.end(), '\n');
            if (startsWith(s.name, "ok-")) {
                EXPECT_EQ(r.ng + r.crc, 0);
                EXPECT_EQ(r.ok, frames);
                answered[r.request.code * 2 + (sum ? 1 : 0)]++;
            } else {
                EXPECT_GE(r.ok, 1);
            }
        } else if (startsWith(s.name, "foreign-")) {
            EXPECT_FALSE(sameAddress && sameCommand) << f;
        } else if (startsWith(s.name, "count-")) {
            EXPECT_TRUE(sameAddress && sameCommand && !sameCount) << f;
        } else if (startsWith(s.name, "ng-")) {
            EXPECT_GE(r.ng, 1);
        } else if (startsWith(s.name, "crc-")) {
            EXPECT_GE(r.crc, 1);
        } else if (startsWith(s.name, "timeout-")) {
            EXPECT_GE(r.timeOver, 1);
            EXPECT_GE(r.ok, 1);
        } else {
            EXPECT_TRUE(startsWith(s.name, "late-")) << "a seed of no known kind";
        }
    }
    for (int i = 1; i < kFuzzReplyCodeCount; ++i)
        for (int sum : {0, 1})
            EXPECT_GE(answered[kFuzzReplyCodes[i] * 2 + sum], 1) << "code " << kFuzzReplyCodes[i] << " sum " << sum;
    const auto t = fuzzReplyTotals();
    EXPECT_GT(t.ok, 0);
    EXPECT_GT(t.ng, 0);
    EXPECT_GT(t.crc, 0);
    EXPECT_GT(t.timeOver, 0);
}

TEST(FuzzReply, SeedsReachEveryOutcome) {
    const std::uint8_t meter1 = 0x0E;  // meter 1 asked, RTS on, sums off
    const std::string poll = readReply(1, "DRR", std::vector<int>(28, 7));
    const std::string polls = readReply(1, "DRR", std::vector<int>(28, 7), true);
    fuzzReplyTotals() = {};
    EXPECT_EQ(run(input(meter1, 2, {poll})), 0);
    EXPECT_EQ(run(input(meter1, 2, {poll.substr(0, 50), poll.substr(50)})), 0);
    EXPECT_EQ(run(input(meter1, 2, {"\x02" "01DRR,NG,04\r\n"})), 0);
    EXPECT_EQ(run(input(meter1 | 1, 2, {polls.substr(0, polls.size() - 3) + "x\r\n"})), 0);
    EXPECT_EQ(run(input(meter1, 2, {std::string(600, 'A')})), 0);
    EXPECT_EQ(run(input(meter1, 1, {whoReply(1, "ZQ540-KX21", "09")})), 0);
    EXPECT_EQ(run(input(meter1, 10, {readReply(1, "DRS", std::vector<int>(30, 0x163))})), 0);
    EXPECT_EQ(run(std::string("\x0E\x02\x80", 3)), 0);  // silence: time-outs
    const auto t = fuzzReplyTotals();
    EXPECT_GT(t.ok, 0);
    EXPECT_GT(t.ng, 0);
    EXPECT_GT(t.crc, 0);
    EXPECT_GT(t.timeOver, 0);
}

// Small damages of every seed: bytes changed, dropped, repeated, cut.
TEST(FuzzReply, DamagedSeeds) {
    std::mt19937 rng(34);
    for (const Seed& s : seedFiles()) {
        for (int k = 0; k < 12; ++k) {
            std::string in = s.bytes;
            const int edits = 1 + static_cast<int>(rng() % 6);
            for (int e = 0; e < edits && in.size() > 2; ++e) {
                const std::size_t at = 2 + rng() % (in.size() - 2);
                switch (rng() % 4) {
                case 0: in[at] = static_cast<char>(rng() & 0xFF); break;
                case 1: in.erase(at, 1 + rng() % 4); break;
                case 2: in.insert(at, in.substr(at, rng() % 30)); break;
                default: in.resize(at); break;
                }
            }
            ASSERT_EQ(run(in), 0) << s.name << " damage " << k;
        }
    }
}

TEST(FuzzReply, RandomInputs) {
    std::mt19937 rng(20240601);
    const std::string alphabet = std::string("\x02\x0A\x0D\x00", 4) + "OKNG,0123456789ABCDEFaf";
    for (int i = 0; i < 600; ++i) {
        std::string in(2 + rng() % 300, '\0');
        const bool structured = i % 2 == 0;
        for (auto& c : in)
            c = structured ? alphabet[rng() % alphabet.size()] : static_cast<char>(rng() & 0xFF);
        in[0] = static_cast<char>(rng() & 0xFF);
        in[1] = static_cast<char>(rng() & 0xFF);
        ASSERT_EQ(run(in), 0) << i;
    }
}
