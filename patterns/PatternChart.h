#pragma once

namespace zq {

class Chart;

// Empties a pattern graph: the system button-face background, a white inner area, the dark blue
// series of line width 2, X from 0 to `xMax` with whole-number labels, Y from 0 to 100, `points`
// hidden points at X 0 and the axis titles "Temp" and "Time". The pattern editor's graph and the
// copy/delete dialog's preview both start from this.
void PreparePatternChart(Chart& chart, int points, int xMax);

}  // namespace zq
