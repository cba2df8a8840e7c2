#include "PatternChart.h"

#include <QPalette>

#include "Chart.h"
#include "Dialogs.h"

namespace zq {

void PreparePatternChart(Chart& c, int points, int xMax) {
    c.setBackColor(bgrFromColor(c.palette().color(QPalette::Button)));
    c.setInnerColor(0x00FFFFFF);
    c.setSeriesColor(0, 0x00C00000);  // dark blue
    c.setLineWidth(2);
    c.setAxisDecimals(ChartAxis::X, 0);
    // Half-unit ticks (a short or flat pattern) are labelled with the
    // decimals they need, so that no two labels read the same.
    c.setAxisDecimalsFollowStep(ChartAxis::X, true);
    c.setAxisDecimalsFollowStep(ChartAxis::Y, true);
    c.setAxisMin(ChartAxis::X, 0);
    c.setAxisMax(ChartAxis::X, xMax);
    c.setAxisMin(ChartAxis::Y, 0);
    c.setAxisMax(ChartAxis::Y, 100);
    c.openData(ChartData::XValues, 1, points);
    c.openData(ChartData::Values, 1, points);
    for (int i = 0; i < points; ++i) {
        c.setValue(0, i, kHiddenPoint);
        c.setXValue(0, i, 0);
    }
    c.closeData(ChartData::Values);
    c.closeData(ChartData::XValues);
    c.setAxisTitle(ChartAxis::Y, "Temp");
    c.setAxisTitle(ChartAxis::X, "Time");
}

}  // namespace zq
