// Grid file reader under arbitrary bytes: it must never crash, and whatever it
// accepts must save and load back to the same file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "GridFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);

    auto back = zq::GridFile::unescape(zq::GridFile::escape(bytes));
    if (!back || *back != bytes) std::abort();

    // The seeds name this table and column count, so mutations get past the
    // identity checks into the records.
    zq::CellTable table("sprdPTN", 4, 3);
    table.setText(1, 1, "before");
    if (!zq::GridFile::parseInto(table, bytes)) {
        if (table.text(1, 1) != "before" || table.maxRows() != 3) std::abort();  // refused: unchanged
        return 0;
    }
    for (bool dataOnly : {false, true}) {
        std::string saved = zq::GridFile::serialize(table, dataOnly);
        zq::CellTable again("sprdPTN", 4, 0);
        if (!zq::GridFile::parseInto(again, saved)) std::abort();
        if (zq::GridFile::serialize(again, dataOnly) != saved) std::abort();
    }
    return 0;
}
