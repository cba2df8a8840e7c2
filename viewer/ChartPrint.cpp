#include "ChartPrint.h"

#include <QPrinter>

#include "Chart.h"
#include "frmPL_PrintPreviewLogic.h"

namespace zq {

bool printChart(const Chart& chart, const CellTable& sprdHSM, QPrinter& printer)
{
    using PrintPreviewLogic::marginInches;
    printer.setDocName(QStringLiteral("ZQ540 Graph"));
    return chart.print(printer, marginInches(sprdHSM.text(6, 1)), marginInches(sprdHSM.text(7, 1)),
                       marginInches(sprdHSM.text(8, 1)), marginInches(sprdHSM.text(9, 1)),
                       Chart::kLandscape);
}

}  // namespace zq
