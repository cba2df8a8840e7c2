/*
 * Holds the dialog's rules and store work without any widgets: the checks return a message or
 * nothing, and the other routines work on the tables they are given. A pattern is one column, with
 * the same number in both tables, and its segments are stacked in that column as blocks of 21
 * rows.
 */
#include "frmZQ540_PTN_MLogic.h"

#include <algorithm>
#include <cmath>

#include "Numbers.h"

namespace zq {

namespace {

constexpr int kBlockRows = 21;
constexpr int kMaxSegments = 99;

// Column 0 holds row names, so patterns start at 1.
bool validPattern(const CellTable& patternTable, const CellTable& segmentTable, int p) {
    return p >= 1 && p <= patternTable.maxCols() && p <= segmentTable.maxCols();
}

}  // namespace

std::optional<std::string> CheckCopy(const std::string& sourceText, const std::string& targetText) {
    if (sourceText.empty() || targetText.empty() || sourceText == targetText)
        return std::string("Input Error.(Pattern)");
    return std::nullopt;
}

std::optional<std::string> CheckDelete(const std::string& sourceText) {
    if (sourceText.empty()) return std::string("Input Pattern.(Delete Pattern)");
    return std::nullopt;
}

// Gives "" for 0, "30" for 31, and leaves 1 to 30 as typed.
std::string ClampPatternBox(const std::string& text) {
    const double v = readNumber(text);
    if (v < 1) return "";
    if (v > 30) return "30";
    return text;
}

void CopyPattern(CellTable& patternTable, CellTable& segmentTable, CellTable& patternBuffer,
                 CellTable& segmentBuffer, int s, int t) {
    // Both numbers are tested before the first write, so a bad target leaves store and buffers
    // unchanged.
    if (!validPattern(patternTable, segmentTable, s) || !validPattern(patternTable, segmentTable, t))
        return;
    for (int r = 1; r <= kPatternBufferRows; ++r) patternBuffer.setText(1, r, patternTable.text(s, r));
    for (int r = 1; r <= kPatternBufferRows; ++r) patternTable.setText(t, r, patternBuffer.text(1, r));
    // All rows are copied, not just the counted segments, so nothing of the target's old pattern
    // remains.
    for (int r = 1; r <= kSegmentBufferRows; ++r) segmentBuffer.setText(1, r, segmentTable.text(s, r));
    for (int r = 1; r <= kSegmentBufferRows; ++r) segmentTable.setText(t, r, segmentBuffer.text(1, r));
}

void DeletePattern(CellTable& patternTable, CellTable& segmentTable, int s) {
    if (!validPattern(patternTable, segmentTable, s)) return;
    patternTable.clearRange(s, 1, s, kPatternBufferRows, true);
    segmentTable.clearRange(s, 1, s, kSegmentBufferRows, true);
}

PatternPreview BuildPatternPreview(const CellTable& patternTable, const CellTable& segmentTable,
                                   int s, int dp) {
    PatternPreview out;
    if (!validPattern(patternTable, segmentTable, s)) return out;
    const double scale = std::pow(10.0, dp);
    // The clamp keeps a bad stored count from driving the loop past segment 99.
    const int n = static_cast<int>(
        std::clamp<std::int64_t>(roundHalfEven(readNumber(patternTable.text(s, 1))), 0, kMaxSegments));

    out.points.push_back({0.0, readNumber(patternTable.text(s, 6)) / scale});
    double t = 0;
    for (int seg = 1; seg <= n; ++seg) {
        // Segment 3 has base 42, so its set value is in row 46 and its time in row 47.
        const int base = (seg - 1) * kBlockRows;
        PreviewRow row;
        row.setValue = formatFixed(readNumber(segmentTable.text(s, base + 4)) / scale, 1);
        row.segTime = segmentTable.text(s, base + 5);
        const std::int64_t step = roundHalfEven(readNumber(row.segTime));
        // Times add up: 30 then 20 gives points at 30 and 50. A zero or negative time leaves t
        // unchanged and draws a vertical step.
        if (step > 0) t += static_cast<double>(step);
        out.points.push_back({t, readNumber(row.setValue)});
        out.rows.push_back(std::move(row));
    }
    return out;
}

}  // namespace zq
