/*
 * Passes the flags of one display table row to the chart; row 1 covers series 0 to 2.
 */
#include "PlottaDisplayFlags.h"

#include "ChartModel.h"
#include "ViewerSettings.h"

namespace zq {

void ApplyDisplayRow(const CellTable& sprdDisp, int row, ChartModel& chart) {
    for (int c = 2; c <= 4; ++c) {
        const int series = DisplaySeries(row, c);
        chart.setSeriesVisible(series, SeriesShownByTable(sprdDisp, series));
    }
}

}  // namespace zq
