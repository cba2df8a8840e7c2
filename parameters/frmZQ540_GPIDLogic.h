// The PID group's rules without widgets: where each field of the four sets
// lives, how it is encoded, which fields the output type and the level
// setting leave enabled, and the ARW choice between AUTO and a value.
#pragma once

#include <array>
#include <string>

namespace zq {

constexpr int kPidSets = 4;
constexpr int kPidFields = 9;  // set 3 has fields 0..7 only

constexpr bool PidFieldExists(int set, int index) {
    return set >= 1 && set <= kPidSets && index >= 0 && index < kPidFields && !(set == 3 && index == 8);
}
// Register of field `index` of set `set` (1..4): 300 + 10 set + index.
constexpr int PidFieldReg(int set, int index) { return 300 + 10 * set + index; }
constexpr int kArwReg = 106;

// How a field's text becomes its raw value.
enum class PidScale { Tenths, Whole, DecimalPoint };
PidScale PidFieldScale(int index);

// Captions of a field (index 0..8) in set `set`.
const char* PidFieldCaption(int set, int index);
std::string PidFieldMnemonic(int set, int index);
const char* PidFieldUnit(int index);

// Enabled and shown state of the dialog's controls that the rules change.
struct PidEnables {
    bool optARW = true;        // both options
    bool txtARW = true;
    bool lblUnitARW = true;    // shown
    std::array<std::array<bool, kPidFields>, kPidSets> field{};  // [set-1][index]
    bool chbPID4Visible = true;
    PidEnables() {
        for (auto& s : field) s.fill(true);
    }
    bool operator==(const PidEnables&) const = default;
};

// Sets one field; set 3 has no field 8 and ignores it. Field 8 of set 4
// also shows or hides the check box beside it.
void SetFieldEnabled(PidEnables& e, int set, int index, bool enabled);

// The enable rules from the display texts of the output type (register 600)
// and the level setting (register 104), applied over the state `e`.
void UpdateEnables(PidEnables& e, const std::string& outText, const std::string& levelText);

// The ARW box after an option click: "0" and disabled for AUTO; for the value
// option a box whose number is 0 becomes "50.0", and the box is enabled.
struct ArwBox {
    std::string text;
    bool enabled;
};
ArwBox ArwAfterOption(bool autoSelected, const std::string& boxText);

}  // namespace zq
