/*
 * Holds the chart's data and settings and computes from them the axis ranges, ticks, pixel
 * positions and per-column runs for drawing. Bulk data goes in between openData and closeData, or
 * at once through setSeriesColumns; value setters hold back their notification while their block
 * is open, and changes reach the owner through notify(). Each series has a version that touch()
 * raises, and the cached extents, summaries and runs are rebuilt when it no longer matches theirs.
 * Const readers refill these caches too, so the model is for one thread at a time.
 */
#include "ChartModel.h"

#include <algorithm>
#include <limits>
#include <thread>

#include "SeriesSummary.h"

namespace zq {

namespace {

// A range usable for mapping: max above min, finite span.
AxisRange mappable(AxisRange r)
{
    // Written with a negation so that a NaN limit also takes this branch. An empty range 5..5
    // becomes 5..6 and a reversed one 10..0 becomes 10..11, so callers can divide by the span.
    if (!(r.max > r.min) || !std::isfinite(r.max - r.min))
        return {r.min, r.min + 1};
    return r;
}

const std::string kEmpty;

// Series with fewer points decimate straight from their points.
constexpr std::size_t kSummaryFrom = std::size_t(1) << 16;
// Series with more points have their runs for a new view built side by side.
constexpr std::size_t kParallelRunsFrom = std::size_t(1) << 20;

}  // namespace

// ---------------------------------------------------------------------------
// Pure functions

namespace {

// Limits and a span too wide for a double (say -1E+308..1E+308) are mapped
// at half scale, so the picture stays linear instead of collapsing.
bool halfScale(AxisRange r)
{
    // Each limit is finite here but their difference overflows, which is the one case where
    // halving both first helps.
    return r.max > r.min && std::isfinite(r.min) && std::isfinite(r.max) && !std::isfinite(r.max - r.min);
}

}  // namespace

// Maps the range onto the first to the last pixel of the area, both included, without clamping:
// values outside the range give pixels outside the area. With left 10 and width 101, the value 25
// of 0..100 gives f = 0.25 and pixel 35.
double valueToPixel(ChartAxis axis, double value, AxisRange range, const PlotArea& area)
{
    double f;
    if (halfScale(range)) {
        f = (value * 0.5 - range.min * 0.5) / (range.max * 0.5 - range.min * 0.5);
    } else {
        const AxisRange r = mappable(range);
        f = (value - r.min) / (r.max - r.min);
    }
    if (axis == ChartAxis::X)
        return area.left + f * (std::max(area.width, 1) - 1);
    // Pixels count downwards while values grow upwards, hence 1 - f: with top 0 and height 101,
    // the value 25 of 0..100 lies at pixel 75.
    return area.top + (std::max(area.height, 1) - 1) * (1.0 - f);
}

// The inverse of valueToPixel over the same span of size - 1. An area one pixel wide or high has
// no span to divide by, and the answer is then the lower limit.
double pixelToValue(ChartAxis axis, double pixel, AxisRange range, const PlotArea& area)
{
    const AxisRange r = mappable(range);
    double f;
    if (axis == ChartAxis::X) {
        const int span = std::max(area.width, 1) - 1;
        f = span > 0 ? (pixel - area.left) / span : 0.0;
    } else {
        const int span = std::max(area.height, 1) - 1;
        f = span > 0 ? 1.0 - (pixel - area.top) / span : 0.0;
    }
    if (halfScale(range))
        return 2 * (range.min * 0.5 + f * (range.max * 0.5 - range.min * 0.5));
    return r.min + f * (r.max - r.min);
}

double niceStep(double span, int ticks)
{
    if (!(span > 0) || !std::isfinite(span))
        return 0;
    const double raw = span / std::max(ticks, 1);
    const double mag = std::pow(10.0, std::floor(std::log10(raw)));
    // For a tiny span the power of ten can underflow to 0, and the division below would not be
    // finite.
    if (!(mag > 0) || !std::isfinite(mag))
        return 0;
    const double norm = raw / mag;
    const double nice = norm <= 1 ? 1 : norm <= 2 ? 2 : norm <= 5 ? 5 : 10;
    return nice * mag;
}

// Widens the limits outwards to whole steps, so the data stay inside: 3..97 has step 20 and
// becomes 0..100. Limits in the wrong order are swapped first.
AxisRange niceRange(double lo, double hi)
{
    if (lo > hi)
        std::swap(lo, hi);
    if (lo == hi) {
        // A single value needs some room around it: 50 is widened to 45..55 and then rounded to
        // 44..56, while 0 becomes -1..1.
        const double d = lo == 0 ? 1 : std::fabs(lo) * 0.1;
        lo -= d;
        hi += d;
    }
    const double step = niceStep(hi - lo, 5);
    if (!(step > 0))
        return {lo, hi};
    const double a = std::floor(lo / step) * step;
    const double b = std::ceil(hi / step) * step;
    // Rounding out can overflow near the largest doubles; the unrounded limits serve then.
    if (!std::isfinite(a) || !std::isfinite(b) || !(b > a))
        return {lo, hi};
    return {a, b};
}

// Finds how many decimals the tick step needs, and returns at least `decimals` within 0..15. For a
// step of 0.05 the loop tries 0.05, 0.5 and 5, and stops at 2 decimals.
int tickLabelDecimals(AxisRange range, int ticks, int decimals)
{
    const AxisRange r = mappable(range);
    const double step = niceStep(r.max - r.min, ticks);
    // Matches the limit in axisTicks, which in this case returns the bare limits, so there is no
    // step for the decimals to follow.
    if (!(step > 0) || (r.max - r.min) / step > 200)
        return decimals;
    int need = 0;
    // The tolerance is relative to the scaled step, because a product such as 0.05 * 100 need not
    // come out as an exact whole number.
    while (need < 15 && std::fabs(step * std::pow(10.0, need) - std::round(step * std::pow(10.0, need))) >
                            1e-6 * step * std::pow(10.0, need))
        ++need;
    return std::clamp(std::max(decimals, need), 0, 15);
}

// Returns the multiples of the step that lie in the range, in rising order: 3..17 with 5 ticks has
// step 5 and gives 5, 10, 15. A minStep above zero raises a finer step to that size; when it is
// wider than the range, the list can be empty.
std::vector<double> axisTicks(AxisRange range, int ticks, double minStep)
{
    if (halfScale(range))
        return {range.min, range.min * 0.5 + range.max * 0.5, range.max};
    const AxisRange r = mappable(range);
    const double span = r.max - r.min;
    double step = niceStep(span, ticks);
    if (minStep > 0 && step > 0 && step < minStep * (1 - 1e-9))
        step = minStep;
    std::vector<double> out;
    if (!(step > 0) || span / step > 200) {
        out = {r.min, r.max};
        return out;
    }
    // The small allowance keeps a lower limit that is a tick itself but came out slightly above a
    // multiple of the step. The test against r.max below has the same allowance at the upper end.
    const double first = std::ceil(r.min / step - 1e-9) * step;
    for (int k = 0; k <= 200; ++k) {
        // Multiplied out from the first tick rather than added up, so rounding errors do not grow
        // along the axis.
        double v = first + k * step;
        if (v > r.max + step * 1e-9)
            break;
        // A tick meant to be zero can come out as a tiny remainder, which would show up in its
        // label.
        if (std::fabs(v) < step * 1e-9)
            v = 0;
        out.push_back(v);
    }
    return out;
}

ColumnMap columnMap(AxisRange xRange, int width)
{
    if (width < 1)
        width = 1;
    const AxisRange r = mappable(xRange);
    // The second value is columns per X unit, on the same size - 1 basis as valueToPixel: width
    // 101 over 0..50 gives 2, which puts 0 at column 0 and 50 at column 100.
    return ColumnMap{r.min, (width - 1) / (r.max - r.min), width - 0.5, width};
}

// Reduces the points to one run for each stretch of neighbouring visible points in the same pixel
// column, so drawing cost depends on the plot width rather than on n when X rises. Null x means
// that the index is the X value. If X goes back to an earlier column, a new run starts, so a
// column can occur more than once.
std::vector<ColumnRun> decimate(const double* y, const double* x, std::size_t n,
                                AxisRange xRange, int width)
{
    std::vector<ColumnRun> runs;
    const ColumnMap map = columnMap(xRange, width);

    ColumnRun cur;
    bool have = false;         // cur holds a run in progress
    bool prevVisible = false;  // the point before this one was drawn
    for (std::size_t i = 0; i < n; ++i) {
        const double yv = y[i];
        const double xv = x ? x[i] : static_cast<double>(i);
        // A hidden point ends the run, and the next run records that no visible point came before
        // it, which tells a gap from a connected line.
        if (isHiddenValue(yv) || isHiddenValue(xv)) {
            if (have) {
                runs.push_back(cur);
                have = false;
            }
            prevVisible = false;
            continue;
        }
        const int col = map(xv);
        // First, last, lowest and highest value are enough for a column: 1, 5, 2 leaves first 1,
        // last 2, minimum 1 and maximum 5.
        if (have && col == cur.col) {
            cur.xLast = xv;
            cur.yLast = yv;
            if (yv < cur.yMin)
                cur.yMin = yv;
            if (yv > cur.yMax)
                cur.yMax = yv;
        } else {
            if (have)
                runs.push_back(cur);
            cur = ColumnRun{col, xv, xv, yv, yv, yv, yv, prevVisible};
            have = true;
        }
        prevVisible = true;
    }
    if (have)
        runs.push_back(cur);
    return runs;
}

// ---------------------------------------------------------------------------
// ChartModel

ChartModel::ChartModel()
{
    // Red, green and blue lines as the three series' first colours.
    series_[0].color = 0x000000FF;
    // Red is the lowest byte of a colour and blue the third, so 0x00FF0000 is blue.
    series_[1].color = 0x00008000;
    series_[2].color = 0x00FF0000;
    constants_[kConstantX].color = 0x000000FF;
    constants_[kConstantY].color = 0x000000FF;
}

ChartModel::~ChartModel() = default;

void ChartModel::notify()
{
    changed();
}

// Has to follow each change of a series' values or X values: extents, summary and column runs
// compare this number and would otherwise keep serving old results. The index is not checked here.
void ChartModel::touch(int s)
{
    ++series_[s].version;
}

// Points that storage must hold now. With 100 points shown, a block opened for 500 raises it to
// 500 at once, while one opened for 50 leaves it at 100 until closeData makes 50 the point count.
std::size_t ChartModel::storageSize() const
{
    int n = pointCount_;
    for (int k = 0; k < 2; ++k)
        if (blocks_[k].open)
            n = std::max(n, blocks_[k].points);
    return static_cast<std::size_t>(n);
}

// Sizes every series' storage to what is shown and what open blocks need.
void ChartModel::fitStorage()
{
    const std::size_t n = storageSize();
    for (int s = 0; s < kMaxSeries; ++s) {
        Series& se = series_[s];
        const bool inUse = s < seriesCount_ ||
                           (blocks_[0].open && s < blocks_[0].series) ||
                           (blocks_[1].open && s < blocks_[1].series);
        if (!inUse) {
            if (!se.y.empty() || !se.x.empty() || se.sharedOwner) {
                // Swapping with an empty vector gives the memory back, which clear() would not do.
                se.sharedOwner.reset();
                std::vector<double>().swap(se.y);
                std::vector<double>().swap(se.x);
                se.hasX = false;
                touch(s);
            }
            continue;
        }
        if (ySize(se) != n) {
            // Shared values are read-only here, so the series needs its own copy before it can be
            // resized. Points added at the end start hidden.
            ownValues(se, n);
            se.y.resize(n, kHiddenPoint);
            touch(s);
        }
        if (se.hasX || (blocks_[1].open && s < blocks_[1].series)) {
            if (se.x.size() != n) {
                const std::size_t old = se.x.size();
                se.x.resize(n);
                // A point without an X value of its own stands at its index, as in xValue().
                for (std::size_t i = old; i < n; ++i)
                    se.x[i] = static_cast<double>(i);
                touch(s);
            }
        }
    }
    // Labels are cut but not grown here; setPointLabel extends the list when it needs to.
    if (labels_.size() > n) {
        labels_.resize(n);
        ++labelVersion_;
    }
}

// Starts a block: 0 to kMaxSeries series, at least 0 points. Nothing is notified, so the new state
// is announced by closeData. Opening a kind again simply starts its block afresh.
void ChartModel::openData(ChartData kind, int series, int points)
{
    const int k = static_cast<int>(kind);
    if (k < 0 || k > 2)
        return;
    Block& b = blocks_[k];
    b.open = true;
    b.series = std::clamp(series, 0, kMaxSeries);
    b.points = std::max(points, 0);
    if (kind == ChartData::Colors) {
        // Starts from the present colours, so series that are not written keep theirs when
        // closeData applies the list.
        pendingColors_.clear();
        for (int s = 0; s < b.series; ++s)
            pendingColors_.push_back(series_[s].color);
        return;
    }
    // Needs the block marked open with its sizes set, since storageSize() counts open blocks.
    fitStorage();
    // The block replaces the data of its series: what is not written stays hidden.
    for (int s = 0; s < b.series; ++s) {
        Series& se = series_[s];
        if (kind == ChartData::Values) {
            // The old values are about to be replaced, so the shared column is let go without
            // copying it first.
            if (se.sharedOwner) {
                se.sharedOwner.reset();
                se.y.assign(storageSize(), kHiddenPoint);
            } else {
                std::fill(se.y.begin(), se.y.end(), kHiddenPoint);
            }
        } else {
            for (std::size_t i = 0; i < se.x.size(); ++i)
                se.x[i] = static_cast<double>(i);
        }
        touch(s);
    }
}

// Makes the block the shown data. Either kind of point block sets the point count, so an X block
// of 80 points after a value block of 100 leaves 80; only a value block sets the series count.
// Closing a block that is not open does nothing.
void ChartModel::closeData(ChartData kind)
{
    const int k = static_cast<int>(kind);
    if (k < 0 || k > 2 || !blocks_[k].open)
        return;
    Block b = blocks_[k];
    // Cleared before fitStorage(), so that storage shrinks to the new point count instead of still
    // counting this block.
    blocks_[k].open = false;
    if (kind == ChartData::Colors) {
        for (std::size_t s = 0; s < pendingColors_.size() && s < series_.size(); ++s)
            series_[s].color = pendingColors_[s];
        pendingColors_.clear();
        notify();
        return;
    }
    if (kind == ChartData::XValues)
        for (int s = 0; s < b.series; ++s)
            series_[s].hasX = true;
    else
        seriesCount_ = b.series;
    pointCount_ = b.points;
    fitStorage();
    // The point count is not part of a series' version, yet the cached extents depend on it, so
    // each series gets a new version even if its storage stayed the same.
    for (int s = 0; s < kMaxSeries; ++s)
        touch(s);
    notify();
}

bool ChartModel::isDataOpen(ChartData kind) const
{
    const int k = static_cast<int>(kind);
    return k >= 0 && k <= 2 && blocks_[k].open;
}

void ChartModel::setValue(int s, int point, double y)
{
    if (!validSeries(s) || point < 0 || static_cast<std::size_t>(point) >= ySize(series_[s]))
        return;
    // A first write to a shared column turns it into a private copy, so the owner's data are not
    // altered.
    ownValues(series_[s], ySize(series_[s]));
    series_[s].y[point] = y;
    touch(s);
    if (!blocks_[0].open)
        notify();
}

double ChartModel::value(int s, int point) const
{
    if (!validSeries(s) || point < 0 || static_cast<std::size_t>(point) >= ySize(series_[s]))
        return kHiddenPoint;
    return yData(series_[s])[point];
}

void ChartModel::setXValue(int s, int point, double x)
{
    if (!validSeries(s) || point < 0 || static_cast<std::size_t>(point) >= ySize(series_[s]))
        return;
    Series& se = series_[s];
    // On the first X value the others get their index, so the points not yet written keep their
    // places.
    if (se.x.size() != ySize(se)) {
        const std::size_t old = se.x.size();
        se.x.resize(ySize(se));
        for (std::size_t i = old; i < se.x.size(); ++i)
            se.x[i] = static_cast<double>(i);
    }
    se.x[point] = x;
    // Within an X block the values become effective when closeData sets this flag; a single write
    // takes effect at once.
    if (!blocks_[1].open)
        se.hasX = true;
    touch(s);
    if (!blocks_[1].open)
        notify();
}

double ChartModel::xValue(int s, int point) const
{
    if (!validSeries(s) || point < 0)
        return static_cast<double>(point);
    const Series& se = series_[s];
    // Inside an open X block the values written so far can be read back, although hasX may not be
    // set yet.
    if (static_cast<std::size_t>(point) < se.x.size() && (se.hasX || blocks_[1].open))
        return se.x[point];
    return static_cast<double>(point);
}

bool ChartModel::hasXValues(int s) const
{
    return validSeries(s) && series_[s].hasX;
}

void ChartModel::setColorValue(int index, Color color)
{
    if (!blocks_[2].open || index < 0 || static_cast<std::size_t>(index) >= pendingColors_.size())
        return;
    pendingColors_[index] = color;
}

void ChartModel::setPointLabel(int point, std::string text)
{
    // The limit is the storage size, not the shown count, so labels can be written for points of a
    // block that is still open.
    if (point < 0 || static_cast<std::size_t>(point) >= storageSize())
        return;
    if (labels_.size() <= static_cast<std::size_t>(point))
        labels_.resize(point + 1);
    labels_[point] = std::move(text);
    ++labelVersion_;
    if (!blocks_[0].open && !blocks_[1].open)
        notify();
}

void ChartModel::setValues(int s, int firstPoint, const double* y, std::size_t n)
{
    if (!validSeries(s) || firstPoint < 0 || !y)
        return;
    // Done before the size check, because the check and the copy both work on the private vector.
    ownValues(series_[s], ySize(series_[s]));
    std::vector<double>& dst = series_[s].y;
    const std::size_t first = static_cast<std::size_t>(firstPoint);
    if (first >= dst.size())
        return;
    // Cuts what does not fit: with 100 stored points, 20 values from point 90 on write 10.
    n = std::min(n, dst.size() - first);
    std::copy(y, y + n, dst.begin() + static_cast<std::ptrdiff_t>(first));
    touch(s);
    if (!blocks_[0].open)
        notify();
}

void ChartModel::ownValues(Series& se, std::size_t keep)
{
    if (!se.sharedOwner)
        return;
    // The order matters: the copy is taken before the owner is released, since that release may
    // free the memory v points to.
    const double* v = yData(se);
    se.y.assign(v, v + std::min(keep, se.sharedCount));
    se.sharedOwner.reset();
}

// Replaces the values of all series at once, using each column in place where possible; columns
// beyond kMaxSeries are ignored. Points start at index `first` of each column. X values of series
// still in use stay until clearXValues().
void ChartModel::setSeriesColumns(const std::vector<SharedValues>& columns, std::size_t first, int points)
{
    const int count = static_cast<int>(std::min<std::size_t>(columns.size(), kMaxSeries));
    const std::size_t n = static_cast<std::size_t>(std::max(points, 0));
    for (int s = 0; s < count; ++s) {
        Series& se = series_[s];
        std::vector<double>().swap(se.y);
        se.sharedOwner.reset();
        const SharedValues& col = columns[static_cast<std::size_t>(s)];
        // Values the column has from `first` on: a size of 1000 with first 900 leaves 100, so a
        // request for 200 points takes the padded copy below.
        const std::size_t have = col.data && col.size > first ? col.size - first : 0;
        if (have >= n && col.owner) {
            // Keeping the owner keeps the memory behind sharedData alive for as long as the series
            // uses it.
            se.sharedOwner = col.owner;
            se.sharedData = col.data + first;
            se.sharedCount = n;
        } else {
            // A column too short for the points: a copy padded with hidden points.
            se.y.assign(n, kHiddenPoint);
            if (have)
                std::copy(col.data + first, col.data + first + std::min(have, n), se.y.begin());
        }
    }
    seriesCount_ = count;
    pointCount_ = static_cast<int>(n);
    fitStorage();
    for (int s = 0; s < kMaxSeries; ++s)
        touch(s);
    notify();
}

// While a source is set, labels come from it and the stored ones are ignored, though kept; an
// empty source brings them back.
void ChartModel::setLabelSource(LabelSource source)
{
    labelSource_ = std::move(source);
    ++labelVersion_;
    notify();
}

std::uint64_t ChartModel::contentVersion() const
{
    // Each counter only counts up in this code, so a change to a series' points or to the labels
    // alters the sum.
    std::uint64_t v = labelVersion_;
    for (const Series& se : series_)
        v += se.version;
    return v;
}

std::string ChartModel::pointLabelText(int point) const
{
    return pointLabel(point);
}

// With a label source the reference points to one shared buffer, which the next call overwrites;
// pointLabelText() returns a copy for callers that keep the text. Points out of range give an
// empty label.
const std::string& ChartModel::pointLabel(int point) const
{
    if (labelSource_) {
        if (point < 0 || point >= pointCount_)
            return kEmpty;
        labelScratch_ = labelSource_(point);
        return labelScratch_;
    }
    if (point < 0 || static_cast<std::size_t>(point) >= labels_.size())
        return kEmpty;
    return labels_[point];
}

bool ChartModel::hasPointLabels() const
{
    if (labelSource_)
        return pointCount_ > 0;
    return !labels_.empty();
}

int ChartModel::seriesCount() const { return seriesCount_; }
int ChartModel::pointCount() const { return pointCount_; }

// --- Scales -------------------------------------------------------------------

const ChartModel::Extents& ChartModel::extents(int s) const
{
    Extents& e = extents_[s];
    const Series& se = series_[s];
    // Extents depend on the series' own points, not on axis, visibility or zoom, so the version
    // alone decides whether they still hold.
    if (e.version == se.version)
        return e;
    e = Extents{};
    e.version = se.version;
    if (const SeriesSummary* sum = summary(s)) {
        if (sum->anyVisible()) {
            e.anyY = e.anyX = true;
            e.yMin = sum->yMin();
            e.yMax = sum->yMax();
            // A summary exists only for series without X values, where the index of a point is its
            // X value.
            e.xMin = static_cast<double>(sum->firstVisible());
            e.xMax = static_cast<double>(sum->lastVisible());
        }
        return e;
    }
    const std::size_t n = std::min<std::size_t>(pointCount_, ySize(se));
    const bool useX = se.hasX && se.x.size() >= n;
    const double* y = yData(se);
    // Starting from reversed infinities, the limits stay reversed when no point is visible, and
    // the test after the loop then leaves the result marked empty.
    double ylo = std::numeric_limits<double>::infinity(), yhi = -ylo;
    double xlo = ylo, xhi = -ylo;
    for (std::size_t i = 0; i < n; ++i) {
        const double yv = y[i];
        const double xv = useX ? se.x[i] : static_cast<double>(i);
        if (isHiddenValue(yv) || isHiddenValue(xv))
            continue;
        ylo = std::min(ylo, yv);
        yhi = std::max(yhi, yv);
        xlo = std::min(xlo, xv);
        xhi = std::max(xhi, xv);
    }
    if (ylo <= yhi) {
        e.anyY = e.anyX = true;
        e.yMin = ylo;
        e.yMax = yhi;
        e.xMin = xlo;
        e.xMax = xhi;
    }
    return e;
}

// The extent of the visible series' data on an axis. Without X values the X
// extent is the point slots 0..n-1, hidden or not.
bool ChartModel::dataExtent(ChartAxis axis, double& lo, double& hi) const
{
    bool any = false;
    // With no data the limits stay infinite and reversed, so callers must look at the returned
    // flag before using them.
    lo = std::numeric_limits<double>::infinity();
    hi = -lo;
    for (int s = 0; s < seriesCount_; ++s) {
        const Series& se = series_[s];
        if (!se.visible)
            continue;
        if (axis == ChartAxis::X && !se.hasX) {
            if (pointCount_ > 0) {
                lo = std::min(lo, 0.0);
                hi = std::max(hi, static_cast<double>(pointCount_ - 1));
                any = true;
            }
            continue;
        }
        // Skips series that belong to the other Y axis; for X, the series of both axes count.
        if (axis != ChartAxis::X && (axis == ChartAxis::Y2) != se.onY2)
            continue;
        const Extents& e = extents(s);
        if (!e.anyY)
            continue;
        if (axis == ChartAxis::X) {
            lo = std::min(lo, e.xMin);
            hi = std::max(hi, e.xMax);
        } else {
            lo = std::min(lo, e.yMin);
            hi = std::max(hi, e.yMax);
        }
        any = true;
    }
    return any;
}

AxisRange ChartModel::axisRange(ChartAxis axis) const
{
    // Zoom concerns the X axis alone; the Y ranges still come from all the data, not just the part
    // in view.
    if (axis == ChartAxis::X && zoomed_)
        return zoomRange_;
    return unzoomedRange(axis);
}

AxisRange ChartModel::fullXRange() const
{
    return unzoomedRange(ChartAxis::X);
}

bool ChartModel::zoomed() const { return zoomed_; }

void ChartModel::resetZoom()
{
    if (!zoomed_)
        return;
    zoomed_ = false;
    notify();
}

// Cuts the wish to the full axis: on 0..100, -20..30 becomes 0..30. A NaN limit or an empty
// remainder leaves the view as it is, and a range that covers the whole axis ends the zoom.
void ChartModel::zoomX(double lo, double hi)
{
    if (lo > hi)
        std::swap(lo, hi);
    const AxisRange full = unzoomedRange(ChartAxis::X);
    lo = std::max(lo, full.min);
    hi = std::min(hi, full.max);
    if (!(hi > lo) || !std::isfinite(hi - lo))
        return;
    if (lo <= full.min && hi >= full.max) {
        resetZoom();
        return;
    }
    zoomed_ = true;
    zoomRange_ = {lo, hi};
    notify();
}

// Moves the view by delta in axis units and keeps its width: on 0..100, the view 70..90 moved by
// 30 stops at 80..100.
void ChartModel::scrollX(double delta)
{
    if (!zoomed_ || !std::isfinite(delta))
        return;
    const AxisRange full = unzoomedRange(ChartAxis::X);
    const double span = zoomRange_.max - zoomRange_.min;
    double lo = zoomRange_.min + delta;
    // The inner max keeps the upper bound from falling below the lower one when the full axis has
    // become narrower than the view; std::clamp requires that order.
    lo = std::clamp(lo, full.min, std::max(full.min, full.max - span));
    zoomRange_ = {lo, lo + span};
    notify();
}

// Puts all series back on their indexes. Series that had no X values keep their version, so their
// caches stay valid.
void ChartModel::clearXValues()
{
    for (int s = 0; s < kMaxSeries; ++s) {
        Series& se = series_[s];
        if (!se.hasX && se.x.empty())
            continue;
        se.hasX = false;
        std::vector<double>().swap(se.x);
        touch(s);
    }
    notify();
}

// Chooses the range without zoom: fixed limits first, then fitted data, then the last stored range
// when there is nothing to fit.
AxisRange ChartModel::unzoomedRange(ChartAxis axis) const
{
    const Axis& a = axes_[static_cast<int>(axis)];
    if (axis != ChartAxis::X && a.fixed)
        return a.range;  // no need to look at the data
    double lo, hi;
    const bool any = dataExtent(axis, lo, hi);
    if (axis == ChartAxis::X) {
        if (a.fixed) {
            if (!any)
                return a.range;
            // A fixed X range is a minimum that data can widen: 10..20 with data over 0..50 gives
            // 0..50, while 0..100 stays. Fixed Y ranges were returned above as they are.
            return {std::min(a.range.min, lo), std::max(a.range.max, hi)};
        }
        if (!any)
            return a.range;
        // When no visible series has X values, the axis shows the point slots exactly, without
        // rounding to whole steps; a single point gives 0..1.
        bool categorical = true;
        for (int s = 0; s < seriesCount_; ++s)
            if (series_[s].visible && series_[s].hasX)
                categorical = false;
        if (categorical)
            return {lo, hi > lo ? hi : lo + 1};
        return niceRange(lo, hi);
    }
    if (a.fixed || !any)
        return a.range;
    return niceRange(lo, hi);
}

double ChartModel::axisMin(ChartAxis axis) const { return axisRange(axis).min; }
double ChartModel::axisMax(ChartAxis axis) const { return axisRange(axis).max; }

// Fixes both limits: on an axis that was fitted to 0..100, a minimum of 20 gives a fixed 20..100.
// A following setAxisMax finds the axis fixed and changes just the other limit. The order of the
// limits is not checked here; mappable() deals with it when drawing.
void ChartModel::setAxisMin(ChartAxis axis, double v)
{
    Axis& a = axes_[static_cast<int>(axis)];
    if (!a.fixed)
        a.range = unzoomedRange(axis);
    a.range.min = v;
    a.fixed = true;
    notify();
}

void ChartModel::setAxisMax(ChartAxis axis, double v)
{
    Axis& a = axes_[static_cast<int>(axis)];
    if (!a.fixed)
        a.range = unzoomedRange(axis);
    a.range.max = v;
    a.fixed = true;
    notify();
}

bool ChartModel::axisFixed(ChartAxis axis) const
{
    return axes_[static_cast<int>(axis)].fixed;
}

void ChartModel::releaseScale(ChartAxis axis)
{
    // The range itself stays stored and is used again when the axis has no data to fit.
    axes_[static_cast<int>(axis)].fixed = false;
    notify();
}

void ChartModel::adjustScale(ChartAxis axis)
{
    Axis& a = axes_[static_cast<int>(axis)];
    if (!a.fixed)
        a.range = unzoomedRange(axis);  // the fitted range also stays as the fallback
    notify();
}

// Frees the three axes from their fixed limits but leaves a zoom in place.
void ChartModel::autoScale()
{
    for (Axis& a : axes_)
        a.fixed = false;
    notify();
}

bool ChartModel::axisDecimalsFollowStep(ChartAxis axis) const
{
    return axes_[static_cast<int>(axis)].decimalsFollowStep;
}

void ChartModel::setAxisDecimalsFollowStep(ChartAxis axis, bool on)
{
    axes_[static_cast<int>(axis)].decimalsFollowStep = on;
    notify();
}

// With the switch on, the set decimals are a minimum that grows as the step gets finer: zoomed to
// 0..1 with 5 ticks, the step is 0.2 and needs one decimal.
int ChartModel::labelDecimals(ChartAxis axis, int ticks) const
{
    const Axis& a = axes_[static_cast<int>(axis)];
    return a.decimalsFollowStep ? tickLabelDecimals(axisRange(axis), ticks, a.decimals) : a.decimals;
}

std::vector<double> ChartModel::labelTicks(ChartAxis axis, int ticks) const
{
    const int decimals = labelDecimals(axis, ticks);
    // No tick step may be finer than the last decimal shown, or neighbouring labels would read the
    // same: 0..2 with 5 ticks has step 0.5, but with 0 decimals it is raised to 1, giving 0, 1, 2.
    return axisTicks(axisRange(axis), ticks, std::pow(10.0, -decimals));
}

int ChartModel::axisDecimals(ChartAxis axis) const
{
    return axes_[static_cast<int>(axis)].decimals;
}

void ChartModel::setAxisDecimals(ChartAxis axis, int decimals)
{
    axes_[static_cast<int>(axis)].decimals = std::clamp(decimals, 0, 15);
    notify();
}

const std::string& ChartModel::axisTitle(ChartAxis axis) const
{
    return axes_[static_cast<int>(axis)].title;
}

void ChartModel::setAxisTitle(ChartAxis axis, std::string title)
{
    axes_[static_cast<int>(axis)].title = std::move(title);
    notify();
}

int ChartModel::xLabelAngle() const { return xLabelAngle_; }

void ChartModel::setXLabelAngle(int degrees)
{
    xLabelAngle_ = degrees;
    notify();
}

// --- Series ---------------------------------------------------------------------

const std::string& ChartModel::legend(int s) const
{
    return validSeries(s) ? series_[s].legend : kEmpty;
}

void ChartModel::setLegend(int s, std::string text)
{
    if (!validSeries(s))
        return;
    series_[s].legend = std::move(text);
    notify();
}

bool ChartModel::onSecondAxis(int s) const
{
    return validSeries(s) && series_[s].onY2;
}

void ChartModel::setOnSecondAxis(int s, bool on)
{
    if (!validSeries(s))
        return;
    // No touch() is needed: the cached extents belong to the series, and dataExtent() sorts them
    // by axis each time.
    series_[s].onY2 = on;
    notify();
}

bool ChartModel::seriesVisible(int s) const
{
    return validSeries(s) && series_[s].visible;
}

void ChartModel::setSeriesVisible(int s, bool visible)
{
    if (!validSeries(s))
        return;
    // The values are unchanged, so the caches stay valid; dataExtent() leaves hidden series out
    // when it fits the axes.
    series_[s].visible = visible;
    notify();
}

Color ChartModel::seriesColor(int s) const
{
    return validSeries(s) ? series_[s].color : 0;
}

void ChartModel::setSeriesColor(int s, Color color)
{
    if (!validSeries(s))
        return;
    series_[s].color = color;
    notify();
}

// A series number out of range counts as being on the first Y axis.
ChartAxis ChartModel::seriesAxis(int s) const
{
    return onSecondAxis(s) ? ChartAxis::Y2 : ChartAxis::Y;
}

// --- Whole chart -------------------------------------------------------------------

Color ChartModel::backColor() const { return backColor_; }
void ChartModel::setBackColor(Color c) { backColor_ = c; notify(); }
Color ChartModel::innerColor() const { return innerColor_; }
void ChartModel::setInnerColor(Color c) { innerColor_ = c; notify(); }
const std::string& ChartModel::title() const { return title_; }
void ChartModel::setTitle(std::string text) { title_ = std::move(text); notify(); }
bool ChartModel::view3D() const { return view3D_; }
void ChartModel::setView3D(bool on) { view3D_ = on; notify(); }
bool ChartModel::scrollBar() const { return scrollBar_; }
void ChartModel::setScrollBar(bool on) { scrollBar_ = on; notify(); }
bool ChartModel::zoom() const { return zoom_; }
void ChartModel::setZoom(bool on)
{
    zoom_ = on;
    // Cleared directly instead of through resetZoom(), so that one notification covers both
    // changes.
    if (!on)
        zoomed_ = false;
    notify();
}
bool ChartModel::clustered() const { return clustered_; }
void ChartModel::setClustered(bool on) { clustered_ = on; notify(); }
int ChartModel::lineWidth() const { return lineWidth_; }
void ChartModel::setLineWidth(int w) { lineWidth_ = std::clamp(w, 1, 3); notify(); }

// --- Constant lines ------------------------------------------------------------------

const ChartModel::ConstantLine& ChartModel::constantLine(int index) const
{
    // An index other than kConstantY reads the X line, whereas the setters below ignore unknown
    // indexes.
    return constants_[index == kConstantY ? kConstantY : kConstantX];
}

void ChartModel::setConstantLineValue(int index, double v)
{
    if (index != kConstantX && index != kConstantY)
        return;
    constants_[index].value = v;
    notify();
}

void ChartModel::setConstantLineColor(int index, Color c)
{
    if (index != kConstantX && index != kConstantY)
        return;
    constants_[index].color = c;
    notify();
}

void ChartModel::setConstantLineVisible(int index, bool visible)
{
    if (index != kConstantX && index != kConstantY)
        return;
    constants_[index].visible = visible;
    notify();
}

// --- Mapping and decimation ------------------------------------------------------------

double ChartModel::valueToPixel(ChartAxis axis, double v, const PlotArea& area) const
{
    // The zq:: is needed: inside the class the plain name finds the member functions and not the
    // free one.
    return zq::valueToPixel(axis, v, axisRange(axis), area);
}

double ChartModel::pixelToValue(ChartAxis axis, double pixel, const PlotArea& area) const
{
    return zq::pixelToValue(axis, pixel, axisRange(axis), area);
}

// Returns the runs of a series for the present X view, building them only when data, width or
// range changed. The reference points into the cache, so a later call for the same series with
// another view replaces its contents.
const std::vector<ColumnRun>& ChartModel::columnRuns(int s, int plotWidth) const
{
    static const std::vector<ColumnRun> none;
    if (!validSeries(s))
        return none;
    RunCache& c = runCache_[s];
    const AxisRange xr = axisRange(ChartAxis::X);
    plotWidth = std::max(plotWidth, 1);
    // The four parts of the key are validity, version, width and X range; a NaN limit does not
    // match itself and forces a new build.
    const auto current = [&](int t) {
        const RunCache& rc = runCache_[t];
        return rc.valid && rc.version == series_[t].version && rc.width == plotWidth &&
               rc.xRange.min == xr.min && rc.xRange.max == xr.max;
    };
    if (current(s))
        return c.runs;
    const auto build = [&](int t, const SeriesSummary* sum) {
        const Series& st = series_[t];
        RunCache& rc = runCache_[t];
        if (sum) {
            // The summary replaces the pass over all points for large series whose X values are
            // their indexes.
            rc.runs = sum->decimate(yData(st), xr, plotWidth);
        } else {
            const std::size_t n = std::min<std::size_t>(pointCount_, ySize(st));
            const double* x = st.hasX && st.x.size() >= n ? st.x.data() : nullptr;
            rc.runs = decimate(yData(st), x, n, xr, plotWidth);
        }
        rc.valid = true;
        rc.version = st.version;
        rc.width = plotWidth;
        rc.xRange = xr;
    };
    const SeriesSummary* sum = summary(s);
    // A view of a large chart that moved (zoom, scroll): the other shown
    // series need their runs for it too, and get them side by side.
    std::vector<std::thread> others;
    if (sum && sum->size() >= kParallelRunsFrom) {
        for (int t = 0; t < seriesCount_; ++t) {
            if (t == s || !series_[t].visible || current(t))
                continue;
            // summary() may fill its cache, so it runs here on the calling thread; the new thread
            // gets the finished pointer and writes only the run cache of its own series.
            if (const SeriesSummary* st = summary(t); st && st->size() >= kParallelRunsFrom) {
                others.emplace_back(build, t, st);
                // Counted on the calling thread, so the counter needs no locking.
                ++decimationBuilds_;
            }
        }
    }
    // The requested series is built on the calling thread while the others run beside it.
    build(s, sum);
    // The threads use xr and plotWidth of this call by reference and read the series' data, so
    // they have to finish before it returns.
    for (std::thread& t : others)
        t.join();
    ++decimationBuilds_;
    return c.runs;
}

// Gives the summary of a series, or null when it has X values or fewer than 65536 points, in which
// case callers go through the points themselves.
const SeriesSummary* ChartModel::summary(int s) const
{
    const Series& se = series_[s];
    const std::size_t n = std::min<std::size_t>(pointCount_, ySize(se));
    if (se.hasX || n < kSummaryFrom)
        return nullptr;
    SummaryCache& c = summaries_[s];
    // The size is compared as well as the version, since the summary covers only the n points in
    // use.
    if (!c.summary || c.version != se.version || c.summary->size() != n) {
        if (!c.summary)
            c.summary = std::make_unique<SeriesSummary>();
        c.summary->build(yData(se), n);
        c.version = se.version;
    }
    return c.summary.get();
}

// Counts the run lists built so far, one for each series; answers from the cache do not raise it,
// which makes needless rebuilding visible.
std::uint64_t ChartModel::decimationBuilds() const
{
    return decimationBuilds_;
}

}  // namespace zq
