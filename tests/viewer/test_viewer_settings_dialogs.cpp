// The viewer's settings dialogs and the files they write: exact bytes of the
// one-line files, the scale table's three writers keeping each other's
// columns, display and colour round trips, and Cancel changing nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QValidator>

#include "CellTable.h"
#include "Chart.h"
#include "GridFile.h"
#include "PlottaDisplayFlags.h"
#include "PlottaSettingsWriters.h"
#include "QtTestApp.h"
#include "ViewerSettings.h"
#include "ScriptedDialogs.h"
#include "frmPL_DispEnable.h"
#include "frmPL_GHeader.h"
#include "frmPL_LineColor.h"
#include "frmPL_XAngle.h"
#include "frmPL_YResolve.h"
#include "frmPL_YScale.h"

namespace fs = std::filesystem;

// Initialising this global registers the Qt application environment before gtest runs a test, as
// widgets cannot be created without an application object. Nothing reads the pointer, hence the
// attribute.
[[maybe_unused]] const auto* const kEnv = zq::test::addQtAppEnvironment("test_viewer_settings_dialogs");

namespace {

using zq::CellTable;
using zq::ChartAxis;

// The hidden settings tables as the main window holds them.
struct Tables {
    // Columns 1 to 4 hold the minimum and maximum of Y1 and then of Y2, column 5 the title, and
    // columns 6 to 9 the print margins.
    CellTable hsm{"sprdHSM", 9, 1};
    // Column 1 is the CH switch for the whole row; columns 2 to 4 switch the three series.
    CellTable disp{"sprdDisp", 4, 1};
    // The colours are kept as cell back colours, with series s in column s + 1.
    CellTable color{"sprdColor", 3, 1};
    // The designs give headers and default cells, so a new Tables is in the state before any
    // settings file is loaded. The tests use one as the empty target when they read a saved file
    // back.
    Tables() {
        zq::DesignScaleTable(hsm);
        zq::DesignDisplayTable(disp);
        zq::DesignColorTable(color);
    }
};

// Points ZQ540_HOME at a temporary folder of its own, so the dialogs write their files there and
// each test starts without saved settings. The dialogs work on the fixture's tables and chart,
// which is how a test sees what OK changed and what Cancel left alone.
class SettingsTest : public testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/zq_viewercfg_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        home_ = tmpl;
        // The setting writers do not create this folder; without it no file would appear and the
        // byte comparisons would fail.
        fs::create_directory(home_ + "/CFG");
        ::setenv("ZQ540_HOME", home_.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("ZQ540_HOME");
        fs::remove_all(home_);
    }
    // The place where the dialogs are expected to write the named settings file.
    std::string cfg(const char* name) const { return home_ + "/CFG/" + name; }
    // The main chart's Y limits, which the Y-axis Scale dialog opens on.
    void setYLimits(double y1Lo, double y1Hi, double y2Lo, double y2Hi) {
        chart_.setAxisMin(ChartAxis::Y, y1Lo);
        chart_.setAxisMax(ChartAxis::Y, y1Hi);
        chart_.setAxisMin(ChartAxis::Y2, y2Lo);
        chart_.setAxisMax(ChartAxis::Y2, y2Hi);
    }
    // Binary mode keeps the CR LF line ends. A missing file reads as empty, so tests that expect
    // no file ask fs::exists instead.
    static std::string bytes(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::string home_;
    Tables t_;
    zq::Chart chart_;
    // Records the messages a dialog would show and supplies prepared answers, so no test waits for
    // a user.
    zq::ScriptedDialogs dialogs_;
};

TEST(SettingsLines, OneLineFiles) {
    // The YDP line has a sign column in front, blank for zero and positive numbers, and a space
    // behind, so 3 gives " 3 " and -45 gives "-45 ". The angle line is the bare number. Neither
    // includes the line end.
    const struct {
        int v;
        const char* ydp;
        const char* angle;
    } cases[] = {{3, " 3 ", "3"}, {0, " 0 ", "0"}, {45, " 45 ", "45"}, {-45, "-45 ", "-45"}};
    for (const auto& c : cases) {
        EXPECT_EQ(zq::YdpFileLine(c.v), c.ydp);
        EXPECT_EQ(zq::XAngleFileLine(c.v), c.angle);
    }
}

TEST_F(SettingsTest, YResolveWritesTheChosenDecimals) {
    int decimals = 3;
    zq::frmPL_YResolve dlg(decimals, chart_);
    EXPECT_TRUE(dlg.optDecimal[3]->isChecked());
    // A fifth option button exists but is hidden, which leaves 0 to 3 decimals to choose from.
    EXPECT_TRUE(dlg.optDecimal[4]->isHidden());
    EXPECT_EQ(dlg.optDecimal[0]->text(), QStringLiteral("  1234 (Decimal : 0)"));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Y-axis Resolve"));
    dlg.optDecimal[2]->setChecked(true);
    dlg.btnOK_Click();
    // The dialog refers to the caller's variable, so OK updates it along with the chart and the
    // file.
    EXPECT_EQ(decimals, 2);
    EXPECT_EQ(chart_.axisDecimals(ChartAxis::Y), 2);
    EXPECT_EQ(bytes(cfg("YDP.CFG")), " 2 \r\n");
}

TEST_F(SettingsTest, YResolveOutOfRangeAndCancel) {
    // No option stands for 7 decimals, so none is checked and the index is -1. OK must not pass
    // that on as a number of decimals.
    int decimals = 7;
    {
        zq::frmPL_YResolve dlg(decimals, chart_);
        EXPECT_EQ(dlg.ChosenIndex(), -1);
        dlg.btnOK_Click();  // no choice: nothing changes
    }
    EXPECT_EQ(decimals, 7);
    EXPECT_FALSE(fs::exists(cfg("YDP.CFG")));
    // A value with an option of its own, so that Cancel is tested with a choice that has really
    // been changed.
    decimals = 1;
    zq::frmPL_YResolve dlg(decimals, chart_);
    dlg.optDecimal[0]->setChecked(true);
    dlg.btnCancel_Click();
    EXPECT_EQ(decimals, 1);
    EXPECT_FALSE(fs::exists(cfg("YDP.CFG")));
}

TEST_F(SettingsTest, WithoutTheCfgFolderTheSettingStillApplies) {
    // SetUp made the folder, so it is taken away before the dialog opens. The save then has no
    // place to go, yet the variable and the chart must still take the new value.
    fs::remove_all(home_ + "/CFG");
    int decimals = 3;
    zq::frmPL_YResolve dlg(decimals, chart_);
    dlg.optDecimal[1]->setChecked(true);
    dlg.btnOK_Click();
    EXPECT_EQ(decimals, 1);
    EXPECT_EQ(chart_.axisDecimals(ChartAxis::Y), 1);
    EXPECT_FALSE(fs::exists(home_ + "/CFG"));  // the viewer never creates it
}

TEST_F(SettingsTest, XAngleTurnsThePreviewAndWritesThePlainNumber) {
    int angle = 0;
    zq::frmPL_XAngle dlg(angle, chart_);
    EXPECT_EQ(dlg.txtAngle->text(), QStringLiteral("0"));
    dlg.txtAngle->setText(QStringLiteral("-45"));
    EXPECT_EQ(dlg.chtPreview->xLabelAngle(), -45);  // every input check turns the preview
    // The main chart keeps its angle until OK.
    EXPECT_EQ(chart_.xLabelAngle(), 0);
    dlg.txtAngle->setText(QStringLiteral("45"));
    dlg.btnOK_Click();
    EXPECT_EQ(angle, 45);
    EXPECT_EQ(chart_.xLabelAngle(), 45);
    // Unlike the line in YDP.CFG, this one has no padding around the number.
    EXPECT_EQ(bytes(cfg("XAngle.CFG")), "45\r\n");
}

TEST_F(SettingsTest, XAngleBoxTakesAWholeNumberOfUpToThreeDigits) {
    int angle = 0;
    zq::frmPL_XAngle dlg(angle, chart_);
    // The validator is asked directly because setText does not run it; it restricts what a user
    // types.
    const auto* v = dlg.txtAngle->validator();
    ASSERT_NE(v, nullptr);
    const struct {
        const char* text;
        bool ok;
    } cases[] = {{"90", true}, {"-360", true}, {"1000", false}, {"2.5", false}, {"a", false}};
    for (const auto& c : cases) {
        // validate takes the text and the cursor position by non-const reference and may change
        // them, so each case gets its own copies.
        QString s = QString::fromLatin1(c.text);
        int pos = 0;
        // Text that could still become valid with more typing is reported as Intermediate, which
        // counts as not accepted here.
        EXPECT_EQ(v->validate(s, pos) == QValidator::Acceptable, c.ok) << c.text;
    }
}

TEST_F(SettingsTest, YScaleOpensOnTheChartAndWritesColumnsOneToFour) {
    // The table's scale cells are still empty, so the texts expected below can come from the chart
    // alone. They are formatted with one decimal: 100 opens as "100.0".
    setYLimits(0, 100, -10, 50);
    zq::frmPL_YScale dlg(t_.hsm, chart_, dialogs_);
    EXPECT_EQ(dlg.txtY1Min->text(), QStringLiteral("0.0"));
    EXPECT_EQ(dlg.txtY1Max->text(), QStringLiteral("100.0"));
    EXPECT_EQ(dlg.txtY2Min->text(), QStringLiteral("-10.0"));
    EXPECT_EQ(dlg.txtY2Max->text(), QStringLiteral("50.0"));
    EXPECT_EQ(dlg.chtPreview->axisMax(ChartAxis::Y2), 50);

    dlg.txtY1Max->setText(QStringLiteral("250.5"));
    dlg.ApplyPreview();
    EXPECT_EQ(dlg.chtPreview->axisMax(ChartAxis::Y), 250.5);
    EXPECT_EQ(chart_.axisMax(ChartAxis::Y), 100);  // the main chart waits for OK
    dlg.txtY2Min->setText(QStringLiteral("5"));
    dlg.btnOK_Click();
    // The cells receive the texts of the boxes, not reformatted numbers: the untouched ones keep
    // "0.0" and "50.0", while the typed "5" stays "5".
    EXPECT_EQ(t_.hsm.text(1, 1), "0.0");
    EXPECT_EQ(t_.hsm.text(2, 1), "250.5");
    EXPECT_EQ(t_.hsm.text(3, 1), "5");
    EXPECT_EQ(t_.hsm.text(4, 1), "50.0");
    EXPECT_EQ(chart_.axisMax(ChartAxis::Y), 250.5);
    EXPECT_EQ(chart_.axisMin(ChartAxis::Y2), 5);
    EXPECT_TRUE(fs::exists(cfg("HSM.CFG")));
}

// The preview draws no pair that OK refuses: after a good pair, a pair with
// an emptied box, a box without a number or a maximum below its minimum
// leaves its axis at the last pair OK would take (never from 0, never
// between the refused numbers), while the other axis follows its boxes; the
// refused pair is refused by OK too. A good pair typed again is taken.
TEST_F(SettingsTest, YScalePreviewDrawsNoPairThatOkRefuses) {
    struct Case {
        const char *min, *max;
        bool refused;
    };
    // The last two rows are good pairs, one with equal limits and one wholly negative. They show
    // that the preview still moves after a pair was accepted before.
    const Case cases[] = {
        {"", "200", true},   {"20", "", true},     {"abc", "200", true}, {"20", "-", true},
        {"40", "10", true},  {"0", "-0.1", true},  {"-20.5", "-30", true},
        {"50", "50", false}, {"-30", "-20.5", false},
    };
    // Pointers to members let one loop body serve both axes: each entry names the axis under test
    // with its two boxes, and the other axis with its maximum box.
    const struct {
        ChartAxis axis;
        QLineEdit* zq::frmPL_YScale::*min;
        QLineEdit* zq::frmPL_YScale::*max;
        QLineEdit* zq::frmPL_YScale::*otherMax;
        ChartAxis other;
        const char* name;
    } axes[] = {{ChartAxis::Y, &zq::frmPL_YScale::txtY1Min, &zq::frmPL_YScale::txtY1Max,
                 &zq::frmPL_YScale::txtY2Max, ChartAxis::Y2, "PV / SV"},
                {ChartAxis::Y2, &zq::frmPL_YScale::txtY2Min, &zq::frmPL_YScale::txtY2Max,
                 &zq::frmPL_YScale::txtY1Max, ChartAxis::Y, "MV"}};
    for (const auto& a : axes) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(a.name) + " " + c.min + "/" + c.max);
            // A pair accepted in an earlier round has changed the chart, so its limits are reset
            // before the next dialog opens on them.
            setYLimits(10, 100, -10, 50);
            // New for each round, so the message count below belongs to this case alone.
            zq::ScriptedDialogs dialogs;
            zq::frmPL_YScale dlg(t_.hsm, chart_, dialogs);
            // A good pair first: the last one OK would take.
            (dlg.*a.min)->setText(QStringLiteral("5"));
            (dlg.*a.max)->setText(QStringLiteral("70"));
            dlg.ApplyPreview();
            ASSERT_EQ(dlg.chtPreview->axisMin(a.axis), 5);
            ASSERT_EQ(dlg.chtPreview->axisMax(a.axis), 70);

            (dlg.*a.min)->setText(QString::fromLatin1(c.min));
            (dlg.*a.max)->setText(QString::fromLatin1(c.max));
            (dlg.*a.otherMax)->setText(QStringLiteral("500"));
            // Both axes have changed by now. A refused pair on one must not hold back the other,
            // whose maximum has to reach 500.
            dlg.ApplyPreview();
            EXPECT_EQ(dlg.chtPreview->axisMax(a.other), 500);
            // The expected limits of a good pair come from the function that turns texts into a
            // pair, so equal limits are compared with whatever it makes of them.
            const zq::ScalePair typed = zq::ScalePairFromTexts(c.min, c.max);
            // For "" and "200" the minimum stays at 5, the last good value. A 0 would mean the
            // empty box was drawn as a number, and a 10 that the preview fell back to the main
            // chart.
            EXPECT_EQ(dlg.chtPreview->axisMin(a.axis), c.refused ? 5 : typed.min);
            EXPECT_EQ(dlg.chtPreview->axisMax(a.axis), c.refused ? 70 : typed.max);

            dlg.btnOK_Click();
            EXPECT_EQ(dialogs.messages().size(), c.refused ? 1u : 0u);
            EXPECT_EQ(dlg.result() == QDialog::Accepted, !c.refused);
        }
    }
}

// A maximum below its minimum or a box without a number, on either axis, is
// refused with a message naming the axis: the table, the chart and
// CFG/HSM.CFG stay as they were and the dialog stays open. Equal limits and a
// good pair are taken; equal limits are drawn as minimum..minimum + 1.
TEST_F(SettingsTest, YScaleRefusesAMaximumBelowItsMinimum) {
    struct Case {
        const char *y1Min, *y1Max, *y2Min, *y2Max;
        const char* msg;  // nullptr: taken
        // Refused cases never reach the comparison with these four, so their zeros are mere
        // filler.
        double y1Lo, y1Hi, y2Lo, y2Hi;  // drawn once taken (the table applied)
    };
    // Where both axes are wrong, as in 40/10 with 50/5, a single message about PV / SV is
    // expected: that pair is checked first and the check stops there.
    const Case cases[] = {
        {"40", "10", "0", "100", "PV / SV: Max is below Min.", 0, 0, 0, 0},
        {"0", "100", "50", "5", "MV: Max is below Min.", 0, 0, 0, 0},
        {"40", "10", "50", "5", "PV / SV: Max is below Min.", 0, 0, 0, 0},
        {"0", "-0.1", "0", "100", "PV / SV: Max is below Min.", 0, 0, 0, 0},
        {"-20.5", "-30", "0", "100", "PV / SV: Max is below Min.", 0, 0, 0, 0},
        {"", "100", "0", "100", "PV / SV Min: enter a number.", 0, 0, 0, 0},
        {"0", "100", "0", "", "MV Max: enter a number.", 0, 0, 0, 0},
        {"0", "-", "", "100", "PV / SV Max: enter a number.", 0, 0, 0, 0},
        {"0", "100", ".", "100", "MV Min: enter a number.", 0, 0, 0, 0},
        {"50", "50", "7", "7", nullptr, 50, 51, 7, 8},
        {"10", "40", "-10", "90.5", nullptr, 10, 40, -10, 90.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.y1Min) + "/" + c.y1Max + " " + c.y2Min + "/" + c.y2Max);
        // An accepted case leaves a file behind, which would spoil the check that a refusal writes
        // none. Removing a file that does not exist is not an error.
        fs::remove(cfg("HSM.CFG"));
        // Local tables and a local chart keep an accepted case from becoming the starting point of
        // the next one.
        Tables t;
        zq::Chart chart;
        for (ChartAxis a : {ChartAxis::Y, ChartAxis::Y2}) {
            chart.setAxisMin(a, 0);
            chart.setAxisMax(a, 100);
        }
        zq::ScriptedDialogs dialogs;
        zq::frmPL_YScale dlg(t.hsm, chart, dialogs);
        dlg.txtY1Min->setText(QString::fromLatin1(c.y1Min));
        dlg.txtY1Max->setText(QString::fromLatin1(c.y1Max));
        dlg.txtY2Min->setText(QString::fromLatin1(c.y2Min));
        dlg.txtY2Max->setText(QString::fromLatin1(c.y2Max));
        dlg.btnOK_Click();
        if (c.msg) {
            // Comparing the whole list also proves that exactly one message was shown.
            EXPECT_EQ(dialogs.messages(), std::vector<QString>{QString::fromLatin1(c.msg)});
            EXPECT_NE(dlg.result(), QDialog::Accepted);
            // The scale cells of a newly designed table are empty, and a refusal must leave them
            // so.
            for (int col = 1; col <= 4; ++col) EXPECT_EQ(t.hsm.text(col, 1), "") << col;
            EXPECT_FALSE(fs::exists(cfg("HSM.CFG")));
            for (ChartAxis a : {ChartAxis::Y, ChartAxis::Y2}) {
                EXPECT_EQ(chart.axisMin(a), 0);
                EXPECT_EQ(chart.axisMax(a), 100);
            }
            continue;
        }
        EXPECT_TRUE(dialogs.messages().empty());
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        // Loading into a new table makes sure the values come from the file and not from the table
        // the dialog changed.
        Tables saved;
        ASSERT_TRUE(zq::GridFile::load(saved.hsm, cfg("HSM.CFG")));
        EXPECT_EQ(saved.hsm.text(1, 1), c.y1Min);
        EXPECT_EQ(saved.hsm.text(2, 1), c.y1Max);
        EXPECT_EQ(saved.hsm.text(3, 1), c.y2Min);
        EXPECT_EQ(saved.hsm.text(4, 1), c.y2Max);
        // The file keeps the texts as typed, and equal limits are widened when the table is read:
        // "7" and "7" are saved unchanged and give 7 to 8.
        const zq::AxisScales s = zq::ScalesFromTable(saved.hsm);
        EXPECT_EQ(s.y1Min, c.y1Lo);
        EXPECT_EQ(s.y1Max, c.y1Hi);
        EXPECT_EQ(s.y2Min, c.y2Lo);
        EXPECT_EQ(s.y2Max, c.y2Hi);
    }
}

// An emptied box is not kept as an empty cell (which the next file open
// would read as automatic scales for both axes): with scales, a title and
// margins already saved, OK on an emptied box leaves CFG/HSM.CFG byte for
// byte, the table and the chart as they were, and the dialog open; once the
// box holds a number again, OK takes the pair.
TEST_F(SettingsTest, YScaleKeepsTheScaleFileWhenABoxIsEmptied) {
    // One text for each of the nine columns in order: two scale pairs, the title and four margins.
    const char* saved[] = {"20", "80", "0", "50", "Line 2", "10", "12.5", "7", "8"};
    for (int c = 1; c <= 9; ++c) t_.hsm.setText(c, 1, saved[c - 1]);
    zq::SaveHsmFile(t_.hsm);
    const std::string before = bytes(cfg("HSM.CFG"));
    ASSERT_FALSE(before.empty());
    // The dialog fills its boxes from the chart, so the chart is given the same limits as the
    // saved table.
    chart_.setAxisMin(ChartAxis::Y, 20);
    chart_.setAxisMax(ChartAxis::Y, 80);
    chart_.setAxisMin(ChartAxis::Y2, 0);
    chart_.setAxisMax(ChartAxis::Y2, 50);

    zq::frmPL_YScale dlg(t_.hsm, chart_, dialogs_);
    // The dialog is really shown, so that isVisible() can tell whether OK closed it.
    dlg.show();
    for (QLineEdit* box : {dlg.txtY1Min, dlg.txtY2Max}) {
        // The text is put back at the end of the round, so the second round has one empty box and
        // not two.
        const QString kept = box->text();
        box->clear();
        // A click on the button itself also covers its connection to the OK handler, which a
        // direct call would bypass.
        dlg.btnOK->click();
        EXPECT_TRUE(dlg.isVisible()) << box->objectName().toStdString();
        EXPECT_NE(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(bytes(cfg("HSM.CFG")), before);
        for (int c = 1; c <= 9; ++c) EXPECT_EQ(t_.hsm.text(c, 1), saved[c - 1]) << c;
        EXPECT_EQ(chart_.axisMin(ChartAxis::Y), 20);
        EXPECT_EQ(chart_.axisMax(ChartAxis::Y2), 50);
        box->setText(kept);
    }
    // The recorder keeps the messages of both rounds, one for each refused OK, in the order of the
    // boxes.
    EXPECT_EQ(dialogs_.messages(), (std::vector<QString>{QStringLiteral("PV / SV Min: enter a number."),
                                                         QStringLiteral("MV Max: enter a number.")}));

    dlg.txtY1Min->setText(QStringLiteral("25"));
    dlg.btnOK->click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_NE(bytes(cfg("HSM.CFG")), before);
    EXPECT_EQ(t_.hsm.text(1, 1), "25");
    // The title shares the table with the scales, and a successful OK on the scales leaves it
    // alone.
    EXPECT_EQ(t_.hsm.text(5, 1), "Line 2");
}

TEST_F(SettingsTest, TheThreeWritersOfTheScaleFileKeepEachOthersColumns) {
    // The print margins (written by their own dialog) are in the table.
    const char* margins[] = {"10", "12.5", "7", "8"};
    // Columns 6 to 9 take the array's entries 0 to 3.
    for (int c = 6; c <= 9; ++c) t_.hsm.setText(c, 1, margins[c - 6]);
    zq::SaveHsmFile(t_.hsm);
    {
        zq::frmPL_YScale dlg(t_.hsm, chart_, dialogs_);
        // The Y2 boxes stay as the dialog opened them; only the PV / SV pair is typed.
        dlg.txtY1Min->setText(QStringLiteral("20"));
        dlg.txtY1Max->setText(QStringLiteral("80"));
        dlg.btnOK_Click();
    }
    {
        zq::frmPL_GHeader dlg(t_.hsm, chart_);
        dlg.txtHeader->setText(QStringLiteral("Furnace 3 — 온도"));
        dlg.btnOK_Click();
    }
    // The dash and the Korean letters check that the title passes from the box to the chart, and
    // below through the file, without loss outside ASCII.
    EXPECT_EQ(chart_.title(), "Furnace 3 — 온도");

    Tables fresh;
    ASSERT_TRUE(zq::GridFile::load(fresh.hsm, cfg("HSM.CFG")));
    // These cells were written by the scale dialog before the title dialog saved the file again,
    // so finding them here shows the later save did not drop them.
    EXPECT_EQ(fresh.hsm.text(1, 1), "20");
    EXPECT_EQ(fresh.hsm.text(2, 1), "80");
    EXPECT_EQ(fresh.hsm.text(5, 1), "Furnace 3 — 온도");
    for (int c = 6; c <= 9; ++c) EXPECT_EQ(fresh.hsm.text(c, 1), margins[c - 6]) << c;
    EXPECT_EQ(fresh.hsm.text(1, CellTable::kHeaderRowUpper), "Scale Y1");  // saved whole
}

TEST_F(SettingsTest, TitleDialogOpensOnTheChartTitleAndCancelKeepsIt) {
    chart_.setTitle("Line 1");
    zq::frmPL_GHeader dlg(t_.hsm, chart_);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Graph Title Setup"));
    EXPECT_EQ(dlg.txtHeader->text(), QStringLiteral("Line 1"));
    dlg.txtHeader->setText(QStringLiteral("other"));
    // The preview follows the box as it is typed, before OK or Cancel.
    EXPECT_EQ(dlg.chtPreview->title(), "other");
    dlg.btnCancel_Click();
    EXPECT_EQ(chart_.title(), "Line 1");
    // The first title was set on the chart directly, so the table's title cell was empty from the
    // start and Cancel must not fill it.
    EXPECT_EQ(t_.hsm.text(5, 1), "");
    EXPECT_FALSE(fs::exists(cfg("HSM.CFG")));
}

TEST_F(SettingsTest, DisplayFlagsRowAndCh) {
    // Series s is controlled by column s + 2, so column 3 switches series 1.
    t_.disp.setText(3, 1, "0");
    zq::ApplyDisplayRow(t_.disp, 1, chart_);
    EXPECT_TRUE(chart_.seriesVisible(0));
    EXPECT_FALSE(chart_.seriesVisible(1));
    EXPECT_TRUE(chart_.seriesVisible(2));
    t_.disp.setText(1, 1, "0");  // CH 0 hides the row whatever its cells say
    zq::ApplyDisplayRow(t_.disp, 1, chart_);
    for (int s = 0; s < 3; ++s) EXPECT_FALSE(chart_.seriesVisible(s)) << s;
    // The cells are read as numbers: 2.5 in CH is not zero and counts as on, while "abc" has no
    // leading number and switches series 0 off.
    t_.disp.setText(1, 1, "2.5");
    t_.disp.setText(2, 1, "abc");
    zq::ApplyDisplayRow(t_.disp, 1, chart_);
    EXPECT_FALSE(chart_.seriesVisible(0));
    EXPECT_TRUE(chart_.seriesVisible(2));
}

TEST_F(SettingsTest, DisplayEnableRoundTripDataOnly) {
    zq::frmPL_DispEnable dlg(t_.disp, chart_);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Display Enable Setup"));
    // The CH column is hidden in this dialog, so its cell is not offered to the user.
    EXPECT_TRUE(dlg.sprdDisp.colHidden(1));
    for (auto* box : dlg.chkSeries) EXPECT_TRUE(box->isChecked());
    dlg.chkSeries[1]->setChecked(false);  // SV off
    // The check box writes into the dialog's own copy of the table.
    EXPECT_EQ(dlg.sprdDisp.text(3, 1), "0");
    EXPECT_EQ(t_.disp.text(3, 1), "1");  // the main table waits for OK
    dlg.btnOK_Click();
    EXPECT_EQ(t_.disp.text(3, 1), "0");
    EXPECT_TRUE(chart_.seriesVisible(0));
    EXPECT_FALSE(chart_.seriesVisible(1));

    const std::string file = bytes(cfg("GDisp.CFG"));
    EXPECT_NE(file.find("mode\tdata\r\n"), std::string::npos);
    Tables fresh;
    // A colour that differs from the design is set before loading, so a load that also brought
    // back the looks would be noticed.
    fresh.disp.setBackColor(2, 1, 0x00C0C0C0);  // a data-only load keeps the looks
    ASSERT_TRUE(zq::GridFile::load(fresh.disp, cfg("GDisp.CFG")));
    for (int c = 1; c <= 4; ++c) EXPECT_EQ(fresh.disp.text(c, 1), t_.disp.text(c, 1)) << c;
    EXPECT_EQ(fresh.disp.backColor(2, 1), 0x00C0C0C0u);
}

TEST_F(SettingsTest, DisplayEnableChClickSetsTheRow) {
    zq::frmPL_DispEnable dlg(t_.disp, chart_);
    // The test sets the CH cell and then calls the click handler itself. The handler copies the
    // new state of CH to the three series cells and their check boxes, in both directions.
    dlg.sprdDisp.setText(1, 1, "0");
    dlg.sprdDisp_ButtonClicked(1, 1);
    for (int c = 2; c <= 4; ++c) EXPECT_EQ(dlg.sprdDisp.text(c, 1), "0") << c;
    for (auto* box : dlg.chkSeries) EXPECT_FALSE(box->isChecked());
    dlg.sprdDisp.setText(1, 1, "1");
    dlg.sprdDisp_ButtonClicked(1, 1);
    for (int c = 2; c <= 4; ++c) EXPECT_EQ(dlg.sprdDisp.text(c, 1), "1") << c;
    dlg.btnCancel_Click();
    EXPECT_FALSE(fs::exists(cfg("GDisp.CFG")));
}

TEST_F(SettingsTest, LineColorRoundTrip) {
    zq::ScriptedDialogs dialogs;
    // Series 1 belongs to column 2 of the colour table; the dialog takes its colours from the
    // chart when it opens.
    chart_.setSeriesColor(1, 0x00123456);
    zq::frmPL_LineColor dlg(t_.color, chart_, dialogs);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Line Color Setup"));
    EXPECT_EQ(dlg.sprdColorTable.text(0, 0), "CH");
    EXPECT_EQ(dlg.sprdColorTable.backColor(2, 1), 0x00123456u);

    // The answer must be queued before the click, because the handler asks for the colour during
    // the call.
    dialogs.answerColor(65280u);
    dlg.sprdColor_Click(1, 1);
    // The colour choice opens on the present colour of the cell that was clicked, here that of
    // series 0.
    EXPECT_EQ(dialogs.calls(zq::ScriptedDialogs::Kind::Color)[0].initialColor, chart_.seriesColor(0));
    dialogs.answerColor(std::nullopt);  // cancelling keeps the colour
    dlg.sprdColor_Click(2, 1);
    dlg.sprdColor_Click(2, 0);  // a header opens nothing
    // The two clicks in row 1 count, the cancelled one included; the click in row 0 adds none.
    EXPECT_EQ(dialogs.calls(zq::ScriptedDialogs::Kind::Color).size(), 2u);
    dlg.btnOK_Click();

    EXPECT_EQ(chart_.seriesColor(0), 65280u);
    EXPECT_EQ(chart_.seriesColor(1), 0x00123456u);
    Tables fresh;
    ASSERT_TRUE(zq::GridFile::load(fresh.color, cfg("GColor.CFG")));
    EXPECT_EQ(fresh.color.backColor(1, 1), 65280u);
    EXPECT_EQ(fresh.color.backColor(2, 1), 0x00123456u);
    // The third series was never clicked, yet its colour is in the file too, as the dialog saves
    // the whole row.
    EXPECT_EQ(fresh.color.backColor(3, 1), chart_.seriesColor(2));
}

}  // namespace
