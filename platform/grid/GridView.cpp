/*
 * Shows a CellTable in a QTableView and reports clicks back in table coordinates. GridModel
 * observes the table, collects its change reports and passes them to Qt in one flush, which also
 * has GridView bring spans, sizes and hidden sections into line. Table cells count from 1 and the
 * headers lie at column 0 and at rows 0 or below, so Qt's 0-based indexes are shifted by one at
 * the border. Left clicks end in onCellClicked, right clicks come from the event filter, and edits
 * pass through GridDelegate and the model into the table. A hidden view keeps its changes pending
 * until a direct flush, such as on show.
 */
#include "GridView.h"

#include <QAbstractButton>
#include <QAbstractTableModel>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

namespace zq {

namespace {

// The low byte is red and the third byte blue, the reverse of QRgb: 0x00FF8000 gives red 0, green
// 128, blue 255.
QColor toQColor(Color c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

QString qs(const std::string& s) { return QString::fromStdString(s); }

Qt::Alignment toQt(CellAlign a) {
    switch (a) {
    case CellAlign::Left: return Qt::AlignLeft | Qt::AlignVCenter;
    case CellAlign::Center: return Qt::AlignCenter;
    case CellAlign::Right: return Qt::AlignRight | Qt::AlignVCenter;
    case CellAlign::Default: break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// Cells c1..c2 x r1..r2 that changed.
struct DirtyBlock {
    // Table coordinates with both ends included. Rows or columns of 0 and below are header cells,
    // which flush() clips away before it makes model indexes.
    int c1, r1, c2, r2;
};

// The header row a header merge reports: its first row, as the table's
// header rows are addressed (-1000 / -999, or 0 with one header row).
int headerRowOf(const CellTable& t, const CellSpan& s) {
    // A merge over both header rows starts in the upper one and so reports the upper row, even
    // when the lower half was hit.
    if (s.row == CellTable::kHeaderRowUpper) return s.row;
    return t.twoHeaderRows() ? CellTable::kHeaderRowLower : 0;
}

}  // namespace

// Model rows 0.. are table rows 1..; model columns 0.. are table columns 1..
class GridModel : public QAbstractTableModel, public CellTable::Observer {
public:
    // The zero-interval, single-shot timer fires once control is back in the event loop, so a run
    // of table writes in one handler ends in one flush.
    explicit GridModel(GridView* view) : QAbstractTableModel(view), view_(view) {
        flush_.setSingleShot(true);
        flush_.setInterval(0);
        QObject::connect(&flush_, &QTimer::timeout, [this] { flush(); });
    }
    // Takes the model off the table's observer list. When GridView is the one being destroyed it
    // has already set the table to null, and the equality test in setTable() returns before view_
    // is touched.
    ~GridModel() override { setTable(nullptr); }

    CellTable* table() const { return t_; }

    // Swaps the observed table inside one model reset, so Qt drops its old indexes together with
    // the old counts. Pending cell changes belong to the former table and are discarded.
    // structureDirty_ is set although the counts already match, because the next flush must still
    // apply the new table's widths, heights and spans.
    void setTable(CellTable* t) {
        if (t == t_) return;
        beginResetModel();
        if (t_) t_->removeObserver(this);
        t_ = t;
        if (t_) t_->addObserver(this);
        rows_ = t_ ? t_->maxRows() : 0;
        cols_ = t_ ? t_->maxCols() : 0;
        endResetModel();
        dirty_ = false;
        structureDirty_ = true;
        schedule();
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : cols_; }

    QVariant data(const QModelIndex& idx, int role) const override {
        if (!t_ || !idx.isValid()) return {};
        return cellData(idx.column() + 1, idx.row() + 1, role);
    }

    // Takes table coordinates, so headerData() can ask for the hints of row 0 and column 0 here
    // too. t_ must not be null; data() and headerData() check it first.
    QVariant cellData(int col, int row, int role) const {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole: {
            const std::string& s = t_->text(col, row);
            return s.empty() ? QVariant() : QVariant(qs(s));
        }
        case Qt::BackgroundRole:
            // A cell's own colour wins over the alternating row colour, and white is the last
            // resort. A brush comes back in each case, and GridDelegate::paint relies on that when
            // it fills the cell behind a button or drop-down.
            if (t_->hasBackColor(col, row)) return QBrush(toQColor(t_->backColor(col, row)));
            if (t_->altRowColors() && row >= 1) return QBrush(toQColor(t_->altRowColor(row)));
            return QBrush(toQColor(kWhite));
        case Qt::ForegroundRole: return QBrush(toQColor(t_->foreColor(col, row)));
        case Qt::TextAlignmentRole: return QVariant::fromValue(toQt(t_->align(col, row)));
        case Qt::FontRole: {
            double pt = t_->fontSize(col, row);
            // A size of 0 or less means none is set; the empty result lets the view's own font
            // apply.
            if (pt <= 0) return {};
            QFont f = view_->font();
            f.setPointSizeF(pt);
            return f;
        }
        case Qt::ToolTipRole: {
            const std::string& h = t_->hint(col, row);
            return h.empty() ? QVariant() : QVariant(qs(h));
        }
        default: return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (!t_) return {};
        if (o == Qt::Horizontal) {
            if (role == Qt::DisplayRole) return qs(t_->text(section + 1, 0));
            if (role == Qt::ToolTipRole) return cellData(section + 1, 0, role);
            return {};
        }
        if (role == Qt::DisplayRole) return qs(t_->text(0, section + 1));
        if (role == Qt::ToolTipRole) return cellData(0, section + 1, role);
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex& idx) const override {
        if (!t_ || !idx.isValid()) return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        CellKind k = t_->kind(idx.column() + 1, idx.row() + 1);
        if (k == CellKind::DropDown || k == CellKind::Edit) f |= Qt::ItemIsEditable;
        return f;
    }

    // Writes to the table and emits no dataChanged itself. The repaint is left to the table's
    // report through cellsChanged(), the same path as for a change made by the program.
    bool setData(const QModelIndex& idx, const QVariant& v, int role) override {
        if (!t_ || !idx.isValid() || role != Qt::EditRole) return false;
        t_->setText(idx.column() + 1, idx.row() + 1, v.toString().toStdString());
        return true;
    }

    // CellTable::Observer: collect, apply later. The changed blocks are kept
    // one by one (a block written again is not kept twice), so that a pass
    // that changes a few cells here and there repaints those cells only.
    void cellsChanged(int c1, int r1, int c2, int r2) override {
        // The first change after a flush starts a new bounding box and empties the list. This also
        // drops blocks left over from a structural flush, which resets dirty_ but not blocks_.
        if (!dirty_) {
            dc1_ = c1, dr1_ = r1, dc2_ = c2, dr2_ = r2;
            dirty_ = true;
            blocks_.clear();
            blockCells_ = 0;
        } else {
            dc1_ = std::min(dc1_, c1), dr1_ = std::min(dr1_, r1);
            dc2_ = std::max(dc2_, c2), dr2_ = std::max(dr2_, r2);
        }
        // The limit is tested before the block is added, so the block that passes it is still
        // stored. With 4000 cells listed, a block of 200 brings the count to 4200; later blocks
        // then widen just the bounding box, and flush() uses that box.
        if (blockCells_ <= kMaxBlockCells) {
            const DirtyBlock b{c1, r1, c2, r2};
            // The new block is compared with the latest one alone: A, A is kept as one entry, but
            // A, B, A as three.
            if (blocks_.empty() || !sameBlock(blocks_.back(), b)) {
                blocks_.push_back(b);
                // Widened before the multiplication, since a block of 50000 by 50000 cells exceeds
                // the range of int.
                blockCells_ += static_cast<long long>(c2 - c1 + 1) * (r2 - r1 + 1);
            }
        }
        schedule();
    }
    void structureChanged() override {
        structureDirty_ = true;
        schedule();
    }
    void activeCellChanged(int col, int row) override {
        activeCol_ = col, activeRow_ = row;
        activeDirty_ = true;
        schedule();
    }
    // The table is going away, so it is not called any more, not even to remove the observer. With
    // t_ null, a flush still waiting on the timer returns at once.
    void tableDestroyed(CellTable*) override {
        beginResetModel();
        t_ = nullptr;
        rows_ = cols_ = 0;
        endResetModel();
        dirty_ = structureDirty_ = activeDirty_ = false;
    }

    // Brings Qt up to date in a fixed order: structure or cells first, then the active cell, which
    // may lie in a row that was only just added. A structural change redraws all cells, so it
    // swallows pending cell changes. Stopping the timer keeps a direct call from being followed by
    // a second, idle flush.
    void flush() {
        flush_.stop();
        if (!t_) return;
        if (structureDirty_) {
            structureDirty_ = dirty_ = false;
            if (t_->maxCols() == cols_) {
                // Rows added or dropped only: keep the header sections and
                // the scroll position, redraw everything.
                int n = t_->maxRows();
                // The difference in rows is taken off or put on at the end, wherever the table
                // really changed: going from 5 rows to 3 removes model rows 3 and 4. The
                // dataChanged over the whole model then corrects the contents of the rows that
                // stayed.
                if (n < rows_) {
                    beginRemoveRows({}, n, rows_ - 1);
                    rows_ = n;
                    endRemoveRows();
                } else if (n > rows_) {
                    beginInsertRows({}, rows_, n - 1);
                    rows_ = n;
                    endInsertRows();
                }
                if (rows_ > 0 && cols_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, cols_ - 1));
                emit headerDataChanged(Qt::Horizontal, 0, std::max(cols_ - 1, 0));
                emit headerDataChanged(Qt::Vertical, 0, std::max(rows_ - 1, 0));
            } else {
                beginResetModel();
                rows_ = t_->maxRows();
                cols_ = t_->maxCols();
                endResetModel();
            }
            // Comes after the counts are updated, because applyLayout() clips spans and loops over
            // sections by the model's counts.
            view_->applyLayout();
        } else if (dirty_) {
            dirty_ = false;
            // A box that reaches row 0 or below, or column 0, touches a header. The header is then
            // reported over its full length, not section by section.
            if (dr1_ <= 0) emit headerDataChanged(Qt::Horizontal, 0, std::max(cols_ - 1, 0));
            if (dc1_ <= 0) emit headerDataChanged(Qt::Vertical, 0, std::max(rows_ - 1, 0));
            if (blockCells_ <= kMaxBlockCells) {
                // Cell by cell: the view repaints a changed cell alone, but
                // the whole viewport for a range of several.
                for (const DirtyBlock& b : blocks_) {
                    // Clips to the data cells and shifts to 0-based. Table rows 0..3 become model
                    // rows 0..2; a block lying wholly in the header rows ends at -1 and its loop
                    // does not run.
                    int r1 = std::max(b.r1, 1) - 1, r2 = std::min(b.r2, rows_) - 1;
                    int c1 = std::max(b.c1, 1) - 1, c2 = std::min(b.c2, cols_) - 1;
                    for (int r = r1; r <= r2; ++r)
                        for (int c = c1; c <= c2; ++c) emit dataChanged(index(r, c), index(r, c));
                }
            } else {
                // The box may span many unchanged cells between two distant changes; one wide
                // signal is still cheaper than thousands of single ones.
                int r1 = std::max(dr1_, 1) - 1, r2 = std::min(dr2_, rows_) - 1;
                int c1 = std::max(dc1_, 1) - 1, c2 = std::min(dc2_, cols_) - 1;
                if (r1 <= r2 && c1 <= c2) emit dataChanged(index(r1, c1), index(r2, c2));
            }
            blocks_.clear();
            blockCells_ = 0;
        }
        if (activeDirty_) {
            activeDirty_ = false;
            view_->applyActiveCell(activeCol_, activeRow_);
        }
    }

private:
    // Up to this many changed cells are reported one by one.
    static constexpr long long kMaxBlockCells = 4096;
    static bool sameBlock(const DirtyBlock& a, const DirtyBlock& b) {
        return a.c1 == b.c1 && a.r1 == b.r1 && a.c2 == b.c2 && a.r2 == b.r2;
    }

    // Starts the timer at most once per batch. The dirty flags are set by the callers beforehand,
    // so nothing is lost when the timer stays off.
    void schedule() {
        // A hidden view catches up when it is shown (GridView::showEvent).
        if (!flush_.isActive() && view_->isVisible()) flush_.start();
    }

    GridView* view_;
    CellTable* t_ = nullptr;
    // Changed only inside a model reset or an insert or remove notice, as Qt requires. Between a
    // table change and the flush they may lag behind the table's own counts.
    int rows_ = 0, cols_ = 0;  // what the Qt side currently knows
    QTimer flush_;
    bool dirty_ = false, structureDirty_ = false, activeDirty_ = false;
    // Bounding box of the changes since the last flush, in table coordinates; meaningful only
    // while dirty_ is set.
    int dc1_ = 0, dr1_ = 0, dc2_ = 0, dr2_ = 0;
    // The changed blocks since the last flush, while they hold few enough cells.
    std::vector<DirtyBlock> blocks_;
    // Sum of the listed blocks' sizes. Overlapping blocks count twice and header cells are
    // included, so it is an upper bound for the signals sent.
    long long blockCells_ = 0;
    int activeCol_ = 0, activeRow_ = 0;
};

// Horizontal header: one row, or two. Header merges (a span in the upper
// row, one over both rows, one across columns of the lower row) are drawn
// as one box with the text of their first cell.
class GridHeader : public QHeaderView {
public:
    // A QHeaderView made by hand is not clickable, unlike the one QTableView creates for itself;
    // without this sectionClicked would not be emitted.
    GridHeader(GridView* view, QWidget* parent) : QHeaderView(Qt::Horizontal, parent), view_(view) {
        setSectionsClickable(true);
        setHighlightSections(false);
    }

    bool two() const {
        CellTable* t = view_->table();
        return t && t->twoHeaderRows();
    }
    int fixedHeight = 0;  // from the table's row 0 height; 0 = natural

    QSize sizeHint() const override {
        QSize s = QHeaderView::sizeHint();
        // The height is meant per header row: 24 with two header rows gives a header of 48.
        int one = fixedHeight > 0 ? fixedHeight : s.height();
        s.setHeight(two() ? 2 * one : one);
        return s;
    }

    // Header row hit by a y position in a header of height h.
    static int rowAt(int y, int h, bool two) {
        // Both results are table row numbers, not the -1 and 0 that rowsExtent() takes. Static, so
        // that the corner button can be split with its own height.
        if (!two) return 0;
        return y < h / 2 ? CellTable::kHeaderRowUpper : CellTable::kHeaderRowLower;
    }
    int rowAt(int y) const { return rowAt(y, height(), two()); }

    // The y extent of header rows from..to, in display order (-1 upper, 0
    // lower), in a header of height h.
    static std::pair<int, int> rowsExtent(int from, int to, int h, bool two) {
        if (!two) return {0, h};
        // With h = 41 the upper row gets 0..20 and the lower 20..41, the odd pixel going to the
        // lower one. A merge over both, from -1 to 0, gets 0..41.
        int half = h / 2;
        return {from < 0 ? 0 : half, to < 0 ? half : h};
    }

    // The header merge over (col, row), or null; only spans of the header rows.
    const CellSpan* headerSpan(int col, int row) const {
        CellTable* t = view_->table();
        if (!t) return nullptr;
        const CellSpan* s = t->spanAt(col, row);
        return s && s->row <= 0 ? s : nullptr;
    }

    // Where a span's part over the columns 1.. is drawn (empty when none of
    // its columns is on screen).
    QRect spanRect(const CellSpan& s) const {
        // The extremes stay as they are when all of the merge's columns are hidden, and the test
        // x1 >= x2 then yields the empty rectangle. A merge that begins in column 0 is measured
        // from column 1, as the corner is a separate widget.
        int x1 = INT_MAX, x2 = INT_MIN;
        int last = std::min(s.col + s.cols - 1, count());
        for (int c = std::max(s.col, 1); c <= last; ++c) {
            if (isSectionHidden(c - 1)) continue;
            x1 = std::min(x1, sectionViewportPosition(c - 1));
            x2 = std::max(x2, sectionViewportPosition(c - 1) + sectionSize(c - 1));
        }
        if (x1 >= x2) return {};
        // Translates the table's row number into display order, so that top + rows - 1 works: an
        // upper merge of two rows runs from -1 to 0.
        int top = s.row == CellTable::kHeaderRowUpper ? -1 : 0;
        auto [y1, y2] = rowsExtent(top, top + s.rows - 1, height(), two());
        return QRect(x1, y1, x2 - x1, y2 - y1);
    }

    QRect sectionRect(int logical, int row) const {
        if (const CellSpan* s = headerSpan(logical + 1, row)) return spanRect(*s);
        int o = row == CellTable::kHeaderRowUpper ? -1 : 0;
        auto [y1, y2] = rowsExtent(o, o, height(), two());
        return QRect(sectionViewportPosition(logical), y1, sectionSize(logical), y2 - y1);
    }

protected:
    bool anyHeaderSpan() const {
        CellTable* t = view_->table();
        if (!t) return false;
        for (const CellSpan& s : t->spans())
            if (s.row <= 0) return true;
        return false;
    }

    // Each section draws its cells that no merge covers; the merges are
    // drawn over them in paintEvent.
    void paintSection(QPainter* painter, const QRect& rect, int logical) const override {
        CellTable* t = view_->table();
        // With one header row and no merges Qt's own painting will do. Otherwise the section is
        // drawn here box by box, since Qt knows neither a second row nor merges.
        if (!t || (!two() && !anyHeaderSpan())) {
            QHeaderView::paintSection(painter, rect, logical);
            return;
        }
        int col = logical + 1;
        for (int row : two() ? std::vector<int>{CellTable::kHeaderRowUpper, 0} : std::vector<int>{0}) {
            int o = row == CellTable::kHeaderRowUpper ? -1 : 0;
            auto [y1, y2] = rowsExtent(o, o, rect.height(), two());
            QRect box(rect.x(), rect.y() + y1, rect.width(), y2 - y1);
            if (headerSpan(col, row)) {
                // Keep the merge's background under it until it is drawn.
                painter->fillRect(box, palette().button());
                continue;
            }
            paintBox(painter, box, qs(t->text(col, row)), logical);
        }
    }

    void paintEvent(QPaintEvent* e) override {
        QHeaderView::paintEvent(e);
        CellTable* t = view_->table();
        if (!t || count() == 0) return;
        // The base class has finished painting the sections by now, so its painter is closed and
        // the merges land on top of them.
        QPainter painter(viewport());
        for (const CellSpan& s : t->spans()) {
            // Skips merges of data cells and those lying wholly in the corner column, such as
            // column 0 with one column, which the corner button draws.
            if (s.row > 0 || s.col + s.cols - 1 < 1) continue;
            QRect r = spanRect(s);
            if (r.isEmpty() || !r.intersects(e->rect())) continue;
            // A merge that starts in the corner column shows its text there.
            QString text = s.col >= 1 ? qs(t->text(s.col, s.row)) : QString();
            paintBox(&painter, r, text, std::max(s.col, 1) - 1);
        }
    }

private:
    // Draws one header cell through the style, for single cells and merges alike. The style may
    // alter the painter, hence the save and restore around it.
    void paintBox(QPainter* painter, const QRect& rect, const QString& text, int logical) const {
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = rect;
        opt.section = logical;
        opt.text = text;
        opt.textAlignment = Qt::AlignCenter;
        opt.position = QStyleOptionHeader::Middle;
        painter->save();
        style()->drawControl(QStyle::CE_Header, &opt, painter, this);
        painter->restore();
    }

    GridView* view_;
};

// Draws button and drop-down cells and edits drop-down cells with a combo
// box that offers the cell's list only: nothing typed reaches the cell.
class GridDelegate : public QStyledItemDelegate {
public:
    GridDelegate(GridView* view) : QStyledItemDelegate(view), view_(view) {}

    // Set and cleared by GridView::eventFilter. It is only compared with other indexes, so a plain
    // QModelIndex is enough.
    QModelIndex pressed;  // a button cell held down
    // Counts the calls of paint(), not distinct cells. Mutable because paint() is const.
    mutable std::uint64_t painted = 0;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& idx) const override {
        ++painted;
        CellTable* t = view_->table();
        CellKind k = t ? t->kind(idx.column() + 1, idx.row() + 1) : CellKind::Static;
        if (k == CellKind::Static || k == CellKind::Edit) {
            QStyledItemDelegate::paint(painter, option, idx);
            return;
        }
        QWidget* w = view_->tableView();
        QStyle* style = w->style();
        // The style draws just the control, so the cell's background has to be laid down first.
        // The button is inset by one pixel and leaves a rim of it visible.
        painter->fillRect(option.rect, idx.data(Qt::BackgroundRole).value<QBrush>());
        QString text = idx.data(Qt::DisplayRole).toString();
        QColor fore = idx.data(Qt::ForegroundRole).value<QBrush>().color();
        if (k == CellKind::Button) {
            QStyleOptionButton b;
            b.rect = option.rect.adjusted(1, 1, -1, -1);
            b.text = text;
            b.state = QStyle::State_Enabled | (idx == pressed ? QStyle::State_Sunken : QStyle::State_Raised);
            b.palette = option.palette;
            b.palette.setColor(QPalette::ButtonText, fore);
            QVariant font = idx.data(Qt::FontRole);
            painter->save();
            if (font.isValid()) painter->setFont(font.value<QFont>());
            style->drawControl(QStyle::CE_PushButton, &b, painter, w);
            painter->restore();
            return;
        }
        QStyleOptionComboBox c;
        c.rect = option.rect;
        c.currentText = text;
        c.editable = false;
        c.frame = true;
        c.state = QStyle::State_Enabled;
        c.palette = option.palette;
        // Styles differ in which of the two palette roles they use for the label, so both carry
        // the cell's text colour.
        c.palette.setColor(QPalette::Text, fore);
        c.palette.setColor(QPalette::ButtonText, fore);
        // Two calls are needed: the complex control draws the frame and arrow, the label control
        // the current text.
        style->drawComplexControl(QStyle::CC_ComboBox, &c, painter, w);
        style->drawControl(QStyle::CE_ComboBoxLabel, &c, painter, w);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& idx) const override {
        CellTable* t = view_->table();
        if (!t || t->kind(idx.column() + 1, idx.row() + 1) != CellKind::DropDown)
            return QStyledItemDelegate::createEditor(parent, option, idx);
        auto* box = new QComboBox(parent);
        box->setEditable(false);
        for (const std::string& item : t->dropDownItems(idx.column() + 1, idx.row() + 1)) box->addItem(qs(item));
        // The method is const but the signals are not, hence the cast. commitData makes the view
        // call setModelData(), so it has to come before closeEditor. The signal activated is sent
        // for a user's choice, not for setCurrentIndex(), so filling the editor commits nothing.
        auto* self = const_cast<GridDelegate*>(this);
        // A chosen item goes into the cell at once.
        QObject::connect(box, &QComboBox::activated, box, [self, box] {
            emit self->commitData(box);
            emit self->closeEditor(box);
        });
        return box;
    }

    void setEditorData(QWidget* editor, const QModelIndex& idx) const override {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            // A cell text that is no item shows no item chosen.
            box->setCurrentIndex(box->findText(idx.data(Qt::EditRole).toString(), Qt::MatchExactly));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, idx);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& idx) const override {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            // Only an item of the list is written; closing with none chosen
            // keeps the cell's text.
            if (box->currentIndex() >= 0) model->setData(idx, box->currentText(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, idx);
    }

private:
    GridView* view_;
};

struct GridView::Private {
    QTableView* view = nullptr;
    GridModel* model = nullptr;
    GridHeader* header = nullptr;
    GridDelegate* delegate = nullptr;
    QAbstractButton* corner = nullptr;
    // sectionClicked names only the column, so the event filter notes the header row at the press
    // and the click handler reads it here.
    int headerPressRow = 0;
    std::vector<CellSpan> spans;  // as last given to the table view
};

// Builds the view, header, model and delegate first and attaches the table last, because
// setTable() flushes at once and applyLayout() needs all of them. The model and the delegate are
// children of this object, not of the table view.
GridView::GridView(CellTable* table, QWidget* parent) : QWidget(parent), p(new Private) {
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    p->view = new QTableView(this);
    lay->addWidget(p->view);
    p->header = new GridHeader(this, p->view);
    p->view->setHorizontalHeader(p->header);
    p->model = new GridModel(this);
    p->view->setModel(p->model);
    p->delegate = new GridDelegate(this);
    p->view->setItemDelegate(p->delegate);
    // The user cannot select with the mouse or keys; setSelection() works on the selection model
    // directly, which this mode does not restrict.
    p->view->setSelectionMode(QAbstractItemView::NoSelection);
    p->view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                             QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    p->view->setWordWrap(false);
    p->view->verticalHeader()->setSectionsClickable(true);
    p->view->verticalHeader()->setHighlightSections(false);
    p->view->verticalHeader()->setDefaultAlignment(Qt::AlignCenter);

    connect(p->view, &QTableView::clicked, this, [this](const QModelIndex& idx) {
        onCellClicked(idx.column() + 1, idx.row() + 1);
    });
    connect(p->header, &QHeaderView::sectionClicked, this, [this](int logical) {
        // A click in a header merge reports the merge's first cell.
        int col = logical + 1, row = p->headerPressRow;
        // With a merge over columns 2 to 4 of the upper row, a click in column 3 reports column 2
        // and the upper row.
        if (const CellSpan* s = p->header->headerSpan(col, row)) {
            col = s->col;
            // Here the name table is the constructor's parameter, so the method needs this->.
            // Asking at click time also follows a later setTable().
            row = headerRowOf(*this->table(), *s);
        }
        onCellClicked(col, row);
    });
    connect(p->view->verticalHeader(), &QHeaderView::sectionClicked, this, [this](int logical) { onCellClicked(0, logical + 1); });

    // Mouse events of a scroll area go to its viewport, so the filters sit there and not on the
    // table view or the headers.
    p->view->viewport()->installEventFilter(this);
    p->header->viewport()->installEventFilter(this);
    p->view->verticalHeader()->viewport()->installEventFilter(this);
    // The corner button shows the corner cell's text and reports clicks on it.
    p->corner = p->view->findChild<QAbstractButton*>();
    if (p->corner) {
        p->corner->installEventFilter(this);
        p->view->setCornerButtonEnabled(true);
    }

    setTable(table);
}

GridView::~GridView() {
    // Must come first: it takes the model off the table while this object is still whole. From
    // then on table() is null, so the event filter lets mouse events pass while the view is torn
    // down. p is deleted after the view because those callbacks still read it.
    p->model->setTable(nullptr);
    // The table view and its headers call back into this object; they go first.
    delete p->view;
    delete p;
    p = nullptr;
}

CellTable* GridView::table() const { return p->model->table(); }

// The flush follows at once, so layout and counts are right on return even if the widget is
// hidden. With a null table the model is empty and the flush does nothing.
void GridView::setTable(CellTable* table) {
    p->model->setTable(table);
    p->model->flush();
}

// Applies pending changes without waiting for the timer, also while the view is hidden.
void GridView::refreshNow() { p->model->flush(); }

void GridView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Changes reported while hidden started no timer, so they are applied here.
    p->model->flush();
}

QTableView* GridView::tableView() const { return p->view; }

std::uint64_t GridView::paintedCells() const { return p->delegate->painted; }

// Carries the table's spans, sizes and hidden sections over to the Qt view. Called from
// GridModel::flush() after the model's counts are updated; those counts, not the table's, bound
// the loops.
void GridView::applyLayout() {
    CellTable* t = table();
    if (!t) return;
    QTableView* v = p->view;
    int rows = p->model->rowCount(), cols = p->model->columnCount();
    // Only what differs from what the view shows is set: a row appended to a
    // wide log must not re-lay out every column.
    std::vector<CellSpan> spans;
    for (const CellSpan& s : t->spans()) {
        if (s.row < 1 || s.col < 1 || s.row > rows || s.col > cols) continue;
        // Cuts a merge off at the table's edge: one starting at row 4 with 5 rows, in a table of
        // 6, keeps 3. Whatever shrinks to a single cell is dropped, as it is no span for Qt.
        int nr = std::min(s.rows, rows - s.row + 1), nc = std::min(s.cols, cols - s.col + 1);
        if (nr * nc > 1) spans.push_back(CellSpan{s.col, s.row, nc, nr});
    }
    auto sameSpan = [](const CellSpan& a, const CellSpan& b) {
        return a.col == b.col && a.row == b.row && a.cols == b.cols && a.rows == b.rows;
    };
    // The comparison covers order and number too, so any difference clears and sets all spans
    // again.
    if (!std::equal(spans.begin(), spans.end(), p->spans.begin(), p->spans.end(), sameSpan)) {
        v->clearSpans();
        // setSpan() takes row before column, whereas CellSpan is filled with the column first.
        for (const CellSpan& s : spans) v->setSpan(s.row - 1, s.col - 1, s.rows, s.cols);
        p->spans = std::move(spans);
    }
    QHeaderView* hh = v->horizontalHeader();
    for (int c = 1; c <= cols; ++c) {
        bool hidden = t->colHidden(c);
        // Visibility goes first: a hidden section reports width 0, so its width can be compared
        // only once it is shown. A width that differs from the table's, such as one dragged with
        // the mouse, is set back by this pass.
        if (v->isColumnHidden(c - 1) != hidden) v->setColumnHidden(c - 1, hidden);
        int w = t->colWidth(c);
        if (w <= 0) w = hh->defaultSectionSize();
        if (!hidden && v->columnWidth(c - 1) != w) v->setColumnWidth(c - 1, w);
    }
    QHeaderView* vh = v->verticalHeader();
    for (int r = 1; r <= rows; ++r) {
        bool hidden = t->rowHidden(r);
        if (v->isRowHidden(r - 1) != hidden) v->setRowHidden(r - 1, hidden);
        int h = t->rowHeight(r);
        if (h <= 0) h = vh->defaultSectionSize();
        if (!hidden && v->rowHeight(r - 1) != h) v->setRowHeight(r - 1, h);
    }
    // Equal values mean a mismatch, as one side says shown and the other hidden. isVisibleTo()
    // gives the header's own state even while the window is not on screen, where isVisible() would
    // be false.
    if (vh->isVisibleTo(v) == t->colHidden(0)) vh->setVisible(!t->colHidden(0));
    int w0 = t->colWidth(0);
    if (w0 > 0 && vh->width() != w0) vh->setFixedWidth(w0);
    // A fixed width sets both the minimum and the maximum; a maximum below QWIDGETSIZE_MAX shows
    // that one is still in force and has to be released.
    if (w0 <= 0 && vh->maximumWidth() != QWIDGETSIZE_MAX) {
        vh->setMinimumWidth(0);
        vh->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    if (hh->isVisibleTo(v) == t->rowHidden(0)) hh->setVisible(!t->rowHidden(0));
    // Has to be set before sizeHint() is asked, which builds the header's height from it.
    p->header->fixedHeight = t->rowHeight(0);
    int hh0 = p->header->sizeHint().height();
    if (hh->height() != hh0 || hh->minimumHeight() != hh0) hh->setFixedHeight(hh0);
    // Merges or the number of header rows can change without any size changing, so the header and
    // the corner are repainted in any case.
    hh->viewport()->update();
    if (p->corner) p->corner->update();
}

void GridView::applyActiveCell(int col, int row) {
    int rows = p->model->rowCount(), cols = p->model->columnCount();
    // Header rows cannot be current. The test for no columns also protects std::clamp, whose upper
    // bound must not be below its lower one.
    if (row < 1 || row > rows || cols == 0) return;
    QModelIndex idx = p->model->index(row - 1, std::clamp(col, 1, cols) - 1);
    // NoUpdate moves the current cell and leaves the selection alone.
    p->view->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::NoUpdate);
    p->view->scrollTo(idx);
    // Column 0 has no model index, so the first column stands in for it and the view is scrolled
    // fully to the left.
    if (col <= 0) p->view->horizontalScrollBar()->setValue(0);
}

void GridView::setSelection(int c1, int r1, int c2, int r2) {
    int rows = p->model->rowCount(), cols = p->model->columnCount();
    c1 = std::max(std::min(c1, c2), 1);
    c2 = std::min(std::max(c1, c2), cols);
    r1 = std::max(std::min(r1, r2), 1);
    r2 = std::min(std::max(r1, r2), rows);
    p->view->selectionModel()->clearSelection();
    // Nothing lies within the table, for instance when it has no rows; the old selection is gone
    // by then.
    if (c1 > c2 || r1 > r2) return;
    QItemSelection sel(p->model->index(r1 - 1, c1 - 1), p->model->index(r2 - 1, c2 - 1));
    p->view->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
}

void GridView::clearSelection() { p->view->selectionModel()->clearSelection(); }

// Gives the rectangle in this widget's coordinates. Cells, row headers, column headers and the
// corner live in four different widgets, so each case measures in its own widget and maps the
// result.
QRect GridView::cellRect(int col, int row) const {
    CellTable* t = table();
    if (!t) return {};
    QTableView* v = p->view;
    if (row > 0 && col > 0) {
        QRect r = v->visualRect(p->model->index(row - 1, col - 1));
        // A cell outside the model has an invalid index, for which visualRect() is empty.
        if (r.isEmpty()) return {};
        return QRect(v->viewport()->mapTo(this, r.topLeft()), r.size());
    }
    if (row > 0 && col == 0) {
        QHeaderView* vh = v->verticalHeader();
        QRect r(0, vh->sectionViewportPosition(row - 1), vh->width(), vh->sectionSize(row - 1));
        return QRect(vh->viewport()->mapTo(this, r.topLeft()), r.size());
    }
    if (col > 0 && col <= p->model->columnCount()) {
        QRect r = p->header->sectionRect(col - 1, row);
        return QRect(p->header->viewport()->mapTo(this, r.topLeft()), r.size());
    }
    if (col == 0 && p->corner) {
        QRect r(p->corner->mapTo(this, QPoint(0, 0)), p->corner->size());
        const CellSpan* s = t->twoHeaderRows() ? t->spanAt(0, CellTable::kHeaderRowUpper) : nullptr;
        // One header row, or a corner merged over both, takes the whole button. Otherwise it is
        // halved as it is painted: 41 pixels give 20 for the upper part and 21 for the lower.
        if (!t->twoHeaderRows() || (s && s->rows == 2)) return r;
        int h = r.height() / 2;
        return row == CellTable::kHeaderRowUpper ? QRect(r.x(), r.y(), r.width(), h)
                                                 : QRect(r.x(), r.y() + h, r.width(), r.height() - h);
    }
    return {};
}

// Common end of left clicks from cells, headers and corner. The click signal goes out first, and
// its receiver may change the table or attach another one.
void GridView::onCellClicked(int col, int row) {
    CellTable* t = table();
    if (!t) return;
    emit click(col, row);
    // If the receiver of click has attached another table, t is no longer used. The kind is read
    // after the signal, so a change the receiver made to the cell already counts.
    if (row >= 1 && col >= 1 && table() == t) {
        CellKind k = t->kind(col, row);
        // A button cell is a push button: one event per click, after the
        // release, when the button is up again.
        if (k == CellKind::Button) emit buttonClicked(col, row, false);
        // A drop-down opens on a single click, as a combo box does.
        else if (k == CellKind::DropDown) p->view->edit(p->model->index(row - 1, col - 1));
    }
}

// The event must be a mouse event, as it is cast unchecked. The first argument of the signal is
// the number of clicks; the position is mapped from the source widget to this one.
void GridView::emitRightClick(QEvent* event, QWidget* source, int col, int row) {
    auto* me = static_cast<QMouseEvent*>(event);
    QPoint pt = source->mapTo(this, me->position().toPoint());
    emit rightClick(event->type() == QEvent::MouseButtonDblClick ? 2 : 1, col, row, pt.x(), pt.y());
}

// Paints the corner, reports right clicks and keeps the pressed states. Corner painting and corner
// mouse events are consumed; for the headers and the cells it returns false, so Qt handles the
// event as usual.
bool GridView::eventFilter(QObject* watched, QEvent* event) {
    QEvent::Type type = event->type();
    bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
                 type == QEvent::MouseButtonRelease;
    CellTable* t = table();
    if (p->corner && watched == p->corner) {
        if (type == QEvent::Paint && t) {
            // Drawn as header boxes holding the corner cell's texts: one box,
            // or two when the table has two header rows that are not merged.
            QPainter painter(p->corner);
            QRect all = p->corner->rect();
            auto box = [&](const QRect& r, const std::string& text) {
                QStyleOptionHeader opt;
                opt.initFrom(p->corner);
                opt.rect = r;
                opt.position = QStyleOptionHeader::OnlyOneSection;
                opt.orientation = Qt::Horizontal;
                opt.text = qs(text);
                opt.textAlignment = Qt::AlignCenter;
                p->corner->style()->drawControl(QStyle::CE_Header, &opt, &painter, p->corner);
            };
            const CellSpan* s = t->twoHeaderRows() ? t->spanAt(0, CellTable::kHeaderRowUpper) : nullptr;
            if (!t->twoHeaderRows()) {
                box(all, t->text(0, 0));
            } else if (s && s->rows == 2) {
                box(all, t->text(0, CellTable::kHeaderRowUpper));
            } else {
                int h = all.height() / 2;
                box(QRect(0, 0, all.width(), h), t->text(0, CellTable::kHeaderRowUpper));
                box(QRect(0, h, all.width(), all.height() - h), t->text(0, 0));
            }
            return true;
        }
        if (mouse && t) {
            auto* me = static_cast<QMouseEvent*>(event);
            // The button's height is split by the same rule as the header's, so both halves match
            // the header rows beside them.
            int row = GridHeader::rowAt(me->position().toPoint().y(), p->corner->height(), t->twoHeaderRows());
            if (const CellSpan* s = t->spanAt(0, row); s && s->row <= 0) row = headerRowOf(*t, *s);
            if (me->button() == Qt::RightButton && type != QEvent::MouseButtonRelease)
                emitRightClick(event, p->corner, 0, row);
            else if (me->button() == Qt::LeftButton && type == QEvent::MouseButtonRelease)
                onCellClicked(0, row);
            return true;  // no select-all
        }
        return false;
    }
    if (!mouse || !t) return false;
    auto* me = static_cast<QMouseEvent*>(event);
    QPoint pos = me->position().toPoint();
    QTableView* v = p->view;
    if (watched == p->header->viewport()) {
        int logical = p->header->logicalIndexAt(pos);
        // Noted at the press, before the header's sectionClicked arrives on release.
        if (type == QEvent::MouseButtonPress) p->headerPressRow = p->header->rowAt(pos.y());
        // The index is -1 right of the last section, where there is no cell to report. Leaving out
        // the release makes a right click count once, at the press.
        if (me->button() == Qt::RightButton && type != QEvent::MouseButtonRelease && logical >= 0) {
            int col = logical + 1, row = p->header->rowAt(pos.y());
            if (const CellSpan* s = p->header->headerSpan(col, row)) {
                col = s->col;
                row = headerRowOf(*t, *s);
            }
            emitRightClick(event, p->header->viewport(), col, row);
        }
        return false;
    }
    if (watched == v->verticalHeader()->viewport()) {
        int logical = v->verticalHeader()->logicalIndexAt(pos);
        if (me->button() == Qt::RightButton && type != QEvent::MouseButtonRelease && logical >= 0)
            emitRightClick(event, v->verticalHeader()->viewport(), 0, logical + 1);
        return false;
    }
    if (watched == v->viewport()) {
        QModelIndex idx = v->indexAt(pos);
        if (me->button() == Qt::RightButton && type != QEvent::MouseButtonRelease && idx.isValid())
            emitRightClick(event, v->viewport(), idx.column() + 1, idx.row() + 1);
        if (me->button() == Qt::LeftButton) {
            bool isButton = idx.isValid() && t->kind(idx.column() + 1, idx.row() + 1) == CellKind::Button;
            QModelIndex old = p->delegate->pressed;
            // The press of a double click counts as a press too, so the button goes down both
            // times. A release, or a press on another kind of cell, clears the index.
            p->delegate->pressed = type == QEvent::MouseButtonRelease || !isButton ? QModelIndex() : QModelIndex(idx);
            // Repaints only on a real change of state, so clicks on ordinary cells do not redraw
            // the viewport.
            if (old != p->delegate->pressed) v->viewport()->update();
        }
    }
    return false;
}

}  // namespace zq
