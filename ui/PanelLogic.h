// The single-meter panel's logic as pure functions: what a MonitorTable row
// shows (unit, number texts with "." whatever the locale, PV error texts,
// run and rest times, pattern field, target SV), the lamps, the run buttons'
// truth tables and the click-to-edit fields' input checks and commits.
//
// The panel (SingleMeterPanel) calls these; the trend and the data logging
// take the lamps (LampState) that the display left.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "LinkHooks.h"

namespace zq {

class CellTable;
class mdlZQ540;

// MonitorTable columns the panel reads (row = meter index + 1).
namespace MonCol {
constexpr int Addr = 0;     // meter address
constexpr int Status = 1;   // "OK" after a good poll
constexpr int INP = 2;      // 610 input type
constexpr int UNIT = 3;     // 611 unit
constexpr int DPP = 4;      // 614 decimal places
constexpr int NPV = 5;      // 1 PV
constexpr int NSV = 6;      // 2 SV
constexpr int MVOUT = 7;    // 5 MV, tenths of a percent
constexpr int ALMSTS = 9;   // 13 alarm bits
constexpr int UOSTS = 10;   // 14 user output bits
constexpr int DISTS = 11;   // 15 digital input bits
constexpr int ERRSTS = 12;  // 17 PV error bits
constexpr int NOWSTS = 13;  // 18 run state bits
constexpr int CPTNO = 14;   // 20 current pattern
constexpr int CSGNO = 15;   // 21 current segment
constexpr int RSGTM = 18;   // 24 run time
constexpr int BRSGTM = 19;  // 25 rest time
constexpr int PTSTS = 20;   // 29 pattern state
constexpr int TMU = 21;     // 107 time unit
constexpr int SVNO = 22;    // 300 SV number
constexpr int SV1 = 23;     // 301..304 at 23..26
constexpr int CMPT = 28;    // 100 start pattern
constexpr int COMOP = 29;   // 101 run command state
}  // namespace MonCol

// Registers the panel writes.
constexpr int kRegCMPT = 100;   // start pattern
constexpr int kRegCOMOP = 101;  // run command
constexpr int kRegCMAN = 102;   // auto/manual
constexpr int kRegSVNO = 300;   // set value number (SV1..SV4 at 301..304)
constexpr int kRegTUNE = 306;   // auto-tuning
constexpr int kSvCount = 4;

// NOW lamps 0..6.
enum NowLamp : int { NowRST = 0, NowFIX = 1, NowPRG = 2, NowHLD = 3, NowBlank = 4, NowAT = 5, NowMAN = 6 };

// Lit state of every lamp of the panel. The run buttons, the trend and the
// data logging test the NOW lamps of this state.
struct LampState {
    std::array<bool, 7> NOW{};
    std::array<bool, 4> ALM{};
    std::array<bool, 10> UO{};
    std::array<bool, 7> DI{};

    bool rst() const { return NOW[NowRST]; }
    bool fix() const { return NOW[NowFIX]; }
    bool prg() const { return NOW[NowPRG]; }
    bool hld() const { return NOW[NowHLD]; }
    bool at() const { return NOW[NowAT]; }
    bool man() const { return NOW[NowMAN]; }
    bool operator==(const LampState&) const = default;
};

// Captions of the lamp rows, by lamp index ("" for the NOW lamp 4).
extern const std::array<const char*, 7> kNowCaptions;
extern const std::array<const char*, 4> kAlmCaptions;
extern const std::array<const char*, 10> kUoCaptions;
extern const std::array<const char*, 7> kDiCaptions;
// The NOW lamps from top to bottom as the panel stacks them (lamp 4 has no
// caption and stands last).
extern const std::array<int, 7> kNowOrder;

// ---- decoding -----------------------------------------------------------------------

// A cell text as a whole number: leading decimal number, half-even.
std::int64_t WholeNumber(const std::string& text);
// DP-P held to 0..3 for formatting and scaling.
int ClampDecPoint(std::int64_t dp);
// "0" or "0." followed by dp zeros (dp held to 0..3).
std::string NumberPattern(int dp);
// raw / 10^dp with dp decimals and "." (dp held to 0..3).
std::string FormatScaled(std::int64_t raw, int dp);
// The unit of INP and UNIT; nothing where the labels keep their text.
std::optional<std::string> UnitText(std::int64_t inp, std::int64_t unit);
// The PV error text of ERRSTS: the last set bit of 2, 3, 4, 6 wins; nothing
// when none of them is set.
std::optional<std::string> PvErrorText(std::int64_t errsts);
// What the PV field shows next, given its current text.
std::string PvFieldText(const std::string& current, std::int64_t rawPv, int dp, std::int64_t errsts);
// Run and rest time: v / 60 (toward zero) as "0", a unit letter, v mod 60
// (sign of v) as "00", a second letter; TMU 1 gives "m"/"s", else "h"/"m".
std::string TimeText(std::int64_t v, std::int64_t tmu);
// Picture index 0..3 of PTSTS 0, 1, 2, 4; nothing for any other value.
std::optional<int> PictureIndex(std::int64_t ptsts);
// File name of picture 0..3: "UpDown0.BMP" ...
std::string PictureFile(int index);
// Lamp i lit when bit i of the 16-bit value is set.
template <std::size_t N>
std::array<bool, N> LampBits(std::int64_t value) {
    std::array<bool, N> a{};
    const auto v = static_cast<std::uint16_t>(value & 0xFFFF);
    for (std::size_t i = 0; i < N; ++i) a[i] = ((v >> i) & 1u) != 0;
    return a;
}

// Everything one display step shows of a row.
struct PanelView {
    std::optional<std::string> unit;  // nothing: unit labels keep their text
    int decPoint = 0;                 // DP-P held to 0..3 (gDecPoint)
    std::string pv, sv, mv;
    std::string pvValue;              // the PV as a number, whatever the error bits
    LampState lamps;
    std::string ptn, seg, runTime, restTime;
    std::optional<int> picture;       // nothing: the picture stays
    std::string svno, tsv;
};

// Row of the selected meter: column 0 reads selAddr, column 1 reads "OK".
// -1 when no row qualifies or selAddr is 0.
int FindSelectedRow(const CellTable& monitor, int selAddr);
// Decodes a MonitorTable row; currentPv is the PV field's text now. The
// multi control grid shows its rows from this decoding too.
PanelView DecodeMonitorRow(const CellTable& monitor, int row, const std::string& currentPv);

// A row of MonitorTable that a monitor reply has filled (every register
// column holds a value). Opening the port empties them, so a meter that has
// not answered a poll since has none.
bool RowPolled(const CellTable& monitor, int row);
// Whether a row's values were read from its meter and may be shown: the row
// is polled and the scan has not dropped the meter since. A dropped meter is
// polled no more, so what its row still holds is no longer its value.
bool RowRead(const mdlZQ540& m, int row);

// ---- run control ---------------------------------------------------------------------

enum class RunButton { Run, RST, FIX, STP, MAN, AT };

struct WriteEntry {
    int reg = 0;
    std::int32_t value = 0;
    bool operator==(const WriteEntry&) const = default;
};

// Whether values a window took from `row` in port session `session` are
// still its meter's to judge: the session is the current one and the row is
// still read (RowRead; a later scan may have dropped the meter since).
bool ShownRowStillRead(const mdlZQ540& m, int row, std::uint32_t session);

// Whether a button works its value out from the lamps (RUN/HOLD, AUTO/MAN,
// AT): such a button writes nothing while the lamps were not read from its
// meter in this port session.
bool RunButtonJudgesLamps(RunButton button);
// The refusal of a button or dialog whose meter's values were not read.
extern const char* const kNotReadMessage;  // "No values of this meter yet."

// Register and value a run button writes in the lamp state shown.
WriteEntry RunButtonWrite(RunButton button, const LampState& lamps);
// Write list 1 := the entry alone; gReqCode := 100.
void QueueWrite(mdlZQ540& m, const WriteEntry& e);

// ---- requests the link gave up ------------------------------------------------------

// What a given-up request asked, in the words of the window that asked:
// a run-control write by its button or field ("FIX", "RUN/HOLD", "AUTO/MAN",
// "AT", "start pattern 3", "SV NO 2", "TSV2"), a parameter read or
// write, a PID list, a transfer step ("Download pattern 1 segment 3").
std::string GivenUpWhat(const GivenUpRequest& g);
// The main window's one-line message: "Meter [1] ==> FIX not taken
// (refused, 3 tries)"; a read or transfer "stopped" instead of "not taken".
std::string GivenUpLine(const GivenUpRequest& g);

// ---- click-to-edit fields ----------------------------------------------------------

// Input checks: a number below lo becomes lo, above hi becomes hi (as text);
// a text within the range, and a text with no number (which the commit
// refuses), are left as typed.
std::string ClampBoxText(const std::string& text, int lo, int hi);
std::string CheckPatternText(const std::string& text);  // 1..30
std::string CheckSvNoText(const std::string& text);     // 1..4

// Why a commit writes nothing: the text holds no number, the SV number shown
// names no set value (1..4), or the value lies outside -32768..32767.
enum class BoxRefusal { None, NoNumber, SvNumber, Range };
struct BoxCommit {
    std::optional<WriteEntry> write;  // set exactly when refusal is None
    BoxRefusal refusal = BoxRefusal::None;
};

// Commits: register 100 or 300 := the box's number, half-even.
BoxCommit CommitPattern(const std::string& boxText);
BoxCommit CommitSvNo(const std::string& boxText);
// Target SV: register 300 + the SV number shown, value = box number x 10^DP
// (DP held to 0..3) on its decimal text, half-even. The SV number is judged
// first: a box that could be written nowhere is not asked for its number.
BoxCommit CommitTargetSv(const std::string& boxText, const std::string& svNoText, std::int64_t dp);
// The message of a target SV outside the register's range.
std::string TsvRangeMessage(int dp);

}  // namespace zq
