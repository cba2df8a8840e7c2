// The segment data dialog and the pattern copy and delete dialog as windows:
// loading from the editor's grid on their timer, OK and Cancel, the refusals,
// and the editor's reload.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTest>

#include "Chart.h"
#include "Dialogs.h"
#include "QtTestApp.h"
#include "ScriptedDialogs.h"
#include "VirtualClock.h"
#include "frmZQ540_PTN_M.h"
#include "frmZQ540_PTN_SEG.h"
#include "PatternEditorAccess.h"
#include "mdlZQ540.h"

[[maybe_unused]] const auto* const kEnv = zq::test::addQtAppEnvironment("test_pattern_dialogs");

namespace {

// The editor as the dialogs see it: a shown pattern, unit captions, a
// segment grid and a count of reload requests.
class FakeEditor : public zq::PatternEditorAccess {
public:
    int pattern = 2;
    QString units[2] = {QStringLiteral("m"), QStringLiteral("s")};
    std::map<std::pair<int, int>, std::string> grid;
    int reloads = 0;

    int ShownPattern() override { return pattern; }
    QString TimeUnitCaption(int part) override { return units[part & 1]; }
    std::string SegmentGridText(int col, int row) override {
        auto it = grid.find({col, row});
        return it == grid.end() ? std::string() : it->second;
    }
    void ArmReload() override { ++reloads; }
    bool unitsKnown = true;
    bool MeterUnitsKnown() override { return unitsKnown; }
};

class SegDialogTest : public testing::Test {
protected:
    SegDialogTest() {
        m.gSelMeter = 0;
        m.MonitorTable.setText(4, 1, "1");  // DP 1
    }
    std::unique_ptr<zq::frmZQ540_PTN_SEG> open(int n) {
        auto dlg = std::make_unique<zq::frmZQ540_PTN_SEG>(m, clock, dialogs, editor);
        dlg->lblSEG_NO->setText(QString::number(n));
        clock.advance(50);  // the loader's tick
        return dlg;
    }
    zq::mdlZQ540 m;
    zq::VirtualClock clock;
    zq::ScriptedDialogs dialogs;
    FakeEditor editor;
};

TEST_F(SegDialogTest, LoadsTheShownSegmentOnItsTimer) {
    editor.grid = {{{2, 1}, "25.5"}, {{2, 2}, "1:05"}, {{2, 3}, "3"}, {{2, 4}, "6"},
                   {{2, 8}, "1"},    {{2, 9}, "0:10"}, {{2, 10}, "2:30"}};
    auto dlg = std::make_unique<zq::frmZQ540_PTN_SEG>(m, clock, dialogs, editor);
    dlg->lblSEG_NO->setText(QStringLiteral("2"));
    EXPECT_EQ(dlg->txtSV->text(), "") << "nothing before the timer";
    clock.advance(50);
    EXPECT_EQ(dlg->txtSV->text(), "25.5");
    EXPECT_EQ(dlg->txtTM[0]->text(), "1");
    EXPECT_EQ(dlg->txtTM[1]->text(), "05");
    EXPECT_EQ(dlg->lblTMU[0]->text(), "m");
    EXPECT_EQ(dlg->lblTMU_OffL[4]->text(), "s");
    EXPECT_EQ(dlg->cmbPID->currentText(), "3");
    EXPECT_FALSE(dlg->ckAlarm[0]->isChecked());
    EXPECT_TRUE(dlg->ckAlarm[1]->isChecked());
    EXPECT_TRUE(dlg->ckAlarm[2]->isChecked());
    EXPECT_TRUE(dlg->chbTS[1]->isChecked());
    EXPECT_TRUE(dlg->txtTS_OnH[1]->isEnabled());
    EXPECT_FALSE(dlg->txtTS_OnH[0]->isEnabled());
    EXPECT_EQ(dlg->txtTS_OffH[1]->text(), "2");
    EXPECT_FALSE(dlg->tmrRefresh->enabled()) << "the loader runs once";
}

TEST_F(SegDialogTest, OkPastTheCountAddsTheSegment) {
    m.PatternTable.setText(2, 1, "3");
    auto dlg = open(4);
    EXPECT_TRUE(dlg->chbTM->isChecked()) << "an empty segment shows as OFF";
    dlg->txtSV->setText(QStringLiteral("25.5"));
    dlg->chbTM->click();  // the user clears OFF
    dlg->txtTM[0]->setText(QStringLiteral("1"));
    dlg->txtTM[1]->setText(QStringLiteral("30"));
    ASSERT_TRUE(dlg->btnOK_Click());
    EXPECT_EQ(m.PatternTable.text(2, 1), "4");
    EXPECT_EQ(m.SegmentTable.text(2, 3 * 21 + 4), "255");
    EXPECT_EQ(m.SegmentTable.text(2, 3 * 21 + 5), "90");
    EXPECT_EQ(m.SegmentTable.text(2, 3 * 21 + 3), " 0");
    EXPECT_EQ(editor.reloads, 1);

    auto second = open(2);
    second->txtSV->setText(QStringLiteral("1"));
    ASSERT_TRUE(second->btnOK_Click());  // OFF time
    EXPECT_EQ(m.PatternTable.text(2, 1), "4");
    EXPECT_EQ(m.SegmentTable.text(2, 21 + 5), "-1");
}

TEST_F(SegDialogTest, RefusalsAndCancelWriteNothing) {
    m.PatternTable.setText(2, 1, "1");
    auto dlg = open(2);
    ASSERT_FALSE(dlg->btnOK_Click());
    dlg->txtSV->setText(QStringLiteral("10"));
    dlg->chbTM->click();
    dlg->txtTM[0]->setText(QStringLiteral("0"));
    dlg->txtTM[1]->setText(QStringLiteral("0"));
    ASSERT_FALSE(dlg->btnOK_Click());
    EXPECT_EQ(dialogs.messages(), (std::vector<QString>{"Input SV.", "Input TM."}));
    dlg->txtTM[1]->setText(QStringLiteral("75"));  // held to 59 on OK
    dlg->btnCancel_Click();
    EXPECT_EQ(m.PatternTable.text(2, 1), "1");
    EXPECT_EQ(m.SegmentTable.text(2, 21 + 4), "");
    EXPECT_EQ(editor.reloads, 0);

    auto again = open(2);
    again->txtSV->setText(QStringLiteral("10"));
    again->chbTM->click();
    again->txtTM[0]->setText(QStringLiteral("120"));
    again->txtTM[1]->setText(QStringLiteral("75"));
    ASSERT_TRUE(again->btnOK_Click());
    EXPECT_EQ(again->txtTM[0]->text(), "99");
    EXPECT_EQ(m.SegmentTable.text(2, 21 + 5), "5999");
}

// OK holds to 99:59 only what the user typed into: a loaded time past it
// (TM 9999 shows 166:39) and an OFF time nobody touched are written back as
// they were stored.
TEST_F(SegDialogTest, OkWritesBackTimesNobodyTouched) {
    m.PatternTable.setText(2, 1, "1");
    m.SegmentTable.setText(2, 5, "9999");
    m.SegmentTable.setText(2, 7, "10");
    m.SegmentTable.setText(2, 8, "-1");
    editor.grid = {{{1, 1}, "25.0"}, {{1, 2}, "166:39"}, {{1, 5}, "1"}, {{1, 6}, "0:10"}, {{1, 7}, "OFF"}};
    auto dlg = open(1);
    EXPECT_EQ(dlg->txtTM[0]->text(), "166");
    EXPECT_EQ(dlg->txtTS_OffH[0]->text(), "") << "an OFF time has no parts to show";
    EXPECT_EQ(dlg->txtTS_OffL[0]->text(), "");
    ASSERT_TRUE(dlg->btnOK_Click());
    EXPECT_EQ(dlg->txtTM[0]->text(), "166");
    EXPECT_EQ(m.SegmentTable.text(2, 5), "9999");
    EXPECT_EQ(m.SegmentTable.text(2, 7), "10");
    EXPECT_EQ(m.SegmentTable.text(2, 8), "-1");

    // Typed into: that box is held, the other keeps its text. The OFF time
    // shown as "OFF" has no parts: its first part is typed too, since an
    // empty part is no number.
    auto again = open(1);
    again->txtTM[1]->setText(QStringLiteral("75"));
    again->txtTS_OffL[0]->setText(QStringLiteral("5"));
    ASSERT_FALSE(again->btnOK_Click());
    EXPECT_EQ(dialogs.messages(), std::vector<QString>{QStringLiteral("TS1 OFF Time: enter a number.")});
    again->txtTS_OffH[0]->setText(QStringLiteral("0"));
    ASSERT_TRUE(again->btnOK_Click());
    EXPECT_EQ(again->txtTM[1]->text(), "59");
    EXPECT_EQ(again->txtTM[0]->text(), "166");
    EXPECT_EQ(m.SegmentTable.text(2, 5), std::to_string(166 * 60 + 59));
    EXPECT_EQ(m.SegmentTable.text(2, 8), "5");
}

// Segment 1 of pattern 2 as the store holds it and the editor's grid shows
// it: SV 25.0, TM 1:05, PID 3, no alarm, TS1 on from 0:10 to 1:00.
class SegTextsTest : public SegDialogTest {
protected:
    SegTextsTest() {
        m.PatternTable.setText(2, 1, "1");
        const std::pair<int, const char*> block[] = {{2, "3"}, {3, " 0"}, {4, "250"}, {5, "65"},
                                                     {6, "1"}, {7, "10"}, {8, "60"}};
        for (const auto& [row, text] : block) m.SegmentTable.setText(2, row, text);
        editor.grid = {{{1, 1}, "25.0"}, {{1, 2}, "1:05"}, {{1, 3}, "3"}, {{1, 4}, "OFF"},
                       {{1, 5}, "1"},    {{1, 6}, "0:10"}, {{1, 7}, "1:00"}};
    }
    std::vector<std::string> store() const {
        std::vector<std::string> v;
        for (int r = 1; r <= 12; ++r) v.push_back(m.PatternTable.text(2, r));
        for (int r = 1; r <= 42; ++r) v.push_back(m.SegmentTable.text(2, r));
        return v;
    }
    // OK is refused with exactly `message`; the box shows what it was loaded
    // with, and nothing is written or asked of the editor.
    void expectRefused(zq::frmZQ540_PTN_SEG& dlg, const QWidget* box, const QString& loaded, const QString& message,
                       const std::vector<std::string>& before) {
        dialogs.clear();
        const int reloads = editor.reloads;
        EXPECT_FALSE(dlg.btnOK_Click());
        EXPECT_EQ(dialogs.messages(), std::vector<QString>{message});
        if (auto* line = qobject_cast<const QLineEdit*>(box)) {
            EXPECT_EQ(line->text(), loaded);
        } else if (auto* list = qobject_cast<const QComboBox*>(box)) {
            EXPECT_EQ(list->currentText(), loaded);
        }
        EXPECT_EQ(store(), before);
        EXPECT_EQ(editor.reloads, reloads);
        EXPECT_EQ(m.gReqCode, 0);
    }
};

// OK refuses a text with no number in the set value, the segment time and
// the time signals' times, naming the box as the dialog labels it.
TEST_F(SegTextsTest, OkRefusesATextWithNoNumber) {
    const auto before = store();
    using Box = std::function<QLineEdit*(zq::frmZQ540_PTN_SEG&)>;
    const std::pair<Box, const char*> boxes[] = {
        {[](auto& d) { return d.txtSV; }, "SV"},
        {[](auto& d) { return d.txtTM[0]; }, "TM"},
        {[](auto& d) { return d.txtTM[1]; }, "TM"},
        {[](auto& d) { return d.txtTS_OnH[0]; }, "TS1 ON Time"},
        {[](auto& d) { return d.txtTS_OnL[0]; }, "TS1 ON Time"},
        {[](auto& d) { return d.txtTS_OffH[0]; }, "TS1 OFF Time"},
        {[](auto& d) { return d.txtTS_OffL[0]; }, "TS1 OFF Time"},
    };
    for (const auto& [boxOf, field] : boxes) {
        for (const char* typed : {"abc", "", "  ", "-", ".", "１２"}) {
            SCOPED_TRACE(std::string(field) + " '" + typed + "'");
            auto dlg = open(1);
            QLineEdit* box = boxOf(*dlg);
            const QString loaded = box->text();
            box->setText(QString::fromUtf8(typed));
            // The set value's own message for an empty box stays.
            const QString message = std::string(field) == "SV" && !*typed
                                        ? QStringLiteral("Input SV.")
                                        : QString::fromUtf8(field) + ": enter a number.";
            expectRefused(*dlg, box, loaded, message, before);
        }
    }
    // A signal switched on by the user with no times typed: its boxes are empty.
    auto dlg = open(1);
    dlg->chbTS[3]->click();
    expectRefused(*dlg, dlg->txtTS_OnH[3], "", "TS4 ON Time: enter a number.", before);
}

// The PID list takes only its own entries, and with option code 9 the alarm
// number list too; a value loaded from the store is written back as it was.
TEST_F(SegTextsTest, ListsTakeOnlyTheirEntries) {
    const auto before = store();
    for (const char* typed : {"7", "33", "44", "abc", "", "0", "1.0", " 1"}) {
        SCOPED_TRACE(typed);
        auto dlg = open(1);
        dlg->cmbPID->setCurrentText(QString::fromUtf8(typed));
        expectRefused(*dlg, dlg->cmbPID, "3", "PID: choose 1 to 4.", before);
    }
    for (const char* entry : {"1", "2", "3", "4"}) {
        auto dlg = open(1);
        dlg->cmbPID->setCurrentText(QString::fromUtf8(entry));
        ASSERT_TRUE(dlg->btnOK_Click()) << entry;
        EXPECT_EQ(m.SegmentTable.text(2, 2), entry);
    }
    m.SegmentTable.setText(2, 2, "7");  // as a meter may hold it
    editor.grid[{1, 3}] = "7";
    ASSERT_TRUE(open(1)->btnOK_Click());
    EXPECT_EQ(m.SegmentTable.text(2, 2), "7");

    m.gMeterOpt[0] = 9;
    m.SegmentTable.setText(2, 2, "3");
    editor.grid[{1, 3}] = "3";
    const auto nine = store();
    for (const char* typed : {"5", "abc", ""}) {
        SCOPED_TRACE(typed);
        auto dlg = open(1);
        dlg->cmbALM->setCurrentText(QString::fromUtf8(typed));
        expectRefused(*dlg, dlg->cmbALM, "OFF", "ALM: choose OFF or 1 to 4.", nine);
    }
    auto dlg = open(1);
    dlg->cmbALM->setCurrentText(QStringLiteral("4"));
    ASSERT_TRUE(dlg->btnOK_Click());
    EXPECT_EQ(m.SegmentTable.text(2, 3), "4");
}

// Before the meter's DP-P is known, a set value cannot be scaled: OK refuses.
TEST_F(SegDialogTest, OkWaitsForTheMetersUnits) {
    editor.unitsKnown = false;
    auto dlg = open(1);
    dlg->txtSV->setText(QStringLiteral("25.0"));
    dlg->txtTM[1]->setText(QStringLiteral("30"));
    EXPECT_FALSE(dlg->btnOK_Click());
    EXPECT_EQ(dialogs.messages(), (std::vector<QString>{"No values of this meter yet."}));
    EXPECT_EQ(m.SegmentTable.text(2, 4), "");
    EXPECT_EQ(editor.reloads, 0);
    editor.unitsKnown = true;
    EXPECT_TRUE(dlg->btnOK_Click());
    EXPECT_EQ(m.SegmentTable.text(2, 4), "250");
}

TEST_F(SegDialogTest, TimeSignalAndAlarmClicks) {
    auto dlg = open(1);
    dlg->chbTS[2]->click();
    EXPECT_TRUE(dlg->txtTS_OffL[2]->isEnabled());
    dlg->txtTS_OnH[2]->setText(QStringLiteral("1"));
    dlg->chbTS[2]->click();
    EXPECT_FALSE(dlg->txtTS_OnH[2]->isEnabled());
    EXPECT_EQ(dlg->txtTS_OnH[2]->text(), "");

    // The loader ticked OFF for an empty alarm; the user clears it and picks 1 and 3.
    ASSERT_TRUE(dlg->ckAlarmOff->isChecked());
    EXPECT_FALSE(dlg->ckAlarm[0]->isEnabled());
    dlg->ckAlarmOff->click();
    dlg->ckAlarm[0]->click();
    dlg->ckAlarm[2]->click();
    dlg->txtSV->setText(QStringLiteral("1"));
    ASSERT_TRUE(dlg->btnOK_Click());
    EXPECT_EQ(m.SegmentTable.text(2, 3), " 5");
    EXPECT_EQ(m.SegmentTable.text(2, 11), "0");   // TS2 switch
    EXPECT_EQ(m.SegmentTable.text(2, 12), "0");   // TS2ON
}

TEST_F(SegDialogTest, OptionNineUsesOneAlarmNumber) {
    m.gMeterOpt[0] = 9;
    editor.grid = {{{1, 4}, "2"}};
    auto dlg = open(1);
    EXPECT_FALSE(dlg->cmbALM->isHidden());
    EXPECT_TRUE(dlg->ckAlarmOff->isHidden());
    EXPECT_EQ(dlg->cmbALM->currentText(), "2");
    dlg->txtSV->setText(QStringLiteral("1"));
    ASSERT_TRUE(dlg->btnOK_Click());
    EXPECT_EQ(m.SegmentTable.text(2, 3), "2");
}

class CopyDialogTest : public testing::Test {
protected:
    CopyDialogTest() {
        m.MonitorTable.setText(4, 1, "2");
    }
    zq::mdlZQ540 m;
    zq::ScriptedDialogs dialogs;
    FakeEditor editor;
};

TEST_F(CopyDialogTest, CopyDeleteAndTheirMessages) {
    m.PatternTable.setText(3, 1, "2");
    m.SegmentTable.setText(3, 4, "2557");
    m.SegmentTable.setText(3, 5, "60");
    m.SegmentTable.setText(3, 21 + 4, "1000");
    m.SegmentTable.setText(3, 21 + 5, "30");
    m.PatternTable.setText(7, 1, "10");
    zq::frmZQ540_PTN_M dlg(m, dialogs, editor);
    EXPECT_EQ(dlg.DecPoint(), 2);

    dlg.txtPTN_S->setText(QStringLiteral("3"));
    dlg.txtPTN_T->setText(QStringLiteral("3"));
    dlg.btnCopy_Click();
    dlg.txtPTN_T->setText(QString());
    dlg.btnCopy_Click();
    EXPECT_EQ(dialogs.messages(), (std::vector<QString>{"Input Error.(Pattern)", "Input Error.(Pattern)"}));
    EXPECT_EQ(editor.reloads, 0);

    dlg.txtPTN_T->setText(QStringLiteral("7"));
    dlg.btnCopy_Click();
    EXPECT_EQ(m.PatternTable.text(7, 1), "2");
    EXPECT_EQ(m.SegmentTable.text(7, 21 + 4), "1000");
    EXPECT_EQ(editor.reloads, 1);

    dlg.txtPTN_S_Commit();
    EXPECT_EQ(dlg.SegmentListGrid.text(1, 0), "Set Value") << "the list's titles stay";
    EXPECT_EQ(dlg.SegmentListGrid.text(2, 0), "SEG Time");
    EXPECT_EQ(dlg.SegmentListGrid.maxRows(), 2);
    EXPECT_EQ(dlg.SegmentListGrid.text(1, 1), "25.6");
    EXPECT_EQ(dlg.SegmentListGrid.text(2, 2), "30");
    ASSERT_EQ(dlg.Chart1->pointCount(), 3);
    EXPECT_DOUBLE_EQ(dlg.Chart1->xValue(0, 2), 90);
    EXPECT_DOUBLE_EQ(dlg.Chart1->value(0, 1), 25.6);

    dlg.btnDelete_Click();
    EXPECT_EQ(m.PatternTable.text(3, 1), "");
    EXPECT_EQ(m.SegmentTable.text(3, 4), "");
    EXPECT_EQ(dlg.SegmentListGrid.maxRows(), 0);
    EXPECT_EQ(dlg.Chart1->pointCount(), 1);
    EXPECT_EQ(editor.reloads, 2);
    EXPECT_EQ(m.PatternTable.text(7, 1), "2") << "the copy stays";

    dlg.txtPTN_S->setText(QString());
    dlg.btnDelete_Click();
    EXPECT_EQ(dialogs.messages().back(), "Input Pattern.(Delete Pattern)");
    EXPECT_EQ(editor.reloads, 2);
}

// Closing while a pattern box holds the focus: the box's handlers must not
// run on the dialog being destroyed.
TEST_F(CopyDialogTest, ClosesWithTheFocusInABox) {
    auto dlg = std::make_unique<zq::frmZQ540_PTN_M>(m, dialogs, editor);
    dlg->show();
    dlg->activateWindow();
    dlg->txtPTN_S->setFocus();
    dlg->txtPTN_S->setText(QStringLiteral("3"));
    QCoreApplication::processEvents();
    ASSERT_TRUE(dlg->txtPTN_S->hasFocus());
    dlg.reset();
    SUCCEED();
}

// Enter in a pattern box commits that box and presses no button: the source
// box draws its preview, and no pattern is copied or deleted.
TEST_F(CopyDialogTest, EnterInABoxPressesNoButton) {
    m.PatternTable.setText(3, 1, "2");
    m.SegmentTable.setText(3, 4, "1000");
    m.SegmentTable.setText(3, 5, "60");
    m.SegmentTable.setText(3, 21 + 4, "500");
    m.SegmentTable.setText(3, 21 + 5, "30");
    m.PatternTable.setText(5, 1, "1");
    m.SegmentTable.setText(5, 4, "1234");
    const auto cells = [&] {
        std::vector<std::string> v;
        for (int c = 1; c <= 30; ++c) {
            for (int r = 1; r <= 12; ++r) v.push_back(m.PatternTable.text(c, r));
            for (int r = 1; r <= 2079; ++r) v.push_back(m.SegmentTable.text(c, r));
        }
        return v;
    };
    const auto before = cells();
    zq::frmZQ540_PTN_M dlg(m, dialogs, editor);
    dlg.show();
    dlg.activateWindow();
    QCoreApplication::processEvents();
    for (QPushButton* b : {dlg.btnCopy, dlg.btnDelete, dlg.btnExit}) {
        EXPECT_FALSE(b->isDefault()) << b->text().toStdString();
        EXPECT_FALSE(b->autoDefault()) << b->text().toStdString();
    }
    struct Step {
        QLineEdit* box;
        const char* typed;
    };
    // The target 5, then the source 3 (which has a copy to give), then 30.
    for (const Step& step : {Step{dlg.txtPTN_T, "5"}, Step{dlg.txtPTN_S, "3"}, Step{dlg.txtPTN_S, "30"}}) {
        step.box->setFocus();
        step.box->selectAll();
        QTest::keyClicks(step.box, QString::fromUtf8(step.typed));
        QTest::keyClick(step.box, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(cells(), before) << "Enter after " << step.typed;
        EXPECT_EQ(editor.reloads, 0);
        EXPECT_TRUE(dlg.isVisible()) << "Enter closed the dialog";
        if (std::string(step.typed) == "3") {
            EXPECT_EQ(dlg.SegmentListGrid.maxRows(), 2) << "the source's preview";
            EXPECT_EQ(dlg.Chart1->pointCount(), 3);
        }
    }
    EXPECT_EQ(dlg.SegmentListGrid.maxRows(), 0) << "the preview of the empty pattern 30";
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(CopyDialogTest, PatternBoxesHoldTheirRange) {
    zq::frmZQ540_PTN_M dlg(m, dialogs, editor);
    dlg.txtPTN_S->setText(QStringLiteral("45"));
    dlg.txtPTN_S_InputCheck();
    EXPECT_EQ(dlg.txtPTN_S->text(), "30");
    dlg.txtPTN_T->setText(QStringLiteral("0"));
    dlg.txtPTN_T_InputCheck();
    EXPECT_EQ(dlg.txtPTN_T->text(), "");
    // A source that empties resets the chart to its ten hidden points.
    dlg.txtPTN_S->setText(QStringLiteral("0"));
    dlg.txtPTN_S_InputCheck();
    dlg.txtPTN_S_Commit();
    EXPECT_EQ(dlg.Chart1->pointCount(), 10);
    EXPECT_TRUE(zq::isHiddenValue(dlg.Chart1->value(0, 0)));
}

TEST_F(CopyDialogTest, EmptyPreviewIsPreparedLikeTheEditorsGraph) {
    zq::frmZQ540_PTN_M dlg(m, dialogs, editor);
    const zq::Chart& c = *dlg.Chart1;
    // Same look as the editor's graph: button-face background, white inside, dark blue line of width 2.
    EXPECT_EQ(c.backColor(), zq::bgrFromColor(c.palette().color(QPalette::Button)));
    EXPECT_EQ(c.innerColor(), 0x00FFFFFFu);
    EXPECT_EQ(c.seriesColor(0), 0x00C00000u);
    EXPECT_EQ(c.lineWidth(), 2);
    EXPECT_EQ(c.axisDecimals(zq::ChartAxis::X), 0);
    // Only the point count and the X range are the preview's own.
    EXPECT_EQ(c.axisMin(zq::ChartAxis::X), 0);
    EXPECT_EQ(c.axisMax(zq::ChartAxis::X), 10);
    EXPECT_EQ(c.axisMin(zq::ChartAxis::Y), 0);
    EXPECT_EQ(c.axisMax(zq::ChartAxis::Y), 100);
    ASSERT_EQ(c.pointCount(), 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(zq::isHiddenValue(c.value(0, i))) << i;
        EXPECT_EQ(c.xValue(0, i), 0) << i;
    }
    EXPECT_EQ(c.axisTitle(zq::ChartAxis::X), "Time");
    EXPECT_EQ(c.axisTitle(zq::ChartAxis::Y), "Temp");
}

}  // namespace
