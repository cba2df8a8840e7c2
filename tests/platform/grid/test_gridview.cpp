#include "GridView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QFontMetrics>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// Leaks inside the system's own libraries (fonts, X, Qt platform plugins),
// not ours; the same list as tests/lsan.supp, built in because the test's
// environment may not carry LSAN_OPTIONS.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libX11\nleak:libxcb\nleak:libQt6Gui\nleak:libQt6XcbQpa\n"
           "leak:libdbus\nleak:libglib\nleak:libgobject\nleak:libEGL\nleak:libGLX\n";
}

using zq::CellKind;
using zq::CellTable;
using zq::GridView;

namespace {

class GridViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!QApplication::instance()) {
            static int argc = 1;
            static char name[] = "test_gridview";
            static char* argv[] = {name, nullptr};
            app = new QApplication(argc, argv);
        }
    }
    void SetUp() override {
        table = std::make_unique<CellTable>("sprdTest", 6, 20);
        view = std::make_unique<GridView>(table.get());
        view->resize(700, 500);
        view->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        view.reset();
        table.reset();
    }
    QTableView* tv() const { return view->tableView(); }
    // A click where the view draws the cell; the point is in the view widget.
    void clickAt(QPoint p, Qt::MouseButton b = Qt::LeftButton) {
        QWidget* target = view->childAt(p);
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, b, {}, target->mapFrom(view.get(), p));
        QApplication::processEvents();
    }

    static QApplication* app;
    std::unique_ptr<CellTable> table;
    std::unique_ptr<GridView> view;
};

QApplication* GridViewTest::app = nullptr;

// Counts the paint events a widget gets.
struct PaintCounter : QObject {
    explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++count;
        return false;
    }
    int count = 0;
};

// Text pixels (dark) of a header box and where they lie.
struct Ink {
    int left = INT_MAX, right = INT_MIN, top = INT_MAX, bottom = INT_MIN;
    bool any() const { return left <= right; }
    double cx() const { return (left + right) / 2.0; }
    double cy() const { return (top + bottom) / 2.0; }
};
Ink inkIn(const QImage& img, QRect r) {
    Ink k;
    r = r.adjusted(3, 3, -3, -3);
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(img.pixel(x, y)) < 90) {
                k.left = std::min(k.left, x), k.right = std::max(k.right, x);
                k.top = std::min(k.top, y), k.bottom = std::max(k.bottom, y);
            }
    return k;
}
int channelDiff(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}
// Whether a vertical line is drawn at x over the rows y1..y2: the pixels
// there differ from those a few pixels to the left, where the box is plain.
bool verticalLineAt(const QImage& img, int x, int y1, int y2) {
    for (int y = y1; y <= y2; ++y)
        if (channelDiff(img.pixel(x, y), img.pixel(x - 6, y)) > 24) return true;
    return false;
}
// Whether a horizontal line is drawn at y over x1..x2: the pixels there are
// darker than those three pixels above and below.
bool horizontalLineAt(const QImage& img, int y, int x1, int x2) {
    for (int x = x1; x <= x2; ++x) {
        int g = qGray(img.pixel(x, y));
        if (qGray(img.pixel(x, y - 3)) - g > 24 && qGray(img.pixel(x, y + 3)) - g > 24) return true;
    }
    return false;
}
void saveArtefact(const QImage& img, const char* name) {
    // Kept beside the test binary for a look when a check fails.
    img.save(QString::fromLatin1(name));
}


TEST_F(GridViewTest, ClickOnCellReportsColumnAndRow) {
    QSignalSpy clicks(view.get(), &GridView::click);
    struct Case {
        int col, row;
    };
    for (Case c : {Case{1, 1}, Case{3, 2}, Case{6, 5}, Case{0, 4}}) {
        QRect r = view->cellRect(c.col, c.row);
        ASSERT_FALSE(r.isEmpty()) << c.col << "," << c.row;
        clickAt(r.center());
        ASSERT_FALSE(clicks.isEmpty()) << c.col << "," << c.row;
        QList<QVariant> args = clicks.takeLast();
        EXPECT_EQ(args.at(0).toInt(), c.col);
        EXPECT_EQ(args.at(1).toInt(), c.row);
    }
}

TEST_F(GridViewTest, HeaderClickGivesRowZeroOrLess) {
    QSignalSpy clicks(view.get(), &GridView::click);
    clickAt(view->cellRect(2, 0).center());
    ASSERT_EQ(clicks.size(), 1);
    EXPECT_EQ(clicks.at(0).at(0).toInt(), 2);
    EXPECT_EQ(clicks.at(0).at(1).toInt(), 0);

    // Two header rows: the upper one reports -1000, the lower one -999.
    table->setTwoHeaderRows(true);
    table->setText(1, CellTable::kHeaderRowUpper, "Scale Y1");
    table->addSpan(1, CellTable::kHeaderRowUpper, 2, 1);
    view->refreshNow();
    QApplication::processEvents();
    QRect upper = view->cellRect(2, CellTable::kHeaderRowUpper);
    QRect lower = view->cellRect(2, CellTable::kHeaderRowLower);
    ASSERT_LT(upper.bottom(), lower.top());
    // Away from the column boundary in the middle of the merge, which
    // still resizes the columns.
    clickAt(upper.center() + QPoint(upper.width() / 4, 0));
    clickAt(lower.center());
    ASSERT_EQ(clicks.size(), 3);
    EXPECT_EQ(clicks.at(1).at(1).toInt(), CellTable::kHeaderRowUpper);
    EXPECT_EQ(clicks.at(2).at(1).toInt(), CellTable::kHeaderRowLower);
    for (const auto& c : clicks) EXPECT_LE(c.at(1).toInt(), 0);
}

TEST_F(GridViewTest, ButtonCellReportsButtonClickAndRightClickReportsPosition) {
    table->setKind(4, 3, CellKind::Button);
    table->setText(4, 3, "RUN");
    view->refreshNow();
    QSignalSpy buttons(view.get(), &GridView::buttonClicked);
    QSignalSpy rights(view.get(), &GridView::rightClick);
    clickAt(view->cellRect(4, 3).center());
    clickAt(view->cellRect(3, 3).center());  // a static cell: no button click
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons.at(0).at(0).toInt(), 4);
    EXPECT_EQ(buttons.at(0).at(1).toInt(), 3);
    EXPECT_FALSE(buttons.at(0).at(2).toBool());  // released: the button is up again

    QPoint p = view->cellRect(2, 5).center();
    clickAt(p, Qt::RightButton);
    ASSERT_EQ(rights.size(), 1);
    EXPECT_EQ(rights.at(0).at(0).toInt(), 1);
    EXPECT_EQ(rights.at(0).at(1).toInt(), 2);
    EXPECT_EQ(rights.at(0).at(2).toInt(), 5);
    EXPECT_EQ(rights.at(0).at(3).toInt(), p.x());
    EXPECT_EQ(rights.at(0).at(4).toInt(), p.y());
}

TEST_F(GridViewTest, DropDownOffersItsListOnly) {
    table->setKind(1, 2, CellKind::DropDown);
    table->setDropDownItems(1, 2, {"O", "X"});
    table->setText(1, 2, "X");
    view->refreshNow();
    clickAt(view->cellRect(1, 2).center());
    auto* box = tv()->viewport()->findChild<QComboBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isEditable());
    EXPECT_EQ(box->lineEdit(), nullptr);
    EXPECT_EQ(box->count(), 2);
    EXPECT_EQ(box->currentText(), "X");
    // Typed keys choose among the items at most; "yes" or "O " never reach the cell.
    QTest::keyClicks(box, "yes ");
    QTest::keyClick(box, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(table->text(1, 2) == "O" || table->text(1, 2) == "X") << table->text(1, 2);

    // Choosing an item writes it.
    clickAt(view->cellRect(1, 2).center());
    box = tv()->viewport()->findChild<QComboBox*>();
    ASSERT_NE(box, nullptr);
    box->setCurrentIndex(0);
    emit box->activated(0);
    QApplication::processEvents();
    EXPECT_EQ(table->text(1, 2), "O");

    // A cell text that is no item stays when the list closes without a choice.
    table->setText(1, 2, "O ");
    view->refreshNow();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the last editor goes
    ASSERT_EQ(tv()->viewport()->findChild<QComboBox*>(), nullptr);
    clickAt(view->cellRect(1, 2).center());
    box = tv()->viewport()->findChild<QComboBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->currentIndex(), -1);
    tv()->setFocus();
    clickAt(view->cellRect(3, 5).center());
    QApplication::processEvents();
    EXPECT_EQ(table->text(1, 2), "O ");
}

// The header of the parameter map: seven register blocks of two columns,
// block titles merged in the upper row, first register numbers merged in the
// lower row, the corner merged over both rows.
TEST_F(GridViewTest, ParameterMapHeaderMergesDrawOneCentredTextPerBlock) {
    const int up = CellTable::kHeaderRowUpper, low = CellTable::kHeaderRowLower;
    table = std::make_unique<CellTable>("sprdMap", 14, 51);
    table->setTwoHeaderRows(true);
    const char* titles[] = {"PROCESS", "CONTROL", "IS", "SV / AT/ PID", "ALM / UO", "RET / COM / RSP", "OUT / IN"};
    for (int b = 0; b < 7; ++b) {
        table->setText(2 * b + 1, up, titles[b]);
        table->addSpan(2 * b + 1, up, 2, 1);
        table->setText(2 * b + 1, low, std::to_string(100 * b));
        table->addSpan(2 * b + 1, low, 2, 1);
        table->setColWidth(2 * b + 1, 70);
        table->setColWidth(2 * b + 2, 60);
    }
    table->addSpan(0, up, 1, 2);
    table->setText(0, up, "No");
    table->setColWidth(0, 40);
    view->setTable(table.get());
    view->resize(1000, 400);
    QApplication::processEvents();
    QImage img = view->grab().toImage();
    saveArtefact(img, "gridheader_parammap.png");

    for (int b = 0; b < 7; ++b) {
        int c = 2 * b + 1;
        for (int row : {up, low}) {
            QRect r = view->cellRect(c, row);
            SCOPED_TRACE(std::string("block ") + std::to_string(b) + (row == up ? " upper" : " lower"));
            ASSERT_EQ(r.width(), 130);
            EXPECT_EQ(view->cellRect(c + 1, row), r);  // both columns give the merged cell
            Ink ink = inkIn(img, r);
            ASSERT_TRUE(ink.any());
            EXPECT_NEAR(ink.cx(), r.x() + (r.width() - 1) / 2.0, 2.5);  // centred across the span
            EXPECT_NEAR(ink.cy(), r.y() + (r.height() - 1) / 2.0, 2.5);
            // One text, not one per column.
            QString text = QString::fromStdString(table->text(c, row));
            EXPECT_LE(ink.right - ink.left, QFontMetrics(tv()->horizontalHeader()->font()).horizontalAdvance(text));
            // No line between the two columns, above and below the text;
            // the line at the block's right edge is there.
            int inner = r.x() + 70;
            EXPECT_FALSE(verticalLineAt(img, inner, r.top() + 2, ink.top - 2));
            EXPECT_FALSE(verticalLineAt(img, inner - 1, r.top() + 2, ink.top - 2));
            EXPECT_FALSE(verticalLineAt(img, inner, ink.bottom + 2, r.bottom() - 3));
            EXPECT_TRUE(verticalLineAt(img, r.right(), r.top() + 2, r.bottom() - 3) ||
                        verticalLineAt(img, r.right() + 1, r.top() + 2, r.bottom() - 3));
        }
        EXPECT_LT(view->cellRect(c, up).bottom(), view->cellRect(c, low).top());
    }
    // The corner is one cell over both rows, its text in the middle.
    QRect corner = view->cellRect(0, up);
    EXPECT_EQ(view->cellRect(0, low), corner);
    EXPECT_EQ(corner.height(), view->cellRect(1, up).height() + view->cellRect(1, low).height());
    Ink ink = inkIn(img, corner);
    ASSERT_TRUE(ink.any());
    EXPECT_NEAR(ink.cy(), corner.y() + (corner.height() - 1) / 2.0, 2.5);
}

// The header of the multi control grid: columns 0..4 merged over both rows,
// group titles merged in the upper row over single column titles below.
TEST_F(GridViewTest, MergeOverBothHeaderRowsIsOneCellAndReportsItsFirstCell) {
    const int up = CellTable::kHeaderRowUpper, low = CellTable::kHeaderRowLower;
    table->setMaxCols(9);
    table->setTwoHeaderRows(true);
    const char* both[] = {"M No", "COMM", "PV", "SV", "MV"};
    for (int c = 0; c <= 4; ++c) {
        table->setText(c, up, both[c]);
        table->addSpan(c, up, 1, 2);
        table->setColWidth(c, 60);
    }
    table->setText(5, up, "CONTROL");
    table->addSpan(5, up, 5, 1);
    const char* lower[] = {"RUN/HOLD", "RST", "FIX", "STEP", "AUTO/MAN"};
    for (int c = 5; c <= 9; ++c) {
        table->setText(c, low, lower[c - 5]);
        table->setColWidth(c, 80);
    }
    view->resize(900, 300);
    view->refreshNow();
    QApplication::processEvents();
    QImage img = view->grab().toImage();
    saveArtefact(img, "gridheader_multi.png");

    QRect comm = view->cellRect(1, up);
    EXPECT_EQ(view->cellRect(1, low), comm);
    QRect split = view->cellRect(6, up);
    EXPECT_EQ(comm.top(), split.top());
    EXPECT_EQ(comm.bottom(), view->cellRect(6, low).bottom());
    for (int c = 0; c <= 4; ++c) {
        QRect r = view->cellRect(c, up);
        SCOPED_TRACE(both[c]);
        Ink ink = inkIn(img, r);
        ASSERT_TRUE(ink.any());
        EXPECT_NEAR(ink.cy(), r.y() + (r.height() - 1) / 2.0, 2.5);
        EXPECT_NEAR(ink.cx(), r.x() + (r.width() - 1) / 2.0, 2.5);
        // No line between the rows beside the text.
        int mid = view->cellRect(6, up).bottom();
        for (int y : {mid, mid + 1}) EXPECT_FALSE(horizontalLineAt(img, y, r.left() + 3, ink.left - 3)) << y;
    }
    // The unmerged lower cells still have the line between the rows.
    QRect run = view->cellRect(6, up);
    EXPECT_TRUE(horizontalLineAt(img, run.bottom(), run.left() + 3, run.right() - 3) ||
                horizontalLineAt(img, run.bottom() + 1, run.left() + 3, run.right() - 3));

    QSignalSpy clicks(view.get(), &GridView::click);
    struct Case {
        QPoint at;
        int col, row;
    };
    QRect corner = view->cellRect(0, up);
    QRect control = view->cellRect(5, up);
    for (Case c : {Case{QPoint(comm.center().x(), comm.bottom() - 3), 1, up},
                   Case{QPoint(corner.center().x(), corner.bottom() - 3), 0, up},
                   Case{QPoint(control.right() - 5, control.center().y()), 5, up},
                   Case{view->cellRect(7, low).center(), 7, low}}) {
        clickAt(c.at);
        ASSERT_FALSE(clicks.isEmpty());
        EXPECT_EQ(clicks.last().at(0).toInt(), c.col);
        EXPECT_EQ(clicks.last().at(1).toInt(), c.row);
    }
}

// Without the corner merge the corner shows both header rows' texts.
TEST_F(GridViewTest, CornerShowsBothHeaderRowsUnlessMerged) {
    const int up = CellTable::kHeaderRowUpper, low = CellTable::kHeaderRowLower;
    table->setTwoHeaderRows(true);
    table->setText(0, up, "A");
    table->setText(0, low, "B");
    table->setColWidth(0, 50);
    view->refreshNow();
    QApplication::processEvents();
    QRect top = view->cellRect(0, up), bottom = view->cellRect(0, low);
    ASSERT_LT(top.bottom(), bottom.top());
    QImage img = view->grab().toImage();
    EXPECT_TRUE(inkIn(img, top).any());
    EXPECT_TRUE(inkIn(img, bottom).any());
    QSignalSpy clicks(view.get(), &GridView::click);
    clickAt(bottom.center());
    ASSERT_EQ(clicks.size(), 1);
    EXPECT_EQ(clicks.at(0).at(1).toInt(), low);
}

TEST_F(GridViewTest, ViewShowsTableChangesCoalesced) {
    auto* model = tv()->model();
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    for (int c = 1; c <= 6; ++c)
        for (int r = 1; r <= 20; ++r) table->setText(c, r, std::to_string(c * 100 + r));
    table->setBackColor(2, 3, 65280);
    table->setForeColor(2, 3, 0x000000FF);
    table->setText(3, 0, "Head");
    table->setText(0, 7, "7");
    table->setHint(4, 4, "힌트");
    EXPECT_EQ(changed.size(), 0);  // nothing until the event loop turns
    PaintCounter paints(tv()->viewport());
    for (int k = 0; k < 3; ++k) QApplication::processEvents();
    // One repaint for the burst; each changed data cell is reported once, on its own.
    EXPECT_EQ(paints.count, 1);
    EXPECT_EQ(changed.size(), 6 * 20 + 2);
    for (const QList<QVariant>& args : changed)
        EXPECT_EQ(args.at(0).value<QModelIndex>(), args.at(1).value<QModelIndex>());
    EXPECT_EQ(model->data(model->index(2, 1)).toString(), "203");
    EXPECT_EQ(model->data(model->index(2, 1), Qt::BackgroundRole).value<QBrush>().color(), QColor(0, 255, 0));
    EXPECT_EQ(model->data(model->index(2, 1), Qt::ForegroundRole).value<QBrush>().color(), QColor(255, 0, 0));
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), "Head");
    EXPECT_EQ(model->headerData(6, Qt::Vertical).toString(), "7");
    EXPECT_EQ(model->data(model->index(3, 3), Qt::ToolTipRole).toString(), QString::fromUtf8("힌트"));
}

TEST_F(GridViewTest, LayoutFollowsTheTable) {
    table->setColHidden(2, true);
    table->setColWidth(3, 123);
    table->setRowHidden(4, true);
    table->setRowHeight(5, 41);
    table->addSpan(1, 6, 2, 3);
    table->setAltRowColors(true, 0x00C0FFC0, zq::kWhite);
    table->setMaxRows(30);
    QApplication::processEvents();
    auto* model = tv()->model();
    EXPECT_EQ(model->rowCount(), 30);
    EXPECT_TRUE(tv()->isColumnHidden(1));
    EXPECT_EQ(tv()->columnWidth(2), 123);
    EXPECT_TRUE(tv()->isRowHidden(3));
    EXPECT_EQ(tv()->rowHeight(4), 41);
    EXPECT_EQ(tv()->rowSpan(5, 0), 3);
    EXPECT_EQ(tv()->columnSpan(5, 0), 2);
    EXPECT_EQ(model->data(model->index(0, 0), Qt::BackgroundRole).value<QBrush>().color(), QColor(192, 255, 192));
    EXPECT_EQ(model->data(model->index(1, 0), Qt::BackgroundRole).value<QBrush>().color(), QColor(255, 255, 255));
    table->setMaxRows(0);
    QApplication::processEvents();
    EXPECT_EQ(model->rowCount(), 0);
}

TEST_F(GridViewTest, ActiveCellIsScrolledIntoView) {
    table->setMaxRows(500);
    QApplication::processEvents();
    table->setText(0, 480, "SEND");
    table->setActiveCell(0, 480);
    QApplication::processEvents();
    QRect r = view->cellRect(1, 480);
    EXPECT_FALSE(r.isEmpty());
    EXPECT_TRUE(tv()->viewport()->rect().contains(tv()->visualRect(tv()->model()->index(479, 0))));
    EXPECT_EQ(tv()->currentIndex().row(), 479);
}

TEST_F(GridViewTest, HiddenViewCatchesUpWhenShown) {
    view->hide();
    table->setMaxRows(3);
    table->setText(2, 3, "later");
    QApplication::processEvents();
    view->show();
    QApplication::processEvents();
    auto* model = tv()->model();
    EXPECT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->data(model->index(2, 1)).toString(), "later");
}

TEST_F(GridViewTest, TableDestroyedFirstLeavesAnEmptyView) {
    table->setText(1, 1, "x");
    table.reset();
    QApplication::processEvents();
    EXPECT_EQ(view->table(), nullptr);
    EXPECT_EQ(tv()->model()->rowCount(), 0);
}

}  // namespace

TEST_F(GridViewTest, CellsWrittenAsTheyAreRepaintNothingAndChangesRepaintTheirCellsOnly) {
    // A refresh pass of a monitoring grid: every cell is written every time.
    auto pass = [&](int changedRow) {
        for (int r = 1; r <= 20; ++r)
            for (int c = 1; c <= 6; ++c) {
                table->setText(c, r, r == changedRow && c == 2 ? "new" : std::to_string(c * 100 + r));
                table->setBackColor(c, r, changedRow > 0 && c == 5 && r == 10 ? 0x000000FF : zq::kWhite);
                table->setForeColor(c, r, zq::kBlack);
            }
    };
    pass(0);
    for (int k = 0; k < 3; ++k) QApplication::processEvents();
    const std::uint64_t before = view->paintedCells();
    ASSERT_GT(before, 0u);  // the view draws through the counted path

    pass(0);  // the same texts and colours again
    for (int k = 0; k < 3; ++k) QApplication::processEvents();
    EXPECT_EQ(view->paintedCells(), before);

    pass(3);  // one text in row 3 and one colour in row 10
    for (int k = 0; k < 3; ++k) QApplication::processEvents();
    EXPECT_EQ(view->paintedCells() - before, 2u);
    EXPECT_EQ(tv()->model()->data(tv()->model()->index(2, 1)).toString(), "new");
}

TEST_F(GridViewTest, ManyChangedCellsAreReportedAsOneBlock) {
    CellTable big("big", 100, 60);
    GridView v(&big);
    v.resize(400, 300);
    v.show();
    QApplication::processEvents();
    QSignalSpy changed(v.tableView()->model(), &QAbstractItemModel::dataChanged);
    for (int r = 1; r <= 60; ++r)
        for (int c = 1; c <= 100; ++c) big.setText(c, r, "x");
    QApplication::processEvents();
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), 0);
    EXPECT_EQ(changed.at(0).at(1).value<QModelIndex>().row(), 59);
    EXPECT_EQ(changed.at(0).at(1).value<QModelIndex>().column(), 99);
}
