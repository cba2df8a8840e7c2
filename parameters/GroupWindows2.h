// The alarm, input, inner signal, output and PID groups and the two pickers:
// their openers, and the input dialog's one instance (which may exist hidden).
#pragma once

namespace zq {

class ParameterForms;
class frmZQ540_GInput;

// Sets the openers of GAlarm, GInput, GIS, GOutput, GPID, AlarmCode and INP,
// and arms the input dialog's reload at the end of every map refresh.
void InstallGroupWindows2(ParameterForms& forms);

// The input dialog's instance; created hidden, with its load steps, when
// there is none. Only for ParameterForms objects that InstallGroupWindows2 ran on.
frmZQ540_GInput& InputDialog(ParameterForms& forms);
// The instance when it exists, without creating it.
frmZQ540_GInput* InputDialogIfExists(ParameterForms& forms);
// Arms the input dialog's tmrMyRefresh (creating the dialog when there is none).
void ArmInputReload(ParameterForms& forms);

}  // namespace zq
