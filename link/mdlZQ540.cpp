/*
 * Turns meter requests into byte frames, writes them to the serial port, logs them, and keeps the
 * cell tables and meter list in shape. A Send call builds its frame, SendFrame picks the receive
 * threshold from the frame's own bytes, and sendFrame logs it, records it in gLastSent, starts the
 * reply time-out and transmits. Builders and CheckRecvSum share gChecksumLen: when it is above 0,
 * two hex sum digits sit before CR LF, and the thresholds grow by the same two bytes. Register
 * numbers and counts travel as decimal digits, values as hex.
 */
#include "mdlZQ540.h"

#include <algorithm>
#include <cstdlib>

#include "Clock.h"
#include "CommPort.h"

namespace zq {

namespace {

// Entry k heads column k + 2, so the order must stay that of the monitor registers as they are
// requested.
const char* const kMonitorHeaders[28] = {
    "INP",   "UNIT",  "DP-P",  "NPV",   "NSV",   "MVOUT", "PIDNO",  "ALMSTS", "UOSTS", "DISTS",
    "ERRSTS", "NOWSTS", "CPTNO", "CSGNO", "CSGSV", "CSGTM", "RSGTM", "BRSGTM", "PTSTS", "TMU",
    "SVNO",  "TSV1",  "TSV2",  "TSV3",  "TSV4",  "ENDTMU", "CMPT",  "COMOP"};

// Entry r names row r + 1: row 1 holds the segment count, rows 2 to 12 the pattern header values.
const char* const kPatternRows[12] = {"SEG Count", "WZ",      "WTM",     "REPEAT",
                                      "TS.MD",     "ST.SV",   "ST.MD",   "END.SEG",
                                      "END.MOD",   "END.TM",  "LINK.PT", "PTFSUM"};

// One segment's rows. The names repeat for each block of 21, so segment 3 starts at row 2 * 21 + 1
// = 43.
const char* const kSegmentRowNames[21] = {"NPT",   "PID",    "ALM",  "SV",    "TM",     "TS1",   "TS1ON",
                                      "TS1OFF", "TS2",   "TS2ON", "TS2OFF", "TS3",  "TS3ON", "TS3OFF",
                                      "TS4",   "TS4ON",  "TS4OFF", "TS5",  "TS5ON", "TS5OFF", "SUM"};

const char* const kParamBlocks[7] = {"PROCESS",          "CONTROL", "IS",       "SV / AT/ PID",
                                     "ALM / UO",         "RET / COM / RSP", "OUT / IN"};

// With HOME unset or empty the folder is relative, so it depends on the working directory.
std::string defaultDataFolder() {
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/ZQ540_DATA";
    return "ZQ540_DATA";
}

// The second modulo keeps a negative number from giving a character outside 0 to 9: -3 gives 7.
char decDigit(int v) { return static_cast<char>('0' + (v % 10 + 10) % 10); }

// Count and register fields are decimal digit groups of fixed width.
void put2(std::string& f, std::size_t pos, int n) {
    // Only the last two digits survive, so the field never grows: 123 is written as 23.
    f[pos] = decDigit(n / 10);
    f[pos + 1] = decDigit(n % 10);
}
void put4(std::string& f, std::size_t pos, int r) {
    // As in put2, higher digits are dropped: 12345 is written as 2345.
    f[pos] = decDigit(r / 1000);
    f[pos + 1] = decDigit((r % 1000) / 100);
    f[pos + 2] = decDigit((r % 100) / 10);
    f[pos + 3] = decDigit(r % 10);
}
// A value field is four hex digits; a value outside the register range is held
// to it first so that it never spills into the next field.
void putValue(std::string& f, std::size_t pos, std::int64_t v) {
    // Clamping must come before HexPad, which turns a negative value into its 16-bit form: -1 is
    // written as FFFF.
    v = std::clamp(v, mdlZQ540::kRegValueMin, mdlZQ540::kRegValueMax);
    const std::string h = mdlZQ540::HexPad(v, 4);
    f.replace(pos, 4, h, h.size() - 4, 4);
}

int hexDigitValue(unsigned char c) {
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= '0' && c <= '9') return c - '0';
    return 0;  // lowercase and anything else count as 0
}

// Entries used from a list: the count, but never past the list's end.
int usable(int count, std::size_t size) {
    // The count field of a frame has two digits, hence the limit of 99. A negative count gives 0
    // entries.
    return std::clamp(count, 0, static_cast<int>(std::min<std::size_t>(size, 99)));
}

}  // namespace

// The tables get their full size first and their fixed headings next. BuildMeterList runs last
// because it cuts the per-meter tables down to one row per meter, so a new object starts with a
// single meter at address 1.
mdlZQ540::mdlZQ540()
    : gDSaveFolder(defaultDataFolder()),
      MonitorTable("sprdMonitoring", 501, 500),
      RawParamTable("sprdMap", 14, 51),
      PatternTable("sprdPTN", 30, 12),
      SegmentTable("sprdSEG", 30, kSegmentRows),
      MeterStatusTable("sprdStatus", 4, 500),
      CommCountTable("sprdCommCNT", 4, 1),
      CommLogTable("sprdCommD", kLogByteCols, kLogRows) {
    for (int k = 0; k < 28; ++k) MonitorTable.setText(k + 2, 0, kMonitorHeaders[k]);
    MeterStatusTable.setText(1, 0, "M No");
    MeterStatusTable.setText(2, 0, "STS");
    MeterStatusTable.setText(3, 0, "SYSDATA");
    MeterStatusTable.setText(4, 0, "OPTDATA");
    CommCountTable.setText(1, 0, "OK");
    CommCountTable.setText(2, 0, "NG");
    CommCountTable.setText(3, 0, "Time Over");
    CommCountTable.setText(4, 0, "CRC Error");

    RawParamTable.setTwoHeaderRows(true);
    // Each block of a hundred registers owns a pair of columns, and both header cells span the
    // pair. Block 3 heads columns 7 and 8 and shows 300.
    for (int b = 0; b < 7; ++b) {
        RawParamTable.setText(2 * b + 1, CellTable::kHeaderRowUpper, kParamBlocks[b]);
        RawParamTable.addSpan(2 * b + 1, CellTable::kHeaderRowUpper, 2, 1);
        RawParamTable.setText(2 * b + 1, CellTable::kHeaderRowLower, std::to_string(b * 100));
        RawParamTable.addSpan(2 * b + 1, CellTable::kHeaderRowLower, 2, 1);
    }
    for (int p = 1; p <= 30; ++p) {
        PatternTable.setText(p, 0, std::to_string(p));
        SegmentTable.setText(p, 0, std::to_string(p));
    }
    for (int r = 0; r < 12; ++r) PatternTable.setText(0, r + 1, kPatternRows[r]);
    for (int r = 0; r < kSegmentRows; ++r) SegmentTable.setText(0, r + 1, kSegmentRowNames[r % 21]);

    BuildMeterList({1});
}

void mdlZQ540::ForgetParams() {
    // The step of 2 empties one column of each block's pair, starting from register 0's column,
    // and leaves the other column alone.
    for (int c = ParamCellCol(0); c <= RawParamTable.maxCols(); c += 2)
        RawParamTable.clearRange(c, 1, c, RawParamTable.maxRows(), true);
    gParamAddr = 0;
    // Counts up on every emptying, including one started by TakeParamsOf.
    ++gParamGen;
}

// Claims the raw parameter cells for one meter, so values of two meters never mix in them. Returns
// true when the cells were emptied for the new address, false when they already belonged to it.
bool mdlZQ540::TakeParamsOf(int address) {
    if (gParamAddr == address) return false;
    ForgetParams();
    // Must follow ForgetParams, which sets the address back to 0.
    gParamAddr = address;
    return true;
}

std::string mdlZQ540::SelectedParamText(int reg) const {
    // Registers 0 to 699 are the seven blocks of a hundred; anything outside would address a cell
    // beyond them. An empty text therefore means not available as well as an empty cell.
    if (!ParamsAreSelected() || reg < 0 || reg > 699) return {};
    return RawParamTable.text(ParamCellCol(reg), ParamCellRow(reg));
}

// Rebuilds the rows of the status, counter and monitor tables together, so that meter index k is
// row k + 1 in all three. Old rows go first, so nothing shown for the former list stays under a
// new address.
void mdlZQ540::BuildMeterList(const std::vector<int>& addresses) {
    std::vector<int> list = addresses;
    // An empty list becomes address 1, so there is always a meter 0 to index.
    if (list.empty()) list.push_back(1);
    const std::size_t n = list.size();
    MeterStatusTable.setMaxRows(0);
    CommCountTable.setMaxRows(0);
    MonitorTable.setMaxRows(0);
    gMeterAddr.resize(n);
    // Every meter starts as not connected, even one that was connected in the former list.
    gMeterConn.assign(n, false);
    // Unlike the connection flags, entries already there are kept by list position, not by
    // address; only added ones start at 0.
    gMeterOpt.resize(n, 0);
    for (std::size_t k = 0; k < n; ++k) {
        const int row = static_cast<int>(k) + 1;
        const std::string a = std::to_string(list[k]);
        MeterStatusTable.setMaxRows(row);
        CommCountTable.setMaxRows(row);
        MonitorTable.setMaxRows(row);
        MeterStatusTable.setText(1, row, a);
        CommCountTable.setText(0, row, a);
        MonitorTable.setText(0, row, a);
        gMeterAddr[k] = list[k];
    }
    // This is the last index, not the count: three meters give 2.
    gLastMeter = static_cast<std::int32_t>(n) - 1;
}

// With a duplicated address the first meter in the list wins; -1 means the address is not listed.
int mdlZQ540::MeterIndexOf(int address) const {
    for (int k = 0; k <= gLastMeter && k < static_cast<int>(gMeterAddr.size()); ++k)
        if (gMeterAddr[k] == address) return k;
    return -1;
}

// ---- hex conversions --------------------------------------------------------

std::int32_t mdlZQ540::HexToLong(std::string_view text) {
    std::uint32_t v = 0;  // wraps for texts longer than 8 digits instead of overflowing
    for (unsigned char c : text) v = v * 16u + static_cast<std::uint32_t>(hexDigitValue(c));
    // The result carries no 16-bit sign: FFFF gives 65535. Use HexToSignedStr for signed register
    // values.
    return static_cast<std::int32_t>(v);
}

// The width is a minimum, not a limit: 65536 with width 4 gives five digits, 10000. Callers with a
// fixed field must hold the value to 16 bits first, as putValue does.
std::string mdlZQ540::HexPad(std::int64_t value, int width) {
    if (value < 0) value += 65536;
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    std::uint64_t u = static_cast<std::uint64_t>(value);
    // The loop body runs at least once, so 0 gives a digit too.
    do {
        s.insert(s.begin(), digits[u % 16]);
        u /= 16;
    } while (u != 0);
    while (static_cast<int>(s.size()) < width) s.insert(s.begin(), '0');
    return s;
}

// The sign is read from the first digit, so the text must be the full four-digit field: FFFE is
// 65534 - 65536 = -2, and 7FFF stays 32767.
std::string mdlZQ540::HexToSignedStr(std::string_view text) {
    std::int64_t v = static_cast<std::uint32_t>(HexToLong(text));
    if (!text.empty() && hexDigitValue(static_cast<unsigned char>(text[0])) >= 8) v -= 65536;
    return std::to_string(v);
}

// ---- frames -------------------------------------------------------------------

std::string mdlZQ540::BuildWHO(int address) const {
    const int cs = gChecksumLen > 0 ? 2 : 0;
    // The 8 bytes are STX, two address digits, three letters, CR and LF.
    std::string f(8 + cs, '\0');
    f[0] = 0x02;
    put2(f, 1, address);
    f.replace(3, 3, "WHO");
    if (cs) SetSendSum(f);
    f[f.size() - 2] = 0x0D;
    f[f.size() - 1] = 0x0A;
    return f;
}

std::string mdlZQ540::BuildDRS(int address, int count, int startReg) const {
    const int cs = gChecksumLen > 0 ? 2 : 0;
    // Address 1, count 5 and start register 100 give STX, 01DRS,05,0100, CR and LF, 16 bytes. The
    // count is not limited here, and put2 would keep only its last two digits.
    std::string f(16 + cs, '\0');
    f[0] = 0x02;
    put2(f, 1, address);
    f.replace(3, 3, "DRS");
    f[6] = ',';
    put2(f, 7, count);
    f[9] = ',';
    put4(f, 10, startReg);
    if (cs) SetSendSum(f);
    f[f.size() - 2] = 0x0D;
    f[f.size() - 1] = 0x0A;
    return f;
}

std::string mdlZQ540::BuildDRR(int address, int count, const std::vector<std::int32_t>& regs) const {
    const int cs = gChecksumLen > 0 ? 2 : 0;
    // The count field carries this n, not the count asked for, so it always agrees with the
    // registers that follow.
    const int n = usable(count, regs.size());
    // Nine bytes up to the count, five per register (comma and four digits), then CR LF: two
    // registers make 21 bytes.
    std::string f(5 * n + 11 + cs, '\0');
    f[0] = 0x02;
    put2(f, 1, address);
    f.replace(3, 3, "DRR");
    f[6] = ',';
    put2(f, 7, n);
    for (int i = 0; i < n; ++i) {
        f[9 + 5 * i] = ',';
        put4(f, 10 + 5 * i, regs[i]);
    }
    if (cs) SetSendSum(f);
    f[f.size() - 2] = 0x0D;
    f[f.size() - 1] = 0x0A;
    return f;
}

std::string mdlZQ540::BuildDWS(int address, int count, int startReg,
                               const std::vector<std::int32_t>& values) const {
    const int cs = gChecksumLen > 0 ? 2 : 0;
    const int n = usable(count, values.size());
    // The start register adds five bytes to the fixed part; each value then takes a comma and four
    // hex digits.
    std::string f(5 * n + 16 + cs, '\0');
    f[0] = 0x02;
    put2(f, 1, address);
    f.replace(3, 3, "DWS");
    f[6] = ',';
    put2(f, 7, n);
    f[9] = ',';
    put4(f, 10, startReg);
    for (int i = 0; i < n; ++i) {
        f[14 + 5 * i] = ',';
        putValue(f, 15 + 5 * i, values[i]);
    }
    if (cs) SetSendSum(f);
    f[f.size() - 2] = 0x0D;
    f[f.size() - 1] = 0x0A;
    return f;
}

std::string mdlZQ540::BuildDWR(int address, int count, const std::vector<std::int32_t>& regs,
                               const std::vector<std::int32_t>& values) const {
    const int cs = gChecksumLen > 0 ? 2 : 0;
    // The shorter list decides, so every register sent has its value.
    const int n = usable(count, std::min(regs.size(), values.size()));
    std::string f(10 * n + 11 + cs, '\0');
    f[0] = 0x02;
    put2(f, 1, address);
    f.replace(3, 3, "DWR");
    f[6] = ',';
    put2(f, 7, n);
    // Each pair takes ten bytes with its two number bases side by side: value 100 for register 100
    // is written as ,0100,0064.
    for (int i = 0; i < n; ++i) {
        f[9 + 10 * i] = ',';
        put4(f, 10 + 10 * i, regs[i]);
        f[14 + 10 * i] = ',';
        putValue(f, 15 + 10 * i, values[i]);
    }
    if (cs) SetSendSum(f);
    f[f.size() - 2] = 0x0D;
    f[f.size() - 1] = 0x0A;
    return f;
}

// Adds the bytes after STX up to the sum field, so the body must be complete before the call,
// while CR and LF may be filled in later. For WHO to address 1 the bytes of 01WHO add up to 335,
// modulo 256 is 79, written as 4F.
void mdlZQ540::SetSendSum(std::string& frame) {
    const std::size_t L = frame.size();
    if (L < 5) return;
    unsigned sum = 0;
    for (std::size_t i = 1; i + 5 <= L; ++i) sum += static_cast<unsigned char>(frame[i]);
    sum %= 256;
    static const char digits[] = "0123456789ABCDEF";
    frame[L - 4] = digits[sum / 16];
    frame[L - 3] = digits[sum % 16];
}

bool mdlZQ540::CheckRecvSum(std::string_view reply) const {
    if (gChecksumLen < 1) return true;
    // The sum digits sit at U-3 and U-2 with U the index of the LF; a reply
    // too short to hold them cannot pass.
    if (reply.size() < 5) return false;
    // The reply must end exactly at its LF, since the sum digits are found by counting back from
    // the last byte. The range added up matches SetSendSum.
    const std::size_t U = reply.size() - 1;
    unsigned sum = 0;
    for (std::size_t i = 1; i + 4 <= U; ++i) sum += static_cast<unsigned char>(reply[i]);
    sum %= 256;
    const int got = HexToLong(reply.substr(U - 3, 1)) * 16 + HexToLong(reply.substr(U - 2, 1));
    return static_cast<int>(sum) == got;
}

mdlZQ540::SentFrame mdlZQ540::DescribeFrame(std::string_view frame) {
    // Every frame has STX, two address digits and three command letters; the
    // reads carry their count at bytes 7 and 8.
    auto digit = [&](std::size_t i) { return frame.size() > i ? frame[i] - '0' : 0; };
    SentFrame d;
    d.address = digit(1) * 10 + digit(2);
    d.command = frame.size() >= 6 ? std::string(frame.substr(3, 3)) : std::string();
    if (d.command == "DRS" || d.command == "DRR") d.readCount = digit(7) * 10 + digit(8);
    return d;
}

void mdlZQ540::SendFrame(const std::string& frame) {
    const SentFrame d = DescribeFrame(frame);
    // The reply lengths below include the sum digits when sums are on, or the event would come two
    // bytes early.
    const int cs = gChecksumLen > 0 ? 2 : 0;
    // DRS waits for its whole reply; DRR and WHO raise the event at the first
    // byte; writes at the length of their reply.
    if (d.command == "DRS") {
        // A reply holds 11 fixed bytes and five per value: 28 registers with sums on give 5 * 28 +
        // 11 + 2 = 153.
        sendFrame(frame, 5 * d.readCount + 11 + cs, true);
    } else if (d.command == "DRR") {
        sendFrame(frame, 1, true);
    } else if (d.command == "WHO") {
        sendFrame(frame, 1, false);
    } else {
        sendFrame(frame, 11 + cs, false);
    }
}

// The order matters: the frame is logged and described even without an open port, but the time-out
// timer starts only when the port is open.
void mdlZQ540::sendFrame(const std::string& frame, int threshold, bool nulAlways) {
    LogCommFrame(frame, "SEND");
    // Replaces the whole record, so the written result of the previous frame cannot be taken for
    // this one's.
    gLastSent = DescribeFrame(frame);
    if (!gMSComm) return;
    gMSComm->setRThreshold(threshold);
    if (!gMSComm->isOpen()) return;
    // Started before the write, so that a frame the line refuses still ends in a time-out.
    if (gTmrRecvErr) gTmrRecvErr->setEnabled(true);
    const bool rts = gCommRTS == "ON";
    // The frame, its 00 byte and the RTS drop are one transmission: a line
    // that takes nothing holds them one bounded time together. A frame the
    // line did not take whole gets no 00 byte; RTS still drops, and the
    // reply time-out books the missing reply.
    gMSComm->beginTransmission();
    if (rts) gMSComm->setRTSEnable(true);
    gLastSent.written = gMSComm->output(frame);
    // Reads get the 00 byte and the RTS drop even with RTS control off; WHO and writes get them
    // only with it on.
    if (nulAlways || rts) {
        if (gLastSent.written) gMSComm->output(std::string(1, '\0'));
        gMSComm->setRTSEnable(false);
    }
}

void mdlZQ540::SendWHO(int address) { SendFrame(BuildWHO(address)); }

void mdlZQ540::SendDRS(int address, int count, int startReg) { SendFrame(BuildDRS(address, count, startReg)); }

void mdlZQ540::SendDRR(int address, int count, const std::vector<std::int32_t>& regs) {
    SendFrame(BuildDRR(address, count, regs));
}

void mdlZQ540::SendDWS(int address, int count, int startReg, const std::vector<std::int32_t>& values) {
    SendFrame(BuildDWS(address, count, startReg, values));
}

void mdlZQ540::SendDWR(int address, int count, const std::vector<std::int32_t>& regs,
                       const std::vector<std::int32_t>& values) {
    SendFrame(BuildDWR(address, count, regs, values));
}

// ---- frame log ------------------------------------------------------------------

std::string mdlZQ540::LogByteText(unsigned char b) {
    switch (b) {
    case 0x02: return "STX";
    case 0x0D: return "CR";
    case 0x0A: return "LF";
    default: break;
    }
    if (b < 0x80) return std::string(1, static_cast<char>(b));
    // Bytes above 7F are shown as the character of that code (kept valid UTF-8).
    std::string s;
    // Two UTF-8 bytes carry the code: E9 becomes C3 A9.
    s += static_cast<char>(0xC0 | (b >> 6));
    s += static_cast<char>(0x80 | (b & 0x3F));
    return s;
}

// Each frame takes one row: the label in column 0 and byte i in column i + 1.
void mdlZQ540::LogCommFrame(std::string_view bytes, std::string_view label) {
    CellTable& log = CommLogTable;
    if (log.maxRows() < kLogRows) {
        log.setMaxRows(log.maxRows() + 1);
    } else {
        // A full log restarts with a single, emptied row.
        log.setMaxRows(0);
        log.setMaxRows(1);
    }
    const int row = log.maxRows();
    log.setText(0, row, std::string(label));
    // An entry longer than the log's byte columns keeps its first 512 bytes.
    const std::size_t n = std::min<std::size_t>(bytes.size(), kLogByteCols);
    for (std::size_t i = 0; i < n; ++i)
        log.setText(static_cast<int>(i) + 1, row, LogByteText(static_cast<unsigned char>(bytes[i])));
    // Moves the active cell to the newest entry.
    log.setActiveCell(0, row);
}

}  // namespace zq
