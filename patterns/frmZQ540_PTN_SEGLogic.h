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

// The entries of the PID list and of the alarm number list (option code 9).
inline constexpr std::array<const char*, 4> kPidItems = {"1", "2", "3", "4"};
inline constexpr std::array<const char*, 5> kAlarmItems = {"OFF", "1", "2", "3", "4"};

// The refusal of an entry of the PID list, and of the alarm number list
// (option code 9), that is not one of the list's own entries.
inline constexpr const char* kPidChoiceMessage = "PID: choose 1 to 4.";
inline constexpr const char* kAlarmChoiceMessage = "ALM: choose OFF or 1 to 4.";

// The name of time k (0 TM, then each signal's ON and OFF time) in messages:
// "TM", "TS1 ON Time", "TS1 OFF Time", ...
std::string SegmentTimeName(int time);

// A text of the form that OK refuses: the box it is in and the message.
struct SegmentRefusal {
    enum class Box { SV, TimePart, PID, ALM };
    Box box = Box::SV;
    int time = 0;  // TimePart: the time (as SegmentTimeName)
    int part = 0;  // TimePart: 0 the first part, 1 the second
    std::string message;
};

// The first text OK cannot write, in the dialog's order (SV, TM, PID, ALM,
// the time signals): an SV with no number ("Input SV." when it is empty,
// "SV: enter a number." otherwise); a part with no number of a time that is
// written from its boxes (`fromBoxes`, per time); a PID other than "1".."4",
// or with option code 9 an alarm number other than "OFF", "1".."4", unless
// it is still the text loaded (`loadedPid`, `loadedAlarm`), which OK writes
// back as the store held it.
std::optional<SegmentRefusal> CheckSegmentTexts(const SegmentForm& form, int optionCode,
                                                const std::array<bool, kSegmentTimes>& fromBoxes,
                                                const std::string& loadedPid, const std::string& loadedAlarm);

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
