// The print preview of a grid: the pages of a GridPrintLayout, drawn by the
// same renderer as the printer, in six zoom modes. Only the pages in view are
// drawn; the page count comes from the layout's arithmetic, so a grid of ten
// million rows previews at once.
//
// Zoom modes: 0 whole page, 1 normal size, 2 percentage, 3 page width,
// 4 page height, 5 multiple pages (pages across x pages down).
// The pages run top to bottom (in rows of `across` pages in mode 5); the
// scroll bar, the wheel and Page Up/Down, Home and End move through them.
#pragma once

#include <cstdint>
#include <memory>

#include <QAbstractScrollArea>
#include <QPageSize>

#include "GridPrint.h"

namespace zq {

class GridPreview : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit GridPreview(QWidget* parent = nullptr);
    ~GridPreview() override;

    // Shows `source` laid out under `options` on `paper`; keeps the current
    // page when it still exists. The source must outlive the preview's use of it.
    void setJob(const GridPrintSource* source, const GridPrintOptions& options,
                const QPageSize& paper);
    const GridPrintLayout* layout() const { return layout_.get(); }

    void setZoomMode(int mode);  // 0..5; others are ignored
    int zoomMode() const { return mode_; }
    void setZoomPercent(int percent);  // held to 10..1000
    int zoomPercent() const { return percent_; }
    void setPagesAcross(int n);  // held to 1..12
    void setPagesDown(int n);
    int pagesAcross() const { return across_; }
    int pagesDown() const { return down_; }

    std::int64_t pageCount() const;
    std::int64_t currentPage() const { return current_; }
    void setCurrentPage(std::int64_t page);

    // Pixels per twip at the current zoom.
    double scale() const;
    // Where page `page` is drawn in the viewport (empty when not in view).
    QRectF pageRect(std::int64_t page) const;

signals:
    void pageChanged(std::int64_t page, std::int64_t count);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool fitted() const;  // modes that show whole pages
    int perRow() const;
    double rowHeight() const;  // one row of pages with its gap, in pixels
    std::int64_t rowCount() const;
    double contentWidth() const;
    void updateBars();
    void setTop(double y);
    void updateCurrent();

    std::unique_ptr<GridPrintLayout> layout_;
    const GridPrintSource* source_ = nullptr;
    int mode_ = 0, percent_ = 100, across_ = 1, down_ = 1;
    double top_ = 0;        // viewport top in content pixels
    double unit_ = 1;       // content pixels per scroll bar step
    std::int64_t current_ = 1;
    bool updating_ = false;
};

}  // namespace zq
