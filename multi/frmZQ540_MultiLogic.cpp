/*
 * Translates between MonitorTable rows, the grid's cells and the register writes of the grid and
 * its two dialogs. DecodeMultiRow supplies what a refresh pass paints, and LampsFromGrid turns the
 * painted lamps back into the state from which MultiButtonWrite picks an entry. The Commit
 * functions check dialog texts and return either entries to write or a refusal, without touching
 * the link. Only QueueMeterWrite changes shared state, by filling the write list and request
 * fields of mdlZQ540.
 */
#include "frmZQ540_MultiLogic.h"

#include "Numbers.h"

namespace zq {

namespace {
constexpr int kUp = CellTable::kHeaderRowUpper;
constexpr int kLow = CellTable::kHeaderRowLower;
}  // namespace

// Position i belongs to lamp column 10 + i. DecodeMultiRow and LampsFromGrid use the table in
// opposite directions, so its order must match the header texts PRG, RST, FIX, HLD, AT, MAN.
const std::array<int, 6> kMultiRunLampBits = {NowPRG, NowRST, NowFIX, NowHLD, NowAT, NowMAN};

const char* const kInputSvMessage = "Input SV.";
const char* const kPatternField = "Pattern Number (CMPT)";
const char* const kSvNoField = "SV No. Select (SVNO)";

// Boxes count from 0 and captions from 1: box 2 gives "Set Value 3 (SV3)".
std::string SetValueField(int box) {
    const std::string n = std::to_string(box + 1);
    return "Set Value " + n + " (SV" + n + ")";
}

// The column numbers are literals that must agree with MultiCol; moving a column there means
// moving its header and its span here too.
const std::vector<MultiHeaderCell>& MultiHeaderCells() {
    static const std::vector<MultiHeaderCell> cells = {
        {0, kUp, "M No"},      {1, kUp, "COMM"},      {2, kUp, "PV"},       {3, kUp, "SV"},
        {4, kUp, "MV"},        {5, kUp, "CONTROL"},   {10, kUp, "RUN STATE"}, {16, kUp, "PRG RUN"},
        {20, kUp, "FIX RUN"},  {22, kUp, "ALM"},      {26, kUp, "DI"},      {33, kUp, "UO"},
        {5, kLow, "RUN/HOLD"}, {6, kLow, "RST"},      {7, kLow, "FIX"},     {8, kLow, "STEP"},
        {9, kLow, "AUTO/MAN"}, {10, kLow, "PRG"},     {11, kLow, "RST"},    {12, kLow, "FIX"},
        {13, kLow, "HLD"},     {14, kLow, "AT"},      {15, kLow, "MAN"},    {16, kLow, "PTN"},
        {17, kLow, "SEG"},     {18, kLow, "Run Time"}, {19, kLow, "Rest Time"}, {20, kLow, "SV NO"},
        {21, kLow, "TSV"},     {22, kLow, "1"},       {23, kLow, "2"},      {24, kLow, "3"},
        {25, kLow, "4"},       {26, kLow, "1"},       {27, kLow, "2"},      {28, kLow, "3"},
        {29, kLow, "4"},       {30, kLow, "5"},       {31, kLow, "6"},      {32, kLow, "7"},
        {33, kLow, "1"},       {34, kLow, "2"},       {35, kLow, "3"},      {36, kLow, "4"},
        {37, kLow, "5"},       {38, kLow, "6"},       {39, kLow, "7"},      {40, kLow, "8"},
        {41, kLow, "9"},       {42, kLow, "10"},
    };
    return cells;
}

// A span starts at its upper left cell, whose text is the one shown: {10, kUp, 6, 1} lays "RUN
// STATE" over columns 10 to 15.
const std::vector<MultiHeaderSpan>& MultiHeaderSpans() {
    static const std::vector<MultiHeaderSpan> spans = {
        // Over both header rows.
        {0, kUp, 1, 2}, {1, kUp, 1, 2}, {2, kUp, 1, 2}, {3, kUp, 1, 2}, {4, kUp, 1, 2},
        // Group titles over their columns.
        {5, kUp, 5, 1}, {10, kUp, 6, 1}, {16, kUp, 4, 1}, {20, kUp, 2, 1},
        {22, kUp, 4, 1}, {26, kUp, 7, 1}, {33, kUp, 10, 1},
    };
    return spans;
}

const std::vector<std::pair<int, const char*>>& MultiColumnHints() {
    static const std::vector<std::pair<int, const char*>> hints = {
        {MultiCol::PTN, "클릭하면 프로그램 운전시 시작패턴 지정 가능"},
        {MultiCol::SVNO, "클릭하면 정치 운전시 SV NO 지정 가능"},
        {MultiCol::TSV, "클릭하면 정치 운전시 TSV 지정 가능"},
    };
    return hints;
}

// For an unread row the early return leaves the remaining fields at their defaults. The refresh
// writes those as well, so values shown earlier disappear once a meter is no longer read.
MultiRowView DecodeMultiRow(const mdlZQ540& m, int row) {
    const CellTable& monitor = m.MonitorTable;
    MultiRowView v;
    v.addr = monitor.text(MonCol::Addr, row);
    v.comm = monitor.text(MonCol::Status, row);
    v.commOk = v.comm == "OK";
    // An empty register cell would decode as 0: values nobody read.
    if (!RowRead(m, row)) return v;
    v.read = true;
    const PanelView p = DecodeMonitorRow(monitor, row, std::string());
    // The grid shows the PV as a number: it has no room for the error texts.
    v.pv = p.pvValue;
    v.sv = p.sv;
    v.mv = p.mv;
    for (std::size_t i = 0; i < kMultiRunLampBits.size(); ++i)
        v.runLamps[i] = p.lamps.NOW[static_cast<std::size_t>(kMultiRunLampBits[i])];
    // The running pattern, whatever the run command (the panel shows the
    // start pattern outside a program run; the grid's start pattern is the
    // dialog's).
    v.ptn = monitor.text(MonCol::CPTNO, row);
    v.seg = p.seg;
    v.runTime = p.runTime;
    v.restTime = p.restTime;
    v.svno = p.svno;
    v.tsv = p.tsv;
    v.alm = p.lamps.ALM;
    v.di = p.lamps.DI;
    v.uo = p.lamps.UO;
    return v;
}

// Fills only the six NOW bits that have a lamp column; the rest of the state keeps its defaults. A
// red cell in column 13, for example, sets NOW[NowHLD].
LampState LampsFromGrid(const CellTable& grid, int row) {
    LampState l;
    for (std::size_t i = 0; i < kMultiRunLampBits.size(); ++i)
        l.NOW[static_cast<std::size_t>(kMultiRunLampBits[i])] =
            grid.backColor(MultiCol::LampPRG + static_cast<int>(i), row) == kLampLit;
    return l;
}

// RUN/HOLD and AUTO/MAN each have a single cell and a single button value; which entry is written
// is left to RunButtonWrite, which is given the lamps.
std::optional<RunButton> MultiButtonOf(int col) {
    switch (col) {
    case MultiCol::RunHold: return RunButton::Run;
    case MultiCol::RST: return RunButton::RST;
    case MultiCol::FIX: return RunButton::FIX;
    case MultiCol::STEP: return RunButton::STP;
    case MultiCol::AutoMan: return RunButton::MAN;
    default: return std::nullopt;
    }
}

std::optional<WriteEntry> MultiButtonWrite(int col, const LampState& lamps) {
    const std::optional<RunButton> b = MultiButtonOf(col);
    if (!b) return std::nullopt;
    return RunButtonWrite(*b, lamps);
}

// Replaces the former list as a whole. The request code is set last, when the list, its count and
// the meter are already complete.
void QueueMeterWrite(mdlZQ540& m, const std::vector<WriteEntry>& entries, int meterIndex,
                     LinkRequest code) {
    m.gWrCount = static_cast<std::int32_t>(entries.size());
    m.gWrRegs.clear();
    m.gWrValues.clear();
    for (const WriteEntry& e : entries) {
        m.gWrRegs.push_back(e.reg);
        m.gWrValues.push_back(e.value);
    }
    m.gPendingMeter = meterIndex;
    m.gReqCode = code;
}

// Text "3" gives index 2. The check against maxRows also catches a row that the table has lost
// since the dialog was opened.
int MeterIndexOfRow(const std::string& lblRow, const CellTable& monitor) {
    const std::int64_t row = WholeNumber(lblRow);
    if (row < 1 || row > monitor.maxRows()) return -1;
    return static_cast<int>(row - 1);
}

// The commit works on the checked text, which is also returned so that the box can show what was
// really used. Only a missing number yields a message.
PtnDialogCommit CommitStartPattern(const std::string& boxText) {
    PtnDialogCommit c;
    c.boxText = CheckPatternText(boxText);
    const BoxCommit b = CommitPattern(c.boxText);
    c.write = b.write;
    if (b.refusal == BoxRefusal::NoNumber) c.message = noNumberText(kPatternField);
    return c;
}

// One decimal point, clamped first, serves all four set values. A UNIT of 0 or less reads as °C
// and anything above as °F. The loop relies on the four SV columns following one another from
// MonCol::SV1.
SvDialogView LoadSvDialog(const CellTable& monitor, int row) {
    SvDialogView v;
    const int dp = ClampDecPoint(WholeNumber(monitor.text(MonCol::DPP, row)));
    v.svno = monitor.text(MonCol::SVNO, row);
    v.unit = WholeNumber(monitor.text(MonCol::UNIT, row)) <= 0 ? "°C" : "°F";
    for (int i = 0; i < kSvCount; ++i)
        v.sv[static_cast<std::size_t>(i)] = FormatScaled(WholeNumber(monitor.text(MonCol::SV1 + i, row)), dp);
    return v;
}

// All or nothing: entries gather in a local list that reaches the result only after the last box
// has passed, so a refusal returns an empty list. The SV number is checked first, then SV1 to SV4,
// and the first failure ends the check. If the second set value has no number, refusedBox is 1 and
// the message names "Set Value 2 (SV2)".
SvDialogCommit CommitTargetSvs(const std::string& svnoText, const std::array<std::string, 4>& boxes,
                               const std::string& dpText) {
    SvDialogCommit c;
    c.svnoText = CheckSvNoText(svnoText);
    const BoxCommit svno = CommitSvNo(c.svnoText);
    if (svno.refusal == BoxRefusal::NoNumber) {
        c.refusedBox = kSvNoBox;
        c.message = noNumberText(kSvNoField);
        return c;
    }
    if (!svno.write) return c;  // cannot happen after the input check; nothing is written
    std::vector<WriteEntry> list{*svno.write};
    const std::int64_t dp = WholeNumber(dpText);
    for (int k = 1; k <= kSvCount; ++k) {
        // The panel's target SV commit scales SV k exactly as its own box does.
        const BoxCommit t = CommitTargetSv(boxes[static_cast<std::size_t>(k - 1)], std::to_string(k), dp);
        if (!t.write) {
            c.refusedBox = k - 1;
            c.message = t.refusal == BoxRefusal::NoNumber ? noNumberText(SetValueField(k - 1)) : kInputSvMessage;
            return c;
        }
        list.push_back(*t.write);
    }
    c.list = std::move(list);
    return c;
}

// Only the first entry decides. A target SV list starts with the SV number, register 300, so the
// whole list is marked on the SV NO cell. For register 101 the value picks the button: 3 is STEP,
// 4 RST, 5 FIX, and any other value, or none, falls to RUN/HOLD.
int MultiGivenUpColumn(const std::vector<int>& regs, const std::vector<int>& values) {
    if (regs.empty()) return -1;
    const int reg = regs[0];
    const int value = values.empty() ? 0 : values[0];
    switch (reg) {
    case 101:
        switch (value) {
        case 3: return MultiCol::STEP;
        case 4: return MultiCol::RST;
        case 5: return MultiCol::FIX;
        default: return MultiCol::RunHold;
        }
    case 102: return MultiCol::AutoMan;
    case 100: return MultiCol::PTN;
    case 300: return MultiCol::SVNO;
    default: break;
    }
    return reg >= 301 && reg <= 304 ? MultiCol::TSV : -1;
}

}  // namespace zq
