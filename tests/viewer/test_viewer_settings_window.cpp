// The main window's settings and export handlers: each menu item opens its
// dialog modally under its exact title, OK reaches the chart and the files,
// and the exports write the displayed samples in the current label format.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "QtTestApp.h"
#include "ScriptedDialogs.h"
#include "frmPL_Main.h"
#include "frmPL_YResolve.h"

namespace fs = std::filesystem;

// Drives the real main window through its menu actions, with scripted answers in place of the file
// dialogs, and judges the result by the model, the chart and the raw bytes on disk. Every test
// gets a new temporary program folder, named by ZQ540_HOME, and a new window over the fixture's
// model and dialogs. Settings tests go through runDialog, which works the modal dialog from inside
// its own event loop; export tests call load first, then queue a save path before triggering the
// export.
[[maybe_unused]] const auto* const kEnv = zq::test::addQtAppEnvironment("test_viewer_settings_window");

namespace {

class SettingsWindowTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the X's in place, so this must be a writable array, not a pointer to
        // a literal.
        char tmpl[] = "/tmp/zq_viewerwin_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        home_ = tmpl;
        fs::create_directory(home_ + "/CFG");
        ::setenv("ZQ540_HOME", home_.c_str(), 1);
        // Comes after ZQ540_HOME is set, because the window reads its settings files from that
        // folder as it starts.
        win_ = std::make_unique<zq::frmPL_Main>(m_, dialogs_);
    }
    void TearDown() override {
        // The window goes first, while the folder, the variable and the model and dialogs it was
        // built on still exist.
        win_.reset();
        ::unsetenv("ZQ540_HOME");
        fs::remove_all(home_);
    }
    static std::string bytes(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Triggers `action`; the dialog it opens modally is handed to `act`,
    // which must close it. Gives the dialog's title ("" when none opened).
    QString runDialog(QAction* action, const std::function<void(QDialog*)>& act) {
        QString title;
        // Queued before the trigger, since trigger() does not return until the modal dialog
        // closes; the dialog's own event loop then runs this callback.
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dlg) return;
            title = dlg->windowTitle();
            EXPECT_TRUE(dlg->isModal());
            act(dlg);
        });
        action->trigger();
        return title;
    }
    static void pressButton(QDialog* dlg, const char* name) {
        auto* b = dlg->findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr) << name;
        b->click();
    }

    // Opens a data log file as File > Open does.
    void load(const std::string& log) {
        const std::string path = home_ + "/a.DAT";
        std::ofstream(path, std::ios::binary) << log;
        dialogs_.answerOpenFile(QString::fromStdString(path));
        win_->mFileOpen->trigger();
        // Runs the load tick by hand, so the samples are in the model on return without waiting in
        // an event loop.
        win_->tmrDataLoad_Timer();
        // Counts line ends, so each line of `log` must be a valid sample and end in a newline.
        ASSERT_EQ(m_.gLoadedCount, static_cast<int>(std::count(log.begin(), log.end(), '\n')));
    }

    std::string home_;
    zq::mdlZQ540_Plotta m_;
    zq::ScriptedDialogs dialogs_;
    // Declared last and so destroyed first, ahead of the model and dialogs it was constructed
    // with.
    std::unique_ptr<zq::frmPL_Main> win_;
};

TEST_F(SettingsWindowTest, EveryMenuItemOpensItsDialogModally) {
    const struct {
        // A pointer to member lets the table name the actions without a window; the loop binds
        // each to win_.
        QAction* zq::frmPL_Main::*action;
        const char* title;
    } cases[] = {
        {&zq::frmPL_Main::mGraphEnable, "Display Enable Setup"},
        {&zq::frmPL_Main::mGraphLineColor, "Line Color Setup"},
        {&zq::frmPL_Main::mGraphXLabelAngle, "X Label Angle"},
        {&zq::frmPL_Main::mGraphYScale, "Y-axis Scale"},
        {&zq::frmPL_Main::mGraphYResolve, "Y-axis Resolve"},
        {&zq::frmPL_Main::mGraphTitle, "Graph Title Setup"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(runDialog((*win_).*(c.action), [](QDialog* d) { pressButton(d, "btnCancel"); }),
                  QString::fromLatin1(c.title));
    }
    EXPECT_TRUE(fs::is_empty(home_ + "/CFG"));  // Cancel writes nothing
}

TEST_F(SettingsWindowTest, DecimalsDialogReachesTheChartAndTheFile) {
    runDialog(win_->mGraphYResolve, [](QDialog* d) {
        // The cast is unchecked and relies on mGraphYResolve opening exactly this type.
        auto* dlg = static_cast<zq::frmPL_YResolve*>(d);
        EXPECT_TRUE(dlg->optDecimal[3]->isChecked());  // the default 3
        dlg->optDecimal[1]->setChecked(true);
        pressButton(d, "btnOK");
    });
    EXPECT_EQ(m_.gYDecimals, 1);
    EXPECT_EQ(win_->Chart1->axisDecimals(zq::ChartAxis::Y), 1);
    // The spaces around the digit and the CRLF are part of the expected file.
    EXPECT_EQ(bytes(home_ + "/CFG/YDP.CFG"), " 1 \r\n");
}

TEST_F(SettingsWindowTest, TextExportWritesTheDisplayedSamplesInTheCurrentFormat) {
    // The log's columns are date, time, SV, PV, MV, while the export puts PV before SV: 26.1 comes
    // out ahead of 25.5.
    load("2024-03-05\t10:00:00\t25.5\t26.1\t40.0\r\n"
         "2024-03-05\t10:00:30\t25.5\t1E+308\t40.5\r\n"
         "2024-03-06\t11:02:03\t25.5\t27\t41\r\n");
    // The answer has no extension; the export adds .TXT.
    dialogs_.answerSaveFile(QString::fromStdString(home_ + "/dt"));
    win_->mFileSaveText->trigger();
    EXPECT_EQ(bytes(home_ + "/dt.TXT"),
              "Date/Time                   PV        SV        MV\r\n"
              "2024-03-05 10:00:00       26.1      25.5        40\r\n"
              "2024-03-05 10:00:30     1E+108      25.5      40.5\r\n"
              "2024-03-06 11:02:03         27      25.5        41\r\n");
    EXPECT_TRUE(win_->lblMSG->isHidden());
    EXPECT_EQ(win_->lblMSG->text(), QStringLiteral("Data Loading..."));  // the load message is back

    win_->mGraphXFormatItem[2]->trigger();  // Elapsed Time
    dialogs_.answerSaveFile(QString::fromStdString(home_ + "/el"));
    win_->mFileSaveText->trigger();
    // Times count from the first sample and hours run past 24: 10:00:00 to 11:02:03 the next day
    // gives 25:02:03. Labels are not padded, so the value columns shift with their length.
    EXPECT_EQ(bytes(home_ + "/el.TXT"),
              "Date/Time                   PV        SV        MV\r\n"
              "0       26.1      25.5        40\r\n"
              "0:00:30     1E+108      25.5      40.5\r\n"
              "25:02:03         27      25.5        41\r\n");
    EXPECT_TRUE(dialogs_.messages().empty());
}

TEST_F(SettingsWindowTest, WorkbookAndGraphThroughTheMenu) {
    load("2024-03-05\t10:00:00\t25.5\t26.1\t40.0\r\n");
    dialogs_.answerSaveFile(QString::fromStdString(home_ + "/book"));
    win_->mFileSaveExcel->trigger();
    // An xlsx workbook is a ZIP archive, which starts with "PK".
    EXPECT_EQ(bytes(home_ + "/book.xlsx").substr(0, 2), "PK");
    dialogs_.answerSaveFile(QString::fromStdString(home_ + "/chart"));
    win_->mFileSaveGraph->trigger();
    // "BM" opens a Windows bitmap; the graph is saved under the answered name as it stands, with
    // no extension added.
    EXPECT_EQ(bytes(home_ + "/chart").substr(0, 2), "BM");
    EXPECT_TRUE(dialogs_.calls(zq::ScriptedDialogs::Kind::Confirm).empty());
}

}  // namespace
