// Column widths and row heights as the multi-meter windows give them: widths
// in characters of the grid's font, heights in points; converted here to the
// pixels the grid view takes.
#pragma once

class QAbstractScrollArea;
class QFont;
class QSize;
class QString;

namespace zq {

// chars times the width of a digit of `font`, rounded; at least 1.
int CharsToPixels(double chars, const QFont& font);
// A width that also holds `text` in `font` with a small margin on each side.
int PixelsForText(const QString& text, const QFont& font);
// Points at the screen's logical resolution, rounded; at least 1.
int PointsToPixels(double points);

// The size a grid needs to show `content` without scrolling, held to the
// screen less `reserve` (what the window needs around the grid); where it is
// held, room for the scroll bar that then appears is added.
QSize FitToScreen(const QSize& content, const QAbstractScrollArea* view, const QSize& reserve);

}  // namespace zq
