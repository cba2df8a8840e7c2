// Reply reception under arbitrary bytes: chunks of any content and size reach
// the receive handler of a running link engine, between send ticks and reply
// time-outs. It must never crash or read past a buffer, the reply being
// assembled never grows past its limit, and every counter stays a number.
//
// Input layout: byte 0 chooses checksum on/off and the connected meters,
// byte 1 the running request code; then records of one control byte (low 6
// bits: chunk length, bit 6: advance the clock 60 ms first, bit 7: 600 ms)
// followed by that many chunk bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FakePort.h"
#include "LinkEngine.h"
#include "VirtualClock.h"
#include "mdlZQ540.h"

struct FuzzReplyTotals {
    long ok = 0, ng = 0, timeOver = 0, crc = 0;
};
FuzzReplyTotals& fuzzReplyTotals() {
    static FuzzReplyTotals t;
    return t;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    static const int codes[] = {0,   1,   11,  21,  22,  23,  24,  25,  26,  27,  30,  31,  32,  33,  34,  35,
                                36,  100, 101, 102, 200, 201, 202, 203, 204, 205, 206, 207, 208, 209, 300, 1100};
    zq::VirtualClock clock;
    zq::mdlZQ540 m;
    zqtest::FakePort port(clock);
    zq::LinkEngine eng(m, port, clock);

    m.gChecksumLen = (data[0] & 1) ? 2 : 0;
    m.BuildMeterList({1, 2, 3});
    for (int k = 0; k < 3; ++k) m.gMeterConn[k] = (data[0] >> (k + 1)) & 1;
    m.gSelAddr = 1 + ((data[0] >> 4) & 3);  // 4 is not in the list
    m.gCurMeter = (data[0] >> 6) & 3;        // 3 is outside the list
    m.gRunCode = codes[data[1] % (sizeof codes / sizeof codes[0])];
    m.gXferSegCount = 2;
    port.open(nullptr);
    // A request on the line: replies are booked on the meter it went to.
    eng.tmrSend_Timer();
    port.setRThreshold(1);

    std::size_t pos = 2;
    while (pos < size) {
        const std::uint8_t ctl = data[pos++];
        if (ctl & 0x40) clock.advance(60);
        if (ctl & 0x80) clock.advance(600);
        const std::size_t len = std::min<std::size_t>(ctl & 0x3F, size - pos);
        port.putWaiting(std::string(reinterpret_cast<const char*>(data + pos), len));
        pos += len;
        port.raiseNow();
        if (eng.rxFrame().size() > 514) std::abort();
    }
    clock.advance(1200);

    auto& t = fuzzReplyTotals();
    for (int r = 1; r <= 3; ++r) {
        for (int c = 1; c <= 4; ++c) {
            const std::string& cell = m.CommCountTable.text(c, r);
            for (char ch : cell)
                if (ch < '0' || ch > '9') std::abort();
            const long v = cell.empty() ? 0 : std::stol(cell);
            (c == 1 ? t.ok : c == 2 ? t.ng : c == 3 ? t.timeOver : t.crc) += v;
        }
    }
    if (m.gXferPattern < 1 || m.gXferSegment < 1 || m.gXferSegment > 100) std::abort();
    return 0;
}
