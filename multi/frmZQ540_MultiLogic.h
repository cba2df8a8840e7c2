// The multi control grid's logic and that of its two dialogs, as pure
// functions: what a MonitorTable row shows in sprdMon (decoded by the
// single-meter panel's DecodeMonitorRow, so both show a row alike), which
// register a button cell writes, and the write lists of the start-pattern
// and target-SV dialogs with their refusals.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CellTable.h"
#include "PanelLogic.h"
#include "mdlZQ540.h"

namespace zq {

// Columns of sprdMon.
namespace MultiCol {
constexpr int Addr = 0;
constexpr int Comm = 1;
constexpr int PV = 2;
constexpr int SV = 3;
constexpr int MV = 4;
constexpr int RunHold = 5;  // button cells 5..9
constexpr int RST = 6;
constexpr int FIX = 7;
constexpr int STEP = 8;
constexpr int AutoMan = 9;
constexpr int LampPRG = 10;  // run-state lamps 10..15: PRG RST FIX HLD AT MAN
constexpr int LampRST = 11;
constexpr int LampFIX = 12;
constexpr int LampHLD = 13;
constexpr int LampAT = 14;
constexpr int LampMAN = 15;
constexpr int PTN = 16;
constexpr int SEG = 17;
constexpr int RunTime = 18;
constexpr int RestTime = 19;
constexpr int SVNO = 20;
constexpr int TSV = 21;
constexpr int ALM1 = 22;  // 22..25
constexpr int DI1 = 26;   // 26..32
constexpr int UO1 = 33;   // 33..42
constexpr int Last = 42;
}  // namespace MultiCol

constexpr Color kLampLit = 0x000000FF;   // RGB 255,0,0
constexpr Color kCommGreen = 0x0000FF00; // RGB 0,255,0

// NOW lamp bit of each run-state lamp column 10..15.
extern const std::array<int, 6> kMultiRunLampBits;

// One header cell: column, header row (-1000 upper, -999 lower), text.
struct MultiHeaderCell {
    int col, row;
    const char* text;
};
// A header merge: column, header row, columns, rows.
struct MultiHeaderSpan {
    int col, row, cols, rows;
};
const std::vector<MultiHeaderCell>& MultiHeaderCells();
const std::vector<MultiHeaderSpan>& MultiHeaderSpans();
// Hints of the whole columns 16, 20 and 21.
const std::vector<std::pair<int, const char*>>& MultiColumnHints();

// Everything one refresh pass shows of a row. A row whose values were not
// read (RowRead: before its meter's first poll reply, or of a meter the scan
// dropped) shows its address and poll status only: empty value cells, lamps
// unlit.
struct MultiRowView {
    bool read = false;  // the values below were read (RowRead)
    std::string addr, comm;
    bool commOk = false;  // the poll status reads exactly "OK"
    std::string pv, sv, mv;
    std::array<bool, 6> runLamps{};  // columns 10..15
    std::string ptn, seg, runTime, restTime, svno, tsv;
    std::array<bool, 4> alm{};
    std::array<bool, 7> di{};
    std::array<bool, 10> uo{};
};
MultiRowView DecodeMultiRow(const mdlZQ540& m, int row);

// The lamps a button cell judges by, read back from the grid's lamp cells as
// the last refresh pass left them (lit = the lamp colour).
LampState LampsFromGrid(const CellTable& grid, int row);
// The run button of a button cell of column 5..9; nothing for other columns.
std::optional<RunButton> MultiButtonOf(int col);
// The entry a button cell of column 5..9 writes; nothing for other columns.
std::optional<WriteEntry> MultiButtonWrite(int col, const LampState& lamps);

// Write list 1 := the entries; gPendingMeter := meterIndex; gReqCode := code.
void QueueMeterWrite(mdlZQ540& m, const std::vector<WriteEntry>& entries, int meterIndex,
                     LinkRequest code);

// The meter index of a dialog's lblRow text (row - 1); -1 when the text names
// no row of the table.
int MeterIndexOfRow(const std::string& lblRow, const CellTable& monitor);

// ---- start-pattern dialog ------------------------------------------------------------

// A dialog whose meter has not been polled refuses with kNotReadMessage.

// The captions by which the dialogs' refusals name their fields.
extern const char* const kPatternField;  // "Pattern Number (CMPT)"
extern const char* const kSvNoField;     // "SV No. Select (SVNO)"
std::string SetValueField(int box);      // box 0..3: "Set Value 1 (SV1)" .. "Set Value 4 (SV4)"

struct PtnDialogCommit {
    std::string boxText;             // the box after its input check (1..30)
    std::optional<WriteEntry> write; // register 100
    std::string message;             // the refusal, when nothing is written
};
PtnDialogCommit CommitStartPattern(const std::string& boxText);

// ---- target-SV dialog -----------------------------------------------------------------

struct SvDialogView {
    std::string svno;
    std::array<std::string, 4> sv;
    std::string unit;  // "°C" or "°F"
};
SvDialogView LoadSvDialog(const CellTable& monitor, int row);

// The message of a set value outside the register's range.
extern const char* const kInputSvMessage;

// refusedBox of the SV number box.
constexpr int kSvNoBox = 4;

struct SvDialogCommit {
    std::string svnoText;            // the SV number box after its input check (1..4)
    std::vector<WriteEntry> list;    // 300..304 when nothing is refused
    // The first box refused: 0..3 a set value (no number, or outside 16
    // bits), kSvNoBox the SV number (no number); -1 none.
    int refusedBox = -1;
    std::string message;             // the refusal, when nothing is written
};
SvDialogCommit CommitTargetSvs(const std::string& svnoText, const std::array<std::string, 4>& boxes,
                               const std::string& dpText);

// The cell of a row that a given-up write of that meter is shown on: the
// button cell of a run command (101, 102), the pattern cell (100), the SV
// number cell (300) or the target SV cell (301..304); -1 for any other.
int MultiGivenUpColumn(const std::vector<int>& regs, const std::vector<int>& values);

}  // namespace zq
