// Writers of the viewer's settings files below CFG/: the two one-line files
// (Y1 decimals, X label angle) and the three grid-format snapshots of the
// hidden settings tables. Each table is saved whole, so a dialog that owns a
// few columns of the scale table keeps the columns the others wrote.
// A file that cannot be written (the viewer never creates the CFG folder) is
// skipped: the new setting still applies for the run.
#pragma once

#include <string>

#include "ViewerSettings.h"

namespace zq {

// File names and the scale table's columns: ViewerSettings.h.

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
