// Print jobs: a file job replaces its file only when finished; a dropped one
// leaves the old file and no temporary one. The system's print service, as
// every test has it, cannot be reached: that is not "no printer".
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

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
    if (!p.begin(job.printer()))
        return false;
    p.drawText(100, 100, QStringLiteral("page"));
    return p.end();
}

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
    EXPECT_EQ(job->printer(), nullptr);
    EXPECT_FALSE(job->finish());
    EXPECT_EQ(PrintJob::toFile(QString())->problem(), PrintJob::Problem::NoPrinter);
}

TEST(PrintJob, ServiceThatCannotBeReachedIsNotRunning)
{
    CupsPrintService cups;
    EXPECT_EQ(cups.defaultDestination().state, PrintDestination::State::ServiceDown);
    auto job = PrintJob::toDefaultPrinter(cups);
    EXPECT_EQ(job->problem(), PrintJob::Problem::ServiceDown);
    EXPECT_EQ(job->printer(), nullptr);
    EXPECT_FALSE(job->finish());
}
