// Fillmeter's borders and window region: square, round and soft round
// borders drawn into the memory picture, and the region that cuts the corners
// of the round styles.
#include "Fillmeter.h"
#include "FillmeterErrors.h"

#include <QRegion>

namespace zq {

using namespace Common_Function;

// --- window region -------------------------------------------------------------------

void Fillmeter::rfSelectCorner() {
    routine("rfSelectCorner", "F15", [&] {
        switch (BorderStyle_) {
        case 0: rfDelRoundCorners(); break;
        case 1:
        case 2: rfCreateRoundCorners(); break;
        default: break;
        }
    });
}

void Fillmeter::rfCreateRoundCorners() {
    routine("rfCreateRoundCorners", "F2", [&] {
        const int W = W_, H = H_;
        QRegion r(0, 0, W, H);
        // Three pixels off each corner.
        r -= QRegion(0, 0, 2, 1);
        r -= QRegion(0, 1, 1, 1);
        r -= QRegion(0, H - 1, 2, 1);
        r -= QRegion(0, H - 2, 1, 1);
        r -= QRegion(W - 2, 0, 2, 1);
        r -= QRegion(W - 1, 1, 1, 1);
        r -= QRegion(W - 2, H - 1, 2, 1);
        r -= QRegion(W - 1, H - 2, 1, 1);
        setMask(r);
        update();
    });
}

void Fillmeter::rfDelRoundCorners() {
    routine("rfDelRoundCorners", "F3", [&] {
        clearMask();
        update();
    });
}

// --- borders -------------------------------------------------------------------------

void Fillmeter::rfDrawBorder() {
    routine("rfDrawBorder", "F4", [&] {
        const int bw = BorderWidth_;
        switch (BorderStyle_) {
        case 0:
            for (int i = 0; i < bw; ++i) rfDrawLineRect(i, BorderColor_);
            break;
        case 1:
            for (int i = 0; i < bw; ++i) rfDrawRoundRect(i, BorderColor_);
            break;
        case 2: {
            const OleColor parent = ParentBackColor(this);
            rfDrawRoundRect(1, BorderColor_);
            rfDrawRoundRect(0, BlendColor(parent, BorderColor_, 30));
            rfDrawRoundRect(2, BlendColor(BackColor_, BorderColor_, 30));
            break;
        }
        default: break;
        }
    });
}

void Fillmeter::rfDrawLineRect(std::int64_t i, OleColor c) {
    routine("rfDrawLineRect", "F9", [&] {
        const std::int64_t W = W_, H = H_;
        FillRectColor(mem_, c, i, i + 1, i, H - i);
        FillRectColor(mem_, c, W - i - 1, W - i, i, H - i);
        FillRectColor(mem_, c, i, W - i, i, i + 1);
        FillRectColor(mem_, c, i, W - i, H - i - 1, H - i);
    });
}

void Fillmeter::rfDrawRoundRect(std::int64_t i, OleColor c) {
    routine("rfDrawRoundRect", "F12", [&] {
        const std::int64_t W = W_, H = H_;
        // Rounded outline of (i, i)..(W - i, H - i) with 5 x 5 corner ellipses:
        // straight edges stop two pixels short of each corner, one diagonal
        // pixel turns the corner.
        const std::int64_t x0 = i, y0 = i, x1 = W - i - 1, y1 = H - i - 1;
        if (x1 < x0 || y1 < y0) return;
        auto px = [&](std::int64_t x, std::int64_t y) { FillRectColor(mem_, c, x, x + 1, y, y + 1); };
        FillRectColor(mem_, c, x0 + 2, x1 - 1, y0, y0 + 1);
        FillRectColor(mem_, c, x0 + 2, x1 - 1, y1, y1 + 1);
        FillRectColor(mem_, c, x0, x0 + 1, y0 + 2, y1 - 1);
        FillRectColor(mem_, c, x1, x1 + 1, y0 + 2, y1 - 1);
        px(x0 + 1, y0 + 1);
        px(x1 - 1, y0 + 1);
        px(x0 + 1, y1 - 1);
        px(x1 - 1, y1 - 1);
        // The eight pixels that fill the rounded corners out.
        for (std::int64_t j = 0; j <= 1; ++j) {
            px(W - i - 2 + j, i + j);
            px(W - i - 1 - j, H - i - 2 + j);
            px(i + 1 - j, i + j);
            px(i + j, H - i - 2 + j);
        }
    });
}

}  // namespace zq
