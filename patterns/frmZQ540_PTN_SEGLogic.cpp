/*
 * Translates between the editor's grid texts, the dialog's SegmentForm and the texts stored for
 * one segment, without touching any widget. LoadSegmentForm reads a grid column into a form;
 * CheckSegmentTexts and CheckSegmentInput refuse what cannot be stored; BuildSegmentBlock then
 * makes the block and StoreSegment writes it. The checks belong before the build, which reports no
 * errors itself. Grid and block order the first fields differently: SV, TM, PID, ALM in the grid,
 * but PID, ALM, SV, TM in the block.
 */
#include "frmZQ540_PTN_SEGLogic.h"

#include <cstdint>

#include "Numbers.h"
#include "PatternEditorLogic.h"

namespace zq {

namespace {

constexpr int kBlockRows = 21;
constexpr int kMaxSegments = 99;

// "a:bb" into its two parts; a text without ":" is all first part.
void splitTime(const std::string& text, std::string& first, std::string& second) {
    // Splits at the first colon, so "166:39" gives "166" and "39", and any further colon stays in
    // the second part.
    const auto colon = text.find(':');
    if (colon == std::string::npos) {
        first = text;
        second.clear();
        return;
    }
    first = text.substr(0, colon);
    second = text.substr(colon + 1);
}

// The stored time is one number in the smaller unit: "1" and "30" give 1 * 60 + 30 = 90.
std::string joinTime(const std::string& first, const std::string& second) {
    return formatNumber(readNumber(first) * 60 + readNumber(second));
}

}  // namespace

SegmentForm LoadSegmentForm(const std::function<std::string(int row)>& cell, int optionCode,
                            SegmentForm form) {
    form.sv = cell(1);

    const std::string tm = cell(2);
    // An empty cell, as well as "OFF", ticks the OFF box and leaves both parts blank.
    if (tm == "OFF" || tm.empty()) {
        form.tm = {"", ""};
        form.tmOff = true;
    } else {
        splitTime(tm, form.tm[0], form.tm[1]);
        form.tmOff = false;
    }

    const std::string pid = cell(3);
    form.pid = pid.empty() ? "1" : pid;

    const std::string alm = cell(4);
    if (optionCode == kSingleAlarmOption) {
        form.alarmNumber = readNumber(alm) < 1 ? "OFF" : alm;
    } else {
        // The cell is a bit mask with alarm 1 in bit 0: 5 ticks alarms 1 and 3. Bits above the
        // fourth are ignored, and 0 means OFF, which also disables the four boxes.
        const std::int64_t v = roundHalfEven(readNumber(alm));
        if (v != 0) {
            for (int bit = 0; bit < 4; ++bit)
                if (v & (std::int64_t{1} << bit)) form.alarm[bit] = true;
        } else {
            form.alarmOff = true;
            form.alarmsEnabled = false;
        }
    }

    for (int i = 0; i < kTimeSignals; ++i) {
        // Each signal takes three grid rows: switch, ON time, OFF time. TS1 starts at row 5 and
        // TS5 at row 17, ending at row 19.
        const int switchRow = 5 + 3 * i;
        form.ts[i] = roundHalfEven(readNumber(cell(switchRow))) == 1;
        form.tsEnabled[i] = form.ts[i];
        splitTime(cell(switchRow + 1), form.onH[i], form.onL[i]);
        // An OFF time shown as "OFF" has no parts to show.
        const std::string off = cell(switchRow + 2);
        if (off == "OFF") {
            form.offH[i].clear();
            form.offL[i].clear();
        } else {
            splitTime(off, form.offH[i], form.offL[i]);
        }
    }
    return form;
}

// SV is judged before TM, so one message appears at a time. A TM of 0 and 0 is refused, while 0
// and 1 makes 1 and passes.
std::optional<std::string> CheckSegmentInput(const SegmentForm& form, int dp) {
    if (form.sv.empty() || !ScaleTypedToStore(form.sv, dp)) return std::string("Input SV.");
    if (!form.tmOff && readNumber(form.tm[0]) * 60 + readNumber(form.tm[1]) < 1)
        return std::string("Input TM.");
    return std::nullopt;
}

std::string SegmentTimeName(int time) {
    if (time <= 0) return "TM";
    return "TS" + std::to_string((time - 1) / 2 + 1) + ((time - 1) % 2 == 0 ? " ON Time" : " OFF Time");
}

namespace {

const std::string& timePartText(const SegmentForm& f, int time, int part) {
    if (time == 0) return f.tm[static_cast<std::size_t>(part & 1)];
    const auto i = static_cast<std::size_t>((time - 1) / 2);
    if ((time - 1) % 2 == 0) return part == 0 ? f.onH[i] : f.onL[i];
    return part == 0 ? f.offH[i] : f.offL[i];
}

// Compares whole texts, not numbers, so "01" is no entry even though it reads as 1. N is deduced,
// which lets both lists share the function.
template <std::size_t N>
bool isEntry(const std::string& text, const std::array<const char*, N>& entries) {
    for (const char* e : entries)
        if (text == e) return true;
    return false;
}

}  // namespace

std::optional<SegmentRefusal> CheckSegmentTexts(const SegmentForm& form, int optionCode,
                                                const std::array<bool, kSegmentTimes>& fromBoxes,
                                                const std::string& loadedPid, const std::string& loadedAlarm) {
    using Box = SegmentRefusal::Box;
    if (!hasLeadingNumber(form.sv))
        return SegmentRefusal{Box::SV, 0, 0, form.sv.empty() ? std::string("Input SV.") : noNumberText("SV")};
    // Returns the first unreadable part of one time, or nothing if that time is not taken from its
    // boxes. An empty part counts as having no number.
    const auto timeRefusal = [&](int time) -> std::optional<SegmentRefusal> {
        if (!fromBoxes[static_cast<std::size_t>(time)]) return std::nullopt;
        for (int part = 0; part < 2; ++part)
            if (!hasLeadingNumber(timePartText(form, time, part)))
                return SegmentRefusal{Box::TimePart, time, part, noNumberText(SegmentTimeName(time))};
        return std::nullopt;
    };
    if (auto r = timeRefusal(0)) return r;
    if (form.pid != loadedPid && !isEntry(form.pid, kPidItems))
        return SegmentRefusal{Box::PID, 0, 0, kPidChoiceMessage};
    if (optionCode == kSingleAlarmOption && form.alarmNumber != loadedAlarm &&
        !isEntry(form.alarmNumber, kAlarmItems))
        return SegmentRefusal{Box::ALM, 0, 0, kAlarmChoiceMessage};
    for (int time = 1; time < kSegmentTimes; ++time)
        if (auto r = timeRefusal(time)) return r;
    return std::nullopt;
}

SegmentBlockTexts BuildSegmentBlock(const SegmentForm& form, int dp, int optionCode) {
    SegmentBlockTexts out;
    // Lets the code below use block row numbers, row 2 being element 0 of the array.
    auto at = [&](int blockRow) -> std::string& { return out[blockRow - kSegmentBlockFirstEdited]; };

    at(2) = form.pid;
    if (optionCode == kSingleAlarmOption) {
        at(3) = form.alarmNumber == "OFF" ? "0" : form.alarmNumber;
    } else {
        // The reverse of the bit test in LoadSegmentForm: alarms 1 and 3 give 1 + 4 = 5, stored as
        // " 5" with a leading space. No alarm ticked gives " 0".
        int mask = 0;
        for (int bit = 0; bit < 4; ++bit)
            if (form.alarm[bit]) mask |= 1 << bit;
        at(3) = " " + std::to_string(mask);
    }
    at(4) = scaleDecimalText(form.sv, dp);
    // OFF is stored as a negative time, whatever the boxes still hold.
    at(5) = form.tmOff ? "-1" : joinTime(form.tm[0], form.tm[1]);
    // A signal's times are written even when its switch is off. TS5 fills rows 18 to 20, the last
    // ones edited.
    for (int i = 0; i < kTimeSignals; ++i) {
        at(6 + 3 * i) = form.ts[i] ? "1" : "0";
        at(7 + 3 * i) = joinTime(form.onH[i], form.onL[i]);
        at(8 + 3 * i) = joinTime(form.offH[i], form.offL[i]);
    }
    return out;
}

// The pattern is the column in both tables, and the segments lie below each other in blocks.
// Segment 3 has base 42, so its rows 44 to 62 are written.
void StoreSegment(CellTable& segmentTable, CellTable& patternTable, int p, int n,
                  const SegmentBlockTexts& block) {
    if (n < 1 || n > kMaxSegments || p < 1 || p > patternTable.maxCols() ||
        p > segmentTable.maxCols())
        return;
    const int base = (n - 1) * kBlockRows;
    for (int k = kSegmentBlockFirstEdited; k <= kSegmentBlockLastEdited; ++k)
        segmentTable.setText(p, base + k, block[k - kSegmentBlockFirstEdited]);
    // The count is only ever raised: editing segment 3 of 8 leaves 8.
    if (readNumber(patternTable.text(p, 1)) < n) patternTable.setText(p, 1, std::to_string(n));
}

// A value within bounds returns as typed, so "07" is not rewritten. With a bound of 59, "75"
// becomes "59" and "-5" becomes "0".
std::string ClampTimePart(const std::string& text, int max) {
    if (text.empty()) return text;
    const double v = readNumber(text);
    if (v < 0) return "0";
    if (v > max) return std::to_string(max);
    return text;
}

}  // namespace zq
