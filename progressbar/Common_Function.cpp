/*
 * Does colour arithmetic on packed integers and paints fills, gradients and text into a QImage,
 * with small helpers for fonts, cursors and a parent's background. A colour holds red in its low
 * byte, then green, then blue; a negative value stands for a system colour and has to pass through
 * TranslateColor first, because the other functions read the channel bytes as they are. New
 * colours are put together by ComposeColor, which clamps each channel. Gradients are drawn as
 * one-pixel strips through FillRectColor, so both share its clipping. The only shared data is a
 * constant colour table.
 */
#include "Common_Function.h"

#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zq::Common_Function {

namespace {

// The system colours by index, as a plain desktop shows them.
constexpr int kSysColors[][3] = {
    {200, 200, 200},  //  0 scroll bar
    {0, 0, 0},        //  1 desktop
    {153, 180, 209},  //  2 active caption
    {191, 205, 219},  //  3 inactive caption
    {240, 240, 240},  //  4 menu
    {255, 255, 255},  //  5 window
    {100, 100, 100},  //  6 window frame
    {0, 0, 0},        //  7 menu text
    {0, 0, 0},        //  8 window text
    {0, 0, 0},        //  9 caption text
    {180, 180, 180},  // 10 active border
    {244, 247, 252},  // 11 inactive border
    {171, 171, 171},  // 12 application workspace
    {0, 120, 215},    // 13 highlight
    {255, 255, 255},  // 14 highlight text
    {240, 240, 240},  // 15 button face
    {160, 160, 160},  // 16 button shadow
    {109, 109, 109},  // 17 grey text
    {0, 0, 0},        // 18 button text
    {0, 0, 0},        // 19 inactive caption text
    {255, 255, 255},  // 20 button highlight
    {105, 105, 105},  // 21 3D dark shadow
    {227, 227, 227},  // 22 3D light
    {0, 0, 0},        // 23 tooltip text
    {255, 255, 225},  // 24 tooltip background
    {0, 0, 0},        // 25 (unused)
    {0, 102, 204},    // 26 hot-tracked item
    {185, 209, 234},  // 27 active caption gradient
    {215, 228, 242},  // 28 inactive caption gradient
    {51, 153, 255},   // 29 menu highlight
    {240, 240, 240},  // 30 menu bar
};

struct Span {
    std::int64_t from;
    std::int64_t to;  // half-open; from >= to means empty
};

// Cuts a range to the pixels 0 to limit - 1. For example, -5 to 20 with limit 10 becomes 0 to 10;
// a range wholly outside comes back with from >= to, which callers must test.
Span clip(std::int64_t a, std::int64_t b, int limit) {
    return {std::max<std::int64_t>(a, 0), std::min<std::int64_t>(b, limit)};
}

}  // namespace

// Rounds to the nearest integer, with ties going to the even neighbour: 2.5 gives 2, 3.5 gives 4
// and -2.5 gives -2. NaN gives 0.
std::int64_t RoundHalfEven(double v) {
    if (std::isnan(v)) return 0;
    // Converting a double outside the 64-bit range is undefined, so values at or beyond these
    // bounds saturate before the cast.
    constexpr double lo = -9.2233720368547758e18;
    constexpr double hi = 9.2233720368547748e18;
    if (v <= lo) return std::numeric_limits<std::int64_t>::min();
    if (v >= hi) return std::numeric_limits<std::int64_t>::max();
    const double f = std::floor(v);
    // Floor rounds towards minus infinity, so d is in 0 to 1 for negative values too: -2.5 gives f
    // = -3 and d = 0.5, and the odd -3 moves up to -2.
    const double d = v - f;
    auto r = static_cast<std::int64_t>(f);
    if (d > 0.5) return r + 1;
    if (d < 0.5) return r;
    return (r % 2 == 0) ? r : r + 1;
}

// Channels out of range are clamped rather than wrapped into their neighbours: (300, -5, 16) gives
// 0x1000FF.
OleColor ComposeColor(std::int64_t red, std::int64_t green, std::int64_t blue) {
    auto hold = [](std::int64_t c) { return static_cast<std::uint32_t>(std::clamp<std::int64_t>(c, 0, 255)); };
    return static_cast<OleColor>(hold(red) | (hold(green) << 8) | (hold(blue) << 16));
}

// The top byte is ignored by all three: 0x332211 gives red 0x11, green 0x22 and blue 0x33.
int GetRed(OleColor c) { return static_cast<int>(static_cast<std::uint32_t>(c) & 0xFFu); }
int GetGreen(OleColor c) { return static_cast<int>((static_cast<std::uint32_t>(c) >> 8) & 0xFFu); }
int GetBlue(OleColor c) { return static_cast<int>((static_cast<std::uint32_t>(c) >> 16) & 0xFFu); }

// Widening to 64 bits keeps the subtraction from overflowing for extreme n. A negative n lightens
// instead, with ComposeColor holding the upper end.
OleColor DarkenColor(int n, OleColor c) {
    return ComposeColor(std::max<std::int64_t>(GetRed(c) - std::int64_t{n}, 0),
                        std::max<std::int64_t>(GetGreen(c) - std::int64_t{n}, 0),
                        std::max<std::int64_t>(GetBlue(c) - std::int64_t{n}, 0));
}

OleColor LightenColor(int n, OleColor c) {
    return ComposeColor(std::min<std::int64_t>(GetRed(c) + std::int64_t{n}, 255),
                        std::min<std::int64_t>(GetGreen(c) + std::int64_t{n}, 255),
                        std::min<std::int64_t>(GetBlue(c) + std::int64_t{n}, 255));
}

// Moves c1 towards c2 by a weight of w/256. At 20 percent w is 51, so a channel going from 0 to
// 200 becomes 39.84, rounded to 40. Percentages below 0 give c1, and those above 100 act as 100.
OleColor BlendColor(OleColor c1, OleColor c2, int percentage) {
    const auto w = std::clamp<std::int64_t>(RoundHalfEven(percentage * 2.55), 0, 255);
    auto mix = [w](int a, int b) { return RoundHalfEven(a + (b - a) / 256.0 * static_cast<double>(w)); };
    return ComposeColor(mix(GetRed(c1), GetRed(c2)), mix(GetGreen(c1), GetGreen(c2)),
                        mix(GetBlue(c1), GetBlue(c2)));
}

OleColor TranslateColor(OleColor c) {
    if (c >= 0) return c;
    // Removes the sign bit to leave the index: 0x8000000F is -2147483633, and adding 2^31 gives
    // 15, the button face.
    std::int64_t index = std::int64_t{c} + (std::int64_t{1} << 31);
    // An index above 255 falls back to entry 0, while one from 31 to 255, past the table's end,
    // gives black.
    if (index < 0 || index > 255) index = 0;
    constexpr auto count = static_cast<std::int64_t>(std::size(kSysColors));
    if (index >= count) return 0;
    const auto& rgb = kSysColors[index];
    return ComposeColor(rgb[0], rgb[1], rgb[2]);
}

QColor ToQColor(OleColor c) { return QColor(GetRed(c), GetGreen(c), GetBlue(c)); }

OleColor FromQColor(const QColor& c) { return ComposeColor(c.red(), c.green(), c.blue()); }

// Right and bottom are exclusive. Clipping happens in 64 bits, before anything is narrowed to int,
// so far-off coordinates are harmless.
void FillRectColor(QImage& img, OleColor c, std::int64_t left, std::int64_t right,
                   std::int64_t top, std::int64_t bottom) {
    if (img.isNull()) return;
    const Span xs = clip(left, right, img.width());
    const Span ys = clip(top, bottom, img.height());
    if (xs.from >= xs.to || ys.from >= ys.to) return;
    // The direct writes below need 32-bit QRgb pixels; other formats go through QPainter, which
    // converts the colour.
    if (img.format() != QImage::Format_RGB32 && img.format() != QImage::Format_ARGB32 &&
        img.format() != QImage::Format_ARGB32_Premultiplied) {
        QPainter p(&img);
        p.fillRect(QRect(int(xs.from), int(ys.from), int(xs.to - xs.from), int(ys.to - ys.from)), ToQColor(c));
        return;
    }
    // qRgb sets alpha to 255, so the same value is right for plain and premultiplied formats.
    const QRgb px = qRgb(GetRed(c), GetGreen(c), GetBlue(c));
    for (auto y = ys.from; y < ys.to; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(int(y)));
        std::fill(line + xs.from, line + xs.to, px);
    }
}

// Shades from a at the start towards b, from left to right when across is set, otherwise from top
// to bottom. The end is exclusive, so b itself is not reached: 200 to 100 over 4 pixels steps by
// 25 and gives 200, 175, 150, 125.
void GradientFill(QImage& img, OleColor a, OleColor b, std::int64_t left, std::int64_t right,
                  std::int64_t top, std::int64_t bottom, bool across) {
    if (img.isNull()) return;
    const std::int64_t start = across ? left : top;
    const std::int64_t end = across ? right : bottom;
    const std::int64_t span = end - start;
    // Also keeps the divisions below from dividing by zero.
    if (span <= 0) return;
    const double sr = (GetRed(a) - GetRed(b)) / static_cast<double>(span);
    const double sg = (GetGreen(a) - GetGreen(b)) / static_cast<double>(span);
    const double sb = (GetBlue(a) - GetBlue(b)) / static_cast<double>(span);
    const Span lines = clip(start, end, across ? img.width() : img.height());
    for (auto pos = lines.from; pos < lines.to; ++pos) {
        // Measured from the unclipped start, so a gradient partly outside the image keeps its
        // shading instead of starting afresh at the edge.
        const double j = static_cast<double>(pos - start);
        auto channel = [j](int from, double step) {
            return RoundHalfEven(std::max(0.0, from - j * step));
        };
        const OleColor c = ComposeColor(channel(GetRed(a), sr), channel(GetGreen(a), sg),
                                        channel(GetBlue(a), sb));
        if (across)
            FillRectColor(img, c, pos, pos + 1, top, bottom);
        else
            FillRectColor(img, c, left, right, pos, pos + 1);
    }
}

void DrawTextRect(QImage& img, const QFont& font, OleColor textColor, const QRect& rect,
                  const QString& text, OleColor back, bool opaque, int flags) {
    if (img.isNull() || text.isEmpty()) return;
    QPainter p(&img);
    p.setFont(font);
    p.setPen(ToQColor(textColor));
    if (opaque) {
        // Measured with the same font and flags as the drawing, so only the area behind the text
        // is filled, not the whole rect. The fill must come before drawText or it would cover the
        // text.
        const QRect cell = p.boundingRect(rect, flags, text);
        p.fillRect(cell, ToQColor(back));
    }
    p.drawText(rect, flags, text);
}

QFont SelectFont(const QString& face, int points, bool italic, bool strikeout, bool underline,
                 bool bold) {
    QFont f(face);
    // Zero or negative sizes are not valid for setPointSize, so the default size stays.
    if (points > 0) f.setPointSize(points);
    f.setItalic(italic);
    f.setStrikeOut(strikeout);
    f.setUnderline(underline);
    f.setBold(bold);
    return f;
}

// On false, out is left untouched; otherwise it must point to a cursor. The index bound has to
// match the length of the table.
bool CursorFor(int index, const QImage& icon, QCursor* out) {
    static constexpr Qt::CursorShape shapes[] = {
        Qt::ArrowCursor,       // 0 arrow
        Qt::CrossCursor,       // 1 crosshair
        Qt::PointingHandCursor,// 2 hand
        Qt::WhatsThisCursor,   // 3 help
        Qt::IBeamCursor,       // 4 I-beam
        Qt::ArrowCursor,       // 5 custom (arrow when no icon)
        Qt::ForbiddenCursor,   // 6 no
        Qt::SizeAllCursor,     // 7 the old size cursor
        Qt::SizeAllCursor,     // 8 four-pointed size arrow
        Qt::SizeBDiagCursor,   // 9 north-east to south-west
        Qt::SizeVerCursor,     // 10 north to south
        Qt::SizeFDiagCursor,   // 11 north-west to south-east
        Qt::SizeHorCursor,     // 12 west to east
        Qt::UpArrowCursor,     // 13 up arrow
        Qt::WaitCursor,        // 14 wait
    };
    if (index < 0 || index > 14) return false;
    if (index == 5 && !icon.isNull())
        *out = QCursor(QPixmap::fromImage(icon));
    else
        *out = QCursor(shapes[index]);
    return true;
}

// An unknown index leaves the widget's present cursor in place.
void ControlCursor(QWidget* w, int index, const QImage& icon) {
    QCursor c;
    if (w && CursorFor(index, icon, &c)) w->setCursor(c);
}

// A widget without a parent answers with its own background, and a null one with black.
OleColor ParentBackColor(const QWidget* w) {
    if (!w) return 0;
    const QWidget* p = w->parentWidget() ? w->parentWidget() : w;
    return FromQColor(p->palette().color(p->backgroundRole()));
}

}  // namespace zq::Common_Function
