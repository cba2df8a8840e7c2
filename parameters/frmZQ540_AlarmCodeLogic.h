// The alarm type picker's list and its small rules: the 21 alarm types with
// their three texts, the cells merged so that equal neighbours show once, the
// row a code stands on and the caption for an alarm index.
#pragma once

#include <array>
#include <string>

namespace zq {

struct AlarmTypeRow {
    const char* name;
    const char* output;
    const char* wait;
};

// Code c is row c + 1 of the picker's list (code order).
extern const std::array<AlarmTypeRow, 21> kAlarmTypeTable;

// Vertical merges of the list: column, first row, row count.
struct AlarmCodeMerge {
    int col;
    int row;
    int rows;
};
extern const std::array<AlarmCodeMerge, 10> kAlarmCodeMerges;

// The list row that a code text stands on: its number rounded, plus 1. An
// empty text stands on row 1 (code 0). Nothing (0) for a code outside 0..20.
int AlarmCodeListRow(const std::string& codeText);

// The texts the three "Selected Alarm Code" labels show for a code text; all
// three empty for a code the list has no row for.
AlarmTypeRow AlarmCodeTexts(const std::string& codeText);

// "Alarm Code Select (A" + (alarm index + 1) + "TY)".
std::string AlarmCodeCaption(const std::string& alarmIndexText);

}  // namespace zq
