// Chart model, drawing and widget: hidden points, scales, pixel mapping,
// min/max decimation, constant lines, data blocks, bitmap export, printing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Chart.h"
#include "ChartModel.h"
#include "ChartRender.h"
#include "SeriesSummary.h"
#include "PdfTools.h"
#include "QtTestApp.h"

using namespace zq;

namespace {

// Parameterised cases are named by their position.
constexpr auto byIndex = [](const auto& info) { return std::to_string(info.index); };

// The initialiser runs during static initialisation, before any test starts, so the environment is
// registered in time for the tests that build a Chart widget, which needs a running QApplication.
// Nothing reads the pointer afterwards, hence maybe_unused.
[[maybe_unused]] auto* const kEnv = zq::test::addQtAppEnvironment("test_chart");

// A short name so the value tables below stay readable; writing it into a series marks that point
// as hidden.
constexpr double H = kHiddenPoint;
// Colours hold red in the low byte and blue in the third: 0x000000FF is red, and 0x00FF0000 shows
// up as qRgb(0, 0, 255) in RenderIntoAPageRectangleFillsIt. Teal is therefore blue 0x80, green
// 0x80 and red 0. Reading these as 0xRRGGBB would swap red and blue.
constexpr Color kRed = 0x000000FF;
constexpr Color kMagenta = 0x00FF00FF;
constexpr Color kTeal = 0x00808000;

// The picture together with the geometry it was drawn with. Tests turn a value into a pixel
// through `area` and then look that pixel up in `image`, so the two must come from the same model
// state.
struct Drawn {
    QImage image;
    ChartLayout layout;
    PlotArea area;
};

// layoutChart gets the same rectangle and font as renderChart. If one of them changed alone,
// `area` would no longer match the picture and the tests would probe the wrong pixels. A model
// changed after this call needs a new draw, since the returned image and layout do not follow it.
Drawn draw(const ChartModel& m, QSize size = QSize(600, 400))
{
    Drawn d;
    d.image = QImage(size, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so it is filled before painting; otherwise a colour
    // probe could hit leftover memory.
    d.image.fill(Qt::white);
    QPainter p(&d.image);
    renderChart(p, m, d.image.rect(), defaultChartFont());
    // The painter has to let go of the image before the image is handed back to the caller.
    p.end();
    d.layout = layoutChart(m, d.image.rect(), defaultChartFont());
    d.area = toPlotArea(d.layout.plot);
    return d;
}

// An exact match of the whole pixel: RGB32 reads back with alpha 255, as QColor::rgb() gives for
// an opaque colour. A blended or antialiased shade does not count. The coordinates must lie inside
// the image.
bool isColor(const QImage& img, int x, int y, Color c)
{
    return img.pixel(x, y) == toQColor(c).rgb();
}

// Rounds to the nearest pixel, halves away from zero: 12.4 gives 12 and 12.5 gives 13. A plain
// cast would cut 12.9 down to 12 and miss one-pixel lines.
int px(double v) { return static_cast<int>(std::lround(v)); }

// Opens a block of `series` + 1 series, which replaces all earlier values. Loading series 1
// therefore leaves series 0 there with hidden points only, and loading series 0 after series 1
// would drop series 1. To fill two series, load the higher one first and write the other into the
// existing storage.
void loadSeries(ChartModel& m, int series, const std::vector<double>& ys)
{
    m.openData(ChartData::Values, series + 1, static_cast<int>(ys.size()));
    for (std::size_t i = 0; i < ys.size(); ++i)
        m.setValue(series, static_cast<int>(i), ys[i]);
    m.closeData(ChartData::Values);
}

// --- Hidden points ---------------------------------------------------------

struct GapCase {
    std::vector<double> values;
    // One entry fewer than there are points. A segment is painted only if both its ends are
    // visible: in {50, H, 50, 50, 50} the hidden point 1 takes away segments 0 and 1, and segments
    // 2 and 3 stay.
    std::vector<bool> segmentPainted;  // segment k joins point k and k+1
};

class HiddenPointTest : public ::testing::TestWithParam<GapCase> {};

// The visible points all have the value 50, so the line is horizontal and a whole segment can be
// checked along one pixel row. The Y axis is fixed at 0..100 to keep that row away from the edges
// of the plot.
TEST_P(HiddenPointTest, LineBreaksAtHiddenPoints)
{
    const GapCase& c = GetParam();
    ChartModel m;
    loadSeries(m, 0, c.values);
    m.setSeriesColor(0, kRed);
    m.setAxisMin(ChartAxis::Y, 0);
    m.setAxisMax(ChartAxis::Y, 100);
    const Drawn d = draw(m);
    const int y = px(m.valueToPixel(ChartAxis::Y, 50, d.area));
    for (std::size_t k = 0; k < c.segmentPainted.size(); ++k) {
        const int x0 = px(m.valueToPixel(ChartAxis::X, static_cast<double>(k), d.area));
        const int x1 = px(m.valueToPixel(ChartAxis::X, static_cast<double>(k + 1), d.area));
        int red = 0, total = 0;
        // Three pixels at either end are left out, so what is painted at the points themselves, or
        // by the neighbouring segment, does not count for this one. `total` grows with x and is
        // the number of pixels looked at.
        for (int x = x0 + 3; x <= x1 - 3; ++x, ++total)
            red += isColor(d.image, x, y, kRed) ? 1 : 0;
        // Without this, a plot too narrow to probe would give red == total == 0 and both checks
        // below would pass on nothing.
        ASSERT_GT(total, 10);
        if (c.segmentPainted[k])
            EXPECT_EQ(red, total) << "segment " << k;
        else
            EXPECT_EQ(red, 0) << "segment " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Gaps, HiddenPointTest,
    ::testing::Values(GapCase{{50, 50, 50, 50, 50}, {true, true, true, true}},
                      GapCase{{50, H, 50, 50, 50}, {false, false, true, true}},
                      GapCase{{50, 50, H, H, 50}, {true, false, false, false}},
                      GapCase{{50, 50, 50, 50, H}, {true, true, true, false}},
                      GapCase{{H, H, H, H, H}, {false, false, false, false}},
                      // Non-finite values count as hidden too.
                      GapCase{{50, NAN, 50, INFINITY, 50}, {false, false, false, false}}),
    byIndex);

TEST(ChartDecimation, HiddenPointsSplitRunsAndAreSkipped)
{
    const std::vector<double> y{1, 2, H, 3, 4, H, H, 5};
    // With 8 pixels for the range 0..7, point i falls into column i. The visible points are 0, 1,
    // 3, 4 and 7, so runs[2] is point 3 and runs[4] is point 7. The last loop shows that no hidden
    // value got into a maximum, as the largest visible value is 5.
    const auto runs = decimate(y.data(), nullptr, y.size(), AxisRange{0, 7}, 8);
    ASSERT_EQ(runs.size(), 5u);  // one run per visible point at 8 pixels for 8 points
    EXPECT_FALSE(runs[0].joined);
    EXPECT_TRUE(runs[1].joined);
    EXPECT_FALSE(runs[2].joined);  // after the hidden point 2
    EXPECT_TRUE(runs[3].joined);
    EXPECT_FALSE(runs[4].joined);
    for (const ColumnRun& r : runs)
        EXPECT_LT(r.yMax, 10.0);
}

// --- Automatic scale ---------------------------------------------------------------

struct ScaleCase {
    std::vector<double> values;
    double lo, hi;  // visible extent
};

class AutoScaleTest : public ::testing::TestWithParam<ScaleCase> {};

// The range must cover the visible values without being stretched by hidden ones. The upper bound
// is loose because the axis may round outwards: for 10..20 the width must stay below 44. The added
// 4 keeps the bound usable for a single value, where hi - lo is 0.
TEST_P(AutoScaleTest, IgnoresHiddenPoints)
{
    const ScaleCase& c = GetParam();
    ChartModel m;
    loadSeries(m, 0, c.values);
    m.autoScale();
    const AxisRange r = m.axisRange(ChartAxis::Y);
    EXPECT_LE(r.min, c.lo);
    EXPECT_GE(r.max, c.hi);
    EXPECT_LT(r.max - r.min, 4 * (c.hi - c.lo) + 4);
}

INSTANTIATE_TEST_SUITE_P(Values, AutoScaleTest,
                         ::testing::Values(ScaleCase{{10, H, 20}, 10, 20},
                                           ScaleCase{{H, -3, H, 7.5, H}, -3, 7.5},
                                           ScaleCase{{H, 5, H}, 5, 5},
                                           ScaleCase{{H, H, 0, H}, 0, 0}),
                         byIndex);

// With no visible point there is no extent to scale from, so autoScale must leave 0..100 standing
// and not take a range from the hidden value.
TEST(ChartScale, AllHiddenKeepsTheLastRange)
{
    ChartModel m;
    m.setAxisMin(ChartAxis::Y, 0);
    m.setAxisMax(ChartAxis::Y, 100);
    loadSeries(m, 0, {H, H, H});
    m.autoScale();
    EXPECT_EQ(m.axisMin(ChartAxis::Y), 0);
    EXPECT_EQ(m.axisMax(ChartAxis::Y), 100);
}

// Series 0 holds 1000..1002 and series 1 holds 0, hidden, 20. Y2 below 100 shows that neither the
// hidden point nor series 0 counts for it, and Y at 900 or more shows that series 1 no longer
// pulls the first axis down to 0. There is no autoScale call: both axes follow the data and the
// axis switch by themselves.
TEST(ChartScale, SecondAxisScalesFromItsOwnSeries)
{
    ChartModel m;
    m.openData(ChartData::Values, 2, 3);
    for (int i = 0; i < 3; ++i) {
        m.setValue(0, i, 1000 + i);
        m.setValue(1, i, i == 1 ? H : 10 * i);
    }
    m.closeData(ChartData::Values);
    m.setOnSecondAxis(1, true);
    EXPECT_LE(m.axisMin(ChartAxis::Y2), 0);
    EXPECT_GE(m.axisMax(ChartAxis::Y2), 20);
    EXPECT_LT(m.axisMax(ChartAxis::Y2), 100);
    EXPECT_GE(m.axisMin(ChartAxis::Y), 900);
}

// Fixed limits act differently on the two axes. Fifty points have the indexes 0..49, so the X
// limit 20 is widened to 49, while Y stays at 100 although the values are 500, even after
// adjustScale. releaseScale gives Y back to automatic scaling, and then it must reach 500.
TEST(ChartScale, FixedYHoldsAndFixedXWidensToThePoints)
{
    ChartModel m;
    m.setAxisMin(ChartAxis::X, 0);
    m.setAxisMax(ChartAxis::X, 20);
    m.setAxisMin(ChartAxis::Y, 0);
    m.setAxisMax(ChartAxis::Y, 100);
    std::vector<double> ys(50, 500.0);
    loadSeries(m, 0, ys);
    m.adjustScale(ChartAxis::Y);
    EXPECT_EQ(m.axisMax(ChartAxis::Y), 100);
    EXPECT_EQ(m.axisMin(ChartAxis::X), 0);
    EXPECT_EQ(m.axisMax(ChartAxis::X), 49);
    m.releaseScale(ChartAxis::Y);
    EXPECT_GE(m.axisMax(ChartAxis::Y), 500);
}

// The two blocks are open at the same time and are filled together. The hidden entry is an X value
// here, not a Y value; had it counted, the maximum would lie far above the bound of 200.
TEST(ChartScale, HiddenXValueDoesNotCountForTheXScale)
{
    ChartModel m;
    m.openData(ChartData::XValues, 1, 3);
    m.openData(ChartData::Values, 1, 3);
    const double xs[] = {0, H, 60};
    for (int i = 0; i < 3; ++i) {
        m.setXValue(0, i, xs[i]);
        m.setValue(0, i, 10);
    }
    m.closeData(ChartData::Values);
    m.closeData(ChartData::XValues);
    m.autoScale();
    EXPECT_LE(m.axisMin(ChartAxis::X), 0);
    EXPECT_GE(m.axisMax(ChartAxis::X), 60);
    EXPECT_LT(m.axisMax(ChartAxis::X), 200);
}

// --- Pixel <-> value -------------------------------------------------------------------

struct MapCase {
    ChartAxis axis;
    double min, max;
};

class MappingTest : public ::testing::TestWithParam<MapCase> {};

TEST_P(MappingTest, RoundTripsWithSetMinMax)
{
    const MapCase& c = GetParam();
    Chart chart;
    chart.resize(640, 420);
    chart.setOnSecondAxis(2, true);
    chart.setAxisMin(c.axis, c.min);
    chart.setAxisMax(c.axis, c.max);
    // Read after the limits are set, so that the rectangle belongs to the scale under test.
    const QRect plot = chart.plotRect();
    ASSERT_GT(plot.width(), 100);
    ASSERT_GT(plot.height(), 100);

    const bool horizontal = c.axis == ChartAxis::X;
    // Pixel rows count downwards while values grow upwards, so the minimum of a Y axis sits at
    // plot.bottom() and its maximum at plot.top(). Both edge pixels map to the limits themselves,
    // not to half a pixel beside them.
    const int first = horizontal ? plot.left() : plot.bottom();
    const int last = horizontal ? plot.right() : plot.top();
    EXPECT_DOUBLE_EQ(chart.pixelToValue(c.axis, first), c.min);
    EXPECT_DOUBLE_EQ(chart.pixelToValue(c.axis, last), c.max);

    const int lo = std::min(first, last), hi = std::max(first, last);
    // Pixel to value and back must land on the same pixel, for each pixel of the plot. The
    // crosshair and the zoom depend on such a round trip not drifting.
    for (int p = lo; p <= hi; ++p)
        ASSERT_EQ(px(chart.valueToPixel(c.axis, chart.pixelToValue(c.axis, p))), p);
    // The value one pixel stands for. Rounding to a whole pixel loses up to half of that, so one
    // full pixel is a fair tolerance for the way from value to pixel and back: 0..100 over 400
    // steps allows 0.25.
    const double perPixel = std::fabs(c.max - c.min) / (hi - lo);
    for (double f : {0.0, 0.13, 0.5, 0.77, 1.0}) {
        const double v = c.min + f * (c.max - c.min);
        EXPECT_NEAR(chart.pixelToValue(c.axis, px(chart.valueToPixel(c.axis, v))), v, perPixel);
    }
}

INSTANTIATE_TEST_SUITE_P(Axes, MappingTest,
                         ::testing::Values(MapCase{ChartAxis::X, 0, 50}, MapCase{ChartAxis::X, -7.5, 1200},
                                           MapCase{ChartAxis::Y, 0, 100}, MapCase{ChartAxis::Y, -40, 1370},
                                           MapCase{ChartAxis::Y2, 0, 100}, MapCase{ChartAxis::Y2, 2.5, 3.5}),
                         byIndex);

// The plain formula would divide 0 by 0 here and give NaN, which cannot be turned into a pixel.
// The mapping must give a finite position, and that position must lead back to 50.
TEST(ChartMapping, EqualLimitsMapWithoutDividingByZero)
{
    const PlotArea a{10, 10, 101, 101};
    const double p = valueToPixel(ChartAxis::Y, 50, AxisRange{50, 50}, a);
    EXPECT_TRUE(std::isfinite(p));
    EXPECT_DOUBLE_EQ(pixelToValue(ChartAxis::Y, p, AxisRange{50, 50}, a), 50);
}

TEST(ChartMapping, RangesWiderThanTheLargestNumberMapLinearly)
{
    // -1E+308..1E+308 spans more than a double holds: the mapping must stay
    // linear, not fall back to a range of width 1 that piles every point on
    // one edge.
    const PlotArea a{10, 10, 101, 101};
    // max - min is 2E+308, above the largest double of about 1.8E+308, so computing the width
    // directly gives infinity.
    const AxisRange r{-1e308, 1e308};
    struct Case {
        double value, y, x;
    };
    // The area covers the pixels 10..110. For 5E+307 the share of the range is 1.5E+308 / 2E+308 =
    // 0.75, so X is 10 + 75 = 85 and Y, counted from the bottom, is 110 - 75 = 35.
    for (const Case& c : {Case{0, 60, 60}, Case{1e308, 10, 110}, Case{-1e308, 110, 10}, Case{5e307, 35, 85}}) {
        EXPECT_DOUBLE_EQ(valueToPixel(ChartAxis::Y, c.value, r, a), c.y) << c.value;
        EXPECT_DOUBLE_EQ(valueToPixel(ChartAxis::X, c.value, r, a), c.x) << c.value;
        EXPECT_DOUBLE_EQ(pixelToValue(ChartAxis::Y, c.y, r, a), c.value) << c.value;
        EXPECT_DOUBLE_EQ(pixelToValue(ChartAxis::X, c.x, r, a), c.value) << c.value;
    }
    // The tick count passed in is a wish, not a promise: five are asked for, and a step of 1E+308
    // gives three.
    EXPECT_EQ(axisTicks(r, 5), (std::vector<double>{-1e308, 0, 1e308}));
}

// --- Decimation ---------------------------------------------------------------------------

TEST(ChartDecimation, ColumnsKeepTheirExtremes)
{
    // The plot is narrower than the 600 pixels of the image, so a pixel column stands for more
    // than 300 points. One differing point in such a column must still show, which a plain "take
    // the nth point" thinning would lose.
    const int n = 200000, spike = 123457, dip = 50001;
    ChartModel m;
    std::vector<double> ys(n, 50.0);
    ys[spike] = 95;
    ys[dip] = 5;
    loadSeries(m, 0, ys);
    m.setSeriesColor(0, kRed);
    m.setAxisMin(ChartAxis::Y, 0);
    m.setAxisMax(ChartAxis::Y, 100);
    const Drawn d = draw(m);

    const int w = d.layout.plot.width();
    const auto& runs = m.columnRuns(0, w);
    EXPECT_LE(runs.size(), static_cast<std::size_t>(w) + 2);
    // The starting values lie outside the data on the wrong side, so the first run replaces both.
    double top = -1, bottom = 1000;
    for (const ColumnRun& r : runs) {
        top = std::max(top, r.yMax);
        bottom = std::min(bottom, r.yMin);
    }
    EXPECT_EQ(top, 95);
    EXPECT_EQ(bottom, 5);

    const int xs = px(m.valueToPixel(ChartAxis::X, spike, d.area));
    const int xd = px(m.valueToPixel(ChartAxis::X, dip, d.area));
    EXPECT_TRUE(isColor(d.image, xs, px(m.valueToPixel(ChartAxis::Y, 95, d.area)), kRed));
    // 75 is not a value in the data. It lies on the vertical stroke between the level 50 and the
    // spike at 95, so this checks that the column is filled between its extremes and not just
    // dotted at them.
    EXPECT_TRUE(isColor(d.image, xs, px(m.valueToPixel(ChartAxis::Y, 75, d.area)), kRed));
    EXPECT_TRUE(isColor(d.image, xd, px(m.valueToPixel(ChartAxis::Y, 5, d.area)), kRed));
    // Columns away from the spike and the dip reach neither level.
    const int quiet = px(m.valueToPixel(ChartAxis::X, 180000, d.area));
    EXPECT_FALSE(isColor(d.image, quiet, px(m.valueToPixel(ChartAxis::Y, 95, d.area)), kRed));
    EXPECT_TRUE(isColor(d.image, quiet, px(m.valueToPixel(ChartAxis::Y, 50, d.area)), kRed));
}

// Bins are built when columnRuns asks for them. The counter is compared with its value before the
// first request, so only the differences matter. Each step changes one thing and asks again:
// width, data and X range cost one build each, a repeated request and a Y limit cost none.
TEST(ChartDecimation, RedrawsReuseTheBinsUntilDataOrRangeChange)
{
    ChartModel m;
    loadSeries(m, 0, std::vector<double>(10000, 1.0));
    const auto before = m.decimationBuilds();
    m.columnRuns(0, 500);
    m.columnRuns(0, 500);
    EXPECT_EQ(m.decimationBuilds(), before + 1);
    m.columnRuns(0, 400);  // another plot width
    EXPECT_EQ(m.decimationBuilds(), before + 2);
    m.setValue(0, 17, 3.0);  // new data
    m.columnRuns(0, 400);
    EXPECT_EQ(m.decimationBuilds(), before + 3);
    m.setAxisMin(ChartAxis::X, -100);  // another X range
    m.columnRuns(0, 400);
    EXPECT_EQ(m.decimationBuilds(), before + 4);
    m.setAxisMax(ChartAxis::Y, 7);  // Y scale does not touch the bins
    m.columnRuns(0, 400);
    EXPECT_EQ(m.decimationBuilds(), before + 4);
}

TEST(ChartDecimation, UnorderedXValuesStillDrawEveryStretch)
{
    // X running back and forth: every stretch between columns stays joined.
    const std::vector<double> x{0, 10, 5, 10, 0};
    const std::vector<double> y{1, 2, 3, 4, 5};
    // The 11 pixels give the columns 0, 10, 5, 10, 0. Runs follow the order of the points, not the
    // columns: returning to column 10 opens a new run, so there are five runs and not three.
    // Merging by column would lose the strokes in between.
    const auto runs = decimate(y.data(), x.data(), x.size(), AxisRange{0, 10}, 11);
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_EQ(runs[2].col, 5);
    for (std::size_t k = 1; k < runs.size(); ++k)
        EXPECT_TRUE(runs[k].joined);
}

// --- Large series: shared columns and the min/max summary --------------------------------------

// A slow wave with noise; `gaps` adds hidden points: single ones (1E+108,
// infinities, NaN) and stretches of them longer than a summary block.
std::vector<double> wave(std::size_t n, unsigned seed, bool gaps)
{
    std::vector<double> y(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Unsigned arithmetic wraps around, so the same seed gives the same series on each run and
        // a failure can be repeated.
        seed = seed * 1664525u + 1013904223u;
        // The sine gives 20..80 and the noise, taken from the top 8 bits, adds 0..255 / 32, which
        // is less than 8. Visible values therefore stay between 20 and 88.
        y[i] = 50 + 30 * std::sin(i / 997.0) + (seed >> 24) / 32.0;
        if (gaps && (seed >> 8) % 97 == 0)
            y[i] = (seed >> 4) % 3 == 0 ? H : (seed >> 4) % 3 == 1 ? INFINITY : NAN;
    }
    // The stretch starts at a third of the series and is a fifth of it long, 5000 points at most:
    // with n = 300000 it covers the points 100000..104999, with n = 65 the points 21..33.
    if (gaps)
        for (std::size_t i = n / 3; i < n / 3 + std::min<std::size_t>(n / 5, 5000); ++i)
            y[i] = H;
    return y;
}

// Doubles are compared with ==, on purpose: both ways must pick the same points, not nearly the
// same ones. A failed ASSERT leaves only this helper, which is why it returns void; the calling
// test goes on with its next view. The sizes are checked first because the loop indexes both
// vectors.
void expectSameRuns(const std::vector<ColumnRun>& got, const std::vector<ColumnRun>& want, const std::string& what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t k = 0; k < got.size(); ++k) {
        const ColumnRun &a = got[k], &b = want[k];
        ASSERT_TRUE(a.col == b.col && a.xFirst == b.xFirst && a.xLast == b.xLast && a.yFirst == b.yFirst &&
                    a.yLast == b.yLast && a.yMin == b.yMin && a.yMax == b.yMax && a.joined == b.joined)
            << what << " run " << k << ": col " << a.col << "/" << b.col << " x " << a.xFirst << ".." << a.xLast
            << "/" << b.xFirst << ".." << b.xLast;
    }
}

struct SummaryCase {
    std::size_t n;
    bool gaps;
};

class SummaryTest : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(SummaryTest, RunsAndExtentsAreThoseOfThePointsForAnyView)
{
    const SummaryCase c = GetParam();
    const std::vector<double> y = wave(c.n, static_cast<unsigned>(c.n), c.gaps);
    SeriesSummary sum;
    // The summary is built once and then used for all views. decimate below is handed the points
    // again, and they must be the same array, unchanged, that was summarised here.
    sum.build(y.data(), y.size());
    // Extents against the points themselves.
    bool any = false;
    // A straightforward pass over the points as the reference. The first visible point sets both
    // extents, so the initial 0 does not leak into them. If nothing is visible they mean nothing,
    // and the comparison is skipped.
    double lo = 0, hi = 0;
    std::size_t first = 0, last = 0;
    for (std::size_t i = 0; i < y.size(); ++i) {
        if (isHiddenValue(y[i]))
            continue;
        lo = any ? std::min(lo, y[i]) : y[i];
        hi = any ? std::max(hi, y[i]) : y[i];
        first = any ? first : i;
        last = i;
        any = true;
    }
    ASSERT_EQ(sum.anyVisible(), any);
    if (any) {
        EXPECT_EQ(sum.yMin(), lo);
        EXPECT_EQ(sum.yMax(), hi);
        EXPECT_EQ(sum.firstVisible(), first);
        EXPECT_EQ(sum.lastVisible(), last);
    }
    // Whole axis, zoomed parts (also ones that cut blocks), and views
    // beyond the points, at several widths.
    const double n = static_cast<double>(c.n);
    // For n = 300000 the fourth view is 99996.5..100017.25, which starts just before the hidden
    // stretch of wave() and ends inside it, with both limits between points. With n = 1 the first
    // view has equal limits. {-n, -1} and {2n, 3n} contain no point at all.
    const AxisRange views[] = {{0, n - 1},        {0, n / 10},       {n * 0.37, n * 0.41}, {n / 3 - 3.5, n / 3 + 17.25},
                               {n - 50, n + 50},  {-n, -1},          {n * 2, n * 3},       {n * 0.5, n * 0.5 + 2}};
    // Width 1 puts the whole view into one column; at 640 the narrow views have far fewer points
    // than pixels. The point-by-point decimate is the reference in both cases.
    for (const AxisRange& v : views)
        for (int width : {1, 7, 640})
            expectSameRuns(sum.decimate(y.data(), v, width), decimate(y.data(), nullptr, y.size(), v, width),
                           "view " + std::to_string(v.min) + ".." + std::to_string(v.max) + " width " +
                               std::to_string(width));
}

// 63, 64 and 65 lie on either side of 64, and 4097 is 64 * 64 + 1. The size is also the seed of
// the wave, so the two cases of 70001 share their points except for the gaps.
INSTANTIATE_TEST_SUITE_P(Chart, SummaryTest,
                         ::testing::Values(SummaryCase{1, false}, SummaryCase{63, true}, SummaryCase{64, false},
                                           SummaryCase{65, true}, SummaryCase{4097, true}, SummaryCase{70001, false},
                                           SummaryCase{70001, true}, SummaryCase{300000, true}),
                         byIndex);

TEST(SeriesSummaryTest, AllHiddenHasNoExtentsAndNoRuns)
{
    const std::vector<double> y(5000, H);
    SeriesSummary sum;
    sum.build(y.data(), y.size());
    EXPECT_FALSE(sum.anyVisible());
    EXPECT_TRUE(sum.decimate(y.data(), AxisRange{0, 4999}, 500).empty());
}

TEST(ChartSharedColumns, ShownWithoutCopyUntilWritten)
{
    auto owner = std::make_shared<std::vector<double>>(std::vector<double>{1, 2, 3, 4, 5, 6, 7});
    const ChartModel::SharedValues col{owner, owner->data(), owner->size()};
    // The counts below are relative to this one. It covers `owner` and the copy in `col`, so each
    // further holder adds exactly one.
    const long held = owner.use_count();  // here and in `col`
    ChartModel m;
    // Point 0 of the series is element 2 of the column, and 4 points are shown: value(0, 0) is
    // (*owner)[2] = 3 and value(1, 3) is (*owner)[5] = 6.
    m.setSeriesColumns({col, col}, 2, 4);
    EXPECT_EQ(m.seriesCount(), 2);
    EXPECT_EQ(m.pointCount(), 4);
    EXPECT_EQ(m.value(0, 0), 3);
    EXPECT_EQ(m.value(1, 3), 6);
    EXPECT_TRUE(isHiddenValue(m.value(0, 4)));  // beyond the points
    EXPECT_EQ(owner.use_count(), held + 2);     // held by both series, not copied
    // A write gives the series values of its own; the owner's stay.
    m.setValue(0, 1, 99);
    EXPECT_EQ(m.value(0, 1), 99);
    EXPECT_EQ((*owner)[3], 4);
    EXPECT_EQ(m.value(1, 1), 4);
    EXPECT_EQ(owner.use_count(), held + 1);
    // A column too short for the points: the rest is hidden.
    m.setSeriesColumns({col}, 5, 4);
    EXPECT_EQ(m.seriesCount(), 1);
    EXPECT_EQ(m.value(0, 0), 6);
    EXPECT_EQ(m.value(0, 1), 7);
    EXPECT_TRUE(isHiddenValue(m.value(0, 2)));
    EXPECT_TRUE(isHiddenValue(m.value(0, 3)));
    // The column has 7 elements, so from element 5 only two of the 4 points exist. The count is
    // back at `held`: a column that does not cover the points is not kept, and the series has
    // values of its own instead.
    EXPECT_EQ(owner.use_count(), held);
    // A new block over the series lets go of the column.
    m.setSeriesColumns({col}, 0, 7);
    m.openData(ChartData::Values, 1, 3);
    m.setValue(0, 0, 8);
    m.closeData(ChartData::Values);
    EXPECT_EQ(owner.use_count(), held);
    EXPECT_EQ(m.value(0, 0), 8);
    EXPECT_TRUE(isHiddenValue(m.value(0, 1)));
}

TEST(ChartSharedColumns, LargeSeriesScaleZoomAndScrollAsTheirPoints)
{
    const std::size_t n = 250000;
    auto owner = std::make_shared<std::vector<double>>(wave(n, 3, true));
    // Zooming and scrolling are checked against a point-by-point decimation of the same values.
    // The X range for it is read back from the model, not taken from the arguments, so the test
    // compares the runs and not how the limits are chosen.
    ChartModel m;
    m.setSeriesColumns({{owner, owner->data(), n}}, 0, static_cast<int>(n));
    // The automatic Y scale spans the visible points.
    double lo = 1e300, hi = -1e300;
    for (double v : *owner)
        if (!isHiddenValue(v)) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    const AxisRange want = niceRange(lo, hi);
    EXPECT_EQ(m.axisMin(ChartAxis::Y), want.min);
    EXPECT_EQ(m.axisMax(ChartAxis::Y), want.max);
    m.setZoom(true);
    m.zoomX(10000.5, 42000);
    expectSameRuns(m.columnRuns(0, 700), decimate(owner->data(), nullptr, n, m.axisRange(ChartAxis::X), 700), "zoom");
    m.scrollX(123456.25);
    expectSameRuns(m.columnRuns(0, 700), decimate(owner->data(), nullptr, n, m.axisRange(ChartAxis::X), 700),
                   "scroll");
}

TEST(ChartDecimation, DenseFlatAndNoisySeriesDrawTheirLines)
{
    // Thousands of points a pixel column: a flat series is a line, a noisy
    // one fills each column between its extremes.
    ChartModel m;
    std::vector<double> flat(300000, 30.0), noisy(300000);
    for (std::size_t i = 0; i < noisy.size(); ++i)
        noisy[i] = i % 2 ? 60 : 80;
    // The order matters: loading series 1 opens a block of two series with series 0 hidden, and
    // setValues then fills series 0 in that storage. Loading series 0 through a block afterwards
    // would remove series 1.
    loadSeries(m, 1, noisy);
    m.setValues(0, 0, flat.data(), flat.size());
    m.setSeriesColor(0, kRed);
    m.setSeriesColor(1, kTeal);
    m.setAxisMin(ChartAxis::Y, 0);
    m.setAxisMax(ChartAxis::Y, 100);
    const Drawn d = draw(m);
    for (double xv : {20000.0, 150000.0, 280000.0}) {
        const int x = px(m.valueToPixel(ChartAxis::X, xv, d.area));
        EXPECT_TRUE(isColor(d.image, x, px(m.valueToPixel(ChartAxis::Y, 30, d.area)), kRed)) << xv;
        // The series jumps between 60 and 80, so 61, 70 and 79 occur in no point. They are teal
        // only if the column is filled between its extremes, and 50 must stay free because it lies
        // below them.
        for (double yv : {61.0, 70.0, 79.0})
            EXPECT_TRUE(isColor(d.image, x, px(m.valueToPixel(ChartAxis::Y, yv, d.area)), kTeal)) << xv << " " << yv;
        EXPECT_FALSE(isColor(d.image, x, px(m.valueToPixel(ChartAxis::Y, 50, d.area)), kTeal)) << xv;
    }
}

// --- Switches ------------------------------------------------------------------------------

TEST(ChartSwitches, LineWidthIsHeldToOneToThree)
{
    const std::pair<int, int> cases[] = {{-5, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 3}, {100, 3}};
    ChartModel m;
    for (auto [in, out] : cases) {
        m.setLineWidth(in);
        EXPECT_EQ(m.lineWidth(), out) << in;
    }
}

// The colours are set on a model without data, so they do not depend on how many series exist.
// 65280 is 0x0000FF00, pure green. The title is outside ASCII, to show that the text survives
// unchanged, and 99 decimals are cut to 15.
TEST(ChartSwitches, ColoursAndTextsReadBackExactly)
{
    ChartModel m;
    m.setSeriesColor(2, 65280);
    m.setBackColor(0x00C8D0D4);
    m.setTitle("그래프");
    m.setAxisDecimals(ChartAxis::Y, 3);
    m.setAxisDecimals(ChartAxis::Y2, 99);
    EXPECT_EQ(m.seriesColor(2), 65280u);
    EXPECT_EQ(m.backColor(), 0x00C8D0D4u);
    EXPECT_EQ(m.title(), "그래프");
    EXPECT_EQ(m.axisDecimals(ChartAxis::Y), 3);
    EXPECT_EQ(m.axisDecimals(ChartAxis::Y2), 15);
}

// --- Constant lines -----------------------------------------------------------------------------

TEST(ChartConstantLines, DrawnAtTheirValues)
{
    ChartModel m;
    loadSeries(m, 0, {H, H, H});
    m.setAxisMin(ChartAxis::X, 0);
    m.setAxisMax(ChartAxis::X, 10);
    m.setAxisMin(ChartAxis::Y, 0);
    m.setAxisMax(ChartAxis::Y, 100);
    m.setConstantLineValue(ChartModel::kConstantX, 2.5);
    m.setConstantLineColor(ChartModel::kConstantX, kMagenta);
    m.setConstantLineVisible(ChartModel::kConstantX, true);
    m.setConstantLineValue(ChartModel::kConstantY, 30);
    m.setConstantLineColor(ChartModel::kConstantY, kTeal);
    m.setConstantLineVisible(ChartModel::kConstantY, true);

    Drawn d = draw(m);
    const QRect plot = d.layout.plot;
    const int x = px(m.valueToPixel(ChartAxis::X, 2.5, d.area));
    const int y = px(m.valueToPixel(ChartAxis::Y, 30, d.area));
    EXPECT_TRUE(isColor(d.image, x, plot.top() + 5, kMagenta));
    EXPECT_TRUE(isColor(d.image, x, plot.bottom() - 5, kMagenta));
    EXPECT_FALSE(isColor(d.image, x + 2, plot.top() + 5, kMagenta));
    EXPECT_TRUE(isColor(d.image, plot.left() + 5, y, kTeal));
    EXPECT_TRUE(isColor(d.image, plot.right() - 5, y, kTeal));
    EXPECT_FALSE(isColor(d.image, plot.right() - 5, y - 2, kTeal));

    m.setConstantLineVisible(ChartModel::kConstantX, false);
    m.setConstantLineVisible(ChartModel::kConstantY, false);
    // x and y are still valid after the second draw, because switching these lines off does not
    // move the plot.
    d = draw(m);
    EXPECT_FALSE(isColor(d.image, x, plot.top() + 5, kMagenta));
    EXPECT_FALSE(isColor(d.image, plot.left() + 5, y, kTeal));
}

// --- Data blocks ---------------------------------------------------------------------------------

TEST(ChartData, ClosingABlockSetsThePointCount)
{
    ChartModel m;
    EXPECT_EQ(m.pointCount(), 0);
    m.openData(ChartData::Values, 3, 20);
    for (int s = 0; s < 3; ++s)
        for (int i = 0; i < 20; ++i)
            m.setValue(s, i, s * 100 + i);
    m.setPointLabel(19, "12:00:19");
    EXPECT_EQ(m.pointCount(), 0);  // not yet shown
    m.closeData(ChartData::Values);
    EXPECT_EQ(m.pointCount(), 20);
    EXPECT_EQ(m.seriesCount(), 3);
    EXPECT_EQ(m.value(2, 19), 219);
    EXPECT_EQ(m.pointLabel(19), "12:00:19");

    // A block replaces the data: points not written in it are hidden, labels
    // beyond the new count go.
    m.openData(ChartData::Values, 3, 5);
    m.setValue(1, 4, 7);
    EXPECT_EQ(m.pointCount(), 20);
    m.closeData(ChartData::Values);
    EXPECT_EQ(m.pointCount(), 5);
    EXPECT_EQ(m.value(1, 4), 7);
    EXPECT_EQ(m.value(1, 3), kHiddenPoint);
    EXPECT_EQ(m.value(2, 19), kHiddenPoint);
    EXPECT_EQ(m.pointLabel(19), "");
    // A block closed without a single write still counts: it leaves one series of 8 hidden points.
    m.openData(ChartData::Values, 1, 8);
    m.closeData(ChartData::Values);
    EXPECT_EQ(m.seriesCount(), 1);
    EXPECT_EQ(m.value(0, 7), kHiddenPoint);
    EXPECT_EQ(m.value(1, 0), kHiddenPoint);  // series 1 no longer exists

    // Writes outside the storage are ignored.
    m.setValue(0, 8, 1);
    m.setValue(3, 0, 1);
    m.setValue(-1, 0, 1);
    EXPECT_EQ(m.pointCount(), 8);
}

// Colours follow the same open, write and close order as values: the new colour is not readable
// before closeData. The point count of 0 does not matter to a colour block.
TEST(ChartData, ColourBlockSetsSeriesColours)
{
    ChartModel m;
    m.openData(ChartData::Colors, 3, 0);
    m.setColorValue(1, 0x00123456);
    EXPECT_NE(m.seriesColor(1), 0x00123456u);
    m.closeData(ChartData::Colors);
    EXPECT_EQ(m.seriesColor(1), 0x00123456u);
}

// --- Widget ----------------------------------------------------------------------------------------

TEST(ChartWidget, ExportsAReadableBitmapOfItsSize)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Chart chart;
    chart.resize(320, 200);
    loadSeries(chart, 0, {1, 5, 2, 8});
    const QString path = dir.filePath("chart");  // no extension is added
    ASSERT_TRUE(chart.exportBitmap(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.read(2), QByteArray("BM"));
    // The format is named because the file has no extension to tell it. Together with the "BM"
    // signature this shows that the format does not depend on the file name.
    const QImage back(path, "BMP");
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), QSize(320, 200));

    // Export reports failure through its return value; a folder that does not exist is not created
    // for it.
    EXPECT_FALSE(chart.exportBitmap(dir.filePath("missing/folder/chart.bmp")));
    EXPECT_FALSE(chart.exportBitmap(QString()));
}

TEST(ChartWidget, MouseOverThePlotAndLeaving)
{
    Chart chart;
    chart.resize(400, 300);
    std::vector<QPoint> moves;
    int leaves = 0;
    QObject::connect(&chart, &Chart::mouseMoved, [&](int x, int y) { moves.emplace_back(x, y); });
    QObject::connect(&chart, &Chart::mouseLeft, [&] { ++leaves; });
    const QPoint inside = chart.plotRect().center();
    // sendEvent calls the widget directly, so the signals have fired by the time move returns and
    // no event loop is needed. The point (1, 1) used below lies on the widget but outside the
    // plot.
    auto move = [&](QPoint p) {
        QMouseEvent e(QEvent::MouseMove, QPointF(p), chart.mapToGlobal(QPointF(p)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(&chart, &e);
    };
    move(inside);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0], inside);
    move(QPoint(1, 1));  // outside the plot
    EXPECT_EQ(leaves, 1);
    EXPECT_EQ(moves.size(), 1u);
    move(inside);
    // A Leave event carries no position. The pointer was last over the plot, so it has to be told
    // as leaving, the same as a move to a place beside the plot.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&chart, &leave);
    EXPECT_EQ(leaves, 2);
    // Entering over the plot without a move (a modal dialog closed above it)
    // is the pointer over the plot; entering beside it is not.
    const QPoint other = inside + QPoint(5, 5);
    QEnterEvent enter{QPointF(other), QPointF(other), chart.mapToGlobal(QPointF(other))};
    QApplication::sendEvent(&chart, &enter);
    ASSERT_EQ(moves.size(), 3u);
    EXPECT_EQ(moves.back(), other);
    move(QPoint(1, 1));
    EXPECT_EQ(leaves, 3);
    QEnterEvent beside(QPointF(1, 1), QPointF(1, 1), chart.mapToGlobal(QPointF(1, 1)));
    QApplication::sendEvent(&chart, &beside);
    EXPECT_EQ(moves.size(), 3u);
}

// viewChanged follows what a pixel of the plot stands for, the plot's
// rectangle included: a resize, the scroll bar, 3D, a turned X label each
// tell once; a change that moves no pixel (a colour, the crosshair's lines,
// a resize to the same size) tells nothing.
TEST(ChartWidget, ViewChangedFollowsThePlotRectangle)
{
    Chart chart;
    chart.resize(400, 300);
    std::vector<double> ys;
    for (int i = 0; i < 40; ++i)
        ys.push_back(i % 7);
    loadSeries(chart, 0, ys);
    chart.show();
    QApplication::processEvents();
    int told = 0;
    QObject::connect(&chart, &Chart::viewChanged, [&] { ++told; });
    chart.setLineWidth(2);  // settles the key after connecting
    const auto resize = [&](int w, int h) {
        chart.resize(w, h);
        QApplication::processEvents();
    };

    // The cases build on one another and must stay in this order: "same size" repeats the size set
    // by "wider", and "3D off" needs 3D to be on. A new case starts from the state all the earlier
    // ones left.
    const struct {
        const char* name;
        std::function<void()> change;
        int tells;
    } cases[] = {
        {"wider", [&] { resize(520, 300); }, 1},
        {"same size", [&] { resize(520, 300); }, 0},
        {"lower", [&] { resize(520, 240); }, 1},
        {"scroll bar on", [&] { chart.setScrollBar(true); }, 1},
        {"scroll bar on again", [&] { chart.setScrollBar(true); }, 0},
        {"3D on", [&] { chart.setView3D(true); }, 1},
        {"3D off", [&] { chart.setView3D(false); }, 1},
        {"X labels turned", [&] { chart.setXLabelAngle(90); }, 1},
        {"series colour", [&] { chart.setSeriesColor(0, kRed); }, 0},
        {"crosshair line", [&] {
             chart.setConstantLineValue(ChartModel::kConstantX, 3);
             chart.setConstantLineVisible(ChartModel::kConstantX, true);
         }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QRect before = chart.plotRect();
        told = 0;
        c.change();
        EXPECT_EQ(told, c.tells);
        // Ties the signal to its meaning: the rectangle must have moved exactly when a signal is
        // expected. A case that changes the view without moving the rectangle would not fit this
        // table.
        EXPECT_EQ(chart.plotRect() != before, c.tells > 0) << "told without a moved plot, or the reverse";
    }
}

TEST(ChartWidget, WheelZoomsAroundThePointerOnLargeAndSmallSeries)
{
    // The wheel zooms only with the zoom switch on and over the plot; the
    // value under the pointer stays under it, and a large shared series
    // draws the zoomed part from its summary.
    for (const std::size_t n : {std::size_t{500}, std::size_t{300000}}) {
        auto owner = std::make_shared<std::vector<double>>(wave(n, 5, false));
        Chart chart;
        chart.resize(700, 400);
        chart.setSeriesColumns({{owner, owner->data(), n}}, 0, static_cast<int>(n));
        // A quarter of the way in, not the centre, so that a zoom around the middle of the plot
        // would be noticed.
        const QPoint at(chart.plotRect().left() + chart.plotRect().width() / 4, chart.plotRect().center().y());
        // 120 is one notch of a usual wheel in Qt's units; a positive value zooms in and a
        // negative one zooms out.
        auto wheel = [&](int dy) {
            QWheelEvent e(QPointF(at), chart.mapToGlobal(QPointF(at)), QPoint(), QPoint(0, dy), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(&chart, &e);
        };
        const AxisRange whole = chart.axisRange(ChartAxis::X);
        wheel(120);
        EXPECT_EQ(chart.axisRange(ChartAxis::X).min, whole.min) << n << ": zoom off";
        EXPECT_EQ(chart.axisRange(ChartAxis::X).max, whole.max) << n << ": zoom off";
        chart.setZoom(true);
        const double under = chart.pixelToValue(ChartAxis::X, at.x());
        wheel(120);
        const AxisRange in = chart.axisRange(ChartAxis::X);
        EXPECT_TRUE(chart.zoomed()) << n;
        // One notch leaves 0.8 of the range. With the pointer at a quarter of the width, the
        // minimum moves in by about 0.05 of the old range and the maximum by about 0.15, so that
        // the value under the pointer stays in place.
        EXPECT_NEAR(in.max - in.min, 0.8 * (whole.max - whole.min), 1e-6 * (whole.max - whole.min)) << n;
        EXPECT_NEAR(chart.pixelToValue(ChartAxis::X, at.x()), under, 1e-6 * (whole.max - whole.min)) << n;
        expectSameRuns(chart.columnRuns(0, 640), decimate(owner->data(), nullptr, n, in, 640), "wheel");
        wheel(-120);
        const AxisRange out = chart.axisRange(ChartAxis::X);
        // Only the widening is checked, not a return to exactly the earlier range.
        EXPECT_GT(out.max - out.min, in.max - in.min) << n;
    }
}

TEST(ChartWidget, PrintsOnOnePageWithMarginsAndOrientation)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Chart chart;
    chart.resize(400, 300);
    loadSeries(chart, 0, {1, 5, 2, 8});
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("chart.pdf"));
    // Margins are in inches. The third one comes back as the left margin, 0.5, and the fourth as
    // the right one, where -1 ends up as 0.
    ASSERT_TRUE(chart.print(printer, 0.3937, 0.3937, 0.5, -1, Chart::kLandscape));
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    const QMarginsF mg = printer.pageLayout().margins(QPageLayout::Inch);
    EXPECT_NEAR(mg.top(), 0.3937, 0.01);
    EXPECT_NEAR(mg.left(), 0.5, 0.01);
    EXPECT_NEAR(mg.right(), 0.0, 0.01);
    QFile f(dir.filePath("chart.pdf"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.read(4), QByteArray("%PDF"));
}

// The printout has room for more grid lines than the screen. On a narrow
// range of the second Y axis, written with one decimal as the viewer's MV
// axis is, still no two printed labels read the same.
TEST(ChartWidget, PrintedLabelsOfANarrowRangeAreAllDistinct)
{
    if (!zq::test::havePoppler())
        GTEST_SKIP() << "poppler-utils missing (scripts/test installs it)";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Ranges so narrow that one decimal may not tell the grid lines apart. With a step of 0.05,
    // 50.55 would print the same as either 50.50 or 50.60.
    struct Case {
        double min, max;
    } cases[] = {{50.45, 50.85}, {50.0, 51.0}, {49.9, 50.1}};
    for (const Case& c : cases) {
        Chart chart;
        chart.resize(640, 300);
        loadSeries(chart, 1, {50.5, 50.6, 50.7, 50.8});
        chart.setOnSecondAxis(1, true);
        chart.setAxisMin(ChartAxis::Y2, c.min);
        chart.setAxisMax(ChartAxis::Y2, c.max);
        chart.setAxisDecimals(ChartAxis::Y2, 1);
        // The first axis gets three decimals so that its labels, such as 50.500, do not match the
        // pattern below and only those of the second axis are collected.
        chart.setAxisDecimals(ChartAxis::Y, 3);
        const QString pdf = dir.filePath(QStringLiteral("labels.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::A4));
        ASSERT_TRUE(chart.print(printer, 0.39, 0.39, 0.39, 0.39, Chart::kLandscape));
        QStringList labels;
        static const QRegularExpression oneDecimal(QStringLiteral("^(49|50|51)\\.\\d$"));
        for (const QString& word : zq::test::pdfText(pdf).split(QRegularExpression(QStringLiteral("\\s+"))))
            if (oneDecimal.match(word).hasMatch())
                labels << word;
        // A page from which no labels could be read would pass the comparison below with 0 == 0,
        // so at least two are required first.
        EXPECT_GE(labels.size(), 2) << c.min << ".." << c.max;
        // A set drops duplicates, so the sizes are equal only if no label occurs twice.
        EXPECT_EQ(QSet<QString>(labels.begin(), labels.end()).size(), labels.size())
            << c.min << ".." << c.max << ": " << labels.join(QLatin1Char(' ')).toStdString();
    }
}

TEST(ChartWidget, RenderIntoAPageRectangleFillsIt)
{
    Chart chart;
    chart.resize(300, 200);
    chart.setBackColor(0x00FF0000);  // blue
    QImage page(800, 600, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter p(&page);
    // The rectangle is larger than the widget and has another shape, so the chart must be laid out
    // for the rectangle and not for its own 300 x 200. It covers the pixels 100..599 by 50..449:
    // the probes at (102, 52) and (597, 447) lie just inside, those at (98, 48) and (602, 452)
    // just outside, where the page must stay white.
    chart.renderTo(p, QRect(100, 50, 500, 400));
    p.end();
    EXPECT_EQ(page.pixel(102, 52), qRgb(0, 0, 255));
    EXPECT_EQ(page.pixel(597, 447), qRgb(0, 0, 255));
    EXPECT_EQ(page.pixel(98, 48), qRgb(255, 255, 255));
    EXPECT_EQ(page.pixel(602, 452), qRgb(255, 255, 255));
}

}  // namespace

// Labels of half-unit (or finer) ticks take the decimals the step needs, so
// no two labels read the same; on an axis that does not follow the step, the
// axis decimals stay as set.
TEST(ChartTicks, LabelDecimalsFollowTheStep)
{
    struct Case {
        zq::AxisRange range;
        int ticks;
        int decimals;
        int want;
    };
    // The result is the larger of the decimals asked for and those the step needs. 0..2 with 4
    // ticks has a step of 0.5 and needs one; asking for 3 keeps 3. 0..0.1 with 5 ticks has a step
    // of 0.02 and needs two, and 0..100 needs none.
    const Case cases[] = {
        {{0, 2}, 4, 0, 1},  {{-1, 1}, 4, 0, 1}, {{0, 100}, 5, 0, 0}, {{0, 0.1}, 5, 0, 2},
        {{0, 2}, 4, 3, 3},  {{0, 1}, 2, 0, 1},  {{0, 1}, 10, 0, 1},  {{0, 0.2}, 10, 0, 2},
    };
    for (const Case& c : cases) {
        const int dec = zq::tickLabelDecimals(c.range, c.ticks, c.decimals);
        EXPECT_EQ(dec, c.want) << c.range.min << ".." << c.range.max << " ticks " << c.ticks;
        // Formats the ticks as text and counts the different ones: with no decimals the ticks of a
        // 0.5 step would fall together and the set would be smaller than the list.
        std::set<std::string> labels;
        const auto ticks = zq::axisTicks(c.range, c.ticks);
        for (double t : ticks) labels.insert(QString::number(t, 'f', dec).toStdString());
        EXPECT_EQ(labels.size(), ticks.size()) << c.range.min << ".." << c.range.max;
    }
    zq::ChartModel m;
    m.setAxisMin(zq::ChartAxis::Y, 0);
    m.setAxisMax(zq::ChartAxis::Y, 2);
    // Following the step is off unless switched on: the axis keeps its 0 decimals although the
    // step is 0.5, and gives 1 after the switch.
    EXPECT_EQ(m.labelDecimals(zq::ChartAxis::Y, 4), 0);
    m.setAxisDecimalsFollowStep(zq::ChartAxis::Y, true);
    EXPECT_EQ(m.labelDecimals(zq::ChartAxis::Y, 4), 1);
}
