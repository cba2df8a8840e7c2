// The pattern copy and delete dialog's logic: copying one pattern's column of
// the pattern store to another through the dialog's buffer tables, emptying
// a pattern, and the preview of a pattern (segment list and graph points).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "CellTable.h"

namespace zq {

// The dialog's buffer tables: one column of the pattern table (12 rows) and
// one column of the segment table (99 blocks of 21 rows).
constexpr int kPatternBufferRows = 12;
constexpr int kSegmentBufferRows = 99 * 21;

// The message that refuses a copy ("Input Error.(Pattern)") or a delete
// ("Input Pattern.(Delete Pattern)"), or nothing; the texts are the boxes'.
std::optional<std::string> CheckCopy(const std::string& sourceText, const std::string& targetText);
std::optional<std::string> CheckDelete(const std::string& sourceText);

// The pattern boxes' check: below 1 empties the box, above 30 gives "30".
std::string ClampPatternBox(const std::string& text);

// Copies pattern s over pattern t, cell by cell and empty cells included,
// through the buffers. Patterns outside the tables copy nothing.
void CopyPattern(CellTable& patternTable, CellTable& segmentTable, CellTable& patternBuffer,
                 CellTable& segmentBuffer, int s, int t);

// Empties every cell of pattern s in both tables.
void DeletePattern(CellTable& patternTable, CellTable& segmentTable, int s);

struct PreviewRow {
    std::string setValue;  // SV / 10^DP with one decimal
    std::string segTime;   // the stored TM text
};
struct PreviewPoint {
    double x, y;
};
struct PatternPreview {
    std::vector<PreviewRow> rows;
    std::vector<PreviewPoint> points;  // point 0 is the start, then one per segment
};

// The preview of pattern s: one list row per segment and the graph's points.
// X runs over the segment times; an OFF segment (a negative time) adds nothing,
// as in the editor's graph.
PatternPreview BuildPatternPreview(const CellTable& patternTable, const CellTable& segmentTable,
                                   int s, int dp);

}  // namespace zq
