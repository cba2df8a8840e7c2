// The pattern editor's conversions between the store (PatternTable and
// SegmentTable: raw register values as decimal text) and what the user sees
// and types, the segment delete and the graph points. Pure functions, no
// widgets: the editor window calls them, tests call them directly.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "LinkHooks.h"

namespace zq {

class CellTable;

// ---- store layout --------------------------------------------------------------------
constexpr int kPatternCount = 30;
// PatternTable rows (column = pattern).
constexpr int kPtnRowSegCount = 1;  // 900 + p
constexpr int kPtnRowWZ = 2;        // 800
constexpr int kPtnRowWTM = 3;       // 801
constexpr int kPtnRowREPEAT = 4;    // 802
constexpr int kPtnRowTSMD = 5;      // 803
constexpr int kPtnRowSTSV = 6;      // 804
constexpr int kPtnRowSTMD = 7;      // 805
constexpr int kPtnRowENDSEG = 8;    // 806
constexpr int kPtnRowENDMOD = 9;    // 807
constexpr int kPtnRowENDTM = 10;    // 808
constexpr int kPtnRowLINKPT = 11;   // 809
constexpr int kPtnRowPTFSUM = 12;   // 810
constexpr int kSegBlock = 21;       // SegmentTable rows per segment
constexpr int kSegMax = 99;
// SegmentTable row of block row r (1..21, register 819 + r) of segment s.
constexpr int SegmentStoreRow(int segment, int blockRow) { return (segment - 1) * kSegBlock + blockRow; }

// The display grid sprdSEG: 99 segment columns by 19 rows.
constexpr int kSegGridRows = 19;
// Block row shown in grid row 1..19 (SV, TM, PID, ALM, then TS1..TS5 with
// their ON and OFF times); 0 for any other row.
int SegmentGridBlockRow(int gridRow);
// Row names of the grid (column 0), "" outside 1..19.
const char* SegmentGridRowName(int gridRow);
// Grid rows that stay hidden (the switches TS1..TS5).
bool SegmentGridRowHidden(int gridRow);

// ---- numbers -------------------------------------------------------------------------
// Value of a text rounded half to even (empty or non-numeric: 0).
std::int64_t WholeValue(const std::string& text);
// DP-P held to the meter's range 0..3.
int PatternDecPoint(const std::string& monitorText);
// The store value divided by 10^dp, shown with exactly dp decimals (dp 0: "0").
std::string ScaledText(const std::string& storeText, int dp);
// A typed number times 10^dp as exact decimal text, fraction kept ("12.34" at
// dp 1 is "123.4", "0.575" at dp 2 is "57.5"). Nothing when the value, made
// whole as a download does, does not fit a 16-bit register (-32768..32767).
// The value checked is that of the text stored, as a download makes it whole.
std::optional<std::string> ScaleTypedToStore(const std::string& typed, int dp);
// Whether a stored text, made whole as a download makes it, fits a register.
bool StoreValueFits(const std::string& storeText);
// The range message of a refused scaled value, e.g. "WZ out of range (-3276.8 ~ 3276.7)".
std::string ScaledRangeMessage(const char* field, int dp);
// The input check of a clamped box: a value below lo becomes lo, above hi
// becomes hi (as text); other texts stay as typed.
std::string ClampText(const std::string& text, std::int64_t lo, std::int64_t hi);
// REPEAT: 0 or below (empty and non-numeric text too) "0", above 99 "99".
std::string RepeatCheck(const std::string& text);
// END.SEG: below 0 "0", above the segment count the count's text (lblMaxSEG).
std::string EndSegCheck(const std::string& text, const std::string& maxSegText);
// What the commit of REPEAT, END.SEG or LINK.PT stores: the number of the
// box's text ("12abc" stores "12", "007" "7"), never text; the empty count
// text that END.SEG's check gives stores "0".
std::string StoredNumberText(const std::string& text);

// ---- times ---------------------------------------------------------------------------
// A stored time a x 60 + b split into its two parts, from the whole value.
struct TimeParts {
    std::int64_t a = 0;
    std::int64_t b = 0;
};
TimeParts SplitTime(const std::string& storeText);
// The stored text of two typed boxes: value(box0) x 60 + value(box1).
std::string JoinTime(const std::string& box0, const std::string& box1);
// Unit captions of the two parts: "h"/"m" when the unit register's whole
// value is below 1, else "m"/"s".
struct TimeUnitCaptions {
    const char* first;
    const char* second;
};
TimeUnitCaptions TimeUnits(const std::string& unitText);
// A segment time in the grid: "a:bb" (65 shows 1:05); "OFF" for a value below
// 0 when offAllowed (TM), never for the time-signal times.
std::string SegmentTimeText(const std::string& storeText, bool offAllowed);
// The time a grid time text stands for: a x 60 + b when it is not "OFF" and
// has at least 3 characters, else 0 (an OFF segment adds no time).
std::int64_t GridTimeValue(const std::string& gridText);

// ---- code lists ----------------------------------------------------------------------
// TS.MD: two items with option code 9, else eleven.
const std::vector<std::string>& TsmdItems(int optionCode);
const std::vector<std::string>& StmdItems();    // SSV PV1 PV2
const std::vector<std::string>& EndmdItems();   // RESET HOLD FIX LINK
// The item of a stored code (its whole value); nothing when it has none.
std::optional<std::string> CodeToItem(const std::vector<std::string>& items, const std::string& storeText);
// The code of a text that equals an item exactly; nothing otherwise.
std::optional<int> ItemToCode(const std::vector<std::string>& items, const std::string& text);

// ---- segment grid and store ------------------------------------------------------------
// Text of grid row 1..19 for the stored cell of its block row. TM and the
// time-signal OFF times below 0 read "OFF".
std::string SegmentCellText(int gridRow, const std::string& storeText, int dp);
// Grid rows of the time-signal OFF times (7, 10, 13, 16, 19).
bool SegmentGridOffTimeRow(int gridRow);
// The first value of a store (pattern files) that the editor could not hold
// and show as it is, named as "PTN 3 WZ" or "PTN 3 SEG 2 TM"; nothing when
// every value is one. Refused: a segment count that is not empty or a whole
// number 0..99 written in digits; a header value or a segment value (of the
// segments within the count, the ones shown and sent) that is a text with no
// number (earlier versions stored "abc" typed into END.SEG, LINK.PT or PID) or
// that, made whole as a download makes it, lies outside a 16-bit register;
// a TS.MD code on neither variant's list, an ST.MD or END.MD code not on its
// list. Everything an upload, typing, the segment dialog, copy and delete or
// a segment delete can put into the store passes: END.SEG above the count,
// times past 99:59, OFF times, any TS.MD code of either list whatever meter
// is selected, empty cells, the alarm mask " 5".
std::optional<std::string> StoreRangeFault(const CellTable& patternTable, const CellTable& segmentTable);
// New-pattern state: "1" in REPEAT and LINK.PT of every pattern.
void WritePatternDefaults(CellTable& patternTable);
// Removes segment c (1..n, n = the pattern's count) of pattern p: the
// segments after it move up one block, the old last block is emptied and the
// count becomes n - 1. False (nothing changed) when c is outside 1..n.
bool DeleteSegment(CellTable& patternTable, CellTable& segmentTable, int pattern, int c);
// Steps of a download: 30 + the segment counts of patterns 1..30, each count
// taken as the transfer takes it (whole, held to 0..99).
int DownloadTotal(const CellTable& patternTable);

// ---- graph ---------------------------------------------------------------------------
struct GraphPoint {
    double x = 0;
    double y = 0;
    // Drawn as a gap: its value or its time is not known (an unread cell).
    bool hidden = false;
    bool operator==(const GraphPoint&) const = default;
};
// One grid column as the graph reads it: the SV text (row 1) and TM text (row 2).
struct GraphSegment {
    std::string sv;
    std::string tm;
};
// Points 0..n of the profile: point 0 at (0, start SV) in start mode "SSV",
// (0, 0) in "PV1" and "PV2"; point s at (elapsed time, SV of segment s). No
// point for n = 0. An empty text is a value nobody read: point 0 is hidden
// when the start mode is none of the three or it is "SSV" with no start SV,
// point s when its SV is empty, and point s and every later one when the time
// of segment s is empty (their time is not known).
std::vector<GraphPoint> PatternGraphPoints(const std::string& startSvText, const std::string& startModeText,
                                           const std::vector<GraphSegment>& segments);

// The editor's message for a transfer the link gave up, naming the meter,
// the pattern and segment (or header) of the step and why; a download says
// that the meter's pattern may now be incomplete, an upload which patterns
// were not read. Never "complete".
std::string PatternGivenUpMessage(const GivenUpRequest& g);

}  // namespace zq
