// The handlers of the chart printing, the print margins and the data list.
#include "frmPL_Main.h"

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
    if (printJobFactory)
        dlg.setPrintJobFactory(printJobFactory);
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
    std::unique_ptr<PrintJob> job = printJobFactory ? printJobFactory() : defaultPrintJob();
    if (!job)
        return;
    if (job->problem() != PrintJob::Problem::None) {
        dialogs().messageBox(printProblemMessage(*job));
        return;
    }
    const bool drawn = printChart(*Chart1, m_.sprdHSM, *job->device());
    if (const QString failed = handOver(*job, drawn); !failed.isEmpty())
        dialogs().messageBox(failed);
}

}  // namespace zq
