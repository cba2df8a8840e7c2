// Print jobs: a file job replaces its file only when finished; a dropped one
// leaves the old file and no temporary one. A document that could not be
// written whole goes to no one. The system's print service, as every test
// has it, cannot be reached: that is not "no printer".
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include "FileSizeLimit.h"
#include "SmallDisk.h"
#include "PrintJob.h"
#include "QtTestApp.h"

using namespace zq;

namespace {

[[maybe_unused]] auto* const kEnv = zq::test::addQtAppEnvironment("test_printjob");

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool drawOnePage(PrintJob& job)
{
    QPainter p;
    if (!p.begin(job.device()))
        return false;
    p.drawText(100, 100, QStringLiteral("page"));
    return p.end();
}

// Pages full of lines and text: some hundred kilobytes of PDF.
bool drawBusyPages(PrintJob& job, int pages)
{
    QPainter p;
    if (!p.begin(job.device()))
        return false;
    for (int page = 0; page < pages; ++page) {
        if (page > 0 && !job.device()->newPage())
            return false;
        for (int i = 0; i < 400; ++i) {
            p.drawLine(i * 20, 0, 9000 - i * 15, 12000 - i * 7);
            p.drawText(200, 300 + i * 28, QStringLiteral("row %1 of page %2: 25.5 26.1 40").arg(i).arg(page));
        }
    }
    return p.end();
}

// A print service with one ready printer that keeps what it is handed.
struct KeepingService : PrintService {
    PrintDestination defaultDestination() override
    {
        return {PrintDestination::State::Ready, QStringLiteral("Desk"), {}};
    }
    int submit(const QString&, const QString& file, const QString&, const PrintOptions&, QString&) override
    {
        handed.push_back(readAll(file));
        return int(handed.size());
    }
    std::vector<QByteArray> handed;
};

QString systemReason(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Points TMPDIR at `path` while alive.
struct TempDirVariable {
    explicit TempDirVariable(const QString& path) { qputenv("TMPDIR", QFile::encodeName(path)); }
    ~TempDirVariable()
    {
        if (had)
            qputenv("TMPDIR", old);
        else
            qunsetenv("TMPDIR");
    }
    bool had = qEnvironmentVariableIsSet("TMPDIR");
    QByteArray old = qgetenv("TMPDIR");
};

}  // namespace

TEST(PrintJob, FileJobReplacesItsFileOnlyWhenFinished)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.pdf"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("older file");
    }
    {
        auto job = PrintJob::toFile(path);
        ASSERT_EQ(job->problem(), PrintJob::Problem::None);
        ASSERT_TRUE(drawOnePage(*job));
        // Dropped unfinished (a cancelled print).
    }
    EXPECT_EQ(readAll(path), QByteArray("older file"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("out.pdf")});

    auto job = PrintJob::toFile(path);
    ASSERT_TRUE(drawOnePage(*job));
    EXPECT_TRUE(job->finish());
    EXPECT_TRUE(readAll(path).startsWith("%PDF"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("out.pdf")});
}

TEST(PrintJob, FileJobThatCannotBeWritten)
{
    QTemporaryDir dir;
    auto job = PrintJob::toFile(dir.filePath(QStringLiteral("missing/out.pdf")));
    EXPECT_EQ(job->problem(), PrintJob::Problem::FileNotWritable);
    EXPECT_EQ(job->device(), nullptr);
    EXPECT_FALSE(job->finish());
    EXPECT_EQ(PrintJob::toFile(QString())->problem(), PrintJob::Problem::NoPrinter);
}

TEST(PrintJob, ServiceThatCannotBeReachedIsNotRunning)
{
    CupsPrintService cups;
    EXPECT_EQ(cups.defaultDestination().state, PrintDestination::State::ServiceDown);
    auto job = PrintJob::toDefaultPrinter(cups);
    EXPECT_EQ(job->problem(), PrintJob::Problem::ServiceDown);
    EXPECT_EQ(job->device(), nullptr);
    EXPECT_FALSE(job->finish());
}

// A document that outgrows the room its folder has (a full disk: a small
// tmpfs; or the process's file size limit) is handed to no queue and put
// under no file name; the document is removed and the job names the folder
// and the system's reason. With room, the same job is handed over whole.
enum class Room { FullDisk, FileTooLarge };

struct RoomCase {
    const char* name;
    Room room;
    int err;  // the reason the job names
};

void PrintTo(const RoomCase& c, std::ostream* os) { *os << c.name; }

class PrintJobRoomTest : public testing::TestWithParam<RoomCase> {};

TEST_P(PrintJobRoomTest, DocumentThatRunsOutOfRoomIsNotHandedOver)
{
    const RoomCase& rc = GetParam();
    QTemporaryDir dir;
    std::optional<zq::test::SmallDisk> disk;
    if (rc.room == Room::FullDisk) {
        disk.emplace(dir.path().toStdString(), 16 * 1024);
        if (!disk->ok())
            GTEST_SKIP() << disk->why();
    }
    const QString temp = dir.filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(temp));
    const TempDirVariable tmpdir(temp);
    const QString path = dir.filePath(QStringLiteral("out.pdf"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("older file");
    }
    KeepingService service;
    struct Case {
        const char* what;
        bool toPrinter;
        int pages;
    } cases[] = {{"printer job, one page", true, 1}, {"printer job, three pages", true, 3},
                 {"file job, one page", false, 1}, {"file job, three pages", false, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto job = c.toPrinter ? PrintJob::toDefaultPrinter(service) : PrintJob::toFile(path);
        ASSERT_EQ(job->problem(), PrintJob::Problem::None);
        {
            std::optional<zq::test::FileSizeLimit> full;
            if (rc.room == Room::FileTooLarge)
                full.emplace(12 * 1024);
            EXPECT_TRUE(drawBusyPages(*job, c.pages));
            EXPECT_FALSE(job->finish());
        }
        EXPECT_EQ(job->problem(), PrintJob::Problem::NotWritten);
        EXPECT_EQ(job->reason(), systemReason(rc.err));
        EXPECT_EQ(job->documentFolder(), c.toPrinter ? temp : dir.path());
        EXPECT_TRUE(service.handed.empty());
        EXPECT_EQ(readAll(path), QByteArray("older file"));
        EXPECT_TRUE(entriesOf(temp).isEmpty()) << entriesOf(temp).join(' ').toStdString();
        EXPECT_EQ(entriesOf(dir.path()), (QStringList{QStringLiteral("out.pdf"), QStringLiteral("tmp")}));
    }

    disk.reset();
    ASSERT_TRUE(QDir().mkpath(temp));
    auto job = PrintJob::toDefaultPrinter(service);
    ASSERT_TRUE(drawBusyPages(*job, 3));
    EXPECT_TRUE(job->finish());
    ASSERT_EQ(service.handed.size(), 1u);
    EXPECT_GT(service.handed[0].size(), 16 * 1024);
    EXPECT_TRUE(service.handed[0].startsWith("%PDF-"));
    EXPECT_TRUE(service.handed[0].trimmed().endsWith("%%EOF"));
    EXPECT_TRUE(entriesOf(temp).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Rooms, PrintJobRoomTest,
                         testing::Values(RoomCase{"FullDisk", Room::FullDisk, ENOSPC},
                                         RoomCase{"FileTooLarge", Room::FileTooLarge, EFBIG}),
                         [](const testing::TestParamInfo<RoomCase>& i) { return std::string(i.param.name); });

// A temporary folder that cannot hold the document at all (TMPDIR naming a
// plain file) is a document that cannot be written, not a printer that
// refused: nothing is drawn, nothing handed over.
TEST(PrintJob, TemporaryFolderThatIsAPlainFile)
{
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain"));
    {
        QFile f(plain);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const TempDirVariable tmpdir(plain);
    KeepingService service;
    auto job = PrintJob::toDefaultPrinter(service);
    EXPECT_EQ(job->problem(), PrintJob::Problem::NotWritten);
    EXPECT_EQ(job->reason(), systemReason(ENOTDIR));
    EXPECT_EQ(job->documentFolder(), plain);
    EXPECT_EQ(job->device(), nullptr);
    EXPECT_FALSE(job->finish());
    EXPECT_TRUE(service.handed.empty());
}

// A job whose drawing stopped is dropped: nothing handed over, no document
// left, and no write failure claimed where there was none.
TEST(PrintJob, AbandonedJobHandsNothingOver)
{
    QTemporaryDir dir;
    const TempDirVariable tmpdir(dir.path());
    KeepingService service;
    auto job = PrintJob::toDefaultPrinter(service);
    ASSERT_TRUE(drawOnePage(*job));
    job->abandon();
    EXPECT_EQ(job->problem(), PrintJob::Problem::None);
    EXPECT_FALSE(job->finish());
    EXPECT_TRUE(service.handed.empty());
    EXPECT_TRUE(entriesOf(dir.path()).isEmpty());
}
