// Writers of the viewer's settings files below CFG/: the two one-line files
// (Y1 decimals, X label angle) and the three grid-format snapshots of the
// hidden settings tables. Each table is saved whole, so a dialog that owns a
// few columns of the scale table keeps the columns the others wrote.
// A file that cannot be written (the viewer never creates the CFG folder) is
// skipped: the new setting still applies for the run.
#pragma once

#include <string>

namespace zq {

class CellTable;

inline constexpr const char* kYdpFile = "YDP.CFG";
inline constexpr const char* kXAngleFile = "XAngle.CFG";
inline constexpr const char* kHsmFile = "HSM.CFG";
inline constexpr const char* kGDispFile = "GDisp.CFG";
inline constexpr const char* kGColorFile = "GColor.CFG";

// Columns of the scale table's data row 1.
enum HsmColumn {
    kHsmY1Min = 1,
    kHsmY1Max = 2,
    kHsmY2Min = 3,
    kHsmY2Max = 4,
    kHsmTitle = 5,
    kHsmMarginTop = 6,
    kHsmMarginBottom = 7,
    kHsmMarginLeft = 8,
    kHsmMarginRight = 9,
};

// The line of CFG/YDP.CFG: the number as a numeric print writes it, with its
// sign place (a blank, or "-") before it and a blank after it (" 3 ").
std::string YdpFileLine(int decimals);
// The line of CFG/XAngle.CFG: the plain decimal text ("45", "-45").
std::string XAngleFileLine(int angle);

// Each writes its file in CFG/ below the program folder (CR LF line ends,
// atomically); false when it could not be written.
bool SaveYdpFile(int decimals);
bool SaveXAngleFile(int angle);
// CFG/HSM.CFG: the scale table, everything saved.
bool SaveHsmFile(const CellTable& sprdHSM);
// CFG/GDisp.CFG: the display flags, data only.
bool SaveGDispFile(const CellTable& sprdDisp);
// CFG/GColor.CFG: the line colours, everything saved.
bool SaveGColorFile(const CellTable& sprdColor);

}  // namespace zq
