// Fillmeter's drawing: the whole control drawn at every Value setting (bar,
// border, text), the background-and-border repaint, the six bar styles with
// their gradients, boxes, bevels and picture, and the text with its
// placeholders. Everything paints into the memory picture, which reaches the
// screen in one copy.
#include "Fillmeter.h"
#include "FillmeterErrors.h"

#include <QFontInfo>

#include <algorithm>
#include <cmath>

namespace zq {

using namespace Common_Function;
using namespace FillmeterErrors;

namespace {

// 2^26 is 67,108,864 pixels, which at four bytes each is 256 MiB. The test in ensureSurface is
// "greater than", so 8192 x 8192 still gets a picture.
constexpr std::int64_t kMaxSurfacePixels = std::int64_t{1} << 26;

// The one-pixel frame of left..right x top..bottom (right and bottom excluded).
void outline(QImage& img, OleColor c, std::int64_t left, std::int64_t top, std::int64_t right,
             std::int64_t bottom) {
    // The top and bottom rows span the full width and the side columns the full height, so each
    // corner pixel is painted twice in the same colour. Right and bottom are exclusive, hence the
    // "- 1" on those two edges.
    FillRectColor(img, c, left, right, top, top + 1);
    FillRectColor(img, c, left, right, bottom - 1, bottom);
    FillRectColor(img, c, left, left + 1, top, bottom);
    FillRectColor(img, c, right - 1, right, top, bottom);
}

// Plain copy of w x h pixels of src from (sx, sy) to (dx, dy) of dst; only
// the part that lies inside both images is copied.
void blit(QImage& dst, std::int64_t dx, std::int64_t dy, const QImage& src, std::int64_t sx,
          std::int64_t sy, std::int64_t w, std::int64_t h) {
    // Pixels are read and written as 32-bit QRgb, so both images must be in a 32-bit format. mem_
    // is created as RGB32 and rfDrawPicture converts its source before calling.
    if (dst.isNull() || src.isNull() || w <= 0 || h <= 0) return;
    // Clip against the source.
    if (sx < 0) { dx -= sx; w += sx; sx = 0; }
    if (sy < 0) { dy -= sy; h += sy; sy = 0; }
    w = std::min<std::int64_t>(w, src.width() - sx);
    h = std::min<std::int64_t>(h, src.height() - sy);
    // Clip against the destination.
    if (dx < 0) { sx -= dx; w += dx; dx = 0; }
    // A negative destination start skips the same number of source rows or columns and shortens
    // the copy equally, so this second clip cannot push the read outside the source again.
    if (dy < 0) { sy -= dy; h += dy; dy = 0; }
    w = std::min<std::int64_t>(w, dst.width() - dx);
    h = std::min<std::int64_t>(h, dst.height() - dy);
    // Clipping can leave nothing, or a negative size, when the rectangles miss each other. The
    // scan line pointers below must not be formed in that case.
    if (w <= 0 || h <= 0) return;
    for (std::int64_t row = 0; row < h; ++row) {
        const auto* s = reinterpret_cast<const QRgb*>(src.constScanLine(int(sy + row))) + sx;
        auto* d = reinterpret_cast<QRgb*>(dst.scanLine(int(dy + row))) + dx;
        std::copy(s, s + w, d);
    }
}

// Holds text rectangle coordinates within plus or minus 16,777,216. TextAlignMargin_ is a full
// 32-bit value, and QRect adds position and width in int, which would overflow without this limit.
int toInt(std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, -(1 << 24), 1 << 24));
}

}  // namespace

// --- memory picture, whole drawing, repaint -----------------------------------------

bool Fillmeter::ensureSurface() {
    // Returns true when a new surface was made and false when the current one still fits.
    // surfaceReady_ is needed beside the size test because W_ and H_ start at 0, so a widget of
    // size 0 x 0 would otherwise look as if it had been set up already.
    const QSize s = size();
    if (surfaceReady_ && QSize(W_, H_) == s) return false;
    W_ = s.width();
    H_ = s.height();
    // A widget stretched beyond any screen (a picture size from a damaged bag)
    // gets no memory picture rather than an allocation that cannot succeed;
    // drawing then paints nothing.
    const bool tooLarge = std::int64_t{W_} * H_ > kMaxSurfacePixels;
    mem_ = (s.isEmpty() || tooLarge) ? QImage() : QImage(s, QImage::Format_RGB32);
    // QImage leaves new pixels uninitialised, so they get a defined colour here. The old picture
    // is not carried over; the bar returns only when drawValue runs again.
    if (!mem_.isNull()) mem_.fill(Qt::black);
    surfaceReady_ = true;
    return true;
}

// QImage shares its pixels on assignment, so this is cheap. The next write to mem_ detaches it,
// and screen_ keeps the last finished picture while a new one is being painted. update() only
// schedules the paint event.
void Fillmeter::copyToScreen() {
    screen_ = mem_;
    update();
}

void Fillmeter::drawValue(std::int32_t v) {
    // W_ and H_ must match the widget before any position is computed. The size can already differ
    // here because Qt delays the resize event of a hidden widget until it is shown.
    if (!surfaceReady_ || QSize(W_, H_) != size()) UserControl_Resize();
    const std::int64_t range = wide(Max_) - Min_;
    // Max equal to Min would divide by zero below. drawValue has no routine() wrapper, so this
    // Fault goes straight to its caller without a routine name.
    if (range == 0) throw Fault{};
    const std::int64_t W = W_, H = H_, bw = BorderWidth_;
    // E is the column just after the bar, the inner width scaled by the value's share of the
    // range. With W 206, border 3, Min 0, Max 100 and v 25 it is 3 + 200 / 100 x 25 = 53, so the
    // bar covers columns 3 to 52. At Max it is W - bw.
    const std::int64_t E = RoundHalfEven(static_cast<double>(bw) + static_cast<double>(W - 2 * bw) /
                                                                       static_cast<double>(range) *
                                                                       static_cast<double>(wide(v) - Min_));
    const OleColor C1 = ProgressColor1_;
    FillRectColor(mem_, BackColor_, 0, W, 0, H);
    switch (ProgressStyle_) {
    case 0: FillRectColor(mem_, C1, bw, E, bw, H - bw); break;
    case 1: rfGradientStylePaint(E); break;
    case 2: rfDrawBox(wide(v) - Min_, false); break;
    case 3: rfDrawBox(wide(v) - Min_, true); break;
    case 4:
        FillRectColor(mem_, C1, bw, E, bw, H - bw);
        if (BevelStyle_ == 1)
            rfDrawHardBevel(C1, BevelHeight_, E - 1, bw);
        else if (BevelStyle_ == 0)
            rfDrawLineRectSoftBevel(C1, DarkenColor(50, C1), E);
        break;
    case 5: rfDrawPicture(E); break;
    default: break;  // only reachable from stored properties: no bar
    }
    // The order matters: the border covers bar pixels that spill into its area, and the text goes
    // over both. The copy comes last, so a routine that throws leaves the previous picture on the
    // screen.
    rfDrawBorder();
    rfDrawItemCount(v);
    copyToScreen();
}

void Fillmeter::rfAllPaint() {
    routine("rfAllPaint", "F1", [&] {
        // Must come first, because rfSelectCorner builds the window mask from W_ and H_.
        ensureSurface();
        // The picture style without a picture would make rfDrawPicture throw at the next Value
        // setting. The stored style itself changes to solid here, so ProgressStyle() reports 0
        // afterwards.
        if (ProgressImage_.isNull() && ProgressStyle_ == 5) ProgressStyle_ = 0;
        rfSelectCorner();
        // pointSizeF() is -1 for a font whose size was given in pixels; QFontInfo then supplies
        // the point size actually in use. rfDrawItemCount draws with selectedFont_, not TextFont_,
        // which is why a new font shows only after this repaint.
        double points = TextFont_.pointSizeF();
        if (points <= 0) points = QFontInfo(TextFont_).pointSizeF();
        selectedFont_ = SelectFont(TextFont_.family(), static_cast<int>(RoundHalfEven(points)), TextFont_.italic(),
                                   TextFont_.strikeOut(), TextFont_.underline(), TextFont_.bold());
        FillRectColor(mem_, BackColor_, 0, W_, 0, H_);
        rfDrawBorder();
        copyToScreen();
    });
}

// --- bar styles ----------------------------------------------------------------------

void Fillmeter::rfDrawBox(std::int64_t o, bool gradient) {
    routine("rfDrawBox", "F5", [&] {
        const std::int64_t W = W_, H = H_, bw = BorderWidth_;
        const std::int64_t bwm = BoxWidthMargin_, bhm = BoxHeightMargin_;
        const std::int64_t P = BoxWidth_ + bwm;
        if (P > 255 || P == 0) throw Fault{};  // the pitch is a byte; 0 would divide by zero
        const std::int64_t I = W - 2 * bw;
        // No room inside the border: the box arithmetic gives no box and no
        // remainder, so nothing is drawn (and nothing is wrong).
        if (I < 0) return;
        // N whole pitches fit and R pixels are left over. An inner width of 200 with box 6 and
        // margin 1 gives P 7, N 28 and R 4.
        const std::int64_t N = I / P;
        const std::int64_t R = I % P;
        const std::int64_t range = wide(Max_) - Min_;
        if (range == 0) throw Fault{};
        const double k = static_cast<double>(I) / static_cast<double>(range);
        // Adding R makes each box appear slightly early, and the cap at N stops that from adding a
        // box too many. With the numbers above and a range of 100, o = 50 gives floor(104 / 7) =
        // 14 boxes, while o = 100 gives 29, held to 28.
        const auto n = std::min<std::int64_t>(
            static_cast<std::int64_t>(std::floor((static_cast<double>(o) * k + static_cast<double>(R)) / P)), N);
        const std::int64_t X = bw + n * P;
        const std::int64_t top = bw + bhm, bottom = H - bw - bhm;
        // The leftover strip gets a narrower box only at the full value, and only if a pixel
        // remains after a margin on both sides. R 4 with margin 1 leaves a box two pixels wide.
        const bool remainder = o == range && R > 2 * bwm;
        const OleColor C1 = ProgressColor1_;

        if (!gradient) {
            FillRectColor(mem_, C1, bw, X, top, bottom);
            if (remainder) FillRectColor(mem_, C1, W - bw - R + bwm, W - bw - bwm, top, bottom);
        } else {
            const int gs = GradientStyle_;
            if (gs >= 0 && gs <= 5) {
                // Even gradient styles run to a darkened ProgressColor1, odd ones to
                // ProgressColor2. Each pair 0/1, 2/3 and 4/5 shares one direction.
                const OleColor G = (gs % 2 == 0) ? DarkenColor(60, C1) : ProgressColor2_;
                if (gs <= 1) {
                    GradientFill(mem_, C1, G, bw, X, top, bottom, false);
                    if (remainder) GradientFill(mem_, C1, G, W - bwm - R, W - 2 * bwm, top, bottom, false);
                } else if (gs <= 3) {
                    rfDrawGDHorizontal(C1, G, bw, X, top, bottom, W);
                    if (remainder) FillRectColor(mem_, G, W - bwm - R, W - 2 * bwm, top, H - 2 * bhm);
                } else {
                    // The two fills meet at row S. An odd box height, say 23, gives half = 12
                    // after rounding, so S lies 11 rows below top and the lower fill ends one row
                    // past bottom. With a height margin of at least 1, rfEraseExcepBox clears that
                    // extra row.
                    const std::int64_t d = H - 2 * (bw + bhm);
                    const std::int64_t odd = d % 2;
                    const std::int64_t half = RoundHalfEven(static_cast<double>(d) / 2.0);
                    const std::int64_t S = top + half - odd - wide(GradientPosition_);
                    const std::int64_t end = H - bw - bhm + odd;
                    GradientFill(mem_, C1, G, bw, X, top, S, false);
                    GradientFill(mem_, G, C1, bw, X, S, end, false);
                    if (remainder) {
                        const std::int64_t l = W - bw - R + bwm, r = W - bw - bwm;
                        GradientFill(mem_, C1, G, l, r, top, S, false);
                        GradientFill(mem_, G, C1, l, r, S, end, false);
                    }
                }
            }
        }
        // Up to here the whole boxes are one continuous strip from bw to X. This call paints the
        // gaps over it, so it must follow every fill.
        rfEraseExcepBox(BoxWidth_, static_cast<int>(bwm), static_cast<int>(bhm));
    });
}

void Fillmeter::rfEraseExcepBox(int boxWidth, int bwm, int bhm) {
    routine("rfEraseExcepBox", "F13", [&] {
        const std::int64_t W = W_, H = H_, bw = BorderWidth_;
        const std::int64_t P = std::int64_t{boxWidth} + bwm;
        if (P > 255 || P == 0) throw Fault{};
        const std::int64_t I = W - 2 * bw;
        // Each pitch starts with its gap, followed by the box. With border 3, inner width 200 and
        // P 7, m is 29 and the limit 203, so gaps fall at 3, 10, 17 and so on up to 199, leaving
        // boxes at 4 to 9, 11 to 16 and onward.
        const std::int64_t m = RoundHalfEven(static_cast<double>(I) / static_cast<double>(P));
        for (std::int64_t x = bw; x <= P * m; x += P)
            FillRectColor(mem_, BackColor_, x, std::min(x + bwm, W - bw - 1), bw + bhm, H - bw - bhm);
        // Clears the bottom margin, then the right one. The top margin needs no clearing because
        // the boxes start below it.
        FillRectColor(mem_, BackColor_, bw, W - bw, H - bw - bhm, H - bw);
        FillRectColor(mem_, BackColor_, W - bw - bwm, W - bw, bw + bhm, H - bw);
    });
}

void Fillmeter::rfGradientStylePaint(std::int64_t E) {
    routine("rfGradientStylePaint", "F14", [&] {
        const std::int64_t W = W_, H = H_, bw = BorderWidth_;
        const OleColor C1 = ProgressColor1_, C2 = ProgressColor2_, D = DarkenColor(60, C1);
        const std::int64_t half = RoundHalfEven(static_cast<double>(H - 2 * bw) / 2.0);
        switch (GradientStyle_) {
        case 0: GradientFill(mem_, C1, D, bw, E, bw, H - bw, false); break;
        case 1: GradientFill(mem_, C1, C2, bw, E, bw, H - bw, false); break;
        case 2: rfDrawGDHorizontal(C1, D, bw, E, bw, H - bw, W); break;
        case 3: rfDrawGDHorizontal(C1, C2, bw, E, bw, H - bw, W); break;
        // Both halves use the same turning row S, with the colours swapped in the second. With H
        // 30, border 3 and position 0, half is 12 and S is 15.
        case 4: {
            const std::int64_t S = bw + half - wide(GradientPosition_);
            GradientFill(mem_, C1, D, bw, E, bw, S, false);
            GradientFill(mem_, D, C1, bw, E, S, H - bw, false);
            break;
        }
        case 5: {
            const std::int64_t S = bw + half + wide(GradientPosition_);
            GradientFill(mem_, C1, C2, bw, E, bw, S, false);
            GradientFill(mem_, C2, C1, bw, E, S, H - bw, false);
            break;
        }
        default: break;
        }
    });
}

// The colour step is spread over span, which callers pass as the full control width, not the bar's
// length. A column therefore keeps its colour as the bar grows, and a short bar shows only the
// start of the gradient. Red 200 to 80 over 120 columns drops 1 per column, so column 30 has red
// 170.
void Fillmeter::rfDrawGDHorizontal(OleColor a, OleColor b, std::int64_t left, std::int64_t right,
                                   std::int64_t top, std::int64_t bottom, std::int64_t span) {
    routine("rfDrawGDHorizontal", "F6", [&] {
        if (span == 0) throw Fault{};
        const double sr = (GetRed(a) - GetRed(b)) / static_cast<double>(span);
        const double sg = (GetGreen(a) - GetGreen(b)) / static_cast<double>(span);
        const double sb = (GetBlue(a) - GetBlue(b)) / static_cast<double>(span);
        const std::int64_t from = std::max<std::int64_t>(left, 0);
        const std::int64_t to = std::min<std::int64_t>(right, W_);
        for (std::int64_t x = from; x < to; ++x) {
            const double j = static_cast<double>(x - left);
            auto channel = [j](int start, double step) { return RoundHalfEven(std::max(0.0, start - j * step)); };
            FillRectColor(mem_, ComposeColor(channel(GetRed(a), sr), channel(GetGreen(a), sg), channel(GetBlue(a), sb)),
                          x, x + 1, top, bottom);
        }
    });
}

void Fillmeter::rfDrawHardBevel(OleColor a, int n, std::int64_t c, std::int64_t d) {
    routine("rfDrawHardBevel", "F7", [&] {
        const OleColor L1 = LightenColor(100, a), D1 = DarkenColor(100, a);
        const OleColor L2 = LightenColor(50, a), D2 = DarkenColor(80, a);
        const std::int64_t Hp = H_;
        // Line n takes the bar's own colour, so a depth of n gives n shaded lines that end flush
        // with the face drawValue has already filled.
        auto colour = [&](std::int64_t i, OleColor k) { return i == n ? a : k; };
        // Each line is one pixel shorter at both ends than the one outside it, which mitres the
        // corners. The max() turns a line that would run backwards on a narrow bar into an empty
        // one.
        for (std::int64_t i = 0; i <= n; ++i)
            FillRectColor(mem_, colour(i, L1), d + i, std::max(c - i, d + i), d + i, d + i + 1);
        for (std::int64_t i = 0; i <= n; ++i) {
            const std::int64_t r = Hp - d - 1 - i;
            FillRectColor(mem_, colour(i, D1), d + i, std::max(c - i, d + i), r, r + 1);
        }
        // On a bar narrower than the bevel, the left columns stop at c, the bar's last column. At
        // Min, c is d - 1, so the limit is -1 and none is drawn.
        const std::int64_t lastLeft = c < n + d ? c - d : n;
        for (std::int64_t i = 0; i <= lastLeft; ++i)
            FillRectColor(mem_, colour(i, L2), d + i, d + i + 1, d + i + 1, Hp - d - i - 1);
        // The right edge is drawn only if it cannot run into the left one: with d 3 and depth 2, c
        // must be above 7.
        if (d + 2 * std::int64_t{n} < c)
            for (std::int64_t i = 0; i <= n; ++i)
                FillRectColor(mem_, colour(i, D2), c - i, c - i + 1, d + i, Hp - d - i);
    });
}

// Paints nested frames from b on the outside towards a, then fills the remaining middle at i == n.
// Red 100 to 150 with depth 5 gives frames of 100, 110, 120, 130 and 140 and a middle of 150. With
// depth 3 the rounding gives 100, 117, 134 and a middle of 151.
void Fillmeter::rfDrawLineRectSoftBevel(OleColor a, OleColor b, std::int64_t E) {
    routine("rfDrawLineRectSoftBevel", "F10", [&] {
        const std::int64_t n = BevelHeight_, bw = BorderWidth_, H = H_;
        if (n == 0) throw Fault{};  // a depth of 0 (only from stored properties) has no step
        const double sr = (GetRed(a) - GetRed(b)) / static_cast<double>(n);
        const double sg = (GetGreen(a) - GetGreen(b)) / static_cast<double>(n);
        const double sb = (GetBlue(a) - GetBlue(b)) / static_cast<double>(n);
        // The running colour is kept in whole channels, rounded after each ring;
        // the rounding can carry a channel past 255, which ComposeColor holds.
        std::int64_t r = GetRed(b), g = GetGreen(b), bl = GetBlue(b);
        for (std::int64_t i = 0; i <= n; ++i) {
            if (E - i < i + bw) break;
            const OleColor cur = ComposeColor(r, g, bl);
            if (i < n)
                outline(mem_, cur, i + bw, i + bw, E - i, H - i - bw);
            else
                FillRectColor(mem_, cur, n + bw, E - n, n + bw, H - n - bw);
            r = RoundHalfEven(static_cast<double>(r) + sr);
            g = RoundHalfEven(static_cast<double>(g) + sg);
            bl = RoundHalfEven(static_cast<double>(bl) + sb);
        }
    });
}

void Fillmeter::rfDrawPicture(std::int64_t E) {
    routine("rfDrawPicture", "F11", [&] {
        if (ProgressImage_.isNull()) throw Fault{};
        const QImage src = ProgressImage_.convertToFormat(QImage::Format_RGB32);
        const std::int64_t bw = BorderWidth_, pw = rImgWidth_, ph = rImgHeight_;
        if (PictureStyle_ == 1) {
            // The picture slides in with its right edge at E. Reading starts bw pixels into the
            // source, so blit shortens the copy by bw, which cancels the "+ bw" in the position. A
            // picture 100 wide with border 3 and E 53 starts at -44, copies 97 columns and ends at
            // 53.
            blit(mem_, E - pw + bw, bw, src, bw, bw, pw, ph);
        } else {
            // Here the picture stays in place and the background is painted over everything right
            // of E, so a growing value uncovers it.
            blit(mem_, bw, bw, src, bw, bw, pw, ph);
            FillRectColor(mem_, BackColor_, E, W_ - bw, bw, H_ - bw);
        }
    });
}

// --- text --------------------------------------------------------------------------

void Fillmeter::rfDrawItemCount(std::int32_t v) {
    routine("rfDrawItemCount", "F8", [&] {
        const auto p = TextPercent(v, Min_, Max_);
        if (!p) throw Fault{};
        // The percentage comes from v but "%v" shows Value_, so the two agree only when Value_
        // already holds v.
        const QString text = ExpandPlaceholders(Text_, *p, Max_, Min_, Value_);
        const std::int64_t W = W_, H = H_, bw = BorderWidth_, margin = TextAlignMargin_;
        std::int64_t left = 0, right = W;
        int align = 0;
        switch (TextAlign_) {
        case 0: left = bw + margin; right = W; align = Qt::AlignLeft; break;
        case 1: left = bw; right = W - bw - margin; align = Qt::AlignRight; break;
        case 2: left = 0; right = W; align = Qt::AlignHCenter; break;
        default: DrawnText_.clear(); return;
        }
        // The text is recorded before the width test, so DrawnText() reports it even when the
        // margins leave no room to draw it. An unknown alignment clears it instead.
        DrawnText_ = text;
        if (right <= left) return;
        const QRect rect(toInt(left), 0, toInt(right - left), toInt(H));
        DrawTextRect(mem_, selectedFont_, TextFontColor_, rect, text, TextFontBackColor_, TextFontBackStyle_ == 0,
                     Qt::TextSingleLine | Qt::AlignVCenter | align);
    });
}

std::optional<std::int64_t> Fillmeter::TextPercent(std::int32_t v, std::int32_t min, std::int32_t max) {
    const std::int64_t range = wide(max) - min;
    if (range == 0) return std::nullopt;
    // Halves go to the even neighbour: 1 of 8 is 12.5 and gives 12, 3 of 8 is 37.5 and gives 38.
    // The result is not limited to 0..100.
    return RoundHalfEven(static_cast<double>(wide(v) - min) / static_cast<double>(range) * 100.0);
}

QString Fillmeter::ExpandPlaceholders(QString text, std::int64_t p, std::int32_t max, std::int32_t min,
                                      std::int32_t value) {
    // The inserted numbers hold only digits and perhaps a minus sign, so a later pass cannot match
    // inside them. "%p% of %max" with 25 and 200 becomes "25% of 200". Any text beginning with
    // "%p" matches, so "%percent" turns into "25ercent".
    text.replace(QStringLiteral("%p"), QString::number(p), Qt::CaseSensitive);
    text.replace(QStringLiteral("%max"), QString::number(max), Qt::CaseSensitive);
    text.replace(QStringLiteral("%min"), QString::number(min), Qt::CaseSensitive);
    text.replace(QStringLiteral("%v"), QString::number(value), Qt::CaseSensitive);
    return text;
}

}  // namespace zq
