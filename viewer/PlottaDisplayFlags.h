// Series display flags row by row: the cell in row r and column c (c = 2..4)
// of the display table belongs to series 3*r + c - 5; whether it is shown is
// SeriesShownByTable (ViewerSettings.h).
#pragma once

namespace zq {

class CellTable;
class ChartModel;

// The series a display cell stands for.
constexpr int DisplaySeries(int row, int col) { return 3 * row + col - 5; }

// Shows or hides the three series of one row of the display table.
void ApplyDisplayRow(const CellTable& sprdDisp, int row, ChartModel& chart);

}  // namespace zq
