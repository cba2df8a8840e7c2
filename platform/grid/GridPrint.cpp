/*
 * Splits a grid into printed pages, draws them in twips and sends them to a printer or PDF writer.
 * The GridPrintLayout constructor parses the header and footer codes, works out the rows per page
 * and groups the columns into blocks; after that a page number is turned into its rows and columns
 * by arithmetic, and cell texts are read from the source only while their page is drawn.
 * renderPage scales a page into the rectangle it is given, whatever the device. printGrid runs it
 * over the chosen range, and printGridWithAbort wraps printGrid in a progress dialog whose Cancel
 * ends the job.
 */
#include "GridPrint.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>

#include "Numbers.h"

namespace zq {

namespace {

constexpr int kDefaultColWidthPx = 64;
constexpr double kTwipsPerPx = 15.0;  // 96 pixels per inch
constexpr double kCellPad = 45;       // twips inside a cell
constexpr double kLeastShrink = 0.6;  // smallest cell font, as a part of the usual one
// Marks left in parsed text for the page number and the page count. The text is parsed once, in
// the layout's constructor, and expand puts the numbers in for each page drawn.
constexpr QChar kPageCode(0x01);
constexpr QChar kCountCode(0x02);

QColor qcolor(Color c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// A cell text wider than its cell is drawn in a smaller font, down to
// kLeastShrink of the cell font; one that still does not fit is cut at its
// end with "…". Clipping would show a long number as a different one
// ("1234567.891234" as "234567.891234").
void fitCellText(QFont& font, const QFontMetricsF& metrics, QString& text, double width)
{
    const double full = metrics.horizontalAdvance(text);
    if (full <= width || width <= 0)
        return;
    // At size 200 and width 900, a text 1200 wide is set at 200 * 900 / 1200 = 150. One 2000 wide
    // would need 90, below the least size of 120, so it is set at 120 and elided.
    const double size = font.pixelSize();
    const double least = std::max(1.0, std::floor(size * kLeastShrink));
    const double fitted = std::floor(size * width / full);
    font.setPixelSize(int(std::max(least, fitted)));
    // Glyph widths do not scale exactly with the size: step down until it fits.
    while (font.pixelSize() > least && QFontMetricsF(font).horizontalAdvance(text) > width)
        font.setPixelSize(font.pixelSize() - 1);
    const QFontMetricsF fm(font);
    if (fm.horizontalAdvance(text) > width)
        text = fm.elidedText(text, Qt::ElideRight, width);
}

}  // namespace

// ---- sources ---------------------------------------------------------------

std::optional<Color> GridPrintSource::backColor(int, std::int64_t) const { return std::nullopt; }
Color GridPrintSource::foreColor(int, std::int64_t) const { return kBlack; }
bool GridPrintSource::alignRight(int) const { return false; }
bool GridPrintSource::columnHidden(int) const { return false; }

CellTablePrintSource::CellTablePrintSource(const CellTable& table) : table_(table) {}

int CellTablePrintSource::columnCount() const { return table_.maxCols(); }
std::int64_t CellTablePrintSource::rowCount() const { return table_.maxRows(); }

QString CellTablePrintSource::headerText(int col) const
{
    return QString::fromStdString(table_.text(col, 0));
}

QString CellTablePrintSource::cellText(int col, std::int64_t row) const
{
    const std::string& t = table_.text(col, int(row));
    // A row heading without a text of its own shows the row number, so row 7 prints 7. The corner
    // cell is read through headerText and gets no number.
    if (col == 0 && t.empty())
        return QString::number(row);
    return QString::fromStdString(t);
}

std::optional<Color> CellTablePrintSource::backColor(int col, std::int64_t row) const
{
    if (table_.hasBackColor(col, int(row)))
        return table_.backColor(col, int(row));
    return std::nullopt;
}

Color CellTablePrintSource::foreColor(int col, std::int64_t row) const
{
    return table_.foreColor(col, int(row));
}

int CellTablePrintSource::columnWidthTwips(int col) const
{
    const int px = table_.colWidth(col);
    return int((px > 0 ? px : kDefaultColWidthPx) * kTwipsPerPx);
}

bool CellTablePrintSource::columnHidden(int col) const { return table_.colHidden(col); }

// ---- header and footer codes -------------------------------------------------

const PrintFontDef* PrintText::font(int n) const
{
    for (const auto& [num, def] : fonts)
        if (num == n)
            return &def;
    return nullptr;
}

// Reads text with codes that start with a slash. /fn, /fz, /fb, /fi, /fu and /fk build up a
// pending font, /fs1 stores it as font 1, /f1 switches to it, and /l, /c and /r set the alignment.
// After such a definition, /f1/cPage /p of /pc becomes one centred run in font 1 whose text holds
// the two marks for page and count.
PrintText parsePrintText(const QString& codes)
{
    PrintText out;
    out.lines.emplace_back();
    PrintFontDef pending;
    int font = 0, align = 0;
    QString text;

    // A run takes the font and alignment in force now, so this must be called before either
    // changes.
    auto flush = [&] {
        if (!text.isEmpty()) {
            out.lines.back().runs.push_back({font, align, text});
            text.clear();
        }
    };
    auto skipBlanks = [&](qsizetype i) {
        while (i < codes.size() && codes[i] == QLatin1Char(' '))
            ++i;
        return i;
    };
    // A quoted argument starting at i ('"'); gives the position after it.
    auto quoted = [&](qsizetype i, QString* arg) -> qsizetype {
        if (i >= codes.size() || codes[i] != QLatin1Char('"'))
            return -1;
        const qsizetype end = codes.indexOf(QLatin1Char('"'), i + 1);
        if (end < 0)
            return -1;
        *arg = codes.mid(i + 1, end - i - 1);
        return end + 1;
    };
    // Takes up to four digits, so /f12345 selects font 1234 and prints the 5. Without a digit it
    // gives -1, like quoted without a closed argument.
    auto digits = [&](qsizetype i, int* value) -> qsizetype {
        qsizetype j = i;
        while (j < codes.size() && codes[j].isDigit() && j - i < 4)
            ++j;
        if (j == i)
            return -1;
        *value = codes.mid(i, j - i).toInt();
        return j;
    };

    qsizetype i = 0;
    while (i < codes.size()) {
        const QChar ch = codes[i];
        if (ch != QLatin1Char('/') || i + 1 >= codes.size()) {
            text += ch;
            ++i;
            continue;
        }
        const QChar c1 = codes[i + 1];
        const QChar c2 = i + 2 < codes.size() ? codes[i + 2] : QChar();
        // Stays -1 when no code is recognised or its argument is malformed; then only the slash is
        // taken as text and what follows is read again, so 1/2 prints unchanged.
        qsizetype next = -1;
        if (c1 == QLatin1Char('/')) {
            text += QLatin1Char('/');
            next = i + 2;
        } else if (c1 == QLatin1Char('f') && (c2 == QLatin1Char('n') || c2 == QLatin1Char('z'))) {
            QString arg;
            next = quoted(i + 3, &arg);
            if (next >= 0) {
                if (c2 == QLatin1Char('n'))
                    pending.family = arg;
                else
                    pending.points = readNumber(arg);
                // Blanks after a font definition code do not print, while those after /f1 do.
                next = skipBlanks(next);
            }
        } else if (c1 == QLatin1Char('f') && QStringLiteral("biuk").contains(c2)) {
            int v = 0;
            next = digits(i + 3, &v);
            if (next >= 0) {
                bool on = v != 0;
                if (c2 == QLatin1Char('b'))
                    pending.bold = on;
                else if (c2 == QLatin1Char('i'))
                    pending.italic = on;
                else if (c2 == QLatin1Char('u'))
                    pending.underline = on;
                else
                    pending.strikeOut = on;
                next = skipBlanks(next);
            }
        } else if (c1 == QLatin1Char('f') && c2 == QLatin1Char('s')) {
            int n = 0;
            next = digits(i + 3, &n);
            if (next >= 0) {
                // Runs refer to fonts by number, so defining a number a second time also changes
                // runs already read.
                auto it = std::find_if(out.fonts.begin(), out.fonts.end(),
                                       [n](const auto& f) { return f.first == n; });
                if (it != out.fonts.end())
                    it->second = pending;
                else
                    out.fonts.emplace_back(n, pending);
                pending = PrintFontDef{};
                next = skipBlanks(next);
            }
        } else if (c1 == QLatin1Char('f') && c2.isDigit()) {
            int n = 0;
            next = digits(i + 2, &n);
            flush();
            font = n;
        } else if (c1 == QLatin1Char('l') || c1 == QLatin1Char('c') || c1 == QLatin1Char('r')) {
            flush();
            align = c1 == QLatin1Char('l') ? 0 : c1 == QLatin1Char('c') ? 1 : 2;
            next = i + 2;
        } else if (c1 == QLatin1Char('n')) {
            flush();
            // The font at the end of the line gives a line without runs its height.
            out.lines.back().font = font;
            out.lines.emplace_back();
            next = i + 2;
        } else if (c1 == QLatin1Char('p')) {
            // /pc is tried first, or it would print the page number followed by a c.
            if (c2 == QLatin1Char('c')) {
                text += kCountCode;
                next = i + 3;
            } else {
                text += kPageCode;
                next = i + 2;
            }
        }
        if (next < 0) {  // not a code: the slash prints as it stands
            text += ch;
            ++i;
        } else {
            i = next;
        }
    }
    flush();
    out.lines.back().font = font;
    // A text without anything to print takes no room.
    bool any = false;
    for (const auto& l : out.lines)
        any = any || !l.runs.empty();
    if (!any && out.lines.size() == 1)
        out.lines.clear();
    return out;
}

// ---- layout ------------------------------------------------------------------

QFont GridPrintLayout::fontFor(const PrintFontDef& def)
{
    QFont f(def.family);
    // Pixel sizes stand for twips, as renderPage scales the painter: 12 points become 240.
    // setPixelSize needs a value above zero.
    f.setPixelSize(std::max(1, int(std::lround(def.points * 20))));
    f.setBold(def.bold);
    f.setItalic(def.italic);
    f.setUnderline(def.underline);
    f.setStrikeOut(def.strikeOut);
    // Hinting could fit glyph widths to the pixel grid, and widths measured in twips would no
    // longer hold at preview scale.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

namespace {

QFont runFont(const PrintText& t, int n)
{
    const PrintFontDef* def = t.font(n);
    return GridPrintLayout::fontFor(def ? *def : PrintFontDef{});
}

double lineHeight(const PrintText& t, const PrintTextLine& line)
{
    double h = QFontMetricsF(runFont(t, line.font)).height();
    for (const auto& r : line.runs)
        h = std::max(h, QFontMetricsF(runFont(t, r.font)).height());
    return h;
}

QString expand(QString s, std::int64_t page, std::int64_t count)
{
    s.replace(kPageCode, QString::number(page));
    s.replace(kCountCode, QString::number(count));
    return s;
}

}  // namespace

GridPrintLayout::GridPrintLayout(const GridPrintSource& source, const GridPrintOptions& options,
                                 const QPageSize& paper)
    : src_(source), opt_(options)
{
    header_ = parsePrintText(opt_.header);
    footer_ = parsePrintText(opt_.footer);
    const QSizeF mm = paper.size(QPageSize::Millimeter);
    // An A4 sheet of 210 by 297 mm is about 11906 by 16838 twips. The sides are swapped only when
    // the shape disagrees with the orientation, 2 being landscape.
    page_ = QSizeF(mm.width() * 1440 / 25.4, mm.height() * 1440 / 25.4);
    if ((opt_.orientation == 2) != (page_.width() > page_.height()))
        page_.transpose();

    const double top = std::max(0, opt_.marginTop), bottom = std::max(0, opt_.marginBottom);
    const double left = std::max(0, opt_.marginLeft), right = std::max(0, opt_.marginRight);
    headerHeight_ = textHeight(header_);
    footerHeight_ = textHeight(footer_);
    body_ = QRectF(left, top + headerHeight_, page_.width() - left - right,
                   page_.height() - top - bottom - headerHeight_ - footerHeight_);

    opt_.rowHeight = std::max(1, opt_.rowHeight);
    // A body of 13000 twips with column headings and rows of 300 leaves 12700, which holds 42
    // rows; 100 rows then take (100 + 41) / 42 = 3 pages.
    const double avail = body_.height() - (opt_.printColHeaders ? opt_.rowHeight : 0);
    // At least one row per page whatever the margins, so pagination ends.
    rowsPerPage_ = std::max<std::int64_t>(1, std::int64_t(std::floor(avail / opt_.rowHeight)));
    const std::int64_t rows = std::max<std::int64_t>(0, src_.rowCount());
    pagesDown_ = std::max<std::int64_t>(1, (rows + rowsPerPage_ - 1) / rowsPerPage_);

    // Column blocks: as many columns as fit across the body, at least one.
    const double rowHeaderW = opt_.printRowHeaders ? src_.columnWidthTwips(0) : 0;
    // What the repeated row headings leave for the columns of a block. With 9000 twips left,
    // columns of 4000, 4000 and 3000 give a first block of two and a second of one.
    const double width = body_.width() - rowHeaderW;
    std::vector<int> block;
    double used = 0;
    for (int c = 1; c <= src_.columnCount(); ++c) {
        if (src_.columnHidden(c))
            continue;
        const double w = src_.columnWidthTwips(c);
        // A column wider than the body still enters an empty block, so no block is ever stored
        // empty here.
        if (!block.empty() && used + w > width) {
            colBlocks_.push_back(std::move(block));
            block.clear();
            used = 0;
        }
        block.push_back(c);
        used += w;
    }
    colBlocks_.push_back(std::move(block));  // one block even without columns
}

double GridPrintLayout::textHeight(const PrintText& t) const
{
    double h = 0;
    for (const auto& line : t.lines)
        h += lineHeight(t, line);
    return h;
}

// Pages run down through all rows before the next block of columns begins. With 42 rows per page,
// 3 pages down and 2 blocks, page 5 gives (5 - 1) % 3 = 1 and starts at row 43; columns gives 4 /
// 3 = 1, the second block.
std::int64_t GridPrintLayout::firstRow(std::int64_t page) const
{
    const std::int64_t down = (std::clamp<std::int64_t>(page, 1, pageCount()) - 1) % pagesDown_;
    return down * rowsPerPage_ + 1;
}

std::int64_t GridPrintLayout::lastRow(std::int64_t page) const
{
    return std::min(src_.rowCount(), firstRow(page) + rowsPerPage_ - 1);
}

const std::vector<int>& GridPrintLayout::columns(std::int64_t page) const
{
    const std::int64_t across = (std::clamp<std::int64_t>(page, 1, pageCount()) - 1) / pagesDown_;
    return colBlocks_[size_t(across)];
}

void GridPrintLayout::drawText(QPainter& p, const PrintText& t, double top, std::int64_t page) const
{
    const double left = std::max(0, opt_.marginLeft);
    const double width = page_.width() - left - std::max(0, opt_.marginRight);
    double y = top;
    for (const auto& line : t.lines) {
        const double h = lineHeight(t, line);
        // Runs of one alignment are drawn one after the other.
        for (int align = 0; align < 3; ++align) {
            std::vector<std::pair<QFont, QString>> parts;
            double total = 0;
            for (const auto& r : line.runs) {
                if (r.align != align)
                    continue;
                QFont f = runFont(t, r.font);
                // The numbers go in before measuring, since they change the width that centring
                // and right alignment depend on.
                QString s = expand(r.text, page, pageCount());
                total += QFontMetricsF(f).horizontalAdvance(s);
                parts.emplace_back(f, s);
            }
            if (parts.empty())
                continue;
            // With left 1000, width 9000 and runs totalling 3000, centred text starts at 1000 +
            // 6000 / 2 = 4000.
            double x = align == 0 ? left : align == 1 ? left + (width - total) / 2 : left + width - total;
            for (const auto& [f, s] : parts) {
                QFontMetricsF fm(f);
                p.setFont(f);
                p.drawText(QPointF(x, y + h - fm.descent()), s);
                x += fm.horizontalAdvance(s);
            }
        }
        y += h;
    }
}

void GridPrintLayout::drawGrid(QPainter& p, std::int64_t page) const
{
    const std::vector<int>& cols = columns(page);
    const std::int64_t r1 = firstRow(page), r2 = lastRow(page);
    const double rh = opt_.rowHeight;

    std::vector<std::pair<int, double>> xs;  // column and its left edge
    double x = body_.left();
    // Column 0 is in no block, as blocks start at column 1; adding it here repeats the row
    // headings on each page.
    if (opt_.printRowHeaders) {
        xs.emplace_back(0, x);
        x += src_.columnWidthTwips(0);
    }
    for (int c : cols) {
        xs.emplace_back(c, x);
        x += src_.columnWidthTwips(c);
    }
    const double right = x;
    double y = body_.top();
    const double top = y;

    QFont cellFont(QStringLiteral("Arial"));
    cellFont.setPixelSize(std::max(1, opt_.cellFontTwips));
    cellFont.setHintingPreference(QFont::PreferNoHinting);
    p.setFont(cellFont);
    const QFontMetricsF cellMetrics(cellFont);
    const QColor shade(0xE0, 0xE0, 0xE0);

    // Draws one cell. A shaded header ignores its own colour, and with printColor off the text is
    // black and backgrounds other than the shading are left out.
    auto cell = [&](int col, double cx, double cy, const QString& text, std::optional<Color> back,
                    Color fore, bool header) {
        const QRectF r(cx, cy, src_.columnWidthTwips(col), rh);
        if (header && opt_.printShadows)
            p.fillRect(r, shade);
        else if (back && opt_.printColor)
            p.fillRect(r, qcolor(*back));
        p.setPen(opt_.printColor ? qcolor(fore) : QColor(Qt::black));
        const QRectF inner = r.adjusted(kCellPad, 0, -kCellPad, 0);
        const int flags = Qt::AlignVCenter | Qt::TextSingleLine |
                          (header ? Qt::AlignHCenter : src_.alignRight(col) ? Qt::AlignRight : Qt::AlignLeft);
        QFont font = cellFont;
        QString shown = text;
        fitCellText(font, cellMetrics, shown, inner.width());
        // The clip set here replaces the page's clip; restoring brings that one back for the next
        // cell.
        p.save();
        p.setClipRect(r);
        p.setFont(font);
        p.drawText(inner, flags, shown);
        p.restore();
    };

    if (opt_.printColHeaders) {
        for (auto [c, cx] : xs)
            cell(c, cx, y, src_.headerText(c), std::nullopt, kBlack, true);
        y += rh;
    }
    for (std::int64_t r = r1; r <= r2; ++r) {
        for (auto [c, cx] : xs)
            cell(c, cx, y, src_.cellText(c, r), src_.backColor(c, r), src_.foreColor(c, r), c == 0);
        y += rh;
    }
    const double bottom = y;

    QPen pen(QColor(0x80, 0x80, 0x80));
    pen.setWidthF(8);
    p.setPen(pen);
    if (opt_.printGrid) {
        // Only inner lines are drawn; the outer edge belongs to the border. The margin of 1 twip
        // keeps rounding in the sum from adding a line on the bottom edge.
        for (double ly = top + rh; ly < bottom - 1; ly += rh)
            p.drawLine(QPointF(body_.left(), ly), QPointF(right, ly));
        for (size_t i = 1; i < xs.size(); ++i)
            p.drawLine(QPointF(xs[i].second, top), QPointF(xs[i].second, bottom));
    }
    if (opt_.printBorder) {
        pen.setColor(Qt::black);
        pen.setWidthF(15);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(body_.left(), top, right - body_.left(), bottom - top));
    }
}

// The clip is set in the caller's coordinates, before the origin and scale change. A page 12240
// twips wide on a target of 816 pixels is scaled by 1/15, and all further drawing is in twips. The
// painter's state is restored, so the preview can draw several pages with one painter.
void GridPrintLayout::renderPage(QPainter& p, std::int64_t page, const QRectF& target) const
{
    p.save();
    p.setClipRect(target);
    p.fillRect(target, Qt::white);
    p.translate(target.topLeft());
    p.scale(target.width() / page_.width(), target.height() / page_.height());
    p.setPen(Qt::black);
    drawText(p, header_, std::max(0, opt_.marginTop), page);
    drawGrid(p, page);
    drawText(p, footer_, page_.height() - std::max(0, opt_.marginBottom) - footerHeight_, page);
    p.restore();
}

// ---- printing ----------------------------------------------------------------

QPageSize defaultPaper()
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (!info.isNull()) {
        const QPageSize size = info.defaultPageSize();
        if (size.isValid())
            return size;
    }
    return QPageSize(QPageSize::A4);
}

int millimetresToTwips(double mm)
{
    // 56.7 is 1440 / 25.4 rounded, so 10 mm become 567 twips.
    return int(roundHalfEven(mm * 56.7));
}

void setPrintTitle(QPagedPaintDevice& printer, const QString& title)
{
    if (auto* p = dynamic_cast<QPrinter*>(&printer))
        p->setDocName(title);
    else if (auto* w = dynamic_cast<QPdfWriter*>(&printer))
        w->setTitle(title);
}

// Prints the pages in range; false can mean that the painter could not start, a new page failed or
// progress asked to stop. progress gets the pages done and the total before each page and once
// more after the last.
bool printGrid(QPagedPaintDevice& printer, const GridPrintSource& source, const GridPrintOptions& options,
               const std::function<bool(std::int64_t, std::int64_t)>& progress)
{
    auto* realPrinter = dynamic_cast<QPrinter*>(&printer);
    setPrintTitle(printer, options.jobName);
    // The layout applies the margins itself, so the device must start at the paper's corner and
    // add none.
    if (realPrinter)
        realPrinter->setFullPage(true);
    printer.setPageOrientation(options.orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    const auto abort = [realPrinter] {
        if (realPrinter)
            realPrinter->abort();
    };

    const GridPrintLayout layout(source, options, printer.pageLayout().pageSize());
    const std::int64_t count = layout.pageCount();
    std::int64_t from = 1, to = count;
    if (options.rangeType == 2) {
        from = to = options.currentPage;
    } else if (options.rangeType == 3) {
        from = options.pageFrom;
        to = options.pageTo;
    }
    // With 5 pages, a range of 4 to 2 becomes 4 to 4 and one of 8 to 9 becomes 5 to 5, so the
    // range holds at least one page.
    from = std::clamp<std::int64_t>(from, 1, count);
    to = std::clamp<std::int64_t>(to, from, count);

    QPainter p;
    if (!p.begin(&printer))
        return false;
    const QRectF target = printer.pageLayout().fullRectPixels(printer.logicalDpiX());
    for (std::int64_t page = from; page <= to; ++page) {
        if (progress && !progress(page - from, to - from + 1)) {
            abort();
            p.end();
            return false;
        }
        // Starting the painter opens the first page, so newPage is called only between pages.
        if (page != from && !printer.newPage()) {
            p.end();
            return false;
        }
        layout.renderPage(p, page, QRectF(0, 0, target.width(), target.height()));
    }
    if (progress && !progress(to - from + 1, to - from + 1)) {
        abort();
        p.end();
        return false;
    }
    return p.end();
}

// Runs printGrid on the calling thread. Both a cancelled job and a failed one return false;
// cancelled tells them apart.
bool printGridWithAbort(QPagedPaintDevice& printer, const GridPrintSource& source,
                        const GridPrintOptions& options, QWidget* parent, bool* cancelled)
{
    // The bar counts pages (in millionths of the job beyond a million pages);
    // it stays up with its Cancel until the last page is drawn.
    QProgressDialog dlg(options.abortMessage, QObject::tr("Cancel"), 0, 100, parent);
    dlg.setWindowTitle(options.jobName);
    dlg.setWindowModality(Qt::WindowModal);
    dlg.setMinimumDuration(0);
    // Otherwise the dialog would reset and hide itself once the value reaches the maximum.
    dlg.setAutoReset(false);
    dlg.setAutoClose(false);
    dlg.show();  // at once, so that Cancel is there from the first page on
    const bool printed = printGrid(printer, source, options, [&dlg](std::int64_t done, std::int64_t total) {
        constexpr std::int64_t kMaxSteps = 1000000;
        const std::int64_t steps = std::clamp<std::int64_t>(total, 1, kMaxSteps);
        if (dlg.maximum() != steps)
            dlg.setMaximum(int(steps));
        // The bar counts in int. With 3,000,000 pages, 1,500,000 done show as 1,500,000 *
        // 1,000,000 / 3,000,000 = 500,000.
        dlg.setValue(int(total <= kMaxSteps ? done : done * kMaxSteps / total));
        // Lets a click on Cancel reach the dialog while the print loop holds this thread.
        QApplication::processEvents();
        return !dlg.wasCanceled();
    });
    if (cancelled)
        *cancelled = dlg.wasCanceled();
    return printed;
}

}  // namespace zq
