/*
 * Turns the cell texts of a monitor table row into what a panel shows, and panel input into
 * register writes. DecodeMonitorRow runs the cells through the unit, scaling, time and lamp
 * helpers and collects the results in a PanelView. Box texts go through the Commit functions,
 * which give either a WriteEntry or a reason for refusal; buttons go through RunButtonWrite.
 * QueueWrite puts one entry into the request fields of mdlZQ540 and is the only function here that
 * changes that shared state. The GivenUp functions put an abandoned request into words.
 */
#include "PanelLogic.h"

#include <algorithm>
#include <cmath>

#include "CellTable.h"
#include "Numbers.h"
#include "mdlZQ540.h"

namespace zq {

const std::array<const char*, 7> kNowCaptions = {"RST", "FIX", "PRG", "HLD", "", "AT", "MAN"};
const std::array<const char*, 4> kAlmCaptions = {"ALM 1", "ALM 2", "ALM 3", "ALM 4"};
const std::array<const char*, 10> kUoCaptions = {"U1", "U2", "U3", "U4", "U5",
                                                  "U6", "U7", "U8", "U9", "U10"};
const std::array<const char*, 7> kDiCaptions = {"DI 1", "DI 2", "DI 3", "DI 4", "DI 5", "DI 6", "DI 7"};
const std::array<int, 7> kNowOrder = {NowPRG, NowRST, NowFIX, NowHLD, NowAT, NowMAN, NowBlank};

namespace {

// Limits of a signed 16-bit register. Values are held in 64 bits until they have been checked
// against these, so narrowing them for a WriteEntry loses nothing.
constexpr std::int64_t kRegMin = -32768;
constexpr std::int64_t kRegMax = 32767;
constexpr std::array<double, 4> kPow10 = {1.0, 10.0, 100.0, 1000.0};

bool fitsRegister(std::int64_t v) { return v >= kRegMin && v <= kRegMax; }

std::string intText(std::int64_t v) { return std::to_string(v); }

// Whole number formatted with at least two digits of its magnitude ("-05").
std::string twoDigits(std::int64_t v) {
    const bool neg = v < 0;
    // Magnitude without overflow for the most negative value.
    const std::uint64_t mag = neg ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    std::string s = std::to_string(mag);
    if (s.size() < 2) s.insert(0, 2 - s.size(), '0');
    return neg ? "-" + s : s;
}

}  // namespace

std::int64_t WholeNumber(const std::string& text) { return roundHalfEven(readNumber(text)); }

// The result also indexes kPow10, so 0 to 3 must match the size of that table. Clamping before the
// cast keeps a huge value from wrapping into range.
int ClampDecPoint(std::int64_t dp) { return static_cast<int>(std::clamp<std::int64_t>(dp, 0, 3)); }

std::string NumberPattern(int dp) {
    dp = ClampDecPoint(dp);
    return dp == 0 ? std::string("0") : "0." + std::string(static_cast<std::size_t>(dp), '0');
}

// For example, raw 1234 with dp 1 is divided by 10 and formatted as 123.4 with one decimal.
std::string FormatScaled(std::int64_t raw, int dp) {
    dp = ClampDecPoint(dp);
    return formatFixed(static_cast<double>(raw) / kPow10[static_cast<std::size_t>(dp)], dp);
}

// Inputs 1 to 29 take their unit from the second argument and have none if it is neither 0 nor 1.
// Any input outside 1 to 31, zero and negatives included, ends at the last return.
std::optional<std::string> UnitText(std::int64_t inp, std::int64_t unit) {
    if (inp >= 1 && inp <= 29) {
        if (unit == 0) return std::string("°C");
        if (unit == 1) return std::string("°F");
        return std::nullopt;
    }
    if (inp == 30 || inp == 31) return std::string("V");
    return std::string("㎷");
}

std::optional<std::string> PvErrorText(std::int64_t errsts) {
    struct Bit {
        int bit;
        const char* text;
    };
    static constexpr std::array<Bit, 4> kBits = {{{2, "oVEr"}, {3, "-oVEr"}, {4, "b.oUt"}, {6, "AdC.Er"}}};
    std::optional<std::string> out;
    // No break on a hit, so the highest listed bit wins: errsts 20 has bits 2 and 4 set and gives
    // "b.oUt", not "oVEr".
    for (const Bit& b : kBits)
        if ((errsts >> b.bit) & 1) out = b.text;
    return out;
}

std::string PvFieldText(const std::string& current, std::int64_t rawPv, int dp, std::int64_t errsts) {
    const std::string formatted = FormatScaled(rawPv, dp);
    if (current == formatted) return current;
    if (errsts <= 0) return formatted;
    // An error status with none of the listed bits, such as 1, has no text of its own, so the
    // field keeps what it shows.
    return PvErrorText(errsts).value_or(current);
}

// Splits a count of the smaller unit by 60: 125 gives "2m05s" when tmu is 1 and "2h05m" for any
// other tmu.
std::string TimeText(std::int64_t v, std::int64_t tmu) {
    const char* first = tmu == 1 ? "m" : "h";
    const char* second = tmu == 1 ? "s" : "m";
    return intText(v / 60) + first + twoDigits(v % 60) + second;
}

// Status and index part ways at 4, which maps to index 3; a status of 3 has no picture.
std::optional<int> PictureIndex(std::int64_t ptsts) {
    switch (ptsts) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 2;
    case 4: return 3;
    default: return std::nullopt;
    }
}

std::string PictureFile(int index) { return "UpDown" + std::to_string(index) + ".BMP"; }

// Address 0 stands for no selection. Rows count from 1 and need the status "OK"; if two such rows
// carry the same address, the upper one is taken. The -1 for no match is never a valid row.
int FindSelectedRow(const CellTable& monitor, int selAddr) {
    if (selAddr == 0) return -1;
    for (int row = 1; row <= monitor.maxRows(); ++row) {
        if (monitor.text(MonCol::Status, row) != "OK") continue;
        if (readNumber(monitor.text(MonCol::Addr, row)) == static_cast<double>(selAddr)) return row;
    }
    return -1;
}

PanelView DecodeMonitorRow(const CellTable& t, int row, const std::string& currentPv) {
    auto cell = [&](int col) -> const std::string& { return t.text(col, row); };
    auto whole = [&](int col) { return WholeNumber(cell(col)); };

    PanelView v;
    v.unit = UnitText(whole(MonCol::INP), whole(MonCol::UNIT));
    // Must be set before the scaled values below, which all use it.
    v.decPoint = ClampDecPoint(whole(MonCol::DPP));
    const std::int64_t tmu = whole(MonCol::TMU);
    const std::int64_t errsts = whole(MonCol::ERRSTS);
    // Stays the plain number even when the pv text next to it shows an error.
    v.pvValue = FormatScaled(whole(MonCol::NPV), v.decPoint);
    v.pv = PvFieldText(currentPv, whole(MonCol::NPV), v.decPoint, errsts);
    v.sv = FormatScaled(whole(MonCol::NSV), v.decPoint);
    // Always in tenths, whatever the decimal point of the meter: 505 becomes 50.5.
    v.mv = formatFixed(static_cast<double>(whole(MonCol::MVOUT)) / 10.0, 1);
    v.lamps.ALM = LampBits<4>(whole(MonCol::ALMSTS));
    v.lamps.UO = LampBits<10>(whole(MonCol::UOSTS));
    v.lamps.DI = LampBits<7>(whole(MonCol::DISTS));
    v.lamps.NOW = LampBits<7>(whole(MonCol::NOWSTS));
    v.ptn = whole(MonCol::COMOP) == 1 ? cell(MonCol::CPTNO) : cell(MonCol::CMPT);
    v.seg = cell(MonCol::CSGNO);
    v.runTime = TimeText(whole(MonCol::RSGTM), tmu);
    v.restTime = TimeText(whole(MonCol::BRSGTM), tmu);
    v.picture = PictureIndex(whole(MonCol::PTSTS));
    v.svno = cell(MonCol::SVNO);
    // The set values lie in the columns right after SVNO, so number 3 is read from column SVNO +
    // 3. For a number out of range tsv keeps its initial state.
    const std::int64_t svno = WholeNumber(v.svno);
    // SV1..SV4 only: a number below 1 or above 4 names no set value.
    if (svno >= 1 && svno <= kSvCount)
        v.tsv = FormatScaled(whole(MonCol::SVNO + static_cast<int>(svno)), v.decPoint);
    return v;
}

// A single empty cell from INP to COMOP makes the row count as not polled. This relies on those
// column numbers being consecutive.
bool RowPolled(const CellTable& monitor, int row) {
    if (row < 1 || row > monitor.maxRows()) return false;
    for (int col = MonCol::INP; col <= MonCol::COMOP; ++col)
        if (monitor.text(col, row).empty()) return false;
    return true;
}

bool RowRead(const mdlZQ540& m, int row) {
    // Table rows count from 1 and gMeterConn from 0, so row 3 looks at entry 2. The two checks in
    // front must stay first, as they guard that index.
    return RowPolled(m.MonitorTable, row) && m.MeterIndexValid(row - 1) && m.gMeterConn[static_cast<std::size_t>(row - 1)];
}

// The caller passes the gPortSession value that belonged to the row it shows. Once the number has
// moved on, the row is rejected even if its cells are still filled.
bool ShownRowStillRead(const mdlZQ540& m, int row, std::uint32_t session) {
    return session == m.gPortSession && RowRead(m, row);
}

const char* const kNotReadMessage = "No values of this meter yet.";

// These are the buttons whose value in RunButtonWrite depends on the lamps; the others write a
// fixed value. Keep both functions in step.
bool RunButtonJudgesLamps(RunButton button) {
    return button == RunButton::Run || button == RunButton::MAN || button == RunButton::AT;
}

// MAN and AT toggle: a lit lamp writes 0, a dark one 1. Run writes 2 only when HLD is lit and PRG
// is not, otherwise 1.
WriteEntry RunButtonWrite(RunButton button, const LampState& l) {
    switch (button) {
    case RunButton::Run: return {kRegCOMOP, l.prg() ? 1 : l.hld() ? 2 : 1};
    case RunButton::RST: return {kRegCOMOP, 4};
    case RunButton::FIX: return {kRegCOMOP, 5};
    case RunButton::STP: return {kRegCOMOP, 3};
    case RunButton::MAN: return {kRegCMAN, l.man() ? 0 : 1};
    case RunButton::AT: return {kRegTUNE, l.at() ? 0 : 1};
    }
    return {};
}

// Replaces the former write lists completely, so that the count and both lists agree on one entry.
void QueueWrite(mdlZQ540& m, const WriteEntry& e) {
    m.gWrCount = 1;
    m.gWrRegs.assign(1, e.reg);
    m.gWrValues.assign(1, e.value);
    m.gReqCode = ReqWriteSel;
}

namespace {

// COMOP values 1 and 2 share one name because the Run button can write either. Registers 301 to
// 304 are numbered from 300, so 302 gives "TSV2".
std::string runWriteName(int reg, int value) {
    switch (reg) {
    case kRegCOMOP:
        switch (value) {
        case 3: return "STEP";
        case 4: return "RST";
        case 5: return "FIX";
        default: return "RUN/HOLD";
        }
    case kRegCMAN: return "AUTO/MAN";
    case kRegTUNE: return "AT";
    case 100: return "start pattern " + std::to_string(value);
    case 300: return "SV NO " + std::to_string(value);
    default: break;
    }
    if (reg >= 301 && reg <= 304) return "TSV" + std::to_string(reg - 300);
    return "register " + std::to_string(reg);
}

// These range tests need the request codes of each kind to stay consecutive, in the order of the
// enumeration.
bool isRead(int code) { return code >= ReqReadGroup1 && code <= ReqReadGroup7; }
bool isUpload(int code) { return code >= ReqPtnUpCounts && code <= ReqPtnUpReadSegment; }
bool isDownload(int code) { return code >= ReqPtnDnPrepare && code <= ReqPtnDnPollSegment; }

}  // namespace

std::string GivenUpWhat(const GivenUpRequest& g) {
    if (isRead(g.code)) return "parameter read (group " + std::to_string(g.code - ReqReadGroup1 + 1) + " of 7)";
    if (isUpload(g.code) || isDownload(g.code)) {
        std::string s = isUpload(g.code) ? "Upload" : "Download";
        // Pattern and segment tell how far the transfer had come: no pattern means the counts, a
        // pattern without a segment its header.
        if (g.pattern <= 0) return s + " of the segment counts";
        s += " pattern " + std::to_string(g.pattern);
        return s + (g.segment > 0 ? " segment " + std::to_string(g.segment) : " header");
    }
    if (g.code == ReqWritePID) return "PID write (ARW, PID #1, #2)";
    if (g.code == ReqWriteParams) return g.afterPidList2 ? "PID write (PID #3, #4)" : "parameter write";
    // A run-control write: one register, or the target-SV dialog's five.
    if (g.regs.size() == 1 && !g.values.empty()) return runWriteName(g.regs[0], g.values[0]);
    // Register 300 alone has already been named above, so here it starts a longer list.
    if (!g.regs.empty() && g.regs[0] == 300) return "SV NO and TSV1..TSV4";
    return "write";
}

std::string GivenUpLine(const GivenUpRequest& g) {
    const bool stopped = isRead(g.code) || isUpload(g.code) || isDownload(g.code);
    return "Meter [" + std::to_string(g.address) + "] ==> " + GivenUpWhat(g) + (stopped ? " stopped (" : " not taken (") +
           GivenUpWhyText(g.why) + ", " + std::to_string(g.attempts) + " tries)";
}

// Text without a leading number is returned unchanged, leaving the refusal to the Commit
// functions. The limits apply before rounding: with 1 to 30, "30.4" becomes "30", while "2.5"
// stays as typed.
std::string ClampBoxText(const std::string& text, int lo, int hi) {
    if (!hasLeadingNumber(text)) return text;
    const double v = readNumber(text);
    if (v < lo) return std::to_string(lo);
    if (v > hi) return std::to_string(hi);
    return text;
}

std::string CheckPatternText(const std::string& text) { return ClampBoxText(text, 1, 30); }
std::string CheckSvNoText(const std::string& text) { return ClampBoxText(text, 1, kSvCount); }

namespace {
BoxCommit refused(BoxRefusal why) {
    BoxCommit c;
    c.refusal = why;
    return c;
}

BoxCommit wholeWrite(int reg, const std::string& text) {
    if (!hasLeadingNumber(text)) return refused(BoxRefusal::NoNumber);
    // Rounding comes before the range check, so the number checked is the one written.
    const std::int64_t v = WholeNumber(text);
    if (!fitsRegister(v)) return refused(BoxRefusal::Range);
    return BoxCommit{WriteEntry{reg, static_cast<std::int32_t>(v)}, BoxRefusal::None};
}
}  // namespace

BoxCommit CommitPattern(const std::string& boxText) { return wholeWrite(kRegCMPT, boxText); }
BoxCommit CommitSvNo(const std::string& boxText) { return wholeWrite(kRegSVNO, boxText); }

// The SV number is judged first, so a bad one is reported even if the box is empty too. Number 2
// writes to kRegSVNO + 2.
BoxCommit CommitTargetSv(const std::string& boxText, const std::string& svNoText, std::int64_t dp) {
    const std::int64_t sv = WholeNumber(svNoText);
    if (sv < 1 || sv > kSvCount) return refused(BoxRefusal::SvNumber);
    if (!hasLeadingNumber(boxText)) return refused(BoxRefusal::NoNumber);
    const std::optional<std::int64_t> raw = scaleDecimal(boxText, ClampDecPoint(dp));
    // An empty result has to be caught before it is dereferenced; both cases are reported as out
    // of range.
    if (!raw || !fitsRegister(*raw)) return refused(BoxRefusal::Range);
    return BoxCommit{WriteEntry{kRegSVNO + static_cast<int>(sv), static_cast<std::int32_t>(*raw)}, BoxRefusal::None};
}

// The limits shift with the decimal point: dp 1 gives -3276.8 to 3276.7.
std::string TsvRangeMessage(int dp) {
    dp = ClampDecPoint(dp);
    return "TSV out of range (" + FormatScaled(kRegMin, dp) + " ~ " + FormatScaled(kRegMax, dp) + ")";
}

}  // namespace zq
