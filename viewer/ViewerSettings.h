// The viewer's settings files below the program folder's CFG folder and the
// designs of the hidden tables they fill:
//   CFG/YDP.CFG     one line: Y1 axis decimals (default 3)
//   CFG/XAngle.CFG  one line: X label angle in degrees (default 0)
//   CFG/HSM.CFG     grid file of sprdHSM (everything): Y1/Y2 min and max,
//                   graph title, print margins
//   CFG/GDisp.CFG   grid file of sprdDisp (data only): series display flags
//   CFG/GColor.CFG  grid file of sprdColor (everything): line colours
// The readers here run at start-up; the settings dialogs write the files.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "CellTable.h"

namespace zq {

inline constexpr const char* kYDecimalsFile = "YDP.CFG";
inline constexpr const char* kXAngleFile = "XAngle.CFG";
inline constexpr const char* kScalesFile = "HSM.CFG";
inline constexpr const char* kDisplayFile = "GDisp.CFG";
inline constexpr const char* kColorFile = "GColor.CFG";

inline constexpr int kDefaultYDecimals = 3;
inline constexpr int kDefaultXLabelAngle = 0;

// sprdHSM data row 1 columns.
enum HsmColumn { kHsmY1Min = 1, kHsmY1Max = 2, kHsmY2Min = 3, kHsmY2Max = 4, kHsmTitle = 5,
                 kHsmMarginTop = 6, kHsmMarginBottom = 7, kHsmMarginLeft = 8, kHsmMarginRight = 9 };

// The tables as the windows design them: names, sizes, header texts, spans,
// and the display flags "1" in every cell of sprdDisp.
void DesignScaleTable(CellTable& sprdHSM);
void DesignDisplayTable(CellTable& sprdDisp);
void DesignColorTable(CellTable& sprdColor);

// The first line of a one-line settings file read as a number ("." decimal
// point, blanks ignored) and rounded half to even; nothing when the file is
// missing or unreadable or its first line is empty.
std::optional<int> ReadOneLineNumber(const std::string& path);
// CFG/YDP.CFG: the decimals, 3 on any failure.
int ReadYDecimals(const std::string& path);
// CFG/XAngle.CFG: the angle, 0 on any failure.
int ReadXLabelAngle(const std::string& path);

// Loads a grid file into a settings table; on failure the table keeps its
// design (and false).
bool LoadSettingsTable(CellTable& table, const std::string& path);

// The axis limits and the title of sprdHSM's data row.
struct AxisScales {
    bool automatic = true;  // the Y1 minimum cell is empty
    double y1Min = 0, y1Max = 100, y2Min = 0, y2Max = 100;
    std::string title;
};
// One axis's limits from its minimum and maximum texts: equal limits give
// maximum = minimum + 1; a maximum below the minimum (a file of an older
// version or one edited by hand; the Y scale dialog refuses it) is read as
// the axis between the two numbers, so that what is drawn is what the file
// keeps.
struct ScalePair {
    double min = 0, max = 1;
};
ScalePair ScalePairFromTexts(const std::string& minText, const std::string& maxText);
// A pair the Y scale dialog refuses: the maximum's number below the minimum's.
bool ScaleMaxBelowMin(const std::string& minText, const std::string& maxText);
// What the Y scale dialog makes of a typed pair, checked in this order: a box
// without a leading number (empty, blanks, "-", "abc") is refused, since the
// table would keep it as an empty or 0 limit nobody typed (an empty Y1
// minimum even reads as automatic scales for both axes); then a maximum below
// its minimum.
enum class ScalePairCheck { Good, NoMin, NoMax, MaxBelowMin };
ScalePairCheck CheckScalePair(const std::string& minText, const std::string& maxText);
// The refusal's message for the axis named `axis` ("PV / SV", "MV"):
// "<axis> Min: enter a number.", "<axis> Max: enter a number.",
// "<axis>: Max is below Min."; empty for a good pair.
std::string ScalePairRefusalText(std::string_view axis, ScalePairCheck check);
// Both pairs by ScalePairFromTexts.
AxisScales ScalesFromTable(const CellTable& sprdHSM);

// Series 3*r + c - 5 of the display table (row r, column c = 2..4) is shown
// when the row's CH cell (column 1) and the cell both read a number above 0.
bool SeriesShownByTable(const CellTable& sprdDisp, int series);

}  // namespace zq
