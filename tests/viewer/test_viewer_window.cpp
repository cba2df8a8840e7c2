// The viewer's main window over a program folder of its own: start-up with
// and without settings files, loading (and a file without samples), the
// chart rebuild, label formats, the range dialog and the calendar, the
// crosshair, the toolbar and the help; and where a failure or an odd file
// must not mislead: the chart print without a printer, Enter in the
// calendar's year box, a file without samples after one with samples, the
// range dialog with overlong labels.
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include <QAction>
#include <QApplication>
#include <QToolBar>
#include <QToolButton>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QTimer>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPrinter>
#include <QTest>

#include <fstream>

#include "GridFile.h"
#include "PdfTools.h"
#include "PrintJob.h"
#include "QtTestApp.h"
#include "ScriptedDialogs.h"
#include "ShellLauncher.h"
#include "ViewerSettings.h"
#include "frmPL_About.h"
#include "frmPL_Main.h"
#include "frmPL_SelectDate.h"
#include "frmPL_LineColor.h"
#include "frmPL_XScale.h"
#include "frmPL_YScale.h"

using namespace zq;

[[maybe_unused]] const auto* const kEnv = zq::test::addQtAppEnvironment("test_viewer_window");

namespace {

class ViewerWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        home_ = dir_.path().toStdString();
        ::setenv("ZQ540_HOME", home_.c_str(), 1);
        setShellBackend(&shell_);
    }
    void TearDown() override
    {
        win_.reset();
        setShellBackend(nullptr);
        ::unsetenv("ZQ540_HOME");
    }
    void makeCfg() { QDir(dir_.path()).mkpath(QStringLiteral("CFG")); }
    std::string write(const std::string& rel, const std::string& bytes)
    {
        const std::string p = home_ + "/" + rel;
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    frmPL_Main& open()
    {
        win_ = std::make_unique<frmPL_Main>(m_, dialogs_);
        win_->resize(900, 600);
        return *win_;
    }
    // Opens a file through File > Open and runs the load timer's tick.
    void load(const std::string& path)
    {
        dialogs_.answerOpenFile(QString::fromStdString(path));
        win_->mFileOpen_Click();
        ASSERT_TRUE(win_->tmrDataLoad->isActive());
        win_->tmrDataLoad_Timer();
    }

    QTemporaryDir dir_;
    std::string home_;
    RecordingShellBackend shell_;
    ScriptedDialogs dialogs_;
    mdlZQ540_Plotta m_;
    std::unique_ptr<frmPL_Main> win_;
};

const char* const kThree =
    "2024-03-05\t10:00:00\t25\t26.5\t40\r\n"
    "2024-03-05\t10:00:30\t25\t27\t41\r\n"
    "2024-03-06\t11:02:03\t25\t1E+308\t42\r\n";

}  // namespace

TEST_F(ViewerWindow, StartsWithoutCfgFolderOnTheDefaults)
{
    frmPL_Main& w = open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("ZQ540 Graph Viewer KX2.0.0"));
    EXPECT_EQ(m_.gYDecimals, 3);
    EXPECT_EQ(m_.gXLabelAngle, 0);
    Chart& c = *w.Chart1;
    EXPECT_EQ(c.axisMin(ChartAxis::Y), 0);
    EXPECT_EQ(c.axisMax(ChartAxis::Y), 100);
    EXPECT_EQ(c.axisMax(ChartAxis::Y2), 100);
    EXPECT_EQ(c.axisMin(ChartAxis::X), 0);
    EXPECT_EQ(c.axisMax(ChartAxis::X), 50);
    EXPECT_EQ(c.pointCount(), 50);
    EXPECT_EQ(c.seriesCount(), 3);
    EXPECT_TRUE(isHiddenValue(c.value(1, 10)));
    EXPECT_EQ(c.axisDecimals(ChartAxis::Y), 3);
    EXPECT_EQ(c.axisDecimals(ChartAxis::Y2), 1);
    EXPECT_EQ(c.legend(2), "MV");
    EXPECT_TRUE(c.onSecondAxis(2));
    EXPECT_EQ(c.axisTitle(ChartAxis::X), "Date / Time");
    for (int s = 0; s < 3; ++s)
        EXPECT_TRUE(c.seriesVisible(s));
    EXPECT_TRUE(w.mGraph3D->isChecked());
    EXPECT_TRUE(w.mGraphCluster->isChecked());
    EXPECT_TRUE(w.mGraphXFormatItem[0]->isChecked());
    EXPECT_FALSE(w.mFileSaveText->isEnabled());
    EXPECT_FALSE(w.toolbarButton("FE")->isEnabled());
    EXPECT_TRUE(w.optThick[0]->isChecked());
    EXPECT_EQ(w.statusPanel(5), QStringLiteral("Y1"));
    EXPECT_EQ(w.statusPanel(7), QStringLiteral("Y2"));
    EXPECT_EQ(w.mGraphXScale->shortcut(), QKeySequence(QStringLiteral("Ctrl+X")));
    EXPECT_EQ(w.mHelpHelp->shortcut(), QKeySequence(Qt::Key_F1));
}

TEST_F(ViewerWindow, StartsFromTheSettingsFiles)
{
    makeCfg();
    write("CFG/YDP.CFG", " 2 \r\n");
    write("CFG/XAngle.CFG", "-45\r\n");
    {
        mdlZQ540_Plotta src;
        src.sprdHSM.setText(kHsmY1Min, 1, "50");
        src.sprdHSM.setText(kHsmY1Max, 1, "50");
        src.sprdHSM.setText(kHsmY2Min, 1, "10");
        src.sprdHSM.setText(kHsmY2Max, 1, "20");
        src.sprdHSM.setText(kHsmTitle, 1, "Kiln");
        ASSERT_TRUE(GridFile::save(src.sprdHSM, home_ + "/CFG/HSM.CFG", false));
        src.sprdDisp.setText(3, 1, "0");
        ASSERT_TRUE(GridFile::save(src.sprdDisp, home_ + "/CFG/GDisp.CFG", true));
        src.sprdColor.setBackColor(1, 1, 0x00123456);
        ASSERT_TRUE(GridFile::save(src.sprdColor, home_ + "/CFG/GColor.CFG", false));
    }
    frmPL_Main& w = open();
    Chart& c = *w.Chart1;
    EXPECT_EQ(c.axisDecimals(ChartAxis::Y), 2);
    EXPECT_EQ(c.xLabelAngle(), -45);
    EXPECT_EQ(c.axisMin(ChartAxis::Y), 50);
    EXPECT_EQ(c.axisMax(ChartAxis::Y), 51);
    EXPECT_EQ(c.axisMin(ChartAxis::Y2), 10);
    EXPECT_EQ(c.axisMax(ChartAxis::Y2), 20);
    EXPECT_EQ(c.title(), "Kiln");
    EXPECT_TRUE(c.seriesVisible(0));
    EXPECT_FALSE(c.seriesVisible(1));
    EXPECT_EQ(c.seriesColor(0), 0x00123456u);
    // The scales hold through a load: the table is applied at every rebuild.
    load(write("a.DAT", kThree));
    EXPECT_EQ(c.axisMin(ChartAxis::Y), 50);
    EXPECT_EQ(c.axisMax(ChartAxis::Y), 51);
    EXPECT_FALSE(c.seriesVisible(1));
}

// A scale file whose maximum lies below its minimum (written by an older
// version, or by hand) is drawn between its two numbers, at start and after
// every rebuild; the Y scale dialog opens on that range and its OK keeps it
// in the file in order.
TEST_F(ViewerWindow, KeptScalesWithTheMaximumBelowTheMinimumAreDrawnBetweenThem)
{
    makeCfg();
    {
        mdlZQ540_Plotta src;
        src.sprdHSM.setText(kHsmY1Min, 1, "40");
        src.sprdHSM.setText(kHsmY1Max, 1, "10");
        src.sprdHSM.setText(kHsmY2Min, 1, "80");
        src.sprdHSM.setText(kHsmY2Max, 1, "-20.5");
        ASSERT_TRUE(GridFile::save(src.sprdHSM, home_ + "/CFG/HSM.CFG", false));
    }
    frmPL_Main& w = open();
    Chart& c = *w.Chart1;
    const auto expectDrawn = [&] {
        EXPECT_EQ(c.axisMin(ChartAxis::Y), 10);
        EXPECT_EQ(c.axisMax(ChartAxis::Y), 40);
        EXPECT_EQ(c.axisMin(ChartAxis::Y2), -20.5);
        EXPECT_EQ(c.axisMax(ChartAxis::Y2), 80);
    };
    expectDrawn();
    load(write("a.DAT", kThree));
    expectDrawn();
    {
        frmPL_YScale dlg(m_.sprdHSM, c, dialogs_);
        EXPECT_EQ(dlg.txtY1Min->text(), QStringLiteral("10.0"));
        EXPECT_EQ(dlg.txtY1Max->text(), QStringLiteral("40.0"));
        dlg.btnOK_Click();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    expectDrawn();
    mdlZQ540_Plotta kept;
    ASSERT_TRUE(GridFile::load(kept.sprdHSM, home_ + "/CFG/HSM.CFG"));
    EXPECT_EQ(kept.sprdHSM.text(kHsmY1Min, 1), "10.0");
    EXPECT_EQ(kept.sprdHSM.text(kHsmY1Max, 1), "40.0");
    EXPECT_EQ(kept.sprdHSM.text(kHsmY2Min, 1), "-20.5");
    EXPECT_EQ(kept.sprdHSM.text(kHsmY2Max, 1), "80.0");
}

TEST_F(ViewerWindow, LoadsAFileAndRebuildsTheChart)
{
    frmPL_Main& w = open();
    const std::string path = write("a.DAT", kThree);
    load(path);
    EXPECT_EQ(w.statusPanel(1).toStdString(), path);
    EXPECT_EQ(m_.gLoadedPath, path);
    EXPECT_FALSE(w.lblMSG->isVisible());
    EXPECT_TRUE(w.mFileSaveText->isEnabled());
    EXPECT_TRUE(w.toolbarButton("FT")->isEnabled());
    EXPECT_TRUE(w.mFileSaveExcel->isEnabled());
    Chart& c = *w.Chart1;
    ASSERT_EQ(c.pointCount(), 3);
    EXPECT_EQ(c.value(0, 0), 26.5);  // PV
    EXPECT_EQ(c.value(1, 1), 25);    // SV
    EXPECT_EQ(c.value(2, 2), 42);    // MV
    EXPECT_TRUE(isHiddenValue(c.value(0, 2)));
    EXPECT_EQ(c.pointLabelText(2), "2024-03-06 11:02:03");
    // The X axis that the empty chart fixed at 0..50 follows the data now.
    EXPECT_EQ(c.axisMin(ChartAxis::X), 0);
    EXPECT_EQ(c.axisMax(ChartAxis::X), 2);
    EXPECT_EQ(m_.gRangeStart, "2024-03-05 10:00:00");
    EXPECT_EQ(m_.gRangeEnd, "2024-03-06 11:02:03");
}

TEST_F(ViewerWindow, FileWithoutSamplesShowsTheEmptyChart)
{
    frmPL_Main& w = open();
    load(write("a.DAT", kThree));
    load(write("b.DAT", "no samples here\r\n"));
    EXPECT_EQ(m_.gLoadedCount, 0);
    EXPECT_EQ(m_.ShownCount(), 0u);
    EXPECT_EQ(w.Chart1->pointCount(), 50);
    EXPECT_TRUE(isHiddenValue(w.Chart1->value(0, 0)));
    EXPECT_EQ(w.Chart1->pointLabelText(0), "");
    EXPECT_TRUE(m_.gFileFirst.empty());
    // A label format chosen now keeps the empty chart, with its X title.
    w.mGraphXFormatItem[2]->trigger();
    EXPECT_EQ(w.Chart1->pointCount(), 50);
    EXPECT_EQ(w.Chart1->axisMax(ChartAxis::X), 50);
    EXPECT_EQ(w.Chart1->axisTitle(ChartAxis::X), "Elapsed Time");
    // With nothing loaded the range dialog does not open.
    w.mGraphXScale_Click();
    EXPECT_TRUE(dialogs_.messages().empty());
}

TEST_F(ViewerWindow, CancelledOpenChangesNothing)
{
    frmPL_Main& w = open();
    load(write("a.DAT", kThree));
    dialogs_.answerOpenFile(std::nullopt);
    w.mFileOpen_Click();
    EXPECT_FALSE(w.tmrDataLoad->isActive());
    EXPECT_EQ(m_.gLoadedCount, 3);
    EXPECT_EQ(w.statusPanel(1).toStdString(), home_ + "/a.DAT");
}

TEST_F(ViewerWindow, LabelFormats)
{
    frmPL_Main& w = open();
    // Without a file the items change nothing.
    w.mGraphXFormatItem[2]->trigger();
    EXPECT_TRUE(w.mGraphXFormatItem[0]->isChecked());
    EXPECT_FALSE(w.mGraphXFormatItem[2]->isChecked());
    EXPECT_EQ(m_.gLabelFormat, XLabelFormat::DateTime);

    load(write("a.DAT", kThree));
    w.mGraphXFormatItem[2]->trigger();
    EXPECT_TRUE(w.mGraphXFormatItem[2]->isChecked());
    EXPECT_FALSE(w.mGraphXFormatItem[0]->isChecked());
    EXPECT_EQ(w.Chart1->axisTitle(ChartAxis::X), "Elapsed Time");
    EXPECT_EQ(w.Chart1->pointLabelText(0), "0");
    EXPECT_EQ(w.Chart1->pointLabelText(1), "0:00:30");
    EXPECT_EQ(w.Chart1->pointLabelText(2), "25:02:03");
    w.mGraphXFormatItem[1]->trigger();
    EXPECT_EQ(w.Chart1->pointLabelText(2), "11:02:03");
    // A new file goes back to Date/Time.
    load(write("a.DAT", kThree));
    EXPECT_TRUE(w.mGraphXFormatItem[0]->isChecked());
    EXPECT_FALSE(w.mGraphXFormatItem[1]->isChecked());
    EXPECT_EQ(w.Chart1->pointLabelText(0), "2024-03-05 10:00:00");
}

TEST_F(ViewerWindow, RangeDialogAppliesThroughTheTimer)
{
    frmPL_Main& w = open();
    load(write("a.DAT", kThree));
    frmPL_XScale dlg(w);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("X-axis Scale"));
    EXPECT_EQ(dlg.lblFileRange->text(), QStringLiteral("2024-03-05 10:00:00  ~  2024-03-06 11:02:03"));
    EXPECT_EQ(dlg.lblStartDate->text(), QStringLiteral("2024-03-05"));
    EXPECT_EQ(dlg.txtEndTime->text(), QStringLiteral("11:02:03"));
    EXPECT_FALSE(dlg.datesLocked());
    QString calendarFor;
    dlg.setCalendarOpener([&](QLabel* target, const QString& date) {
        calendarFor = date;
        target->setText(QStringLiteral("2024-03-06"));
    });
    dlg.lblStartDate_Click();
    EXPECT_EQ(calendarFor, QStringLiteral("2024-03-05"));
    dlg.txtStartTime->setText(QStringLiteral("9:00"));
    dlg.btnOK_Click();
    EXPECT_EQ(dialogs_.messages().back(), QStringLiteral("Input Start Time."));
    EXPECT_FALSE(w.tmrApplyXScale->isActive());
    dlg.txtStartTime->setText(QStringLiteral("00:00:00"));
    dlg.btnOK_Click();
    ASSERT_TRUE(w.tmrApplyXScale->isActive());
    // The range variables change only when the range keeps samples.
    EXPECT_EQ(m_.gRangeStart, "2024-03-05 10:00:00");
    w.tmrApplyXScale_Timer();
    EXPECT_EQ(m_.gRangeStart, "2024-03-06 00:00:00");
    EXPECT_EQ(w.Chart1->pointCount(), 1);
    EXPECT_EQ(w.Chart1->value(2, 0), 42);
    EXPECT_EQ(m_.gFirstShown, 3);

    // A range between two samples keeps none: nothing changes.
    w.pendingRangeStart = "2024-03-05 10:00:01";
    w.pendingRangeEnd = "2024-03-05 10:00:29";
    w.tmrApplyXScale_Timer();
    EXPECT_EQ(w.Chart1->pointCount(), 1);
    EXPECT_EQ(m_.gRangeStart, "2024-03-06 00:00:00");
}

TEST_F(ViewerWindow, OneDayFileLocksTheDates)
{
    frmPL_Main& w = open();
    load(write("a.DAT", "2024-03-05\t08:00:00\t1\t2\t3\r\n2024-03-05\t09:30:00\t1\t2\t3\r\n"));
    frmPL_XScale dlg(w);
    EXPECT_TRUE(dlg.datesLocked());
    EXPECT_EQ(dlg.lblStartDate->palette().color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0));
    bool opened = false;
    dlg.setCalendarOpener([&](QLabel*, const QString&) { opened = true; });
    dlg.lblEndDate_Click();
    EXPECT_FALSE(opened);
}

TEST_F(ViewerWindow, CalendarDrawsAMonthAndWritesTheDay)
{
    QLabel target(QStringLiteral("2024-06-15"));
    frmPL_SelectDate cal(&target, target.text());
    EXPECT_EQ(cal.windowTitle(), QStringLiteral("Date Select"));
    cal.tmrOpen_Timer();
    EXPECT_EQ(cal.txtYear->text(), QStringLiteral("2024"));
    EXPECT_EQ(cal.cmbMonth->currentText(), QStringLiteral("06"));
    // June 2024 starts on a Saturday: day 1 in the last column, in blue.
    EXPECT_EQ(cal.lblDay[0]->x(), frmPL_SelectDate::kLeft + (frmPL_SelectDate::kCellW - 1) * 6);
    EXPECT_EQ(cal.lblDay[0]->y(), frmPL_SelectDate::kTop);
    EXPECT_EQ(cal.lblDay[0]->palette().color(QPalette::ButtonText), QColor(Qt::blue));
    EXPECT_EQ(cal.lblDay[1]->palette().color(QPalette::ButtonText), QColor(Qt::red));
    EXPECT_FALSE(cal.lblDay[29]->isHidden());
    EXPECT_TRUE(cal.lblDay[30]->isHidden());
    // One step up of the spinner is the next year; it rests at 5000 again.
    cal.vsbYear->setValue(4999);
    EXPECT_EQ(cal.txtYear->text(), QStringLiteral("2025"));
    EXPECT_EQ(cal.vsbYear->value(), 5000);
    cal.tmrDraw_Timer();
    cal.lblDay_Click(4);
    EXPECT_EQ(target.text(), QStringLiteral("2025-06-05"));
}

TEST_F(ViewerWindow, CrosshairReadOut)
{
    frmPL_Main& w = open();
    load(write("a.DAT", kThree));
    w.show();
    const QRect plot = w.Chart1->plotRect();
    const int x = static_cast<int>(w.Chart1->valueToPixel(ChartAxis::X, 1.0));
    w.Chart1_MouseMoving(x, plot.center().y());
    EXPECT_EQ(w.statusPanel(4), QStringLiteral("2024-03-05 10:00:30"));
    const QString y1 = w.statusPanel(6);
    // Three decimals, no zero before the point below 1 (".500").
    EXPECT_EQ(y1.size() - y1.lastIndexOf(QRegularExpression(QStringLiteral("[.,]"))) - 1, 3) << y1.toStdString();
    EXPECT_FALSE(w.statusPanel(8).isEmpty());
    const auto& vline = w.Chart1->constantLine(ChartModel::kConstantX);
    EXPECT_TRUE(vline.visible);
    EXPECT_EQ(vline.color, 0x000000FFu);
    EXPECT_NEAR(vline.value, 1.0, 0.05);
    w.Chart1_MouseLeft();
    EXPECT_FALSE(w.Chart1->constantLine(ChartModel::kConstantX).visible);
    EXPECT_FALSE(w.Chart1->constantLine(ChartModel::kConstantY).visible);
}

// The read-out stands for the chart under the pointer. When the chart's
// points, labels, axes, decimals or plot area change (a zoom, a label format,
// a scale, the decimals, a date range, the scroll bar, 3D, a window resize,
// another file)
// it is taken again at the pointer while that is over the plot, as a move
// there would take it, and cleared once the pointer has left the plot (or the
// plot has shrunk away from it).
TEST_F(ViewerWindow, CrosshairReadOutFollowsTheChart)
{
    frmPL_Main& w = open();
    std::string bytes;
    for (int i = 0; i < 1000; ++i) {
        char l[64];
        std::snprintf(l, sizeof l, "2024-03-05\t%02d:%02d:%02d\t1\t%d\t%d\r\n", i / 3600, i / 60 % 60, i % 60, i,
                      i % 100);
        bytes += l;
    }
    load(write("a.DAT", bytes));
    w.show();
    Chart& c = *w.Chart1;
    const int x = static_cast<int>(c.valueToPixel(ChartAxis::X, 500.0));
    const int y = c.plotRect().center().y();
    const auto readOut = [&] { return std::array<QString, 3>{w.statusPanel(4), w.statusPanel(6), w.statusPanel(8)}; };
    w.Chart1_MouseMoving(x, y);
    ASSERT_EQ(w.statusPanel(4), QStringLiteral("2024-03-05 00:08:20"));

    const std::pair<const char*, std::function<void()>> changes[] = {
        {"zoom", [&] {
             w.mGraphZoom_Click();
             c.zoomX(400, 450);
         }},
        {"scroll", [&] { c.scrollX(20); }},
        {"label format", [&] { w.mGraphXFormatItem[1]->trigger(); }},
        {"Y1 decimals", [&] { c.setAxisDecimals(ChartAxis::Y, 0); }},
        {"Y scales", [&] {
             c.setAxisMin(ChartAxis::Y, -2000);
             c.setAxisMax(ChartAxis::Y2, 400);
         }},
        {"date range", [&] {
             w.pendingRangeStart = "2024-03-05 00:11:39";
             w.pendingRangeEnd = "2024-03-05 00:16:39";
             w.tmrApplyXScale_Timer();
             ASSERT_EQ(c.pointCount(), 301);
         }},
        {"scroll bar (F6)", [&] { w.mGraphScrollBar->trigger(); }},
        {"3D (F11)", [&] { w.mGraph3D->trigger(); }},
        {"window resize", [&] {
             w.resize(w.width() + 160, w.height() + 120);
             QApplication::processEvents();
         }},
        {"scroll bar off (F6)", [&] { w.mGraphScrollBar->trigger(); }},
        {"3D on (F11)", [&] { w.mGraph3D->trigger(); }},
        {"window back to its size", [&] {
             w.resize(w.width() - 160, w.height() - 120);
             QApplication::processEvents();
         }},
        {"another file", [&] { load(write("b.DAT", kThree)); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        const auto before = readOut();
        change();
        const auto after = readOut();
        EXPECT_NE(after, before);
        w.Chart1_MouseMoving(x, y);
        EXPECT_EQ(after, readOut()) << "not what a move to the pointer shows";
    }

    // The pointer leaves: the read-out keeps the last values until the chart
    // changes, then it is cleared.
    w.Chart1_MouseLeft();
    EXPECT_FALSE(w.statusPanel(6).isEmpty());
    load(write("a.DAT", bytes));
    for (int panel : {4, 6, 8})
        EXPECT_TRUE(w.statusPanel(panel).isEmpty()) << panel;
    EXPECT_FALSE(c.constantLine(ChartModel::kConstantX).visible);
    w.Chart1_MouseMoving(x, y);
    EXPECT_EQ(w.statusPanel(4), QStringLiteral("2024-03-05 00:08:20"));
    w.Chart1_MouseLeft();
    w.mGraphXFormatItem[2]->trigger();  // Elapsed Time
    for (int panel : {4, 6, 8})
        EXPECT_TRUE(w.statusPanel(panel).isEmpty()) << panel;

    // The window shrinks so that the plot no longer reaches the pointer: the
    // read-out is cleared and the crosshair hidden, as when the pointer leaves.
    const QPoint corner = c.plotRect().bottomRight() - QPoint(4, 4);
    w.Chart1_MouseMoving(corner.x(), corner.y());
    ASSERT_FALSE(w.statusPanel(6).isEmpty());
    w.resize(w.width() - 200, w.height() - 150);
    QApplication::processEvents();
    ASSERT_FALSE(c.plotRect().contains(corner));
    for (int panel : {4, 6, 8})
        EXPECT_TRUE(w.statusPanel(panel).isEmpty()) << panel;
    EXPECT_FALSE(c.constantLine(ChartModel::kConstantX).visible);
    EXPECT_FALSE(c.constantLine(ChartModel::kConstantY).visible);

    // The dialogs and commands that change the plot while the pointer stays
    // over it, moved there as the system moves it: a modal dialog takes the
    // pointer from the chart while it is open (the chart is told it left),
    // and once it closes the read-out is that of the new plot at the pointer,
    // with the crosshair shown, as after a resize; never blank.
    load(write("a.DAT", bytes));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QPoint at = c.plotRect().center();
    QCursor::setPos(c.mapToGlobal(at));
    QTest::mouseMove(&c, at);
    ASSERT_FALSE(w.statusPanel(6).isEmpty());
    // Triggers `action`; `edit` fills the modal dialog it opens, OK closes it.
    const auto viaDialog = [&](QAction* action, std::function<void(QDialog&)> edit) {
        return std::function<void()>([&w, action, edit] {
            bool opened = false;
            QTimer::singleShot(0, [&] {
                auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                if (!d)
                    return;
                opened = true;
                edit(*d);
                d->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
                if (d->isVisible())
                    d->reject();
            });
            action->trigger();
            EXPECT_TRUE(opened);
            QApplication::processEvents();
            if (w.tmrApplyXScale->isActive())
                w.tmrApplyXScale_Timer();
        });
    };
    const struct {
        const char* name;
        std::function<void()> change;
        bool movesReadOut;  // false: the plot is drawn otherwise, its pixels stand for the same
    } dialogChanges[] = {
        {"X label angle (F7)", viaDialog(w.mGraphXLabelAngle, [](QDialog& d) {
             d.findChild<QLineEdit*>(QStringLiteral("txtAngle"))->setText(QStringLiteral("80"));
         }), true},
        {"graph title (Ctrl+T)", viaDialog(w.mGraphTitle, [](QDialog& d) {
             d.findChild<QLineEdit*>(QStringLiteral("txtHeader"))->setText(QStringLiteral("Furnace 3"));
         }), true},
        {"Y-axis scale (Ctrl+Y)", viaDialog(w.mGraphYScale, [](QDialog& d) {
             auto& y = static_cast<frmPL_YScale&>(d);
             y.txtY1Min->setText(QStringLiteral("-500"));
             y.txtY1Max->setText(QStringLiteral("1500"));
             y.txtY2Max->setText(QStringLiteral("300"));
         }), true},
        {"Y1 decimals (Ctrl+R)", viaDialog(w.mGraphYResolve, [](QDialog& d) {
             d.findChild<QRadioButton*>(QStringLiteral("optDecimal1"))->setChecked(true);
         }), true},
        {"date range (Ctrl+X)", [&, range = viaDialog(w.mGraphXScale, [](QDialog& d) {
             auto& x = static_cast<frmPL_XScale&>(d);
             x.txtStartTime->setText(QStringLiteral("00:05:00"));
             x.txtEndTime->setText(QStringLiteral("00:10:00"));
         })] {
             range();
             EXPECT_EQ(c.pointCount(), 301);
         }, true},
        {"display enable (F8)", viaDialog(w.mGraphEnable, [](QDialog& d) {
             d.findChild<QCheckBox*>(QStringLiteral("chkMV"))->setChecked(false);
         }), false},
        {"line colour (F9)", viaDialog(w.mGraphLineColor, [&](QDialog& d) {
             dialogs_.answerColor(0x00FF0000);
             static_cast<frmPL_LineColor&>(d).sprdColor_Click(1, 1);
         }), false},
        {"another file (F5)", [&] { load(write("b.DAT", kThree)); }, true},
    };
    for (const auto& d : dialogChanges) {
        SCOPED_TRACE(d.name);
        QTest::mouseMove(&c, at + QPoint(1, 0));
        QTest::mouseMove(&c, at);
        const auto before = readOut();
        d.change();
        const auto after = readOut();
        for (int panel : {4, 6, 8})
            EXPECT_FALSE(w.statusPanel(panel).isEmpty()) << panel;
        EXPECT_TRUE(c.constantLine(ChartModel::kConstantX).visible);
        if (d.movesReadOut)
            EXPECT_NE(after, before);
        w.Chart1_MouseMoving(at.x(), at.y());
        EXPECT_EQ(after, readOut()) << "not what a move to the pointer shows";
    }
    EXPECT_EQ(c.title(), "Furnace 3");
    EXPECT_EQ(m_.gXLabelAngle, 80);
    EXPECT_EQ(c.seriesColor(0), 0x00FF0000u);
    EXPECT_FALSE(c.seriesVisible(2));
}

TEST_F(ViewerWindow, ToolbarAndSwitches)
{
    frmPL_Main& w = open();
    w.Toolbar1_ButtonClick("GD");  // 3D off: cluster unavailable
    EXPECT_FALSE(w.Chart1->view3D());
    EXPECT_FALSE(w.mGraph3D->isChecked());
    EXPECT_FALSE(w.mGraphCluster->isEnabled());
    EXPECT_FALSE(w.toolbarButton("GA")->isEnabled());
    w.mGraph3D->trigger();
    EXPECT_TRUE(w.Chart1->view3D());
    EXPECT_TRUE(w.toolbarButton("GA")->isEnabled());
    w.Toolbar1_ButtonClick("GS");
    EXPECT_TRUE(w.Chart1->scrollBar());
    EXPECT_TRUE(w.mGraphScrollBar->isChecked());
    w.Toolbar1_ButtonClick("GZ");
    EXPECT_TRUE(w.Chart1->zoom());
    EXPECT_TRUE(w.toolbarButton("GZ")->isChecked());
    w.optThick[2]->click();
    EXPECT_EQ(w.Chart1->lineWidth(), 3);
    // The disabled export buttons do nothing before a file.
    w.Toolbar1_ButtonClick("FT");
    EXPECT_TRUE(dialogs_.calls().empty());
    w.Toolbar1_ButtonClick("FL");
    EXPECT_EQ(dialogs_.calls(ScriptedDialogs::Kind::OpenFile).size(), 1u);
    EXPECT_EQ(dialogs_.calls().back().filter, QStringLiteral("ZQ540 Data(*.DAT)|*.DAT"));
}

// Every button of the toolbar shows its text (an icon beside it only where the
// desktop's theme has one), and at 1280 pixels wide every one is in view, none
// in the toolbar's overflow menu, and each runs its action.
TEST_F(ViewerWindow, ToolbarButtonsShowTheirTextAndAllFitAt1280)
{
    frmPL_Main& w = open();
    const std::pair<const char*, const char*> buttons[] = {
        {"FL", "File Open"},     {"FT", "Save to Text"},    {"FE", "Save to Excel"}, {"FG", "Save Graph"},
        {"GE", "Display Enable"}, {"GC", "Line Color"},     {"GZ", "Zoom"},          {"GD", "3D"},
        {"GA", "Cluster(Z Axis)"}, {"GS", "Scroll Bar"},    {"GL", "X Label Angle"}, {"GY", "Y-axis Scale"},
        {"GX", "X-axis Scale"},  {"GR", "Y1-axis Resolve"}, {"GH", "Graph Title"},   {"PL", "Data List"},
        {"PM", "Print Margin"},  {"PP", "Print"},           {"HA", "About"},         {"HH", "Help"},
    };
    w.resize(1280, 800);
    w.show();
    QApplication::processEvents();
    for (const auto& [key, text] : buttons) {
        QAction* a = w.toolbarButton(key);
        ASSERT_NE(a, nullptr) << key;
        EXPECT_EQ(a->text(), QString::fromUtf8(text)) << key;
        QToolBar* bar = w.Toolbar1->actions().contains(a) ? w.Toolbar1 : w.Toolbar1Row2;
        ASSERT_TRUE(bar->actions().contains(a)) << key;
        auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a));
        ASSERT_NE(button, nullptr) << key;
        EXPECT_NE(button->toolButtonStyle(), Qt::ToolButtonIconOnly) << key;
        EXPECT_TRUE(button->isVisible()) << key << " is not in view at 1280 pixels";
        EXPECT_TRUE(bar->rect().contains(button->geometry())) << key;
        EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(a->text())) << key;
    }
    EXPECT_EQ(w.Toolbar1->actions().size() + w.Toolbar1Row2->actions().size(),
              20 + 3 /* between groups */ + 2 /* separator and line width box */);
    for (QToolBar* bar : {w.Toolbar1, w.Toolbar1Row2})
        EXPECT_LE(bar->sizeHint().width(), 1280) << bar->objectName().toStdString();
    EXPECT_TRUE(w.optThick[2]->isVisible());
    // A button runs its menu item's action.
    w.toolbarButton("GS")->trigger();
    EXPECT_TRUE(w.mGraphScrollBar->isChecked());
}

TEST_F(ViewerWindow, ZoomAndScrollOnTheChartAndRebuildShowsAll)
{
    frmPL_Main& w = open();
    std::string bytes;
    for (int i = 0; i < 1000; ++i) {
        char l[64];
        std::snprintf(l, sizeof l, "2024-03-05\t%02d:%02d:%02d\t1\t%d\t3\r\n", i / 3600, i / 60 % 60, i % 60, i);
        bytes += l;
    }
    load(write("a.DAT", bytes));
    Chart& c = *w.Chart1;
    c.setZoom(true);
    c.zoomX(100, 200);
    EXPECT_TRUE(c.zoomed());
    EXPECT_EQ(c.axisMin(ChartAxis::X), 100);
    EXPECT_EQ(c.axisMax(ChartAxis::X), 200);
    c.scrollX(850);  // held inside the whole axis
    EXPECT_EQ(c.axisMax(ChartAxis::X), 999);
    EXPECT_EQ(c.axisMin(ChartAxis::X), 899);
    c.scrollX(-5000);
    EXPECT_EQ(c.axisMin(ChartAxis::X), 0);
    EXPECT_EQ(c.fullXRange().max, 999);
    w.mGraphXFormatItem[1]->trigger();  // a rebuild shows the whole axis
    EXPECT_FALSE(c.zoomed());
    c.zoomX(10, 20);
    w.mGraphZoom_Click();  // zoom mode off ends the zoom
    EXPECT_FALSE(c.zoomed());
    EXPECT_EQ(c.axisMax(ChartAxis::X), 999);
}

TEST_F(ViewerWindow, HelpGoesThroughTheShellHelper)
{
    frmPL_Main& w = open();
    shell_.openResult = false;  // no help file: the "Open with" dialog names it
    w.Toolbar1_ButtonClick("HH");
    ASSERT_EQ(shell_.chooserTargets.size(), 1u);
    EXPECT_EQ(shell_.chooserTargets[0].toStdString(), home_ + "/Help/ZQ540KX_Plotta.chm");
}

TEST_F(ViewerWindow, AboutBoxOpensTheAddressFromTheSettings)
{
    makeCfg();
    write("CFG/AppSettings.CFG", "InitialPassword\tx\r\nHomePage\twww.maker.example\r\n");
    EXPECT_EQ(LoadViewerHomePage(), "www.maker.example");
    EXPECT_EQ(ReadHomePage(home_ + "/CFG/missing.CFG", "fallback"), "fallback");
    frmPL_About about(LoadViewerHomePage());
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About"));
    EXPECT_EQ(about.Label1->text(), QStringLiteral("ZQ540 Graph Viewer KX2.0.0"));
    EXPECT_EQ(about.btnClose->text(), QStringLiteral("&Close"));
    shell_.openResult = false;  // a failure is not reported and has no fallback
    about.lblHomePage_Click();
    ASSERT_EQ(shell_.opened.size(), 1u);
    EXPECT_EQ(shell_.opened[0].toString(), QStringLiteral("http://www.maker.example"));
    EXPECT_TRUE(shell_.chooserTargets.empty());
}

namespace {

// What the chart shows of its switches and scales.
struct ChartState {
    AxisRange x, y1, y2;
    int points;
    bool view3D, clustered, zoom, scrollBar;
    std::string title, xTitle;
    bool operator==(const ChartState& o) const
    {
        auto same = [](AxisRange a, AxisRange b) { return a.min == b.min && a.max == b.max; };
        return same(x, o.x) && same(y1, o.y1) && same(y2, o.y2) && points == o.points && view3D == o.view3D &&
               clustered == o.clustered && zoom == o.zoom && scrollBar == o.scrollBar && title == o.title &&
               xTitle == o.xTitle;
    }
};

ChartState stateOf(const Chart& c)
{
    return {c.axisRange(ChartAxis::X), c.axisRange(ChartAxis::Y), c.axisRange(ChartAxis::Y2),
            c.pointCount(),            c.view3D(),                 c.clustered(),
            c.zoom(),                  c.scrollBar(),              c.title(),
            c.axisTitle(ChartAxis::X)};
}

// Every check mark (menu item and toolbar button) says what the chart does.
void expectMarksMatchTheChart(frmPL_Main& w)
{
    const Chart& c = *w.Chart1;
    EXPECT_EQ(w.mGraph3D->isChecked(), c.view3D());
    EXPECT_EQ(w.toolbarButton("GD")->isChecked(), c.view3D());
    EXPECT_EQ(w.mGraphCluster->isChecked(), c.clustered());
    EXPECT_EQ(w.toolbarButton("GA")->isChecked(), c.clustered());
    EXPECT_EQ(w.mGraphZoom->isChecked(), c.zoom());
    EXPECT_EQ(w.toolbarButton("GZ")->isChecked(), c.zoom());
    EXPECT_EQ(w.mGraphScrollBar->isChecked(), c.scrollBar());
    EXPECT_EQ(w.toolbarButton("GS")->isChecked(), c.scrollBar());
    const char* titles[] = {"Date / Time", "Time", "Elapsed Time"};
    for (int k = 0; k < 3; ++k) {
        if (w.mGraphXFormatItem[k]->isChecked()) {
            EXPECT_EQ(c.axisTitle(ChartAxis::X), titles[k]);
        }
    }
}

}  // namespace

// Print > Print and the toolbar's PP without a printer: a message says that
// the print could not start and why; a printer that cannot take the job is
// named. The system's print service is the one every test has: an address
// that leads nowhere.
TEST_F(ViewerWindow, ChartPrintWithoutAPrinterSaysWhy)
{
    frmPL_Main& w = open();
    load(write("a.DAT", kThree));

    w.mPrintPrint_Click();
    ASSERT_EQ(dialogs_.messages().size(), 1u);
    EXPECT_EQ(dialogs_.messages()[0], QStringLiteral("Print could not start: the print service is not running."));
    dialogs_.clear();
    // A file job without a file is no printer either.
    w.printJobFactory = [] { return PrintJob::toFile(QString()); };
    w.Toolbar1_ButtonClick("PP");
    ASSERT_EQ(dialogs_.messages().size(), 1u);
    EXPECT_EQ(dialogs_.messages()[0], QStringLiteral("Print could not start: no printer is installed."));

    // A file that cannot be written.
    const QString nowhere = QString::fromStdString(home_) + QStringLiteral("/missing/folder/chart.pdf");
    w.printJobFactory = [nowhere] { return PrintJob::toFile(nowhere); };
    dialogs_.clear();
    w.mPrintPrint_Click();
    ASSERT_EQ(dialogs_.messages().size(), 1u);
    EXPECT_EQ(dialogs_.messages()[0], QStringLiteral("Print could not start: \"%1\" cannot be written.").arg(nowhere));

    // A printer that works prints and says nothing.
    const QString pdf = QString::fromStdString(home_) + QStringLiteral("/chart.pdf");
    w.printJobFactory = [pdf] { return PrintJob::toFile(pdf); };
    dialogs_.clear();
    w.mPrintPrint_Click();
    EXPECT_TRUE(dialogs_.messages().empty());
    EXPECT_TRUE(QFile::exists(pdf));
}

// The calendar opens with the focus in the year box: Enter there redraws
// the typed year and neither writes a date nor closes. Enter on a day cell
// that has the focus writes that day.
TEST_F(ViewerWindow, CalendarEnterInTheYearBoxOnlyRedraws)
{
    QLabel target(QStringLiteral("2024-06-15"));
    frmPL_SelectDate cal(&target, target.text());
    cal.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&cal));
    cal.tmrOpen_Timer();
    cal.activateWindow();
    cal.txtYear->setFocus();
    cal.txtYear->selectAll();
    QTest::keyClicks(cal.txtYear, QStringLiteral("2025"));
    QTest::keyClick(cal.txtYear, Qt::Key_Return);
    EXPECT_TRUE(cal.isVisible());
    EXPECT_EQ(cal.result(), 0);
    EXPECT_EQ(target.text(), QStringLiteral("2024-06-15"));
    EXPECT_TRUE(cal.tmrDraw->isActive());
    cal.tmrDraw_Timer();
    // June 2025 begins on a Sunday: day 1 in the first column.
    EXPECT_EQ(cal.lblDay[0]->x(), frmPL_SelectDate::kLeft);
    QTest::keyClick(cal.txtYear, Qt::Key_Enter);  // the keypad's Enter too
    EXPECT_TRUE(cal.isVisible());
    EXPECT_EQ(target.text(), QStringLiteral("2024-06-15"));

    cal.lblDay[9]->setFocus();
    QTest::keyClick(cal.lblDay[9], Qt::Key_Return);
    EXPECT_EQ(target.text(), QStringLiteral("2025-06-10"));
    EXPECT_FALSE(cal.isVisible());
    EXPECT_EQ(cal.result(), QDialog::Accepted);
}

// A file without samples, loaded after one with samples, shows the empty
// chart of the start: its scales, its 50 hidden points, and every switch as
// its check mark says.
TEST_F(ViewerWindow, FileWithoutSamplesShowsTheStartUpChart)
{
    frmPL_Main& w = open();
    const ChartState atStart = stateOf(*w.Chart1);
    expectMarksMatchTheChart(w);

    load(write("a.DAT", kThree));
    EXPECT_NE(stateOf(*w.Chart1).y1.max, 100);  // scaled to the data
    load(write("b.DAT", "no samples here\r\n"));
    EXPECT_TRUE(stateOf(*w.Chart1) == atStart)
        << "Y1 " << w.Chart1->axisMin(ChartAxis::Y) << ".." << w.Chart1->axisMax(ChartAxis::Y) << ", Y2 "
        << w.Chart1->axisMin(ChartAxis::Y2) << ".." << w.Chart1->axisMax(ChartAxis::Y2);
    expectMarksMatchTheChart(w);

    // The user's switches hold, and stay in step with their check marks.
    load(write("a.DAT", kThree));
    w.mGraphCluster->trigger();  // cluster off
    w.mGraphScrollBar->trigger();
    w.mGraphXFormatItem[1]->trigger();
    load(write("b.DAT", ""));
    expectMarksMatchTheChart(w);
    EXPECT_FALSE(w.Chart1->clustered());
    EXPECT_TRUE(w.Chart1->scrollBar());
    EXPECT_EQ(w.Chart1->pointCount(), 50);
    EXPECT_EQ(w.Chart1->axisRange(ChartAxis::Y).max, 100);
}

// The range dialog of a file with overlong labels keeps a sensible width:
// OK and Cancel stay on it, the labels are cut with "…" and shown whole in
// the tooltip.
TEST_F(ViewerWindow, RangeDialogKeepsItsWidthWithOverlongLabels)
{
    frmPL_Main& w = open();
    const std::string first(600, 'A'), last(600, 'Z');
    load(write("a.DAT", first + "\t10:00:00\t1\t2\t3\r\n" + last + "\t11:00:00\t1\t2\t3\r\n"));
    ASSERT_EQ(m_.gLoadedCount, 2);
    frmPL_XScale dlg(w);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_LE(dlg.width(), 700);
    EXPECT_TRUE(dlg.rect().contains(dlg.btnOK->geometry()));
    EXPECT_TRUE(dlg.rect().contains(dlg.btnCancel->geometry()));
    const QString whole = QString::fromStdString(m_.gFileFirst + "  ~  " + m_.gFileLast);
    EXPECT_EQ(dlg.lblFileRange->text(), whole);
    EXPECT_EQ(dlg.lblFileRange->toolTip(), whole);
    const QString shown = dlg.lblFileRange->shownText();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(QLatin1String("AAAA")));
    EXPECT_TRUE(shown.endsWith(QLatin1String("11:00:00")));

    // Ordinary labels are shown whole, without a tooltip.
    load(write("b.DAT", kThree));
    frmPL_XScale normal(w);
    normal.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&normal));
    EXPECT_EQ(normal.lblFileRange->shownText(), normal.lblFileRange->text());
    EXPECT_TRUE(normal.lblFileRange->toolTip().isEmpty());
}

// Over a chart scaled up to 1E+308 the crosshair read-out is in exponent
// form: the status panel keeps its size.
TEST_F(ViewerWindow, CrosshairReadOutOfHugeValuesIsShort)
{
    frmPL_Main& w = open();
    load(write("a.DAT", "2024-03-05\t10:00:00\t25\t-1E+307\t40\r\n2024-03-05\t10:00:30\t25\t1E+307\t41\r\n"));
    w.show();
    const QRect plot = w.Chart1->plotRect();
    w.Chart1_MouseMoving(plot.center().x(), plot.top() + plot.height() / 4);
    const QString y1 = w.statusPanel(6);
    EXPECT_LE(y1.size(), 24) << y1.toStdString();
    bool ok = false;
    const double v = QLocale::system().toDouble(y1, &ok);
    EXPECT_TRUE(ok) << y1.toStdString();
    EXPECT_GT(v, 1e305);
    EXPECT_EQ(w.statusPanel(8).size(), 4);  // MV 40..41 as before: "40.7"
}
