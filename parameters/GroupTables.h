// The group dialogs built on the frame, as data: fields, items, encodings and
// write orders. Each desc is built once.
#pragma once

#include "GroupDialogLogic.h"

namespace zq {

const GroupDesc& GControlDesc();  // "Control Group": 104, 105, 107, 219, 108, 109
const GroupDesc& GATDesc();       // "Auto Tuning Group": 305
const GroupDesc& GSVDesc();       // "Set Value Group": 300..304, x10^DP via text
const GroupDesc& GTransDesc();    // "Transfer Group": 500..502, x10^DP via text
const GroupDesc& GLockDesc();     // "Lock Group": 520..526
const GroupDesc& GUODesc();       // "User Output Group": 420..429

// A drop-down field whose items are a code list's texts in code order.
FieldDesc CodeField(int reg, std::string control, std::string caption, std::string mnemonic,
                    const CodeList& list);
// A text box written with `enc`.
FieldDesc NumberField(int reg, std::string control, std::string caption, std::string mnemonic,
                      Encoding enc);
// "name(i)": the control name of element i of a control array.
std::string ArrayControl(const std::string& name, int i);

// frmZQ540_GUO_UOTextToCode: the code of the user output text; "----" and any
// text that equals no item give 0.
int frmZQ540_GUO_UOTextToCode(const std::string& text);

}  // namespace zq
