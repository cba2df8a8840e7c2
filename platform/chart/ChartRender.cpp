/*
 * Lays out a chart and paints it from a ChartModel through a QPainter. layoutChart measures
 * titles, legend and tick texts and cuts the chart's area down until the plot's box remains;
 * renderChart runs it at the start of each paint and then draws from back to front: background,
 * axes, frame and titles, series, constant lines, scroll bar, legend. Tick numbers are measured
 * first and drawn later, so the chosen notation travels in the ChartLayout and both steps go
 * through axisText. The helpers keep no state between calls; the series come from the model's
 * cached column runs, fetched for the plot's exact width.
 */
#include "ChartRender.h"

#include <QFontMetrics>
#include <QLine>
#include <QLocale>
#include <QPainter>
#include <QPen>
#include <QTransform>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zq {

namespace {

// Layout and drawing share these pixel measures, but some small literals next to them are written
// out twice: layoutChart reserves kTick + 6 beside the Y labels, and drawYAxis spends kTick + 3 +
// 2 of it. A change on one side needs the same change on the other.
constexpr int kPad = 6;
constexpr int kTick = 4;
constexpr int kShadow3D = 4;     // plot shadow offset of the 3D view
constexpr int kScrollBar = 10;   // strip under the plot for the scroll bar
// Small enough that a rounded coordinate plus a shadow offset still fits a 32-bit int.
constexpr double kHuge = 1e9;    // pixel coordinates are held inside this

QString qs(const std::string& s)
{
    return QString::fromStdString(s);
}

// Axis numbers are read by people only: the system's decimal separator.
QString axisText(double v, const AxisLabelForm& form)
{
    // Zero has no useful exponent, so it is written as a bare "0" among the exponent numbers.
    if (form.exponent)
        return v == 0 ? QStringLiteral("0") : QLocale::system().toString(v, 'E', form.decimals);
    // Values that would round to zero lose their sign first: with 1 decimal the limit is 0.05, so
    // -0.04 is written as 0.0 and not as -0.0.
    if (std::fabs(v) < 0.5 * std::pow(10.0, -form.decimals))
        v = 0;  // no "-0"
    return QLocale::system().toString(v, 'f', form.decimals);
}

int widestText(const std::vector<double>& ticks, const AxisLabelForm& form, const QFontMetrics& fm)
{
    int w = 0;
    for (double t : ticks)
        w = std::max(w, fm.horizontalAdvance(axisText(t, form)));
    return w;
}

// The fewest mantissa decimals that still write neighbouring ticks apart.
int exponentDecimals(const std::vector<double>& ticks)
{
    // Tries one more decimal per round. For the ticks 1E+20, 1.5E+20 and 2E+20, no decimals make
    // the middle one read like one of its neighbours, so the result is 1.
    for (int d = 0; d < 14; ++d) {
        const AxisLabelForm form{true, d};
        bool apart = true;
        // Equal neighbours are passed over, because no number of decimals could ever tell them
        // apart.
        for (std::size_t k = 1; k < ticks.size() && apart; ++k)
            apart = ticks[k - 1] == ticks[k] || axisText(ticks[k - 1], form) != axisText(ticks[k], form);
        if (apart)
            return d;
    }
    return 14;
}

// The widest a tick number may be: fixed notation beyond it (a value of
// 1E+308 has over 300 digits) would leave the plot no room.
int numberBudget(const QRect& area, const QFontMetrics& fm)
{
    // The larger of the two counts: a chart 1200 pixels wide allows 200 pixels if the sample
    // number is narrower than that, while a small chart still grants the sample's width.
    return std::max(fm.horizontalAdvance(QStringLiteral("-000000000000.000")), area.width() / 6);
}

// The axis's decimals while its numbers fit the budget, else exponent
// notation; `width` becomes the widest text in the chosen form.
AxisLabelForm fitNumbers(const std::vector<double>& ticks, int decimals, int budget, const QFontMetrics& fm,
                         int& width)
{
    AxisLabelForm form{false, decimals};
    width = widestText(ticks, form, fm);
    if (width <= budget)
        return form;
    // The last resort: this form is taken without a second check against the budget, so `width`
    // can still come out above it.
    form = AxisLabelForm{true, exponentDecimals(ticks)};
    width = widestText(ticks, form, fm);
    return form;
}

// The widest a point label may be before it is cut with "…": a date and
// time always fits, and no label takes more than a quarter of the chart.
int pointLabelLimit(const QRect& area, const QFontMetrics& fm)
{
    // The larger of the two counts: on a chart 200 pixels wide a quarter is only 50, so the width
    // of the sample date applies when it is more than that.
    return std::max(fm.horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")), area.width() / 4);
}

double radians(int degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

// An X label in its own turned frame, whose origin is the middle of the
// label's first line: to the left of it for angles that turn it upward
// (counter-clockwise), to the right for the others.
QRectF turnedTextRect(int angle, int textWidth, int h)
{
    // The text's end touches the origin here, its start in the other case: at 90 degrees a label
    // ends at its tick and reads upward, at -90 it starts there and reads downward.
    if (std::sin(radians(angle)) >= 0)
        return QRectF(-textWidth - 2, -h / 2.0, textWidth + 2, h);
    return QRectF(0, -h / 2.0, textWidth + 2, h);
}

// Where an X label lies relative to its anchor: x = its tick, y = the top of
// the label row.
QRectF xLabelBox(int angle, int textWidth, int h)
{
    // Unturned labels are centred under the tick, with 2 spare pixels on each side.
    if (angle % 360 == 0)
        return QRectF(-textWidth / 2.0 - 2, 0, textWidth + 4, h);
    // The same move and turn as in drawRotatedText, so the box measured is the box drawn. With
    // angle 90, a text 50 wide and h = 12 the result spans x -6..6 and y 6..58.
    QTransform t;
    t.translate(0, h / 2.0);
    t.rotate(-angle);
    return t.mapRect(turnedTextRect(angle, textWidth, h));
}

// Brings a mapped coordinate into a range that can be rounded to int: NaN becomes 0, infinities
// become plus or minus kHuge. NaN needs its own test because std::clamp would hand it back
// unchanged.
double clampPix(double v)
{
    if (!(v == v))
        return 0;
    return std::clamp(v, -kHuge, kHuge);
}

// Qt reports a pixel size of -1 for a font sized in points, so the size is raised in the unit the
// font was set in. Layout and painting both take the title font from here; otherwise the title
// would not match the height reserved for it.
QFont titleFont(const QFont& base)
{
    QFont f = base;
    if (base.pixelSize() > 0)
        f.setPixelSize(base.pixelSize() + 3);
    else
        f.setPointSizeF(base.pointSizeF() + 2);
    f.setBold(true);
    return f;
}

// The second axis takes up room when it has a title or a series is assigned to it, even if that
// series is switched invisible.
bool y2Shown(const ChartModel& m)
{
    if (!m.axisTitle(ChartAxis::Y2).empty())
        return true;
    for (int s = 0; s < m.seriesCount(); ++s)
        if (m.onSecondAxis(s))
            return true;
    return false;
}

// Uses the same test as drawLegend, so that a strip is reserved only when there is an entry to
// draw in it.
bool anyLegend(const ChartModel& m)
{
    for (int s = 0; s < m.seriesCount(); ++s)
        if (m.seriesVisible(s) && !m.legend(s).empty())
            return true;
    return false;
}

// The series whose X values place the point labels (-1: point index).
int labelSeries(const ChartModel& m)
{
    // The first series with X values decides, whether it is visible or not.
    for (int s = 0; s < m.seriesCount(); ++s)
        if (m.hasXValues(s))
            return s;
    return -1;
}

// Widest X label: point labels are sampled (at most 64) so that layout stays
// cheap for huge charts, and count no wider than their limit; numeric ticks
// are all measured, in the form that fits.
int xLabelWidth(const ChartModel& m, const QFontMetrics& fm, const QRect& area, AxisLabelForm& form)
{
    int w = 0;
    if (m.hasPointLabels()) {
        const int n = m.pointCount();
        const int samples = std::min(n, 64);
        for (int k = 0; k < samples; ++k) {
            // Spreads the samples evenly and includes both ends: for 1000 points, k = 1 reads
            // point 15 and k = 63 reads point 999. The product is taken in 64 bits because 63 * (n
            // - 1) leaves the int range beyond some 34 million points; a single point would
            // otherwise divide by zero.
            const int i = samples > 1 ? static_cast<int>(static_cast<long long>(k) * (n - 1) / (samples - 1)) : 0;
            w = std::max(w, fm.horizontalAdvance(qs(m.pointLabel(i))));
        }
        // `form` stays as the caller passed it, since point labels are text and not numbers.
        return std::min(w, pointLabelLimit(area, fm));
    }
    // The plot's width is not known yet, so the whole area's width stands in for it; drawXLabels
    // counts again with the final width.
    const int tickCount = std::max(2, area.width() / 80);
    const std::vector<double> ticks = m.labelTicks(ChartAxis::X, tickCount);
    form = fitNumbers(ticks, m.labelDecimals(ChartAxis::X, tickCount), numberBudget(area, fm), fm, w);
    return w;
}

int xLabelHeight(int angle, int width, int h)
{
    if (angle % 180 == 0)
        return h;
    // Both estimates are needed. At 30 degrees with width 50 and h = 12 the first gives 25 + 12 =
    // 37, but the turned box reaches down to 37.2, so 38 is returned; at 90 degrees the first is
    // the larger, 62 against 58.
    const int turned = static_cast<int>(std::ceil(width * std::fabs(std::sin(radians(angle))))) + h;
    return std::max(turned, static_cast<int>(std::ceil(xLabelBox(angle, width, h).bottom())));
}

// Room each X label needs along the axis so that neighbours do not overlap.
double xLabelSpacing(int angle, int width, int h)
{
    // Turned labels lie side by side like slanted lines of text, so they need only their line
    // height divided by the sine. With width 50 and h = 12 that is 16 pixels at 90 degrees; at 10
    // degrees it would be 92, so the flat spacing of 58 is used.
    const double s = std::fabs(std::sin(radians(angle)));
    if (s < 1e-6)
        return width + 8;
    return std::min(width + 8.0, (h + 4) / s);
}

// About one tick per 40 pixels of height, at least 2. yLabelWidth and drawYAxis repeat this count
// when they ask for the decimals; if the counts differed, the decimals would belong to other ticks
// than those drawn.
std::vector<double> yTicks(const ChartModel& m, ChartAxis axis, int plotHeight)
{
    return m.labelTicks(axis, std::max(2, plotHeight / 40));
}

int yLabelWidth(const ChartModel& m, ChartAxis axis, const QFontMetrics& fm, int plotHeight, int budget,
                AxisLabelForm& form)
{
    int w = 0;
    form = fitNumbers(yTicks(m, axis, plotHeight), m.labelDecimals(axis, std::max(2, plotHeight / 40)), budget, fm, w);
    return w;
}

// Liang-Barsky: clips the segment to the box; false when nothing is left.
bool clipLine(double& x1, double& y1, double& x2, double& y2,
              double xmin, double ymin, double xmax, double ymax)
{
    // The segment is start + t * (dx, dy) with t from 0 to 1, and each box edge narrows t0..t1. A
    // segment from x = 0 to 10 against a box of 2..6 gets t0 = 0.2 and t1 = 0.6, so it becomes
    // 2..6. When the result is false the coordinates are left as they were.
    const double dx = x2 - x1, dy = y2 - y1;
    double t0 = 0, t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - xmin, xmax - x1, y1 - ymin, ymax - y1};
    for (int k = 0; k < 4; ++k) {
        // The segment runs parallel to this edge: it lies either wholly outside or is not limited
        // by it, and the division below must not happen.
        if (p[k] == 0) {
            if (q[k] < 0)
                return false;
            continue;
        }
        const double t = q[k] / p[k];
        if (p[k] < 0) {
            if (t > t1)
                return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0)
                return false;
            t1 = std::min(t1, t);
        }
    }
    // The new start is held aside because the new end is still computed from the old x1 and y1.
    const double ax = x1 + t0 * dx, ay = y1 + t0 * dy;
    x2 = x1 + t1 * dx;
    y2 = y1 + t1 * dy;
    x1 = ax;
    y1 = ay;
    return true;
}

// Draws one series from its decimated runs: per pixel column a vertical
// segment over the column's min..max, and lines joining consecutive runs.
// Work is proportional to the number of runs, not of points.
void drawSeries(QPainter& p, const ChartModel& m, int s, const QRect& plot, int offset,
                const QColor& color)
{
    // Run columns are numbered for exactly this width, so it must be the width of the plot drawn
    // into.
    const std::vector<ColumnRun>& runs = m.columnRuns(s, plot.width());
    if (runs.empty())
        return;
    const PlotArea pa = toPlotArea(plot);
    const AxisRange xr = m.axisRange(ChartAxis::X);
    const AxisRange yr = m.axisRange(m.seriesAxis(s));
    const int w = plot.width();
    // The box reaches one pixel beyond the plot on each side, so clipped joins still run up to its
    // edges.
    const double bx0 = plot.left() - 1, bx1 = plot.left() + plot.width();
    const double by0 = plot.top() - 1, by1 = plot.top() + plot.height();

    // A run inside the plot uses its column itself, so joins meet the bars exactly. Runs left or
    // right of the plot need the true X, because their column gathers points at many distances and
    // the slope of the join would be wrong.
    auto px = [&](const ColumnRun& r, double x) {
        if (r.col >= 0 && r.col < w)
            return static_cast<double>(plot.left() + r.col);
        return clampPix(valueToPixel(ChartAxis::X, x, xr, pa));
    };
    // Y and Y2 map alike, so ChartAxis::Y serves both; what differs is the range `yr`, taken from
    // the axis the series is drawn on.
    auto py = [&](double y) { return clampPix(valueToPixel(ChartAxis::Y, y, yr, pa)); };

    QVector<QLine> lines;
    // A run adds at most two lines, its join and its bar. The cap limits only the memory taken in
    // advance; the list can still grow past it.
    lines.reserve(static_cast<int>(std::min<std::size_t>(runs.size() * 2, 1u << 20)));
    QVector<QRect> dots;
    const int dot = m.lineWidth() + 2;
    for (std::size_t k = 0; k < runs.size(); ++k) {
        const ColumnRun& r = runs[k];
        const bool inPlot = r.col >= 0 && r.col < w;
        // A column of several points joined to the column just left of it
        // takes the join into its bar: one line instead of two where the
        // data is dense.
        double joinY = 0;
        bool joinInBar = false;
        if (r.joined && k > 0) {
            const ColumnRun& q = runs[k - 1];
            // Needs both runs in the plot, in neighbouring columns, and points at differing X in
            // this one. A run at a single X keeps its slanted join line.
            if (inPlot && q.col == r.col - 1 && q.col >= 0 && r.xFirst != r.xLast) {
                joinY = py(q.yLast);
                joinInBar = true;
            } else {
                // Drawn even when both runs lie outside the plot, since the line between them can
                // cross it. Clipping comes first because such ends can be as far away as kHuge.
                double x1 = px(q, q.xLast), y1 = py(q.yLast), x2 = px(r, r.xFirst), y2 = py(r.yFirst);
                if (clipLine(x1, y1, x2, y2, bx0, by0, bx1, by1))
                    lines.append(QLine(static_cast<int>(std::lround(x1)) + offset, static_cast<int>(std::lround(y1)) + offset,
                                       static_cast<int>(std::lround(x2)) + offset, static_cast<int>(std::lround(y2)) + offset));
            }
        }
        // Points outside the plot matter only through the joins above.
        if (!inPlot)
            continue;
        const int x = plot.left() + r.col + offset;
        double yLow = py(r.yMin), yHigh = py(r.yMax);  // pixel rows: the low value lies further down
        if (joinInBar) {
            // Rows grow downward, so the low value has the larger row. A bar over rows 100..120
            // whose join comes from row 140 is stretched to 100..140.
            yLow = std::max(yLow, joinY);
            yHigh = std::min(yHigh, joinY);
        }
        const int ya = static_cast<int>(std::lround(std::clamp(yLow, by0, by1))) + offset;
        const int yb = static_cast<int>(std::lround(std::clamp(yHigh, by0, by1))) + offset;
        if (ya != yb) {
            lines.append(QLine(x, ya, x, yb));
        } else if (joinInBar) {
            lines.append(QLine(x - 1, ya, x, yb));  // a flat stretch: the join alone
        } else {
            // A flat run needs a dot only when no join reaches it from either side; without it, a
            // lone point between two hidden ones would not show.
            const bool isolated = !r.joined && (k + 1 == runs.size() || !runs[k + 1].joined);
            if (isolated) {
                const QRect d(x - dot / 2, ya - dot / 2, dot, dot);
                // Isolated points divided by hidden ones can fall on the same pixel one after
                // another; the square is then kept once.
                if (dots.isEmpty() || dots.back() != d)
                    dots.append(d);
            }
        }
    }
    QPen pen(color, m.lineWidth(), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    p.setPen(pen);
    p.drawLines(lines);
    for (const QRect& d : dots)
        p.fillRect(d, color);
}

void drawRotatedText(QPainter& p, double x, int top, int angle, int h, const QString& text, int textWidth)
{
    if (angle % 360 == 0) {
        p.drawText(xLabelBox(angle, textWidth, h).translated(x, top), Qt::AlignHCenter | Qt::AlignTop, text);
        return;
    }
    // The save and restore keep the turn from reaching whatever is drawn next.
    p.save();
    p.translate(x, top + h / 2.0);
    p.rotate(-angle);
    // Takes the same side as turnedTextRect, so the end of the text that belongs at the tick sits
    // there.
    const Qt::Alignment side = std::sin(radians(angle)) >= 0 ? Qt::AlignRight : Qt::AlignLeft;
    p.drawText(turnedTextRect(angle, textWidth, h), side | Qt::AlignVCenter, text);
    p.restore();
}

void drawXLabels(QPainter& p, const ChartModel& m, const ChartLayout& L, const QFontMetrics& fm)
{
    const QRect& plot = L.plot;
    const PlotArea pa = toPlotArea(plot);
    const AxisRange xr = m.axisRange(ChartAxis::X);
    const int angle = m.xLabelAngle();
    const int h = fm.height();
    const double spacing = xLabelSpacing(angle, L.xLabelWidth, h);
    // With a scroll bar the ticks start below its strip, as the label row set by layoutChart does.
    const int tickTop = plot.bottom() + 2 + (L.scrollRect.isEmpty() ? 0 : kScrollBar);
    const QPen axisPen(QColor(64, 64, 64), 1);
    const QPen textPen(Qt::black);

    // The tick stands at x; the label moves inward where it would cross the
    // chart's edge (the first and last labels of a narrow chart).
    const QRectF area(L.area);
    auto put = [&](double x, const QString& text) {
        p.setPen(axisPen);
        const int xi = static_cast<int>(std::lround(x));
        p.drawLine(xi, tickTop, xi, tickTop + kTick - 2);
        p.setPen(textPen);
        const int tw = fm.horizontalAdvance(text);
        const QRectF box = xLabelBox(angle, tw, h).translated(x, L.xLabelTop);
        // Only the label moves, and no further than the room on its other side allows: one that
        // sticks out 8 pixels on the left with 3 free on the right moves by 3.
        double at = x;
        if (box.left() < area.left())
            at += std::min(area.left() - box.left(), std::max(0.0, area.right() + 1 - box.right()));
        else if (box.right() > area.right() + 1)
            at -= std::min(box.right() - area.right() - 1, std::max(0.0, box.left() - area.left()));
        drawRotatedText(p, at, L.xLabelTop, angle, h, text, tw);
    };

    if (m.hasPointLabels()) {
        const int n = m.pointCount();
        if (n <= 0)
            return;
        const int sx = labelSeries(m);
        auto pos = [&](int i) { return sx >= 0 ? m.xValue(sx, i) : static_cast<double>(i); };
        double first = pos(0), last = pos(n - 1);
        // Average distance in pixels between neighbouring points, taken from the first and the
        // last one. A single point, a hidden end or two ends on the same pixel give nothing
        // usable, and the plot's width divided by n is used instead.
        double perPoint = 0;
        if (n > 1 && !isHiddenValue(first) && !isHiddenValue(last))
            perPoint = std::fabs(valueToPixel(ChartAxis::X, last, xr, pa) -
                                 valueToPixel(ChartAxis::X, first, xr, pa)) / (n - 1);
        if (!(perPoint > 0))
            perPoint = static_cast<double>(plot.width()) / n;
        // Labels are visited in steps so that a huge chart asks for few of them: a spacing of 60
        // pixels at 0.5 pixels per point visits each 120th. The clamp is done in double, before
        // the cast, because the quotient can exceed an int.
        const double kd = std::ceil(spacing / perPoint);
        const int step = static_cast<int>(std::clamp(kd, 1.0, static_cast<double>(n)));
        double lastX = -kHuge;
        for (int i = 0; i < n; i += step) {
            const std::string label = m.pointLabelText(i);
            const double xv = pos(i);
            if (label.empty() || isHiddenValue(xv))
                continue;
            const double x = valueToPixel(ChartAxis::X, xv, xr, pa);
            // The step assumes evenly spread points. Where X values are uneven, the real distance
            // to the last label drawn decides; points outside a zoomed range are dropped here too.
            if (x < plot.left() - 0.5 || x > plot.right() + 0.5 || std::fabs(x - lastX) < spacing)
                continue;
            QString text = qs(label);
            if (fm.horizontalAdvance(text) > L.xLabelLimit)
                text = fm.elidedText(text, Qt::ElideRight, L.xLabelLimit);
            put(x, text);
            lastX = x;
            if (n - i <= step)
                break;
        }
        return;
    }
    // Counted from the plot's width, which is smaller than the area's: 800 pixels of area measured
    // 10 steps, a plot of 700 draws 8. The choice between fixed and exponent notation stays the
    // one made in the layout.
    const int tickCount = std::max(2, plot.width() / 80);
    const std::vector<double> ticks = m.labelTicks(ChartAxis::X, tickCount);
    AxisLabelForm form = L.xForm;
    // The ticks drawn are those of the final plot width: their decimals too.
    form.decimals = form.exponent ? exponentDecimals(ticks) : m.labelDecimals(ChartAxis::X, tickCount);
    double lastX = -kHuge;
    for (double t : ticks) {
        const double x = valueToPixel(ChartAxis::X, t, xr, pa);
        if (std::fabs(x - lastX) < spacing)
            continue;
        put(x, axisText(t, form));
        lastX = x;
    }
}

void drawYAxis(QPainter& p, const ChartModel& m, ChartAxis axis, const ChartLayout& L,
               const QFontMetrics& fm, bool grid)
{
    const QRect& plot = L.plot;
    const PlotArea pa = toPlotArea(plot);
    const AxisRange r = m.axisRange(axis);
    const int h = fm.height();
    const bool right = axis == ChartAxis::Y2;
    const int labelW = right ? L.y2LabelWidth : L.yLabelWidth;
    AxisLabelForm form = right ? L.y2Form : L.yForm;
    // The plot's height equals the one used in the layout, so the ticks are the same and exponent
    // decimals found there still hold.
    if (!form.exponent)
        form.decimals = m.labelDecimals(axis, std::max(2, plot.height() / 40));
    for (double t : yTicks(m, axis, plot.height())) {
        const int y = static_cast<int>(std::lround(valueToPixel(axis, t, r, pa)));
        // Grid lines keep off the plot's first and last row, next to the frame.
        if (grid && y > plot.top() && y < plot.bottom()) {
            p.setPen(QPen(QColor(0xD8, 0xD8, 0xD8), 1, Qt::DotLine));
            p.drawLine(plot.left(), y, plot.right(), y);
        }
        p.setPen(QPen(QColor(64, 64, 64), 1));
        const QString text = axisText(t, form);
        if (right) {
            p.drawLine(plot.right() + 2, y, plot.right() + kTick, y);
            p.setPen(Qt::black);
            p.drawText(QRect(plot.right() + kTick + 3, y - h / 2, labelW + 2, h), Qt::AlignLeft | Qt::AlignVCenter, text);
        } else {
            p.drawLine(plot.left() - kTick, y, plot.left() - 2, y);
            p.setPen(Qt::black);
            p.drawText(QRect(plot.left() - kTick - 3 - labelW - 2, y - h / 2, labelW + 2, h),
                       Qt::AlignRight | Qt::AlignVCenter, text);
        }
    }
}

void drawLegend(QPainter& p, const ChartModel& m, const QRect& rect, const QFontMetrics& fm)
{
    // An entry takes 20 pixels for its line sample and gap, its text, and 12 pixels after it. Two
    // texts of 40 pixels make 144, so in a strip of 400 the first starts at 128; entries too wide
    // for the strip start at its left edge.
    int total = 0;
    for (int s = 0; s < m.seriesCount(); ++s)
        if (m.seriesVisible(s) && !m.legend(s).empty())
            total += 20 + fm.horizontalAdvance(qs(m.legend(s))) + 12;
    int x = rect.left() + std::max(0, (rect.width() - total) / 2);
    const int yMid = rect.top() + rect.height() / 2;
    for (int s = 0; s < m.seriesCount(); ++s) {
        if (!m.seriesVisible(s) || m.legend(s).empty())
            continue;
        p.setPen(QPen(toQColor(m.seriesColor(s)), m.lineWidth()));
        p.drawLine(x, yMid, x + 16, yMid);
        x += 20;
        const QString text = qs(m.legend(s));
        const int tw = fm.horizontalAdvance(text);
        p.setPen(Qt::black);
        p.drawText(QRect(x, rect.top(), tw + 2, rect.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
        x += tw + 12;
    }
}

}  // namespace

// Red sits in the lowest byte: 0x000000FF becomes QColor(255, 0, 0). The top byte is ignored.
QColor toQColor(Color c)
{
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

QFont defaultChartFont()
{
    QFont f;
    f.setPixelSize(12);
    return f;
}

// Width and height are held to at least 1, so the pixel mapping is never given an empty box.
PlotArea toPlotArea(const QRect& plot)
{
    return PlotArea{plot.left(), plot.top(), std::max(plot.width(), 1), std::max(plot.height(), 1)};
}

// The zoomed part's share of the whole X axis, laid over the track. With 250..500 of 0..1000 on a
// track of 200 pixels the thumb covers 50..100. Without a zoom, without a usable span or on a
// track under 8 pixels it fills the track.
QRect scrollThumb(const ChartModel& m, const QRect& track)
{
    if (!m.zoomed())
        return track;
    const AxisRange full = m.fullXRange();
    const AxisRange view = m.axisRange(ChartAxis::X);
    const double span = full.max - full.min;
    const int w = track.width();
    if (!(span > 0) || w < 8)
        return track;
    int a = static_cast<int>(std::floor((view.min - full.min) / span * w));
    int b = static_cast<int>(std::ceil((view.max - full.min) / span * w));
    // Keeps the thumb at least 6 pixels wide and on the track: a view of 999..1000 in 0..1000 on
    // 200 pixels starts at 199, is moved back to 194 and ends at 200. The width check above keeps
    // these bounds in order.
    a = std::clamp(a, 0, w - 6);
    b = std::clamp(b, a + 6, w);
    return QRect(track.left() + a, track.top(), b - a, track.height());
}

// Works from the outside in, and the order matters: the rows above and below the plot come first,
// because the plot's height decides the Y ticks, and their widest text then decides the left and
// right edges. The edges are inclusive pixel positions, hence the + 1 where a height or width is
// formed.
ChartLayout layoutChart(const ChartModel& m, const QRect& area, const QFont& font)
{
    ChartLayout L;
    L.area = area;
    const QFontMetrics fm(font);
    const QFontMetrics tfm(titleFont(font));
    const int h = fm.height();

    int top = area.top() + kPad;
    int bottom = area.bottom() - kPad;
    int left = area.left() + kPad;
    int right = area.right() - kPad;

    if (!m.title().empty()) {
        L.titleRect = QRect(area.left(), top, area.width(), tfm.height());
        top += tfm.height() + 4;
    }
    if (anyLegend(m)) {
        L.legendRect = QRect(area.left(), bottom - h + 1, area.width(), h);
        bottom -= h + 4;
    }
    if (!m.axisTitle(ChartAxis::X).empty()) {
        L.xTitleRect = QRect(area.left(), bottom - h + 1, area.width(), h);
        bottom -= h + 2;
    }
    L.xLabelLimit = pointLabelLimit(area, fm);
    // Also sets L.xForm when the labels are numbers; the height below depends on this width.
    L.xLabelWidth = xLabelWidth(m, fm, area, L.xForm);
    L.xLabelHeight = xLabelHeight(m.xLabelAngle(), L.xLabelWidth, h);
    bottom -= L.xLabelHeight + kTick + 2;
    if (m.scrollBar())
        bottom -= kScrollBar;
    if (m.view3D()) {
        bottom -= kShadow3D;
        right -= kShadow3D;
    }

    // The height is final from here on; only left and right still move.
    const int plotHeight = std::max(1, bottom - top + 1);
    const int budget = numberBudget(area, fm);
    if (!m.axisTitle(ChartAxis::Y).empty())
        left += h + 4;
    L.yLabelWidth = yLabelWidth(m, ChartAxis::Y, fm, plotHeight, budget, L.yForm);
    left += L.yLabelWidth + kTick + 6;

    L.showY2 = y2Shown(m);
    if (L.showY2) {
        if (!m.axisTitle(ChartAxis::Y2).empty())
            right -= h + 4;
        L.y2LabelWidth = yLabelWidth(m, ChartAxis::Y2, fm, plotHeight, budget, L.y2Form);
        right -= L.y2LabelWidth + kTick + 6;
    } else {
        right -= 8;
    }

    // The first and last X labels sit at the plot's edges: keep room for
    // them inside the chart (at most a quarter of it on each side).
    const QRectF box = xLabelBox(m.xLabelAngle(), L.xLabelWidth, h);
    const int most = area.width() / 4;
    // An unturned label 60 pixels wide has a box of -32..32, so the plot starts at least 33 pixels
    // inside the area and ends at least 33 before its right edge.
    left = std::max(left, area.left() + std::min(most, static_cast<int>(std::ceil(-box.left())) + 1));
    right = std::min(right, area.right() - std::min(most, static_cast<int>(std::ceil(box.right())) + 1));

    L.plot = QRect(left, top, std::max(1, right - left + 1), plotHeight);
    int below = L.plot.bottom() + 2;
    if (m.scrollBar()) {
        L.scrollRect = QRect(L.plot.left(), below + 1, L.plot.width(), kScrollBar - 2);
        below += kScrollBar;
    }
    L.xLabelTop = below + kTick;
    return L;
}

// Leaves the painter as it was found: the font, clip, hint and pens set here end with the last
// restore. Antialiasing is off so that one-pixel lines stay sharp. The layout is computed anew on
// each call, so it fits the model as it is now.
void renderChart(QPainter& p, const ChartModel& m, const QRect& area, const QFont& font)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setFont(font);
    p.fillRect(area, toQColor(m.backColor()));
    p.setClipRect(area);

    const ChartLayout L = layoutChart(m, area, font);
    const QFontMetrics fm(font);
    const int h = fm.height();
    const QRect& plot = L.plot;

    if (!L.titleRect.isEmpty()) {
        p.setFont(titleFont(font));
        p.setPen(Qt::black);
        p.drawText(L.titleRect, Qt::AlignHCenter | Qt::AlignVCenter, qs(m.title()));
        p.setFont(font);
    }

    if (m.view3D())
        p.fillRect(plot.translated(kShadow3D, kShadow3D), QColor(128, 128, 128));
    p.fillRect(plot, toQColor(m.innerColor()));

    // The axes come before the series, so the grid lies under the lines.
    drawYAxis(p, m, ChartAxis::Y, L, fm, true);
    if (L.showY2)
        drawYAxis(p, m, ChartAxis::Y2, L, fm, false);
    drawXLabels(p, m, L, fm);

    p.setPen(QPen(QColor(64, 64, 64), 1));
    // A one-pixel outline covers one more pixel than its rectangle's size, so the frame lies just
    // outside the plot: columns 50..149 get frame lines at 49 and 150.
    p.drawRect(QRect(plot.left() - 1, plot.top() - 1, plot.width() + 1, plot.height() + 1));

    // Axis titles.
    p.setPen(Qt::black);
    if (!L.xTitleRect.isEmpty())
        p.drawText(QRect(plot.left(), L.xTitleRect.top(), plot.width(), h), Qt::AlignHCenter | Qt::AlignVCenter,
                   qs(m.axisTitle(ChartAxis::X)));
    if (!m.axisTitle(ChartAxis::Y).empty()) {
        p.save();
        // The middle of the band of h pixels that layoutChart set aside left of the Y labels.
        // After the turn the rectangle's width runs along the plot's height.
        p.translate(area.left() + kPad + h / 2.0, plot.top() + plot.height() / 2.0);
        p.rotate(-90);
        p.drawText(QRectF(-plot.height() / 2.0, -h / 2.0, plot.height(), h), Qt::AlignCenter,
                   qs(m.axisTitle(ChartAxis::Y)));
        p.restore();
    }
    if (L.showY2 && !m.axisTitle(ChartAxis::Y2).empty()) {
        p.save();
        // Adds up what layoutChart took off the right side: with h = 12 and labels 40 wide the
        // title is centred 60 pixels right of the plot and ends at 66, the same as the room
        // reserved.
        const double x = plot.right() + kTick + 6 + L.y2LabelWidth + 4 + h / 2.0;
        p.translate(x, plot.top() + plot.height() / 2.0);
        p.rotate(90);
        p.drawText(QRectF(-plot.height() / 2.0, -h / 2.0, plot.height(), h), Qt::AlignCenter,
                   qs(m.axisTitle(ChartAxis::Y2)));
        p.restore();
    }

    // Series, then the constant lines over them, inside the plot only.
    p.save();
    p.setClipRect(plot);
    // The shadows of the whole chart are drawn before the first real line, so no shadow covers a
    // series. Clustered charts shift them by 2, 3 and 4 pixels for series 0, 1 and 2.
    if (m.view3D()) {
        for (int s = 0; s < m.seriesCount(); ++s)
            if (m.seriesVisible(s))
                drawSeries(p, m, s, plot, m.clustered() ? 2 + s : 2, QColor(176, 176, 176));
    }
    for (int s = 0; s < m.seriesCount(); ++s)
        if (m.seriesVisible(s))
            drawSeries(p, m, s, plot, 0, toQColor(m.seriesColor(s)));

    const PlotArea pa = toPlotArea(plot);
    const ChartModel::ConstantLine& cx = m.constantLine(ChartModel::kConstantX);
    if (cx.visible && !isHiddenValue(cx.value)) {
        const double x = m.valueToPixel(ChartAxis::X, cx.value, pa);
        // The half pixel lets in positions that still round to the first or last column.
        if (x >= plot.left() - 0.5 && x <= plot.right() + 0.5) {
            p.setPen(QPen(toQColor(cx.color), 1));
            const int xi = static_cast<int>(std::lround(x));
            p.drawLine(xi, plot.top(), xi, plot.bottom());
        }
    }
    const ChartModel::ConstantLine& cy = m.constantLine(ChartModel::kConstantY);
    if (cy.visible && !isHiddenValue(cy.value)) {
        // Measured on the first Y axis, whichever axis the series use.
        const double y = m.valueToPixel(ChartAxis::Y, cy.value, pa);
        if (y >= plot.top() - 0.5 && y <= plot.bottom() + 0.5) {
            p.setPen(QPen(toQColor(cy.color), 1));
            const int yi = static_cast<int>(std::lround(y));
            p.drawLine(plot.left(), yi, plot.right(), yi);
        }
    }
    // Ends the clip to the plot; the scroll bar and the legend lie below it and would otherwise be
    // cut away.
    p.restore();

    if (!L.scrollRect.isEmpty()) {
        p.fillRect(L.scrollRect, QColor(0xE4, 0xE4, 0xE4));
        p.fillRect(scrollThumb(m, L.scrollRect).adjusted(1, 1, -1, -1), QColor(0xB0, 0xB0, 0xB0));
    }
    if (!L.legendRect.isEmpty())
        drawLegend(p, m, L.legendRect, fm);
    p.restore();
}

}  // namespace zq
