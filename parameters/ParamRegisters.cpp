/*
 * Turns raw register texts of a meter into the texts of the parameter map, and map clicks into
 * actions. One table, built on first use, gives each register its name, display rule and, where
 * the rule needs one, a code list. DecodeMap reads the decimal point from the raw cells once, then
 * passes each value cell through DecodeCell to DecodeDisplay, which applies the rule.
 * MapClickAction does not consult that table: its row ranges repeat the same layout by hand, so a
 * register that moves must be changed in both places.
 */
#include "ParamRegisters.h"

#include <cmath>
#include <cstdint>
#include <map>

#include "CellTable.h"
#include "Numbers.h"

namespace zq {

// ---- code lists -------------------------------------------------------------------

std::vector<std::string> CodeList::items() const {
    // Item positions must equal codes, so the copy stops at the first entry whose code is not its
    // index. INP starts at code 1 and therefore yields no items at all, while ALMD yields all
    // four.
    std::vector<std::string> out;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].code != static_cast<int>(i)) break;
        out.emplace_back(entries[i].text);
    }
    return out;
}

// Reports a plain miss and leaves the list's miss setting to DecodeDisplay, so callers can tell a
// named code from a fallback text.
std::optional<std::string> CodeList::textOf(int code) const {
    for (const auto& e : entries)
        if (e.code == code) return std::string(e.text);
    return std::nullopt;
}

// Searches the entries only. A fallback text is not an entry: codeOf("9600") on BPS finds nothing,
// although DecodeDisplay shows that text for code 4.
std::optional<int> CodeList::codeOf(std::string_view text) const {
    for (const auto& e : entries)
        if (text == e.text) return e.code;
    return std::nullopt;
}

namespace codes {

// Each list is a function-local static, built on the first call and never changed, so references
// and pointers to it stay valid while the program runs. The variadic parameter lets the braced
// entries keep their commas. A list that names no miss setting gets CodeMiss::Number.
#define ZQ_LIST(fn, ...)                          \
    const CodeList& fn() {                        \
        static const CodeList l{__VA_ARGS__};     \
        return l;                                 \
    }

ZQ_LIST(ALMD, "AL.MD", {{0, "ALL"}, {1, "FIX & PROG"}, {2, "FIX"}, {3, "PROG"}}, CodeMiss::Number)
ZQ_LIST(UO, "UO",
        {{0, "----"}, {1, "SGAL"}, {2, "ALM1"}, {3, "ALM2"}, {4, "ALM3"}, {5, "ALM4"}, {6, "TS1"},
         {7, "TS2"}, {8, "TS3"}, {9, "TS4"}, {10, "TS5"}, {11, "IS1"}, {12, "IS2"}, {13, "IS3"},
         {14, "IS4"}, {15, "IS5"}, {16, "PTEND"}, {17, "PROG"}, {18, "FIX"}, {19, "RST"},
         {20, "HOLD"}, {21, "WAIT"}, {22, "MAN"}, {23, "UP"}, {24, "DOWN"}, {25, "SOAK"}},
        CodeMiss::Number)
ZQ_LIST(TRANS, "TRANS", {{0, "PV"}, {1, "SV"}, {2, "MV"}, {3, "SPS"}}, CodeMiss::Empty)
ZQ_LIST(BPS, "BPS", {{0, "600"}, {1, "1200"}, {2, "2400"}, {3, "4800"}}, CodeMiss::Text, "9600")
ZQ_LIST(PRI, "PRI", {{0, "NONE"}, {1, "EVEN"}}, CodeMiss::Text, "ODD")
ZQ_LIST(OUT, "OUT",
        {{0, "ON/OFF"}, {1, "SSR"}, {2, "SCR"}, {3, "RLY"}, {4, "SSR/SSR"}, {5, "SCR/SSR"},
         {6, "RLY/SSR"}, {7, "SSR/SCR"}, {8, "SCR/SCR"}, {9, "RLY/SCR"}, {10, "SSR/RLY"},
         {11, "SCR/RLY"}, {12, "RLY/RLY"}},
        CodeMiss::Empty)
ZQ_LIST(INP, "INP",
        {{1, "K1 type"}, {2, "K2 type"}, {3, "J type"}, {4, "E type"}, {5, "T type"}, {6, "R type"},
         {7, "B type"}, {8, "S type"}, {9, "L type"}, {10, "N type"}, {11, "U type"}, {12, "W type"},
         {13, "Platine2"}, {20, "JPT100"}, {21, "PT100"}, {30, "1/5V"}, {31, "0/10V"},
         {32, "-10/20mV"}, {33, "0/100mV"}},
        CodeMiss::Number)
ZQ_LIST(BOUT, "B.OUT", {{0, "OFF"}, {1, "UP"}}, CodeMiss::Text, "DOWN")
ZQ_LIST(UUNIT, "U.UNIT", {{0, "°C"}, {1, "°F"}, {2, "%"}, {3, "%RH"}, {4, "Pa"}}, CodeMiss::Text, "-")
ZQ_LIST(OffOn, "OFF/ON", {{0, "OFF"}, {1, "ON"}})
ZQ_LIST(HotCool, "HOT/COOL", {{0, "HOT"}, {1, "COOL"}})
ZQ_LIST(TsvNsv, "TSV/NSV", {{0, "TSV"}, {1, "NSV"}})
ZQ_LIST(StdLow, "STD/LOW", {{0, "STD"}, {1, "LOW"}})
ZQ_LIST(StdSum, "STD/SUM", {{0, "STD"}, {1, "SUM"}})
ZQ_LIST(ReverseDirect, "REVERSE/DIRECT", {{0, "REVERSE"}, {1, "DIRECT"}})
ZQ_LIST(Unit, "UNIT", {{0, "°C"}, {1, "°F"}})
ZQ_LIST(TimeUnit, "TMU", {{0, "HH:MM"}, {1, "MM:SS"}})
ZQ_LIST(SvNo, "SVNO", {{0, "1"}, {1, "2"}, {2, "3"}, {3, "4"}})

#undef ZQ_LIST

const std::vector<const CodeList*>& All() {
    // Filled by hand: a new ZQ_LIST above is not found here until its address is added.
    static const std::vector<const CodeList*> all{
        &ALMD(), &UO(), &TRANS(), &BPS(), &PRI(), &OUT(), &INP(), &BOUT(), &UUNIT(),
        &OffOn(), &HotCool(), &TsvNsv(), &StdLow(), &StdSum(), &ReverseDirect(), &Unit(), &TimeUnit(),
        &SvNo()};
    return all;
}

}  // namespace codes

// ---- register table ---------------------------------------------------------------

namespace {

using R = DisplayRule;

std::vector<RegisterInfo> buildTable() {
    std::vector<RegisterInfo> t;
    // TwoState, Positive and CodeList rows must pass a list, because DecodeDisplay dereferences it
    // without a check. The first two also need at least two entries in it.
    auto add = [&](int reg, const char* name, R rule, const CodeList* list = nullptr) {
        t.push_back({reg, name, rule, list});
    };
    // Block 0: PROCESS
    add(1, "NPV", R::Scaled);
    add(2, "NSV", R::Scaled);
    add(4, "SSV", R::Scaled);
    // Tenths is independent of DP: a raw 505 shows as 50.5 whatever the decimal point is.
    add(5, "MVOUT", R::Tenths);
    add(6, "HOUT", R::Tenths);
    add(7, "COUT", R::Tenths);
    add(8, "PIDNO", R::Copy);
    add(13, "ALMSTS", R::Copy);
    add(14, "UOSTS", R::Copy);
    add(15, "DISTS", R::Copy);
    add(17, "ERRSTS", R::Copy);
    add(18, "NOWSTS", R::Copy);
    add(19, "COMOP", R::Copy);
    add(20, "CPTNO", R::Copy);
    add(21, "CSGNO", R::Copy);
    add(22, "CSGSV", R::Scaled);
    add(23, "CSGTM", R::Time);
    add(24, "RSGTM", R::Time);
    add(25, "BRSGTM", R::Time);
    add(26, "BWRSGTM", R::Time);
    add(27, "CRPT", R::Copy);
    add(28, "TRPT", R::Copy);
    add(29, "PTSTS", R::Copy);
    // Block 1: CONTROL
    add(100, "CMPT", R::Copy);
    // COMOP is also the name of register 19, so names are not unique and only the register number
    // identifies a row.
    add(101, "COMOP", R::Copy);
    add(102, "CMAN", R::Copy);
    add(103, "CMMOUT", R::Copy);
    add(104, "LEVEL", R::TwoState, &codes::OffOn());
    add(105, "FUZZY", R::TwoState, &codes::OffOn());
    add(106, "ARW", R::Arw);
    add(107, "TMU", R::Positive, &codes::TimeUnit());
    add(108, "DI", R::TwoState, &codes::OffOn());
    add(109, "PWR.MD", R::TwoState, &codes::HotCool());
    // Block 2: IS
    add(200, "ISMD", R::TwoState, &codes::TsvNsv());
    static const char* const isNames[5][3] = {{"IS1", "IS1H", "IS1L"}, {"IS2", "IS2H", "IS2L"},
                                              {"IS3", "IS3H", "IS3L"}, {"IS4", "IS4H", "IS4L"},
                                              {"IS5", "IS5H", "IS5L"}};
    // Three registers per signal: i = 0 fills 201 to 203 and i = 4 fills 213 to 215. The state is
    // a two-state text, the other two follow DP.
    for (int i = 0; i < 5; ++i) {
        add(201 + 3 * i, isNames[i][0], R::TwoState, &codes::OffOn());
        add(202 + 3 * i, isNames[i][1], R::Scaled);
        add(203 + 3 * i, isNames[i][2], R::Scaled);
    }
    add(219, "ENDTIME", R::Positive, &codes::TimeUnit());
    // Block 3: SV / AT / PID
    add(300, "SVNO", R::Copy);
    add(301, "SV1", R::Scaled);
    add(302, "SV2", R::Scaled);
    add(303, "SV3", R::Scaled);
    add(304, "SV4", R::Scaled);
    add(305, "ATMD", R::TwoState, &codes::StdLow());
    add(306, "TUNE", R::Tune);
    static const char* const pidNames[4][9] = {
        {"1.P", "1.I", "1.D", "1.MR", "1.PC", "1.IC", "1.DC", "1.DB", "1.LVL"},
        {"2.P", "2.I", "2.D", "2.MR", "2.PC", "2.IC", "2.DC", "2.DB", "2.LVL"},
        {"3.P", "3.I", "3.D", "3.MR", "3.PC", "3.IC", "3.DC", "3.DB", nullptr},
        {"4.P", "4.I", "4.D", "4.MR", "4.PC", "4.IC", "4.DC", "4.DB", "4.RDV"}};
    static const R pidRules[9] = {R::Tenths, R::Copy, R::Copy, R::Tenths, R::Tenths,
                                  R::Copy,   R::Copy, R::Tenths, R::Scaled};
    // Each n takes a run of ten registers, of which at most nine are used: n = 1, k = 2 gives 322,
    // "2.D". The null name leaves 338 out of the table, so a cell there is copied as it is; 348
    // exists and is scaled.
    for (int n = 0; n < 4; ++n)
        for (int k = 0; k < 9; ++k)
            if (pidNames[n][k]) add(310 + 10 * n + k, pidNames[n][k], pidRules[k]);
    // Block 4: ALM / UO
    static const char* const alNames[12] = {"A1TY", "A2TY", "A3TY", "A4TY", "A1DB", "A2DB",
                                            "A3DB", "A4DB", "AL-1", "AL-2", "AL-3", "AL-4"};
    // 400 to 403 stay raw codes, 404 to 411 are scaled by DP.
    for (int i = 0; i < 12; ++i) add(400 + i, alNames[i], i < 4 ? R::Copy : R::Scaled);
    add(412, "AL.MD", R::CodeList, &codes::ALMD());
    static const char* const uoNames[10] = {"UO1", "UO2", "UO3", "UO4", "UO5",
                                            "UO6", "UO7", "UO8", "UO9", "UO10"};
    for (int i = 0; i < 10; ++i) add(420 + i, uoNames[i], R::CodeList, &codes::UO());
    // Block 5: RET / COM / RSP
    add(500, "TRANS", R::CodeList, &codes::TRANS());
    add(501, "TRANS.H", R::Scaled);
    add(502, "TRANS.L", R::Scaled);
    add(510, "PRS", R::TwoState, &codes::StdSum());
    add(511, "BPS", R::CodeList, &codes::BPS());
    add(512, "PRI", R::CodeList, &codes::PRI());
    add(513, "STP", R::Copy);
    add(514, "DLN", R::Copy);
    add(515, "ADR", R::Copy);
    add(516, "RPT", R::Copy);
    static const char* const lockNames[7] = {"UPDN", "PT.NO", "RUN", "A/M", "PROG", "OPER", "FUNC"};
    for (int i = 0; i < 7; ++i) add(520 + i, lockNames[i], R::TwoState, &codes::OffOn());
    add(527, "P.INIT", R::Copy);
    add(528, "F.INIT", R::Copy);
    add(529, "FCFIRM", R::Copy);
    // Block 6: OUT / IN
    add(600, "OUT", R::CodeList, &codes::OUT());
    add(601, "O.ACT", R::TwoState, &codes::ReverseDirect());
    add(602, "CT", R::Copy);
    add(603, "CTC", R::Copy);
    add(604, "HYS", R::Scaled);
    add(605, "PO", R::Tenths);
    add(606, "POC", R::Tenths);
    add(607, "OL-H", R::Tenths);
    add(608, "OL-L", R::Tenths);
    add(610, "INP", R::CodeList, &codes::INP());
    add(611, "UNIT", R::TwoState, &codes::Unit());
    add(612, "FR-H", R::Scaled);
    add(613, "FR-L", R::Scaled);
    add(614, "DP-P", R::Copy);
    add(615, "SL-H", R::Scaled);
    add(616, "SL-L", R::Scaled);
    add(617, "FILT", R::Copy);
    add(618, "BIAS", R::Scaled);
    add(619, "B.OUT", R::CodeList, &codes::BOUT());
    add(620, "RJC", R::TwoState, &codes::OffOn());
    add(621, "U.UNIT", R::CodeList, &codes::UUNIT());
    return t;
}

// Points into the static vector of ParamRegisterTable, which must not grow or be reordered after
// it is built. Should a register be listed twice, the later row wins here.
const std::map<int, const RegisterInfo*>& index() {
    static const std::map<int, const RegisterInfo*> m = [] {
        std::map<int, const RegisterInfo*> out;
        for (const auto& r : ParamRegisterTable()) out[r.reg] = &r;
        return out;
    }();
    return m;
}

// x / 10^dp without the rounding error of a multiplication by 0.1.
double scaleDown(double x, int dp) {
    // A negative dp multiplies: x = 12 with dp = -1 gives 120.
    if (dp >= 0) return x / std::pow(10.0, dp);
    return x * std::pow(10.0, -dp);
}

// VB's Format(v, "00"): at least two digits, the sign in front.
std::string twoDigits(std::int64_t v) {
    // The padding counts digits only, so the sign does not use up a place: 5 gives "05", -5 gives
    // "-05", and 125 keeps its three digits.
    const std::int64_t a = v < 0 ? -v : v;
    std::string s = std::to_string(a);
    if (s.size() < 2) s.insert(0, 2 - s.size(), '0');
    return v < 0 ? "-" + s : s;
}

std::string twoStateText(const CodeList& list, bool second) {
    return list.entries[second ? 1 : 0].text;
}

}  // namespace

const std::vector<RegisterInfo>& ParamRegisterTable() {
    static const std::vector<RegisterInfo> t = buildTable();
    return t;
}

const RegisterInfo* FindRegister(int reg) {
    auto it = index().find(reg);
    return it == index().end() ? nullptr : it->second;
}

// An index outside 0 to kBlocks - 1 gives the empty text instead of reading past the array.
const char* BlockTitle(int block) {
    static const char* const titles[kBlocks] = {"PROCESS",      "CONTROL",         "IS",
                                                "SV / AT/ PID", "ALM / UO", "RET / COM / RSP",
                                                "OUT / IN"};
    return block >= 0 && block < kBlocks ? titles[block] : "";
}

// Inverse of MapValueCol and MapRow: column 14, row 15 gives (7 - 1) * 100 + 14 = 614, and 614
// maps back to that cell. Odd columns hold names and give -1. Rows may go up to 100, beyond
// kMapRows, because a block spans a hundred registers.
int MapRegisterAt(int col, int row) {
    if (col < 2 || col > kMapCols || col % 2 != 0 || row < 1 || row > 100) return -1;
    return (col / 2 - 1) * 100 + row - 1;
}

// An empty cell and a real 0 both give 0 here; DecimalPointRead tells them apart.
int DecimalPointOf(const CellTable& raw) {
    const std::int64_t dp = roundHalfEven(readNumber(raw.text(MapValueCol(kDpRegister), MapRow(kDpRegister))));
    // Held to what an int takes; a DP that large scales everything to 0 or out of range anyway.
    if (dp > 1000) return 1000;
    if (dp < -1000) return -1000;
    return static_cast<int>(dp);
}

std::optional<std::string> DecodeDisplay(const RegisterInfo& info, const std::string& rawText, int dp) {
    // A register that was not read shows nothing, whatever its rule.
    if (rawText.empty()) return std::string();
    const double x = readNumber(rawText);
    switch (info.rule) {
    case R::Copy:
        return rawText;
    case R::Scaled:
        // With dp = 2 a raw 1234 shows as 12.34. A zero or negative dp leaves no decimals.
        return formatFixed(scaleDown(x, dp), dp < 1 ? 0 : dp);
    case R::Tenths:
        return formatFixed(x / 10.0, 1);
    case R::Time: {
        // Division and remainder both truncate toward zero: 125 gives "2:05", and -65 gives
        // "-1:-05" with the sign on both parts.
        const std::int64_t n = roundHalfEven(x);
        return std::to_string(n / 60) + ":" + twoDigits(n % 60);
    }
    case R::TwoState:
        return twoStateText(*info.list, x != 0);
    case R::Positive:
        // Differs from TwoState for negative values: -1 gives entry 0 here and entry 1 there.
        return twoStateText(*info.list, x > 0);
    case R::Arw:
        if (x == 0) return std::string("AUTO");
        return formatFixed(x / 10.0, 1);
    case R::Tune:
        if (x == 0) return std::string("OFF");
        // Only the exact values 1, 2 and 3 show as numbers; 4, 1.5 and negative values fall
        // through to "AUTO".
        if (x == 1 || x == 2 || x == 3) return std::to_string(static_cast<int>(x));
        return std::string("AUTO");
    case R::CodeList: {
        const CodeList& l = *info.list;
        // Only whole numbers are looked up, so 2.5 is a miss and is not cut down to code 2. The
        // 1e9 limit keeps the cast within the range of int.
        if (x == std::floor(x) && std::fabs(x) < 1e9) {
            if (auto t = l.textOf(static_cast<int>(x))) return t;
        }
        // Examples of a miss: TRANS 7 shows nothing, BPS 4 shows "9600", INP 14 shows "14".
        switch (l.miss) {
        case CodeMiss::Empty: return std::string();
        case CodeMiss::Text: return std::string(l.otherText);
        case CodeMiss::Number:
            // A code the list does not know is shown as its number, so that a
            // dialog loading this cell never takes an old text for it.
            if (rawText.empty()) return std::string();
            return formatNumber(x);
        }
        return std::nullopt;
    }
    }
    // Reached only by a rule value that has no case above. DecodeMap then keeps the old text of
    // the cell.
    return std::nullopt;
}

// Cells outside the map and registers missing from the table share one path and keep their raw
// text. The DP register itself has the copy rule, so it shows whether or not DP was read.
std::optional<std::string> DecodeCell(int col, int row, const std::string& rawText, int dp, bool dpRead) {
    const int reg = MapRegisterAt(col, row);
    const RegisterInfo* info = reg >= 0 ? FindRegister(reg) : nullptr;
    if (!info) return rawText;  // not read: copy
    // A scaled value means nothing without the DP it is scaled by.
    if (info->rule == DisplayRule::Scaled && !dpRead) return std::string();
    return DecodeDisplay(*info, rawText, dp);
}

bool DecimalPointRead(const CellTable& raw) {
    return !raw.text(MapValueCol(kDpRegister), MapRow(kDpRegister)).empty();
}

int DecodeMap(const CellTable& raw, CellTable& display) {
    // Both values are taken once before the loop, so all scaled cells of one pass use the same
    // decimal point.
    const int dp = DecimalPointOf(raw);
    const bool dpRead = DecimalPointRead(raw);
    const int cols = raw.maxCols();
    const int rows = raw.maxRows();
    // Steps over the odd columns, so the names written by SetupMapTexts survive each decoding. The
    // bounds come from the raw table; columns beyond kMapCols have no register and are copied.
    for (int c = 2; c <= cols; c += 2) {
        for (int r = 1; r <= rows; ++r) {
            if (auto t = DecodeCell(c, r, raw.text(c, r), dp, dpRead)) {
                // Writes only texts that changed, so cells that already show the right text are
                // not set again.
                if (display.text(c, r) != *t) display.setText(c, r, std::move(*t));
            }
        }
    }
    return dp;
}

void SetupMapTexts(CellTable& display) {
    display.setTwoHeaderRows(true);
    for (int b = 0; b < kBlocks; ++b) {
        // Block b occupies columns 2b + 1 for names and 2b + 2 for values. Its title and first
        // register number go into the name column, and AddMapMerges spreads them over both.
        const int c = 2 * b + 1;
        display.setText(c, CellTable::kHeaderRowUpper, BlockTitle(b));
        display.setText(c, CellTable::kHeaderRowLower, std::to_string(b * 100));
    }
    for (const auto& r : ParamRegisterTable()) display.setText(MapValueCol(r.reg) - 1, MapRow(r.reg), r.name);
}

void AddMapMerges(CellTable& display) {
    for (int b = 0; b < kBlocks; ++b) {
        const int c = 2 * b + 1;
        display.addSpan(c, CellTable::kHeaderRowUpper, 2, 1);
        display.addSpan(c, CellTable::kHeaderRowLower, 2, 1);
    }
    // The row header column's header cell over both header rows.
    display.addSpan(0, CellTable::kHeaderRowUpper, 1, 2);
}

// ---- click dispatch ---------------------------------------------------------------

const char* GroupWindowName(GroupWindow w) {
    // Has no default label, so a compiler can warn about a new window that lacks a name.
    switch (w) {
    case GroupWindow::GControl: return "frmZQ540_GControl";
    case GroupWindow::GAT: return "frmZQ540_GAT";
    case GroupWindow::GSV: return "frmZQ540_GSV";
    case GroupWindow::GTrans: return "frmZQ540_GTrans";
    case GroupWindow::GLock: return "frmZQ540_GLock";
    case GroupWindow::GUO: return "frmZQ540_GUO";
    case GroupWindow::GPID: return "frmZQ540_GPID";
    case GroupWindow::GIS: return "frmZQ540_GIS";
    case GroupWindow::GAlarm: return "frmZQ540_GAlarm";
    case GroupWindow::GOutput: return "frmZQ540_GOutput";
    case GroupWindow::GInput: return "frmZQ540_GInput";
    case GroupWindow::AlarmCode: return "frmZQ540_AlarmCode";
    case GroupWindow::INP: return "frmZQ540_INP";
    }
    return "";
}

// Both columns of a block act alike, and row r in block b stands for register 100 * b + r - 1.
// Rows without a register fall to the clear action, which empties the message.
ClickAction MapClickAction(int col, int row) {
    auto in = [row](int a, int b) { return row >= a && row <= b; };
    // Message and initialisation actions do not open a window, yet they all carry GControl.
    // ClickAction's equality compares that field too, so keep the filler the same.
    auto msg = [](const char* t) { return ClickAction{ClickKind::Message, t, GroupWindow::GControl}; };
    auto open = [](GroupWindow w) { return ClickAction{ClickKind::Open, "", w}; };
    auto picker = [](GroupWindow w) { return ClickAction{ClickKind::OpenPicker, "", w}; };
    const ClickAction clear{};
    switch (col) {
    case 1: case 2:
        if (in(2, 3) || in(5, 9) || in(14, 16) || in(18, 30)) return msg(kMsgReadOnly);
        return clear;
    case 3: case 4:
        if (in(1, 3)) return msg(kMsgGoMain);
        if (row == 4) return msg(kMsgDisable);
        if (in(5, 6) || in(8, 10)) return open(GroupWindow::GControl);
        // Row 7 is ARW, register 106, which opens the PID group although it sits in the control
        // block.
        if (row == 7) return open(GroupWindow::GPID);
        return clear;
    case 5: case 6:
        if (in(1, 16)) return open(GroupWindow::GIS);
        // Row 20 is ENDTIME, register 219; its box is on the control dialog, not on the inner
        // signal one.
        if (row == 20) return open(GroupWindow::GControl);
        return clear;
    case 7: case 8:
        if (in(1, 5)) return open(GroupWindow::GSV);
        if (row == 6) return open(GroupWindow::GAT);
        if (row == 7) return msg(kMsgOnlyZQ540);
        // The ranges follow the four register runs from 310, 320, 330 and 340. The third ends one
        // row earlier because 338 is not in the table.
        if (in(11, 19) || in(21, 29) || in(31, 38) || in(41, 49)) return open(GroupWindow::GPID);
        return clear;
    case 9: case 10:
        if (in(1, 4)) return picker(GroupWindow::AlarmCode);
        if (in(5, 13)) return open(GroupWindow::GAlarm);
        if (in(21, 30)) return open(GroupWindow::GUO);
        return clear;
    case 11: case 12:
        if (in(1, 3)) return open(GroupWindow::GTrans);
        if (in(11, 17)) return msg(kMsgDisable);
        if (in(21, 27)) return open(GroupWindow::GLock);
        if (row == 28) return {ClickKind::InitParams, "", GroupWindow::GControl};
        // Rows 29 and 30 are registers 528 and 529. A click on either asks for the one action that
        // writes both.
        if (in(29, 30)) return {ClickKind::InitPattern, "", GroupWindow::GControl};
        return clear;
    case 13: case 14:
        if (in(1, 9)) return open(GroupWindow::GOutput);
        if (row == 11) return picker(GroupWindow::INP);
        if (in(12, 22)) return open(GroupWindow::GInput);
        return clear;
    default:
        return clear;
    }
}

// The register numbers match rows 28 to 30 of the RET / COM / RSP block. Any other kind of click
// gives an empty list, so nothing is to be written.
std::vector<RegWrite> InitRegs(ClickKind which) {
    if (which == ClickKind::InitParams) return {{527, 1}};
    if (which == ClickKind::InitPattern) return {{528, 1}, {529, 1}};
    return {};
}

}  // namespace zq
