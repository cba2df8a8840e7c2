// Every group window the map can open. Each group file has an installer that
// sets its openers; add a line per installer.
#include "GroupWindows.h"
#include "ParameterForms.h"

namespace zq {

void InstallGroupWindows(ParameterForms& forms) {
    InstallSimpleGroups(forms);  // control, auto-tuning, set value, transfer, lock, user output
}

}  // namespace zq
