// Text files of the programs: UTF-8; readers accept CR LF, LF and a last line
// without an ending; writers write CR LF. Whole-file writes are atomic.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zq {

// The lines of a file without their endings; nothing when it cannot be read.
std::optional<std::vector<std::string>> readLines(const std::string& path);

// Writes every line followed by CR LF into a temporary file beside `path`,
// flushes it and renames it over `path`. On failure the old file is left
// whole, the temporary is removed and `error` says why. An existing file that
// the process may not write, or whose mode grants nobody write access, is
// refused and left as it is.
bool writeLinesAtomic(const std::string& path, const std::vector<std::string>& lines,
                      std::string* error = nullptr);

// Appends `line` plus CR LF in one write, creating the file when missing.
// A write that stops part-way is followed by one for the rest, whose failure
// gives the reason (a full disk: "No space left on device"; the file size
// limit: "File too large"); a line that cannot be finished is undone (the
// file is cut back to its old size), so no partial line is left for the next
// append to join. A file whose mode grants nobody write access is refused
// (the superuser too) and left as it is.
bool appendLine(const std::string& path, std::string_view line, std::string* error = nullptr);

}  // namespace zq
