/*
 * Draws the pages of a print layout in a scrolling viewport and turns scroll bar, wheel and key
 * input into a position among them. The zoom setters store the new value, rebuild the scroll
 * ranges with updateBars and then return to the page that was current, in that order, because
 * placing the view relies on the ranges. setTop and scrollContentsBy write the vertical offset in
 * content pixels and call updateCurrent, which keeps the page number in step with it.
 */
#include "GridPreview.h"

#include <algorithm>
#include <cmath>

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

namespace zq {

namespace {
constexpr double kGap = 12;                    // pixels around pages
// Scroll bars count in int, so content taller than this is scrolled in steps of several pixels;
// see unit_ in updateBars.
constexpr double kMaxBar = double(1 << 30);    // scroll bar range limit
}  // namespace

GridPreview::GridPreview(QWidget* parent) : QAbstractScrollArea(parent)
{
    viewport()->setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

GridPreview::~GridPreview() = default;

void GridPreview::setJob(const GridPrintSource* source, const GridPrintOptions& options,
                         const QPageSize& paper)
{
    source_ = source;
    layout_ = source ? std::make_unique<GridPrintLayout>(*source, options, paper) : nullptr;
    const std::int64_t keep = std::clamp<std::int64_t>(current_, 1, pageCount());
    updateBars();
    current_ = 0;  // so that the page change is reported
    setCurrentPage(keep);
    viewport()->update();
}

void GridPreview::setZoomMode(int mode)
{
    if (mode < 0 || mode > 5)
        return;
    // The offset in top_ is in pixels of the old scale and means nothing at the new one, so the
    // page number is what carries over.
    const std::int64_t page = current_;
    mode_ = mode;
    updateBars();
    setCurrentPage(page);
    viewport()->update();
}

void GridPreview::setZoomPercent(int percent)
{
    const std::int64_t page = current_;
    percent_ = std::clamp(percent, 10, 1000);
    updateBars();
    setCurrentPage(page);
    viewport()->update();
}

void GridPreview::setPagesAcross(int n)
{
    const std::int64_t page = current_;
    across_ = std::clamp(n, 1, 12);
    updateBars();
    setCurrentPage(page);
    viewport()->update();
}

void GridPreview::setPagesDown(int n)
{
    const std::int64_t page = current_;
    down_ = std::clamp(n, 1, 12);
    updateBars();
    setCurrentPage(page);
    viewport()->update();
}

std::int64_t GridPreview::pageCount() const { return layout_ ? layout_->pageCount() : 0; }

bool GridPreview::fitted() const { return mode_ == 0 || mode_ == 4 || mode_ == 5; }

int GridPreview::perRow() const { return mode_ == 5 ? across_ : 1; }

// A twip is 1/1440 inch, so at 96 dpi mode 1 gives 96 / 1440 = 0.067 and a page 12240 twips wide
// takes 816 pixels. The fitting modes divide what the gaps leave of the viewport by the page size;
// the lower limits keep the result above zero in a tiny viewport.
double GridPreview::scale() const
{
    if (!layout_)
        return 1;
    const QSizeF pg = layout_->pageSizeTwips();
    const double vw = std::max(20, viewport()->width()), vh = std::max(20, viewport()->height());
    const double dpi = logicalDpiY() > 0 ? logicalDpiY() : 96;
    switch (mode_) {
    case 1: return dpi / 1440.0;
    case 2: return dpi / 1440.0 * percent_ / 100.0;
    case 3: return std::max(1.0, vw - 2 * kGap) / pg.width();
    case 4: return std::max(1.0, vh - 2 * kGap) / pg.height();
    case 5:
        return std::min(std::max(1.0, vw - (across_ + 1) * kGap) / (across_ * pg.width()),
                        std::max(1.0, vh - (down_ + 1) * kGap) / (down_ * pg.height()));
    default:
        return std::min(std::max(1.0, vw - 2 * kGap) / pg.width(),
                        std::max(1.0, vh - 2 * kGap) / pg.height());
    }
}

double GridPreview::rowHeight() const
{
    return layout_ ? layout_->pageSizeTwips().height() * scale() + kGap : 1;
}

std::int64_t GridPreview::rowCount() const
{
    // Rounds up, so a partly filled last row counts: 7 pages at 3 across give (7 + 2) / 3 = 3
    // rows.
    const std::int64_t n = pageCount();
    return (n + perRow() - 1) / perRow();
}

double GridPreview::contentWidth() const
{
    if (!layout_)
        return 0;
    return perRow() * (layout_->pageSizeTwips().width() * scale() + kGap) + kGap;
}

void GridPreview::updateBars()
{
    // Setting a range can move a bar's value and so call scrollContentsBy, which must not take
    // over a position while range and unit_ disagree.
    updating_ = true;
    const double vh = viewport()->height();
    const double rh = rowHeight();
    // In the fitted modes the last position shows the last row of pages at the top.
    const double total = fitted() ? double(std::max<std::int64_t>(0, rowCount() - 1)) * rh
                                  : std::max(0.0, rowCount() * rh + kGap - vh);
    // A total of 3,000,000,000 pixels gives ceil(2.79) = 3 pixels per step and a bar maximum of
    // 1,000,000,000, which fits an int.
    unit_ = std::max(1.0, std::ceil(total / kMaxBar));
    QScrollBar* v = verticalScrollBar();
    v->setRange(0, int(std::ceil(total / unit_)));
    v->setSingleStep(std::max(1, int((fitted() ? rh : rh / 10) / unit_)));
    v->setPageStep(std::max(1, int((fitted() ? rh * (mode_ == 5 ? down_ : 1) : vh) / unit_)));
    QScrollBar* h = horizontalScrollBar();
    h->setRange(0, std::max(0, int(contentWidth() - viewport()->width())));
    h->setPageStep(std::max(1, viewport()->width()));
    h->setSingleStep(20);
    updating_ = false;
}

void GridPreview::setTop(double y)
{
    // The limit comes from the bar, so updateBars must have run for the present zoom. top_ keeps
    // the exact offset; the flag stops scrollContentsBy from replacing it with the bar's rounded
    // one.
    const double maxTop = verticalScrollBar()->maximum() * unit_;
    top_ = std::clamp(y, 0.0, maxTop);
    updating_ = true;
    verticalScrollBar()->setValue(int(std::llround(top_ / unit_)));
    updating_ = false;
    updateCurrent();
    viewport()->update();
}

// The number is clamped to the existing pages, and the wheel and key handlers count on that. With
// 3 pages across, page 5 lies in row (5 - 1) / 3 = 1; setTop may settle on page 4, the first of
// that row, and page 5 is set afterwards.
void GridPreview::setCurrentPage(std::int64_t page)
{
    if (!layout_)
        return;
    page = std::clamp<std::int64_t>(page, 1, pageCount());
    const std::int64_t row = (page - 1) / perRow();
    setTop(double(row) * rowHeight());
    if (current_ != page) {  // the row's first page may differ from `page` in mode 5
        current_ = page;
        emit pageChanged(current_, pageCount());
    }
}

void GridPreview::updateCurrent()
{
    if (!layout_)
        return;
    const double rh = rowHeight();
    // The page at the top of the view; past half of it, the next one.
    std::int64_t row = std::int64_t(std::floor((top_ + (fitted() ? rh / 2 : rh / 2)) / rh));
    row = std::clamp<std::int64_t>(row, 0, std::max<std::int64_t>(0, rowCount() - 1));
    const std::int64_t first = row * perRow() + 1;
    const std::int64_t last = std::min(pageCount(), first + perRow() - 1);
    if (current_ < first || current_ > last) {
        current_ = first;
        emit pageChanged(current_, pageCount());
    }
}

void GridPreview::scrollContentsBy(int, int)
{
    if (updating_)
        return;
    // The position is read from the bar, so the deltas are not needed. In fitted modes with rows
    // of 600 pixels, a bar offset of 700 shows row 1 at 600.
    double y = verticalScrollBar()->value() * unit_;
    if (fitted()) {  // whole pages only
        const double rh = rowHeight();
        y = std::round(y / rh) * rh;
    }
    top_ = y;
    updateCurrent();
    viewport()->update();
}

// A page scrolled out of view still gets its rectangle, lying outside the viewport; only a number
// outside 1..pageCount or a missing layout gives an empty one.
QRectF GridPreview::pageRect(std::int64_t page) const
{
    if (!layout_ || page < 1 || page > pageCount())
        return {};
    const double s = scale();
    const QSizeF pg = layout_->pageSizeTwips() * s;
    const std::int64_t row = (page - 1) / perRow();
    const int col = int((page - 1) % perRow());
    const double cw = contentWidth();
    const double x0 = cw < viewport()->width() ? (viewport()->width() - cw) / 2
                                               : -double(horizontalScrollBar()->value());
    const double y = double(row) * rowHeight() + kGap - top_;
    return QRectF(x0 + kGap + col * (pg.width() + kGap), y, pg.width(), pg.height());
}

void GridPreview::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), QColor(0x80, 0x80, 0x80));
    if (!layout_)
        return;
    const double rh = rowHeight();
    const std::int64_t firstRow = std::max<std::int64_t>(0, std::int64_t(std::floor(top_ / rh)));
    const std::int64_t lastRow =
        std::min<std::int64_t>(rowCount() - 1, std::int64_t(std::floor((top_ + viewport()->height()) / rh)));
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    for (std::int64_t row = firstRow; row <= lastRow; ++row) {
        for (int c = 0; c < perRow(); ++c) {
            const std::int64_t page = row * perRow() + c + 1;
            if (page > pageCount())
                break;
            const QRectF r = pageRect(page);
            p.fillRect(r.translated(3, 3), QColor(0x40, 0x40, 0x40));
            layout_->renderPage(p, page, r);
        }
    }
}

void GridPreview::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // In the fitting modes the scale depends on the viewport size, so the ranges and the offset of
    // the page are worked out again.
    const std::int64_t page = current_;
    updateBars();
    setCurrentPage(page);
}

void GridPreview::wheelEvent(QWheelEvent* event)
{
    if (!fitted()) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0)
        setCurrentPage(current_ - std::int64_t(steps) * perRow());
    event->accept();
}

void GridPreview::keyPressEvent(QKeyEvent* event)
{
    // One screenful: 3 across and 2 down in mode 5 move by 6 pages.
    const std::int64_t step = perRow() * (mode_ == 5 ? down_ : 1);
    switch (event->key()) {
    case Qt::Key_PageDown: setCurrentPage(current_ + step); break;
    case Qt::Key_PageUp: setCurrentPage(current_ - step); break;
    case Qt::Key_Home: setCurrentPage(1); break;
    case Qt::Key_End: setCurrentPage(pageCount()); break;
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    event->accept();
}

}  // namespace zq
