// The segment data dialog's logic: filling its fields from the editor's
// segment grid column, checking them and turning them into the texts of the
// segment's block in the segment table.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "CellTable.h"

namespace zq {

constexpr int kTimeSignals = 5;
// Block rows 2..20 of a segment (PID .. TS5OFF); rows 1 (NPT) and 21 (SUM)
// are never written by the dialog.
constexpr int kSegmentBlockFirstEdited = 2;
constexpr int kSegmentBlockLastEdited = 20;
using SegmentBlockTexts = std::array<std::string, kSegmentBlockLastEdited - kSegmentBlockFirstEdited + 1>;

// What the dialog's controls hold.
struct SegmentForm {
    std::string sv;                        // txtSV
    std::array<std::string, 2> tm;         // txtTM 0, 1
    bool tmOff = false;                    // chbTM
    std::string pid = "1";                 // cmbPID
    bool alarmOff = false;                 // ckAlarmOff
    std::array<bool, 4> alarm{};           // ckAlarm1..4
    bool alarmsEnabled = true;             // ckAlarm1..4 enabled
    std::string alarmNumber = "OFF";       // cmbALM (option code 9)
    std::array<bool, kTimeSignals> ts{};   // chbTS
    std::array<bool, kTimeSignals> tsEnabled{};  // the four time boxes of signal i
    std::array<std::string, kTimeSignals> onH, onL, offH, offL;
};

// The segment's times by block row: TM, then per time signal its ON and OFF time.
constexpr int kSegmentTimes = 1 + 2 * kTimeSignals;
constexpr std::array<int, kSegmentTimes> kSegmentTimeBlockRows = {5, 7, 8, 10, 11, 13, 14, 16, 17, 19, 20};

// The option code that selects one alarm number instead of the alarm set.
constexpr int kSingleAlarmOption = 9;

// Fills the form from the editor's segment grid column: `cell(r)` is the text
// of grid row r (1..19) of that column. `form` starts as the dialog stands.
SegmentForm LoadSegmentForm(const std::function<std::string(int row)>& cell, int optionCode,
                            SegmentForm form = {});

// The message that refuses OK, or nothing: "Input SV." for an empty set value
// or one that, scaled by DP and made whole, does not fit a register;
// "Input TM." for a time under 1 that is not OFF.
std::optional<std::string> CheckSegmentInput(const SegmentForm& form, int dp);

// The texts of block rows 2..20 for the form, DP being the meter's decimal places.
SegmentBlockTexts BuildSegmentBlock(const SegmentForm& form, int dp, int optionCode);

// Writes segment n (1..99) of pattern p into the segment table and raises the
// pattern's segment count to n when it is lower. Nothing is written for a
// segment or pattern outside the tables.
void StoreSegment(CellTable& segmentTable, CellTable& patternTable, int p, int n,
                  const SegmentBlockTexts& block);

// A time box's check: the first part held to 0..99, the second to 0..59;
// a value below 0 becomes "0", above the bound the bound; empty stays empty.
std::string ClampTimePart(const std::string& text, int max);

}  // namespace zq
