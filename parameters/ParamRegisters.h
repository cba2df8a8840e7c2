// The parameter registers of a meter as the parameter map shows them: one
// table of register -> name, display rule and code list, the code lists
// themselves (each listed once), the decoding of a raw register text into its
// display text, and what a click on a map cell does. Pure functions; no
// widgets.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zq {

class CellTable;

// ---- code lists -------------------------------------------------------------------

// What a value that the list does not name shows.
enum class CodeMiss {
    Number,  // the value as a number (an empty raw text stays empty)
    Empty,   // the empty text
    Text,    // the list's default text (`otherText`)
};

struct CodeEntry {
    int code;
    const char* text;
};

struct CodeList {
    const char* name;
    std::vector<CodeEntry> entries;  // in code order
    CodeMiss miss = CodeMiss::Number;
    const char* otherText = "";
    // The texts in code order, as a drop-down box lists them (a box's item
    // position is its code, so only lists with codes 0..n-1 make items).
    std::vector<std::string> items() const;
    // The text of a code, or nothing when the list does not name it.
    std::optional<std::string> textOf(int code) const;
    // The code of the entry whose text equals `text` exactly.
    std::optional<int> codeOf(std::string_view text) const;
};

// The code lists, each listed once.
namespace codes {
const CodeList& ALMD();    // AL.MD: ALL, FIX & PROG, FIX, PROG
const CodeList& UO();      // user output functions, 26 entries
const CodeList& TRANS();   // PV, SV, MV, SPS
const CodeList& BPS();     // 600 .. 4800, other 9600
const CodeList& PRI();     // NONE, EVEN, other ODD
const CodeList& OUT();     // output kinds, 13 entries
const CodeList& INP();     // input types (codes 1..13, 20, 21, 30..33)
const CodeList& BOUT();    // B.OUT: OFF, UP, other DOWN
const CodeList& UUNIT();   // U.UNIT: °C, °F, %, %RH, Pa, other -
// Two-state pairs: 0 gives the first text, any other value the second.
const CodeList& OffOn();
const CodeList& HotCool();
const CodeList& TsvNsv();
const CodeList& StdLow();
const CodeList& StdSum();
const CodeList& ReverseDirect();
const CodeList& Unit();      // °C, °F
const CodeList& TimeUnit();  // HH:MM (0), MM:SS (1)
const CodeList& SvNo();      // "1" .. "4" (the set value number box's items)
// Every list above, for tests and lookups by name.
const std::vector<const CodeList*>& All();
}  // namespace codes

// ---- display rules ----------------------------------------------------------------

enum class DisplayRule {
    Copy,      // the raw text unchanged
    Scaled,    // x / 10^DP, DP decimals
    Tenths,    // x / 10, "0.0"
    Time,      // n \ 60 ":" n Mod 60 ("00"), n = x rounded
    TwoState,  // list entry 0 for 0, entry 1 for any other value
    Positive,  // list entry 1 for x > 0, entry 0 otherwise (TMU, ENDTIME)
    CodeList,  // the list's text, a miss as the list says
    Arw,       // 0 gives "AUTO", any other value tenths
    Tune,      // 0 "OFF", 1..3 the number, any other value "AUTO"
};

struct RegisterInfo {
    int reg = -1;
    const char* name = "";
    DisplayRule rule = DisplayRule::Copy;
    const CodeList* list = nullptr;
};

// Columns and rows of the parameter map (the same cells in RawParamTable).
constexpr int kMapCols = 14;
constexpr int kMapRows = 51;
constexpr int kBlocks = 7;
constexpr int kDpRegister = 614;  // DP-P
constexpr int MapValueCol(int reg) { return 2 * (reg / 100) + 2; }
constexpr int MapRow(int reg) { return reg % 100 + 1; }
// Register of a value cell (even column, row 1..100), -1 otherwise.
int MapRegisterAt(int col, int row);

// The 156 registers that are read, in register order.
const std::vector<RegisterInfo>& ParamRegisterTable();
// The entry of a register, or nothing when the register is not read.
const RegisterInfo* FindRegister(int reg);
// Block titles ("PROCESS" ..) and their first register number.
const char* BlockTitle(int block);

// DP: the number in the raw DP-P cell, rounded half-even (0 when empty).
int DecimalPointOf(const CellTable& raw);
// Whether the raw DP-P cell holds a value read from the meter.
bool DecimalPointRead(const CellTable& raw);
// Display text of one value; nothing when the rule leaves the cell unwritten.
// An empty raw text (a register not read) shows as the empty text.
std::optional<std::string> DecodeDisplay(const RegisterInfo& info, const std::string& rawText, int dp);
// Display text of a value cell (copy rule for cells that are not read); a
// scaled value shows empty while DP-P was not read (`dpRead` false).
std::optional<std::string> DecodeCell(int col, int row, const std::string& rawText, int dp, bool dpRead = true);
// Decodes every even column of `raw` into `display` (rows 1..51); odd
// columns are not touched. Returns the DP used.
int DecodeMap(const CellTable& raw, CellTable& display);
// Writes the header texts and the name cells (two header rows).
void SetupMapTexts(CellTable& display);
// The 15 header merges: each block title and each block number over the
// block's two columns, and the row header column's header over both rows.
void AddMapMerges(CellTable& display);

// ---- click dispatch ---------------------------------------------------------------

// The windows a map click opens.
enum class GroupWindow {
    GControl, GAT, GSV, GTrans, GLock, GUO,      // built with the map
    GPID, GIS, GAlarm, GOutput, GInput,          // further groups
    AlarmCode, INP,                              // the two pickers
};
const char* GroupWindowName(GroupWindow w);  // "frmZQ540_GControl" ..

enum class ClickKind {
    Clear,       // lblMsg = ""
    Message,     // lblMsg = text
    Open,        // lblMsg = "", open the group window modally
    OpenPicker,  // hand the picker its arguments and open it; lblMsg stays
    InitParams,  // parameter initialisation question
    InitPattern, // pattern data initialisation question
};

struct ClickAction {
    ClickKind kind = ClickKind::Clear;
    std::string message;
    GroupWindow window = GroupWindow::GControl;
    bool operator==(const ClickAction&) const = default;
};
ClickAction MapClickAction(int col, int row);

inline constexpr const char* kMsgReceiving = "Parameter receiving...(from ZQ540)";
inline constexpr const char* kMsgReceiveComplete = "Receive complete.";
inline constexpr const char* kMsgReadOnly = "Read Only Area.";
inline constexpr const char* kMsgGoMain = "Go to Main Screen.";
inline constexpr const char* kMsgDisable = "Disable Area.";
inline constexpr const char* kMsgOnlyZQ540 = "Only ZQ540";
inline constexpr const char* kAskParamInit = "Parameter initialize?";
inline constexpr const char* kAskPatternInit = "Pattern Data initialize?\r\n(All Pattern Data delete)";

// The initialisation write lists: {527 = 1} and {528 = 1, 529 = 1}.
struct RegWrite {
    int reg;
    int value;
    bool operator==(const RegWrite&) const = default;
};
std::vector<RegWrite> InitRegs(ClickKind which);

}  // namespace zq
