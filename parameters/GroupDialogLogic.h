// What a parameter group dialog is made of, as data: its fields (register,
// caption, kind, items, encoding), its write order and its request code; and
// the pure steps every dialog shares: turning a field's text into a raw
// register value and building the write lists. No widgets.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ParamRegisters.h"

namespace zq {

enum class FieldKind {
    DropDown,  // editable drop-down box (QComboBox), items in code order
    TextBox,   // one-line text box
    Label,     // caption only; never written
};

enum class Encoding {
    None,     // not written (labels)
    Code,     // position of the item equal to the text
    Integer,  // the number of the text, rounded
    ScaledDP, // the number of the text x 10^DP, rounded
    Tenths,   // the number of the text x 10, rounded
};

enum class Rounding {
    Direct,   // round the product as it is
    ViaText,  // first reduce the product to 15 significant digits
};

// What a coded box gives for a text that equals no item (and that is not the
// unchanged text it was loaded with, which writes back its loaded raw value).
struct CodeMissValue {
    int value = 0;
    // Refuse OK instead (a box whose list settles no value for other texts).
    bool refuse = false;
};

struct FieldDesc {
    int reg = -1;                 // register written (and, by default, loaded)
    std::string control;          // "cmbLEVEL", "txtSV(0)", "lblUnitSV(0)"
    std::string caption;          // "Level PID"
    std::string mnemonic;         // "LEVEL"
    FieldKind kind = FieldKind::DropDown;
    Encoding encoding = Encoding::Code;
    std::vector<std::string> items;  // drop-down items in code order
    CodeMissValue miss;              // a text that equals no item
    // Register whose display text the field loads; -1: `reg`. A label that
    // shows another register's text (a unit) names it here.
    int loadReg = -1;
    // A fixed caption for a label that loads nothing ("°C").
    std::string fixedText;
    // Unit label beside the field: the display text of this register
    // (-1: none), or the fixed unit text when `unitText` is set.
    int unitReg = -1;
    std::string unitText;
    std::string unitControl;  // "lblUnitSV(0)"
    // A number box held to lo..hi: at OK a number outside is replaced by the
    // bound, shown, then written (clampHi < clampLo: no range).
    int clampLo = 0;
    int clampHi = -1;

    int loadRegister() const { return loadReg >= 0 ? loadReg : reg; }
};

struct GroupDesc {
    GroupWindow window = GroupWindow::GControl;
    std::string className;  // "frmZQ540_GControl"
    std::string caption;    // "Control Group"
    std::vector<FieldDesc> fields;  // in the order they stand on the dialog
    // Registers of write list 1 in write order (each names a field's reg).
    std::vector<int> writeOrder;
    // Registers of write list 2 (PID dialog); written first.
    std::vector<int> writeOrder2;
    int request = 101;  // ReqWriteParams; 102 (ReqWritePID) with list 2
    Rounding rounding = Rounding::Direct;

    const FieldDesc* field(int reg) const;
    const FieldDesc* fieldByControl(const std::string& control) const;
};

// One field as the dialog holds it at OK.
struct FieldValue {
    std::string text;        // what the field shows now
    std::string loadedText;  // what LoadFromMap put into it
    std::string loadedRaw;   // the raw register text that display was decoded from
};

struct EncodeError {
    std::string control;
    std::string message;  // short, names the field
};

// Raw value of one field, or an error when it falls outside -32768..32767,
// when a number field's text holds no number, or when a coded box that
// refuses other texts holds no item.
std::variant<std::int32_t, EncodeError> EncodeField(const FieldDesc& f, const FieldValue& v, int dp,
                                                   Rounding rounding);

// The number of a text x 10^power, made whole as `rounding` says; nothing
// when it is not finite. Power may be negative.
std::optional<std::int64_t> ScaleText(const std::string& text, int power, Rounding rounding);

struct WriteLists {
    std::vector<std::int32_t> regs, values;    // list 1
    std::vector<std::int32_t> regs2, values2;  // list 2 (PID)
    int request = 101;
};

// Builds the write lists from the field values (keyed by control name) in
// the description's write orders. The first field out of range is the error; then
// nothing is to be written.
using FieldValues = std::vector<std::pair<std::string, FieldValue>>;
std::variant<WriteLists, EncodeError> BuildWriteLists(const GroupDesc& desc, const FieldValues& values,
                                                     int dp);

// The registers a dialog's written fields draw on: each one's register and,
// for a value scaled by 10^DP, DP-P (614). A dialog writes only when every
// one of them was read from the selected meter.
std::vector<int> RegistersDrawnOn(const GroupDesc& desc);
// What the module state tells of the selected meter's parameter read. The
// link engine reads the groups (requests 21..27) of the meter selected when
// each group is sent: a read is under way, with the port open and the
// selected meter in the list, while one is queued (gReqCode; a queued
// request of another code ends or replaces any read at the next tick), held
// for the end of the line scan (gHeldReqCode) or running (gRunCode). A read
// given up or complete leaves gRunCode at the monitor poll.
struct ParamReadState {
    int selAddr = 0;          // gSelAddr
    bool selInList = false;   // the selected meter is in the meter list
    bool linkOpen = false;    // the port is open and not being closed
    int reqCode = 0;          // gReqCode
    int heldReqCode = 0;      // gHeldReqCode
    int runCode = 0;          // gRunCode
};
bool ParamReadRunning(const ParamReadState& s);

// The refusal of a write that draws on registers not read from the meter at
// `address`: "Meter 3: its parameters have not been read.", or while its
// read is under way "Meter 3: its parameters are being read; open this
// window again when the read is complete."
std::string NotReadMessage(int address, bool beingRead = false);

// Text of the out-of-range refusal for a field.
std::string OutOfRangeMessage(const FieldDesc& f);
// Text of the refusal of a coded box whose text is no item (miss.refuse).
std::string NotAnItemMessage(const FieldDesc& f);
// Text of the refusal of a number field whose text holds no number.
std::string NoNumberMessage(const FieldDesc& f);

}  // namespace zq
