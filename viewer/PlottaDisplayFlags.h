// The series display flags of the viewer: the cell in row r and column c
// (c = 2..4) of the display table belongs to series 3*r + c - 5, so row 1
// holds PV (0), SV (1) and MV (2); column 1 (CH) switches its whole row.
#pragma once

namespace zq {

class CellTable;
class ChartModel;

// The series a display cell stands for.
constexpr int DisplaySeries(int row, int col) { return 3 * row + col - 5; }

// Whether the cell's series is shown: the row's CH cell and the cell both
// read a number above 0.
bool DisplayFlagOn(const CellTable& sprdDisp, int row, int col);

// Shows or hides the series of one row of the display table.
void ApplyDisplayRow(const CellTable& sprdDisp, int row, ChartModel& chart);
// The same for every row.
void ApplyDisplayFlags(const CellTable& sprdDisp, ChartModel& chart);

}  // namespace zq
