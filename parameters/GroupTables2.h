// The alarm, input, inner signal, output and PID group dialogs as data:
// fields, items, encodings and write orders on the group dialog frame.
#pragma once

#include "GroupDialogLogic.h"

namespace zq {

const GroupDesc& GAlarmDesc();   // "Alarm Group": 404..411, 412; x10^DP direct
const GroupDesc& GInputDesc();   // "Input Group": 611, 621, 612..616, 620, 617..619; x10^DP direct
const GroupDesc& GISDesc();      // "Inner Signal Group": 200..215; x10^DP direct
const GroupDesc& GOutputDesc();  // "Output Group": 600..608; via text
const GroupDesc& GPIDDesc();     // "PID Group": list 2 (19), list 1 (17), request 102; via text

// Control names of the PID fields: "txtPID<set>_V(<index>)".
std::string PidControl(int set, int index);

}  // namespace zq
