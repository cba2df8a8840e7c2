// Grid files: a CellTable saved to and loaded from a self-describing UTF-8
// text file (format in docs/grid-file-format.md). A load checks the whole
// file before it touches the table: a file of another table, of another
// column count, cut short or not a grid file changes nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CellTable.h"

namespace zq::GridFile {

// Writes the table atomically (temporary file beside `path`, then rename).
// dataOnly saves the texts alone; otherwise colours, kinds, alignment, font
// sizes, hints, drop-down items, spans, sizes and hidden rows/columns too.
bool save(const CellTable& table, const std::string& path, bool dataOnly,
          std::string* error = nullptr);

// Replaces the table's contents with the file's. A data-only file sets the
// row count and the texts and keeps the looks; a full file replaces
// everything. On failure the table is left exactly as it was.
bool load(CellTable& table, const std::string& path, std::string* error = nullptr);

// The file's bytes for a table, and the same check-then-apply on bytes.
std::string serialize(const CellTable& table, bool dataOnly);
std::vector<std::string> serializeLines(const CellTable& table, bool dataOnly);  // without line endings
bool parseInto(CellTable& table, std::string_view bytes, std::string* error = nullptr);

// Text escaping of cell texts: backslash, tab, CR, LF, other control bytes
// and bytes that are not UTF-8 become backslash sequences.
std::string escape(std::string_view text);
std::optional<std::string> unescape(std::string_view field);

}  // namespace zq::GridFile
