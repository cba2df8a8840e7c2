/*
 * Describes each PID field by set and index, and decides which controls stay enabled. The unit
 * follows from the field's scale, so the two cannot disagree. UpdateEnables applies the output
 * type rule and then the level rule to the state it is given, and neither turns anything back on.
 */
#include "frmZQ540_GPIDLogic.h"

#include "Numbers.h"

namespace zq {

// Integral and derivative times, heating and cooling, are whole numbers; the level follows the
// decimal point and the rest are in tenths.
PidScale PidFieldScale(int index) {
    switch (index) {
    case 1: case 2: case 5: case 6: return PidScale::Whole;
    case 8: return PidScale::DecimalPoint;
    default: return PidScale::Tenths;
    }
}

const char* PidFieldCaption(int set, int index) {
    static constexpr std::array<const char*, kPidFields> kCaptions = {
        "Proportional Band", "Integral Time", "Derivative Time", "Manual Reset", "Proportional Cool",
        "Integral Cool", "Derivative Cool", "Dead Band", "PID Level"};
    if (index == 8 && set == 4) return "PID Level Derivation";
    return index >= 0 && index < kPidFields ? kCaptions[static_cast<std::size_t>(index)] : "";
}

std::string PidFieldMnemonic(int set, int index) {
    static constexpr std::array<const char*, kPidFields> kNames = {"P", "I", "D", "MR", "Pc", "Ic", "Dc", "DB", "LVL"};
    if (index < 0 || index >= kPidFields) return {};
    if (index == 8 && set == 4) return "4.LVLD";
    // Set 2, index 4 gives "2.Pc".
    return std::to_string(set) + "." + kNames[static_cast<std::size_t>(index)];
}

const char* PidFieldUnit(int index) {
    switch (PidFieldScale(index)) {
    case PidScale::Whole: return "sec";
    case PidScale::DecimalPoint: return "°C";
    default: return "%";
    }
}

void SetFieldEnabled(PidEnables& e, int set, int index, bool enabled) {
    if (!PidFieldExists(set, index)) return;
    e.field[static_cast<std::size_t>(set - 1)][static_cast<std::size_t>(index)] = enabled;
    if (set == 4 && index == 8) e.chbPID4Visible = enabled;
}

void UpdateEnables(PidEnables& e, const std::string& outText, const std::string& levelText) {
    if (outText == "ON/OFF") {
        e.optARW = false;
        e.txtARW = false;
        e.lblUnitARW = false;
        for (int s = 1; s <= kPidSets; ++s)
            for (int i = 0; i < kPidFields; ++i) SetFieldEnabled(e, s, i, false);
    } else if (outText == "SSR" || outText == "SCR" || outText == "RLY") {
        // A single output has no cooling side: manual reset, the three cooling fields and the dead
        // band go, while P, I, D and the level stay.
        for (int s = 1; s <= kPidSets; ++s)
            for (int i = 3; i <= 7; ++i) SetFieldEnabled(e, s, i, false);
    }
    // Independent of the output type; any text but "ON", the empty one included, disables the
    // levels. Set 3 has none.
    if (levelText != "ON") {
        for (int s : {1, 2, 4}) SetFieldEnabled(e, s, 8, false);
        e.chbPID4Visible = false;
    }
}

ArwBox ArwAfterOption(bool autoSelected, const std::string& boxText) {
    if (autoSelected) return {"0", false};
    // "0" becomes "50.0", while "75.0" is kept as typed.
    return {readNumber(boxText) == 0 ? std::string("50.0") : boxText, true};
}

}  // namespace zq
