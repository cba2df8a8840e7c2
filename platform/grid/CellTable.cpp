/*
 * Stores a grid of cells by column and row and tells observers what changed. Row numbers are first
 * made canonical, so that the ways of naming a header row reach the same storage. Reads go through
 * cellAt(), where null stands for a cell of defaults; setters go through cellForWrite(), which
 * creates a row's cells when first needed. Cell edits are reported as a block of cells, changes of
 * size, spans, widths or heights as a change of structure. Observers are held as bare pointers, so
 * one must be removed before it is destroyed.
 */
#include "CellTable.h"

#include <algorithm>
#include <memory>

namespace zq {

namespace {

// Rarely used cell properties live outside the cell so that a big table of
// plain text cells stays small.
struct CellExtra {
    std::vector<std::string> items;
    std::string hint;
    double fontSize = 0;
};

// `extra` is made by ext() when items, a hint or a font size is first written; null means that
// these have their defaults.
struct Cell {
    std::string text;
    Color back = kWhite;
    Color fore = kBlack;
    CellKind kind = CellKind::Static;
    CellAlign align = CellAlign::Default;
    // Tells a colour that was set from the default: a cell painted white has `back` equal to
    // kWhite either way, and hasBackColor() must still be true for it.
    bool backSet = false;
    bool foreSet = false;
    std::unique_ptr<CellExtra> extra;

    void reset() {
        text.clear();  // keeps the buffer for the next write
        resetLooks();
        kind = CellKind::Static;
        align = CellAlign::Default;
        extra.reset();
    }
    // Touches colours alone; clearRange() relies on this to leave kind, alignment and extras in
    // place.
    void resetLooks() {
        back = kWhite;
        fore = kBlack;
        backSet = foreSet = false;
    }
    CellExtra& ext() {
        if (!extra) extra = std::make_unique<CellExtra>();
        return *extra;
    }
};

// A row keeps its cell vector when it is dropped, so that a table cut back
// and regrown (the communication log) reuses the memory. `live` false means
// the row's cells are stale and read as defaults; the first write revives it.
struct Row {
    std::vector<Cell> cells;
    bool live = false;
    int height = 0;
    bool hidden = false;
};

struct ColInfo {
    int width = 0;
    bool hidden = false;
};

constexpr int kMaxSpan = 1'000'000;

// Getters return these by reference for cells that have no storage, so they must outlive the
// calls.
const std::string kEmpty;
const std::vector<std::string> kNoItems;

}  // namespace

struct CellTable::Impl {
    std::string name;
    int maxCols = 0;
    int maxRows = 0;
    bool twoHeaders = false;
    Row upper;                // row -1000 when two header rows are on
    Row lower;                // row 0 (also -999 with two header rows)
    std::vector<Row> rows;    // data rows 1..; size may exceed maxRows (pool)
    std::vector<ColInfo> cols;  // 0..maxCols
    std::vector<CellSpan> spans;
    bool altOn = false;
    Color altOdd = kWhite, altEven = kWhite;
    int activeCol = 0, activeRow = 0;

    std::vector<Observer*> observers;
    // Depth of nested notify() calls. While it is above zero, removed observers are set to null
    // rather than erased.
    int notifying = 0;
    bool observersRemoved = false;

    // Canonical row id: -1000 for the upper header row, 0 for the lower (or
    // only) header row, 1..maxRows for data rows; kNoRow when out of range.
    static constexpr int kNoRow = -1;
    int canon(int row) const {
        if (row >= 0) return row <= maxRows ? row : kNoRow;
        // With one header row, -1000 means row 0 and -999 is out of range; with two, -1000 stays
        // itself and -999 means row 0.
        if (row == kHeaderRowUpper) return twoHeaders ? kHeaderRowUpper : 0;
        if (row == kHeaderRowLower && twoHeaders) return 0;
        return kNoRow;
    }
    // Takes canonical rows only. kNoRow must be ruled out first, as it would index outside `rows`.
    Row* rowOf(int canonRow) {
        if (canonRow == kHeaderRowUpper) return &upper;
        if (canonRow == 0) return &lower;
        return &rows[static_cast<size_t>(canonRow - 1)];
    }
    const Row* rowOf(int canonRow) const { return const_cast<Impl*>(this)->rowOf(canonRow); }

    const Cell* cellAt(int col, int row) const {
        if (col < 0 || col > maxCols) return nullptr;
        int r = canon(row);
        if (r == kNoRow) return nullptr;
        const Row* rw = rowOf(r);
        // A live row can be shorter than the table after columns were added; the missing cells
        // read as defaults, as do those of a stale row.
        if (!rw->live || static_cast<size_t>(col) >= rw->cells.size()) return nullptr;
        return &rw->cells[static_cast<size_t>(col)];
    }

    // The vector may still hold the content of a dropped row, so each cell is reset before the row
    // counts as live. Height and hidden state are not touched: they may have been set before the
    // first cell was written.
    static void revive(Row& rw, int ncols) {
        rw.cells.resize(static_cast<size_t>(ncols) + 1);
        for (Cell& c : rw.cells) c.reset();
        rw.live = true;
    }
    // Needs a column in 0..maxCols and a canonical row, as checked by writable(). A stale row is
    // revived whole; a live row that is too short is widened and keeps its cells. Widening may
    // move the cells, so pointers into the row taken earlier must not be used afterwards.
    Cell* cellForWrite(int col, int canonRow) {
        Row* rw = rowOf(canonRow);
        if (!rw->live) revive(*rw, maxCols);
        else if (rw->cells.size() <= static_cast<size_t>(col))
            rw->cells.resize(static_cast<size_t>(maxCols) + 1);
        return &rw->cells[static_cast<size_t>(col)];
    }
    // Canonical row or kNoRow; also checks the column.
    int writable(int col, int row) const {
        if (col < 0 || col > maxCols) return kNoRow;
        return canon(row);
    }

    // Row positions for ranges: -1 the upper header, 0 the lower header, 1.. data.
    int lowPos(int r) const {
        // The start of a range moves to the nearest row that exists: -1000 or less to the first
        // header row, other negative numbers to row 0.
        if (r <= kHeaderRowUpper) return twoHeaders ? -1 : 0;
        return r < 0 ? 0 : r;
    }
    int highPos(int r) const {
        if (r >= 0) return std::min(r, maxRows);
        int c = canon(r);
        // -2 lies below any start position, so forRange() visits nothing: rows -5 to -3 give a
        // start of 0 and an end of -2.
        if (c == kNoRow) return -2;  // a negative row that names no header row
        return c == kHeaderRowUpper ? -1 : 0;
    }
    // Calls fn once per existing row of the range, with its canonical number and the clamped
    // columns. Corners may come in either order; a range wholly outside the table gives no call.
    template <class F>
    void forRange(int c1, int r1, int c2, int r2, F fn) {
        if (c1 > c2) std::swap(c1, c2);
        if (r1 > r2) std::swap(r1, r2);
        c1 = std::max(c1, 0);
        c2 = std::min(c2, maxCols);
        if (c1 > c2) return;
        int p1 = lowPos(r1), p2 = highPos(r2);
        // Walks positions, not row numbers, to skip the gap between -1000 and 0: with two header
        // rows, rows -1000 to 2 run as positions -1, 0, 1, 2 and reach fn as -1000, 0, 1, 2.
        for (int p = p1; p <= p2; ++p) {
            int row = p < 0 ? kHeaderRowUpper : p;
            fn(row, c1, c2);
        }
    }

    // Callbacks may add or remove observers, so the loop goes by index and reads the size anew
    // each turn; an observer added meanwhile is reached too. Null slots are squeezed out only when
    // the outermost notification ends, since a nested one must not shift the indexes of the loop
    // around it. A callback must not destroy the table, whose data the loop still uses.
    template <class F>
    void notify(F fn) {
        ++notifying;
        for (size_t i = 0; i < observers.size(); ++i)
            if (observers[i]) fn(observers[i]);
        if (--notifying == 0 && observersRemoved) {
            observers.erase(std::remove(observers.begin(), observers.end(), nullptr), observers.end());
            observersRemoved = false;
        }
    }
    void cellsChanged(int c1, int r1, int c2, int r2) {
        notify([&](Observer* o) { o->cellsChanged(c1, r1, c2, r2); });
    }
    void structureChanged() {
        notify([](Observer* o) { o->structureChanged(); });
    }

    // Gives the cells of a block a back or fore colour. Cells that already
    // have it are left alone; views hear of the block's cells that changed
    // (their bounding box), and of nothing when none did.
    void setBlockColor(int c1, int r1, int c2, int r2, Color color, Color Cell::*value, bool Cell::*isSet) {
        bool any = false;
        int cLo = 0, cHi = 0, rLo = 0, rHi = 0;
        forRange(c1, r1, c2, r2, [&](int row, int a, int b) {
            for (int c = a; c <= b; ++c) {
                const Cell* old = cellAt(c, row);
                // A cell that was never given a colour is written even if the colour equals the
                // default, because its set flag has to change.
                if (old && old->*isSet && old->*value == color) continue;
                // This may revive or widen the row, so `old` is not used past this point.
                Cell* cell = cellForWrite(c, row);
                cell->*value = color;
                cell->*isSet = true;
                if (!any) {
                    cLo = cHi = c;
                    rLo = row;
                    any = true;
                }
                // Rows arrive in rising order, so the first and last changed rows bound the box,
                // but columns start over in each row and need min and max. If only column 5 of row
                // 2 and column 3 of row 4 change, columns 3 to 5 of rows 2 to 4 are reported.
                cLo = std::min(cLo, c);
                cHi = std::max(cHi, c);
                rHi = row;
            }
        });
        if (any) cellsChanged(cLo, rLo, cHi, rHi);
    }
};

CellTable::CellTable(std::string name, int maxCols, int maxRows) : d(new Impl) {
    d->name = std::move(name);
    d->maxCols = std::max(maxCols, 0);
    // Columns run from 0 to maxCols, hence one more entry than the count. `rows` needs no such
    // extra, because row 0 is kept in `lower`. Negative counts become 0, and rows hold no cells
    // until written.
    d->cols.resize(static_cast<size_t>(d->maxCols) + 1);
    d->maxRows = std::max(maxRows, 0);
    d->rows.resize(static_cast<size_t>(d->maxRows));
}

CellTable::~CellTable() {
    // Runs while the data still exists, so an observer may read the table or remove itself from
    // within the callback.
    d->notify([this](Observer* o) { o->tableDestroyed(this); });
    delete d;
}

const std::string& CellTable::name() const { return d->name; }

int CellTable::maxCols() const { return d->maxCols; }

void CellTable::setMaxCols(int n) {
    if (n < 0 || n == d->maxCols) return;
    if (n < d->maxCols) {
        // Cells beyond the new count go, so that growing again shows them empty.
        auto cut = [n](Row& rw) {
            if (rw.cells.size() > static_cast<size_t>(n) + 1) rw.cells.resize(static_cast<size_t>(n) + 1);
        };
        cut(d->upper);
        cut(d->lower);
        // Covers pooled rows beyond maxRows as well. When the table grows instead, rows are left
        // short and cellForWrite() widens them at the next write.
        for (Row& rw : d->rows) cut(rw);
    }
    d->maxCols = n;
    d->cols.resize(static_cast<size_t>(n) + 1);
    d->structureChanged();
}

int CellTable::maxRows() const { return d->maxRows; }

void CellTable::setMaxRows(int n) {
    if (n < 0 || n == d->maxRows) return;
    if (n < d->maxRows) {
        // Only marks the rows stale, so their cell buffers stay for reuse.
        for (int r = n; r < d->maxRows; ++r) d->rows[static_cast<size_t>(r)].live = false;
    } else {
        // `rows` never shrinks. Cut from 100 to 10 rows and regrown to 50, it still holds 100, and
        // the loop below gives rows 11 to 50 default height and visibility, which cutting had left
        // alone.
        if (d->rows.size() < static_cast<size_t>(n)) d->rows.resize(static_cast<size_t>(n));
        for (int r = d->maxRows; r < n; ++r) {
            Row& rw = d->rows[static_cast<size_t>(r)];
            rw.live = false;
            rw.height = 0;
            rw.hidden = false;
        }
    }
    d->maxRows = n;
    d->structureChanged();
}

void CellTable::setTwoHeaderRows(bool on) {
    if (on == d->twoHeaders) return;
    d->twoHeaders = on;
    if (!on) {
        // From here on -1000 names row 0, so the upper row's cells and the spans that start there
        // are dropped; switching two rows on again starts with an empty upper row. Row 0 keeps its
        // content in both directions.
        d->upper = Row{};
        d->spans.erase(std::remove_if(d->spans.begin(), d->spans.end(),
                                      [](const CellSpan& s) { return s.row == kHeaderRowUpper; }),
                       d->spans.end());
    }
    d->structureChanged();
}

bool CellTable::twoHeaderRows() const { return d->twoHeaders; }

// The reference is good only until the cell's text or its row's storage changes; copy the text to
// keep it.
const std::string& CellTable::text(int col, int row) const {
    const Cell* c = d->cellAt(col, row);
    return c ? c->text : kEmpty;
}

void CellTable::setText(int col, int row, std::string text) {
    int r = d->writable(col, row);
    if (r == Impl::kNoRow) return;
    const Cell* old = d->cellAt(col, r);
    // Text that stays the same causes no notice, and empty text for a cell without storage does
    // not create the row's cells.
    if (old ? old->text == text : text.empty()) return;
    d->cellForWrite(col, r)->text = std::move(text);
    d->cellsChanged(col, r, col, r);
}

Color CellTable::backColor(int col, int row) const {
    const Cell* c = d->cellAt(col, row);
    return c ? c->back : kWhite;
}

bool CellTable::hasBackColor(int col, int row) const {
    const Cell* c = d->cellAt(col, row);
    return c && c->backSet;
}

bool CellTable::hasForeColor(int col, int row) const {
    const Cell* c = d->cellAt(col, row);
    return c && c->foreSet;
}

void CellTable::setBackColor(int col, int row, Color c) {
    if (d->writable(col, row) == Impl::kNoRow) return;
    setBlockBackColor(col, row, col, row, c);
}

Color CellTable::foreColor(int col, int row) const {
    const Cell* c = d->cellAt(col, row);
    return c ? c->fore : kBlack;
}

void CellTable::setForeColor(int col, int row, Color c) {
    if (d->writable(col, row) == Impl::kNoRow) return;
    setBlockForeColor(col, row, col, row, c);
}

void CellTable::setBlockBackColor(int c1, int r1, int c2, int r2, Color color) {
    d->setBlockColor(c1, r1, c2, r2, color, &Cell::back, &Cell::backSet);
}

void CellTable::setBlockForeColor(int c1, int r1, int c2, int r2, Color color) {
    d->setBlockColor(c1, r1, c2, r2, color, &Cell::fore, &Cell::foreSet);
}

CellKind CellTable::kind(int col, int row) const {
    const Cell* c = d->cellAt(col, row);
    return c ? c->kind : CellKind::Static;
}

// Unlike setText() and the colour setters, this notifies even when the value is unchanged; the
// setters for items, alignment, font size and hint do the same.
void CellTable::setKind(int col, int row, CellKind k) {
    int r = d->writable(col, row);
    if (r == Impl::kNoRow) return;
    d->cellForWrite(col, r)->kind = k;
    d->cellsChanged(col, r, col, r);
}

const std::vector<std::string>& CellTable::dropDownItems(int col, int row) const {
    const Cell* c = d->cellAt(col, row);
    return c && c->extra ? c->extra->items : kNoItems;
}

void CellTable::setDropDownItems(int col, int row, std::vector<std::string> items) {
    int r = d->writable(col, row);
    if (r == Impl::kNoRow) return;
    d->cellForWrite(col, r)->ext().items = std::move(items);
    d->cellsChanged(col, r, col, r);
}

CellAlign CellTable::align(int col, int row) const {
    const Cell* c = d->cellAt(col, row);
    return c ? c->align : CellAlign::Default;
}

void CellTable::setAlign(int col, int row, CellAlign a) {
    int r = d->writable(col, row);
    if (r == Impl::kNoRow) return;
    d->cellForWrite(col, r)->align = a;
    d->cellsChanged(col, r, col, r);
}

double CellTable::fontSize(int col, int row) const {
    const Cell* c = d->cellAt(col, row);
    return c && c->extra ? c->extra->fontSize : 0;
}

void CellTable::setFontSize(int col, int row, double pt) {
    int r = d->writable(col, row);
    if (r == Impl::kNoRow) return;
    // 0 stands for no size of the cell's own, and isDefaultCell() tests for it, so negative sizes
    // are stored as 0.
    d->cellForWrite(col, r)->ext().fontSize = pt > 0 ? pt : 0;
    d->cellsChanged(col, r, col, r);
}

const std::string& CellTable::hint(int col, int row) const {
    const Cell* c = d->cellAt(col, row);
    return c && c->extra ? c->extra->hint : kEmpty;
}

void CellTable::setHint(int col, int row, std::string hint) {
    int r = d->writable(col, row);
    if (r == Impl::kNoRow) return;
    d->cellForWrite(col, r)->ext().hint = std::move(hint);
    d->cellsChanged(col, r, col, r);
}

// Clears text and, unless dataOnly is set, colours. Kind, alignment, items, hint and font size
// stay, so a cleared cell need not be a default cell.
void CellTable::clearRange(int c1, int r1, int c2, int r2, bool dataOnly) {
    bool any = false;
    int lo = 0, hi = 0;
    d->forRange(c1, r1, c2, r2, [&](int row, int a, int b) {
        Row* rw = d->rowOf(row);
        if (!rw->live) return;  // already all defaults
        // Cells past the end of a short row are defaults already, so the row is not widened for
        // them.
        for (int c = a; c <= b && static_cast<size_t>(c) < rw->cells.size(); ++c) {
            Cell& cell = rw->cells[static_cast<size_t>(c)];
            cell.text.clear();
            if (!dataOnly) cell.resetLooks();
        }
        if (!any) lo = row;
        hi = row;
        any = true;
    });
    // Reports the full clamped width from the first to the last live row, whether or not a cell
    // there held anything. The columns are ordered and clamped again because forRange() did so on
    // its own copies.
    if (any) d->cellsChanged(std::max(std::min(c1, c2), 0), lo, std::min(std::max(c1, c2), d->maxCols), hi);
}

void CellTable::addSpan(int col, int row, int cols, int rows) {
    int r = d->canon(row);
    if (col < 0 || col > d->maxCols || r == Impl::kNoRow || cols < 1 || rows < 1) return;
    // Header spans stay within the header rows: one from the upper row may
    // take in the lower one, one from the lower (or only) header row keeps to
    // it. Sizes are held to a bound that keeps the overlap arithmetic in range.
    if (r == kHeaderRowUpper) rows = std::min(rows, 2);
    if (r == 0) rows = 1;
    cols = std::min(cols, kMaxSpan);
    rows = std::min(rows, kMaxSpan);
    // Such a span joins nothing. Returning before the overlap test means that it does not remove
    // an existing span either.
    if (cols == 1 && rows == 1) return;
    // Spans never overlap: a new one replaces those it touches. Rows are
    // compared in display order, the upper header row counting as row -1.
    auto order = [](int canonRow) { return canonRow == kHeaderRowUpper ? -1 : canonRow; };
    int top = order(r);
    auto overlaps = [&](const CellSpan& s) {
        int sTop = order(s.row);
        // Both extents exclude their end: a new span of 2 rows from row 2 covers rows 2 and 3, so
        // an old one starting at row 4 does not touch it, since 4 < 4 fails.
        return sTop < top + rows && top < sTop + s.rows && s.col < col + cols && col < s.col + s.cols;
    };
    d->spans.erase(std::remove_if(d->spans.begin(), d->spans.end(), overlaps), d->spans.end());
    d->spans.push_back(CellSpan{col, r, cols, rows});
    d->structureChanged();
}

// Finds the span for any cell it covers, not only its first. Spans never overlap, so the first
// match is the only one. The pointer leads into the span list and must not be kept across a change
// of spans.
const CellSpan* CellTable::spanAt(int col, int row) const {
    int r = d->canon(row);
    if (r == Impl::kNoRow) return nullptr;
    auto order = [](int canonRow) { return canonRow == kHeaderRowUpper ? -1 : canonRow; };
    int o = order(r);
    for (const CellSpan& s : d->spans) {
        int sTop = order(s.row);
        if (o >= sTop && o < sTop + s.rows && col >= s.col && col < s.col + s.cols) return &s;
    }
    return nullptr;
}

const std::vector<CellSpan>& CellTable::spans() const { return d->spans; }

void CellTable::clearSpans() {
    if (d->spans.empty()) return;
    d->spans.clear();
    d->structureChanged();
}

int CellTable::colWidth(int col) const {
    // 0 is the answer for a column outside the table and for one whose width was never set.
    return col >= 0 && col <= d->maxCols ? d->cols[static_cast<size_t>(col)].width : 0;
}

void CellTable::setColWidth(int col, int px) {
    if (col < 0 || col > d->maxCols) return;
    d->cols[static_cast<size_t>(col)].width = std::max(px, 0);
    d->structureChanged();
}

bool CellTable::colHidden(int col) const {
    return col >= 0 && col <= d->maxCols && d->cols[static_cast<size_t>(col)].hidden;
}

void CellTable::setColHidden(int col, bool hidden) {
    if (col < 0 || col > d->maxCols) return;
    d->cols[static_cast<size_t>(col)].hidden = hidden;
    d->structureChanged();
}

int CellTable::rowHeight(int row) const {
    int r = d->canon(row);
    // Height and hidden state do not depend on `live`, so a row without cells can have them too.
    return r == Impl::kNoRow ? 0 : d->rowOf(r)->height;
}

void CellTable::setRowHeight(int row, int px) {
    int r = d->canon(row);
    if (r == Impl::kNoRow) return;
    d->rowOf(r)->height = std::max(px, 0);
    d->structureChanged();
}

bool CellTable::rowHidden(int row) const {
    int r = d->canon(row);
    return r != Impl::kNoRow && d->rowOf(r)->hidden;
}

void CellTable::setRowHidden(int row, bool hidden) {
    int r = d->canon(row);
    if (r == Impl::kNoRow) return;
    d->rowOf(r)->hidden = hidden;
    d->structureChanged();
}

void CellTable::setAltRowColors(bool on, Color odd, Color even) {
    d->altOn = on;
    d->altOdd = odd;
    d->altEven = even;
    d->structureChanged();
}

bool CellTable::altRowColors() const { return d->altOn; }

Color CellTable::altRowColor(int row) const {
    // Header rows stay out of the alternation; data row 1 takes the odd colour. The row is not
    // checked against maxRows.
    if (!d->altOn || row < 1) return kWhite;
    return row % 2 == 1 ? d->altOdd : d->altEven;
}

Color CellTable::altRowColorOdd() const { return d->altOdd; }
Color CellTable::altRowColorEven() const { return d->altEven; }

void CellTable::setActiveCell(int col, int row) {
    int r = d->canon(row);
    d->activeCol = col;
    // The column, and a row that names none in the table, are kept as given, so readers of the
    // active cell must expect a position outside the table.
    d->activeRow = r == Impl::kNoRow ? row : r;
    // The position is read anew for each observer: if one moves the active cell in its callback,
    // those after it get the newer position.
    d->notify([&](Observer* o) { o->activeCellChanged(d->activeCol, d->activeRow); });
}

int CellTable::activeCol() const { return d->activeCol; }
int CellTable::activeRow() const { return d->activeRow; }

bool CellTable::isDefaultCell(int col, int row) const {
    const Cell* c = d->cellAt(col, row);
    if (!c) return true;
    // The contents of `extra` are tested, not its presence, because setting an empty hint creates
    // it without making the cell differ from a default one.
    return c->text.empty() && !c->backSet && !c->foreSet && c->kind == CellKind::Static &&
           c->align == CellAlign::Default &&
           (!c->extra || (c->extra->items.empty() && c->extra->hint.empty() && c->extra->fontSize == 0));
}

// Returns content, looks, spans and sizes of rows and columns to defaults. The row and column
// counts, the header mode, the active cell and the observers stay; cells are only marked stale, so
// their memory is reused.
void CellTable::resetAll() {
    auto wipe = [](Row& rw) {
        rw.live = false;
        rw.height = 0;
        rw.hidden = false;
    };
    wipe(d->upper);
    wipe(d->lower);
    for (Row& rw : d->rows) wipe(rw);
    for (ColInfo& c : d->cols) c = ColInfo{};
    d->spans.clear();
    d->altOn = false;
    d->altOdd = d->altEven = kWhite;
    d->structureChanged();
}

void CellTable::addObserver(Observer* o) {
    // Null and repeated registrations are ignored, so an observer gets each notice once and a
    // single removal is enough.
    if (o && std::find(d->observers.begin(), d->observers.end(), o) == d->observers.end())
        d->observers.push_back(o);
}

void CellTable::removeObserver(Observer* o) {
    auto it = std::find(d->observers.begin(), d->observers.end(), o);
    if (it == d->observers.end()) return;
    // Erasing now would move later observers down one slot, and the running loop would skip one.
    if (d->notifying) {
        *it = nullptr;  // compacted once the running notification ends
        d->observersRemoved = true;
    } else {
        d->observers.erase(it);
    }
}

}  // namespace zq
