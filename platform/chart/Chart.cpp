/*
 * Shows a ChartModel as a widget: paints it, turns mouse input into zoom and scroll calls, and
 * puts the same picture into images and onto paper. A handler calls zoomX, scrollX or resetZoom,
 * the model answers through changed(), and that repaints and checks whether viewChanged is due.
 * Screen, bitmap and print share renderChart, while the mouse code finds the plot through
 * layoutChart at the current size. A press starts a zoom selection or a thumb drag, which moves
 * update and the release ends.
 */
#include "Chart.h"

#include "AtomicFile.h"

#include <QBuffer>
#include <QMarginsF>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QWheelEvent>

#include <algorithm>
#include <bit>

#include "ChartRender.h"

namespace zq {

Chart::Chart(QWidget* parent) : QWidget(parent)
{
    // Without tracking, Qt sends moves only while a button is held, and mouseMoved would stay
    // silent under a free pointer.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

Chart::~Chart() = default;

QSize Chart::sizeHint() const
{
    return QSize(480, 320);
}

void Chart::changed()
{
    // The zoom switch shows as a cross pointer over the chart.
    if (zoom() != zoomCursor_) {
        zoomCursor_ = zoom();
        setCursor(zoomCursor_ ? Qt::CrossCursor : Qt::ArrowCursor);
    }
    update();
    tellViewChange();
}

void Chart::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    tellViewChange();
}

void Chart::tellViewChange()
{
    // Building the key lays out the chart and may scan the data, so it is skipped while nobody
    // listens. viewKey_ then stays old, and the first check after a connection compares with that
    // old key.
    if (!isSignalConnected(QMetaMethod::fromSignal(&Chart::viewChanged)))
        return;
    const ViewKey key = viewKey();
    if (!(key == viewKey_)) {
        // Stored before the signal, so a slot that changes the chart and comes back here compares
        // with the new key.
        viewKey_ = key;
        emit viewChanged();
    }
}

Chart::ViewKey Chart::viewKey() const
{
    ViewKey k;
    const AxisRange x = axisRange(ChartAxis::X), y = axisRange(ChartAxis::Y), y2 = axisRange(ChartAxis::Y2);
    const double limits[6] = {x.min, x.max, y.min, y.max, y2.min, y2.max};
    for (int i = 0; i < 6; ++i)
        k.ranges[static_cast<std::size_t>(i)] = std::bit_cast<std::uint64_t>(limits[i]);
    k.decimalsY = axisDecimals(ChartAxis::Y);
    k.decimalsY2 = axisDecimals(ChartAxis::Y2);
    k.points = pointCount();
    k.content = contentVersion();
    k.plot = plotRect();
    return k;
}

QRect Chart::plotRect() const
{
    return layoutChart(*this, rect(), defaultChartFont()).plot;
}

double Chart::pixelToValue(ChartAxis axis, int pixel) const
{
    return ChartModel::pixelToValue(axis, pixel, toPlotArea(plotRect()));
}

double Chart::valueToPixel(ChartAxis axis, double v) const
{
    return ChartModel::valueToPixel(axis, v, toPlotArea(plotRect()));
}

void Chart::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    renderChart(p, *this, rect(), defaultChartFont());
    if (selecting_ && selectFrom_ != selectTo_) {
        const QRect plot = plotRect();
        const int a = std::clamp(std::min(selectFrom_, selectTo_), plot.left(), plot.right());
        const int b = std::clamp(std::max(selectFrom_, selectTo_), plot.left(), plot.right());
        // QRect's right edge is the last pixel inside, hence the + 1: a drag from 110 to 150
        // covers 41 columns.
        const QRect band(a, plot.top(), b - a + 1, plot.height());
        p.fillRect(band, QColor(0, 0, 255, 40));
        p.setPen(QPen(QColor(0, 0, 160), 1, Qt::DashLine));
        p.drawRect(band.adjusted(0, 0, -1, -1));
    }
}

QRect Chart::scrollTrack() const
{
    return layoutChart(*this, rect(), defaultChartFont()).scrollRect;
}

void Chart::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const QRect track = scrollBar() ? scrollTrack() : QRect();
    if (event->button() == Qt::LeftButton && !track.isEmpty() && track.adjusted(0, -2, 0, 2).contains(pos)) {
        if (zoomed()) {
            const QRect thumb = scrollThumb(*this, track);
            const AxisRange view = axisRange(ChartAxis::X);
            if (pos.x() >= thumb.left() && pos.x() <= thumb.right()) {
                draggingThumb_ = true;
                thumbGrabX_ = pos.x();
                thumbGrabMin_ = view.min;
            } else {
                // scrollX stops at the ends of the axis: with 85..95 of 0..100 in view, a click to
                // the right shows 90..100.
                const double page = view.max - view.min;
                scrollX(pos.x() < thumb.left() ? -page : page);
            }
        }
        return;
    }
    if (zoom() && plotRect().contains(pos)) {
        if (event->button() == Qt::LeftButton) {
            selecting_ = true;
            selectFrom_ = selectTo_ = pos.x();
            return;
        }
        if (event->button() == Qt::RightButton) {
            resetZoom();
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

void Chart::mouseReleaseEvent(QMouseEvent* event)
{
    if (draggingThumb_ && event->button() == Qt::LeftButton) {
        draggingThumb_ = false;
        return;
    }
    if (selecting_ && event->button() == Qt::LeftButton) {
        selecting_ = false;
        selectTo_ = event->position().toPoint().x();
        // A drag of less than 4 pixels counts as a click. Ends outside the plot convert to values
        // beyond the view, which zoomX cuts to the full range; it also swaps the ends of a drag
        // from right to left.
        if (std::abs(selectTo_ - selectFrom_) >= 4) {
            const double a = pixelToValue(ChartAxis::X, selectFrom_);
            const double b = pixelToValue(ChartAxis::X, selectTo_);
            zoomX(a, b);
        }
        // Removes the band even when no zoom took place and changed() was not called.
        update();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void Chart::wheelEvent(QWheelEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (!zoom() || !plotRect().contains(pos) || event->angleDelta().y() == 0) {
        QWidget::wheelEvent(event);
        return;
    }
    const AxisRange view = axisRange(ChartAxis::X);
    const double at = pixelToValue(ChartAxis::X, pos.x());
    // The factors are reciprocal and both sides shrink alike, so the value under the pointer keeps
    // its place: 0..100 with the pointer at 50 becomes 10..90, and one step back gives 0..100.
    const double f = event->angleDelta().y() > 0 ? 0.8 : 1.25;
    zoomX(at - (at - view.min) * f, at + (view.max - at) * f);
    event->accept();
}

void Chart::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (draggingThumb_) {
        const QRect track = scrollTrack();
        const AxisRange full = fullXRange();
        if (track.width() > 0) {
            const double perPixel = (full.max - full.min) / track.width();
            const AxisRange view = axisRange(ChartAxis::X);
            // Counted from the press, so rounding does not add up over many moves. A full range of
            // 0..1000 on a 200 pixel track is 5 per pixel: grabbed at 40 with minimum 100, a
            // pointer at 60 means minimum 200, and scrollX gets the difference from the present
            // minimum.
            scrollX(thumbGrabMin_ + (pos.x() - thumbGrabX_) * perPixel - view.min);
        }
        return;
    }
    if (selecting_) {
        selectTo_ = pos.x();
        update();
    }
    if (plotRect().contains(pos)) {
        pointerInPlot_ = true;
        emit mouseMoved(pos.x(), pos.y());
    } else if (pointerInPlot_) {
        pointerInPlot_ = false;
        emit mouseLeft();
    }
    QWidget::mouseMoveEvent(event);
}

void Chart::enterEvent(QEnterEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (plotRect().contains(pos)) {
        pointerInPlot_ = true;
        emit mouseMoved(pos.x(), pos.y());
    }
    QWidget::enterEvent(event);
}

void Chart::leaveEvent(QEvent* event)
{
    if (pointerInPlot_) {
        pointerInPlot_ = false;
        emit mouseLeft();
    }
    QWidget::leaveEvent(event);
}

void Chart::renderTo(QPainter& painter, const QRect& page) const
{
    if (page.width() < 1 || page.height() < 1)
        return;
    const QPaintDevice* dev = painter.device();
    const double dpi = dev ? dev->logicalDpiX() : 96.0;
    const double scale = dpi > 0 ? dpi / 96.0 : 1.0;
    painter.save();
    if (scale > 0.98 && scale < 1.02) {
        renderChart(painter, *this, page, defaultChartFont());
    } else {
        // At 600 dpi the scale is 6.25, so a page 4960 pixels wide is laid out 793 wide. The
        // painter's factors come from this truncated size, not from the scale, so the drawing
        // still reaches the far edges.
        const QRect logical(0, 0, std::max(1, static_cast<int>(page.width() / scale)),
                            std::max(1, static_cast<int>(page.height() / scale)));
        painter.translate(page.topLeft());
        painter.scale(static_cast<double>(page.width()) / logical.width(),
                      static_cast<double>(page.height()) / logical.height());
        renderChart(painter, *this, logical, defaultChartFont());
    }
    painter.restore();
}

QImage Chart::toImage() const
{
    // A QImage without width or height is null and cannot be painted on, hence at least one pixel.
    QImage img(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    renderTo(p, img.rect());
    p.end();
    return img;
}

QByteArray Chart::bitmap() const
{
    QByteArray bytes;
    QBuffer out(&bytes);
    if (!out.open(QIODevice::WriteOnly) || !toImage().save(&out, "BMP"))
        return {};
    return bytes;
}

bool Chart::exportBitmap(const QString& path, std::string* error) const
{
    if (path.isEmpty()) {
        if (error)
            *error = "no file name";
        return false;
    }
    const QByteArray bytes = bitmap();
    if (bytes.isEmpty()) {
        if (error)
            *error = "cannot make the bitmap";
        return false;
    }
    // Written whole or not at all, every write checked (QImage::save does not
    // check the last flush of its file), a failure with the system's reason.
    zq::AtomicFile file(path.toStdString());
    // The first step that fails ends the chain, so commit is reached only after a complete write.
    return file.open(error) &&
           file.write(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), error) &&
           file.commit(error);
}

bool Chart::print(QPagedPaintDevice& printer, double topIn, double bottomIn, double leftIn, double rightIn,
                  int orientation) const
{
    auto inch = [](double v) { return v > 0 ? v : 0.0; };
    printer.setPageOrientation(orientation == kLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(inch(leftIn), inch(topIn), inch(rightIn), inch(bottomIn)), QPageLayout::Inch);
    QPainter p;
    if (!p.begin(&printer))
        return false;
    // The painter's origin already lies at the corner of the printable area, so only the size of
    // this rectangle is used; its offset would count the margins twice.
    const QRect page = printer.pageLayout().paintRectPixels(printer.logicalDpiX());
    renderTo(p, QRect(0, 0, page.width(), page.height()));
    return p.end();
}

}  // namespace zq
