// The data and scale model behind every chart of the programs: up to three
// series of points, the X, Y and second Y axes, the chart's switches, two
// constant lines, pixel <-> value mapping and the per-pixel-column
// decimation that keeps redraws of huge series cheap. No Qt involved: the
// Chart widget paints from it, tests call it directly.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zq {

// Colours are the system's 0x00BBGGRR integers; they read back exactly.
using Color = std::uint32_t;

// A Y (or X) value of exactly 1.0E+108 marks a hidden point: it is not drawn,
// breaks the line and does not count for automatic scales. Non-finite values
// are treated the same way, so they can never reach the pixel arithmetic.
inline constexpr double kHiddenPoint = 1.0e108;
inline bool isHiddenValue(double v) { return v == kHiddenPoint || !std::isfinite(v); }

enum class ChartAxis { X = 0, Y = 1, Y2 = 2 };
// What a data block holds: Y values, X values, or one line colour per series.
enum class ChartData { Values = 0, XValues = 1, Colors = 2 };

struct AxisRange {
    double min = 0;
    double max = 100;
};

// The plot's pixel box: columns left .. left+width-1, rows top .. top+height-1.
struct PlotArea {
    int left = 0;
    int top = 0;
    int width = 1;
    int height = 1;
};

// Mapping between axis values and pixels of a plot area. X grows to the
// right, Y and Y2 grow upward. The range's min sits on the first pixel, its
// max on the last. A range whose max is not above its min maps as min..min+1.
double valueToPixel(ChartAxis axis, double value, AxisRange range, const PlotArea& area);
double pixelToValue(ChartAxis axis, double pixel, AxisRange range, const PlotArea& area);

// A tick step of 1, 2 or 5 times a power of ten giving about `ticks` steps over `span`.
double niceStep(double span, int ticks);
// lo..hi widened outward to whole tick steps; a single value gets room around it.
AxisRange niceRange(double lo, double hi);
// Tick values inside the range, on whole steps (at most 200 of them). The
// step is never below `minStep` (when given): labels written with d decimals
// read apart only on steps of 10^-d or more.
std::vector<double> axisTicks(AxisRange range, int ticks, double minStep = 0);
// Decimals of the tick labels of axisTicks(range, ticks): `decimals`, or more
// when the tick step needs them (a step of 0.5 takes 1), so that no two labels
// read the same.
int tickLabelDecimals(AxisRange range, int ticks, int decimals);

// The pixel column a point at X falls into when a series is decimated for a
// plot `width` pixels wide over an X range: -1 left of the plot, `width`
// right of it. Columns never decrease as X grows.
struct ColumnMap {
    double min = 0, scale = 0, lastCol = 0;
    int width = 1;
    int operator()(double x) const
    {
        const double c = (x - min) * scale;
        if (!(c >= -0.5))
            return -1;  // also NaN
        if (c >= lastCol)
            return width;
        return static_cast<int>(c + 0.5);
    }
};
ColumnMap columnMap(AxisRange xRange, int width);

// One stretch of consecutive visible points that fall into the same pixel
// column. Drawn as a vertical segment yMin..yMax in its column, joined to the
// previous run by a line from that run's last point to this run's first.
// Columns -1 and width collect the points left and right of the plot.
struct ColumnRun {
    int col = 0;
    double xFirst = 0, xLast = 0;
    double yFirst = 0, yLast = 0, yMin = 0, yMax = 0;
    bool joined = false;  // no hidden point between the previous run and this one
};

// Min/max decimation of one series for a plot `width` pixels wide over the X
// range: one pass over the points. `x` may be null (point i sits at X = i).
// Any X order works; monotonic X gives at most width + 2 runs plus one per gap.
std::vector<ColumnRun> decimate(const double* y, const double* x, std::size_t n,
                                AxisRange xRange, int width);

class SeriesSummary;

class ChartModel {
public:
    static constexpr int kMaxSeries = 3;
    // Constant line indexes: line 0 stands on the X axis (a vertical line),
    // line 1 on the Y axis (a horizontal line).
    static constexpr int kConstantX = 0;
    static constexpr int kConstantY = 1;

    struct ConstantLine {
        double value = 0;
        Color color = 0x000000FF;
        bool visible = false;
    };

    ChartModel();
    virtual ~ChartModel();
    ChartModel(const ChartModel&) = delete;
    ChartModel& operator=(const ChartModel&) = delete;

    // --- Data ---------------------------------------------------------------
    // Opens a block of `series` series (held to 0..3) by `points` points (at
    // least 0). Values written into an open block are shown when it closes;
    // closing a Values or XValues block makes `points` the point count, and a
    // Values block also makes `series` the series count. A block replaces the
    // data of its series: points not written in it are hidden (X values:
    // the point index). Point labels are kept, up to the new point count.
    // A Colors block takes one colour per series (setColorValue) and applies
    // them to the series' lines when it closes. One block of each kind may be
    // open at a time; opening an open kind again restarts it with new sizes.
    void openData(ChartData kind, int series, int points);
    void closeData(ChartData kind);
    bool isDataOpen(ChartData kind) const;

    // Writes outside the current storage are ignored; reads outside it give
    // the hidden value (X: the point index).
    void setValue(int series, int point, double y);
    double value(int series, int point) const;
    void setXValue(int series, int point, double x);
    double xValue(int series, int point) const;
    // True once X values were given for the series; otherwise point i sits at X = i.
    bool hasXValues(int series) const;
    // Forgets the X values of every series: point i sits at X = i again.
    void clearXValues();
    void setColorValue(int index, Color color);

    // Writes `n` Y values of a series from `firstPoint` on (into an open
    // block or the shown data); values beyond the storage are dropped.
    void setValues(int series, int firstPoint, const double* y, std::size_t n);

    // Values that the chart reads where their owner keeps them, without a
    // copy: data[0..size), kept alive by `owner`. The owner never changes
    // them while they are shared.
    struct SharedValues {
        std::shared_ptr<const void> owner;
        const double* data = nullptr;
        std::size_t size = 0;
    };
    // Shows `points` values of each column from position `first` on as the Y
    // values of series 0..columns.size()-1, as a closed Values block of that
    // many series and points would (values beyond a column's end are
    // hidden), without copying them. A later write into such a series (or a
    // block over it) first gives the series a copy of its own.
    void setSeriesColumns(const std::vector<SharedValues>& columns, std::size_t first, int points);

    // The X axis label of a point ("" when none was written).
    void setPointLabel(int point, std::string text);
    const std::string& pointLabel(int point) const;
    bool hasPointLabels() const;
    // Labels made on demand instead of stored ones: a chart of millions of
    // points keeps no label text; the source is asked only for the labels
    // that are drawn. While a source is set, pointLabel() and
    // pointLabelText() answer from it; an empty source goes back to the
    // stored labels.
    using LabelSource = std::function<std::string(int point)>;
    void setLabelSource(LabelSource source);
    std::string pointLabelText(int point) const;
    // Grows with every change of the points' values or labels (not their
    // colours or switches): equal counts mean the same points and labels.
    std::uint64_t contentVersion() const;

    int seriesCount() const;
    int pointCount() const;

    // --- Axes ---------------------------------------------------------------
    // Reads give the range in use. Writing a min or max fixes the axis at the
    // written values; releaseScale lets the axis follow the data again;
    // autoScale releases all three. A fixed X range is the least the X axis
    // shows: it is widened to every point, so a chart never hides points
    // beyond a range its owner set for an empty chart. Fixed Y ranges hold.
    double axisMin(ChartAxis axis) const;
    double axisMax(ChartAxis axis) const;
    AxisRange axisRange(ChartAxis axis) const;
    void setAxisMin(ChartAxis axis, double v);
    void setAxisMax(ChartAxis axis, double v);
    bool axisFixed(ChartAxis axis) const;
    void releaseScale(ChartAxis axis);
    // Fits an automatic axis to the data now (automatic axes also follow every
    // data change by themselves); a fixed axis keeps its range.
    void adjustScale(ChartAxis axis);
    void autoScale();

    int axisDecimals(ChartAxis axis) const;
    void setAxisDecimals(ChartAxis axis, int decimals);  // held to 0..15
    // Whether the labels take more decimals than axisDecimals when the tick
    // step needs them (tickLabelDecimals); off unless set.
    bool axisDecimalsFollowStep(ChartAxis axis) const;
    void setAxisDecimalsFollowStep(ChartAxis axis, bool on);
    // The decimals the labels of `axis` are drawn with for `ticks` ticks.
    int labelDecimals(ChartAxis axis, int ticks) const;
    // The ticks to label for about `ticks` steps: none closer than one unit of
    // the labels' last decimal, so that no two labels read the same however
    // tall or wide the chart is drawn (a printed page has room for more).
    std::vector<double> labelTicks(ChartAxis axis, int ticks) const;
    const std::string& axisTitle(ChartAxis axis) const;
    void setAxisTitle(ChartAxis axis, std::string title);
    // Angle of the X axis labels in degrees, counter-clockwise.
    int xLabelAngle() const;
    void setXLabelAngle(int degrees);

    // --- Series (index 0..2; others are ignored) -----------------------------
    const std::string& legend(int series) const;
    void setLegend(int series, std::string text);
    bool onSecondAxis(int series) const;
    void setOnSecondAxis(int series, bool on);
    bool seriesVisible(int series) const;
    void setSeriesVisible(int series, bool visible);
    Color seriesColor(int series) const;
    void setSeriesColor(int series, Color color);

    // --- Whole chart ----------------------------------------------------------
    Color backColor() const;
    void setBackColor(Color c);
    // Colour of the plot's inner area.
    Color innerColor() const;
    void setInnerColor(Color c);
    const std::string& title() const;
    void setTitle(std::string text);
    bool view3D() const;
    void setView3D(bool on);
    bool scrollBar() const;
    void setScrollBar(bool on);
    bool zoom() const;
    void setZoom(bool on);
    // Zoom: a part of the X axis spread over the whole plot. While zoomed,
    // axisRange(X) is the zoomed part and fullXRange() the whole axis.
    // zoomX keeps the part inside the whole axis; a part of no width does
    // nothing, one that covers the whole axis ends the zoom. scrollX moves
    // the zoomed part by `delta` X units, held inside the whole axis.
    // Switching the zoom mode off ends the zoom.
    void zoomX(double min, double max);
    void scrollX(double delta);
    void resetZoom();
    bool zoomed() const;
    AxisRange fullXRange() const;
    bool clustered() const;
    void setClustered(bool on);
    int lineWidth() const;
    void setLineWidth(int w);  // held to 1..3

    // --- Constant lines (index kConstantX or kConstantY) -----------------------
    const ConstantLine& constantLine(int index) const;
    void setConstantLineValue(int index, double v);
    void setConstantLineColor(int index, Color c);
    void setConstantLineVisible(int index, bool visible);

    // --- Mapping and decimation ---------------------------------------------------
    // Y2 maps against the second Y axis; series use the axis they are drawn on.
    double valueToPixel(ChartAxis axis, double v, const PlotArea& area) const;
    double pixelToValue(ChartAxis axis, double pixel, const PlotArea& area) const;
    ChartAxis seriesAxis(int series) const;

    // Decimated runs of a series for the current X range and a plot width.
    // Cached per series and rebuilt only when the series' data, the X range
    // or the width changed, so repeated redraws cost O(width), not O(points).
    const std::vector<ColumnRun>& columnRuns(int series, int plotWidth) const;
    // How many times decimations were built (lets tests see the cache work).
    std::uint64_t decimationBuilds() const;

protected:
    // Called after every change that alters what the chart shows (not for
    // writes into an open block: its close calls it).
    virtual void changed() {}

private:
    struct Series {
        std::vector<double> y;  // own values; empty while shared ones are shown
        std::shared_ptr<const void> sharedOwner;  // set while shared values are shown:
        const double* sharedData = nullptr;       // sharedData[0..sharedCount)
        std::size_t sharedCount = 0;
        std::vector<double> x;
        bool hasX = false;
        std::string legend;
        bool onY2 = false;
        bool visible = true;
        Color color = 0;
        std::uint64_t version = 1;
    };
    struct Axis {
        bool fixed = false;
        AxisRange range;  // the fixed range, or the fallback while no data
        int decimals = 0;
        bool decimalsFollowStep = false;
        std::string title;
    };
    struct Block {
        bool open = false;
        int series = 0;
        int points = 0;
    };
    struct Extents {
        std::uint64_t version = 0;
        bool anyY = false, anyX = false;
        double yMin = 0, yMax = 0, xMin = 0, xMax = 0;
    };
    struct SummaryCache {
        std::uint64_t version = 0;
        std::unique_ptr<SeriesSummary> summary;
    };
    struct RunCache {
        bool valid = false;
        std::uint64_t version = 0;
        AxisRange xRange;
        int width = 0;
        std::vector<ColumnRun> runs;
    };

    bool validSeries(int s) const { return s >= 0 && s < kMaxSeries; }
    static std::size_t ySize(const Series& se) { return se.sharedOwner ? se.sharedCount : se.y.size(); }
    static const double* yData(const Series& se) { return se.sharedOwner ? se.sharedData : se.y.data(); }
    // Gives a series that shows shared values a copy of its own first
    // `keep` values.
    static void ownValues(Series& se, std::size_t keep);
    // The min/max summary of a series without X values (null for one with
    // X values or too few points to need it).
    const SeriesSummary* summary(int series) const;
    std::size_t storageSize() const;
    void fitStorage();
    void touch(int series);
    const Extents& extents(int series) const;
    bool dataExtent(ChartAxis axis, double& lo, double& hi) const;
    void notify();

    std::array<Series, kMaxSeries> series_;
    std::array<Axis, 3> axes_;
    std::array<Block, 3> blocks_;
    std::vector<Color> pendingColors_;
    std::vector<std::string> labels_;
    LabelSource labelSource_;
    std::uint64_t labelVersion_ = 0;
    mutable std::string labelScratch_;
    int seriesCount_ = 1;
    int pointCount_ = 0;
    int xLabelAngle_ = 0;
    Color backColor_ = 0x00FFFFFF;
    Color innerColor_ = 0x00FFFFFF;
    std::string title_;
    bool view3D_ = false, scrollBar_ = false, zoom_ = false, clustered_ = false;
    bool zoomed_ = false;
    AxisRange zoomRange_;
    AxisRange unzoomedRange(ChartAxis axis) const;
    int lineWidth_ = 1;
    std::array<ConstantLine, 2> constants_;
    mutable std::array<Extents, kMaxSeries> extents_;
    mutable std::array<RunCache, kMaxSeries> runCache_;
    mutable std::array<SummaryCache, kMaxSeries> summaries_;
    mutable std::uint64_t decimationBuilds_ = 0;
};

}  // namespace zq
