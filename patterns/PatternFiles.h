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

// The pair of a chosen name as it is on disk: a file of pairFor's pair that is
// not there under that name but is there with its ending in another case
// ("low.zqp" beside "low.ZQS") takes the name it has on disk.
FilePair pairOnDisk(const std::string& chosen);

// A check of the loaded tables before they replace the store: the reason a
// file is refused, or nothing.
using Check = std::function<std::optional<std::string>(const CellTable& patternTable,
                                                       const CellTable& segmentTable)>;

// Loads both files of the pair (pairOnDisk: "low.zqp" finds "low.ZQS") and
// replaces the two tables only when both are grid files of the right table
// and size (and pass `check`, when given); otherwise nothing changes and
// `error` says why. `opened`, when given, receives the path of the pattern
// file read.
bool open(CellTable& patternTable, CellTable& segmentTable, const std::string& chosen,
          std::string* error = nullptr, const Check& check = {}, std::string* opened = nullptr);

// Saves both tables (everything: texts, headers, size and layout) to the
// pair as it is on disk (pairOnDisk), so saving the pair that was opened
// replaces both of its files whatever the case of their endings. Both new
// files are written completely before either old one is replaced, and a
// failure part way puts the old pair back, so a failed save never leaves a
// new file beside an old one. A file the user may not write is not replaced.
// `written`, when given, receives the path of the pattern file written.
bool save(const CellTable& patternTable, const CellTable& segmentTable, const std::string& chosen,
          std::string* error = nullptr, std::string* written = nullptr);

}  // namespace zq::PatternFiles
