/*
 * Maps an input type's text to a code and derives from it the enabled boxes and the proposed
 * ranges, units and decimals. RecalcDefaults runs the whole chain: text to code, code to the
 * temperature or the analog branch, then a table lookup and number formatting. It works on plain
 * values, so the dialog only has to copy the result into its widgets.
 */
#include "frmZQ540_GInputLogic.h"

#include "Numbers.h"

namespace zq {

const std::array<InputTypeName, 19> kInputTypeNames = {{
    {"K1 type", 1}, {"K2 type", 2}, {"J type", 3}, {"E type", 4}, {"T type", 5},
    {"R type", 6}, {"B type", 7}, {"S type", 8}, {"L type", 9}, {"N type", 10},
    {"U type", 11}, {"W type", 12}, {"Platine2", 13}, {"JPT100", 20}, {"PT100", 21},
    {"1/5V", 30}, {"0/10V", 31}, {"-10/20mV", 32}, {"0/100mV", 33},
}};

const std::array<DefaultRangeRow, 15> kDefaultRangeTable = {{
    {1, {1370, -200, 1}, {2500, -300, 0}},
    {2, {1000, -200, 1}, {1500, 0, 1}},
    {3, {1200, -200, 1}, {2300, -300, 0}},
    {4, {1000, -200, 1}, {1800, -300, 0}},
    {5, {400, -200, 1}, {750, -300, 1}},
    {6, {1700, 0, 0}, {3100, 32, 0}},
    {7, {1800, 0, 0}, {3300, 32, 0}},
    {8, {1700, 0, 0}, {3100, 32, 0}},
    {9, {900, -200, 1}, {1600, -300, 1}},
    {10, {1300, -200, 1}, {2400, -300, 0}},
    {11, {400, -200, 1}, {750, -300, 1}},
    {12, {2300, 0, 0}, {4200, 32, 0}},
    {13, {600, -200, 1}, {2500, 32, 0}},
    {20, {500, -200, 1}, {1000, -300, 1}},
    {21, {640, -200, 1}, {1180, -300, 1}},
}};

const std::array<AnalogDefault, 4> kAnalogDefaults = {{
    {30, "5.000", "1.000"},
    {31, "10.00", "0.00"},
    {32, "20.00", "-10.00"},
    {33, "100.0", "0.0"},
}};

int InputTypeCode(const std::string& text) {
    for (const auto& t : kInputTypeNames)
        if (text == t.text) return t.code;
    // 0 lies below 30, so an unknown text is handled as a temperature type.
    return 0;
}

DefaultRange DefaultRangeFor(int code, bool celsius) {
    for (const auto& r : kDefaultRangeTable)
        if (r.code == code) return celsius ? r.celsius : r.fahrenheit;
    return {0, 0, 0};
}

InputEnables InputEnablesFor(int code) {
    const bool analog = IsAnalogInput(code);
    return {!analog, analog, analog, analog, analog};
}

InputDefaults RecalcDefaults(const std::string& inputTypeText, const std::string& unitText,
                             const std::string& dppText) {
    InputDefaults d;
    const int code = InputTypeCode(inputTypeText);
    int decimals = 0;
    if (!IsAnalogInput(code)) {
        // "K1 type" with "°C" gives 1370 and -200 at one decimal. Any unit text but exactly "°C",
        // the empty one included, takes the Fahrenheit columns: 2500 and -300 without decimals.
        const DefaultRange r = DefaultRangeFor(code, unitText == "°C");
        decimals = r.decimals;
        d.unitFR = unitText;
        d.unitOther = unitText;
        d.txtFRH = formatFixed(r.high, decimals);
        d.txtFRL = formatFixed(r.low, decimals);
        d.txtSLH = *d.txtFRH;
        d.txtSLL = *d.txtFRL;
    } else {
        d.cmbUUNIT = "%";
        d.unitOther = "%";
        const std::int64_t dp = roundHalfEven(readNumber(dppText));
        // Clamped to 0..15 before the narrowing cast: -1 gives 0, 2 stays 2 and 20 gives 15.
        decimals = dp < 0 ? 0 : dp > 15 ? 15 : static_cast<int>(dp);
        // Codes 30 and 31 are the volt ranges, 32 and 33 the millivolt ones.
        d.unitFR = code <= 31 ? "V" : "㎷";
        for (const auto& a : kAnalogDefaults)
            if (a.code == code) {
                d.txtFRH = a.high;
                d.txtFRL = a.low;
            }
        // The scale limits always start as 0 to 100; the decimals shape them and the bias, not the
        // fixed full range texts above.
        d.txtSLH = formatFixed(100, decimals);
        d.txtSLL = formatFixed(0, decimals);
    }
    d.txtBIAS = formatFixed(0, decimals);
    return d;
}

}  // namespace zq
