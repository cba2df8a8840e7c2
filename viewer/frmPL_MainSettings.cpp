// The handlers of the settings dialogs and the exports.
#include "frmPL_Main.h"

namespace zq {

void frmPL_Main::mFileSaveText_Click() {}
void frmPL_Main::mFileSaveExcel_Click() {}
void frmPL_Main::mFileSaveGraph_Click() {}
void frmPL_Main::mGraphEnable_Click() {}
void frmPL_Main::mGraphLineColor_Click() {}
void frmPL_Main::mGraphXLabelAngle_Click() {}
void frmPL_Main::mGraphYScale_Click() {}
void frmPL_Main::mGraphYResolve_Click() {}
void frmPL_Main::mGraphTitle_Click() {}

}  // namespace zq
