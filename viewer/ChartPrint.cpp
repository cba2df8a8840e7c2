/*
 * Titles the print job, converts the four margin cells and hands the drawing to the chart's own
 * print.
 */
#include "ChartPrint.h"

#include <QPagedPaintDevice>

#include "Chart.h"
#include "GridPrint.h"
#include "frmPL_PrintPreviewLogic.h"

namespace zq {

bool printChart(const Chart& chart, const CellTable& sprdHSM, QPagedPaintDevice& printer)
{
    using PrintPreviewLogic::marginInches;
    setPrintTitle(printer, QStringLiteral("ZQ540 Graph"));
    // The chart's result goes back unchanged, so the caller must handle false.
    return chart.print(printer, marginInches(sprdHSM.text(6, 1)), marginInches(sprdHSM.text(7, 1)),
                       marginInches(sprdHSM.text(8, 1)), marginInches(sprdHSM.text(9, 1)),
                       Chart::kLandscape);
}

}  // namespace zq
