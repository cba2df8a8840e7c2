/*
 * Holds the alarm type list as fixed data and converts between a code's text, its list row and the
 * caption. The picker fills its grid from the two tables and looks rows up with AlarmCodeListRow.
 */
#include "frmZQ540_AlarmCodeLogic.h"

#include "Numbers.h"

namespace zq {

// The position is the code that gets written, so moving an entry changes what a choice means.
const std::array<AlarmTypeRow, 21> kAlarmTypeTable = {{
    {"OFF", "", ""},
    {"High Absolute Alarm", "Normal", ""},
    {"Low Absolute Alarm", "Normal", ""},
    {"High Deviation Alarm", "Normal", ""},
    {"Low Deviation Alarm", "Normal", ""},
    {"High Deviation Alarm", "Inverted", ""},
    {"Low Deviation Alarm", "Inverted", ""},
    {"상하한편차경보", "Normal", ""},
    {"상하한편차범위경보", "Normal", ""},
    {"High Absolute Alarm", "Inverted", ""},
    {"Low Absolute Alarm", "Inverted", ""},
    {"High Absolute Alarm", "Normal", "Wait"},
    {"Low Absolute Alarm", "Normal", "Wait"},
    {"High Deviation Alarm", "Normal", "Wait"},
    {"Low Deviation Alarm", "Normal", "Wait"},
    {"High Deviation Alarm", "Inverted", "Wait"},
    {"Low Deviation Alarm", "Inverted", "Wait"},
    {"High-Row Deviation Alarm", "Normal", "Wait"},
    {"High-Row Deviation band Alarm", "Normal", "Wait"},
    {"High Absolute Alarm", "Inverted", "Wait"},
    {"Low Absolute Alarm", "Inverted", "Wait"},
}};

// Rows count from 1 below the header, and the spans follow the table's texts: {2, 6, 2} covers
// codes 5 and 6, both "Inverted". Change both tables together.
const std::array<AlarmCodeMerge, 10> kAlarmCodeMerges = {{
    {2, 2, 4}, {2, 6, 2}, {2, 8, 2}, {2, 10, 2}, {2, 12, 4}, {2, 16, 2}, {2, 18, 2}, {2, 20, 2},
    {3, 2, 10}, {3, 12, 10},
}};

int AlarmCodeListRow(const std::string& codeText) {
    const std::int64_t code = roundHalfEven(readNumber(codeText));
    // Row 0 is the header, which leaves 0 free to mean no row: "20" gives 21, "21" gives 0.
    if (code < 0 || code >= static_cast<std::int64_t>(kAlarmTypeTable.size())) return 0;
    return static_cast<int>(code) + 1;
}

AlarmTypeRow AlarmCodeTexts(const std::string& codeText) {
    const int row = AlarmCodeListRow(codeText);
    if (row == 0) return {"", "", ""};
    return kAlarmTypeTable[static_cast<std::size_t>(row - 1)];
}

std::string AlarmCodeCaption(const std::string& alarmIndexText) {
    // The index counts from 0 and the caption from 1, so "3" shows A4TY.
    return "Alarm Code Select (A" + formatNumber(readNumber(alarmIndexText) + 1) + "TY)";
}

}  // namespace zq
