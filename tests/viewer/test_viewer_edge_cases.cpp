// The viewer's windows where a failure or an odd file must not mislead: the
// chart print without a printer, Enter in the calendar's year box, a file
// without samples after one with samples, and the range dialog with
// overlong labels.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fstream>

#include "QtTestApp.h"
#include "ScriptedDialogs.h"
#include "ShellLauncher.h"
#include "frmPL_Main.h"
#include "frmPL_SelectDate.h"
#include "frmPL_XScale.h"

using namespace zq;

[[maybe_unused]] const auto* const kEnv = zq::test::addQtAppEnvironment("test_viewer_edge_cases");

namespace {

class ViewerEdges : public ::testing::Test {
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
    "2024-03-06\t11:02:03\t25\t310\t42\r\n";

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
// named.
TEST_F(ViewerEdges, ChartPrintWithoutAPrinterSaysWhy)
{
    frmPL_Main& w = open();
    load(write("a.DAT", kThree));

    // The system's default printer, on a machine without any.
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        w.printerFactory = [] { return std::make_unique<QPrinter>(QPrinter::HighResolution); };
        w.mPrintPrint_Click();
        ASSERT_EQ(dialogs_.messages().size(), 1u);
        EXPECT_EQ(dialogs_.messages()[0], QStringLiteral("Print could not start: no printer is installed."));
        dialogs_.clear();
    }
    // A file printer without a file is no printer either.
    w.printerFactory = [] {
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(QString());
        return p;
    };
    w.Toolbar1_ButtonClick("PP");
    ASSERT_EQ(dialogs_.messages().size(), 1u);
    EXPECT_EQ(dialogs_.messages()[0], QStringLiteral("Print could not start: no printer is installed."));

    // A printer that refuses the job (its file cannot be written).
    const QString nowhere = QString::fromStdString(home_) + QStringLiteral("/missing/folder/chart.pdf");
    w.printerFactory = [nowhere] {
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(nowhere);
        return p;
    };
    dialogs_.clear();
    w.mPrintPrint_Click();
    ASSERT_EQ(dialogs_.messages().size(), 1u);
    EXPECT_EQ(dialogs_.messages()[0], QStringLiteral("Print could not start: \"%1\" cannot be written.").arg(nowhere));

    // A printer that works prints and says nothing.
    const QString pdf = QString::fromStdString(home_) + QStringLiteral("/chart.pdf");
    w.printerFactory = [pdf] {
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(pdf);
        return p;
    };
    dialogs_.clear();
    w.mPrintPrint_Click();
    EXPECT_TRUE(dialogs_.messages().empty());
    EXPECT_TRUE(QFile::exists(pdf));
}

// The calendar opens with the focus in the year box: Enter there redraws
// the typed year and neither writes a date nor closes. Enter on a day cell
// that has the focus writes that day.
TEST_F(ViewerEdges, CalendarEnterInTheYearBoxOnlyRedraws)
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
TEST_F(ViewerEdges, FileWithoutSamplesShowsTheStartUpChart)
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
TEST_F(ViewerEdges, RangeDialogKeepsItsWidthWithOverlongLabels)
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
