// The handlers of the chart printing, the print margins and the data list.
#include "frmPL_Main.h"

#include <QPrinter>

#include "ChartPrint.h"
#include "ProgramFolder.h"
#include "frmPL_DataList.h"
#include "frmPL_PMargin.h"

namespace zq {

void frmPL_Main::mGraphDataList_Click()
{
    if (m_.gFileFirst.empty())
        return;
    frmPL_DataList dlg(m_, dialogs(), this);
    if (printerFactory)
        dlg.setPrinterFactory(printerFactory);
    ShowModal(dlg);
}

void frmPL_Main::mPrintMargin_Click()
{
    frmPL_PMargin dlg(m_.sprdHSM, cfgPath("HSM.CFG"), this);
    ShowModal(dlg);
}

void frmPL_Main::mPrintPrint_Click()
{
    // No dialog and no report: a printer that fails prints nothing.
    std::unique_ptr<QPrinter> printer =
        printerFactory ? printerFactory() : std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (printer)
        printChart(*Chart1, m_.sprdHSM, *printer);
}

}  // namespace zq
