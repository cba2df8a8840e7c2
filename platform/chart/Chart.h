// The chart widget of the programs (the live trend, the pattern graph, the
// viewer's chart). All data, scales and switches are those of ChartModel; the
// widget paints them with QPainter, reports the mouse over the plot, exports
// a bitmap and prints.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>

#include <array>
#include <cstdint>
#include <string>
#include <QWidget>

#include "ChartModel.h"

class QPainter;
class QPagedPaintDevice;

namespace zq {

class Chart : public QWidget, public ChartModel {
    Q_OBJECT
public:
    // Print orientation codes as the programs pass them.
    static constexpr int kPortrait = 1;
    static constexpr int kLandscape = 2;

    explicit Chart(QWidget* parent = nullptr);
    ~Chart() override;

    using ChartModel::pixelToValue;
    using ChartModel::valueToPixel;
    // Conversions for this widget's pixels (e.g. a mouse position): X takes a
    // horizontal, Y and Y2 a vertical position.
    double pixelToValue(ChartAxis axis, int pixel) const;
    double valueToPixel(ChartAxis axis, double v) const;
    // The plot's pixels at the widget's current size.
    QRect plotRect() const;

    // Draws the chart into a page rectangle of any painter (image, printer).
    // The chart is laid out at 96 pixels per inch of the device and scaled to
    // fill the rectangle, so text and lines keep their size on paper.
    void renderTo(QPainter& painter, const QRect& page) const;
    // The chart at the widget's size.
    QImage toImage() const;
    // The chart as the bytes of a BMP file (empty when it cannot be encoded).
    QByteArray bitmap() const;
    // Writes the chart as a BMP file under exactly the given name, whole or
    // not at all (an old file stays as it was); false when it fails, with
    // the reason in `error`.
    bool exportBitmap(const QString& path, std::string* error = nullptr) const;
    // Prints the chart on one page: margins in inches (negative ones count as
    // 0), orientation kLandscape or else portrait. False when printing fails.
    bool print(QPagedPaintDevice& printer, double topIn, double bottomIn, double leftIn, double rightIn,
               int orientation) const;

    QSize sizeHint() const override;

signals:
    // Mouse pointer position in widget pixels while it is over the plot.
    void mouseMoved(int x, int y);
    // The pointer left the plot (or the widget).
    void mouseLeft();
    // What a pixel of the plot stands for may have changed: the points or
    // their labels, an axis range (a zoom or scroll too), the decimals of
    // the Y axes, or the plot's rectangle (the widget resized, the scroll
    // bar or the 3D view switched, labels or titles that take more or less
    // room). Emitted once per such change while something listens.
    void viewChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    // Zoom mode: drag across the plot to zoom into that part of the X axis,
    // the wheel zooms in and out around the pointer, the right button shows
    // the whole axis again. Scroll bar: drag the thumb, or click beside it to
    // move by one zoomed width.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    // Entering the widget over the plot is the pointer over the plot, moved
    // or not: a modal dialog that closes leaves the pointer where it was,
    // and the read-out is due at once, not at the next move.
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changed() override;

private:
    // What viewChanged watches.
    struct ViewKey {
        std::array<std::uint64_t, 6> ranges{};  // the limits' bits (a NaN equals itself)
        int decimalsY = 0, decimalsY2 = 0, points = 0;
        std::uint64_t content = 0;
        QRect plot;
        bool operator==(const ViewKey&) const = default;
    };
    ViewKey viewKey() const;
    // Emits viewChanged when the key differs from the last one told.
    void tellViewChange();
    ViewKey viewKey_;
    QRect scrollTrack() const;
    bool pointerInPlot_ = false;
    bool selecting_ = false;  // a zoom drag is under way
    int selectFrom_ = 0, selectTo_ = 0;
    bool draggingThumb_ = false;
    int thumbGrabX_ = 0;
    double thumbGrabMin_ = 0;
    bool zoomCursor_ = false;
};

}  // namespace zq
