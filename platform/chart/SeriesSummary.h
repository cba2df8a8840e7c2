// A min/max summary of a series whose point i sits at X = i, so that a chart
// of millions of points zooms and scrolls without going over its points.
//
// Level 0 holds one block per 64 points, each level above one per 8 blocks
// of the level below; a block whose points are all visible keeps their
// smallest and largest value, other blocks whether all their points are
// hidden or only some. Decimating a range reads
// whole blocks where a block lies inside one pixel column and is all visible
// or all hidden, and points only at the columns' edges and inside blocks
// that mix both, so its cost follows the plot width, not the point count.
// The runs it gives are exactly those of decimate() over the same points.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ChartModel.h"

namespace zq {

class SeriesSummary {
public:
    // Summarises y[0..n). Large series are summarised by several threads
    // (joined before it returns).
    void build(const double* y, std::size_t n);
    void clear();

    std::size_t size() const { return n_; }
    // Visible points: their smallest and largest value, the first and the
    // last visible position. Meaningless while anyVisible() is false.
    bool anyVisible() const { return any_; }
    double yMin() const { return yMin_; }
    double yMax() const { return yMax_; }
    std::size_t firstVisible() const { return first_; }
    std::size_t lastVisible() const { return last_; }

    // The runs of decimate(y, nullptr, size(), xRange, width), from the
    // same `y` that was summarised.
    std::vector<ColumnRun> decimate(const double* y, AxisRange xRange, int width) const;

    std::size_t memoryBytes() const;

private:
    // The smallest and largest value of a block whose points are all
    // visible; min above max when all are hidden; min NaN when it has both.
    struct Block {
        double min = 0, max = 0;
        bool allVisible() const { return min <= max; }
        bool allHidden() const { return min > max; }
    };
    std::vector<std::vector<Block>> levels_;
    std::size_t n_ = 0;
    bool any_ = false;
    double yMin_ = 0, yMax_ = 0;
    std::size_t first_ = 0, last_ = 0;
};

}  // namespace zq
