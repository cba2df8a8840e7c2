// Pattern files: the pattern store (PatternTable and SegmentTable) kept in a
// pair of grid files, <name>.ZQP for the pattern table and <name>.ZQS for the
// segment table.
#pragma once

#include <string>

#include "CellTable.h"

namespace zq::PatternFiles {

struct FilePair {
    std::string patternPath;  // .ZQP
    std::string segmentPath;  // .ZQS
};

// The two files of a chosen name. A name ending in .ZQP or .ZQS (any case)
// has that ending replaced; any other name keeps its whole text and gets the
// two endings added ("run1.zqp" -> run1.ZQP/run1.ZQS, "test" -> test.ZQP/test.ZQS).
FilePair pairFor(const std::string& chosen);

// Loads both files of the pair and replaces the two tables only when both
// are grid files of the right table and size; otherwise nothing changes and
// `error` says why.
bool open(CellTable& patternTable, CellTable& segmentTable, const std::string& chosen,
          std::string* error = nullptr);

// Saves both tables (everything: texts, headers, size and layout). Both new
// files are written completely before either old one is replaced, and a
// failure part way puts the old pair back, so a failed save never leaves a
// new file beside an old one. A file the user may not write is not replaced.
bool save(const CellTable& patternTable, const CellTable& segmentTable, const std::string& chosen,
          std::string* error = nullptr);

}  // namespace zq::PatternFiles
