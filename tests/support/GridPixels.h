// Whether a grid cell's text can be seen: the cell as its view draws it,
// inside its borders, holds pixels that stand out from the cell's back colour.
#pragma once

#include <cstdlib>

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QPixmap>

#include "GridView.h"

namespace zq::test {

// Pixels of cell (col, row) whose lightness differs from `back`'s by more
// than `minDiff`; -1 when the cell is not on screen.
inline int contrastingPixels(GridView& grid, int col, int row, const QColor& back, int minDiff = 96) {
    grid.refreshNow();
    QCoreApplication::processEvents();
    const QRect cell = grid.cellRect(col, row);
    if (cell.width() < 6 || cell.height() < 6) return -1;
    const QImage img = grid.grab(cell.adjusted(2, 2, -2, -2)).toImage();
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (std::abs(img.pixelColor(x, y).lightness() - back.lightness()) > minDiff) ++n;
    return n;
}

}  // namespace zq::test
