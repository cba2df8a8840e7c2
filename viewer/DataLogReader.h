// Reading a data log file into the sample store. A pure function of the
// file's bytes: the viewer's window calls it, tests and benchmarks too.
//
// A line ends at LF, CR LF or a lone CR (the last line needs no ending). It
// is split at every TAB; it is a sample only when it has exactly five fields:
// date, time, SV, PV, MV. The label is the date field and the time field,
// each without leading blanks, joined by one blank. The three values are
// read as the plain number reader does (common/Numbers readNumber: blanks
// ignored, "." the only decimal point, reading stops at the first character
// that cannot continue the number, no number reads 0). A value of 1E+308, or
// one beyond the double range (1E+400), is stored as the hidden value 1E+108.
// Samples stay in file order; first/last are the smallest and the largest
// label in text order.
//
// The reader splits a large file into stretches of whole lines, several per
// worker thread, that the workers take in turn and read side by side (joined
// before it returns; nothing else runs on them), each going through a
// stretch in blocks. It parses the canonical
// line ("YYYY-MM-DD<TAB>HH:MM:SS<TAB>num<TAB>num<TAB>num" with plain decimal
// numbers) directly, falling back to the general rules above for any other.
#pragma once

#include <string>
#include <string_view>

#include "SampleStore.h"

namespace zq {

// Reads the file at `path`. A file that cannot be opened or read yields no
// samples (what was read before a read error is kept).
SampleColumns readDataLog(const std::string& path);

// The same over bytes in memory. Large inputs are read by several workers,
// each over a stretch of whole lines, joined in file order; `workers` 0
// picks their number by size and cores (tests set it).
SampleColumns parseDataLog(std::string_view bytes, unsigned workers = 0);

// One value field as the reader stores it (the general rule, hidden values
// included).
double readSampleValue(std::string_view field);

}  // namespace zq
