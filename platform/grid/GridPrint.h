// Printing of a grid: page layout, header and footer codes, and one page
// renderer that both the printer and the preview (GridPreview) use.
//
// A grid prints from a GridPrintSource, so a table of any size prints without
// a copy: the data list shows ten million rows from the viewer's sample
// columns. The page count is arithmetic (rows per page from the row height),
// nothing is laid out up front, and a page draws only its own rows.
//
// Units: twips (1/1440 inch) throughout the layout; margins are given in twips.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QFont>
#include <QPageSize>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include "CellTable.h"

class QPainter;
class QPagedPaintDevice;

namespace zq {

// What a grid gives to its printout. Data columns are 1..columnCount(), data
// rows 1..rowCount(); column 0 is the row header column.
class GridPrintSource {
public:
    virtual ~GridPrintSource() = default;
    virtual int columnCount() const = 0;
    virtual std::int64_t rowCount() const = 0;
    // Column header text (column 0: the corner).
    virtual QString headerText(int col) const = 0;
    // Cell text; column 0 gives the row header (the row number by default).
    virtual QString cellText(int col, std::int64_t row) const = 0;
    // A cell's back colour when one was set (0x00BBGGRR).
    virtual std::optional<Color> backColor(int col, std::int64_t row) const;
    virtual Color foreColor(int col, std::int64_t row) const;
    // Right-aligned cells (numbers).
    virtual bool alignRight(int col) const;
    // Column width in twips (column 0: the row header column).
    virtual int columnWidthTwips(int col) const = 0;
    virtual bool columnHidden(int col) const;
};

// The print source of a CellTable: its texts, colours, widths (pixels at 96
// per inch) and hidden columns. Hidden rows print nonetheless (the tables that
// are printed have none).
class CellTablePrintSource : public GridPrintSource {
public:
    explicit CellTablePrintSource(const CellTable& table);
    int columnCount() const override;
    std::int64_t rowCount() const override;
    QString headerText(int col) const override;
    QString cellText(int col, std::int64_t row) const override;
    std::optional<Color> backColor(int col, std::int64_t row) const override;
    Color foreColor(int col, std::int64_t row) const override;
    int columnWidthTwips(int col) const override;
    bool columnHidden(int col) const override;

private:
    const CellTable& table_;
};

// Header and footer codes, as the programs write them:
//   /fn"name" /fz"size" /fb1 /fi0 /fu0 /fk0 /fsN   define font N (name, size in
//                                                 points, bold, italic,
//                                                 underline, strike-out)
//   /fN    use font N          /l /c /r   left, centre, right alignment
//   /n     new line            /p         page number     /pc  page count
//   //     a slash
// Alignment and font hold until changed, across line breaks. A blank right
// after a font definition is part of the definition; any other text is printed
// as it stands, unknown codes included.
struct PrintTextRun {
    int font = 0;  // 0 = the default font
    int align = 0; // 0 left, 1 centre, 2 right
    QString text;  // page codes still inside as \x01 (page) and \x02 (count)
};
struct PrintTextLine {
    std::vector<PrintTextRun> runs;
    int font = 0;  // the font in force on the line (its height when empty)
};
struct PrintFontDef {
    QString family = QStringLiteral("Arial");
    double points = 10;
    bool bold = false, italic = false, underline = false, strikeOut = false;
};
struct PrintText {
    std::vector<PrintTextLine> lines;
    std::vector<std::pair<int, PrintFontDef>> fonts;  // defined fonts by number
    const PrintFontDef* font(int n) const;
};
PrintText parsePrintText(const QString& codes);

// The print options of a grid.
struct GridPrintOptions {
    // Margins in twips; negative ones count as 0.
    int marginTop = 0, marginBottom = 0, marginLeft = 0, marginRight = 0;
    int orientation = 1;  // 1 portrait, 2 landscape
    QString header;       // codes as above
    QString footer;
    QString jobName = QStringLiteral("Print");
    QString abortMessage;
    // Print range: 0 all pages, 2 the current page, 3 pages pageFrom..pageTo.
    int rangeType = 0;
    int pageFrom = 1, pageTo = 1, currentPage = 1;
    // The print switches: column headers, row headers, grid lines, the outer
    // border, cell colours and shaded headers on; only the rows up to the last
    // one holding data off (the sources print every row they have).
    bool printColHeaders = true, printRowHeaders = true, printGrid = true, printBorder = true,
         printColor = true, printShadows = true, printUseDataMax = false;
    // Row height and cell font size of the printout, in twips.
    int rowHeight = 300;
    int cellFontTwips = 200;
};

// The page layout of one source under one set of options on one paper size.
// Pages go down first, then across: page p (1-based) shows row block
// (p-1) % pagesDown and column block (p-1) / pagesDown.
class GridPrintLayout {
public:
    GridPrintLayout(const GridPrintSource& source, const GridPrintOptions& options,
                    const QPageSize& paper);

    // Page size in twips, the orientation applied.
    QSizeF pageSizeTwips() const { return page_; }
    std::int64_t rowsPerPage() const { return rowsPerPage_; }
    std::int64_t pagesDown() const { return pagesDown_; }
    int pagesAcross() const { return int(colBlocks_.size()); }
    std::int64_t pageCount() const { return pagesDown_ * pagesAcross(); }
    // The rows (1-based, inclusive; empty when first > last) and columns of a page.
    std::int64_t firstRow(std::int64_t page) const;
    std::int64_t lastRow(std::int64_t page) const;
    const std::vector<int>& columns(std::int64_t page) const;
    // The body (where the grid goes) and the header and footer bands, in twips.
    QRectF bodyRect() const { return body_; }
    double headerHeight() const { return headerHeight_; }
    double footerHeight() const { return footerHeight_; }

    // Paints page `page` (1-based) into `target` of the painter's device; the
    // page is scaled to fill it (the caller keeps the paper's aspect).
    void renderPage(QPainter& painter, std::int64_t page, const QRectF& target) const;

    // Fonts in twips (pixel size), so the page scales with the painter.
    static QFont fontFor(const PrintFontDef& def);

private:
    double textHeight(const PrintText& t) const;
    void drawText(QPainter& p, const PrintText& t, double top, std::int64_t page) const;
    void drawGrid(QPainter& p, std::int64_t page) const;

    const GridPrintSource& src_;
    GridPrintOptions opt_;
    PrintText header_, footer_;
    QSizeF page_;
    QRectF body_;
    double headerHeight_ = 0, footerHeight_ = 0;
    std::int64_t rowsPerPage_ = 1, pagesDown_ = 1;
    std::vector<std::vector<int>> colBlocks_;
};

// The paper of the system's default printer (A4 when there is none).
QPageSize defaultPaper();

// Names the document a printer or PDF writer makes (the print job's name).
void setPrintTitle(QPagedPaintDevice& printer, const QString& title);

// Prints the pages of the options' range (clipped to the page count) on the
// printer (a QPrinter or a QPdfWriter); the printer's own margins are set to
// 0 (the layout holds them). `progress` is asked before each page and once
// more after the last (pages drawn so far, pages to draw) and may stop the
// job by returning false; a printer is then aborted and false returned. True
// when every page was drawn.
bool printGrid(QPagedPaintDevice& printer, const GridPrintSource& source, const GridPrintOptions& options,
               const std::function<bool(std::int64_t, std::int64_t)>& progress = {});

// The same, with a modal progress window showing the abort message and a
// Cancel button, counting the pages. `cancelled`, when given, tells whether
// the user's Cancel ended the job: up to the end of the last page Cancel
// stops it. Pages drawn before a Cancel stay in the printer's output: print
// into a PrintJob, which hands nothing over unless it is finished.
bool printGridWithAbort(QPagedPaintDevice& printer, const GridPrintSource& source,
                        const GridPrintOptions& options, QWidget* parent, bool* cancelled = nullptr);

// Twips per millimetre as the programs convert margins (x 56.7).
int millimetresToTwips(double mm);

}  // namespace zq
