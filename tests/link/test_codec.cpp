// Frame codec: byte-exact frames, thresholds, the 00 byte, RTS, checksums,
// hex conversions and the frame log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakePort.h"
#include "VirtualClock.h"
#include "mdlZQ540.h"

using namespace zq;
using zqtest::FakePort;

namespace {

// Takes ints so that byte values can be written as plain hex, and appends them one at a time, so a
// 00 in the list becomes part of the string instead of ending it.
std::string bytes(std::initializer_list<int> b) {
    std::string s;
    for (int c : b) s += static_cast<char>(c);
    return s;
}

// Wires a module to a fake port and a reply time-out timer. The clock must stay declared first,
// because the port and the timer are built from it, and the module last, because it holds raw
// pointers to both and is destroyed before them.
struct CodecFixture : ::testing::Test {
    VirtualClock clock;
    FakePort port{clock};
    std::unique_ptr<Timer> recvErr = clock.createTimer();
    mdlZQ540 m;
    void SetUp() override {
        // The tests on this fixture look at whether the timer is enabled and do not advance the
        // clock, so the interval does not decide their results.
        recvErr->setInterval(500);
        m.gMSComm = &port;
        m.gTmrRecvErr = recvErr.get();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // port that did not open.
        ASSERT_TRUE(port.open(nullptr));
    }
    // Joins the writes in order, so a comparison does not depend on whether the 00 byte went out
    // in a write of its own.
    std::string wire() const {
        std::string s;
        for (const auto& w : port.writes) s += w.bytes;
        return s;
    }
};

}  // namespace

struct FrameCase {
    const char* name;
    // Goes into gChecksumLen. With 2, the low byte of the sum of the bytes after STX follows the
    // body as two hex digits: for "05WHO", 30+35+57+48+4F = 153 hex, so "53" is sent.
    int cs;
    const char* rts;
    std::function<void(mdlZQ540&)> send;
    // Literals are split after "\x02" because a hex escape takes in every hex digit behind it:
    // "\x0201" would be read as one oversized escape, not as STX and "01".
    std::string expected;  // frame bytes, without the 00 byte
    // True for the DRS and DRR cases whatever the RTS setting, and for WHO and DWR when RTS is
    // "ON".
    bool nul;              // a 00 byte follows
    // Bytes the port waits for before it raises the receive event. An OK reply without values is
    // 11 bytes and each DRS value adds 5 (comma and four digits), so 30 values give 11 + 150 =
    // 161, or 163 with a checksum. WHO and DRR use 1.
    int threshold;
};

// The cases share one module and one port, so the recorded writes, the RTS log and the timer are
// reset around each send.
TEST_F(CodecFixture, FramesAreByteExact) {
    const std::vector<FrameCase> cases = {
        {"WHO plain", 0, "OFF", [](mdlZQ540& m) { m.SendWHO(5); },
         bytes({0x02, 0x30, 0x35, 0x57, 0x48, 0x4F, 0x0D, 0x0A}), false, 1},
        {"WHO rts", 0, "ON", [](mdlZQ540& m) { m.SendWHO(5); },
         bytes({0x02, 0x30, 0x35, 0x57, 0x48, 0x4F, 0x0D, 0x0A}), true, 1},
        {"WHO sum", 2, "OFF", [](mdlZQ540& m) { m.SendWHO(5); },
         bytes({0x02, 0x30, 0x35, 0x57, 0x48, 0x4F, 0x35, 0x33, 0x0D, 0x0A}), false, 1},
        {"DRS 901x30", 0, "OFF", [](mdlZQ540& m) { m.SendDRS(1, 30, 901); },
         "\x02" "01DRS,30,0901\r\n", true, 161},
        {"DRS sum", 2, "OFF", [](mdlZQ540& m) { m.SendDRS(1, 30, 901); },
         "\x02" "01DRS,30,0901" "CF\r\n", true, 163},
        {"DRR two", 0, "OFF", [](mdlZQ540& m) { m.SendDRR(99, 2, {704, 5}); },
         "\x02" "99DRR,02,0704,0005\r\n", true, 1},
        {"DWR sum", 2, "OFF", [](mdlZQ540& m) { m.SendDWR(12, 1, {101}, {4}); },
         "\x02" "12DWR,01,0101,0004BB\r\n", false, 13},
        {"DWR rts", 0, "ON", [](mdlZQ540& m) { m.SendDWR(12, 1, {101}, {4}); },
         "\x02" "12DWR,01,0101,0004\r\n", true, 11},
        {"DWS neg", 0, "OFF", [](mdlZQ540& m) { m.SendDWS(3, 2, 821, {-5, 4}); },
         "\x02" "03DWS,02,0821,FFFB,0004\r\n", false, 11},
        // Values are held to the register range so a field is always 4 digits.
        {"DWR held", 0, "OFF", [](mdlZQ540& m) { m.SendDWR(1, 2, {1, 2}, {70000, -40000}); },
         "\x02" "01DWR,02,0001,FFFF,0002,8000\r\n", false, 11},
        // A count beyond the list sends only the entries that exist.
        {"DWR short list", 0, "OFF", [](mdlZQ540& m) { m.SendDWR(1, 5, {7}, {1}); },
         "\x02" "01DWR,01,0007,0001\r\n", false, 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        port.writes.clear();
        port.rtsLog.clear();
        m.gChecksumLen = c.cs;
        m.gCommRTS = c.rts;
        c.send(m);
        // The 00 byte is added as a one-character std::string; appending the literal "\0" would
        // add nothing.
        EXPECT_EQ(wire(), c.nul ? c.expected + std::string(1, '\0') : c.expected);
        EXPECT_EQ(port.rThreshold(), c.threshold);
        EXPECT_TRUE(recvErr->enabled());
        // With RTS on, the frame and the 00 byte are two writes, the first made while RTS is up,
        // and RTS is raised once and dropped once.
        if (std::string(c.rts) == "ON") {
            ASSERT_EQ(port.writes.size(), 2u);
            EXPECT_TRUE(port.writes[0].rts);
            EXPECT_EQ(port.rtsLog, (std::vector<bool>{true, false}));
        } else {
            for (const auto& w : port.writes) EXPECT_FALSE(w.rts);
            // Without RTS control the line is still dropped once in the cases that send a 00 byte,
            // and not touched in the others.
            EXPECT_EQ(port.rtsLog, c.nul ? std::vector<bool>{false} : std::vector<bool>{});
        }
        // Stopped here so that the enabled check of the next case proves that its own send started
        // the timer.
        recvErr->setEnabled(false);
    }
}

// A frame the line does not take (a stalled line) is given up: no 00 byte
// follows it, RTS still drops, the reply time-out runs, and the record of the
// frame says it was not written. Once the line takes bytes again, frame and
// 00 byte go out as one transmission.
TEST_F(CodecFixture, FrameTheLineDidNotTakeGetsNoTrailingByte) {
    const struct {
        const char* name;
        const char* rts;
        std::function<void(mdlZQ540&)> send;
        bool nul;
    } cases[] = {
        {"DRR, RTS off", "OFF", [](mdlZQ540& m) { m.SendDRR(1, 2, {704, 5}); }, true},
        {"DRS, RTS on", "ON", [](mdlZQ540& m) { m.SendDRS(1, 30, 901); }, true},
        {"WHO, RTS on", "ON", [](mdlZQ540& m) { m.SendWHO(5); }, true},
        {"DWR, RTS off", "OFF", [](mdlZQ540& m) { m.SendDWR(12, 1, {101}, {4}); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m.gCommRTS = c.rts;
        const bool rts = std::string(c.rts) == "ON";
        // The RTS steps depend on the settings alone: the same list is expected for the stalled
        // send and for the send that gets through.
        const std::vector<bool> rtsSteps =
            rts ? std::vector<bool>{true, false} : c.nul ? std::vector<bool>{false} : std::vector<bool>{};

        port.writes.clear();
        port.rtsLog.clear();
        // The fake port now accepts no bytes, so a send leaves nothing in its list of writes.
        port.takesNothing = true;
        // Compared for inequality further down, not for one row more: the first entry in a fresh
        // log takes the row count from 500 to 1.
        const int rowsBefore = m.CommLogTable.maxRows();
        c.send(m);
        EXPECT_TRUE(port.writes.empty());
        EXPECT_EQ(port.rtsLog, rtsSteps);
        EXPECT_FALSE(port.rtsEnable());
        EXPECT_TRUE(recvErr->enabled());
        EXPECT_FALSE(m.gLastSent.written);
        // The record of the last frame still names its command, although its written flag is
        // false.
        EXPECT_FALSE(m.gLastSent.command.empty());
        EXPECT_NE(m.CommLogTable.maxRows(), rowsBefore);  // logged as sent
        recvErr->setEnabled(false);

        port.rtsLog.clear();
        port.takesNothing = false;
        c.send(m);
        ASSERT_EQ(port.writes.size(), c.nul ? 2u : 1u);
        if (c.nul) EXPECT_EQ(port.writes[1].bytes, std::string(1, '\0'));
        // Equal transmission numbers show that the frame and its 00 byte were not sent as two
        // separate transmissions.
        for (const auto& w : port.writes) EXPECT_EQ(w.transmission, port.transmissions);
        EXPECT_EQ(port.rtsLog, rtsSteps);
        EXPECT_TRUE(m.gLastSent.written);
        recvErr->setEnabled(false);
    }
}

// Checks the DRS layout by offset: STX at 0, address at 1, command at 3, count at 7, first
// register at 10, CR LF at 14. That makes 16 bytes; the 00 byte is a separate write and not
// counted.
TEST_F(CodecFixture, DrsFieldPositions) {
    m.SendDRS(1, 30, 901);
    const std::string f = port.writes.at(0).bytes;
    ASSERT_EQ(f.size(), 16u);
    EXPECT_EQ(f.substr(1, 2), "01");
    EXPECT_EQ(f.substr(3, 3), "DRS");
    EXPECT_EQ(f[6], ',');
    EXPECT_EQ(f.substr(7, 2), "30");
    EXPECT_EQ(f[9], ',');
    EXPECT_EQ(f.substr(10, 4), "0901");
}

// A frame for a closed port still gets its log row, but the reply timer stays off, so no time-out
// follows for something that was not sent.
TEST_F(CodecFixture, ClosedPortLogsButSendsNothing) {
    port.close();
    m.SendWHO(1);
    EXPECT_TRUE(port.writes.empty());
    EXPECT_FALSE(recvErr->enabled());
    // The newest entry is in the last row, because the log grows by one row per frame and starts
    // again at row 1 when full.
    const int row = m.CommLogTable.maxRows();
    EXPECT_EQ(m.CommLogTable.text(0, row), "SEND");
    EXPECT_EQ(m.CommLogTable.text(1, row), "STX");
}

TEST(CodecSum, CheckRecvSum) {
    mdlZQ540 m;
    m.gChecksumLen = 2;
    // Body whose byte sum after STX is 0x5A: "0" (30) + "*" (2A) = 5A.
    const std::string good = "\x02" "0*" "5A\r\n";
    EXPECT_TRUE(m.CheckRecvSum(good));
    // The sum must be in upper case and must match. Frames too short to hold a body and a sum are
    // refused as well.
    EXPECT_FALSE(m.CheckRecvSum("\x02" "0*" "5a\r\n"));
    EXPECT_FALSE(m.CheckRecvSum("\x02" "0*" "5B\r\n"));
    EXPECT_FALSE(m.CheckRecvSum("\n"));
    EXPECT_FALSE(m.CheckRecvSum("\x02\r\n"));
    // With a checksum length of 0 nothing is compared, so even "zz" or a lone LF passes.
    m.gChecksumLen = 0;
    EXPECT_TRUE(m.CheckRecvSum("\x02" "0*" "zz\r\n"));
    EXPECT_TRUE(m.CheckRecvSum("\n"));
}

TEST(CodecHex, Conversions) {
    struct C {
        const char* text;
        int value;
        const char* signedText;
    };
    // Lower-case letters and characters outside the hex digits count as zero, so "00ff" gives 0
    // and "G1" gives 1. The signed form of "FF" is 255 - 65536 = -65281, so the sign does not
    // depend on the value exceeding 32767; register text should have its four digits.
    const C cases[] = {
        {"7FFF", 32767, "32767"}, {"8000", 32768, "-32768"}, {"12", 18, "18"},
        {"FFFB", 65531, "-5"},    {"0004", 4, "4"},          {"00ff", 0, "0"},
        {"a", 0, "0"},            {"", 0, "0"},              {"FF", 255, "-65281"},
        {"G1", 1, "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(mdlZQ540::HexToLong(c.text), c.value);
        EXPECT_EQ(mdlZQ540::HexToSignedStr(c.text), c.signedText);
    }
    // Negative numbers come out as 16-bit two's complement: 65536 - 5 = 65531 = FFFB.
    EXPECT_EQ(mdlZQ540::HexPad(-5, 4), "FFFB");
    EXPECT_EQ(mdlZQ540::HexPad(4, 4), "0004");
    EXPECT_EQ(mdlZQ540::HexPad(255, 2), "FF");
    EXPECT_EQ(mdlZQ540::HexPad(70000, 4), "11170");  // longer text is not cut
    EXPECT_EQ(mdlZQ540::HexPad(0, 0), "0");
}

// Column 0 holds the direction and each byte has a column of its own from 1 on. STX, CR and LF are
// spelled out; other control bytes are stored as they are.
TEST(CodecLog, BytesAreSpelled) {
    mdlZQ540 m;
    // The explicit length of 6 keeps the 00 byte and the 01 behind it, which a conversion from the
    // bare literal would cut off.
    m.LogCommFrame(std::string("\x02" "A\r\n\x00\x01", 6), "RECV");
    const int row = m.CommLogTable.maxRows();
    ASSERT_EQ(row, 1);
    EXPECT_EQ(m.CommLogTable.text(0, row), "RECV");
    EXPECT_EQ(m.CommLogTable.text(1, row), "STX");
    EXPECT_EQ(m.CommLogTable.text(2, row), "A");
    EXPECT_EQ(m.CommLogTable.text(3, row), "CR");
    EXPECT_EQ(m.CommLogTable.text(4, row), "LF");
    EXPECT_EQ(m.CommLogTable.text(5, row), std::string(1, '\0'));
    EXPECT_EQ(m.CommLogTable.text(6, row), "\x01");
    EXPECT_EQ(m.CommLogTable.activeRow(), row);
    EXPECT_EQ(m.CommLogTable.activeCol(), 0);
}

TEST(CodecLog, RestartRule) {
    mdlZQ540 m;
    // The log starts with its 500 empty design rows: a full log.
    EXPECT_EQ(m.CommLogTable.maxRows(), 500);
    m.LogCommFrame("a", "SEND");
    EXPECT_EQ(m.CommLogTable.maxRows(), 1);
    EXPECT_EQ(m.CommLogTable.text(1, 1), "a");
    // Fills rows 2 to 500. Row 500 then holds "0" (500 % 10) and row 1 still holds "a", so
    // reaching 500 does not restart the log; the next entry does.
    for (int i = 2; i <= 500; ++i) m.LogCommFrame(std::to_string(i % 10), "SEND");
    EXPECT_EQ(m.CommLogTable.maxRows(), 500);
    EXPECT_EQ(m.CommLogTable.text(1, 500), "0");
    EXPECT_EQ(m.CommLogTable.text(1, 1), "a");
    m.LogCommFrame("z", "RECV");
    EXPECT_EQ(m.CommLogTable.maxRows(), 1);
    EXPECT_EQ(m.CommLogTable.text(0, 1), "RECV");
    EXPECT_EQ(m.CommLogTable.text(1, 1), "z");
    // A longer earlier row leaves nothing behind in the restarted row.
    EXPECT_EQ(m.CommLogTable.text(2, 1), "");
    // After the view's data clear the next entry is row 1.
    m.LogCommFrame("y", "SEND");
    m.CommLogTable.setMaxRows(0);
    m.LogCommFrame("x", "SEND");
    EXPECT_EQ(m.CommLogTable.maxRows(), 1);
    EXPECT_EQ(m.CommLogTable.text(1, 1), "x");
}

// Bytes start at column 1, so byte 512 is in column 512 and column 513 stays empty.
TEST(CodecLog, LongEntryKeepsItsFirst512Bytes) {
    mdlZQ540 m;
    m.LogCommFrame(std::string(600, 'Q'), "RECV");
    EXPECT_EQ(m.CommLogTable.text(512, 1), "Q");
    EXPECT_EQ(m.CommLogTable.text(513, 1), "");
}

TEST(ModuleState, FreshModuleHoldsMeterOne) {
    mdlZQ540 m;
    // This is the index of the last meter, not a count: 0 for one meter, 1 for two. Table rows are
    // the index plus 1, with row 0 as header.
    EXPECT_EQ(m.gLastMeter, 0);
    ASSERT_EQ(m.gMeterAddr.size(), 1u);
    EXPECT_EQ(m.gMeterAddr[0], 1);
    EXPECT_EQ(m.MeterStatusTable.maxRows(), 1);
    EXPECT_EQ(m.MeterStatusTable.text(1, 1), "1");
    EXPECT_EQ(m.CommCountTable.text(0, 1), "1");
    EXPECT_EQ(m.MonitorTable.text(0, 1), "1");
    EXPECT_EQ(m.gPendingMeter, -1);
    m.gMeterOpt[0] = 9;
    m.BuildMeterList({3, 7});
    EXPECT_EQ(m.gLastMeter, 1);
    EXPECT_EQ(m.gMeterAddr, (std::vector<std::int32_t>{3, 7}));
    EXPECT_EQ(m.gMeterOpt[0], 9);  // option codes keep their values by position
    EXPECT_EQ(m.MonitorTable.maxRows(), 2);
    EXPECT_EQ(m.MonitorTable.text(0, 2), "7");
    // Takes an address and returns its position in the list, or -1 for an address that is not in
    // it.
    EXPECT_EQ(m.MeterIndexOf(7), 1);
    EXPECT_EQ(m.MeterIndexOf(1), -1);
    // An empty list falls back to meter 1, so the list has at least one entry after a build.
    m.BuildMeterList({});
    EXPECT_EQ(m.gMeterAddr, (std::vector<std::int32_t>{1}));
}
