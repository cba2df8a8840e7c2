// Reply reception under arbitrary bytes: with one request of a chosen code
// on the line to a chosen meter, chunks of any content and size reach the
// receive handler of a running link engine, between send ticks and reply
// time-outs. It must never crash or read past a buffer, the reply being
// assembled never grows past its limit by more than the byte refused in each
// receive event, every counter stays a number, the meter indexes stay in the
// list and every stored register value is a 16-bit number.
//
// Input layout:
//   byte 0: bit 0 checksum on; bits 1-2 the meter asked (index value % 3 of
//           the meters at addresses 1, 2 and 12); bit 3 RTS "ON"; bit 4 only
//           the meter asked is connected (else all three); bit 5 a pattern
//           transfer stands at pattern 30 (one segment) instead of pattern 1
//           (two segments); bit 6 it stands at the pattern's last segment;
//           bit 7 with the line scan: no meter is selected yet (the scan
//           picks one).
//   byte 1: the request code put on the line (index into kFuzzReplyCodes).
//   then records of one control byte (low 6 bits: chunk length, bit 6:
//   advance the clock 60 ms first, bit 7: 600 ms) followed by that many
//   chunk bytes.
//
// The module state with its tables is built once; each input gets a fresh
// engine, clock and port and resets what steers the engine.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_reply.h"

#include "FakePort.h"
#include "VirtualClock.h"
#include "mdlZQ540.h"

const int kFuzzReplyCodes[kFuzzReplyCodeCount] = {0,   1,   11,  21,  22,  23,  24,  25,  26,  27,  30,
                                                  31,  32,  33,  34,  35,  36,  100, 101, 102, 200, 201,
                                                  202, 203, 204, 205, 206, 207, 208, 209, 300, 1100};
const int kFuzzReplyAddrs[3] = {1, 2, 12};

FuzzReplyTotals& fuzzReplyTotals() {
    static FuzzReplyTotals t;
    return t;
}

FuzzReplyRun& fuzzReplyLastRun() {
    static FuzzReplyRun r;
    return r;
}

namespace {

zq::mdlZQ540& module() {
    static zq::mdlZQ540* m = [] {
        auto* p = new zq::mdlZQ540;  // lives for the whole run
        p->BuildMeterList({kFuzzReplyAddrs[0], kFuzzReplyAddrs[1], kFuzzReplyAddrs[2]});
        return p;
    }();
    return *m;
}

// A stored register value: empty, or the decimal text of a 16-bit number.
bool isRegisterText(const std::string& s) {
    if (s.empty()) return true;
    std::size_t i = s[0] == '-' ? 1 : 0;
    if (i == s.size() || s.size() - i > 5) return false;
    long v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
    }
    return s[0] == '-' ? v <= 32768 : v <= 32767;
}

void check(bool ok) {
    if (!ok) std::abort();
}

// Everything of the module that steers the engine, set as byte 0 says.
void reset(zq::mdlZQ540& m, std::uint8_t cfg, int code) {
    const int meter = ((cfg >> 1) & 3) % 3;
    m.gChecksumLen = (cfg & 1) ? 2 : 0;
    m.gCommRTS = (cfg & 8) ? "ON" : "OFF";
    for (int k = 0; k < 3; ++k) m.gMeterConn[k] = !(cfg & 0x10) || k == meter;
    m.gCommStopped = false;
    m.gHeldReqCode = 0;
    m.gPendingMeter = -1;
    m.gCurMeter = meter;
    m.gSelMeter = meter;
    const bool noneSelected = (cfg & 0x80) && code == zq::ReqWhoScan;
    m.gSelAddr = noneSelected ? 0 : kFuzzReplyAddrs[meter];
    m.gDevAutoSelected = !noneSelected;
    m.gRunCode = 0;
    m.gReqCode = code;
    if (code == zq::ReqWriteMeter || code == zq::ReqMeterCommand) m.gPendingMeter = meter;

    m.gWrCount = 2;
    m.gWrRegs = {101, 300};
    m.gWrValues = {4, 1};
    m.gWrCount2 = 2;
    m.gWrRegs2 = {500, 501};
    m.gWrValues2 = {30, -5};

    // Pattern 1 has two segments, pattern 30 one, the others none.
    for (int p = 1; p <= 30; ++p) m.PatternTable.setText(p, 1, p == 1 ? "2" : p == 30 ? "1" : "0");
    m.gXferPattern = (cfg & 0x20) ? 30 : 1;
    m.gXferSegCount = m.gXferPattern == 1 ? 2 : 1;
    m.gXferSegment = (cfg & 0x40) ? m.gXferSegCount : 1;
    m.gXferTotal = 33;
    m.gXferDone = 0;

    m.MeterStatusTable.clearRange(2, 1, 2, 3, false);
    m.CommCountTable.clearRange(1, 1, 4, 3, true);
    m.MonitorTable.clearRange(1, 1, 1, 3, true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    zq::mdlZQ540& m = module();
    const int code = kFuzzReplyCodes[data[1] % kFuzzReplyCodeCount];
    reset(m, data[0], code);

    zq::VirtualClock clock;
    zqtest::FakePort port(clock);
    zq::LinkEngine eng(m, port, clock);
    port.open(nullptr);

    // The request on the line before any byte arrives.
    eng.tmrSend_Timer();
    FuzzReplyRun& run = fuzzReplyLastRun();
    run = FuzzReplyRun{};
    run.request = eng.inFlight();
    if (code != 0) {
        const int meter = ((data[0] >> 1) & 3) % 3;
        check(run.request.active && run.request.code == code && run.request.address == kFuzzReplyAddrs[meter]);
    }

    std::size_t pos = 2;
    while (pos < size) {
        const std::uint8_t ctl = data[pos++];
        if (ctl & 0x40) clock.advance(60);
        if (ctl & 0x80) clock.advance(600);
        const std::size_t len = std::min<std::size_t>(ctl & 0x3F, size - pos);
        port.putWaiting(std::string(reinterpret_cast<const char*>(data + pos), len));
        pos += len;
        const std::size_t before = eng.rxFrame().size();
        port.raiseNow();
        // Past its limit the reply grows by the one byte refused per receive
        // event, until the next send tick starts a new one.
        check(eng.rxFrame().size() <= 514 || eng.rxFrame().size() <= before + 1);
    }
    clock.advance(1200);

    for (int r = 1; r <= 3; ++r) {
        for (int c = 1; c <= 4; ++c) {
            const std::string& cell = m.CommCountTable.text(c, r);
            for (char ch : cell) check(ch >= '0' && ch <= '9');
            const long v = cell.empty() ? 0 : std::stol(cell);
            (c == 1 ? run.ok : c == 2 ? run.ng : c == 3 ? run.timeOver : run.crc) += v;
        }
        for (int c = 2; c <= 29; ++c) check(isRegisterText(m.MonitorTable.text(c, r)));
    }
    for (int g = 1; g <= 7; ++g)
        for (int p : zq::ParamGroupRegs(g)) check(isRegisterText(m.RawParamTable.text(zq::ParamCellCol(p), zq::ParamCellRow(p))));
    for (int p : {1, 2, 30}) {
        for (int row = 2; row <= 12; ++row) check(isRegisterText(m.PatternTable.text(p, row)));
        for (int row = 1; row <= 2 * zq::kSegmentBlockRows; ++row) check(isRegisterText(m.SegmentTable.text(p, row)));
    }
    check(m.gCurMeter >= -1 && m.gCurMeter <= m.gLastMeter);
    check(m.gPendingMeter >= -1 && m.gPendingMeter <= m.gLastMeter);
    check(m.gXferPattern >= 1 && m.gXferPattern <= 30 && m.gXferSegment >= 1 && m.gXferSegment <= 100);

    auto& t = fuzzReplyTotals();
    t.ok += run.ok;
    t.ng += run.ng;
    t.timeOver += run.timeOver;
    t.crc += run.crc;
    return 0;
}
