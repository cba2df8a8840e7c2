// The input group's rules without widgets: the input type codes, the default
// ranges it proposes for a type and unit, and which boxes a type enables.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace zq {

// The texts the parameter map shows for register 610, with their codes.
struct InputTypeName {
    const char* text;
    int code;
};
extern const std::array<InputTypeName, 19> kInputTypeNames;

// Code of an input type text; 0 for any other text, the empty one included.
int InputTypeCode(const std::string& text);

// Codes below 30 are thermocouples and resistance thermometers (ranges in
// temperature units); 30 and above are analog inputs scaled to a user range.
constexpr bool IsAnalogInput(int code) { return code >= 30; }

// Default full range of a thermocouple or RTD type in one unit.
struct DefaultRange {
    double high;
    double low;
    int decimals;
};
struct DefaultRangeRow {
    int code;
    DefaultRange celsius;
    DefaultRange fahrenheit;
};
extern const std::array<DefaultRangeRow, 15> kDefaultRangeTable;

// The row for a code, or 0, 0, 0 decimals for a code without one. `celsius`
// selects the °C columns.
DefaultRange DefaultRangeFor(int code, bool celsius);

// Fixed full range texts of the analog types 30..33.
struct AnalogDefault {
    int code;
    const char* high;
    const char* low;
};
extern const std::array<AnalogDefault, 4> kAnalogDefaults;

// Enabled state of the boxes the input type decides; the others stay enabled.
struct InputEnables {
    bool cmbUNIT;
    bool cmbUUNIT;
    bool cmbDPP;
    bool txtSLH;
    bool txtSLL;
    bool operator==(const InputEnables&) const = default;
};
InputEnables InputEnablesFor(int code);

// What the default proposal changes. Unset texts stay as they are.
struct InputDefaults {
    std::optional<std::string> cmbUUNIT;  // "%" for analog types
    std::optional<std::string> txtFRH, txtFRL;
    std::string txtSLH, txtSLL, txtBIAS;
    std::string unitFR;     // captions of lblUnitFRH and lblUnitFRL
    std::string unitOther;  // captions of lblUnitSLH, lblUnitSLL and lblUnitBIAS
};

// The proposal for the type text shown in lblINP, the text of cmbUNIT and the
// text of cmbDPP (which gives the decimals of an analog type).
InputDefaults RecalcDefaults(const std::string& inputTypeText, const std::string& unitText,
                             const std::string& dppText);

}  // namespace zq
