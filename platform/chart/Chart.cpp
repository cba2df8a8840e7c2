#include "Chart.h"

#include <QMarginsF>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

#include "ChartRender.h"

namespace zq {

Chart::Chart(QWidget* parent) : QWidget(parent)
{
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
}

void Chart::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (plotRect().contains(pos)) {
        pointerInPlot_ = true;
        emit mouseMoved(pos.x(), pos.y());
    } else if (pointerInPlot_) {
        pointerInPlot_ = false;
        emit mouseLeft();
    }
    QWidget::mouseMoveEvent(event);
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
    QImage img(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    renderTo(p, img.rect());
    p.end();
    return img;
}

bool Chart::exportBitmap(const QString& path) const
{
    if (path.isEmpty())
        return false;
    return toImage().save(path, "BMP");
}

bool Chart::print(QPrinter& printer, double topIn, double bottomIn, double leftIn, double rightIn,
                  int orientation) const
{
    auto inch = [](double v) { return v > 0 ? v : 0.0; };
    printer.setPageOrientation(orientation == kLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(inch(leftIn), inch(topIn), inch(rightIn), inch(bottomIn)), QPageLayout::Inch);
    QPainter p;
    if (!p.begin(&printer))
        return false;
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    renderTo(p, QRect(0, 0, page.width(), page.height()));
    return p.end();
}

}  // namespace zq
