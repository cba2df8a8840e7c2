// The handlers of the chart printing, the print margins and the data list.
#include "frmPL_Main.h"

namespace zq {

void frmPL_Main::mGraphDataList_Click() {}
void frmPL_Main::mPrintMargin_Click() {}
void frmPL_Main::mPrintPrint_Click() {}

}  // namespace zq
