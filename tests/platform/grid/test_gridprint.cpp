// Grid printing: header and footer codes, the page arithmetic, PDF output
// (checked with poppler's pdfinfo and pdftotext) and the preview's pages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>

#include "CellTable.h"
#include "GridPreview.h"
#include "GridPrint.h"
#include "PdfTools.h"
#include "QtTestApp.h"

using namespace zq;
using namespace zq::test;

namespace {

// The initialiser runs before main(), and the pointer is not used again, hence maybe_unused. The
// preview is a widget and needs a QApplication, which no test here makes for itself.
[[maybe_unused]] auto* const kEnv = zq::test::addQtAppEnvironment("test_gridprint");

// A source of any size that computes its cells: row r, column c holds "r:c".
class CountingSource : public GridPrintSource {
public:
    CountingSource(std::int64_t rows, int cols, int widthTwips = 1500)
        : rows_(rows), cols_(cols), width_(widthTwips) {}
    int columnCount() const override { return cols_; }
    std::int64_t rowCount() const override { return rows_; }
    QString headerText(int col) const override { return QStringLiteral("H%1").arg(col); }
    QString cellText(int col, std::int64_t row) const override
    {
        // Counts body cells only, not headings. The tests use the count to show how little of the
        // source is read; it is mutable because cellText() is const.
        ++reads;
        return col == 0 ? QString::number(row) : QStringLiteral("%1:%2").arg(row).arg(col);
    }
    // Column 0 holds the row numbers and has a fixed width; the given width applies to the data
    // columns.
    int columnWidthTwips(int col) const override { return col == 0 ? 800 : width_; }
    mutable std::int64_t reads = 0;

private:
    std::int64_t rows_;
    int cols_, width_;
};

// Each run of /fn to /fs defines a font and stores it under the number after /fs; /f1 and /f2 then
// select one. /c centres, /r aligns right, /n breaks the line and /p puts in the page number. Six
// breaks make seven lines. Fill %1 and %2 in one arg() call, so that a percent sign in the title
// is not taken for a place marker.
const QString kViewerHeader =
    QStringLiteral("/fn\"Arial\" /fz\"20\"/fb1 /fi0 /fu0 /fk0 /fs1/fn\"Arial\" /fz\"12\"/fb1 /fi0 /fu0 /fk0 /fs2"
                   "/f1/c%1/n/n/n/n/n/f2/rPage #/p/n%2");

}  // namespace

TEST(PrintText, ViewerHeaderCodes)
{
    const PrintText t = parsePrintText(kViewerHeader.arg(QStringLiteral("Title"), QStringLiteral("Print Date : 2026-12-17")));
    // Stops the test here on a wrong count, because the checks below index up to lines[6].
    ASSERT_EQ(t.lines.size(), 7u);
    const PrintFontDef* f1 = t.font(1);
    const PrintFontDef* f2 = t.font(2);
    ASSERT_TRUE(f1 && f2);
    EXPECT_EQ(f1->family, QStringLiteral("Arial"));
    EXPECT_EQ(f1->points, 20);
    EXPECT_TRUE(f1->bold);
    EXPECT_FALSE(f1->italic);
    EXPECT_EQ(f2->points, 12);
    // The blanks between the definitions print nothing.
    ASSERT_EQ(t.lines[0].runs.size(), 1u);
    EXPECT_EQ(t.lines[0].runs[0].text, QStringLiteral("Title"));
    // Alignment 1 comes from /c, and 2 further down from /r.
    EXPECT_EQ(t.lines[0].runs[0].align, 1);
    EXPECT_EQ(t.lines[0].runs[0].font, 1);
    for (int i = 1; i <= 4; ++i) {
        EXPECT_TRUE(t.lines[i].runs.empty()) << i;
        // A line without text still records the font in force where it stands.
        EXPECT_EQ(t.lines[i].font, 1) << i;
    }
    ASSERT_EQ(t.lines[5].runs.size(), 1u);
    // The parsed text holds character 1 where /p stood. The number is not known until a page is
    // drawn, and the PDF test sees it filled in.
    EXPECT_EQ(t.lines[5].runs[0].text, QStringLiteral("Page #") + QChar(1));
    EXPECT_EQ(t.lines[5].runs[0].align, 2);
    EXPECT_EQ(t.lines[5].runs[0].font, 2);
    ASSERT_EQ(t.lines[6].runs.size(), 1u);
    EXPECT_EQ(t.lines[6].runs[0].text, QStringLiteral("Print Date : 2026-12-17"));
    EXPECT_EQ(t.lines[6].runs[0].align, 2);  // alignment holds across line breaks
}

TEST(PrintText, PlainTextAndOddCodes)
{
    struct Case {
        const char* codes;
        const char* text;
    } cases[] = {
        {"a//b", "a/b"},
        {"50/50 /x", "50/50 /x"},   // unknown codes print as they stand
        {"/fn\"Arial", "/fn\"Arial"},  // an unfinished definition too
        {"n=/pc", "n=\x02"},
        {"", ""},
    };
    // Runs are joined across lines without a break, so only the printed characters are compared.
    // In "n=/pc" the code is read as one, giving character 2, and not as /p followed by a c.
    for (const auto& c : cases) {
        const PrintText t = parsePrintText(QString::fromUtf8(c.codes));
        QString all;
        for (const auto& l : t.lines)
            for (const auto& r : l.runs)
                all += r.text;
        EXPECT_EQ(all, QString::fromUtf8(c.text)) << c.codes;
    }
    EXPECT_TRUE(parsePrintText(QString()).lines.empty());
}

TEST(GridPrintLayout, PageCountIsArithmeticDownThenAcross)
{
    CountingSource src(1000, 3);
    GridPrintOptions opt;
    // 567 twips are 10 mm.
    opt.marginTop = opt.marginBottom = opt.marginLeft = opt.marginRight = 567;
    const GridPrintLayout layout(src, opt, QPageSize(QPageSize::A4));
    // A4 portrait: 11906 x 16838 twips; no header or footer.
    EXPECT_NEAR(layout.pageSizeTwips().width(), 11906, 2);
    // The page height of about 16838 twips, less both margins and one row height for the column
    // headings, divided by the row height. The cast drops a part row at the foot of the page.
    const std::int64_t rpp = std::int64_t((297 * 1440 / 25.4 - 2 * 567 - opt.rowHeight) / opt.rowHeight);
    EXPECT_EQ(layout.rowsPerPage(), rpp);
    // Rounds up, so a last page that is only partly filled counts too. The three columns fit side
    // by side: 800 + 3 * 1500 = 5300 of the 10772 twips between the margins.
    EXPECT_EQ(layout.pageCount(), (1000 + rpp - 1) / rpp);
    EXPECT_EQ(layout.firstRow(2), rpp + 1);
    EXPECT_EQ(layout.lastRow(layout.pageCount()), 1000);
    EXPECT_EQ(src.reads, 0);  // nothing is read to lay the pages out

    // Columns that do not fit across: a second block of pages after all rows.
    CountingSource wide(100, 8, 3000);
    const GridPrintLayout w(wide, opt, QPageSize(QPageSize::A4));
    // Eight columns at three a page make pages of 3, 3 and 2. Column 0 takes its 800 twips on each
    // of them but is not listed by columns().
    ASSERT_EQ(w.pagesAcross(), 3);  // (11906 - 1134 - 800) / 3000 -> 3 columns a page
    EXPECT_EQ(w.pageCount(), w.pagesDown() * 3);
    EXPECT_EQ(w.columns(1), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(w.columns(w.pagesDown()), (std::vector<int>{1, 2, 3}));
    // Pages count from 1 and run down all rows before moving across, so page pagesDown() + 1 shows
    // the next columns and starts at row 1 again.
    EXPECT_EQ(w.columns(w.pagesDown() + 1), (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(w.firstRow(w.pagesDown() + 1), 1);

    // Landscape turns the page.
    opt.orientation = 2;
    const GridPrintLayout l(src, opt, QPageSize(QPageSize::A4));
    EXPECT_GT(l.pageSizeTwips().width(), l.pageSizeTwips().height());
    // The turned page is only about 11906 twips high, so fewer rows fit and the same 1000 rows
    // need more pages.
    EXPECT_GT(l.pageCount(), layout.pageCount());
}

TEST(GridPrintLayout, HugeMarginsStillPrintOneRowPerPage)
{
    CountingSource src(37, 2);
    // 20000 twips is more than the whole A4 page in either direction, so the room left for rows
    // and columns is negative. The layout must still give each page one row and one column, or the
    // page count would be meaningless.
    for (int margin : {20000, 1000000, -50}) {
        GridPrintOptions opt;
        opt.marginTop = opt.marginBottom = opt.marginLeft = opt.marginRight = margin;
        opt.header = kViewerHeader.arg(QString(), QStringLiteral("Print Date : x"));
        const GridPrintLayout layout(src, opt, QPageSize(QPageSize::A4));
        if (margin > 0) {
            EXPECT_EQ(layout.rowsPerPage(), 1) << margin;
            EXPECT_EQ(layout.pagesDown(), 37) << margin;
            EXPECT_EQ(layout.pagesAcross(), 2) << margin;  // and one column a page
        } else {
            EXPECT_GT(layout.rowsPerPage(), 10);  // negative margins count as 0
        }
        QImage img(200, 280, QImage::Format_RGB32);
        // Declared after the image, so the painter is destroyed first. A QImage must outlive the
        // painter that draws on it.
        QPainter p(&img);
        layout.renderPage(p, layout.pageCount(), img.rect());  // draws without trouble
    }
    // A row higher than the page: still one row a page.
    GridPrintOptions tall;
    // A4 is about 16838 twips high, so not even one such row fits.
    tall.rowHeight = 50000;
    EXPECT_EQ(GridPrintLayout(src, tall, QPageSize(QPageSize::A4)).pagesDown(), 37);
}

TEST(GridPrintLayout, MarginConversion)
{
    // The results follow 56.7 twips to the millimetre, not the exact 1440 / 25.4: 999 * 56.7 =
    // 56643.3 gives 56643, where the exact factor would give 56636.
    EXPECT_EQ(millimetresToTwips(10), 567);
    EXPECT_EQ(millimetresToTwips(0), 0);
    EXPECT_EQ(millimetresToTwips(25), 1418);  // 1417.5, half to even
    EXPECT_EQ(millimetresToTwips(999), 56643);
}

TEST(GridPrintPdf, PagesMatchTheLayoutAndCarryPageNumberAndDate)
{
    if (!havePoppler())
        GTEST_SKIP() << "pdfinfo/pdftotext missing (scripts/test installs poppler-utils)";
    QTemporaryDir dir;
    CellTable table("sprdList", 4, 150);
    // Row 0 holds the column headings, which the test looks for on the first and last page.
    for (int c = 1; c <= 4; ++c)
        table.setText(c, 0, "Col" + std::to_string(c));
    for (int r = 1; r <= 150; ++r)
        for (int c = 1; c <= 4; ++c)
            table.setText(c, r, "v" + std::to_string(r) + "_" + std::to_string(c));
    CellTablePrintSource src(table);
    GridPrintOptions opt;
    opt.marginTop = opt.marginBottom = opt.marginLeft = opt.marginRight = 567;
    opt.header = kViewerHeader.arg(QString(), QStringLiteral("Print Date : 2026-12-17"));
    opt.footer = QStringLiteral("/fn\"Arial\" /fz\"16\"/fb1 /fi0 /fu0 /fk0 /fs3/f3/cFooter text");

    const QString path = dir.filePath(QStringLiteral("all.pdf"));
    auto printer = pdfPrinter(path);
    ASSERT_TRUE(printGrid(*printer, src, opt));
    // Lets go of the printer before the file is read, so that pdfinfo and pdftotext see a finished
    // PDF.
    printer.reset();
    const GridPrintLayout layout(src, opt, QPageSize(QPageSize::A4));
    // The page ranges further down ask for pages 2 and 3.
    ASSERT_GE(layout.pageCount(), 3);
    EXPECT_EQ(pdfPages(path), layout.pageCount());
    for (int page : {1, int(layout.pageCount())}) {
        const QString text = pdfText(path, page);
        EXPECT_TRUE(text.contains(QStringLiteral("Page #%1").arg(page))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Print Date : 2026-12-17")));
        EXPECT_TRUE(text.contains(QStringLiteral("Footer text")));
        EXPECT_TRUE(text.contains(QStringLiteral("Col4")));
        const std::int64_t first = layout.firstRow(page), last = layout.lastRow(page);
        EXPECT_TRUE(text.contains(QStringLiteral("v%1_1").arg(first)));
        EXPECT_TRUE(text.contains(QStringLiteral("v%1_4").arg(last)));
        // On page 1 this is the first row of page 2, which must not show up early. On the last
        // page it is row 151, which the table does not have.
        EXPECT_FALSE(text.contains(QStringLiteral("v%1_1 ").arg(last + 1)));
    }

    // Part of the pages: 2..3; and the current page alone.
    opt.rangeType = 3;
    // Both ends are included, so two pages come out. They keep their numbers from the full job:
    // the first page of this file says "Page #2".
    opt.pageFrom = 2;
    opt.pageTo = 3;
    const QString part = dir.filePath(QStringLiteral("part.pdf"));
    printer = pdfPrinter(part);
    ASSERT_TRUE(printGrid(*printer, src, opt));
    printer.reset();
    EXPECT_EQ(pdfPages(part), 2);
    EXPECT_TRUE(pdfText(part, 1).contains(QStringLiteral("Page #2")));
    // pageFrom and pageTo still hold 2 and 3, but range type 2 looks only at currentPage, and type
    // 0 below prints all pages.
    opt.rangeType = 2;
    opt.currentPage = 3;
    const QString cur = dir.filePath(QStringLiteral("cur.pdf"));
    printer = pdfPrinter(cur);
    ASSERT_TRUE(printGrid(*printer, src, opt));
    printer.reset();
    EXPECT_EQ(pdfPages(cur), 1);
    EXPECT_TRUE(pdfText(cur, 1).contains(QStringLiteral("Page #3")));

    // Landscape: turned pages, as many as the landscape layout has.
    opt.rangeType = 0;
    opt.orientation = 2;
    const QString land = dir.filePath(QStringLiteral("land.pdf"));
    printer = pdfPrinter(land);
    ASSERT_TRUE(printGrid(*printer, src, opt));
    printer.reset();
    const QSizeF size = pdfPageSize(land);
    EXPECT_GT(size.width(), size.height());
    // The layout is built again because the earlier one was made for portrait.
    EXPECT_EQ(pdfPages(land), GridPrintLayout(src, opt, QPageSize(QPageSize::A4)).pageCount());
    EXPECT_TRUE(pdfText(land, 1).contains(QStringLiteral("v1_4")));
}

TEST(GridPrintPdf, CancelStopsTheJob)
{
    QTemporaryDir dir;
    CountingSource src(100000, 2);
    GridPrintOptions opt;
    auto printer = pdfPrinter(dir.filePath(QStringLiteral("x.pdf")));
    int asked = 0;
    // The callback is asked with 0, 1 and 2 pages done. On the third call ++asked gives 3, the
    // answer is false, and printGrid() stops and returns false.
    EXPECT_FALSE(printGrid(*printer, src, opt, [&](std::int64_t done, std::int64_t total) {
        EXPECT_EQ(done, asked);
        EXPECT_GT(total, 1000);
        return ++asked < 3;
    }));
    EXPECT_EQ(asked, 3);
}

TEST(GridPreview, TenMillionRowsPageToTheEnd)
{
    // Declared before the preview and so destroyed after it. The preview goes on reading cells
    // from the source whenever it paints.
    CountingSource src(10'000'000, 4);
    GridPrintOptions opt;
    opt.header = kViewerHeader.arg(QString(), QStringLiteral("Print Date : x"));
    GridPreview preview;
    preview.resize(800, 600);
    // Has to exist before setJob(), or the signal sent for the new job would be missed. Its
    // arguments are the current page and the page count.
    QSignalSpy spy(&preview, &GridPreview::pageChanged);
    preview.setJob(&src, opt, QPageSize(QPageSize::A4));
    const std::int64_t count = preview.pageCount();
    EXPECT_GT(count, 100'000);
    EXPECT_EQ(preview.currentPage(), 1);
    ASSERT_GE(spy.count(), 1);
    EXPECT_EQ(spy.last().at(1).value<std::int64_t>(), count);

    // Mode 0 fits the whole page, 1 is normal size, 2 uses the percentage, 3 fits the width and 5
    // shows several pages at once.
    for (int mode = 0; mode <= 5; ++mode) {
        preview.setZoomMode(mode);
        preview.setCurrentPage(count);
        EXPECT_EQ(preview.currentPage(), mode == 5 ? preview.currentPage() : count) << mode;
        // Starts the count afresh, so that only the reads of the next grab() are measured.
        src.reads = 0;
        const QImage shot = preview.grab().toImage();
        EXPECT_FALSE(shot.isNull());
        // Only the pages in view are drawn: a few pages' rows, never the table.
        EXPECT_LT(src.reads, 5 * 5 * 200) << mode;
    }
    preview.setZoomMode(0);
    preview.setCurrentPage(count);
    EXPECT_EQ(preview.currentPage(), count);
    EXPECT_EQ(spy.last().at(0).value<std::int64_t>(), count);
    // sendEvent() delivers at once and does not take ownership, so the event can live on the
    // stack.
    QKeyEvent home(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
    QApplication::sendEvent(&preview, &home);
    EXPECT_EQ(preview.currentPage(), 1);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QApplication::sendEvent(&preview, &down);
    EXPECT_EQ(preview.currentPage(), 2);
}

TEST(GridPreview, ZoomModesScaleThePage)
{
    CountingSource src(500, 3);
    GridPreview preview;
    preview.resize(700, 500);
    preview.setJob(&src, GridPrintOptions{}, QPageSize(QPageSize::A4));
    preview.setZoomMode(0);
    const QRectF whole = preview.pageRect(1);
    EXPECT_LE(whole.height(), preview.viewport()->height());
    preview.setZoomMode(3);
    const QRectF width = preview.pageRect(1);
    // This mode leaves 24 pixels of the viewport's width free.
    EXPECT_NEAR(width.width(), preview.viewport()->width() - 24, 2);
    preview.setZoomMode(2);
    // The percentage is set with mode 2 active. The widths at 50 and 100 per cent may differ from
    // an exact double by 2 pixels of rounding.
    preview.setZoomPercent(50);
    const double half = preview.pageRect(1).width();
    preview.setZoomPercent(100);
    EXPECT_NEAR(preview.pageRect(1).width(), 2 * half, 2);
    preview.setZoomMode(1);
    EXPECT_NEAR(preview.pageRect(1).width(), 2 * half, 2);  // normal size = 100 %
    preview.setZoomMode(5);
    preview.setPagesAcross(3);
    preview.setPagesDown(2);
    preview.setCurrentPage(1);
    // Three across and two down: pages 1 to 3 share the upper row and page 4 opens the lower one.
    // With page 1 current, both rows must fit the height of the viewport.
    const QRectF p1 = preview.pageRect(1), p3 = preview.pageRect(3), p4 = preview.pageRect(4);
    EXPECT_NEAR(p1.top(), p3.top(), 0.5);
    EXPECT_GT(p3.left(), p1.left());
    EXPECT_GT(p4.top(), p1.bottom());
    EXPECT_LE(p4.bottom(), preview.viewport()->height());
}
