// The handlers of the chart printing, the print margins and the data list.
#include "frmPL_Main.h"

#include <QPrinter>

#include "ChartPrint.h"
#include "Dialogs.h"
#include "ProgramFolder.h"
#include "frmPL_DataList.h"
#include "frmPL_PMargin.h"
#include "frmPL_PrintPreviewLogic.h"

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
    // No dialog; a print that cannot start says why.
    using namespace PrintPreviewLogic;
    std::unique_ptr<QPrinter> printer =
        printerFactory ? printerFactory() : std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (!printer)
        return;
    if (const QString missing = printerMissingMessage(*printer); !missing.isEmpty()) {
        dialogs().messageBox(missing);
        return;
    }
    if (!printChart(*Chart1, m_.sprdHSM, *printer))
        dialogs().messageBox(printFailedMessage(*printer));
}

}  // namespace zq
