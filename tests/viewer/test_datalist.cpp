// The data list: its rows in both options, the range highlight, the value
// texts, the window's resizing and its print job; the main window's print
// handlers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include "DataListModel.h"
#include "ViewerExports.h"
#include "DataLogReader.h"
#include "GridFile.h"
#include "GridPreview.h"
#include "PdfTools.h"
#include "QtTestApp.h"
#include "ScriptedDialogs.h"
#include "frmPL_DataList.h"
#include "frmPL_Main.h"
#include "frmPL_PMargin.h"
#include "frmPL_PrintPreview.h"
#include "mdlZQ540_Plotta.h"

using namespace zq;
using zq::test::pdfPages;

namespace {

// Drives the data list from its model up to the windows that open it. Most tests parse a short
// generated log into mdlZQ540_Plotta, then build a model or window on it and compare rows, texts
// and sizes. Preview and dialogs are replaced or steered by callbacks: a preview runner receives
// the print preview, and zero-delay timers reach modal windows from inside their own event loop.
// Tests that save settings first create a HomeDir, so the files land in a temporary folder.
[[maybe_unused]] auto* const kEnv = zq::test::addQtAppEnvironment("test_datalist");

// Ten samples a minute apart from 10:00:00; sample 5 has a hidden PV.
std::string tenLines()
{
    std::string s;
    for (int i = 0; i < 10; ++i) {
        char line[96];
        // After date and time the file's order is SV, PV, MV, while the list shows PV, SV, MV.
        // Sample 3 is written as 23.5, 33, 3 and listed as 33, 23.5, 3.
        std::snprintf(line, sizeof line, "2024-03-05\t10:%02d:00\t%d.5\t%s\t%d\r\n", i, 20 + i,
                      i == 5 ? "1E+308" : std::to_string(30 + i).c_str(), i);
        s += line;
    }
    return s;
}

// Points the program folder at a temporary directory for its lifetime. Declare it before the
// windows, so it outlives them and the variable is still set while they run.
struct HomeDir {
    HomeDir()
    {
        // The CFG folder is made up front for the settings file the margin dialog saves there.
        QDir(dir.path()).mkpath(QStringLiteral("CFG"));
        qputenv("ZQ540_HOME", dir.path().toUtf8());
    }
    ~HomeDir() { qunsetenv("ZQ540_HOME"); }
    QString path(const QString& rel) const { return dir.filePath(rel); }
    QTemporaryDir dir;
};

}  // namespace

// Numbers show at most 15 significant digits, which turns 0.1 + 0.2 into 0.3. A 15-digit integer
// is still written out, while 1e15 needs 16 digits and switches to an exponent of at least two
// digits. Only the decimal point follows the argument.
TEST(DataList, GeneralText)
{
    struct Case {
        double v;
        char point;
        const char* text;
    } cases[] = {
        {25.5, '.', "25.5"},   {40, '.', "40"},        {-0.25, ',', "-0,25"},
        {0.1 + 0.2, '.', "0.3"}, {1e-5, '.', "1E-05"}, {1e15, '.', "1E+15"},
        {123456789012345.0, '.', "123456789012345"}, {1e108, '.', "1E+108"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GeneralNumberText(c.v, std::string(1, c.point)), c.text) << c.v;
}

TEST(DataList, RowsOfBothOptionsAndTheRangeHighlight)
{
    mdlZQ540_Plotta m;
    m.TakeSamples(parseDataLog(tenLines()));
    ASSERT_EQ(m.gLoadedCount, 10);
    // Both ends belong to the range: 10:03 to 10:06 covers samples 3 to 6, four rows. Row 2 of the
    // selection is therefore sample 5, the one with the hidden PV.
    ASSERT_TRUE(m.ApplyDateRange("2024-03-05 10:03:00", "2024-03-05 10:06:00"));
    m.gLabelFormat = XLabelFormat::Time;

    DataListModel model(m);
    model.fill(DataListModel::Mode::SelectedRange);
    ASSERT_EQ(model.rows(), 4);
    EXPECT_EQ(model.label(0), QStringLiteral("10:03:00"));  // the current label format
    EXPECT_EQ(model.value(0, 1), QStringLiteral("33"));        // PV
    EXPECT_EQ(model.value(0, 2), QStringLiteral("23.5"));      // SV
    EXPECT_EQ(model.value(0, 3), QStringLiteral("3"));         // MV
    EXPECT_EQ(model.value(2, 1), QString());                   // hidden point: empty cell
    EXPECT_FALSE(model.highlighted(0));
    EXPECT_EQ(model.cellText(1, 1), QStringLiteral("10:03:00"));  // print rows are 1-based
    EXPECT_EQ(model.cellText(0, 4), QStringLiteral("4"));

    model.fill(DataListModel::Mode::AllData);
    ASSERT_EQ(model.rows(), 10);
    EXPECT_EQ(model.label(0), QStringLiteral("2024-03-05 10:00:00"));  // full labels
    for (int r = 0; r < 10; ++r) {
        const bool inRange = r >= 3 && r <= 6;
        EXPECT_EQ(model.highlighted(r), inRange) << r;
        // backColor takes the column first and a 1-based print row, hence r + 1, while highlighted
        // and index count rows from 0.
        EXPECT_EQ(model.backColor(2, r + 1).has_value(), inRange) << r;
        const QVariant bg = model.data(model.index(r, 0), Qt::BackgroundRole);
        EXPECT_EQ(bg.isValid(), inRange) << r;
    }
    EXPECT_EQ(*model.backColor(1, 4), 0x00C0FFFFu);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Date / Time"));
    EXPECT_EQ(model.headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("MV"));

    // Labels that are not of the usual shape compare as text.
    mdlZQ540_Plotta odd;
    // Date and time join into the labels "b x", "a x" and "c x". They are unsorted, which shows
    // that each label is compared with the range ends by itself: the first two lie within "a x" to
    // "b x", the third does not.
    odd.TakeSamples(parseDataLog("b\tx\t1\t2\t3\na\tx\t1\t2\t3\nc\tx\t1\t2\t3\n"));
    odd.gRangeStart = "a x";
    odd.gRangeEnd = "b x";
    DataListModel om(odd);
    om.fill(DataListModel::Mode::AllData);
    EXPECT_TRUE(om.highlighted(0));
    EXPECT_TRUE(om.highlighted(1));
    EXPECT_FALSE(om.highlighted(2));
}

TEST(DataList, WindowFillsResizesAndHandsThePrintJobToThePreview)
{
    HomeDir home;
    mdlZQ540_Plotta m;
    m.TakeSamples(parseDataLog(tenLines()));
    ScriptedDialogs dialogs;
    frmPL_DataList w(m, dialogs);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Data List"));
    EXPECT_TRUE(w.optSelect->isChecked());
    EXPECT_EQ(w.sprdList->model()->rowCount(), 10);
    w.optAll->click();
    EXPECT_EQ(w.model()->mode(), DataListModel::Mode::AllData);

    w.show();
    w.resize(600, 500);
    QApplication::processEvents();
    // The grid keeps fixed margins to the window, 23 across and 80 down, and the button keeps its
    // distance from the right edge.
    EXPECT_EQ(w.sprdList->width(), 600 - 23);
    EXPECT_EQ(w.sprdList->height(), 500 - 80);
    EXPECT_EQ(w.btnClose->x(), 600 - 119);
    // The margins would leave 20 - 23 and 60 - 80, both negative, so the last valid size has to
    // remain.
    w.resize(20, 60);  // narrower and lower than the rules: the grid keeps its size
    QApplication::processEvents();
    EXPECT_EQ(w.sprdList->width(), 600 - 23);
    EXPECT_EQ(w.sprdList->height(), 500 - 80);

    // A fixed date makes the print line predictable.
    w.setToday([] { return QStringLiteral("2026-12-17"); });
    bool ran = false;
    // The runner takes the place of showing the preview. The print fields of the model are checked
    // inside it because the date line is empty again once btnPrint_Click returns.
    w.setPreviewRunner([&](frmPL_PrintPreview& p) {
        ran = true;
        EXPECT_EQ(m.gPrintKey, "Data List");
        EXPECT_EQ(m.gPrintDateLine, "Print Date : 2026-12-17");
        EXPECT_EQ(m.gPrintGrid, static_cast<const GridPrintSource*>(w.model()));
        EXPECT_TRUE(p.printOptions().header.contains(QStringLiteral("Print Date : 2026-12-17")));
        EXPECT_EQ(p.sprdPreview->layout()->pageCount(), 1);
        p.cmbZoomMode->setCurrentIndex(3);
        p.cmbZoomMode_Click();  // saves PrintPreView.CFG in the program folder
        p.btnClose_Click();
    });
    w.btnPrint_Click();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(m.gPrintDateLine.empty());
    EXPECT_TRUE(QFile::exists(home.path(QStringLiteral("PrintPreView.CFG"))));
}

TEST(DataList, TenMillionRowsListAndPreviewAtOnce)
{
    mdlZQ540_Plotta m;
    SampleColumns s;
    // The columns are filled directly, as parsing a log text of this size would dominate the test.
    const std::int64_t n = 10'000'000;
    s.label.reserve(n);
    s.pv.resize(n, 25.5);
    s.sv.resize(n, 30);
    s.mv.resize(n, 40);
    // Keys are date and time written as one number. The remainder by 60 keeps the seconds within 0
    // to 59, so every key is a valid time, and first and last are set to match.
    for (std::int64_t i = 0; i < n; ++i)
        s.label.pushKey(20240101000000 + (i % 60));
    s.first = "2024-01-01 00:00:00";
    s.last = "2024-01-01 00:00:59";
    m.TakeSamples(std::move(s));
    ASSERT_EQ(m.gLoadedCount, n);

    ScriptedDialogs dialogs;
    frmPL_DataList w(m, dialogs);
    w.resize(600, 500);
    w.show();
    EXPECT_EQ(w.sprdList->model()->rowCount(), n);
    w.sprdList->scrollToBottom();
    QApplication::processEvents();
    EXPECT_EQ(w.sprdList->verticalScrollBar()->value(), w.sprdList->verticalScrollBar()->maximum());
    // Two pixels above the viewport's lower edge must fall on the last row, which shows that
    // scrolling really reaches the end.
    EXPECT_EQ(w.sprdList->rowAt(w.sprdList->viewport()->height() - 2), n - 1);

    w.setPreviewRunner([&](frmPL_PrintPreview& p) {
        const std::int64_t pages = p.sprdPreview->pageCount();
        // More than 150,000 pages means fewer than 67 rows on a page on average. The last page is
        // then opened directly and must end with row n.
        EXPECT_GT(pages, 150'000);
        p.sprdPreview->setCurrentPage(pages);
        EXPECT_EQ(p.lblCurPage->text().toLongLong(), pages);
        EXPECT_EQ(p.lblTotPage->text().toLongLong(), pages);
        EXPECT_EQ(p.sprdPreview->layout()->lastRow(pages), n);
        p.btnClose_Click();
    });
    w.btnPrint_Click();
}

TEST(ViewerPrintMenu, HandlersOpenTheirWindowsAndPrint)
{
    HomeDir home;
    mdlZQ540_Plotta m;
    ScriptedDialogs dialogs;
    frmPL_Main main(m, dialogs);

    // No file: the data list does nothing.
    bool opened = false;
    // The timer is queued before the call because a modal window would block it; the callback then
    // runs in that window's event loop and closes it.
    QTimer::singleShot(0, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            opened = true;
            w->close();
        }
    });
    main.mGraphDataList_Click();
    // Without a window no inner loop has run, so the pending timer must fire here, before the next
    // step could open a window for it to close.
    QApplication::processEvents();
    EXPECT_FALSE(opened);

    // With samples it opens the list of them.
    m.TakeSamples(parseDataLog(tenLines()));
    QString title;
    int rows = -1;
    QTimer::singleShot(0, [&] {
        if (auto* w = qobject_cast<frmPL_DataList*>(QApplication::activeModalWidget())) {
            title = w->windowTitle();
            rows = w->sprdList->model()->rowCount();
            w->close();
        }
    });
    main.mGraphDataList_Click();
    EXPECT_EQ(title, QStringLiteral("Data List"));
    EXPECT_EQ(rows, 10);

    // Print Margin: the dialog writes columns 6..9 and saves CFG/HSM.CFG.
    QTimer::singleShot(0, [&] {
        if (auto* d = qobject_cast<frmPL_PMargin*>(QApplication::activeModalWidget())) {
            d->txtTop->setText(QStringLiteral("10"));
            d->btnOK_Click();
        }
    });
    main.mPrintMargin_Click();
    EXPECT_EQ(m.sprdHSM.text(6, 1), "10");
    // A fresh table is loaded from disk, so the value is shown to be in the saved file and not
    // just in memory.
    CellTable back("sprdHSM", 9, 1);
    EXPECT_TRUE(GridFile::load(back, home.path(QStringLiteral("CFG/HSM.CFG")).toStdString()));
    EXPECT_EQ(back.text(6, 1), "10");

    // Print: the chart on one landscape page, on the printer the window is given.
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        GTEST_SKIP() << "pdfinfo missing (scripts/test installs poppler-utils)";
    const QString pdf = home.path(QStringLiteral("chart.pdf"));
    // Sends the job to a PDF file in the temporary folder, whose pages can then be counted.
    main.printJobFactory = [&] { return PrintJob::toFile(pdf); };
    main.mPrintPrint_Click();
    EXPECT_EQ(pdfPages(pdf), 1);
}
