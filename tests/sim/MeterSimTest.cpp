// The simulator against the wire rules: frames built here by hand, replies
// checked byte for byte.
#include "MeterSim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace zq;

namespace {

// Builds request frames by hand, feeds them to a MeterSim and compares the reply bytes and arrival
// times. Time is virtual: receive() and advanceTo() are given milliseconds, so nothing here sleeps
// and results do not depend on the machine. request() frames a body and the command helpers build
// on it, while Line keeps the clock and the checksum flag of one conversation. The flag in Line
// and the checksum setting of its simulator are separate and must agree, or frames are dropped and
// replies are cut at the wrong place. upload() and download() combine these helpers into the
// register sequences that move pattern memory.
const std::string STX = "\x02";
const std::string CRLF = "\r\n";

// Both ends are included. The cast to unsigned char matters where char is signed: a byte of 0x80
// or more would otherwise count as negative before the modulo.
int byteSum(const std::string& s, std::size_t from, std::size_t to) {  // inclusive range
    unsigned v = 0;
    for (std::size_t i = from; i <= to; ++i) v += static_cast<unsigned char>(s[i]);
    return static_cast<int>(v % 256);
}

// Only the low byte is printed, as two upper-case digits; the third place in the buffer is for the
// terminating zero.
std::string hex2(int v) {
    char b[3];
    std::snprintf(b, sizeof b, "%02X", v & 0xFF);
    return b;
}

// The mask keeps the low 16 bits, so a negative value goes out in two's complement: -5 becomes
// FFFB.
std::string hex4(int v) {
    char b[5];
    std::snprintf(b, sizeof b, "%04X", v & 0xFFFF);
    return b;
}

// Pads with zeros on the left: dec(5, 2) is "05". The value must not be negative or have more
// digits than the width, because the number of zeros is computed unsigned and would wrap around.
std::string dec(int v, int width) {
    std::string s = std::to_string(v);
    return std::string(width - s.size(), '0') + s;
}

// A request frame: STX, address, command and fields, optional sum, CR LF.
std::string request(int addr, const std::string& cmdAndFields, bool sum) {
    std::string f = STX + dec(addr, 2) + cmdAndFields;
    // The sum starts at index 1, leaving STX out, and ends at the last field byte. CR LF is added
    // afterwards and is not counted.
    if (sum) f += hex2(byteSum(f, 1, f.size() - 1));
    return f + CRLF;
}

// Replies are framed exactly like requests, so one builder serves both. reply(1, "DRR,OK,0001",
// false) gives 16 bytes: STX, two address digits, 11 characters of payload, CR LF.
std::string reply(int addr, const std::string& cmdAndPayload, bool sum) { return request(addr, cmdAndPayload, sum); }

// Reads registers that need not be adjacent: {614, 17, 301} becomes DRR,03,0614,0017,0301. Count
// and register numbers are decimal.
std::string drr(int addr, const std::vector<int>& regs, bool sum) {
    std::string s = "DRR," + dec(static_cast<int>(regs.size()), 2);
    for (int r : regs) s += "," + dec(r, 4);
    return request(addr, s, sum);
}

// Reads n registers in a row. The count comes before the start on the wire, the reverse of the
// parameter order here: start 901 and n 30 give DRS,30,0901.
std::string drs(int addr, int start, int n, bool sum) {
    return request(addr, "DRS," + dec(n, 2) + "," + dec(start, 4), sum);
}

// Writes single registers as pairs, the register in decimal and the value in hex: {404, 4}, {405,
// -5} becomes DWR,02,0404,0004,0405,FFFB.
std::string dwr(int addr, const std::vector<std::pair<int, int>>& pairs, bool sum) {
    std::string s = "DWR," + dec(static_cast<int>(pairs.size()), 2);
    for (auto [r, v] : pairs) s += "," + dec(r, 4) + "," + hex4(v);
    return request(addr, s, sum);
}

// Writes consecutive registers; only the first one is named. Two values at 501 give
// DWS,02,0501,7FFF,8000 and fill 501 and 502.
std::string dws(int addr, int start, const std::vector<int>& values, bool sum) {
    std::string s = "DWS," + dec(static_cast<int>(values.size()), 2) + "," + dec(start, 4);
    for (int v : values) s += "," + hex4(v);
    return request(addr, s, sum);
}

// Drops the times and the cuts between chunks, for tests that care only about the bytes.
std::string joined(const std::vector<SimChunk>& chunks) {
    std::string s;
    for (const auto& c : chunks) s += c.bytes;
    return s;
}

// Drives one sim as a PC would: one request at a time, time moving on.
struct Line {
    MeterSim sim;
    std::int64_t now = 1000;
    // Must match the simulator's setChecksum: it decides whether helpers append a sum and whether
    // values() leaves room for one.
    bool sum = false;

    Line() {
        // Equal bounds leave no random part in the turnaround, so arrival times can be computed
        // exactly.
        sim.setTurnaroundMs(10, 10);
        sim.advanceTo(0);
    }
    // Sends 50 ms after the last event and moves the clock to the arrival of the last chunk, so
    // the next request never overlaps this reply. Without a reply the result is "" and the clock
    // stays at the sending time.
    std::string send(const std::string& frame) {
        now += 50;
        auto chunks = sim.receive(now, frame);
        if (!chunks.empty()) now = chunks.back().atMs;
        return joined(chunks);
    }
    // Values of a read reply, in order.
    std::vector<int> values(const std::string& r) {
        std::vector<int> v;
        const std::size_t cs = sum ? 2 : 0;
        // Eleven bytes are fixed: STX, two address digits, three command letters, ",OK" and CR LF.
        // Each value adds a comma and four digits, so 16 bytes without a sum hold one value. The
        // argument must be a good read reply; the check below catches lengths that do not fit this
        // pattern.
        const std::size_t n = (r.size() - 11 - cs) / 5;
        EXPECT_EQ(r.size(), 5 * n + 11 + cs) << r;
        for (std::size_t k = 0; k < n; ++k) {
            // Index 9 is the comma before the first value, so its digits start at 10 and later
            // ones follow every five bytes.
            int x = std::stoi(r.substr(10 + 5 * k, 4), nullptr, 16);
            // Restores the sign: FFFB parses as 65531 and becomes -5.
            v.push_back(static_cast<std::int16_t>(x));
        }
        return v;
    }
    void ok(const std::string& r) { EXPECT_NE(r.find(",OK"), std::string::npos) << r; }
};

}  // namespace

TEST(MeterSim, WhoReplyFieldsAndLength) {
    for (bool sum : {false, true}) {
        Line l;
        l.sum = sum;
        l.sim.setChecksum(sum);
        l.sim.addMeter(5);
        l.sim.setWhoModel(5, "ZQ541-2A01");
        l.sim.setWhoOption(5, "9");
        std::string r = l.send(request(5, "WHO", sum));
        // The option set as "9" goes out padded to three digits. The payload has 21 characters,
        // which with STX, address and CR LF makes 26 bytes.
        EXPECT_EQ(r, reply(5, "WHO,OK,ZQ541-2A01,009", sum));
        ASSERT_EQ(r.size(), 26u + (sum ? 2 : 0));
        EXPECT_EQ(r.substr(10, 10), "ZQ541-2A01");
        // The option field fills indexes 21 to 23, so this reads its last two digits.
        EXPECT_EQ(r.substr(22, 2), "09");
    }
}

TEST(MeterSim, ChecksumExampleFrameIsAnswered) {
    // The sum worked out: the characters 05WHO are 48 + 53 + 87 + 72 + 79 = 339, and 339 - 256 =
    // 83, which is 53 in hex.
    Line l;
    l.sim.setChecksum(true);
    l.sim.addMeter(5);
    // WHO to address 5 with its sum 53.
    std::string r = l.send(std::string("\x02\x30\x35\x57\x48\x4F\x35\x33\x0D\x0A", 10));
    ASSERT_FALSE(r.empty());
    // Counting back from the LF at u: CR is at u-1, the two sum digits are at u-3 and u-2, and the
    // last summed byte is at u-4.
    const std::size_t u = r.size() - 1;
    EXPECT_EQ(r.substr(u - 3, 2), hex2(byteSum(r, 1, u - 4)));
}

TEST(MeterSim, ReadRepliesAreByteExact) {
    for (bool sum : {false, true}) {
        Line l;
        l.sum = sum;
        l.sim.setChecksum(sum);
        l.sim.addMeter(1);
        l.sim.pokeReg(1, 17, 0x8004);
        l.sim.setReg(1, 301, -5);
        std::string r = l.send(drr(1, {614, 17, 301}, sum));
        // Values come back in the order asked for, not in register order, and both 8004 and the
        // negative value are sent as raw 16-bit hex.
        EXPECT_EQ(r, reply(1, "DRR,OK,0001,8004,FFFB", sum));
        EXPECT_EQ(r.size(), 5u * 3 + 11 + (sum ? 2 : 0));

        r = l.send(drs(1, 901, 30, sum));
        ASSERT_EQ(r.size(), 5u * 30 + 11 + (sum ? 2 : 0));
        EXPECT_EQ(r.substr(0, 9), STX + "01DRS,OK");
        auto v = l.values(r);
        // Register 901 holds the segment count of pattern 1, 902 that of pattern 2, and so on.
        EXPECT_EQ(v[0], 3);  // demo pattern 1 has three segments
        EXPECT_EQ(v[1], 0);
    }
}

TEST(MeterSim, WriteRepliesAreByteExactAndStoreValues) {
    for (bool sum : {false, true}) {
        Line l;
        l.sum = sum;
        l.sim.setChecksum(sum);
        l.sim.addMeter(12);
        std::string r = l.send(dwr(12, {{404, 4}, {405, -5}}, sum));
        EXPECT_EQ(r, reply(12, "DWR,OK", sum));
        EXPECT_EQ(r.size(), 11u + (sum ? 2 : 0));
        EXPECT_EQ(l.sim.reg(12, 404), 4);
        EXPECT_EQ(l.sim.reg(12, 405), -5);

        r = l.send(dws(12, 501, {0x7FFF, 0x8000}, sum));
        EXPECT_EQ(r, reply(12, "DWS,OK", sum));
        EXPECT_EQ(l.sim.reg(12, 501), 32767);
        // 0x8000 is the lowest 16-bit value, so register contents are signed both inside the
        // simulator and after values() has read them.
        EXPECT_EQ(l.sim.reg(12, 502), -32768);
        EXPECT_EQ(l.values(l.send(drs(12, 501, 2, sum))), (std::vector<int>{32767, -32768}));
    }
}

TEST(MeterSim, BadOrMissingRequestSumIsDroppedSilently) {
    Line l;
    l.sim.setChecksum(true);
    l.sim.addMeter(5);
    const std::string good = request(5, "WHO", true);
    std::string wrong = good;
    // The frame ends in two sum digits and CR LF, so size - 3 is the second digit. Choosing
    // between 3 and 4 makes sure the digit really changes: the sum 53 becomes 54.
    wrong[wrong.size() - 3] = wrong[wrong.size() - 3] == '3' ? '4' : '3';
    // A frame whose sum has a letter, sent with that letter in lower case.
    std::string lower;
    // Tries register numbers until a sum contains a letter from A to F. The lower-case form has
    // the same numeric value, so only its spelling can get it dropped.
    for (int r = 1; lower.empty(); ++r) {
        std::string f = request(5, "DRR,01," + dec(r, 4), true);
        std::size_t at = f.size() - 4;
        for (std::size_t i = at; i < at + 2; ++i)
            if (f[i] >= 'A' && f[i] <= 'F') {
                f[i] = static_cast<char>(f[i] - 'A' + 'a');
                lower = f;
                break;
            }
    }
    const std::string noSum = request(5, "WHO", false);

    // A bad sum gets silence, not an NG reply, so a sender sees it only as a timeout.
    EXPECT_EQ(l.send(wrong), "");
    EXPECT_EQ(l.send(noSum), "");
    EXPECT_EQ(l.send(lower), "");
    EXPECT_NE(l.send(good), "");
    const auto c = l.sim.counters(5);
    EXPECT_EQ(c.badSumDropped, 3);
    EXPECT_EQ(c.replies, 1);
    // Dropped frames still reach the request log, marked as having a bad sum; the first entry is
    // the altered frame.
    EXPECT_FALSE(l.sim.requestLog().front().sumOk);
}

TEST(MeterSim, RefusesInvalidRequests) {
    struct Case {
        const char* what;
        std::string body;
        const char* code;
    };
    // Three codes are told apart: 02 for a count out of range, 03 for a register that does not
    // exist, including a block that runs past 999, and 01 for a frame that cannot be read as a
    // known command. "DRR,02,0001" falls under 01 because it promises two registers and names one.
    const std::vector<Case> cases = {
        {"count 0", "DRR,00", "02"},
        {"count above the limit", "DRS,33,0001", "02"},
        {"unknown register", "DRR,02,0001,0003", "03"},
        {"register past 999 in a block", "DRS,02,0999", "03"},
        {"lowercase hex value", "DWR,01,0404,00ff", "01"},
        {"fields missing", "DRR,02,0001", "01"},
        {"unknown command", "XYZ,01,0001", "01"},
        {"WHO with fields", "WHO,01", "01"},
        {"register with three digits", "DRR,01,001", "01"},
    };
    for (const auto& c : cases) {
        Line l;
        l.sim.addMeter(3);
        std::string r = l.send(request(3, c.body, false));
        // The refusal repeats the first three letters of the request, even for a command the meter
        // does not know: XYZ is answered with XYZ,NG,01.
        EXPECT_EQ(r, reply(3, c.body.substr(0, 3) + ",NG," + c.code, false)) << c.what;
        EXPECT_EQ(l.sim.counters(3).ngReplies, 1) << c.what;
    }
}

TEST(MeterSim, RefusedWriteChangesNothing) {
    Line l;
    l.sim.addMeter(1);
    const int before = l.sim.reg(1, 404);
    // The valid pair comes before the bad one, so the simulator has to check the whole frame
    // before it stores anything; storing as it parses would leave 7 in register 404.
    std::string r = l.send(dwr(1, {{404, 7}, {3, 1}}, false));
    EXPECT_NE(r.find(",NG,03"), std::string::npos);
    EXPECT_EQ(l.sim.reg(1, 404), before);
}

TEST(MeterSim, AssemblesFramesFromAnyChunking) {
    MeterSim sim;
    sim.setTurnaroundMs(10, 10);
    sim.addMeter(1);
    sim.addMeter(2);
    const std::string a = drr(1, {614}, false);
    const std::string b = request(2, "WHO", false);
    // Noise before STX, a 00 byte between the frames, then both frames in
    // pieces of every size from 1 to 7 bytes.
    const std::string stream = "xy\r\n" + a + std::string(1, '\0') + b + std::string(1, '\0');
    for (std::size_t piece = 1; piece <= 7; ++piece) {
        // A fresh simulator for each piece size, so that a half-read frame or a log entry cannot
        // carry over.
        MeterSim s2;
        s2.setTurnaroundMs(10, 10);
        s2.addMeter(1);
        s2.addMeter(2);
        std::vector<SimChunk> all;
        std::int64_t t = 0;
        for (std::size_t i = 0; i < stream.size(); i += piece) {
            t += 1;
            // The last piece may be shorter than the others; substr stops at the end of the view.
            for (auto& c : s2.receive(t, std::string_view(stream).substr(i, piece))) all.push_back(c);
        }
        ASSERT_EQ(all.size(), 2u) << "piece " << piece;
        EXPECT_EQ(all[0].bytes, reply(1, "DRR,OK,0001", false));
        EXPECT_EQ(all[1].bytes, reply(2, "WHO,OK,ZQ540-0000,000", false));
        EXPECT_EQ(all[0].address, 1);
        EXPECT_EQ(all[1].address, 2);
        ASSERT_EQ(s2.requestLog().size(), 2u);
        // The log holds the bare frame, without the noise before STX or the zero byte after CR LF.
        EXPECT_EQ(s2.requestLog()[0].frame, a);
        EXPECT_EQ(s2.requestLog()[1].frame, b);
    }
}

TEST(MeterSim, TwoFramesInOneChunkGetRepliesOneAfterTheOther) {
    MeterSim sim;
    sim.setTurnaroundMs(10, 10);
    sim.addMeter(1);
    const std::string a = request(1, "WHO", false);
    auto chunks = sim.receive(100, a + std::string(1, '\0') + a);
    ASSERT_EQ(chunks.size(), 2u);
    // Arrival time is the last byte's time: reception at 100, plus 10 ms turnaround, plus the time
    // the reply takes on the line.
    EXPECT_EQ(chunks[0].atMs, 100 + 10 + sim.lineTimeMs(chunks[0].bytes.size()));
    // The second reply waits for the line.
    EXPECT_GE(chunks[1].atMs, chunks[0].atMs + sim.lineTimeMs(chunks[1].bytes.size()) - 1);
}

TEST(MeterSim, IgnoresOtherAddresses) {
    Line l;
    l.sim.addMeter(1);
    EXPECT_EQ(l.send(request(2, "WHO", false)), "");
    EXPECT_EQ(l.send(request(0, "WHO", false)), "");
    // Address 0 is treated like another meter's address, not as a broadcast. Such frames are
    // counted on the simulator as a whole and logged as not ours, and meter 1's own counters stay
    // at 0.
    EXPECT_EQ(l.sim.foreignFrames(), 2);
    EXPECT_EQ(l.sim.counters(1).requests, 0);
    EXPECT_FALSE(l.sim.requestLog()[0].ours);
    EXPECT_NE(l.send(request(1, "WHO", false)), "");
}

TEST(MeterSim, LineTimeFollowsBaudAndFraming) {
    MeterSim sim;
    EXPECT_EQ(sim.lineTimeUs(96), 100000);  // 96 bytes x 10 bits at 9600
    ASSERT_TRUE(sim.setLineSettings("19200,E,8,1"));
    // Even parity adds a bit: one start, eight data, one parity and one stop bit make 11. So 192
    // bytes are 2112 bits, or 110 ms at 19200 baud.
    EXPECT_EQ(sim.bitsPerByte(), 11);
    EXPECT_EQ(sim.lineTimeUs(192), 110000);
    EXPECT_FALSE(sim.setLineSettings("fast,N,8,1"));
    EXPECT_FALSE(sim.setLineSettings("9600,X,8,1"));
    // Refused settings leave the earlier ones in force.
    EXPECT_EQ(sim.baud(), 19200);
}

TEST(MeterSim, TurnaroundStaysInItsRangeAndIsRepeatable) {
    auto times = [](std::uint64_t seed) {
        MeterSim sim;
        sim.setSeed(seed);
        sim.addMeter(1);
        std::vector<std::int64_t> v;
        std::int64_t t = 0;
        for (int i = 0; i < 50; ++i) {
            // A second between requests keeps replies from queueing on the line, which would add
            // waiting time to the measured turnaround.
            t += 1000;
            auto c = sim.receive(t, request(1, "WHO", false));
            // What remains after taking off the sending time and the line time is the turnaround
            // alone.
            v.push_back(c.at(0).atMs - t - sim.lineTimeMs(c[0].bytes.size()));
        }
        return v;
    };
    auto a = times(7);
    EXPECT_EQ(a, times(7));
    for (auto d : a) {
        // The range expected without setTurnaroundMs is 5 to 20 ms; the lower bound is eased by
        // one for rounding.
        EXPECT_GE(d, 5 - 1);
        EXPECT_LE(d, 20);
    }
    // Guards against a turnaround that is in range and repeatable merely because it is constant.
    EXPECT_NE(*std::min_element(a.begin(), a.end()), *std::max_element(a.begin(), a.end()));
}

// --- pattern memory ----------------------------------------------------------

namespace {

// Fills a pattern with values that depend on pattern, segment and position, so data landing in the
// wrong place shows up. Only header entries 0 to 9 and segment entries 1 to 19 are set, the same
// ones download() sends. The largest value used here, for pattern 30 with 99 segments, is 30000 +
// 1960 + 19 - 500 = 31479, which still fits 16 bits.
SimPattern samplePattern(int p, int segs) {
    SimPattern pt;
    pt.segCount = segs;
    for (int k = 0; k < 10; ++k) pt.header[k] = static_cast<std::int16_t>(p * 10 + k);
    for (int s = 0; s < segs; ++s)
        for (int k = 1; k < 20; ++k) pt.segments[s][k] = static_cast<std::int16_t>(p * 1000 + s * 20 + k - 500);
    return pt;
}

// The upload handshake: counts, then per pattern the header and each segment.
std::vector<SimPattern> upload(Line& l, int addr) {
    std::vector<SimPattern> out(kSimPatterns);
    auto counts = l.values(l.send(drs(addr, 901, 30, l.sum)));
    for (int p = 1; p <= kSimPatterns; ++p) {
        SimPattern& pt = out[p - 1];
        // Only the low byte of the count register is the number of segments.
        pt.segCount = counts[p - 1] & 0xFF;
        // Registers 700 and 702 select pattern and segment, with segment 0 meaning the header.
        // Writing 2 to 703 then copies the selection into the window that the next block read
        // fetches, so the read must come after this write.
        l.ok(l.send(dwr(addr, {{700, p}, {702, 0}, {703, 2}}, l.sum)));
        l.ok(l.send(drr(addr, {704}, l.sum)));
        auto h = l.values(l.send(drs(addr, 800, 11, l.sum)));
        for (int k = 0; k < 11; ++k) pt.header[k] = static_cast<std::int16_t>(h[k]);
        // Segments count from 1 on the wire and from 0 in SimPattern, hence the s - 1 below. The
        // header is read at 800, segments at 820.
        for (int s = 1; s <= pt.segCount; ++s) {
            l.ok(l.send(dwr(addr, {{700, p}, {702, s}, {703, 2}}, l.sum)));
            l.ok(l.send(drr(addr, {704}, l.sum)));
            auto v = l.values(l.send(drs(addr, 820, 21, l.sum)));
            for (int k = 0; k < 21; ++k) pt.segments[s - 1][k] = static_cast<std::int16_t>(v[k]);
        }
    }
    return out;
}

void download(Line& l, int addr, const std::vector<SimPattern>& pts) {
    for (int p = 1; p <= kSimPatterns; ++p) {
        const SimPattern& pt = pts[p - 1];
        // Command 5 comes before the new data. Nothing later in the sequence says that old
        // segments are gone, and the count registers at 901 are not written. Meter 2's pattern 2
        // has to go from nine segments to four by this route.
        l.ok(l.send(dwr(addr, {{700, p}, {702, 0}, {703, 5}}, l.sum)));
        l.ok(l.send(drr(addr, {704}, l.sum)));
        l.ok(l.send(dwr(addr, {{700, p}, {702, 0}}, l.sum)));
        // Ten of the eleven header entries are sent; the upload reads all eleven.
        l.ok(l.send(dws(addr, 800, std::vector<int>(pt.header.begin(), pt.header.begin() + 10), l.sum)));
        // Saving runs the other way round from loading: select, fill the window, then write 3 to
        // 703 to store it. Writing the command before the data would store whatever the window
        // held before.
        l.ok(l.send(dwr(addr, {{703, 3}}, l.sum)));
        l.ok(l.send(drr(addr, {704}, l.sum)));
        for (int s = 1; s <= pt.segCount; ++s) {
            l.ok(l.send(dwr(addr, {{700, p}, {702, s}}, l.sum)));
            const auto& seg = pt.segments[s - 1];
            // Starts at 821, not 820, because entry 0 of a segment is not sent; 19 values follow.
            l.ok(l.send(dws(addr, 821, std::vector<int>(seg.begin() + 1, seg.begin() + 20), l.sum)));
            l.ok(l.send(dwr(addr, {{703, 3}}, l.sum)));
            l.ok(l.send(drr(addr, {704}, l.sum)));
        }
    }
}

void expectSame(const SimPattern& a, const SimPattern& b, int p) {
    EXPECT_EQ(a.segCount, b.segCount) << "pattern " << p;
    EXPECT_EQ(a.header, b.header) << "pattern " << p;
    // Segments past the count are not compared, since they are not part of the pattern and may
    // hold old data.
    for (int s = 0; s < a.segCount; ++s) EXPECT_EQ(a.segments[s], b.segments[s]) << "pattern " << p << " seg " << s + 1;
}

}  // namespace

TEST(MeterSim, PatternMemoryRoundTripsThroughTheHandshake) {
    Line l;
    l.sum = true;
    l.sim.setChecksum(true);
    l.sim.addMeter(1);
    l.sim.addMeter(2);
    // Three sizes are covered: a few segments, 99 of them, and none, where the segment loops of
    // upload() and download() must not run at all.
    l.sim.setPattern(1, 2, samplePattern(2, 4));
    l.sim.setPattern(1, 30, samplePattern(30, 99));
    l.sim.setPattern(1, 5, samplePattern(5, 0));

    auto up = upload(l, 1);
    for (int p = 1; p <= kSimPatterns; ++p) expectSame(up[p - 1], l.sim.pattern(1, p), p);
    EXPECT_EQ(up[29].segCount, 99);
    // Traced through samplePattern: pattern 2, fourth segment (s = 3), entry 1 gives 2000 + 3 * 20
    // + 1 - 500 = 1561.
    EXPECT_EQ(up[1].segments[3][1], 2000 + 60 + 1 - 500);

    // Meter 2 starts with other contents; after the download it holds meter 1's.
    l.sim.setPattern(2, 2, samplePattern(7, 9));
    download(l, 2, up);
    for (int p = 1; p <= kSimPatterns; ++p) expectSame(l.sim.pattern(2, p), l.sim.pattern(1, p), p);
    // Compares what the wire reports this time; the loop before it looked into the simulator
    // directly.
    auto again = upload(l, 2);
    for (int p = 1; p <= kSimPatterns; ++p) expectSame(again[p - 1], up[p - 1], p);
}

TEST(MeterSim, SegmentCountIsTheLowByte) {
    Line l;
    l.sim.addMeter(1);
    l.sim.clearPatterns(1);
    // 903 is the count register of pattern 3. The low byte of 0x0163 is 0x63, or 99 segments, yet
    // the register reads back whole.
    l.ok(l.send(dwr(1, {{903, 0x0163}}, false)));
    EXPECT_EQ(l.sim.pattern(1, 3).segCount, 99);
    EXPECT_EQ(l.values(l.send(drr(1, {903}, false)))[0], 0x0163);
}

TEST(MeterSim, PatternCommandWithBadSelectionReportsStatus) {
    Line l;
    l.sim.addMeter(1);
    // The write is well formed and gets an OK, though pattern 31 does not exist. The failure shows
    // only in register 704, which the next good command sets back to 0.
    l.ok(l.send(dwr(1, {{700, 31}, {702, 0}, {703, 2}}, false)));
    EXPECT_EQ(l.values(l.send(drr(1, {704}, false)))[0], 1);
    l.ok(l.send(dwr(1, {{700, 1}, {702, 0}, {703, 2}}, false)));
    EXPECT_EQ(l.values(l.send(drr(1, {704}, false)))[0], 0);
}

TEST(MeterSim, PatternInitialisationEmptiesEveryPattern) {
    Line l;
    l.sim.addMeter(1);
    ASSERT_EQ(l.sim.pattern(1, 1).segCount, 3);
    // Both registers, 528 and 529, are set to 1 in one write, and the result is visible as soon as
    // the reply is back.
    l.ok(l.send(dwr(1, {{528, 1}, {529, 1}}, false)));
    for (int p = 1; p <= kSimPatterns; ++p) EXPECT_EQ(l.sim.pattern(1, p).segCount, 0);
    EXPECT_EQ(l.sim.pattern(1, 1).header[2], 1);  // REPEAT
}

// --- faults ------------------------------------------------------------------

TEST(MeterSim, EachFaultKindIsObservableAndCounted) {
    // Every kind gets its own simulator with sums switched on, because BadSum has nothing to spoil
    // without them. The fault is set on meter 1 only, so meter 2 can show that its neighbour is
    // not affected.
    for (int k = 0; k < kSimFaultKinds; ++k) {
        const SimFault kind = static_cast<SimFault>(k);
        SCOPED_TRACE(simFaultName(kind));
        MeterSim sim;
        sim.setChecksum(true);
        sim.setTurnaroundMs(10, 10);
        sim.addMeter(1);
        sim.addMeter(2);
        sim.setFault(1, kind);
        const std::string intact = reply(1, "DRR,OK,0001", true);
        const std::int64_t t = 1000;
        auto chunks = sim.receive(t, drr(1, {614}, true));
        const std::string got = joined(chunks);
        // When an undisturbed reply would arrive; Delay and Duplicate are measured against it.
        const std::int64_t normalAt = t + 10 + sim.lineTimeMs(intact.size());
        switch (kind) {
        case SimFault::Silent:
            EXPECT_TRUE(chunks.empty());
            break;
        case SimFault::Ng:
            EXPECT_EQ(got, reply(1, "DRR,NG,04", true));
            break;
        case SimFault::BadSum:
            ASSERT_EQ(got.size(), intact.size());
            // The reply is right up to the last four bytes, the two sum digits and CR LF, so only
            // a receiver that checks the sum can notice.
            EXPECT_EQ(got.substr(0, got.size() - 4), intact.substr(0, intact.size() - 4));
            EXPECT_NE(got.substr(got.size() - 4, 2), hex2(byteSum(got, 1, got.size() - 5)));
            break;
        case SimFault::Split:
            ASSERT_EQ(chunks.size(), 2u);
            EXPECT_EQ(got, intact);
            // The bytes are complete, but the pause of at least 300 ms between the two pieces
            // tests receivers that end a frame on a gap.
            EXPECT_GE(chunks[1].atMs - chunks[0].atMs, 300);
            break;
        case SimFault::Delay:
            ASSERT_EQ(chunks.size(), 1u);
            EXPECT_EQ(got, intact);
            EXPECT_EQ(chunks[0].atMs, normalAt + 700);
            break;
        case SimFault::Garbage: {
            ASSERT_GE(got.size(), 6u);
            EXPECT_EQ(got.substr(got.size() - 2), CRLF);
            // Without an STX the noise has no frame start, and without OK or NG a loose text
            // search cannot take it for an answer.
            EXPECT_EQ(got.find('\x02'), std::string::npos);
            EXPECT_EQ(got.find("OK"), std::string::npos);
            EXPECT_EQ(got.find("NG"), std::string::npos);
            // Read the sum digits as a lenient reader would: non-hex characters count 0.
            auto digit = [](char ch) {
                return (ch >= '0' && ch <= '9') ? ch - '0' : (ch >= 'A' && ch <= 'F') ? ch - 'A' + 10 : 0;
            };
            const std::size_t u = got.size() - 1;
            EXPECT_NE(digit(got[u - 3]) * 16 + digit(got[u - 2]), byteSum(got, 1, u - 4));
            break;
        }
        case SimFault::Duplicate:
            ASSERT_EQ(chunks.size(), 2u);
            EXPECT_EQ(chunks[0].bytes, intact);
            EXPECT_EQ(chunks[1].bytes, intact);
            EXPECT_EQ(chunks[0].atMs, normalAt);
            // The copy has to wait until the first one has left the line, so it arrives at least
            // one line time later.
            EXPECT_GE(chunks[1].atMs, normalAt + sim.lineTimeMs(intact.size()) - 1);
            break;
        }
        if (kind != SimFault::Silent && kind != SimFault::Delay && kind != SimFault::Split &&
            kind != SimFault::Duplicate) {
            // For the remaining kinds the line time is taken from the bytes actually sent, because
            // an NG reply is shorter than the intact one.
            EXPECT_EQ(chunks.back().atMs, t + 10 + sim.lineTimeMs(got.size()));
        }
        // A strike is counted under its own kind once and under no other.
        for (int j = 0; j < kSimFaultKinds; ++j)
            EXPECT_EQ(sim.injected(1, static_cast<SimFault>(j)), j == k ? 1 : 0) << simFaultName(static_cast<SimFault>(j));
        // Meter 2 is untouched.
        EXPECT_EQ(joined(sim.receive(5000, drr(2, {614}, true))), reply(2, "DRR,OK,0001", true));
        EXPECT_EQ(sim.injected(2, kind), 0);
    }
}

TEST(MeterSim, BadSumFaultNeedsSums) {
    MeterSim sim;
    sim.addMeter(1);
    sim.setFault(1, SimFault::BadSum);
    // Without sums there is nothing to corrupt, so the reply is normal and no strike is counted.
    EXPECT_EQ(joined(sim.receive(10, request(1, "WHO", false))).substr(0, 9), STX + "01WHO,OK");
    EXPECT_EQ(sim.injected(1, SimFault::BadSum), 0);
}

TEST(MeterSim, SilentAndRefusedWritesAreNotCarriedOutOthersAre) {
    struct Case {
        SimFault kind;
        bool carriedOut;
    };
    // Silent and Ng stop the request before it is carried out, while the others only disturb the
    // reply. So a sender that receives no usable reply cannot conclude that its write was not
    // done.
    for (Case c : {Case{SimFault::Silent, false}, Case{SimFault::Ng, false}, Case{SimFault::Delay, true},
                   Case{SimFault::Garbage, true}, Case{SimFault::Split, true}, Case{SimFault::Duplicate, true}}) {
        MeterSim sim;
        sim.addMeter(1);
        sim.setFault(1, c.kind);
        sim.receive(10, dwr(1, {{404, 77}}, false));
        // Read through reg() rather than by a request, since the fault would strike the reading
        // request as well.
        EXPECT_EQ(sim.reg(1, 404) == 77, c.carriedOut) << simFaultName(c.kind);
    }
}

TEST(MeterSim, FaultPercentIsDeterministicPerSeedAndMeter) {
    // Records 1000 polls of meter 1 as a string, 's' for silence and '.' for a reply, so two runs
    // can be compared poll by poll. The other meter is polled 500 ms earlier in the same round.
    auto run = [](std::uint64_t seed, bool otherTraffic) {
        MeterSim sim;
        sim.setSeed(seed);
        sim.addMeter(1);
        sim.addMeter(2);
        sim.setFault(1, SimFault::Silent, 30);
        sim.setFault(2, SimFault::Ng, 50);
        std::string pattern;
        std::int64_t t = 0;
        for (int i = 0; i < 1000; ++i) {
            t += 1000;
            if (otherTraffic) sim.receive(t, request(2, "WHO", false));
            pattern += sim.receive(t + 500, request(1, "WHO", false)).empty() ? 's' : '.';
        }
        EXPECT_EQ(static_cast<long>(std::count(pattern.begin(), pattern.end(), 's')),
                  sim.injected(1, SimFault::Silent));
        return pattern;
    };
    const std::string a = run(42, false);
    const long hits = std::count(a.begin(), a.end(), 's');
    // 30 percent of 1000 is 300 on average with a standard deviation of about 14.5, so limits 70
    // away leave nearly five deviations on either side.
    EXPECT_GT(hits, 230);
    EXPECT_LT(hits, 370);
    EXPECT_EQ(a, run(42, true));  // the other meter's traffic does not change meter 1's sequence
    EXPECT_NE(a, run(43, false));
}

TEST(MeterSim, FirstStrikingKindWins) {
    MeterSim sim;
    sim.addMeter(1);
    // Both kinds are set to strike on every request, yet just one of them takes it, and only that
    // one is counted.
    sim.setFault(1, SimFault::Silent);
    sim.setFault(1, SimFault::Ng);
    EXPECT_TRUE(sim.receive(10, request(1, "WHO", false)).empty());
    EXPECT_EQ(sim.injected(1, SimFault::Silent), 1);
    EXPECT_EQ(sim.injected(1, SimFault::Ng), 0);
    // A rate of 0 switches the kind off, and the next request falls through to Ng. An NG frame is
    // still a reply, so the result is not empty.
    sim.setFault(1, SimFault::Silent, 0);
    EXPECT_FALSE(sim.receive(20, request(1, "WHO", false)).empty());
    EXPECT_EQ(sim.injected(1, SimFault::Ng), 1);
    sim.resetCounters();
    EXPECT_EQ(sim.injected(1, SimFault::Ng), 0);
}

TEST(MeterSim, FaultNames) {
    for (int k = 0; k < kSimFaultKinds; ++k) {
        SimFault f{};
        // Names and kinds must map back to each other for all kinds; the lookup is exact, so
        // "Silent" with a capital is not found.
        ASSERT_TRUE(simFaultFromName(simFaultName(static_cast<SimFault>(k)), &f));
        EXPECT_EQ(static_cast<int>(f), k);
    }
    SimFault f{};
    EXPECT_FALSE(simFaultFromName("Silent", &f));
    EXPECT_FALSE(simFaultFromName("", &f));
}

// --- process model --------------------------------------------------------

namespace {
// Bits of status register 18. They can be combined, as in FIX | MAN, so the tests mask out the
// bits they mean or compare the whole sum.
constexpr int RST = 1, FIX = 2, PRG = 4, HLD = 8, AT = 32, MAN = 64;
}

TEST(MeterSim, StartsInResetAtAmbient) {
    MeterSim sim;
    sim.addMeter(1);
    EXPECT_EQ(sim.reg(1, 18), RST);
    EXPECT_EQ(sim.reg(1, 101), 4);
    // Temperatures are held in tenths, so 250 is 25.0 degrees.
    EXPECT_EQ(sim.reg(1, 1), 250);
    EXPECT_EQ(sim.reg(1, 2), 500);  // SV1 in force
    EXPECT_EQ(sim.reg(1, 5), 0);
}

TEST(MeterSim, RunWriteStartsTheProgram) {
    Line l;
    l.sim.addMeter(1);
    l.ok(l.send(dwr(1, {{101, 1}}, false)));
    // The clock now stands at the arrival of the reply, slightly after the run began, which is one
    // reason for the tolerances below.
    const std::int64_t t0 = l.now;
    EXPECT_EQ(l.sim.reg(1, 18) & (PRG | RST), PRG);
    EXPECT_EQ(l.sim.reg(1, 101), 1);
    EXPECT_EQ(l.sim.reg(1, 20), 1);
    EXPECT_EQ(l.sim.reg(1, 21), 1);
    EXPECT_EQ(l.sim.reg(1, 29), 1);  // rising

    l.sim.advanceTo(t0 + 30000);  // half of segment 1: 25.0 -> 100.0 over 60 s
    // Half way from 250 to 1000 is 250 + 750 * 30 / 60 = 625.
    EXPECT_NEAR(l.sim.reg(1, 2), 625, 5);
    EXPECT_NEAR(l.sim.reg(1, 24), 30, 1);
    EXPECT_NEAR(l.sim.reg(1, 25), 30, 1);
    const int pv = l.sim.reg(1, 1);
    EXPECT_GT(pv, 250);
    EXPECT_LT(pv, l.sim.reg(1, 2));  // PV lags behind
    EXPECT_GT(l.sim.reg(1, 5), 500);  // output pushes up

    l.sim.advanceTo(t0 + 61000);
    EXPECT_EQ(l.sim.reg(1, 21), 2);
    EXPECT_EQ(l.sim.reg(1, 29), 4);  // soak
    // advanceTo moves only the simulator. Line's own clock has to be brought along by hand, or the
    // next send would carry an earlier time.
    l.now = t0 + 61000;
    l.ok(l.send(dwr(1, {{101, 2}}, false)));  // run/resume: a running program runs on
    EXPECT_EQ(l.sim.reg(1, 18) & (PRG | HLD), PRG);
    l.ok(l.send(dwr(1, {{101, 1}}, false)));  // RUN/HOLD key: hold
    // Code 1 switches between run and hold, so its effect depends on the state, while code 2 leads
    // to a running program from either one.
    EXPECT_EQ(l.sim.reg(1, 18) & (PRG | HLD), HLD);
    const int run = l.sim.reg(1, 24);
    l.sim.advanceTo(l.now + 20000);
    EXPECT_EQ(l.sim.reg(1, 24), run);  // time stands
    l.now += 20000;
    // The step is accepted while the program is held and does not start it again; the resume below
    // does that.
    l.ok(l.send(dwr(1, {{101, 3}}, false)));  // step to segment 3
    EXPECT_EQ(l.sim.reg(1, 21), 3);
    EXPECT_EQ(l.sim.reg(1, 29), 2);  // falling
    l.ok(l.send(dwr(1, {{101, 1}}, false)));  // RUN/HOLD key: resume
    EXPECT_EQ(l.sim.reg(1, 18) & (PRG | HLD), PRG);
    l.ok(l.send(dwr(1, {{101, 1}}, false)));  // and hold again
    EXPECT_EQ(l.sim.reg(1, 18) & (PRG | HLD), HLD);
    l.ok(l.send(dwr(1, {{101, 2}}, false)));  // run/resume
    EXPECT_EQ(l.sim.reg(1, 18) & (PRG | HLD), PRG);
    // Segment 3 is the last one of the demo pattern, so when its time is over the meter returns to
    // reset and the pattern number to 0.
    l.sim.advanceTo(l.now + 91000);  // end of the program: END.MOD reset
    EXPECT_EQ(l.sim.reg(1, 18) & (PRG | RST), RST);
    EXPECT_EQ(l.sim.reg(1, 20), 0);
}

TEST(MeterSim, FixResetManualAndAutoTuning) {
    Line l;
    l.sim.addMeter(1);
    // One write selects the second set value and switches to fixed control, so both take effect
    // before the first check.
    l.ok(l.send(dwr(1, {{300, 2}, {101, 5}}, false)));
    EXPECT_EQ(l.sim.reg(1, 18), FIX);
    EXPECT_EQ(l.sim.reg(1, 2), 1000);  // SV2
    l.sim.advanceTo(l.now + 60000);
    EXPECT_NEAR(l.sim.reg(1, 1), 1000, 20);
    l.now += 60000;

    l.ok(l.send(dwr(1, {{102, 1}}, false)));
    // Manual is an extra bit beside the control mode and does not replace FIX, so clearing it
    // leads back to the same mode.
    EXPECT_EQ(l.sim.reg(1, 18), FIX | MAN);
    // In manual mode the output register accepts a value, and control must not overwrite it as
    // time passes.
    l.ok(l.send(dwr(1, {{5, 123}}, false)));
    l.sim.advanceTo(l.now + 5000);
    EXPECT_EQ(l.sim.reg(1, 5), 123);  // manual output holds
    l.now += 5000;
    l.ok(l.send(dwr(1, {{102, 0}, {306, 1}}, false)));
    EXPECT_EQ(l.sim.reg(1, 18), FIX | AT);
    l.sim.advanceTo(l.now + 21000);
    // Tuning ends by itself within 21 seconds: the status bit goes away and register 306 returns
    // to 0 without a write.
    EXPECT_EQ(l.sim.reg(1, 18), FIX);
    EXPECT_EQ(l.sim.reg(1, 306), 0);
    l.now += 21000;

    l.ok(l.send(dwr(1, {{101, 4}}, false)));
    EXPECT_EQ(l.sim.reg(1, 18), RST);
    EXPECT_EQ(l.sim.reg(1, 5), 0);
    l.sim.advanceTo(l.now + 120000);
    // With the output at 0 the temperature falls back to the ambient 25.0.
    EXPECT_NEAR(l.sim.reg(1, 1), 250, 5);
}

TEST(MeterSim, RunResumeAndRunHoldKeyStartFromResetAndFix) {
    for (int code : {1, 2}) {
        MeterSim sim;
        sim.addMeter(1);
        // A register set directly acts like a write from the wire, so no frames or passing time
        // are needed here.
        sim.setReg(1, 101, code);
        EXPECT_EQ(sim.reg(1, 18) & (PRG | RST), PRG) << "from reset, code " << code;
        sim.setReg(1, 101, 5);
        EXPECT_EQ(sim.reg(1, 18), FIX);
        sim.setReg(1, 101, code);
        EXPECT_EQ(sim.reg(1, 18) & (PRG | FIX), PRG) << "from fix, code " << code;
    }
}

TEST(MeterSim, RunOnAnEmptyPatternStaysInReset) {
    MeterSim sim;
    sim.addMeter(1);
    // Register 100 chooses the pattern to run. Pattern 4 has no segments, so the run command is
    // ignored and the status stays at reset.
    sim.setReg(1, 100, 4);
    sim.setReg(1, 101, 1);
    EXPECT_EQ(sim.reg(1, 18), RST);
}

TEST(MeterSim, LinkedProgramsRunOn) {
    MeterSim sim;
    sim.advanceTo(0);
    sim.addMeter(1);
    // Takes a copy of the demo pattern, changes only its ending, and stores it again; the segments
    // stay as they are.
    SimPattern a = sim.pattern(1, 1);
    a.header[7] = 3;  // END.MOD link
    a.header[9] = 2;  // to pattern 2
    sim.setPattern(1, 1, a);
    SimPattern b;
    b.segCount = 1;
    b.header[2] = 1;
    b.segments[0][3] = 400;
    b.segments[0][4] = 0;  // zero-length segment
    b.header[7] = 3;
    b.header[9] = 2;       // links to itself: must not hang
    sim.setPattern(1, 2, b);
    sim.setReg(1, 101, 1);
    // Five minutes in a single step, enough to finish pattern 1 and enter pattern 2. That one uses
    // no time and leads back to itself, so a loop that ran until the time was used up would never
    // end.
    sim.advanceTo(300000);
    EXPECT_EQ(sim.reg(1, 20), 2);
    EXPECT_EQ(sim.reg(1, 18) & PRG, PRG);
}

TEST(MeterSim, GarbageNeverPassesAsAGoodReply) {
    auto digit = [](char ch) { return (ch >= '0' && ch <= '9') ? ch - '0' : (ch >= 'A' && ch <= 'F') ? ch - 'A' + 10 : 0; };
    for (bool sum : {false, true}) {
        MeterSim sim;
        sim.setChecksum(sum);
        sim.addMeter(1);
        sim.setFault(1, SimFault::Garbage);
        for (int i = 0; i < 500; ++i) {
            const std::string g = joined(sim.receive(1000 * (i + 1), request(1, "WHO", sum)));
            // The noise has the length of the real WHO reply, so a length check alone would let it
            // through.
            ASSERT_EQ(g.size(), 26u + (sum ? 2 : 0));
            // The first STX or LF found is the final byte, which rules out an STX anywhere and an
            // early end of line.
            EXPECT_EQ(g.find_first_of(std::string("\x02\n", 2)), g.size() - 1);
            EXPECT_EQ(g.find("OK"), std::string::npos);
            EXPECT_EQ(g.find("NG"), std::string::npos);
            if (sum) {
                const std::size_t u = g.size() - 1;
                // Left to chance, a sum would match about once in 256 replies, or roughly twice in
                // these 500, so the simulator has to exclude a match deliberately.
                EXPECT_NE(digit(g[u - 3]) * 16 + digit(g[u - 2]), byteSum(g, 1, u - 4)) << g;
            }
        }
        EXPECT_EQ(sim.injected(1, SimFault::Garbage), 500);
    }
}

TEST(MeterSim, ChunkSizeCutsNormalRepliesIntoTimedPieces) {
    MeterSim sim;
    sim.setTurnaroundMs(10, 10);
    sim.setChunkSize(8);
    sim.addMeter(1);
    auto chunks = sim.receive(100, request(1, "WHO", false));
    ASSERT_EQ(chunks.size(), 4u);  // 26 bytes: 8 + 8 + 8 + 2
    EXPECT_EQ(joined(chunks), reply(1, "WHO,OK,ZQ540-0000,000", false));
    EXPECT_EQ(chunks[0].atMs, 100 + 10 + sim.lineTimeMs(8));
    // Each piece arrives when its last byte is through, so the final piece comes at the same time
    // as the uncut reply would.
    EXPECT_EQ(chunks[3].atMs, 100 + 10 + sim.lineTimeMs(26));
    for (std::size_t i = 1; i < chunks.size(); ++i) EXPECT_GT(chunks[i].atMs, chunks[i - 1].atMs);
}

// Chosen writes refused ("NG,04") or dropped, whole and only when they name
// the register (with the value, when one is given); reads go on.
TEST(MeterSim, ChosenWritesAreRefusedOrDropped) {
    Line l;
    l.sim.addMeter(1);
    l.sim.addMeter(2);
    // Meter 1 refuses only the value 5 for register 101. Meter 2 drops any write to register 300
    // without an answer, since no value is given and the last argument asks for silence.
    l.sim.refuseWrites(1, 101, 5);
    l.sim.refuseWrites(2, 300, std::nullopt, true);
    struct Case {
        int addr, reg, value;
        const char* reply;  // "" for none
        int regAfter;
    };
    // The literals are split after "\x02" because a hex escape takes in all hex digits that
    // follow; joined, it would swallow the address and the D.
    const Case cases[] = {
        {1, 101, 5, "\x02" "01DWR,NG,04\r\n", 4},
        {1, 101, 4, "\x02" "01DWR,OK\r\n", 4},
        {2, 300, 2, "", 1},
        {2, 101, 5, "\x02" "02DWR,OK\r\n", 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(l.send(dwr(c.addr, {{c.reg, c.value}}, false)), c.reply) << c.addr << "/" << c.reg;
        EXPECT_EQ(l.sim.reg(c.addr, c.reg), c.regAfter) << c.addr << "/" << c.reg;
    }
    // A write naming the register among others is refused whole.
    const int sv = l.sim.reg(1, 301);
    EXPECT_EQ(l.send(dwr(1, {{301, 123}, {101, 5}}, false)), "\x02" "01DWR,NG,04\r\n");
    EXPECT_EQ(l.sim.reg(1, 301), sv);
    EXPECT_NE(l.send(request(1, "DRR,01,0101", false)).find(",OK,"), std::string::npos);
    // Refusals of this sort have their own counter. They do not count as NG replies, although the
    // bytes sent are an NG frame.
    EXPECT_EQ(l.sim.counters(1).refusedWrites, 2);
    EXPECT_EQ(l.sim.counters(1).ngReplies, 0);
    EXPECT_EQ(l.sim.counters(2).refusedWrites, 1);
    l.sim.clearRefusals(1);
    EXPECT_EQ(l.send(dwr(1, {{101, 5}}, false)), "\x02" "01DWR,OK\r\n");
}

// --- late replies ------------------------------------------------------------

// Replies held back by lateReply: the picked request's reply arrives whole at
// +lateMs, replies to later requests at their normal time (before it), other
// requests and meters are not touched, the picks follow `skip` and `times`
// (the rule given first wins a request two rules pick), and a picked request
// is carried out.
TEST(MeterSim, LateRepliesArriveAtTheirTimeAndHoldUpNothing) {
    MeterSim sim;
    sim.setTurnaroundMs(10, 10);
    sim.addMeter(1);
    sim.addMeter(2);
    sim.setReg(1, 301, 1234);
    // With Silent at 100 percent an answer from meter 1 can only come from a late-reply rule, so
    // each pick is plain to see.
    sim.setFault(1, SimFault::Silent, 100);  // every request not picked goes unanswered
    sim.setFault(2, SimFault::Silent, 0);
    sim.lateReply(1, "DRR,01,0614", 1800, 2);
    // The text is compared from the start of the request, so this shorter one also fits register
    // 0614. Its only use is spent on the first request, although the rule above sets the delay;
    // that is why the request at 1500 finds no rule left.
    sim.lateReply(1, "DRR,01,06", 300);  // picks the first DRR,01,0614 too: the rule above applies
    sim.lateReply(1, "DRR,01,0614", 600, 1, 3);  // the fourth
    sim.lateReply(1, "DWR,01,0404", 900);
    sim.lateReply(2, "WHO", 2500);
    struct Step {
        std::int64_t at;
        int addr;
        std::string frame;
        std::string reply;  // "" when none
        int lateMs;         // -1: answered at the normal time (or not at all)
    };
    const std::string who2 = reply(2, "WHO,OK,ZQ540-0000,000", false);
    const std::vector<Step> steps = {
        {1000, 1, drr(1, {614}, false), reply(1, "DRR,OK,0001", false), 1800},
        {1100, 1, drr(1, {301}, false), "", -1},                          // not picked: the fault applies
        {1150, 2, drr(2, {614}, false), reply(2, "DRR,OK,0001", false), -1},  // the rule is meter 1's
        {1200, 1, dwr(1, {{404, 77}}, false), reply(1, "DWR,OK", false), 900},
        {1300, 2, request(2, "WHO", false), who2, 2500},
        {1400, 1, drr(1, {614}, false), reply(1, "DRR,OK,0001", false), 1800},
        {1500, 1, drr(1, {614}, false), "", -1},  // two strikes given: the fault is back
        {1600, 2, request(2, "WHO", false), who2, -1},
        {1700, 1, dwr(1, {{405, 5}}, false), "", -1},
        {1800, 1, drr(1, {614}, false), reply(1, "DRR,OK,0001", false), 600},  // the fourth
        {1900, 1, drr(1, {614}, false), "", -1},
    };
    std::vector<SimChunk> all;
    for (const Step& s : steps) {
        // Cuts STX and CR LF off the frame to keep the trace readable.
        SCOPED_TRACE(s.frame.substr(1, s.frame.size() - 3));
        auto chunks = sim.receive(s.at, s.frame);
        if (s.reply.empty()) {
            EXPECT_TRUE(chunks.empty());
            continue;
        }
        ASSERT_EQ(chunks.size(), 1u);
        EXPECT_EQ(chunks[0].bytes, s.reply);
        EXPECT_EQ(chunks[0].address, s.addr);
        if (s.lateMs >= 0)
            EXPECT_EQ(chunks[0].atMs, s.at + s.lateMs);
        else  // not pushed back by any late reply still on its way
            EXPECT_EQ(chunks[0].atMs, s.at + 10 + sim.lineTimeMs(s.reply.size()));
        all.push_back(chunks[0]);
    }
    EXPECT_EQ(sim.reg(1, 404), 77) << "a picked write is carried out";
    // This write was not picked, so Silent struck it and it was not carried out.
    EXPECT_EQ(sim.reg(1, 405), 0);
    // Four requests were picked; the first one fits two rules but counts once.
    EXPECT_EQ(sim.lateStrikes(1), 4);
    EXPECT_EQ(sim.lateStrikes(2), 1);
    EXPECT_EQ(sim.injected(1, SimFault::Silent), 4) << "no fault is rolled for a picked request";
    // Arrival order on the line: the late ones after the replies to later requests.
    std::stable_sort(all.begin(), all.end(), [](const SimChunk& a, const SimChunk& b) { return a.atMs < b.atMs; });
    std::vector<std::string> order;
    for (const auto& c : all) order.push_back(c.bytes.substr(1, 6) + "@" + std::to_string(c.atMs));
    const std::int64_t drrLine = sim.lineTimeMs(reply(2, "DRR,OK,0001", false).size());
    const std::int64_t whoLine = sim.lineTimeMs(who2.size());
    // The late times are request time plus delay: 1200 + 900, 1800 + 600, 1000 + 1800, 1400 + 1800
    // and 1300 + 2500. Meter 2's normal answers come first, although meter 1's first request was
    // sent before them.
    EXPECT_EQ(order, (std::vector<std::string>{
                         "02DRR,@" + std::to_string(1150 + 10 + drrLine),
                         "02WHO,@" + std::to_string(1600 + 10 + whoLine),
                         "01DWR,@2100",
                         "01DRR,@2400",
                         "01DRR,@2800",
                         "01DRR,@3200",
                         "02WHO,@3800",
                     }));
    // The request log marks the picked requests.
    std::vector<int> marks;
    for (const auto& r : sim.requestLog()) marks.push_back(r.lateMs);
    // -1 stands for a request that no rule picked, whether it was answered normally or not at all.
    EXPECT_EQ(marks, (std::vector<int>{1800, -1, -1, 900, 2500, 1800, -1, -1, -1, 600, -1}));
    sim.resetCounters();
    EXPECT_EQ(sim.lateStrikes(1), 0);
}

// A late reply shorter than its own line time still takes its line time; a
// picked write dropped by refuseWrites has nothing held back (and the pick is
// used); cleared rules pick nothing.
TEST(MeterSim, LateReplyEdges) {
    MeterSim sim;
    sim.setTurnaroundMs(10, 10);
    sim.addMeter(1);
    sim.lateReply(1, "", 0);  // the next request, whatever it is
    const std::string r = reply(1, "WHO,OK,ZQ540-0000,000", false);
    auto c = sim.receive(100, request(1, "WHO", false));
    ASSERT_EQ(c.size(), 1u);
    // The delay of 0 replaces the turnaround, so the usual 10 ms are missing here, but the bytes
    // still need their time on the line.
    EXPECT_EQ(c[0].atMs, 100 + sim.lineTimeMs(r.size()));

    sim.refuseWrites(1, 300, std::nullopt, true);
    // One use after skipping one match: the write to 302 is passed over and the write to 300 is
    // picked.
    sim.lateReply(1, "DWR", 1000, 1, 1);
    c = sim.receive(200, dwr(1, {{302, 2}}, false));  // passed over
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].atMs, 200 + 10 + sim.lineTimeMs(c[0].bytes.size()));
    EXPECT_TRUE(sim.receive(300, dwr(1, {{300, 2}}, false)).empty());
    // The dropped write used up the rule, so the next write is answered at the normal time.
    EXPECT_EQ(sim.lateStrikes(1), 1);
    c = sim.receive(400, dwr(1, {{301, 2}}, false));
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].atMs, 400 + 10 + sim.lineTimeMs(c[0].bytes.size()));
    sim.lateReply(1, "DWR", 1000, 1, -5);  // skip below 0: the next one
    c = sim.receive(500, dwr(1, {{301, 3}}, false));
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].atMs, 1500);
    EXPECT_EQ(sim.lateStrikes(1), 2);

    sim.lateReply(1, "WHO", 1000, 5);
    sim.lateReply(1, "WHO", 1000, 0);  // adds nothing
    sim.lateReply(9, "WHO", 1000);     // no such meter
    // Five uses of the WHO rule are still open here, and clearing removes them all. The strikes
    // already counted stay.
    sim.clearLateReplies(1);
    c = sim.receive(600, request(1, "WHO", false));
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].atMs, 600 + 10 + sim.lineTimeMs(r.size()));
    EXPECT_EQ(sim.lateStrikes(1), 2);
    EXPECT_EQ(sim.lateStrikes(9), 0);
}
