#include "PlottaDisplayFlags.h"

#include "CellTable.h"
#include "ChartModel.h"
#include "Numbers.h"

namespace zq {

bool DisplayFlagOn(const CellTable& sprdDisp, int row, int col) {
    return readNumber(sprdDisp.text(1, row)) > 0 && readNumber(sprdDisp.text(col, row)) > 0;
}

void ApplyDisplayRow(const CellTable& sprdDisp, int row, ChartModel& chart) {
    for (int c = 2; c <= 4; ++c) chart.setSeriesVisible(DisplaySeries(row, c), DisplayFlagOn(sprdDisp, row, c));
}

void ApplyDisplayFlags(const CellTable& sprdDisp, ChartModel& chart) {
    for (int r = 1; r <= sprdDisp.maxRows(); ++r) ApplyDisplayRow(sprdDisp, r, chart);
}

}  // namespace zq
