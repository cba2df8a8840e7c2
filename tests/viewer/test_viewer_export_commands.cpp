// The File menu's export commands with scripted dialogs: the name rules as the
// user meets them, the "Overwrite?" question, the wait message, a failure
// message, and the bitmap under the name exactly as chosen.
#include "ViewerExportCommands.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include <QImage>

#include "Chart.h"
#include "FileSizeLimit.h"
#include "SmallDisk.h"
#include "QtTestApp.h"
#include "ScriptedDialogs.h"
#include "ViewerExports.h"

namespace fs = std::filesystem;

// The call is made during static initialisation, before any test runs. Nothing reads the pointer
// afterwards, hence the maybe_unused.
[[maybe_unused]] const auto* const kEnv = zq::test::addQtAppEnvironment("test_viewer_export_commands");

namespace {

using Kind = zq::ScriptedDialogs::Kind;

// Each test works in a new folder of its own, so the checks can count its entries exactly and
// notice a stray temporary file. The answers to the dialogs are queued in dialogs_ before a
// command runs, and the calls it made are read from there afterwards.
class ExportCommandTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/zq_exportcmd_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        rows_.add("2024-03-05 13:04:00", 26.1, 25.5, 40);
    }
    void TearDown() override { fs::remove_all(dir_); }

    QString path(const char* name) const { return QString::fromStdString(dir_ + "/" + name); }
    // A file that cannot be opened gives an empty string, so a comparison with expected content
    // fails instead of throwing.
    static std::string bytes(const QString& p) {
        std::ifstream in(p.toStdString(), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Replaces the whole content. The temporary stream closes at the end of the statement, so the
    // bytes are on disk for the next step.
    static void put(const QString& p, const std::string& b) { std::ofstream(p.toStdString(), std::ios::binary) << b; }

    // The callback stores every wait text in order, including the empty one that hides the
    // message. It captures this, so a context must not outlive its test.
    zq::ExportContext context() {
        return zq::ExportContext{dialogs_, [this](const QString& t) { waits_.push_back(t); }};
    }

    std::string dir_;
    zq::ScriptedDialogs dialogs_;
    std::vector<QString> waits_;
    zq::ExportRowVectors rows_;
};

// An empty source name means that no data file was chosen. Both commands return false before they
// open a dialog, even though there are rows to save.
TEST_F(ExportCommandTest, NothingWhileNoFileWasChosen) {
    auto ctx = context();
    EXPECT_FALSE(zq::SaveToText(ctx, QString(), rows_));
    EXPECT_FALSE(zq::SaveToExcel(ctx, QString(), rows_));
    EXPECT_TRUE(dialogs_.calls().empty());
}

TEST_F(ExportCommandTest, TextExportAppendsTheExtensionAndShowsTheWaitMessage) {
    dialogs_.answerSaveFile(path("report"));
    auto ctx = context();
    ASSERT_TRUE(zq::SaveToText(ctx, QStringLiteral("/logs/a.DAT"), rows_));
    EXPECT_TRUE(fs::exists(dir_ + "/report.TXT"));
    EXPECT_FALSE(fs::exists(dir_ + "/report"));
    ASSERT_EQ(dialogs_.calls(Kind::SaveFile).size(), 1u);
    EXPECT_EQ(dialogs_.calls(Kind::SaveFile)[0].filter, QStringLiteral("Text File(*.TXT)|*.TXT"));
    EXPECT_TRUE(dialogs_.calls(Kind::Confirm).empty());  // nothing to overwrite
    // The wait message is a pair of calls: the text when saving begins and an empty string when it
    // is over.
    EXPECT_EQ(waits_, (std::vector<QString>{QStringLiteral("Please wait. Data saving..."), QString()}));
}

// The extension is appended even to a name that has another one, so "report.csv" becomes
// "report.csv.TXT". The question is about that final name, which is why the old file is put there
// and not under the chosen name.
TEST_F(ExportCommandTest, NoToOverwriteKeepsTheOldBytes) {
    put(path("report.csv.TXT"), "old\r\n");
    dialogs_.answerSaveFile(path("report.csv"));
    dialogs_.answerConfirm(false);
    auto ctx = context();
    EXPECT_FALSE(zq::SaveToText(ctx, QStringLiteral("a.DAT"), rows_));
    EXPECT_EQ(bytes(path("report.csv.TXT")), "old\r\n");
    ASSERT_EQ(dialogs_.calls(Kind::Confirm).size(), 1u);
    EXPECT_EQ(dialogs_.calls(Kind::Confirm)[0].text, QStringLiteral("Overwrite?"));
    EXPECT_EQ(dialogs_.calls(Kind::Confirm)[0].title, QStringLiteral("Confirm"));
    // The wait message comes only after the question is answered with Yes.
    EXPECT_TRUE(waits_.empty());

    // The same export again with Yes. The answers given above are used up, so both dialogs need
    // new ones.
    dialogs_.answerSaveFile(path("report.csv"));
    dialogs_.answerConfirm(true);
    EXPECT_TRUE(zq::SaveToText(ctx, QStringLiteral("a.DAT"), rows_));
    // The text starts with its column header, whose first nine characters show that the old bytes
    // are gone.
    EXPECT_EQ(bytes(path("report.csv.TXT")).substr(0, 9), "Date/Time");
}

// An empty optional stands for a cancelled file chooser. It is not a failure, so the command
// returns false without a message, a wait text or a file.
TEST_F(ExportCommandTest, CancelEndsSilently) {
    dialogs_.answerSaveFile(std::nullopt);
    auto ctx = context();
    EXPECT_FALSE(zq::SaveToExcel(ctx, QStringLiteral("a.DAT"), rows_));
    EXPECT_TRUE(dialogs_.messages().empty());
    EXPECT_TRUE(waits_.empty());
    EXPECT_TRUE(fs::is_empty(dir_));
}

// Unlike the text export, which appends, an .XLS ending is replaced: "book.XLS" becomes
// "book.xlsx".
TEST_F(ExportCommandTest, WorkbookExportNamesTheFileXlsx) {
    dialogs_.answerSaveFile(path("book.XLS"));
    auto ctx = context();
    ASSERT_TRUE(zq::SaveToExcel(ctx, QStringLiteral("a.DAT"), rows_));
    EXPECT_EQ(dialogs_.calls(Kind::SaveFile)[0].filter, QStringLiteral("Excel File(*.xlsx)|*.xlsx"));
    EXPECT_EQ(bytes(path("book.xlsx")).substr(0, 2), "PK");  // a zip container
    EXPECT_FALSE(fs::exists(dir_ + "/book.XLS"));
    EXPECT_TRUE(dialogs_.calls(Kind::Confirm).empty());
}

// Every export replaces the file a symbolic link leads to: the link stays,
// the file it names gets the new bytes and keeps its permission bits.
TEST_F(ExportCommandTest, ExportsWriteThroughSymbolicLinks) {
    fs::create_directory(dir_ + "/kept");
    // The name typed in the chooser differs from the link where the command completes it: "book"
    // leads to the link book.xlsx, while "chart" is used as it stands. The first bytes expected in
    // the file also select the command to run.
    struct Case {
        const char* link;
        const char* file;  // below kept/
        const char* chosen;
        const char* magic;
    };
    const Case cases[] = {
        {"book.xlsx", "book-data.xlsx", "book", "PK"},
        {"report.TXT", "report-data.TXT", "report", "Date/Time"},
        {"chart", "chart-data.bmp", "chart", "BM"},
    };
    for (const Case& c : cases) {
        const std::string file = dir_ + "/kept/" + c.file;
        const std::string link = dir_ + "/" + c.link;
        put(QString::fromStdString(file), "old");
        // Mode 0640, which a file newly created under the common umask of 022 would not get, so
        // lost permission bits show up.
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        fs::create_symlink(std::string("kept/") + c.file, link);  // relative to the link's folder

        dialogs_.answerSaveFile(path(c.chosen));
        auto ctx = context();
        bool ok;
        if (std::string(c.magic) == "BM") {
            zq::Chart chart;
            chart.resize(200, 120);
            ok = zq::SaveGraph(ctx, chart);
        } else {
            // Queued only for text and workbook, because the bitmap command asks no question.
            dialogs_.answerConfirm(true);  // "Overwrite?" of the existing name
            ok = std::string(c.magic) == "PK" ? zq::SaveToExcel(ctx, QStringLiteral("a.DAT"), rows_)
                                             : zq::SaveToText(ctx, QStringLiteral("a.DAT"), rows_);
        }
        ASSERT_TRUE(ok) << c.link;
        // A save that renamed its new file over the link would leave a regular file here and the
        // old bytes in kept/.
        EXPECT_TRUE(fs::is_symlink(link)) << c.link;
        EXPECT_EQ(fs::read_symlink(link), std::string("kept/") + c.file);
        const std::string got = bytes(QString::fromStdString(file));
        EXPECT_EQ(got.substr(0, std::string(c.magic).size()), c.magic) << c.link;
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
            << c.link;
    }
    // One file per case, so no temporary file was left next to the links' targets.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ + "/kept"), fs::directory_iterator()), 3);
    EXPECT_TRUE(dialogs_.messages().empty());
}

TEST_F(ExportCommandTest, AFailedExportIsReportedAndKeepsTheOldFile) {
    put(path("report.TXT"), "old\r\n");
    zq::ExportRowVectors many;
    // Far more text than the 65536 bytes allowed below, so the export fails after part of it has
    // been written.
    for (int i = 0; i < 20000; ++i) many.add("2024-03-05 13:04:00", i, i, i);
    dialogs_.answerSaveFile(path("report"));
    dialogs_.answerConfirm(true);
    auto ctx = context();
    {
        // The limit lives in this inner scope only, so it covers the export and not the checks
        // that follow.
        zq::test::FileSizeLimit limit(64 * 1024);  // the disk fills half-way
        EXPECT_FALSE(zq::SaveToText(ctx, QStringLiteral("a.DAT"), many));
    }
    ASSERT_EQ(dialogs_.messages().size(), 1u);
    // The message names the file with its appended extension but without its folder; the reason
    // follows on the next line.
    EXPECT_TRUE(dialogs_.messages()[0].startsWith(QStringLiteral("Cannot save report.TXT.\n")));
    EXPECT_EQ(bytes(path("report.TXT")), "old\r\n");
    EXPECT_EQ(waits_.back(), QString());  // the wait message is hidden again
    // The old file is the only entry, so the partly written output was cleaned up.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

// The bitmap command differs from the other two: it adds no extension and replaces an existing
// file without asking.
TEST_F(ExportCommandTest, GraphUnderTheNameAsChosenWithoutAQuestion) {
    zq::Chart chart;
    chart.resize(320, 200);
    put(path("chart"), "old");
    dialogs_.answerSaveFile(path("chart"));
    auto ctx = context();
    ASSERT_TRUE(zq::SaveGraph(ctx, chart));
    EXPECT_EQ(dialogs_.calls(Kind::SaveFile)[0].filter, QStringLiteral("BMP FILES(*.BMP)|*.BMP"));
    EXPECT_TRUE(dialogs_.calls(Kind::Confirm).empty());
    EXPECT_FALSE(fs::exists(dir_ + "/chart.BMP"));
    EXPECT_EQ(bytes(path("chart")).substr(0, 2), "BM");
    // The format is given explicitly because the name has no extension to tell it. The picture has
    // the size of the chart in pixels.
    QImage image(path("chart"), "BMP");
    EXPECT_EQ(image.size(), QSize(320, 200));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

// The folders no/such are not created on the way; the save fails, and the message gives only the
// last part of the path.
TEST_F(ExportCommandTest, GraphToAMissingFolderIsReported) {
    zq::Chart chart;
    chart.resize(100, 80);
    dialogs_.answerSaveFile(path("no/such/chart.BMP"));
    auto ctx = context();
    EXPECT_FALSE(zq::SaveGraph(ctx, chart));
    ASSERT_EQ(dialogs_.messages().size(), 1u);
    EXPECT_TRUE(dialogs_.messages()[0].startsWith(QStringLiteral("Cannot save chart.BMP.")));
}

// ---- exports that run out of room --------------------------------------------------------------

enum class ExportKind { Text, Workbook, Bitmap };
// A full disk (a 64 KB tmpfs), the file size limit early in the file (16 KB),
// and the file size limit 10 bytes short of the whole file.
enum class Room { FullDisk, FileTooLarge, FileTooLargeAtTheEnd };

// One combination of export and shortage. The err field is an errno value, and the test looks for
// its strerror text in the message.
struct RoomCase {
    const char* name;
    ExportKind kind;
    Room room;
    int err;  // the system's reason the message names
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RoomCase. Failures then show the case's name instead of the raw bytes of the struct.
void PrintTo(const RoomCase& c, std::ostream* os) { *os << c.name; }

class ExportRoomTest : public ExportCommandTest, public testing::WithParamInterface<RoomCase> {
protected:
    void SetUp() override {
        ExportCommandTest::SetUp();
        if (GetParam().room == Room::FullDisk) {
            // The small disk is placed over the test's folder, so the base SetUp must have created
            // that folder first.
            disk_.emplace(dir_, 64 * 1024);
            // The skip returns from SetUp and the test body does not run, but TearDown still does.
            // It therefore has to cope with a disk that is not ok.
            if (!disk_->ok()) GTEST_SKIP() << disk_->why();
        }
        chart_.resize(800, 600);  // a bitmap of some 1.4 MB
        // Early limits get some 1 MB of text (the library's scratch file of
        // the sheet takes more); the last bytes are tried with one sample,
        // where the workbook's archive is the largest file written.
        if (GetParam().room != Room::FileTooLargeAtTheEnd)
            for (int i = 0; i < 20000; ++i) rows_.add("2024-03-05 13:04:00", i, i + 0.5, i % 100);
    }
    void TearDown() override {
        // The disk has to go first: a folder that is still a mount point cannot be removed by the
        // base class.
        disk_.reset();
        ExportCommandTest::TearDown();
    }
    // The File menu command of the case, answering the chooser with `chosen`
    // (and Yes to "Overwrite?" of `file`, the name it gets).
    bool run(const char* chosen, const std::string& file) {
        dialogs_.answerSaveFile(path(chosen));
        // Yes is queued only if the question will come, that is for text or workbook when the
        // final name exists. A spare answer would stay in the queue and fail the check of
        // pending() in the test.
        if (GetParam().kind != ExportKind::Bitmap && fs::exists(dir_ + "/" + file)) dialogs_.answerConfirm(true);
        auto ctx = context();
        switch (GetParam().kind) {
        case ExportKind::Text: return zq::SaveToText(ctx, QStringLiteral("a.DAT"), rows_);
        case ExportKind::Workbook: return zq::SaveToExcel(ctx, QStringLiteral("a.DAT"), rows_);
        case ExportKind::Bitmap: return zq::SaveGraph(ctx, chart_);
        }
        // Reached by none of the three kinds; it gives the function a return value after the
        // switch.
        return false;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir_)) out.push_back(e.path().filename().string());
        return out;
    }

    zq::Chart chart_;
    // Filled only in the full disk cases, and optional so that TearDown can end it before the
    // folder is deleted.
    std::optional<zq::test::SmallDisk> disk_;
};

// The message names the file and the system's reason; the old file stays as
// it was, and nothing else is left in its folder: no temporary file, no
// scratch file of the workbook library.
TEST_P(ExportRoomTest, FailureIsToldAndLeavesTheOldFile) {
    const RoomCase& c = GetParam();
    // The text case chooses "out" and gets "out.TXT"; the other two choose names that already are
    // final. Both forms are needed, one to answer the chooser and one to find the file.
    const char* const chosen = c.kind == ExportKind::Text       ? "out"
                               : c.kind == ExportKind::Workbook ? "out.xlsx"
                                                                : "out.BMP";
    const std::string file = c.kind == ExportKind::Text ? "out.TXT" : chosen;
    std::optional<zq::test::FileSizeLimit> limit;
    // A first run without a limit measures the complete file. If it has 6000 bytes, the limit
    // becomes 5990 and the second run fails only on its last bytes, so an error that appears late
    // in the writing must be noticed too.
    if (c.room == Room::FileTooLargeAtTheEnd) {
        ASSERT_TRUE(run(chosen, file));
        const auto whole = fs::file_size(path(file.c_str()).toStdString());
        limit.emplace(whole - 10);
    } else if (c.room == Room::FileTooLarge) {
        limit.emplace(16 * 1024);
    }
    // Comes after the trial run, whose output it replaces. The nine bytes fit under every limit,
    // and the existing file makes the text and workbook commands ask their question.
    put(path(file.c_str()), "old bytes");
    // Drops what the trial run recorded, so the counts below belong to the failing run alone.
    dialogs_.clear();
    EXPECT_FALSE(run(chosen, file));
    // Every scripted answer was used, so the command got past its dialogs and failed while saving.
    EXPECT_EQ(dialogs_.pending(), 0u);
    limit.reset();

    ASSERT_EQ(dialogs_.messages().size(), 1u);
    const QString message = dialogs_.messages()[0];
    EXPECT_TRUE(message.startsWith(QStringLiteral("Cannot save %1.\n").arg(QString::fromStdString(file))))
        << message.toStdString();
    // strerror returns text in the encoding of the locale, hence the conversion from local 8-bit.
    EXPECT_TRUE(message.contains(QString::fromLocal8Bit(std::strerror(c.err)))) << message.toStdString();
    EXPECT_EQ(bytes(path(file.c_str())), "old bytes");
    EXPECT_EQ(names(), std::vector<std::string>{file});
}

// All three exports under all three shortages. A full disk must be reported as ENOSPC and both
// size limits as EFBIG. The names become part of the test names, so they must be unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Rooms, ExportRoomTest,
    testing::Values(RoomCase{"TextFullDisk", ExportKind::Text, Room::FullDisk, ENOSPC},
                    RoomCase{"TextFileTooLarge", ExportKind::Text, Room::FileTooLarge, EFBIG},
                    RoomCase{"TextFileTooLargeAtTheEnd", ExportKind::Text, Room::FileTooLargeAtTheEnd, EFBIG},
                    RoomCase{"WorkbookFullDisk", ExportKind::Workbook, Room::FullDisk, ENOSPC},
                    RoomCase{"WorkbookFileTooLarge", ExportKind::Workbook, Room::FileTooLarge, EFBIG},
                    RoomCase{"WorkbookFileTooLargeAtTheEnd", ExportKind::Workbook, Room::FileTooLargeAtTheEnd, EFBIG},
                    RoomCase{"BitmapFullDisk", ExportKind::Bitmap, Room::FullDisk, ENOSPC},
                    RoomCase{"BitmapFileTooLarge", ExportKind::Bitmap, Room::FileTooLarge, EFBIG},
                    RoomCase{"BitmapFileTooLargeAtTheEnd", ExportKind::Bitmap, Room::FileTooLargeAtTheEnd, EFBIG}),
    [](const testing::TestParamInfo<RoomCase>& i) { return std::string(i.param.name); });

}  // namespace
