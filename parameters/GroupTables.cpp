/*
 * Describes six parameter dialogs as constant tables that the encoding steps and the dialog
 * classes read. Each accessor builds its table on the first call, inside a function-local static,
 * and then hands out a reference to that one object for the rest of the program. CodeField and
 * NumberField fill the common parts of a field and leave the others at their defaults. The order
 * of fields follows the dialog, while writeOrder alone decides what is written and in what
 * sequence.
 */
#include "GroupTables.h"

namespace zq {

// The position in items is the code that gets written, so the list's order must not change. miss
// keeps its defaults: a changed text that equals no item is written as 0, not refused.
FieldDesc CodeField(int reg, std::string control, std::string caption, std::string mnemonic,
                    const CodeList& list) {
    FieldDesc f;
    f.reg = reg;
    f.control = std::move(control);
    f.caption = std::move(caption);
    f.mnemonic = std::move(mnemonic);
    f.kind = FieldKind::DropDown;
    f.encoding = Encoding::Code;
    f.items = list.items();
    return f;
}

// items stays empty; enc alone decides the scaling, so the text "12.5" gives 125 as Tenths and 12
// as Integer, where a half goes to the even number.
FieldDesc NumberField(int reg, std::string control, std::string caption, std::string mnemonic,
                      Encoding enc) {
    FieldDesc f;
    f.reg = reg;
    f.control = std::move(control);
    f.caption = std::move(caption);
    f.mnemonic = std::move(mnemonic);
    f.kind = FieldKind::TextBox;
    f.encoding = enc;
    return f;
}

std::string ArrayControl(const std::string& name, int i) { return name + "(" + std::to_string(i) + ")"; }

// All six boxes are coded, so the rounding setting has no bearing here.
const GroupDesc& GControlDesc() {
    static const GroupDesc s = [] {
        GroupDesc g;
        g.window = GroupWindow::GControl;
        g.className = "frmZQ540_GControl";
        g.caption = "Control Group";
        g.fields = {
            CodeField(104, "cmbLEVEL", "Level PID", "LEVEL", codes::OffOn()),
            CodeField(105, "cmbFUZZY", "Fuzzy Control", "FUZZY", codes::OffOn()),
            CodeField(107, "cmbTMU", "Time Unit", "TMU", codes::TimeUnit()),
            CodeField(219, "cmbENDTIME", "PTEnd Time Unit", "ENDTIME", codes::TimeUnit()),
            CodeField(108, "cmbDI", "Digital Input Enable", "DI", codes::OffOn()),
            CodeField(109, "cmbPWRMD", "Power ON Mode", "PWR.MD", codes::HotCool()),
        };
        g.writeOrder = {104, 105, 107, 219, 108, 109};
        return g;
    }();
    return s;
}

const GroupDesc& GATDesc() {
    static const GroupDesc s = [] {
        GroupDesc g;
        g.window = GroupWindow::GAT;
        g.className = "frmZQ540_GAT";
        g.caption = "Auto Tuning Group";
        g.fields = {CodeField(305, "cmbATMD", "Auto Tuning Mode", "ATMD", codes::StdLow())};
        g.writeOrder = {305};
        return g;
    }();
    return s;
}

const GroupDesc& GSVDesc() {
    static const GroupDesc s = [] {
        GroupDesc g;
        g.window = GroupWindow::GSV;
        g.className = "frmZQ540_GSV";
        g.caption = "Set Value Group";
        g.rounding = Rounding::ViaText;
        FieldDesc svno = CodeField(300, "cmbSVNO", "SV No. Select", "SVNO", codes::SvNo());
        svno.encoding = Encoding::Integer;  // the number of the text, not the item position
        svno.clampLo = 1;  // a set value number names one of the four set values
        // clampHi at or above clampLo is what switches the range on; a typed 7 becomes 4 at OK.
        svno.clampHi = 4;
        g.fields.push_back(svno);
        // Index 0 gives register 301, txtSV(0) and "Set Value 1"; index 3 gives register 304,
        // txtSV(3) and "Set Value 4".
        for (int i = 0; i < 4; ++i) {
            FieldDesc f = NumberField(301 + i, ArrayControl("txtSV", i), "Set Value " + std::to_string(i + 1),
                                      "SV" + std::to_string(i + 1), Encoding::ScaledDP);
            f.unitReg = 611;  // UNIT: °C / °F
            f.unitControl = ArrayControl("lblUnitSV", i);
            g.fields.push_back(f);
        }
        g.writeOrder = {300, 301, 302, 303, 304};
        return g;
    }();
    return s;
}

const GroupDesc& GTransDesc() {
    static const GroupDesc s = [] {
        GroupDesc g;
        g.window = GroupWindow::GTrans;
        g.className = "frmZQ540_GTrans";
        g.caption = "Transfer Group";
        g.rounding = Rounding::ViaText;
        g.fields.push_back(CodeField(500, "cmbTRANS", "Transmission", "TRANS", codes::TRANS()));
        FieldDesc h = NumberField(501, "txtTRANSH", "Transmission High", "TRANS.H", Encoding::ScaledDP);
        // A fixed unit: unitReg stays -1, so this label does not draw on register 611 as the set
        // value labels do.
        h.unitText = "°C";
        h.unitControl = "lblUnitTRANSH";
        FieldDesc l = NumberField(502, "txtTRANSL", "Transmission Low", "TRANS.L", Encoding::ScaledDP);
        l.unitText = "°C";
        l.unitControl = "lblUnitTRANSL";
        g.fields.push_back(h);
        g.fields.push_back(l);
        g.writeOrder = {500, 501, 502};
        return g;
    }();
    return s;
}

const GroupDesc& GLockDesc() {
    static const GroupDesc s = [] {
        GroupDesc g;
        g.window = GroupWindow::GLock;
        g.className = "frmZQ540_GLock";
        g.caption = "Lock Group";
        // Both arrays run in step with registers 520 to 526: entry i names register 520 + i, so a
        // reordering must touch both.
        static const char* const captions[7] = {"Down Up Key Lock", "Pattern Number Lock", "Run Key Lock",
                                                "Auto/Man Lock",    "PROG Menu Lock",      "OPER Menu Lock",
                                                "FUNC Menu Lock"};
        static const char* const mnemonics[7] = {"▼/▲", "PT.NO", "RUN", "A/M", "PROG", "OPER", "FUNC"};
        for (int i = 0; i < 7; ++i) {
            g.fields.push_back(
                CodeField(520 + i, ArrayControl("cmbLock", i), captions[i], mnemonics[i], codes::OffOn()));
            g.writeOrder.push_back(520 + i);
        }
        return g;
    }();
    return s;
}

const GroupDesc& GUODesc() {
    static const GroupDesc s = [] {
        GroupDesc g;
        g.window = GroupWindow::GUO;
        g.className = "frmZQ540_GUO";
        g.caption = "User Output Group";
        // Registers count from 420 and controls from 0, while captions count from 1: register 429
        // is cmbUO(9), "User Output 10".
        for (int i = 0; i < 10; ++i) {
            g.fields.push_back(CodeField(420 + i, ArrayControl("cmbUO", i), "User Output " + std::to_string(i + 1),
                                         "UO" + std::to_string(i + 1), codes::UO()));
            g.writeOrder.push_back(420 + i);
        }
        return g;
    }();
    return s;
}

// Searches the same list the boxes of GUODesc use, and its 0 for an unknown text agrees with the
// miss.value that CodeField leaves.
int frmZQ540_GUO_UOTextToCode(const std::string& text) { return codes::UO().codeOf(text).value_or(0); }

}  // namespace zq
