// The multi-monitoring tiles' logic as pure functions: where tile k lies in
// sprdList, which tile a clicked cell belongs to, what a MonitorTable row
// shows in its tile, and the colour file CFG/MultiColor.CFG.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "CellTable.h"

namespace zq {

class mdlZQ540;

inline constexpr const char* kMultiColorName = "MultiColor.CFG";

constexpr int kTileGridCols = 9;  // 1..4 left tiles, 5 gap, 6..9 right tiles
constexpr int kTileGapCol = 5;
constexpr int kTileCols = 4;
constexpr int kTileRows = 3;
constexpr Color kTileFillerGrey = 0x00808080;  // RGB 128,128,128

// Grid rows for n tiles: ceil(n / 2) x 4 - 1 (0 for none).
int TileGridRows(int n);

// Top-left cell of tile k (k = 1..): column c0 + 1, row r0, where
// c0 = ((k - 1) mod 2) x 5 and r0 = ((k - 1) div 2) x 4 + 1.
struct TileCell {
    int col, row;
    bool operator==(const TileCell&) const = default;
};
TileCell TileTopLeft(int k);
// The top-left cell of the tile a click on (col, row) counts for: the gap
// column counts for the left tile, a separator row for the tiles above it.
TileCell TileTopLeftOfClick(int col, int row);
// The tile number of a tile's top-left cell.
int TileNumberOf(TileCell topLeft);

// What tile k shows of its MonitorTable row. The values come only from a
// row that was read (RowRead, as the multi control grid decides it); nothing
// leaves the value cells as they were. Numbers carry the system's decimal
// separator, never a group separator.
struct TileView {
    QString addr, status;
    std::optional<QString> pv, mv, sv;
};
TileView DecodeTile(const mdlZQ540& m, int row);

// ---- CFG/MultiColor.CFG -------------------------------------------------------------

struct TileColors {
    Color back = kWhite;
    Color fore = kBlack;
    bool operator==(const TileColors&) const = default;
};
// One entry per line: the colours of that tile, or nothing for a line that is
// not "back,fore" with two whole numbers of 32 bits (that tile keeps its
// colours; the lines after it are still read).
std::vector<std::optional<TileColors>> ParseMultiColor(const std::vector<std::string>& lines);
// One line per tile: back and fore colour as signed decimal integers.
std::vector<std::string> MultiColorLines(const std::vector<TileColors>& tiles);

}  // namespace zq
