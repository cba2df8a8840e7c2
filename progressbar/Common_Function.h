// Common_Function: the small colour, text, font, fill, gradient and cursor
// routines the Fillmeter drawing is made of.
//
// Colours are 32-bit values with red in the low byte, green in the next and
// blue in the third (0x00BBGGRR); a negative value is a system colour whose
// low byte is the system colour index. None of these routines reports a
// failure: a colour routine gives 0 or its partial result, a fill or a
// gradient paints what it can.
//
// Coordinates are pixels of the target image, spans half-open (left..right
// covers left up to right - 1). They are 64-bit so that callers can pass
// far-out values; only the part inside the image is painted.
#pragma once

#include <QColor>
#include <QCursor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>

#include <cstdint>

#include "fillgauge_export.h"

class QWidget;

namespace zq {

using OleColor = std::int32_t;

namespace Common_Function {

// Nearest whole number, halves to the even neighbour; held to the 64-bit range,
// NaN gives 0.
FILLGAUGE_EXPORT std::int64_t RoundHalfEven(double v);

// A colour from its channels; each channel is held to 0..255 so that a channel
// never spills into its neighbour.
FILLGAUGE_EXPORT OleColor ComposeColor(std::int64_t red, std::int64_t green, std::int64_t blue);

FILLGAUGE_EXPORT int GetRed(OleColor c);
FILLGAUGE_EXPORT int GetGreen(OleColor c);
FILLGAUGE_EXPORT int GetBlue(OleColor c);

// Each channel minus (Darken) or plus (Lighten) n, kept within 0..255.
FILLGAUGE_EXPORT OleColor DarkenColor(int n, OleColor c);
FILLGAUGE_EXPORT OleColor LightenColor(int n, OleColor c);

// Weight w = round(percentage * 2.55) held to a byte; each channel
// round(c1 + (c2 - c1) / 256 * w).
FILLGAUGE_EXPORT OleColor BlendColor(OleColor c1, OleColor c2, int percentage);

// A value of 0 or more is returned as it is; a negative value is a system
// colour looked up in our table of system colours (an index that does not fit
// in a byte reads index 0; an index past the table reads black).
FILLGAUGE_EXPORT OleColor TranslateColor(OleColor c);

FILLGAUGE_EXPORT QColor ToQColor(OleColor c);
FILLGAUGE_EXPORT OleColor FromQColor(const QColor& c);

// Fills left..right x top..bottom with the colour; an empty or inverted span
// paints nothing.
FILLGAUGE_EXPORT void FillRectColor(QImage& img, OleColor c, std::int64_t left, std::int64_t right,
                                    std::int64_t top, std::int64_t bottom);

// One-pixel lines from colour a to colour b: across (column by column, left to
// right) or down (row by row). The step per channel is (a - b) / span, the
// running colour starts at a and is kept at 0 or above. A span of 0 or less
// paints nothing. Each line's colour is computed from its index, so a span of
// any length costs only the lines that fall inside the image.
FILLGAUGE_EXPORT void GradientFill(QImage& img, OleColor a, OleColor b, std::int64_t left,
                                   std::int64_t right, std::int64_t top, std::int64_t bottom,
                                   bool across);

// Draws a single line of text into rect with the given alignment flags (Qt
// alignment flags). When opaque, the text cell is first painted in back.
// Text is drawn as Unicode, whole.
FILLGAUGE_EXPORT void DrawTextRect(QImage& img, const QFont& font, OleColor textColor,
                                   const QRect& rect, const QString& text, OleColor back,
                                   bool opaque, int flags);

// A font with these attributes (the character set is not carried over).
FILLGAUGE_EXPORT QFont SelectFont(const QString& face, int points, bool italic, bool strikeout,
                                  bool underline, bool bold);

// The cursor of a cursor index 0..14 (5 is a copy of icon, or the arrow when
// there is none). Returns false for an index outside 0..14.
FILLGAUGE_EXPORT bool CursorFor(int index, const QImage& icon, QCursor* out);

// Makes the cursor of the index the cursor of this one widget (shown at once
// while the mouse is over it). An index outside 0..14 changes nothing.
FILLGAUGE_EXPORT void ControlCursor(QWidget* w, int index, const QImage& icon);

// The background colour of the widget's parent (of the widget itself when it
// has no parent).
FILLGAUGE_EXPORT OleColor ParentBackColor(const QWidget* w);

}  // namespace Common_Function
}  // namespace zq
