#include "SeriesSummary.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <thread>

namespace zq {

namespace {

constexpr int kLevel0Shift = 6;  // 64 points a level-0 block
constexpr int kFanShift = 3;     // 8 blocks of a level make one of the next
constexpr std::size_t kParallelFrom = std::size_t(1) << 20;
constexpr unsigned kMaxThreads = 8;

// Builds the runs point by point or block by block, as decimate() does. The
// run in progress notes where its last point is and reads that value only
// when the run is done: whole blocks then cost no reads of their points.
struct RunBuilder {
    std::vector<ColumnRun>& runs;
    const double* y;
    ColumnRun cur{};
    std::size_t last = 0;      // the last point of cur
    bool have = false;         // cur holds a run in progress
    bool prevVisible = false;  // the point before was drawn

    void finish()
    {
        if (have) {
            cur.xLast = static_cast<double>(last);
            cur.yLast = y[last];
            runs.push_back(cur);
            have = false;
        }
    }
    void hidden()
    {
        finish();
        prevVisible = false;
    }
    void point(std::size_t i, int col)
    {
        const double v = y[i];
        if (isHiddenValue(v)) {
            hidden();
            return;
        }
        if (have && col == cur.col) {
            cur.yMin = std::min(cur.yMin, v);
            cur.yMax = std::max(cur.yMax, v);
        } else {
            finish();
            const double x = static_cast<double>(i);
            cur = ColumnRun{col, x, x, v, v, v, v, prevVisible};
            have = true;
        }
        last = i;
        prevVisible = true;
    }
    // Points a..b-1, all visible, with their smallest and largest value.
    void visibleBlock(std::size_t a, std::size_t b, double lo, double hi, int col)
    {
        if (!(have && col == cur.col))
            point(a, col);
        cur.yMin = std::min(cur.yMin, lo);
        cur.yMax = std::max(cur.yMax, hi);
        last = b - 1;
        prevVisible = true;
    }
    // Points a..b-1 one by one, at the cost of one pass when all are visible.
    void stretch(std::size_t a, std::size_t b, int col)
    {
        // Four lanes, so that no comparison waits for the one before.
        double lo[4] = {y[a], y[a], y[a], y[a]}, hi[4] = {y[a], y[a], y[a], y[a]};
        bool hiddenSeen = false;
        std::size_t i = a;
        for (; i + 4 <= b; i += 4)
            for (int k = 0; k < 4; ++k) {
                const double v = y[i + k];
                hiddenSeen |= (v == kHiddenPoint) | !(v - v == 0);  // also infinite or NaN
                lo[k] = v < lo[k] ? v : lo[k];
                hi[k] = v > hi[k] ? v : hi[k];
            }
        for (; i < b; ++i) {
            const double v = y[i];
            hiddenSeen |= (v == kHiddenPoint) | !(v - v == 0);
            lo[0] = v < lo[0] ? v : lo[0];
            hi[0] = v > hi[0] ? v : hi[0];
        }
        if (!hiddenSeen) {
            const double l = std::min(std::min(lo[0], lo[1]), std::min(lo[2], lo[3]));
            const double h = std::max(std::max(hi[0], hi[1]), std::max(hi[2], hi[3]));
            visibleBlock(a, b, l, h, col);
            return;
        }
        for (std::size_t j = a; j < b; ++j)
            point(j, col);
    }
};

}  // namespace

void SeriesSummary::clear()
{
    std::vector<std::vector<Block>>().swap(levels_);
    n_ = 0;
    any_ = false;
}

void SeriesSummary::build(const double* y, std::size_t n)
{
    clear();
    n_ = n;
    constexpr double inf = std::numeric_limits<double>::infinity();
    const std::size_t size0 = std::size_t(1) << kLevel0Shift;
    const std::size_t blocks0 = n >> kLevel0Shift;
    levels_.emplace_back(blocks0);
    Block* out = levels_[0].data();
    // The extents of one part of the points.
    struct Part {
        bool any = false;
        double lo = inf, hi = -inf;
        std::size_t first = 0, last = 0;
    };
    auto scan = [&](std::size_t from, std::size_t to, Part& part) {
        for (std::size_t b = from; b < to; ++b) {
            const double* p = y + b * size0;
            double lo = inf, hi = -inf;
            std::size_t visible = 0;
            for (std::size_t k = 0; k < size0; ++k) {
                const double v = p[k];
                if (!isHiddenValue(v)) {
                    lo = std::min(lo, v);
                    hi = std::max(hi, v);
                    ++visible;
                }
            }
            if (visible == 0) {
                out[b] = Block{inf, -inf};
                continue;
            }
            out[b] = visible == size0 ? Block{lo, hi} : Block{std::numeric_limits<double>::quiet_NaN(), 0};
            std::size_t f = b * size0, l = f + size0 - 1;
            while (isHiddenValue(y[f]))
                ++f;
            while (isHiddenValue(y[l]))
                --l;
            if (!part.any)
                part.first = f;
            part.any = true;
            part.last = l;
            part.lo = std::min(part.lo, lo);
            part.hi = std::max(part.hi, hi);
        }
    };
    unsigned threads = 1;
    if (n >= kParallelFrom)
        threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads);
    std::vector<Part> parts(threads + 1);
    const std::size_t per = (blocks0 + threads - 1) / threads;
    {
        std::vector<std::thread> workers;
        for (unsigned t = 1; t < threads; ++t) {
            const std::size_t from = std::min(blocks0, per * t), to = std::min(blocks0, per * (t + 1));
            workers.emplace_back(scan, from, to, std::ref(parts[t]));
        }
        scan(0, std::min(blocks0, per), parts[0]);
        for (std::thread& w : workers)
            w.join();
    }
    // The points after the last whole block.
    Part& tail = parts[threads];
    for (std::size_t i = blocks0 * size0; i < n; ++i) {
        if (isHiddenValue(y[i]))
            continue;
        if (!tail.any)
            tail.first = i;
        tail.any = true;
        tail.last = i;
        tail.lo = std::min(tail.lo, y[i]);
        tail.hi = std::max(tail.hi, y[i]);
    }
    for (const Part& part : parts) {
        if (!part.any)
            continue;
        if (!any_)
            first_ = part.first;
        yMin_ = any_ ? std::min(yMin_, part.lo) : part.lo;
        yMax_ = any_ ? std::max(yMax_, part.hi) : part.hi;
        last_ = part.last;
        any_ = true;
    }
    // Upper levels from whole groups of the level below.
    for (;;) {
        const std::vector<Block>& below = levels_.back();
        const std::size_t count = below.size() >> kFanShift;
        if (count == 0)
            break;
        std::vector<Block> level(count);
        for (std::size_t b = 0; b < count; ++b) {
            Block s{inf, -inf};
            int visibleAll = 0, hiddenAll = 0;
            for (std::size_t k = b << kFanShift; k < ((b + 1) << kFanShift); ++k) {
                const Block& c = below[k];
                if (c.allHidden()) {
                    ++hiddenAll;
                } else if (c.allVisible()) {
                    ++visibleAll;
                    s.min = std::min(s.min, c.min);
                    s.max = std::max(s.max, c.max);
                }
            }
            const int fan = 1 << kFanShift;
            if (hiddenAll == fan)
                s = Block{inf, -inf};
            else if (visibleAll != fan)
                s = Block{std::numeric_limits<double>::quiet_NaN(), 0};
            level[b] = s;
        }
        levels_.push_back(std::move(level));
    }
}

std::vector<ColumnRun> SeriesSummary::decimate(const double* y, AxisRange xRange, int width) const
{
    std::vector<ColumnRun> runs;
    const ColumnMap map = columnMap(xRange, width);
    RunBuilder rb{runs, y};
    const int top = static_cast<int>(levels_.size()) - 1;
    // The columns and where each ends: estimated from the mapping, then set
    // exactly by the mapping itself.
    struct Column {
        int col;
        std::size_t end;
    };
    std::vector<Column> columns;
    for (std::size_t p = 0; p < n_;) {
        const int col = map(static_cast<double>(p));
        std::size_t e = n_;
        if (col < map.width && map.scale > 0) {
            const double edge = map.min + (col + 0.5) / map.scale;
            e = edge <= static_cast<double>(p + 1) ? p + 1
                : edge >= static_cast<double>(n_) ? n_
                                                  : static_cast<std::size_t>(edge);
            while (e > p + 1 && map(static_cast<double>(e - 1)) != col)
                --e;
            while (e < n_ && map(static_cast<double>(e)) == col)
                ++e;
        }
        columns.push_back({col, e});
        p = e;
    }
    // The points read one by one lie at the columns' edges; they are asked
    // for a few columns ahead, so that their reads from memory overlap.
    constexpr std::size_t kAhead = 8;
    const std::size_t size0 = std::size_t(1) << kLevel0Shift;
    const auto prefetchEdges = [&](std::size_t k) {
        const std::size_t a = k == 0 ? 0 : columns[k - 1].end, e = columns[k].end;
        for (std::size_t line = 0; line < 4; ++line) {
            __builtin_prefetch(y + std::min(a + line * 8, n_ - 1));
            __builtin_prefetch(y + std::min(((e - 1) & ~(size0 - 1)) + line * 8, n_ - 1));
        }
    };
    for (std::size_t k = 0; k < std::min(kAhead, columns.size()); ++k)
        prefetchEdges(k);
    std::size_t p = 0;
    for (std::size_t k = 0; k < columns.size(); ++k) {
        if (k + kAhead < columns.size())
            prefetchEdges(k + kAhead);
        const int col = columns[k].col;
        const std::size_t e = columns[k].end;
        // Points p..e-1: the largest whole block that starts here and is
        // all visible or all hidden, else the points up to the next block.
        while (p < e) {
            bool used = false;
            for (int l = top; l >= 0 && !used; --l) {
                const int shift = kLevel0Shift + l * kFanShift;
                const std::size_t size = std::size_t(1) << shift;
                if ((p & (size - 1)) != 0 || p + size > e)
                    continue;
                const Block& blk = levels_[static_cast<std::size_t>(l)][p >> shift];
                if (blk.allVisible())
                    rb.visibleBlock(p, p + size, blk.min, blk.max, col);
                else if (blk.allHidden())
                    rb.hidden();
                else
                    continue;  // mixed: a smaller block or the points
                p += size;
                used = true;
            }
            if (!used) {
                const std::size_t q = std::min(e, (p | (size0 - 1)) + 1);
                rb.stretch(p, q, col);
                p = q;
            }
        }
    }
    rb.finish();
    return runs;
}

std::size_t SeriesSummary::memoryBytes() const
{
    std::size_t bytes = 0;
    for (const auto& l : levels_)
        bytes += l.capacity() * sizeof(Block);
    return bytes;
}

}  // namespace zq
