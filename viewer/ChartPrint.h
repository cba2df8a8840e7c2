// Printing of the viewer's chart: the margins of the scale table (columns
// 6..9, millimetres) in inches, landscape, one page.
#pragma once

#include "CellTable.h"

class QPagedPaintDevice;

namespace zq {

class Chart;

// Prints `chart` on `printer`; empty margin cells print as 0. False when the
// printer could not print (nothing is reported to the user).
bool printChart(const Chart& chart, const CellTable& sprdHSM, QPagedPaintDevice& printer);

}  // namespace zq
