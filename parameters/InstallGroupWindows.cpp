// Every group window the map can open. Each group file has an installer that
// sets its openers; add a line per installer.
#include "GroupWindows.h"
#include "GroupWindows2.h"
#include "ParameterForms.h"

namespace zq {

void InstallGroupWindows(ParameterForms& forms) {
    InstallSimpleGroups(forms);  // control, auto-tuning, set value, transfer, lock, user output
    InstallGroupWindows2(forms);  // alarm, input, inner signal, output, PID and the two pickers
}

}  // namespace zq
