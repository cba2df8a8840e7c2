// The multi-meter windows as widgets on the virtual clock: the multi control
// grid (header, refresh, button cells, clicks that open the dialogs), the
// start-pattern and target-SV dialogs (loader, write lists, refusals), the
// tiles (layout, refresh, colours and their file), and the grid's writes
// reaching the right meter of the simulator through the main window's link.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "GridPixels.h"
#include "GridView.h"
#include "MainWindowFixture.h"
#include "frmZQ540_Multi.h"
#include "frmZQ540_MultiLogic.h"
#include "frmZQ540_Multi_PTN.h"
#include "frmZQ540_Multi_SV.h"
#include "frmZQ540_TMon.h"

namespace zqtest {
namespace {

using zq::CellTable;
namespace MonCol = zq::MonCol;
namespace MultiCol = zq::MultiCol;

class MultiTest : public MainWindowTest {
protected:
    // A module with meters 1, 2, 3, all connected; rows 1 and 2 polled (DP-P
    // 1), row 3 only holding its address.
    void makeModule() {
        mod = std::make_unique<zq::mdlZQ540>();
        mod->BuildMeterList({1, 2, 3});
        mod->gMeterConn.assign(3, true);
        for (int r = 1; r <= 2; ++r) {
            for (int c = 2; c <= 29; ++c) mon().setText(c, r, "0");
            mon().setText(MonCol::Status, r, "OK");
            mon().setText(MonCol::DPP, r, "1");
            mon().setText(MonCol::SVNO, r, "1");
            mon().setText(MonCol::CMPT, r, "7");
        }
    }
    CellTable& mon() { return mod->MonitorTable; }
    std::unique_ptr<zq::frmZQ540_Multi> makeMulti() {
        return std::make_unique<zq::frmZQ540_Multi>(*mod, clock, dialogs);
    }
    void tick(std::int64_t ms) {
        clock.advance(ms);
        QCoreApplication::processEvents();
    }
    static std::string fileText(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path colorFile() const { return home_ / "CFG" / "MultiColor.CFG"; }

    std::unique_ptr<zq::mdlZQ540> mod;
};

// ---- multi control grid ----------------------------------------------------------------

TEST_F(MultiTest, GridIsBuiltFromTheTable) {
    makeModule();
    auto w = makeMulti();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Multi Control"));
    const CellTable& t = w->MonTable;
    EXPECT_EQ(t.maxCols(), 42);
    EXPECT_EQ(t.maxRows(), 3);
    EXPECT_TRUE(t.twoHeaderRows());
    EXPECT_EQ(t.text(0, CellTable::kHeaderRowUpper), "M No");
    EXPECT_EQ(t.text(1, CellTable::kHeaderRowUpper), "COMM");
    EXPECT_EQ(t.text(5, CellTable::kHeaderRowUpper), "CONTROL");
    EXPECT_EQ(t.text(9, CellTable::kHeaderRowLower), "AUTO/MAN");
    EXPECT_EQ(t.text(19, CellTable::kHeaderRowLower), "Rest Time");
    EXPECT_EQ(t.text(42, CellTable::kHeaderRowLower), "10");
    // "M No" .. "MV" are merges over both header rows, through the grid's API.
    for (int c = 0; c <= 4; ++c) {
        const auto& spans = t.spans();
        const bool found = std::any_of(spans.begin(), spans.end(), [&](const zq::CellSpan& s) {
            return s.col == c && s.row == CellTable::kHeaderRowUpper && s.cols == 1 && s.rows == 2;
        });
        EXPECT_TRUE(found) << c;
    }
    for (int r = 1; r <= 3; ++r) {
        for (int c = 5; c <= 9; ++c) EXPECT_EQ(t.kind(c, r), zq::CellKind::Button);
        EXPECT_EQ(t.kind(10, r), zq::CellKind::Static);
        EXPECT_EQ(t.hint(16, r), "클릭하면 프로그램 운전시 시작패턴 지정 가능");
        EXPECT_EQ(t.hint(20, r), "클릭하면 정치 운전시 SV NO 지정 가능");
        EXPECT_EQ(t.hint(21, r), "클릭하면 정치 운전시 TSV 지정 가능");
    }
    // Narrow lamp columns, wider time columns.
    EXPECT_LT(t.colWidth(10), t.colWidth(18));
    EXPECT_LT(t.colWidth(18), t.colWidth(19));
    EXPECT_EQ(t.colWidth(22), t.colWidth(42));
    EXPECT_TRUE(w->tmrRefresh().enabled());
    EXPECT_EQ(w->tmrRefresh().interval(), 50);
}

TEST_F(MultiTest, RefreshShowsEveryRow) {
    makeModule();
    mon().setText(MonCol::NPV, 1, "1234");
    mon().setText(MonCol::NOWSTS, 1, "4");   // PRG
    mon().setText(MonCol::ALMSTS, 1, "2");   // ALM 2
    mon().setText(MonCol::UOSTS, 1, "512");  // UO 10
    mon().setText(MonCol::DISTS, 1, "1");    // DI 1
    mon().setText(MonCol::Status, 2, "NG");
    mon().setText(MonCol::MVOUT, 2, "455");
    auto w = makeMulti();
    tick(50);
    const CellTable& t = w->MonTable;
    EXPECT_EQ(t.text(0, 1), "1");
    EXPECT_EQ(t.text(1, 1), "OK");
    EXPECT_EQ(t.backColor(1, 1), zq::kCommGreen);
    EXPECT_EQ(t.text(2, 1), "123.4");
    EXPECT_EQ(t.backColor(10, 1), zq::kLampLit);
    EXPECT_EQ(t.backColor(11, 1), zq::kWhite);
    EXPECT_EQ(t.backColor(23, 1), zq::kLampLit);
    EXPECT_EQ(t.backColor(22, 1), zq::kWhite);
    EXPECT_EQ(t.backColor(42, 1), zq::kLampLit);
    EXPECT_EQ(t.backColor(26, 1), zq::kLampLit);
    EXPECT_EQ(t.text(21, 1), "0.0");
    // A failed meter: "NG" on white, the rest decoded as before.
    EXPECT_EQ(t.text(1, 2), "NG");
    EXPECT_EQ(t.backColor(1, 2), zq::kWhite);
    EXPECT_EQ(t.text(4, 2), "45.5");
    // A meter never polled: its address, no values.
    EXPECT_EQ(t.text(0, 3), "3");
    EXPECT_EQ(t.text(1, 3), "");
    EXPECT_EQ(t.text(2, 3), "");
    EXPECT_EQ(t.text(21, 3), "");
    // The next pass follows the table.
    mon().setText(MonCol::Status, 2, "OK");
    mon().setText(MonCol::NOWSTS, 1, "0");
    tick(50);
    EXPECT_EQ(t.backColor(1, 2), zq::kCommGreen);
    EXPECT_EQ(t.backColor(10, 1), zq::kWhite);
}

// The COMM cell of a failed meter reads: "NG" drawn dark on its white cell,
// "OK" on green.
TEST_F(MultiTest, CommCellTextReadsOnItsColour) {
    makeModule();
    mon().setText(MonCol::Status, 2, "NG");
    auto w = makeMulti();
    w->show();
    tick(50);
    ASSERT_EQ(w->MonTable.text(MultiCol::Comm, 2), "NG");
    EXPECT_GE(zq::test::contrastingPixels(*w->sprdMon, MultiCol::Comm, 2, Qt::white), 10);
    EXPECT_GE(zq::test::contrastingPixels(*w->sprdMon, MultiCol::Comm, 1, QColor(0, 255, 0)), 10);
}

TEST_F(MultiTest, RefreshWalksNoFurtherThanTheRowsItWasBuiltWith) {
    makeModule();
    auto w = makeMulti();
    // The table grows under the open window: the grid keeps its three rows.
    mon().setMaxRows(6);
    for (int r = 4; r <= 6; ++r) mon().setText(MonCol::Addr, r, std::to_string(r));
    tick(50);
    EXPECT_EQ(w->MonTable.maxRows(), 3);
    EXPECT_EQ(w->MonTable.text(0, 3), "3");
    // And shrinks: rows beyond it are left as they were.
    mon().setMaxRows(1);
    mon().setText(MonCol::Addr, 1, "9");
    tick(50);
    EXPECT_EQ(w->MonTable.text(0, 1), "9");
    EXPECT_EQ(w->MonTable.text(0, 2), "2");
    // A button of a row the grid has not got queues nothing.
    w->sprdMon_ButtonClicked(MultiCol::FIX, 4);
    EXPECT_EQ(mod->gReqCode, 0);
}

TEST_F(MultiTest, ButtonCellsQueueTheRowsMeter) {
    makeModule();
    auto w = makeMulti();
    tick(50);
    w->sprdMon_ButtonClicked(MultiCol::FIX, 3);
    EXPECT_EQ(mod->gWrCount, 1);
    EXPECT_EQ(mod->gWrRegs, std::vector<std::int32_t>{101});
    EXPECT_EQ(mod->gWrValues, std::vector<std::int32_t>{5});
    EXPECT_EQ(mod->gPendingMeter, 2);
    EXPECT_EQ(mod->gReqCode, zq::ReqMeterCommand);

    // RUN/HOLD and AUTO/MAN judge the lamps the last pass left.
    mon().setText(MonCol::NOWSTS, 2, std::to_string(8 + 64));  // HLD, MAN
    w->sprdMon_ButtonClicked(MultiCol::RunHold, 2);
    EXPECT_EQ(mod->gWrValues, std::vector<std::int32_t>{1});  // not refreshed yet: no lamp lit
    tick(50);
    w->sprdMon_ButtonClicked(MultiCol::RunHold, 2);
    EXPECT_EQ(mod->gWrValues, std::vector<std::int32_t>{2});
    EXPECT_EQ(mod->gPendingMeter, 1);
    w->sprdMon_ButtonClicked(MultiCol::AutoMan, 2);
    EXPECT_EQ(mod->gWrRegs, std::vector<std::int32_t>{102});
    EXPECT_EQ(mod->gWrValues, std::vector<std::int32_t>{0});

    // Other columns write nothing.
    mod->gReqCode = 0;
    w->sprdMon_ButtonClicked(MultiCol::LampPRG, 1);
    w->sprdMon_ButtonClicked(MultiCol::PTN, 1);
    EXPECT_EQ(mod->gReqCode, 0);
}

// RUN/HOLD and AUTO/MAN judge the row's lamps: on a row whose lamps were not
// read from its meter in this port session they write nothing and say so;
// RST, FIX and STEP write their fixed command.
TEST_F(MultiTest, LampButtonsOfARowNotReadWriteNothing) {
    const struct {
        const char* name;
        int row;
        std::function<void()> make;
    } cases[] = {
        {"never polled", 3, [] {}},
        {"dropped by a later scan", 2, [&] { mod->gMeterConn[1] = false; }},
        {"polled in a new port session, grid not yet refreshed", 2, [&] { ++mod->gPortSession; }},
        {"port opened again, not yet polled", 2,
         [&] {
             ++mod->gPortSession;
             mon().clearRange(1, 2, mon().maxCols(), 2, true);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeModule();
        mon().setText(MonCol::NOWSTS, 2, "64");  // MAN
        auto w = makeMulti();
        tick(50);
        c.make();
        dialogs.clear();
        for (int col : {MultiCol::RunHold, MultiCol::AutoMan}) w->sprdMon_ButtonClicked(col, c.row);
        EXPECT_EQ(mod->gReqCode, 0);
        EXPECT_EQ(mod->gWrCount, 0);
        EXPECT_EQ(mod->gPendingMeter, -1);
        EXPECT_EQ(dialogs.messages(), std::vector<QString>(2, QStringLiteral("No values of this meter yet.")));
        for (const auto& [col, value] : {std::pair{MultiCol::RST, 4}, {MultiCol::FIX, 5}, {MultiCol::STEP, 3}}) {
            mod->gReqCode = 0;
            w->sprdMon_ButtonClicked(col, c.row);
            EXPECT_EQ(mod->gReqCode, zq::ReqMeterCommand);
            EXPECT_EQ(mod->gWrValues, std::vector<std::int32_t>{value});
            EXPECT_EQ(mod->gPendingMeter, c.row - 1);
        }
    }
    // Read again in the new session: the row's MAN lamp is judged.
    makeModule();
    mon().setText(MonCol::NOWSTS, 2, "64");
    auto w = makeMulti();
    ++mod->gPortSession;
    tick(50);
    w->sprdMon_ButtonClicked(MultiCol::AutoMan, 2);
    EXPECT_EQ(mod->gReqCode, zq::ReqMeterCommand);
    EXPECT_EQ(mod->gWrValues, std::vector<std::int32_t>{0});
}

TEST_F(MultiTest, ButtonCellsAnswerTheMouseAndTheSpaceBar) {
    makeModule();
    auto w = makeMulti();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    tick(50);
    w->sprdMon->refreshNow();
    QTableView* v = w->sprdMon->tableView();
    const QRect r = v->visualRect(v->model()->index(0, MultiCol::STEP - 1));
    ASSERT_FALSE(r.isEmpty());
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(mod->gReqCode, zq::ReqMeterCommand);
    EXPECT_EQ(mod->gWrValues, std::vector<std::int32_t>{3});
    EXPECT_EQ(mod->gPendingMeter, 0);

    mod->gReqCode = 0;
    v->setFocus();
    v->setCurrentIndex(v->model()->index(2, MultiCol::RST - 1));
    QTest::keyClick(v, Qt::Key_Space);
    EXPECT_EQ(mod->gReqCode, zq::ReqMeterCommand);
    EXPECT_EQ(mod->gWrValues, std::vector<std::int32_t>{4});
    EXPECT_EQ(mod->gPendingMeter, 2);
    // Space on a cell that is not a button does nothing.
    mod->gReqCode = 0;
    v->setCurrentIndex(v->model()->index(2, MultiCol::LampPRG - 1));
    QTest::keyClick(v, Qt::Key_Space);
    EXPECT_EQ(mod->gReqCode, 0);
}

TEST_F(MultiTest, ClicksOpenTheDialogsForTheirRow) {
    makeModule();
    auto w = makeMulti();
    std::vector<std::pair<std::string, QString>> opened;
    w->setModalRunner([&](QDialog& d) {
        QLabel* row = d.findChild<QLabel*>(QStringLiteral("lblRow"));
        opened.emplace_back(d.metaObject()->className(), row ? row->text() : QString());
    });
    w->sprdMon_Click(MultiCol::PTN, 2);
    w->sprdMon_Click(MultiCol::SVNO, 3);
    // Enter on the current cell does what a click does.
    QTableView* v = w->sprdMon->tableView();
    v->setCurrentIndex(v->model()->index(0, MultiCol::TSV - 1));
    QTest::keyClick(v, Qt::Key_Return);
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0], std::make_pair(std::string("zq::frmZQ540_Multi_PTN"), QStringLiteral("2")));
    EXPECT_EQ(opened[1], std::make_pair(std::string("zq::frmZQ540_Multi_SV"), QStringLiteral("3")));
    EXPECT_EQ(opened[2], std::make_pair(std::string("zq::frmZQ540_Multi_SV"), QStringLiteral("1")));
    // Header rows, other columns and rows the grid has not got open nothing.
    for (auto [c, r] : std::vector<std::pair<int, int>>{{16, 0}, {20, CellTable::kHeaderRowUpper}, {21, -999},
                                                         {17, 1}, {0, 1}, {7, 2}, {16, 4}})
        w->sprdMon_Click(c, r);
    v->setCurrentIndex(v->model()->index(0, MultiCol::SEG - 1));
    QTest::keyClick(v, Qt::Key_Return);
    EXPECT_EQ(opened.size(), 3u);
}

// ---- start-pattern dialog ---------------------------------------------------------------

TEST_F(MultiTest, StartPatternDialog) {
    makeModule();
    zq::frmZQ540_Multi_PTN d(*mod, clock, dialogs);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Start Pattern (Program RUN)"));
    d.lblRow->setText(QStringLiteral("2"));
    mon().setText(MonCol::CMPT, 2, "17");
    // The keyboard starts in the box; Tab reaches OK, then Cancel.
    std::vector<QWidget*> chain;
    for (QWidget* f = d.nextInFocusChain(); f != &d; f = f->nextInFocusChain())
        if (f->focusPolicy() & Qt::TabFocus) chain.push_back(f);
    EXPECT_EQ(chain, (std::vector<QWidget*>{d.txtPTN, d.btnOK, d.btnCancel}));
    EXPECT_TRUE(d.txtPTN->text().isEmpty());  // filled by the loader, not at opening
    tick(50);
    EXPECT_EQ(d.txtPTN->text(), QStringLiteral("17"));
    EXPECT_FALSE(d.tmrRefresh().enabled());  // once
    d.txtPTN->setText(QStringLiteral("12.5"));
    d.btnOK_Click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(mod->gWrCount, 1);
    EXPECT_EQ(mod->gWrRegs, std::vector<std::int32_t>{100});
    EXPECT_EQ(mod->gWrValues, std::vector<std::int32_t>{12});
    EXPECT_EQ(mod->gPendingMeter, 1);
    EXPECT_EQ(mod->gReqCode, zq::ReqWriteMeter);
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(MultiTest, StartPatternIsHeldTo1To30) {
    makeModule();
    zq::frmZQ540_Multi_PTN d(*mod, clock, dialogs);
    d.lblRow->setText(QStringLiteral("1"));
    tick(50);
    d.txtPTN->setText(QStringLiteral("45"));
    d.btnOK_Click();
    EXPECT_EQ(d.txtPTN->text(), QStringLiteral("30"));
    EXPECT_EQ(mod->gWrValues, std::vector<std::int32_t>{30});
    EXPECT_EQ(mod->gPendingMeter, 0);
}

TEST_F(MultiTest, DialogsRefuseAMeterNeverPolled) {
    makeModule();
    {
        zq::frmZQ540_Multi_PTN d(*mod, clock, dialogs);
        d.lblRow->setText(QStringLiteral("3"));
        tick(50);
        d.txtPTN->setText(QStringLiteral("5"));
        d.btnOK_Click();
        EXPECT_NE(d.result(), QDialog::Accepted);
    }
    {
        zq::frmZQ540_Multi_SV d(*mod, clock, dialogs);
        d.lblRow->setText(QStringLiteral("3"));
        tick(50);
        d.btnOK_Click();
        EXPECT_NE(d.result(), QDialog::Accepted);
    }
    {
        // OK before the loader has run: nothing it could write was shown.
        zq::frmZQ540_Multi_SV d(*mod, clock, dialogs);
        d.lblRow->setText(QStringLiteral("1"));
        d.btnOK_Click();
        EXPECT_NE(d.result(), QDialog::Accepted);
    }
    EXPECT_EQ(mod->gReqCode, 0);
    EXPECT_EQ(mod->gPendingMeter, -1);
    EXPECT_EQ(mod->gWrCount, 0);
    EXPECT_EQ(dialogs.messages(), (std::vector<QString>(3, QString::fromUtf8(zq::kNotReadMessage))));
}

// A dialog opened on a row whose values were not read shows empty boxes, also
// before its loader has run, and its OK writes nothing.
TEST_F(MultiTest, DialogsOnAnUnreadRowShowEmptyBoxes) {
    struct Case {
        const char* what;
        int row;
    };
    for (const Case& c : {Case{"never polled", 3}, Case{"dropped by the scan", 2}}) {
        SCOPED_TRACE(c.what);
        makeModule();
        mod->gMeterConn[1] = false;
        const QString row = QString::number(c.row);
        {
            zq::frmZQ540_Multi_PTN d(*mod, clock, dialogs);
            d.lblRow->setText(row);
            for (int pass = 0; pass < 2; ++pass) {
                EXPECT_EQ(d.txtPTN->text(), QString()) << pass;
                tick(50);
            }
            d.txtPTN->setText(QStringLiteral("5"));
            d.btnOK_Click();
            EXPECT_NE(d.result(), QDialog::Accepted);
        }
        {
            zq::frmZQ540_Multi_SV d(*mod, clock, dialogs);
            d.lblRow->setText(row);
            for (int pass = 0; pass < 2; ++pass) {
                SCOPED_TRACE(pass);
                EXPECT_EQ(d.cmbSVNO->currentText(), QString());
                for (QLineEdit* box : d.txtSV) EXPECT_EQ(box->text(), QString());
                tick(50);
            }
            EXPECT_EQ(d.cmbSVNO->count(), 4);
            d.cmbSVNO->setCurrentText(QStringLiteral("2"));
            for (QLineEdit* box : d.txtSV) box->setText(QStringLiteral("1"));
            d.btnOK_Click();
            EXPECT_NE(d.result(), QDialog::Accepted);
        }
        EXPECT_EQ(mod->gReqCode, 0);
        EXPECT_EQ(mod->gWrCount, 0);
    }
    EXPECT_EQ(dialogs.messages(), (std::vector<QString>(4, QString::fromUtf8(zq::kNotReadMessage))));
}

TEST_F(MultiTest, CancelLeavesEverythingUntouched) {
    makeModule();
    mod->gWrCount = 2;
    mod->gWrRegs = {1, 2};
    mod->gWrValues = {3, 4};
    mod->gReqCode = zq::ReqWriteSel;
    zq::frmZQ540_Multi_PTN p(*mod, clock, dialogs);
    p.lblRow->setText(QStringLiteral("1"));
    zq::frmZQ540_Multi_SV s(*mod, clock, dialogs);
    s.lblRow->setText(QStringLiteral("1"));
    tick(50);
    p.btnCancel_Click();
    s.btnCancel_Click();
    EXPECT_EQ(p.result(), QDialog::Rejected);
    EXPECT_EQ(s.result(), QDialog::Rejected);
    EXPECT_EQ(mod->gWrCount, 2);
    EXPECT_EQ(mod->gWrRegs, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(mod->gReqCode, zq::ReqWriteSel);
    EXPECT_EQ(mod->gPendingMeter, -1);
}

// ---- target-SV dialog --------------------------------------------------------------------

TEST_F(MultiTest, TargetSvDialog) {
    makeModule();
    mon().setText(MonCol::UNIT, 2, "1");
    mon().setText(MonCol::SVNO, 2, "2");
    mon().setText(MonCol::SV1, 2, "250");
    mon().setText(MonCol::SV1 + 1, 2, "-15");
    zq::frmZQ540_Multi_SV d(*mod, clock, dialogs);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Target SV (FIX RUN)"));
    ASSERT_EQ(d.cmbSVNO->count(), 4);
    EXPECT_EQ(d.cmbSVNO->itemText(0), QStringLiteral("1"));
    EXPECT_EQ(d.cmbSVNO->itemText(3), QStringLiteral("4"));
    d.lblRow->setText(QStringLiteral("2"));
    tick(50);
    EXPECT_EQ(d.cmbSVNO->currentText(), QStringLiteral("2"));
    EXPECT_EQ(d.txtSV[0]->text(), QStringLiteral("25.0"));
    EXPECT_EQ(d.txtSV[1]->text(), QStringLiteral("-1.5"));
    for (QLabel* u : d.lblUnitSV) EXPECT_EQ(u->text(), QStringLiteral("°F"));

    d.cmbSVNO->setCurrentText(QStringLiteral("3"));
    const char* boxes[] = {"25.5", "0", "100", "-10"};
    for (int i = 0; i < 4; ++i) d.txtSV[i]->setText(QString::fromLatin1(boxes[i]));
    d.btnOK_Click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(mod->gWrCount, 5);
    EXPECT_EQ(mod->gWrRegs, (std::vector<std::int32_t>{300, 301, 302, 303, 304}));
    EXPECT_EQ(mod->gWrValues, (std::vector<std::int32_t>{3, 255, 0, 1000, -100}));
    EXPECT_EQ(mod->gPendingMeter, 1);
    EXPECT_EQ(mod->gReqCode, zq::ReqWriteMeter);
}

TEST_F(MultiTest, TargetSvOutsideARegisterIsRefused) {
    makeModule();
    zq::frmZQ540_Multi_SV d(*mod, clock, dialogs);
    d.lblRow->setText(QStringLiteral("1"));
    tick(50);
    EXPECT_EQ(d.lblUnitSV[0]->text(), QStringLiteral("°C"));
    d.txtSV[2]->setText(QStringLiteral("4000"));  // 40000 at one decimal
    d.cmbSVNO->setCurrentText(QStringLiteral("7"));
    d.btnOK_Click();
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_EQ(dialogs.messages(), std::vector<QString>{QStringLiteral("Input SV.")});
    EXPECT_EQ(mod->gReqCode, 0);
    EXPECT_EQ(mod->gPendingMeter, -1);
    EXPECT_EQ(d.cmbSVNO->currentText(), QStringLiteral("4"));  // held to 1..4
    // Mended, it goes.
    d.txtSV[2]->setText(QStringLiteral("3276.7"));
    d.btnOK_Click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(mod->gWrValues, (std::vector<std::int32_t>{4, 0, 0, 32767, 0}));
}

// ---- tiles -----------------------------------------------------------------------------

TEST_F(MultiTest, TilesForThreeMeters) {
    makeModule();
    zq::frmZQ540_TMon w(*mod, clock, dialogs);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Multi-Monitoring"));
    EXPECT_EQ(w.lblHint->text(), QStringLiteral("Right Click => Change Color"));
    const CellTable& t = w.ListTable;
    EXPECT_EQ(t.maxCols(), 9);
    EXPECT_EQ(t.maxRows(), 7);
    EXPECT_EQ(w.tileCount(), 3);
    // Tiles 1 and 2 side by side, tile 3 below at the left, a grey filler.
    for (int c0 : {0, 5})
        for (int r0 : {1, 5}) {
            EXPECT_EQ(t.text(c0 + 1, r0), "Meter");
            EXPECT_EQ(t.text(c0 + 3, r0), "Status");
            EXPECT_EQ(t.text(c0 + 1, r0 + 2), "MV");
            EXPECT_EQ(t.text(c0 + 3, r0 + 2), "SV");
            EXPECT_EQ(t.fontSize(c0 + 1, r0 + 1), 72);
            EXPECT_EQ(t.align(c0 + 1, r0 + 1), zq::CellAlign::Right);
            EXPECT_EQ(t.align(c0 + 2, r0), zq::CellAlign::Center);
        }
    for (int c = 6; c <= 9; ++c)
        for (int r = 5; r <= 7; ++r) EXPECT_EQ(t.backColor(c, r), zq::kTileFillerGrey);
    EXPECT_EQ(t.backColor(1, 5), zq::kWhite);
    for (int c = 1; c <= 9; ++c) EXPECT_EQ(t.backColor(c, 4), zq::kBlack);
    EXPECT_GT(t.rowHeight(2), 90);  // 90 points
    EXPECT_LT(t.rowHeight(4), 10);
    EXPECT_LT(t.colWidth(5), t.colWidth(4) / 5);
    const auto& spans = t.spans();
    for (int c : {1, 6})
        for (int r : {2, 6})
            EXPECT_TRUE(std::any_of(spans.begin(), spans.end(), [&](const zq::CellSpan& s) {
                return s.col == c && s.row == r && s.cols == 4 && s.rows == 1;
            })) << c << "," << r;
    EXPECT_TRUE(w.tmrRefresh().enabled());
    EXPECT_EQ(w.tmrRefresh().interval(), 500);
}

TEST_F(MultiTest, TileRowsForOneTwoAndNinetyNineMeters) {
    for (int n : {1, 2, 99}) {
        SCOPED_TRACE(n);
        mod = std::make_unique<zq::mdlZQ540>();
        std::vector<int> addrs;
        for (int a = 1; a <= n; ++a) addrs.push_back(a);
        mod->BuildMeterList(addrs);
        zq::frmZQ540_TMon w(*mod, clock, dialogs);
        EXPECT_EQ(w.ListTable.maxRows(), n == 99 ? 199 : 3);
        // A filler only when the count is odd.
        EXPECT_EQ(w.ListTable.backColor(6, w.ListTable.maxRows()), n % 2 ? zq::kTileFillerGrey : zq::kWhite);
        tick(500);
        const zq::TileCell last = zq::TileTopLeft(n);
        EXPECT_EQ(w.ListTable.text(last.col + 1, last.row), std::to_string(n));
        EXPECT_EQ(w.ListTable.backColor(1, w.ListTable.maxRows()), zq::kWhite);  // no separator after the last pair
    }
}

TEST_F(MultiTest, TileRefresh) {
    makeModule();
    mon().setText(MonCol::NPV, 1, "1234");
    mon().setText(MonCol::MVOUT, 1, "455");
    mon().setText(MonCol::NSV, 2, "250");
    mon().setText(MonCol::DPP, 2, "0");
    mon().setText(MonCol::Status, 2, "NG");
    zq::frmZQ540_TMon w(*mod, clock, dialogs);
    tick(500);
    const CellTable& t = w.ListTable;
    const QString dec = QLocale::system().decimalPoint();
    EXPECT_EQ(t.text(2, 1), "1");
    EXPECT_EQ(t.text(4, 1), "OK");
    EXPECT_EQ(QString::fromStdString(t.text(1, 2)), QStringLiteral("123") + dec + QStringLiteral("4"));
    EXPECT_EQ(QString::fromStdString(t.text(2, 3)), QStringLiteral("45") + dec + QStringLiteral("5"));
    EXPECT_EQ(t.text(9, 1), "NG");
    EXPECT_EQ(t.text(9, 3), "250");
    // Tile 3, never polled: its address, empty values.
    EXPECT_EQ(t.text(2, 5), "3");
    EXPECT_EQ(t.text(1, 6), "");
    EXPECT_EQ(t.text(2, 7), "");
    // An emptied value leaves its cell as it was.
    mon().setText(MonCol::NPV, 1, "");
    tick(500);
    EXPECT_EQ(QString::fromStdString(t.text(1, 2)), QStringLiteral("123") + dec + QStringLiteral("4"));
    // The table grows: the tiles stay as they were built.
    mon().setMaxRows(8);
    for (int r = 4; r <= 8; ++r) mon().setText(MonCol::Addr, r, std::to_string(r));
    tick(500);
    EXPECT_EQ(t.maxRows(), 7);
}

TEST_F(MultiTest, RightClickChangesTheTilesColourAndSavesThem) {
    makeModule();
    zq::frmZQ540_TMon w(*mod, clock, dialogs);
    int popups = 0;
    w.setPopupRunner([&](QMenu& m) {
        ++popups;
        EXPECT_EQ(m.title(), QStringLiteral("&Change Color"));
    });
    // The separator below tiles 1 and 2, right half: tile 2.
    w.sprdList_RightClick(8, 4);
    EXPECT_EQ(popups, 1);
    EXPECT_EQ(w.storedCell(), (zq::TileCell{6, 1}));
    dialogs.answerColor(0x00123456);
    w.mnuBackColor->trigger();
    const auto calls = dialogs.calls(zq::ScriptedDialogs::Kind::Color);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].initialColor, zq::kWhite);
    const CellTable& t = w.ListTable;
    for (int c = 6; c <= 9; ++c)
        for (int r = 1; r <= 3; ++r) EXPECT_EQ(t.backColor(c, r), 0x00123456u);
    EXPECT_EQ(t.backColor(1, 1), zq::kWhite);
    EXPECT_EQ(t.backColor(6, 4), zq::kBlack);
    EXPECT_EQ(fileText(colorFile()), "16777215,0\r\n1193046,0\r\n16777215,0\r\n");

    // Fore colour of tile 1 from its gap column.
    w.sprdList_RightClick(5, 2);
    dialogs.answerColor(0x000000FF);
    w.mnuForeColor->trigger();
    EXPECT_EQ(t.foreColor(4, 3), 0x000000FFu);
    EXPECT_EQ(t.foreColor(6, 1), zq::kBlack);
    EXPECT_EQ(fileText(colorFile()), "16777215,255\r\n1193046,0\r\n16777215,0\r\n");

    // Cancel changes nothing.
    w.sprdList_RightClick(1, 5);
    dialogs.answerColor(std::nullopt);
    w.mnuBackColor->trigger();
    EXPECT_EQ(t.backColor(1, 5), zq::kWhite);
    EXPECT_EQ(fileText(colorFile()), "16777215,255\r\n1193046,0\r\n16777215,0\r\n");
    // No temporary file is left beside it.
    int files = 0;
    for (const auto& e : fs::directory_iterator(home_ / "CFG")) files += e.path().filename().string().find("MultiColor") == 0;
    EXPECT_EQ(files, 1);
}

TEST_F(MultiTest, ColoursLoadByPositionAndBadLinesAreSkipped) {
    makeModule();
    writeCfg("MultiColor.CFG", {"255,0", "garbage", "65280,16711680", "1,2"});
    zq::frmZQ540_TMon w(*mod, clock, dialogs);
    const CellTable& t = w.ListTable;
    EXPECT_EQ(t.backColor(1, 1), 255u);
    EXPECT_EQ(t.backColor(4, 3), 255u);
    EXPECT_EQ(t.backColor(6, 1), zq::kWhite);  // the bad line: defaults
    EXPECT_EQ(t.backColor(1, 5), 65280u);      // the line after it still counts
    EXPECT_EQ(t.foreColor(3, 7), 16711680u);
    EXPECT_EQ(t.backColor(6, 5), zq::kTileFillerGrey);  // line 4: no fourth tile
    // A save writes what the tiles hold, one line per tile; the bad line's
    // tile gets its defaults, nothing after it is lost.
    EXPECT_TRUE(w.SaveTileColors());
    EXPECT_EQ(fileText(colorFile()), "255,0\r\n16777215,0\r\n65280,16711680\r\n");
}

TEST_F(MultiTest, SaveWalksNoFurtherThanTheTilesItWasBuiltWith) {
    makeModule();
    zq::frmZQ540_TMon w(*mod, clock, dialogs);
    mon().setMaxRows(5);
    EXPECT_TRUE(w.SaveTileColors());
    EXPECT_EQ(fileText(colorFile()), "16777215,0\r\n16777215,0\r\n16777215,0\r\n");
    mon().setMaxRows(2);
    EXPECT_TRUE(w.SaveTileColors());
    EXPECT_EQ(fileText(colorFile()), "16777215,0\r\n16777215,0\r\n");
}

TEST_F(MultiTest, AFailedColourSaveIsSilentAndKeepsThePaint) {
    makeModule();
    fs::create_directories(colorFile());  // a folder where the file should be
    zq::frmZQ540_TMon w(*mod, clock, dialogs);
    w.setPopupRunner([](QMenu&) {});
    w.sprdList_RightClick(2, 2);
    dialogs.answerColor(0x00ABCDEF);
    w.mnuBackColor->trigger();
    EXPECT_EQ(w.ListTable.backColor(1, 1), 0x00ABCDEFu);
    EXPECT_TRUE(dialogs.messages().empty());
    EXPECT_TRUE(fs::is_directory(colorFile()));
}

// ---- against the simulator through the main window's link --------------------------------

class MultiLinkTest : public MultiTest {
protected:
    void openAndPoll() {
        usableMeters({1, 2, 3});
        for (int a : {1, 2, 3}) sim.addMeter(a);
        makeWindow();
        trigger(zq::MainMenu::mSetPortOpen);
        ASSERT_TRUE(advanceUntil([&] {
            const auto f = frames();
            return std::count_if(f.begin(), f.end(), isMonitorPoll) >= 6;
        }));
    }
    // Frames after the first `from`.
    std::vector<std::string> framesFrom(std::size_t from) const {
        const auto f = frames();
        return std::vector<std::string>(f.begin() + static_cast<std::ptrdiff_t>(std::min(from, f.size())), f.end());
    }
};

TEST_F(MultiLinkTest, FixOnRowThreeReachesMeterThreeOnly) {
    openAndPoll();
    zq::frmZQ540_Multi w(*m, clock, dialogs);
    advance(200);
    EXPECT_EQ(w.MonTable.text(1, 3), "OK");
    const std::size_t before = frames().size();
    const int comop1 = sim.reg(1, 101), comop2 = sim.reg(2, 101);
    ASSERT_NE(sim.reg(3, 101), 5);
    w.sprdMon_ButtonClicked(MultiCol::FIX, 3);
    ASSERT_TRUE(advanceUntil([&] { return sim.reg(3, 101) == 5; }, 3000));
    advance(3000);
    const auto after = framesFrom(before);
    std::vector<std::string> writes;
    for (const auto& f : after)
        if (f.find("DWR") != std::string::npos) writes.push_back(f);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].substr(0, 18), "03DWR,01,0101,0005");
    EXPECT_EQ(sim.reg(1, 101), comop1);
    EXPECT_EQ(sim.reg(2, 101), comop2);
    // The poll resumes, with meter 3 first, then every meter in turn.
    const auto w0 = std::find(after.begin(), after.end(), writes[0]);
    ASSERT_NE(w0, after.end());
    ASSERT_GE(after.end() - w0, 4);
    EXPECT_EQ(w0[1].substr(0, 5), "03DRR");
    std::set<std::string> polled;
    for (auto it = w0 + 1; it != after.end(); ++it)
        if (isMonitorPoll(*it)) polled.insert(it->substr(0, 2));
    EXPECT_EQ(polled, (std::set<std::string>{"01", "02", "03"}));
    // The grid shows meter 3 in fixed run.
    advance(200);
    EXPECT_EQ(w.MonTable.backColor(MultiCol::LampFIX, 3), zq::kLampLit);
    EXPECT_EQ(w.MonTable.backColor(MultiCol::LampFIX, 1), zq::kWhite);
}

TEST_F(MultiLinkTest, TargetSvDialogWritesFiveRegistersOfItsMeter) {
    openAndPoll();
    zq::frmZQ540_Multi w(*m, clock, dialogs);
    bool ran = false;
    w.setModalRunner([&](QDialog& d) {
        auto& sv = dynamic_cast<zq::frmZQ540_Multi_SV&>(d);
        advance(60);
        ASSERT_TRUE(sv.Loaded());
        sv.cmbSVNO->setCurrentText(QStringLiteral("2"));
        sv.txtSV[1]->setText(QStringLiteral("12.3"));
        sv.btnOK_Click();
        ran = sv.result() == QDialog::Accepted;
    });
    ASSERT_EQ(sim.reg(2, 614), 1);  // DP-P 1
    w.sprdMon_Click(MultiCol::TSV, 2);
    ASSERT_TRUE(ran);
    ASSERT_TRUE(advanceUntil([&] { return sim.reg(2, 300) == 2; }, 3000));
    EXPECT_EQ(sim.reg(2, 302), 123);
    EXPECT_EQ(sim.reg(1, 300), 1);
    EXPECT_EQ(sim.reg(3, 300), 1);
    // The next poll of meter 2 brings the new SV number into the grid.
    ASSERT_TRUE(advanceUntil([&] { return w.MonTable.text(MultiCol::SVNO, 2) == "2"; }, 3000));
}

// Against the link: a row shows values only from its meter's first poll reply
// on, and the row of a meter the scan dropped shows none, also when a later
// scan drops a meter whose values it had read (its row still holds them).
TEST_F(MultiLinkTest, UnreadRowsShowEmptyValueCells) {
    usableMeters({1, 2, 3});
    for (int a : {1, 2, 3}) sim.addMeter(a);
    sim.setFault(2, zq::SimFault::Silent);
    makeWindow();
    trigger(zq::MainMenu::mSetPortOpen);
    ASSERT_TRUE(advanceUntil([&] { return win->online(); }));
    ASSERT_FALSE(m->gMeterConn[1]);
    zq::frmZQ540_Multi w(*m, clock, dialogs);
    const CellTable& t = w.MonTable;
    // Value cells of a row: PV, SV, MV, PTN, SEG, the times, SV NO, TSV.
    auto values = [&](int row) {
        std::string s;
        for (int c : {MultiCol::PV, MultiCol::SV, MultiCol::MV, MultiCol::PTN, MultiCol::SEG, MultiCol::RunTime,
                      MultiCol::RestTime, MultiCol::SVNO, MultiCol::TSV})
            s += t.text(c, row) + "|";
        return s;
    };
    const std::string none(9, '|');
    advance(50);
    // Online, nothing polled yet: the scan's marks, no values.
    ASSERT_EQ(t.text(MultiCol::Comm, 3), "OK");
    EXPECT_EQ(t.backColor(MultiCol::Comm, 3), zq::kCommGreen);
    EXPECT_EQ(t.text(MultiCol::Comm, 2), "NG");
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(values(r), none) << r;
    ASSERT_TRUE(advanceUntil([&] { return zq::RowPolled(m->MonitorTable, 3); }));
    advance(50);
    EXPECT_NE(values(3), none);
    EXPECT_NE(t.text(MultiCol::PV, 3), "");
    EXPECT_EQ(values(2), none);

    // Meter 3 falls silent and a scan drops it: its row keeps what was read,
    // the grid and the tiles show none of it.
    ASSERT_TRUE(zq::RowPolled(m->MonitorTable, 3));
    sim.setFault(3, zq::SimFault::Silent);
    m->gPendingMeter = 0;
    m->gReqCode = zq::ReqWhoScan;
    ASSERT_TRUE(advanceUntil([&] { return !m->gMeterConn[2] && m->gRunCode == zq::ReqMonitorPoll; }));
    ASSERT_TRUE(zq::RowPolled(m->MonitorTable, 3));
    advance(50);
    EXPECT_EQ(values(3), none);
    EXPECT_NE(values(1), none);
    zq::frmZQ540_TMon tiles(*m, clock, dialogs);
    advance(500);
    for (int k = 1; k <= 3; ++k) {
        const zq::TileCell c = zq::TileTopLeft(k);
        EXPECT_EQ(tiles.ListTable.text(c.col, c.row + 1).empty(), k != 1) << k;  // PV
        EXPECT_EQ(tiles.ListTable.text(c.col + 3, c.row + 2).empty(), k != 1) << k;  // SV
    }

    // Closed and opened again with meter 1 silent: what was read of it in the
    // earlier session is gone.
    trigger(zq::MainMenu::mSetPortOpen);
    ASSERT_FALSE(win->online());
    ASSERT_TRUE(zq::RowPolled(m->MonitorTable, 1));
    sim.setFault(1, zq::SimFault::Silent);
    sim.clearFaults(2);
    trigger(zq::MainMenu::mSetPortOpen);
    ASSERT_TRUE(advanceUntil([&] { return win->online(); }));
    EXPECT_FALSE(zq::RowPolled(m->MonitorTable, 1)) << "the port's opening empties the rows";
    zq::frmZQ540_Multi again(*m, clock, dialogs);
    advance(50);
    EXPECT_EQ(again.MonTable.text(MultiCol::Comm, 1), "NG");
    EXPECT_EQ(again.MonTable.text(MultiCol::PV, 1), "");
    EXPECT_EQ(again.MonTable.text(MultiCol::RunTime, 1), "");
}

// A write the link gave up shows on its row: "NG" on the button that asked
// (red under a value cell for the dialogs' writes) and the message under the
// grid; the row's next write clears them. Values go on from MonitorTable.
TEST_F(MultiTest, GivenUpWriteShowsOnItsRow) {
    makeModule();
    auto w = makeMulti();
    tick(50);
    zq::GivenUpRequest g;
    g.code = zq::ReqMeterCommand;
    g.meter = 1;
    g.address = 2;
    g.attempts = 3;
    g.why = zq::GivenUpRequest::Why::Refused;
    g.regs = {101};
    g.values = {5};
    w->RequestGivenUp(g);
    tick(50);
    EXPECT_EQ(w->MonTable.text(MultiCol::FIX, 2), "NG");
    EXPECT_EQ(w->MonTable.foreColor(MultiCol::FIX, 2), zq::kLampLit);
    EXPECT_EQ(w->MonTable.text(MultiCol::FIX, 1), "");
    EXPECT_EQ(w->lblMsg->text(), QStringLiteral("Meter [2] ==> FIX not taken (refused, 3 tries)"));
    mon().setText(MonCol::NPV, 2, "123");
    tick(50);
    EXPECT_EQ(w->MonTable.text(MultiCol::PV, 2), "12.3");

    // The target-SV dialog's write of meter 1, not answered: its TSV cell.
    g.code = zq::ReqWriteMeter;
    g.meter = 0;
    g.address = 1;
    g.why = zq::GivenUpRequest::Why::NoAnswer;
    g.regs = {300, 301, 302, 303, 304};
    g.values = {1, 250, 0, 0, 0};
    w->RequestGivenUp(g);
    tick(50);
    EXPECT_EQ(w->MonTable.backColor(MultiCol::SVNO, 1), zq::kLampLit);
    EXPECT_EQ(w->MonTable.text(MultiCol::FIX, 2), "NG");  // row 2 keeps its mark
    EXPECT_EQ(w->lblMsg->text(), QStringLiteral("Meter [1] ==> SV NO and TSV1..TSV4 not taken (no answer, 3 tries)"));

    // Row 2's next command clears its mark and the message.
    w->sprdMon_ButtonClicked(MultiCol::RST, 2);
    tick(50);
    EXPECT_EQ(w->MonTable.text(MultiCol::FIX, 2), "");
    EXPECT_EQ(w->MonTable.foreColor(MultiCol::FIX, 2), zq::kBlack);
    EXPECT_TRUE(w->lblMsg->text().isEmpty());
    EXPECT_EQ(w->MonTable.backColor(MultiCol::SVNO, 1), zq::kLampLit);
}

}  // namespace
}  // namespace zqtest
