/*
 * Turns widths in characters and heights in points into whole pixels, and holds a grid's size to
 * the screen. Widths follow the given font, heights the primary screen, with 96 dpi assumed when
 * there is none.
 */
#include "GridUnits.h"

#include <algorithm>
#include <cmath>

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QAbstractScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QSize>
#include <QString>

namespace zq {

int CharsToPixels(double chars, const QFont& font) {
    const QFontMetricsF fm(font);
    return std::max(1, static_cast<int>(std::lround(chars * fm.horizontalAdvance(QLatin1Char('0')))));
}

int PixelsForText(const QString& text, const QFont& font) {
    const QFontMetricsF fm(font);
    return static_cast<int>(std::ceil(fm.horizontalAdvance(text) + 2 * fm.horizontalAdvance(QLatin1Char(' ')))) + 2;
}

int PointsToPixels(double points) {
    double dpi = 96.0;
    if (const QScreen* s = QGuiApplication::primaryScreen()) dpi = s->logicalDotsPerInchY();
    // A point is 1/72 inch: 12 points at 96 dpi give 16 pixels.
    return std::max(1, static_cast<int>(std::lround(points * dpi / 72.0)));
}

// Content of 2000 x 500 in 1900 x 1000 available is too wide, so a 15-pixel horizontal bar makes
// it 1900 x 515.
QSize FitToScreen(const QSize& content, const QAbstractScrollArea* view, const QSize& reserve) {
    QSize avail(1 << 20, 1 << 20);
    if (const QScreen* s = QGuiApplication::primaryScreen()) avail = s->availableGeometry().size() - reserve;
    const int bar = view->verticalScrollBar()->sizeHint().width();
    int w = content.width(), h = content.height();
    const bool tall = h > avail.height(), wide = w > avail.width();
    if (tall) w += bar;
    if (wide) h += view->horizontalScrollBar()->sizeHint().height();
    return QSize(std::min(w, avail.width()), std::min(h, avail.height()));
}

}  // namespace zq
