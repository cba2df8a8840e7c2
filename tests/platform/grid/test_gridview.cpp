#include "GridView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <memory>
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
    clickAt(upper.center());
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

    QPoint p = view->cellRect(2, 5).center();
    clickAt(p, Qt::RightButton);
    ASSERT_EQ(rights.size(), 1);
    EXPECT_EQ(rights.at(0).at(0).toInt(), 1);
    EXPECT_EQ(rights.at(0).at(1).toInt(), 2);
    EXPECT_EQ(rights.at(0).at(2).toInt(), 5);
    EXPECT_EQ(rights.at(0).at(3).toInt(), p.x());
    EXPECT_EQ(rights.at(0).at(4).toInt(), p.y());
}

TEST_F(GridViewTest, DropDownTypedTextGoesIntoTheTable) {
    table->setKind(1, 2, CellKind::DropDown);
    table->setDropDownItems(1, 2, {"O", "X"});
    table->setText(1, 2, "X");
    view->refreshNow();
    clickAt(view->cellRect(1, 2).center());
    auto* box = tv()->viewport()->findChild<QComboBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isEditable());
    EXPECT_EQ(box->count(), 2);
    EXPECT_EQ(box->currentText(), "X");
    box->lineEdit()->selectAll();
    box->lineEdit()->insert(QString::fromUtf8("설명 "));  // input-method text
    QTest::keyClicks(box->lineEdit(), "typed");
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(table->text(1, 2), "설명 typed");

    // Choosing an item writes it too.
    clickAt(view->cellRect(1, 2).center());
    box = tv()->viewport()->findChild<QComboBox*>();
    ASSERT_NE(box, nullptr);
    box->setCurrentIndex(0);
    emit box->activated(0);
    QApplication::processEvents();
    EXPECT_EQ(table->text(1, 2), "O");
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
    QApplication::processEvents();
    EXPECT_EQ(changed.size(), 1);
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
