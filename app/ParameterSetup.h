// Wires the parameter setup into the main program: the main window's
// "Parameter Setup" item and toolbar button open the map modally, and the
// link engine's parameter-window reports reach the map (creating it hidden
// when it is closed).
#pragma once

#include <memory>

#include "ParameterForms.h"

namespace zq {

class frmZQ540_Main;

// The returned object must outlive nothing but itself: it unhooks the engine
// when it goes.
std::unique_ptr<ParameterForms> InstallParameterSetup(frmZQ540_Main& main, Clock& clock, Dialogs& dialogs);

}  // namespace zq
