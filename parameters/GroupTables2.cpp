/*
 * Describes five more parameter dialogs as constant tables, each built on the first call of its
 * accessor and shared by reference afterwards. ListField and NumberField make most of the fields,
 * WithUnit adds a fixed unit label, and each accessor then sets a write order that may differ from
 * the order on the dialog. To be written, a register needs both a field that is not a label and a
 * place in a write order. The PID table alone fills two write lists, and the PidField functions
 * give it its shape.
 */
#include "GroupTables2.h"

#include "GroupTables.h"
#include "frmZQ540_GOutputLogic.h"
#include "frmZQ540_GPIDLogic.h"

namespace zq {

namespace {

// A drop-down box with its own items; a text that equals no item is refused
// at OK (unless it is the text it was loaded with).
FieldDesc ListField(int reg, std::string control, std::string caption, std::string mnemonic,
                    std::vector<std::string> items, bool refuseMiss) {
    FieldDesc f;
    f.reg = reg;
    f.control = std::move(control);
    f.caption = std::move(caption);
    f.mnemonic = std::move(mnemonic);
    f.kind = FieldKind::DropDown;
    f.encoding = Encoding::Code;
    f.items = std::move(items);
    // This is what sets ListField apart from CodeField: true makes EncodeField return an error for
    // a changed text that is no item, false lets it write miss.value, here the default 0.
    f.miss.refuse = refuseMiss;
    return f;
}

// Takes the field by value and returns the changed copy, so calls can be nested around
// NumberField. unitReg stays -1, which makes the unit a fixed text and not one loaded from a
// register.
FieldDesc WithUnit(FieldDesc f, std::string unitControl, std::string unitText) {
    f.unitControl = std::move(unitControl);
    f.unitText = std::move(unitText);
    return f;
}

}  // namespace

// The control name cmbISMD also occurs in GISDesc, for register 200. The two do not clash, because
// fieldByControl searches one description only.
const GroupDesc& GAlarmDesc() {
    static const GroupDesc s = [] {
        GroupDesc g;
        g.window = GroupWindow::GAlarm;
        g.className = "frmZQ540_GAlarm";
        g.caption = "Alarm Group";
        g.rounding = Rounding::Direct;
        // Alarm mode: a text that is no item is written as 0.
        g.fields.push_back(ListField(412, "cmbISMD", "Alarm Mode", "ALMD", codes::ALMD().items(), false));
        // Alarm types, registers 400 to 403, are shown but not written: Encoding::None makes
        // field() pass over them, and they are not in writeOrder.
        for (int i = 0; i < 4; ++i) {
            FieldDesc t;
            t.reg = 400 + i;
            t.control = ArrayControl("lblATY", i);
            t.caption = "Alarm " + std::to_string(i + 1) + " Type";
            t.mnemonic = "A" + std::to_string(i + 1) + "TY";
            t.kind = FieldKind::Label;
            t.encoding = Encoding::None;
            g.fields.push_back(t);
        }
        for (int i = 0; i < 4; ++i)
            g.fields.push_back(WithUnit(NumberField(404 + i, ArrayControl("txtALDB", i),
                                                    "Alarm " + std::to_string(i + 1) + " Dead Band",
                                                    "A" + std::to_string(i + 1) + "DB", Encoding::ScaledDP),
                                        ArrayControl("lblUnitALDB", i), "°C"));
        for (int i = 0; i < 4; ++i)
            g.fields.push_back(WithUnit(NumberField(408 + i, ArrayControl("txtALP", i),
                                                    "Alarm " + std::to_string(i + 1) + " Point",
                                                    "AL-" + std::to_string(i + 1), Encoding::ScaledDP),
                                        ArrayControl("lblUnitALP", i), "°C"));
        // The mode stands first on the dialog, but register 412 is written last, after the dead
        // bands (404 to 407) and the points (408 to 411).
        g.writeOrder = {404, 405, 406, 407, 408, 409, 410, 411, 412};
        return g;
    }();
    return s;
}

const GroupDesc& GInputDesc() {
    static const GroupDesc s = [] {
        GroupDesc g;
        g.window = GroupWindow::GInput;
        g.className = "frmZQ540_GInput";
        g.caption = "Input Group";
        g.rounding = Rounding::Direct;
        FieldDesc inp;
        inp.reg = 610;
        inp.control = "lblINP";
        inp.caption = "Input Type";
        inp.mnemonic = "INP";
        inp.kind = FieldKind::Label;
        inp.encoding = Encoding::None;
        g.fields.push_back(inp);
        // UNIT and RJC: 1 only for "°F" and "ON", any other text 0.
        g.fields.push_back(ListField(611, "cmbUNIT", "Input Unit", "UNIT", {"°C", "°F"}, false));
        g.fields.push_back(WithUnit(NumberField(612, "txtFRH", "Full Range High", "FR-H", Encoding::ScaledDP),
                                    "lblUnitFRH", "°C"));
        g.fields.push_back(WithUnit(NumberField(613, "txtFRL", "Full Range Low", "FR-L", Encoding::ScaledDP),
                                    "lblUnitFRL", "°C"));
        FieldDesc dpp = ListField(614, "cmbDPP", "Dot Point Position", "DP-P", {"0", "1", "2", "3"}, false);
        // Under Integer, EncodeField consults neither items nor miss: "2" gives 2 because it reads
        // as a number, not because of its place in the list.
        dpp.encoding = Encoding::Integer;  // the number of the text
        g.fields.push_back(dpp);
        g.fields.push_back(WithUnit(NumberField(615, "txtSLH", "Scale Limit High", "SL-H", Encoding::ScaledDP),
                                    "lblUnitSLH", "°C"));
        g.fields.push_back(WithUnit(NumberField(616, "txtSLL", "Scale Limit Low", "SL-L", Encoding::ScaledDP),
                                    "lblUnitSLL", "°C"));
        g.fields.push_back(WithUnit(NumberField(617, "txtFILT", "PV Input Filter", "FILT", Encoding::Integer),
                                    "lblUnitFILT", "sec ( 0 : OFF )"));
        g.fields.push_back(WithUnit(NumberField(618, "txtBIAS", "PV Input Bias", "BIAS", Encoding::ScaledDP),
                                    "lblUnitBIAS", "°C"));
        // The codes are 0 for OFF, 1 for UP and 2 for DOWN; another text is refused unless it was
        // loaded that way, so a mistyped word cannot turn into OFF.
        g.fields.push_back(ListField(619, "cmbBOUT", "Burn Out Select", "B.OUT", {"OFF", "UP", "DOWN"}, true));
        g.fields.push_back(ListField(620, "cmbRJC", "RJC On/Off", "RJC", {"OFF", "ON"}, false));
        g.fields.push_back(
            ListField(621, "cmbUUNIT", "User Unit", "U.UNIT", {"°C", "°F", "%", "%RH", "Pa", "-"}, true));
        // Both unit registers go first, and 620 is written ahead of 617. The scaled fields take
        // their power from the dp given to BuildWriteLists, not from what cmbDPP shows, although
        // 614 is written in the same list.
        g.writeOrder = {611, 621, 612, 613, 614, 615, 616, 620, 617, 618, 619};
        return g;
    }();
    return s;
}

const GroupDesc& GISDesc() {
    static const GroupDesc s = [] {
        GroupDesc g;
        g.window = GroupWindow::GIS;
        g.className = "frmZQ540_GIS";
        g.caption = "Inner Signal Group";
        g.rounding = Rounding::Direct;
        // The mode: any text other than "NSV" is written as 0.
        g.fields.push_back(ListField(200, "cmbISMD", "Inner Signal Mode", "IS.MD", {"TSV", "NSV"}, false));
        // Three registers per signal: n = 1 gives 201 for the switch, 202 for high and 203 for
        // low; n = 5 ends at 213, 214 and 215.
        for (int n = 1; n <= 5; ++n) {
            const std::string k = std::to_string(n);
            g.fields.push_back(ListField(198 + 3 * n, ArrayControl("cmbIS", n - 1), "Inner Signal " + k, "IS" + k,
                                         {"OFF", "ON"}, true));
            // High and low share one label array, so signal n takes entries 2(n - 1) and 2(n - 1)
            // + 1: 0 and 1 for the first signal, 8 and 9 for the fifth.
            g.fields.push_back(WithUnit(NumberField(199 + 3 * n, ArrayControl("txtISH", n - 1),
                                                    "Inner Signal " + k + " High", "IS" + k + "H",
                                                    Encoding::ScaledDP),
                                        ArrayControl("lblUnitIS", 2 * (n - 1)), "°C"));
            g.fields.push_back(WithUnit(NumberField(200 + 3 * n, ArrayControl("txtISL", n - 1),
                                                    "Inner Signal " + k + " Low", "IS" + k + "L",
                                                    Encoding::ScaledDP),
                                        ArrayControl("lblUnitIS", 2 * (n - 1) + 1), "°C"));
        }
        // 200 to 215 without a gap is the mode and then the five triples, each written as switch,
        // high, low.
        for (int r = 200; r <= 215; ++r) g.writeOrder.push_back(r);
        return g;
    }();
    return s;
}

const GroupDesc& GOutputDesc() {
    static const GroupDesc s = [] {
        GroupDesc g;
        g.window = GroupWindow::GOutput;
        g.className = "frmZQ540_GOutput";
        g.caption = "Output Group";
        g.rounding = Rounding::ViaText;
        // All 13 types: a pair shown on a meter that offers only the single
        // outputs is still written with its code.
        g.fields.push_back(ListField(600, "cmbOUT", "Output Type", "OUT",
                                     {kOutputTypes.begin(), kOutputTypes.end()}, true));
        g.fields.push_back(ListField(601, "cmbOACT", "Output Action", "O.ACT", {"REVERSE", "DIRECT"}, true));
        g.fields.push_back(
            WithUnit(NumberField(602, "txtHCT", "Heat Cycle Time", "HCT", Encoding::Integer), "lblUnitHCT", "sec"));
        g.fields.push_back(
            WithUnit(NumberField(603, "txtCCT", "Cool Cycle Time", "CCT", Encoding::Integer), "lblUnitCCT", "sec"));
        g.fields.push_back(NumberField(604, "txtHYS", "Hysteresis", "HYS", Encoding::ScaledDP));
        // The output percentages are written in tenths whatever the decimal point setting: "50.5"
        // gives 505.
        g.fields.push_back(WithUnit(NumberField(605, "txtHEO", "Heat Emergency Output", "HEO", Encoding::Tenths),
                                    "lblUnitHEO", "%"));
        g.fields.push_back(WithUnit(NumberField(606, "txtCEO", "Cool Emergency Output", "CEO", Encoding::Tenths),
                                    "lblUnitCEO", "%"));
        g.fields.push_back(
            WithUnit(NumberField(607, "txtOLH", "Output Limit High", "OL-H", Encoding::Tenths), "lblUnitOLH", "%"));
        g.fields.push_back(
            WithUnit(NumberField(608, "txtOLL", "Output Limit Low", "OL-L", Encoding::Tenths), "lblUnitOLL", "%"));
        for (int r = 600; r <= 608; ++r) g.writeOrder.push_back(r);
        return g;
    }();
    return s;
}

std::string PidControl(int set, int index) { return ArrayControl("txtPID" + std::to_string(set) + "_V", index); }

const GroupDesc& GPIDDesc() {
    static const GroupDesc s = [] {
        GroupDesc g;
        g.window = GroupWindow::GPID;
        g.className = "frmZQ540_GPID";
        g.caption = "PID Group";
        g.rounding = Rounding::ViaText;
        g.request = 102;  // ReqWritePID: list 2, then list 1
        g.fields.push_back(
            WithUnit(NumberField(kArwReg, "txtARW", "Anti-Reset Windup", "ARW", Encoding::Tenths), "lblUnitARW", "%"));
        for (int set = 1; set <= kPidSets; ++set)
            for (int i = 0; i < kPidFields; ++i) {
                // A set need not have every field; a position without one gets neither a control
                // nor a register, and the control index keeps its gap.
                if (!PidFieldExists(set, i)) continue;
                // Any scale other than Tenths or Whole falls to the decimal point scaling, so a
                // new PidScale value would need its own branch here.
                const Encoding enc = PidFieldScale(i) == PidScale::Tenths  ? Encoding::Tenths
                                     : PidFieldScale(i) == PidScale::Whole ? Encoding::Integer
                                                                           : Encoding::ScaledDP;
                // Sets 1 and 2 go to list 2 and later sets to list 1, in the same order as the
                // fields.
                g.fields.push_back(WithUnit(NumberField(PidFieldReg(set, i), PidControl(set, i),
                                                        PidFieldCaption(set, i), PidFieldMnemonic(set, i), enc),
                                            ArrayControl("lblUnitPID" + std::to_string(set), i), PidFieldUnit(i)));
                (set <= 2 ? g.writeOrder2 : g.writeOrder).push_back(PidFieldReg(set, i));
            }
        // ARW goes in front after the loop has filled list 2, so it is encoded first and stands
        // ahead of the PID sets in the list.
        g.writeOrder2.insert(g.writeOrder2.begin(), kArwReg);
        return g;
    }();
    return s;
}

}  // namespace zq
