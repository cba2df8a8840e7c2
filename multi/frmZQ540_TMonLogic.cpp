/*
 * Converts between tile numbers and grid cells, turns a monitor row into the texts of its tile,
 * and reads and writes the lines of the colour file. Nothing here keeps state or touches a widget:
 * the window passes in cells and lines and applies the results itself.
 */
#include "frmZQ540_TMonLogic.h"

#include <array>
#include <charconv>
#include <cstdint>

#include "Numbers.h"
#include "PanelLogic.h"
#include "mdlZQ540.h"

namespace zq {

namespace {

// Division that rounds toward minus infinity, so that a click left of or
// above the first cell still counts for the first tile.
int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Indexed by the number of decimals, 0..3, without a check. Callers must pass a clamped value, as
// DecodeTile does.
constexpr std::array<double, 4> kPow10 = {1.0, 10.0, 100.0, 1000.0};

// A cell of "1234" with dp = 1 is shown as 123.4, with the system's decimal separator.
QString scaledLocale(const std::string& cell, int dp) {
    return formatLocale(static_cast<double>(WholeNumber(cell)) / kPow10[static_cast<std::size_t>(dp)], dp);
}

// A whole number of 32 bits (signed or unsigned), blanks around it allowed.
std::optional<Color> colorField(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    // from_chars takes a minus sign but no plus sign.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The end check refuses trailing characters, as in "12x"; ec covers text without digits and
    // numbers beyond 64 bits.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    // Both spellings of a 32-bit value are taken: -1 and 4294967295 give the same colour.
    if (v < INT32_MIN || v > static_cast<std::int64_t>(UINT32_MAX)) return std::nullopt;
    return static_cast<Color>(static_cast<std::uint32_t>(v));
}

}  // namespace

// Two tiles share a band of 4 rows, and the last band needs no separator: n = 5 gives 3 x 4 - 1 =
// 11.
int TileGridRows(int n) { return n <= 0 ? 0 : (n + 1) / 2 * 4 - 1; }

// Tile 4 gives column 1 x 5 + 1 = 6 and row 1 x 4 + 1 = 5.
TileCell TileTopLeft(int k) {
    return TileCell{(k - 1) % 2 * (kTileCols + 1) + 1, (k - 1) / 2 * (kTileRows + 1) + 1};
}

// Columns past the right tile count for it, but rows have no upper limit, as the tile count is not
// known here.
TileCell TileTopLeftOfClick(int col, int row) {
    int c = floorDiv(col - 1, kTileCols + 1);
    int r = floorDiv(row - 1, kTileRows + 1);
    if (c < 0) c = 0;
    if (c > 1) c = 1;
    if (r < 0) r = 0;
    return TileCell{c * (kTileCols + 1) + 1, r * (kTileRows + 1) + 1};
}

// Undoes TileTopLeft: (6, 5) gives 4 / 4 x 2 + 2 = 4.
int TileNumberOf(TileCell t) { return (t.row - 1) / (kTileRows + 1) * 2 + (t.col > kTileGapCol ? 2 : 1); }

TileView DecodeTile(const mdlZQ540& m, int row) {
    auto cell = [&](int col) -> const std::string& { return m.MonitorTable.text(col, row); };
    TileView v;
    v.addr = QString::number(WholeNumber(cell(MonCol::Addr)));
    v.status = QString::fromStdString(cell(MonCol::Status));
    if (!RowRead(m, row)) return v;
    const int dp = ClampDecPoint(WholeNumber(cell(MonCol::DPP)));
    v.pv = scaledLocale(cell(MonCol::NPV), dp);
    // MV has one decimal whatever the meter's decimal point; PV and SV follow DPP.
    v.mv = scaledLocale(cell(MonCol::MVOUT), 1);
    v.sv = scaledLocale(cell(MonCol::NSV), dp);
    return v;
}

std::vector<std::optional<TileColors>> ParseMultiColor(const std::vector<std::string>& lines) {
    std::vector<std::optional<TileColors>> out;
    out.reserve(lines.size());
    for (const std::string& line : lines) {
        const std::string_view l(line);
        const std::size_t comma = l.find(',');
        if (comma == std::string_view::npos) {
            // A bad line still takes its place, or the colours after it would move to the wrong
            // tiles.
            out.emplace_back();
            continue;
        }
        // Fields after the second are ignored.
        std::string_view second = l.substr(comma + 1);
        second = second.substr(0, second.find(','));
        const std::optional<Color> back = colorField(l.substr(0, comma));
        const std::optional<Color> fore = colorField(second);
        if (back && fore) out.push_back(TileColors{*back, *fore});
        else out.emplace_back();
    }
    return out;
}

// The cast to signed writes 0xFFFFFFFF as "-1", which colorField reads back to the same bits.
std::vector<std::string> MultiColorLines(const std::vector<TileColors>& tiles) {
    std::vector<std::string> lines;
    lines.reserve(tiles.size());
    for (const TileColors& t : tiles)
        lines.push_back(std::to_string(static_cast<std::int32_t>(t.back)) + "," +
                        std::to_string(static_cast<std::int32_t>(t.fore)));
    return lines;
}

}  // namespace zq
