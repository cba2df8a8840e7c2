// Pattern files: the pattern store (PatternTable and SegmentTable) kept in a
// pair of grid files, <name>.ZQP for the pattern table and <name>.ZQS for the
// segment table.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "CellTable.h"

namespace zq::PatternFiles {

struct FilePair {
    std::string patternPath;  // .ZQP
    std::string segmentPath;  // .ZQS
};

// The two files of a chosen name. A name ending in .ZQP or .ZQS (any case)
// keeps that ending and its partner gets the other one in the same case
// ("run1.zqp" -> run1.zqp/run1.zqs, "run1.ZQS" -> run1.ZQP/run1.ZQS); any
// other name keeps its whole text and gets the two endings added ("test" ->
// test.ZQP/test.ZQS).
FilePair pairFor(const std::string& chosen);

// A check of the loaded tables before they replace the store: the reason a
// file is refused, or nothing.
using Check = std::function<std::optional<std::string>(const CellTable& patternTable,
                                                       const CellTable& segmentTable)>;

// Loads both files of the pair and replaces the two tables only when both
// are grid files of the right table and size (and pass `check`, when given);
// otherwise nothing changes and `error` says why. A partner file that is not
// there under the name pairFor gives is looked for with its ending in any
// case ("low.zqp" finds "low.ZQS"). `opened`, when given, receives the path
// of the pattern file read.
bool open(CellTable& patternTable, CellTable& segmentTable, const std::string& chosen,
          std::string* error = nullptr, const Check& check = {}, std::string* opened = nullptr);

// Saves both tables (everything: texts, headers, size and layout). Both new
// files are written completely before either old one is replaced, and a
// failure part way puts the old pair back, so a failed save never leaves a
// new file beside an old one. A file the user may not write is not replaced.
// `written`, when given, receives the path of the pattern file written.
bool save(const CellTable& patternTable, const CellTable& segmentTable, const std::string& chosen,
          std::string* error = nullptr, std::string* written = nullptr);

}  // namespace zq::PatternFiles
