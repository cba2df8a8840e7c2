// The viewer's printing: the preview's box rules and settings per job key,
// the preview window over a grid, the margin dialog and the chart printout.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <functional>
#include <iostream>
#include <optional>

#include "CellTable.h"
#include "Chart.h"
#include "ChartPrint.h"
#include "FileSizeLimit.h"
#include "SmallDisk.h"
#include "GridFile.h"
#include "GridPreview.h"
#include "GridPrint.h"
#include "PdfTools.h"
#include "PrintJob.h"
#include "PrivateCups.h"
#include "QtTestApp.h"
#include "ScriptedDialogs.h"
#include "frmPL_Main.h"
#include "frmPL_PMargin.h"
#include "frmPL_PrintPreview.h"
#include "frmPL_PrintPreviewLogic.h"
#include "mdlZQ540_Plotta.h"

using namespace zq;
using namespace zq::PrintPreviewLogic;
using namespace zq::test;

namespace {

[[maybe_unused]] auto* const kEnv = zq::test::addQtAppEnvironment("test_printpreview");

// A list grid like the data list's: 4 columns, `rows` rows.
struct ListGrid {
    explicit ListGrid(int rows) : table("sprdList", 4, rows), source(table)
    {
        const char* heads[] = {"Date / Time", "PV", "SV", "MV"};
        for (int c = 1; c <= 4; ++c)
            table.setText(c, 0, heads[c - 1]);
        for (int r = 1; r <= rows; ++r) {
            table.setText(1, r, "2024-03-05 13:" + std::to_string(r % 60));
            for (int c = 2; c <= 4; ++c)
                table.setText(c, r, std::to_string(r * 10 + c));
        }
    }
    CellTable table;
    CellTablePrintSource source;
};

struct PreviewFixture : ::testing::Test {
    QTemporaryDir dir;
    std::string cfg() const { return dir.filePath(QStringLiteral("PrintPreView.CFG")).toStdString(); }
    ScriptedDialogs dialogs;
    std::string dateLine = "Print Date : 2026-12-17";
    ListGrid grid{200};

    std::unique_ptr<frmPL_PrintPreview> open(const QString& key = QStringLiteral("Data List"),
                                             std::string path = {})
    {
        auto w = std::make_unique<frmPL_PrintPreview>(&grid.source, key, dateLine, dialogs,
                                                      path.empty() ? cfg() : path);
        w->setPaper(QPageSize(QPageSize::A4));
        return w;
    }
    void chooseZoom(frmPL_PrintPreview& w, int code)
    {
        w.cmbZoomMode->setCurrentIndex(code);
        w.cmbZoomMode_Click();
    }
};

}  // namespace

TEST(PreviewLogic, BoxRules)
{
    struct Case {
        const char* in;
        std::int64_t pages;
        const char* out;
    } cases[] = {
        {"1a2", 5, "5"}, {"1a2", 20, "12"}, {"", 5, "1"}, {"0", 5, "1"}, {"x", 5, "1"},
        {"3", 5, "3"},   {"007", 9, "007"}, {"99999999999999999999999", 7, "7"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(limitPageBox(QString::fromUtf8(c.in), c.pages), QString::fromUtf8(c.out)) << c.in;
    EXPECT_EQ(limitEndPageBox(QString(), QStringLiteral("3"), 5), QStringLiteral("3"));
    EXPECT_EQ(limitEndPageBox(QStringLiteral("2"), QStringLiteral("3"), 5), QStringLiteral("3"));
    EXPECT_EQ(limitEndPageBox(QStringLiteral("4"), QStringLiteral("3"), 5), QStringLiteral("4"));
    EXPECT_EQ(keepDigits(QStringLiteral("a1-2 b3.")), QStringLiteral("123"));
    EXPECT_EQ(marginTwips(QStringLiteral("10")), 567);
    EXPECT_DOUBLE_EQ(marginInches("10"), 0.3937);
    EXPECT_DOUBLE_EQ(marginInches(""), 0.0);
}

TEST(PreviewLogic, ZoomCodes)
{
    struct Case {
        const char* cell;
        int current, out;
    } cases[] = {{"0", 4, 0}, {"", 4, 0}, {"abc", 4, 0}, {"3", 0, 3}, {"5", 0, 5},
                 {"7", 2, 2}, {"-1", 2, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(zoomCodeFromCell(c.cell, c.current), c.out) << c.cell;
    EXPECT_EQ(zoomCodeOfText(QStringLiteral("page width")), 3);
    EXPECT_EQ(zoomCodeOfText(QStringLiteral("ZOOM")), -1);
}

TEST(PreviewLogic, JobRowsByKey)
{
    CellTable t(kConfigTableName, kConfigColumns, 0);
    prepareConfigTable(t);
    EXPECT_EQ(t.text(1, 0), "화면명");
    EXPECT_EQ(t.text(12, 0), "Paper Direction");
    Settings s;
    s.landscape = true;
    s.top = QStringLiteral("12");
    writeJob(t, "Data List", s, 3);
    writeJob(t, "Other", Settings{}, -1);
    ASSERT_EQ(t.maxRows(), 2);
    EXPECT_EQ(t.text(2, 1), "3");
    EXPECT_EQ(t.text(12, 1), "2 ");
    EXPECT_EQ(t.text(2, 2), "");  // -1 leaves column 2 alone
    EXPECT_EQ(t.text(12, 2), "1 ");
    Settings back;
    ASSERT_TRUE(readJob(t, "Data List", back));
    EXPECT_EQ(back.zoomCode, 3);
    EXPECT_TRUE(back.landscape);
    EXPECT_EQ(back.top, QStringLiteral("12"));
    Settings none;
    EXPECT_FALSE(readJob(t, "data list", none));  // exact match only
    EXPECT_EQ(headerCodes(QString(), QString()),
              QStringLiteral("/fn\"Arial\" /fz\"20\"/fb1 /fi0 /fu0 /fk0 /fs1/fn\"Arial\" /fz\"12\"/fb1 /fi0 "
                             "/fu0 /fk0 /fs2/f1/c/n/n/n/n/n/f2/rPage #/p/n"));
}

TEST_F(PreviewFixture, MissingFileGivesDesignValuesAndFirstSaveCreatesIt)
{
    auto w = open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Print Preview"));
    EXPECT_EQ(w->cmbZoomMode->currentText(), QStringLiteral("WHOLE PAGE"));
    EXPECT_EQ(w->sprdPreview->zoomMode(), 0);
    EXPECT_TRUE(w->optPortrait->isChecked());
    EXPECT_TRUE(w->optAll->isChecked());
    EXPECT_FALSE(w->txtStartPage->isEnabled());
    EXPECT_EQ(w->txtTop->text(), QStringLiteral("0"));
    EXPECT_FALSE(w->txtCol->isEnabled());
    EXPECT_FALSE(w->cmbPercent->isEnabled());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(cfg())));
    EXPECT_EQ(w->lblTotPage->text().toLongLong(), w->sprdPreview->pageCount());
    EXPECT_EQ(w->lblCurPage->text(), QStringLiteral("1"));

    chooseZoom(*w, 3);  // PAGE WIDTH
    EXPECT_EQ(w->sprdPreview->zoomMode(), 3);
    ASSERT_TRUE(QFile::exists(QString::fromStdString(cfg())));
    CellTable stored(kConfigTableName, kConfigColumns, 0);
    ASSERT_TRUE(GridFile::load(stored, cfg()));
    EXPECT_EQ(stored.maxRows(), 2);  // the empty row of a missing file, then the job's
    EXPECT_EQ(stored.text(1, 2), "Data List");
    EXPECT_EQ(stored.text(2, 2), "3");
    w.reset();

    auto again = open();
    EXPECT_EQ(again->cmbZoomMode->currentText(), QStringLiteral("PAGE WIDTH"));
    EXPECT_EQ(again->sprdPreview->zoomMode(), 3);
    auto other = open(QStringLiteral("Another Job"));
    EXPECT_EQ(other->sprdPreview->zoomMode(), 0);
}

TEST_F(PreviewFixture, SettingsComeBackPerKey)
{
    {
        auto w = open();
        chooseZoom(*w, 5);
        EXPECT_TRUE(w->txtCol->isEnabled());
        EXPECT_FALSE(w->cmbPercent->isEnabled());
        w->txtCol->setText(QStringLiteral("3x"));  // digits only
        EXPECT_EQ(w->txtCol->text(), QStringLiteral("3"));
        w->txtRow->setText(QStringLiteral("2"));
        w->btnMultiApply_Click();
        EXPECT_EQ(w->sprdPreview->pagesAcross(), 3);
        EXPECT_EQ(w->sprdPreview->pagesDown(), 2);
        w->txtTop->setText(QStringLiteral("10"));
        w->txtLeft->setText(QStringLiteral("1234"));  // at most 3 characters
        EXPECT_EQ(w->txtLeft->text(), QStringLiteral("123"));
        w->btnMarginApply_Click();
        EXPECT_EQ(w->printOptions().marginTop, 567);
        EXPECT_EQ(w->printOptions().marginLeft, 6974);
        w->optLandscape->click();
        EXPECT_EQ(w->printOptions().orientation, 2);
        w->txtHeader->setText(QStringLiteral("Furnace 3 — 온도"));
        w->btnHeaderApply_Click();
        EXPECT_TRUE(w->printOptions().header.contains(QStringLiteral("/f1/cFurnace 3 — 온도/n")));
        EXPECT_TRUE(w->printOptions().header.endsWith(QString::fromStdString(dateLine)));
        w->txtFooter->setText(QStringLiteral("foot"));
        w->btnFooterApply_Click();
    }
    auto w = open();
    EXPECT_EQ(w->sprdPreview->zoomMode(), 5);
    EXPECT_EQ(w->txtCol->text(), QStringLiteral("3"));
    EXPECT_EQ(w->sprdPreview->pagesAcross(), 3);
    EXPECT_EQ(w->txtTop->text(), QStringLiteral("10"));
    EXPECT_EQ(w->printOptions().marginTop, 567);
    EXPECT_TRUE(w->optLandscape->isChecked());
    EXPECT_EQ(w->printOptions().orientation, 2);
    EXPECT_EQ(w->txtHeader->text(), QStringLiteral("Furnace 3 — 온도"));
    EXPECT_EQ(w->txtFooter->text(), QStringLiteral("foot"));
    EXPECT_EQ(w->printOptions().abortMessage, QStringLiteral("Printing - Click Cancel to quit"));
    EXPECT_EQ(w->printOptions().jobName, QStringLiteral("Print"));
}

TEST_F(PreviewFixture, FailedSaveShowsTheErrorAndKeepsEverything)
{
    // A file that is kept, then a save that cannot succeed: the folder is gone.
    const std::string missing = dir.filePath(QStringLiteral("gone/PrintPreView.CFG")).toStdString();
    auto w = open(QStringLiteral("Data List"), missing);
    chooseZoom(*w, 3);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0], QStringLiteral("76 : Path not found"));
    EXPECT_EQ(w->sprdPreview->zoomMode(), 3);  // the setting still applies
    EXPECT_EQ(w->configTable().text(2, 2), "3");

    // The target is in the way (a folder of that name): the old file is not touched.
    QDir(dir.path()).mkpath(QStringLiteral("blocked/PrintPreView.CFG"));
    auto b = open(QStringLiteral("Data List"), dir.filePath(QStringLiteral("blocked/PrintPreView.CFG")).toStdString());
    dialogs.clear();
    chooseZoom(*b, 4);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_TRUE(dialogs.messages()[0].contains(QStringLiteral(" : ")));
    EXPECT_EQ(b->sprdPreview->zoomMode(), 4);
}

TEST_F(PreviewFixture, PageBoxesFollowTheirRules)
{
    auto w = open();
    const std::int64_t pages = w->sprdPreview->pageCount();
    ASSERT_GE(pages, 5);
    w->optPart->click();
    EXPECT_TRUE(w->txtStartPage->isEnabled());
    w->txtStartPage->setText(QStringLiteral("1a2"));
    EXPECT_EQ(w->txtStartPage->text(), pages >= 12 ? QStringLiteral("12") : QString::number(pages));
    w->txtStartPage->setText(QStringLiteral("3"));
    w->txtEndPage->setText(QString());
    EXPECT_EQ(w->txtEndPage->text(), QStringLiteral("3"));
    w->txtEndPage->setText(QStringLiteral("999999"));
    EXPECT_EQ(w->txtEndPage->text(), QString::number(pages));
    w->optAll->click();
    EXPECT_FALSE(w->txtEndPage->isEnabled());
}

TEST_F(PreviewFixture, PrintsTheRangeWithPageNumberAndDate)
{
    if (!havePoppler())
        GTEST_SKIP() << "poppler-utils missing (scripts/test installs it)";
    auto w = open();
    QString out;
    w->setPrintJobFactory([&out] { return PrintJob::toFile(out); });
    out = dir.filePath(QStringLiteral("all.pdf"));
    w->btnPrint_Click();
    EXPECT_EQ(pdfPages(out), w->sprdPreview->pageCount());
    const QString text = pdfText(out);
    // The header box is empty: "Page #n" and the print date still print.
    EXPECT_TRUE(text.contains(QStringLiteral("Page #1")));
    EXPECT_TRUE(text.contains(QStringLiteral("Page #%1").arg(w->sprdPreview->pageCount())));
    EXPECT_TRUE(text.contains(QStringLiteral("Print Date : 2026-12-17")));
    EXPECT_TRUE(text.contains(QStringLiteral("Date / Time")));

    w->optPart->click();
    w->txtStartPage->setText(QStringLiteral("2"));
    w->txtEndPage->setText(QStringLiteral("3"));
    out = dir.filePath(QStringLiteral("part.pdf"));
    w->btnPrint_Click();
    EXPECT_EQ(pdfPages(out), 2);
    EXPECT_TRUE(pdfText(out).contains(QStringLiteral("Page #2")));
    EXPECT_FALSE(pdfText(out).contains(QStringLiteral("Page #1\n")));

    w->btnClose_Click();
    EXPECT_TRUE(dateLine.empty());  // closing empties the print date line
}

TEST_F(PreviewFixture, MarginsLargerThanThePagePrintOneRowAPage)
{
    if (!havePoppler())
        GTEST_SKIP() << "poppler-utils missing (scripts/test installs it)";
    ListGrid small(6);
    auto w = std::make_unique<frmPL_PrintPreview>(&small.source, QStringLiteral("Data List"), dateLine,
                                                  dialogs, cfg());
    w->setPaper(QPageSize(QPageSize::A4));
    for (QLineEdit* box : {w->txtTop, w->txtBottom, w->txtLeft, w->txtRight})
        box->setText(QStringLiteral("999"));
    w->btnMarginApply_Click();
    EXPECT_EQ(w->printOptions().marginTop, 56643);
    EXPECT_EQ(w->sprdPreview->layout()->rowsPerPage(), 1);
    const QString out = dir.filePath(QStringLiteral("huge.pdf"));
    w->setPrintJobFactory([&out] { return PrintJob::toFile(out); });
    w->btnPrint_Click();
    EXPECT_EQ(pdfPages(out), w->sprdPreview->pageCount());
    EXPECT_EQ(w->sprdPreview->layout()->pagesDown(), 6);
}

TEST(ChartPrint, OneLandscapePageWithTheScaleTableMargins)
{
    if (!havePoppler())
        GTEST_SKIP() << "poppler-utils missing (scripts/test installs it)";
    QTemporaryDir dir;
    Chart chart;
    chart.resize(600, 400);
    CellTable hsm("sprdHSM", 9, 1);
    for (int c = 6; c <= 9; ++c)
        hsm.setText(c, 1, "10");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString path = dir.filePath(QStringLiteral("chart.pdf"));
    printer.setOutputFileName(path);
    ASSERT_TRUE(printChart(chart, hsm, printer));
    const QMarginsF m = printer.pageLayout().margins(QPageLayout::Inch);
    EXPECT_NEAR(m.top(), 0.3937, 0.001);
    EXPECT_NEAR(m.right(), 0.3937, 0.001);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(pdfPages(path), 1);
    const QSizeF size = pdfPageSize(path);  // landscape: wider than high
    EXPECT_GT(size.width(), size.height());

    // Empty margin cells print with margins of 0.
    CellTable empty("sprdHSM", 9, 1);
    QPrinter p2(QPrinter::HighResolution);
    p2.setOutputFormat(QPrinter::PdfFormat);
    p2.setOutputFileName(dir.filePath(QStringLiteral("chart0.pdf")));
    ASSERT_TRUE(printChart(chart, empty, p2));
    EXPECT_NEAR(p2.pageLayout().margins(QPageLayout::Inch).left(), 0.0, 1e-9);

    // The same through a print job, as the viewer prints: its document is
    // one landscape page with the margins, titled as the chart's job.
    const QString jobPath = dir.filePath(QStringLiteral("job.pdf"));
    auto job = PrintJob::toFile(jobPath);
    ASSERT_TRUE(printChart(chart, hsm, *job->device()));
    EXPECT_NEAR(job->device()->pageLayout().margins(QPageLayout::Inch).left(), 0.3937, 0.001);
    EXPECT_EQ(job->device()->title(), QStringLiteral("ZQ540 Graph"));
    ASSERT_TRUE(job->finish());
    EXPECT_EQ(pdfPages(jobPath), 1);
    const QSizeF jobSize = pdfPageSize(jobPath);
    EXPECT_GT(jobSize.width(), jobSize.height());
    EXPECT_NEAR(jobSize.width(), size.width(), 1.0);
}

TEST(PMargin, ShowsWritesAndSavesTheScaleTable)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("HSM.CFG")).toStdString();
    CellTable hsm("sprdHSM", 9, 1);
    hsm.setText(1, 1, "0");
    hsm.setText(2, 1, "200");
    hsm.setText(5, 1, "Title");
    hsm.setText(6, 1, "10");
    hsm.setText(9, 1, "7.5");
    {
        frmPL_PMargin dlg(hsm, path);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Print Margin Setup"));
        EXPECT_EQ(dlg.txtTop->text(), QStringLiteral("10"));
        EXPECT_EQ(dlg.txtBottom->text(), QString());
        EXPECT_EQ(dlg.txtRight->text(), QStringLiteral("7.5"));
        dlg.txtBottom->setText(QStringLiteral("99"));
        dlg.btnCancel_Click();
        EXPECT_EQ(hsm.text(7, 1), "");
        EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
    }
    frmPL_PMargin dlg(hsm, path);
    dlg.txtBottom->setText(QStringLiteral("12.5"));
    dlg.txtLeft->setText(QStringLiteral("3"));
    dlg.btnOK_Click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(hsm.text(7, 1), "12.5");
    CellTable back("sprdHSM", 9, 1);
    ASSERT_TRUE(GridFile::load(back, path));
    EXPECT_EQ(back.text(6, 1), "10");
    EXPECT_EQ(back.text(7, 1), "12.5");
    EXPECT_EQ(back.text(8, 1), "3");
    EXPECT_EQ(back.text(2, 1), "200");  // the other writers' cells stay
    EXPECT_EQ(back.text(5, 1), "Title");
}

// The preview's Print without a printer says that the print could not start
// and why; a job the printer refuses names it. The system's print service is
// the one every test has: an address that leads nowhere.
TEST_F(PreviewFixture, PrintWithoutAPrinterSaysWhy)
{
    auto w = open();
    w->btnPrint_Click();  // the default printer of the system's print service
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0], QStringLiteral("Print could not start: the print service is not running."));
    dialogs.clear();
    w->setPrintJobFactory([] { return PrintJob::toFile(QString()); });  // a file job without a file
    w->btnPrint_Click();
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0], QStringLiteral("Print could not start: no printer is installed."));
    const QString nowhere = dir.filePath(QStringLiteral("missing/list.pdf"));
    w->setPrintJobFactory([nowhere] { return PrintJob::toFile(nowhere); });
    dialogs.clear();
    w->btnPrint_Click();
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0], QStringLiteral("Print could not start: \"%1\" cannot be written.").arg(nowhere));
}

namespace {

// The preview's print on a print service of the test's own.
struct PrivateQueue : PreviewFixture {
    static void SetUpTestSuite() { cups = new PrivateCups; }
    static void TearDownTestSuite()
    {
        delete cups;
        cups = nullptr;
    }
    void SetUp() override
    {
        if (!cups->ok())
            GTEST_SKIP() << cups->why().toStdString();
        cups->use();
        // Temporary files of the print jobs go here, to be seen.
        ASSERT_TRUE(QDir().mkpath(temp()));
        qputenv("TMPDIR", QFile::encodeName(temp()));
    }
    void TearDown() override { qputenv("TMPDIR", oldTmp); }
    QString temp() const { return dir.filePath(QStringLiteral("tmp")); }
    QStringList leftInTemp() const
    {
        return QDir(temp()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    // Prints with "&Print" and presses the progress window's Cancel when it
    // shows `pagesDrawn` pages drawn (-1: never).
    void printCancellingAt(frmPL_PrintPreview& w, int pagesDrawn)
    {
        QTimer press;
        press.setInterval(0);
        QObject::connect(&press, &QTimer::timeout, [&w, pagesDrawn] {
            if (auto* bar = w.findChild<QProgressDialog*>(); bar && bar->isVisible() && bar->value() == pagesDrawn)
                bar->cancel();
        });
        if (pagesDrawn >= 0)
            press.start();
        w.btnPrint_Click();
    }
    static PrivateCups* cups;
    QByteArray oldTmp = qgetenv("TMPDIR");
};
PrivateCups* PrivateQueue::cups = nullptr;

}  // namespace

// A service that runs without a printer, or without a default one, is told
// apart from one that does not run; with a default printer the job reaches
// its queue, once, and leaves no temporary file.
TEST_F(PrivateQueue, NoPrinterNoDefaultAndOneJob)
{
    auto w = open();
    w->btnPrint_Click();
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0], QStringLiteral("Print could not start: no printer is installed."));
    ASSERT_TRUE(cups->addQueue(QStringLiteral("Spare"), false));
    dialogs.clear();
    w->btnPrint_Click();
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0], QStringLiteral("Print could not start: no printer is set as the default."));
    ASSERT_TRUE(cups->addQueue(QStringLiteral("Desk"), true));
    dialogs.clear();
    const int before = cups->jobCount(QStringLiteral("Desk"));
    w->btnPrint_Click();
    EXPECT_TRUE(dialogs.messages().empty()) << (dialogs.messages().empty() ? std::string() : dialogs.messages()[0].toStdString());
    EXPECT_EQ(cups->jobCount(QStringLiteral("Desk")), before + 1) << cups->errorLog().toStdString();
    EXPECT_EQ(cups->jobCount(QStringLiteral("Spare")), 0);
    EXPECT_TRUE(leftInTemp().isEmpty()) << leftInTemp().join(QLatin1Char(' ')).toStdString();
}

// Cancel in "Printing - Click Cancel to quit" at the first page, a middle
// one, the last one, or after the last page is drawn: nothing reaches the
// printer's queue, nothing is said, no temporary file is left. The same
// print not cancelled does reach it.
TEST_F(PrivateQueue, CancelHandsNothingToThePrinter)
{
    ASSERT_TRUE(cups->addQueue(QStringLiteral("Desk"), true));
    auto w = open();
    const int pages = int(w->sprdPreview->pageCount());
    ASSERT_GE(pages, 3);
    struct Case {
        const char* when;
        int pagesDrawn;
    } cases[] = {{"first page", 0}, {"middle page", pages / 2}, {"last page", pages - 1}, {"after the last page", pages}};
    const int before = cups->jobCount(QStringLiteral("Desk"));
    for (const Case& c : cases) {
        printCancellingAt(*w, c.pagesDrawn);
        EXPECT_EQ(cups->jobCount(QStringLiteral("Desk")), before) << c.when;
        EXPECT_TRUE(dialogs.messages().empty()) << c.when;
        EXPECT_TRUE(leftInTemp().isEmpty()) << c.when << ": " << leftInTemp().join(QLatin1Char(' ')).toStdString();
    }
    printCancellingAt(*w, -1);
    EXPECT_EQ(cups->jobCount(QStringLiteral("Desk")), before + 1);
    EXPECT_TRUE(dialogs.messages().empty());
}

// The chart (Print > Print, Ctrl+P) and the data list's print of one page
// and of several, with a temporary folder that runs out of room (a file
// size limit, which fails the writes as a full disk does): the queue gets
// no job, no temporary file is left, and the message names the folder and
// the system's reason. The same prints with room reach the queue. TMPDIR
// naming a plain file is told the same way.
TEST_F(PrivateQueue, DocumentFolderWithoutRoomHandsNothingToThePrinter)
{
    ASSERT_TRUE(cups->addQueue(QStringLiteral("Desk"), true));
    const QString home = dir.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/CFG")));
    qputenv("ZQ540_HOME", QFile::encodeName(home));
    const QString log = dir.filePath(QStringLiteral("furnace_01.DAT"));
    {
        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (int i = 0; i < 300; ++i)
            f.write(QStringLiteral("2026-12-17\t%1:%2:%3\t%4.5\t%5.25\t%6\r\n")
                        .arg(8 + i * 3 / 3600, 2, 10, QLatin1Char('0'))
                        .arg(i * 3 / 60 % 60, 2, 10, QLatin1Char('0'))
                        .arg(i * 3 % 60, 2, 10, QLatin1Char('0'))
                        .arg(100 + i % 7)
                        .arg(98 + i % 11)
                        .arg(i % 100)
                        .toLatin1());
    }
    mdlZQ540_Plotta m;
    frmPL_Main main(m, dialogs);
    m.gLoadedPath = log.toStdString();
    main.LoadDataFile();
    ASSERT_EQ(m.gLoadedCount, 300);

    ListGrid onePage(10), severalPages(200);
    const auto preview = [&](ListGrid& g) {
        auto w = std::make_unique<frmPL_PrintPreview>(&g.source, QStringLiteral("Data List"), dateLine, dialogs, cfg());
        w->setPaper(QPageSize(QPageSize::A4));
        return w;
    };
    auto previewOne = preview(onePage);
    auto previewSeveral = preview(severalPages);
    ASSERT_EQ(previewOne->sprdPreview->pageCount(), 1);
    ASSERT_GE(previewSeveral->sprdPreview->pageCount(), 3);
    struct Case {
        const char* what;
        std::function<void()> print;
    } cases[] = {{"chart", [&] { main.mPrintPrint_Click(); }},
                 {"data list, one page", [&] { previewOne->btnPrint_Click(); }},
                 {"data list, several pages", [&] { previewSeveral->btnPrint_Click(); }}};

    const int before = cups->jobCount(QStringLiteral("Desk"));
    // The file size limit, and a full disk (a 12 KB tmpfs as the temporary
    // folder, where this machine lets the test mount one): the same message
    // with the system's reason.
    for (const bool fullDisk : {false, true}) {
        std::optional<zq::test::SmallDisk> disk;
        if (fullDisk) {
            disk.emplace(temp().toStdString(), 12 * 1024);
            if (!disk->ok()) {
                std::cerr << "full disk not tried: " << disk->why() << '\n';
                continue;
            }
        }
        const QString full =
            QStringLiteral("Print could not start: the print document could not be written in \"%1\" (%2).")
                .arg(temp(), QString::fromLocal8Bit(std::strerror(fullDisk ? ENOSPC : EFBIG)));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (fullDisk ? ", full disk" : ", file size limit"));
            dialogs.clear();
            {
                std::optional<FileSizeLimit> room;
                if (!fullDisk)
                    room.emplace(12 * 1024);
                c.print();
            }
            ASSERT_EQ(dialogs.messages().size(), 1u);
            EXPECT_EQ(dialogs.messages()[0].toStdString(), full.toStdString());
            EXPECT_EQ(cups->jobCount(QStringLiteral("Desk")), before);
            EXPECT_TRUE(leftInTemp().isEmpty()) << leftInTemp().join(QLatin1Char(' ')).toStdString();
        }
    }

    const QString plain = dir.filePath(QStringLiteral("plain"));
    {
        QFile f(plain);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    qputenv("TMPDIR", QFile::encodeName(plain));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.clear();
        c.print();
        ASSERT_EQ(dialogs.messages().size(), 1u);
        EXPECT_EQ(dialogs.messages()[0],
                  QStringLiteral("Print could not start: the print document could not be written in \"%1\" (%2).")
                      .arg(plain, QString::fromLocal8Bit(std::strerror(ENOTDIR))));
        EXPECT_EQ(cups->jobCount(QStringLiteral("Desk")), before);
    }

    qputenv("TMPDIR", QFile::encodeName(temp()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.clear();
        c.print();
        EXPECT_TRUE(dialogs.messages().empty()) << (dialogs.messages().empty() ? std::string() : dialogs.messages()[0].toStdString());
    }
    EXPECT_EQ(cups->jobCount(QStringLiteral("Desk")), before + 3) << cups->errorLog().toStdString();
    EXPECT_TRUE(leftInTemp().isEmpty());
    qunsetenv("ZQ540_HOME");
}

namespace {

// Two values too long for the printed PV column: one that fits at a smaller
// size, and one that does not fit even then.
struct LongValues : GridPrintSource {
    int columnCount() const override { return 2; }
    std::int64_t rowCount() const override { return 2; }
    QString headerText(int col) const override { return col == 1 ? QStringLiteral("Date / Time") : QStringLiteral("PV"); }
    QString cellText(int col, std::int64_t row) const override
    {
        if (col == 0)
            return QString::number(row);
        if (col == 1)
            return QStringLiteral("2024-03-05 13:04:00");
        return row == 1 ? QStringLiteral("1234567.891234") : QStringLiteral("-123456789012345678901234.5");
    }
    bool alignRight(int col) const override { return col == 2; }
    int columnWidthTwips(int col) const override { return col == 0 ? 1200 : col == 1 ? 2900 : 1500; }
};

struct PdfWord {
    QString text;
    double xMin, xMax;
};

std::vector<PdfWord> pdfWords(const QString& path)
{
    std::vector<PdfWord> out;
    const QString html = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"[\\d.]+\" xMax=\"([\\d.]+)\" yMax=\"[\\d.]+\">([^<]*)</word>"));
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        QString text = m.captured(3);
        text.replace(QLatin1String("&amp;"), QLatin1String("&"));
        out.push_back({text, m.captured(1).toDouble(), m.captured(2).toDouble()});
    }
    return out;
}

}  // namespace

// A value wider than its printed cell is never shown as a different number:
// it is printed smaller to fit, and one that would need too small a font is
// cut at its end with "…". Every printed value lies inside its cell.
TEST_F(PreviewFixture, LongValuesPrintWholeOrVisiblyCut)
{
    if (!havePoppler())
        GTEST_SKIP() << "poppler-utils missing (scripts/setup installs it)";
    LongValues src;
    auto w = std::make_unique<frmPL_PrintPreview>(&src, QStringLiteral("Data List"), dateLine, dialogs, cfg());
    w->setPaper(QPageSize(QPageSize::A4));
    const QString out = dir.filePath(QStringLiteral("long.pdf"));
    w->setPrintJobFactory([&out] { return PrintJob::toFile(out); });
    w->btnPrint_Click();
    ASSERT_TRUE(dialogs.messages().empty());
    // The PV column in points (a twip is 1/20 point); the printout has no margins.
    const double left = (1200 + 2900) / 20.0, right = (1200 + 2900 + 1500) / 20.0;
    bool whole = false, cut = false;
    for (const PdfWord& word : pdfWords(out)) {
        if (!word.text.contains(QLatin1String("234567")))
            continue;
        EXPECT_GE(word.xMin, left - 0.5) << word.text.toStdString();
        EXPECT_LE(word.xMax, right + 0.5) << word.text.toStdString();
        if (word.text == QLatin1String("1234567.891234"))
            whole = true;
        else if (word.text.endsWith(QChar(0x2026)) && word.text.startsWith(QLatin1String("-1234567890")))
            cut = true;
        else
            ADD_FAILURE() << "printed as " << word.text.toStdString();
    }
    EXPECT_TRUE(whole) << "1234567.891234 is printed whole, smaller";
    EXPECT_TRUE(cut) << "the overlong value is cut with an ellipsis";
}

// The zoom mode list and the percentage list take typed text: a typed
// percentage zooms, a typed mode name chooses it, and any other text leaves
// the mode as it was with both frames disabled (the settings row keeps its
// mode).
TEST_F(PreviewFixture, ZoomAndPercentageListsTakeTypedText)
{
    auto w = open();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    ASSERT_TRUE(w->cmbZoomMode->isEditable());
    ASSERT_TRUE(w->cmbPercent->isEditable());
    auto type = [](QComboBox* box, const QString& text) {
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), text);
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    };
    type(w->cmbZoomMode, QStringLiteral("percentage"));
    EXPECT_EQ(w->sprdPreview->zoomMode(), 2);
    EXPECT_TRUE(w->cmbPercent->isEnabled());
    type(w->cmbPercent, QStringLiteral("15"));  // not completed to 150
    EXPECT_EQ(w->sprdPreview->zoomPercent(), 15);
    type(w->cmbPercent, QStringLiteral("175"));
    EXPECT_EQ(w->sprdPreview->zoomPercent(), 175);
    const int row = findJobRow(w->configTable(), "Data List");
    ASSERT_GT(row, 0);
    EXPECT_EQ(w->configTable().text(5, row), "175");
    EXPECT_EQ(w->configTable().text(2, row), "2");

    type(w->cmbZoomMode, QStringLiteral("Page Width"));
    EXPECT_EQ(w->sprdPreview->zoomMode(), 3);
    EXPECT_EQ(w->configTable().text(2, row), "3");
    type(w->cmbZoomMode, QStringLiteral("bigger"));
    EXPECT_EQ(w->sprdPreview->zoomMode(), 3);
    EXPECT_FALSE(w->cmbPercent->isEnabled());
    EXPECT_FALSE(w->txtCol->isEnabled());
    EXPECT_EQ(w->configTable().text(2, row), "3");

    // The typed percentage comes back with the job's settings.
    type(w->cmbZoomMode, QStringLiteral("PERCENTAGE"));
    w.reset();
    auto again = open();
    EXPECT_EQ(again->cmbPercent->currentText(), QStringLiteral("175"));
    EXPECT_EQ(again->sprdPreview->zoomPercent(), 175);
}

// Multiple page: Col pages across, Row pages down, all of them in view.
TEST_F(PreviewFixture, MultiplePageShowsColAcrossAndRowDown)
{
    ListGrid big(600);
    auto w = std::make_unique<frmPL_PrintPreview>(&big.source, QStringLiteral("Data List"), dateLine, dialogs, cfg());
    w->setPaper(QPageSize(QPageSize::A4));
    w->resize(1100, 760);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    ASSERT_GE(w->sprdPreview->pageCount(), 6);
    chooseZoom(*w, 5);
    w->txtCol->setText(QStringLiteral("3"));
    w->txtRow->setText(QStringLiteral("2"));
    w->btnMultiApply_Click();
    EXPECT_EQ(w->sprdPreview->pagesAcross(), 3);
    EXPECT_EQ(w->sprdPreview->pagesDown(), 2);
    const QRect view = w->sprdPreview->viewport()->rect();
    for (int page = 1; page <= 6; ++page) {
        const QRectF r = w->sprdPreview->pageRect(page);
        EXPECT_TRUE(QRectF(view).contains(r)) << "page " << page;
    }
    const QRectF p1 = w->sprdPreview->pageRect(1), p3 = w->sprdPreview->pageRect(3),
                 p4 = w->sprdPreview->pageRect(4);
    EXPECT_DOUBLE_EQ(p1.top(), p3.top());  // 1..3 across
    EXPECT_GT(p3.left(), p1.left());
    EXPECT_GT(p4.top(), p1.bottom());  // 4 below
    EXPECT_DOUBLE_EQ(p4.left(), p1.left());
}
