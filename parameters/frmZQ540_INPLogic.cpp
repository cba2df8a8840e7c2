/*
 * Holds the fixed table of input types and finds the row of a code by its text.
 */
#include "frmZQ540_INPLogic.h"

namespace zq {

const std::array<const char*, 4> kInputTypeListHeaders = {"Input Signal", "INP", "Input Code", "Range(°C)"};

// Row order and code differ: the codes jump from 13 to 20 and from 21 to 30, so JPt100 has code 20
// but stands on row 14. Look a row up by code, never by position.
const std::array<InputTypeListRow, 19> kInputTypeList = {{
    {"T/C", "1", "K1", "-200.0∼1370.0"},
    {"", "2", "K2", "-200.0∼1000.0"},
    {"", "3", "J", "-200.0∼1200.0"},
    {"", "4", "E", "-200.0∼1000.0"},
    {"", "5", "T", "-200.0∼400.0"},
    {"", "6", "R", "0∼1700"},
    {"", "7", "B", "0∼1800"},
    {"", "8", "S", "0∼1700"},
    {"", "9", "L", "-200.0∼900.0"},
    {"", "10", "N", "-200.0∼1300.0"},
    {"", "11", "U", "-200.0∼400.0"},
    {"", "12", "W", "0∼2300"},
    {"", "13", "Platinel2", "-200.0∼600.0"},
    {"R.T.D", "20", "JPt100", "-200.0∼500.0"},
    {"", "21", "Pt100", "-200.0∼640.0"},
    {"Direct Voltage (V)", "30", "1/5V", "-19999∼99999"},
    {"", "31", "0/10V", "-19999∼99999"},
    {"Direct Voltage (mV)", "32", "-10/20mV", "-19999∼99999"},
    {"", "33", "0/100mV", "-19999∼99999"},
}};

// Texts are compared, not numbers: "20" gives 14, while "020" gives 0.
int InputTypeListRowOf(const std::string& codeText) {
    for (std::size_t i = 0; i < kInputTypeList.size(); ++i)
        if (codeText == kInputTypeList[i].inp) return static_cast<int>(i) + 1;
    return 0;
}

}  // namespace zq
