#include "PrintJob.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>

namespace zq {

// The document's file. The PDF writer does not report a failed write, so the
// file keeps the first failure (with the system's reason), refuses every
// write after it (no gap in the document), and counts what it took.
class PrintJob::Document : public QFile {
public:
    using QFile::QFile;
    bool failed() const { return failed_; }
    QString failure() const { return failure_; }
    qint64 taken() const { return taken_; }
    // Writes out what is still buffered; false (and failed()) when it could
    // not all be written.
    bool flushAll()
    {
        if (failed_)
            return false;
        errno = 0;
        const bool ok = flush();
        if (!ok)
            noteFailure(errno);
        return ok;
    }

protected:
    qint64 writeData(const char* data, qint64 len) override
    {
        if (failed_)
            return -1;
        errno = 0;
        const qint64 n = QFile::writeData(data, len);
        if (n != len) {
            noteFailure(errno);
            return -1;
        }
        taken_ += n;
        return n;
    }

private:
    // A write that stopped part-way leaves no reason in the file's error
    // string; the system's error of the call that failed is kept instead.
    void noteFailure(int err)
    {
        failed_ = true;
        failure_ = err != 0 ? QString::fromLocal8Bit(std::strerror(err)) : errorString();
    }

    bool failed_ = false;
    QString failure_;
    qint64 taken_ = 0;
};

namespace {

// Resolution the pages are drawn at, as a high-resolution printer has it.
constexpr int kDocumentDpi = 1200;

// True when the file at `path` ends with the PDF trailer "%%EOF" (and at most
// a line end after it).
bool endsAsPdf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() < 5 || !f.seek(std::max<qint64>(0, f.size() - 16)))
        return false;
    return f.readAll().trimmed().endsWith("%%EOF");
}

}  // namespace

void PrintJob::fail(Problem problem, const QString& reason)
{
    problem_ = problem;
    reason_ = reason;
}

bool PrintJob::openDocument()
{
    auto out = std::make_unique<Document>(document_);
    if (!out->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fail(Problem::NotWritten, out->errorString());
        return false;
    }
    out_ = std::move(out);
    writer_ = std::make_unique<QPdfWriter>(out_.get());
    writer_->setResolution(kDocumentDpi);
    return true;
}

bool PrintJob::closeDocument()
{
    writer_.reset();
    bool ok = out_->flushAll();
    QString why = out_->failure();
    out_->close();
    if (ok && out_->error() != QFileDevice::NoError) {
        ok = false;
        why = out_->errorString();
    }
    const qint64 taken = out_->taken();
    out_.reset();
    // What is on the disk is all that was written, and a whole PDF.
    if (ok && (QFileInfo(document_).size() != taken || !endsAsPdf(document_)))
        ok = false;
    if (!ok)
        fail(Problem::NotWritten, why);
    return ok;
}

std::unique_ptr<PrintJob> PrintJob::toDefaultPrinter(PrintService& service)
{
    std::unique_ptr<PrintJob> job(new PrintJob);
    job->service_ = &service;
    const PrintDestination dest = service.defaultDestination();
    switch (dest.state) {
    case PrintDestination::State::Ready:
        break;
    case PrintDestination::State::NoPrinter:
        job->problem_ = Problem::NoPrinter;
        return job;
    case PrintDestination::State::NoDefault:
        job->problem_ = Problem::NoDefault;
        return job;
    case PrintDestination::State::ServiceDown:
        job->problem_ = Problem::ServiceDown;
        return job;
    case PrintDestination::State::Failed:
        job->problem_ = Problem::ServiceError;
        job->reason_ = dest.reason;
        return job;
    }
    job->destination_ = dest.name;

    // Qt makes the folder in the current directory when TMPDIR names no folder.
    job->folder_ = QDir::tempPath().isEmpty() ? QDir::currentPath() : QDir::tempPath();
    auto dir = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("zq540-print-XXXXXX")));
    if (!dir->isValid()) {
        job->fail(Problem::NotWritten, dir->errorString());
        return job;
    }
    job->document_ = dir->filePath(QStringLiteral("job.pdf"));
    job->dir_ = std::move(dir);
    if (!job->openDocument()) {
        job->dir_.reset();
        return job;
    }

    // The printer's own settings, as printing straight to it would use them.
    QPrinter native(QPrinter::HighResolution);
    if (native.printerName() != dest.name)
        native.setPrinterName(dest.name);
    job->writer_->setPageLayout(native.pageLayout());
    job->grayscale_ = native.colorMode() == QPrinter::GrayScale;
    job->copies_ = native.copyCount();
    job->collate_ = native.collateCopies();
    job->duplex_ = native.duplex();
    return job;
}

std::unique_ptr<PrintJob> PrintJob::toFile(const QString& path)
{
    std::unique_ptr<PrintJob> job(new PrintJob);
    job->destination_ = path;
    if (path.isEmpty()) {
        job->problem_ = Problem::NoPrinter;
        return job;
    }
    // The document is made beside the file and renamed onto it at the end,
    // so a cancelled job leaves an older file as it was.
    const QFileInfo fi(path);
    job->folder_ = fi.absolutePath();
    auto file = std::make_unique<QTemporaryFile>(fi.absolutePath() + QStringLiteral("/.") + fi.fileName() +
                                                 QStringLiteral(".XXXXXX"));
    if (!file->open()) {
        job->problem_ = Problem::FileNotWritable;
        return job;
    }
    file->setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    job->document_ = file->fileName();
    file->close();
    job->file_ = std::move(file);
    if (!job->openDocument()) {
        job->file_.reset();
        return job;
    }
    job->writer_->setPageSize(QPageSize(QPageSize::A4));
    return job;
}

std::unique_ptr<PrintJob> defaultPrintJob() { return PrintJob::toDefaultPrinter(printService()); }

PrintJob::~PrintJob() = default;  // the temporary folder or file goes with it

void PrintJob::abandon()
{
    if (problem_ != Problem::None || !writer_ || finished_)
        return;
    finished_ = true;
    closeDocument();
    dir_.reset();
    file_.reset();
}

bool PrintJob::finish()
{
    if (problem_ != Problem::None || !writer_ || finished_)
        return false;
    finished_ = true;
    const QString title = writer_->title();
    const QPageLayout layout = writer_->pageLayout();
    if (!closeDocument()) {
        // Nothing is handed over; the document goes now.
        dir_.reset();
        file_.reset();
        return false;
    }
    if (!service_) {
        if (std::rename(QFile::encodeName(document_).constData(), QFile::encodeName(destination_).constData()) != 0) {
            problem_ = Problem::FileNotWritable;
            return false;
        }
        file_->setAutoRemove(false);
        return true;
    }

    PrintOptions options;
    options.emplace_back("media", layout.pageSize().key().toLocal8Bit());
    if (copies_ > 1) {
        options.emplace_back("copies", QByteArray::number(copies_));
        if (collate_)
            options.emplace_back("Collate", "True");
    }
    switch (duplex_) {
    case QPrinter::DuplexNone:
        options.emplace_back("sides", "one-sided");
        break;
    case QPrinter::DuplexAuto:
        options.emplace_back("sides", layout.orientation() == QPageLayout::Portrait ? "two-sided-long-edge"
                                                                                    : "two-sided-short-edge");
        break;
    case QPrinter::DuplexLongSide:
        options.emplace_back("sides", "two-sided-long-edge");
        break;
    case QPrinter::DuplexShortSide:
        options.emplace_back("sides", "two-sided-short-edge");
        break;
    }
    if (layout.orientation() == QPageLayout::Landscape)
        options.emplace_back("landscape", "");
    if (grayscale_)
        options.emplace_back("print-color-mode", "monochrome");

    QString reason;
    jobNumber_ = service_->submit(destination_, document_, title, options, reason);
    dir_.reset();  // the queue has its own copy now (or refused it)
    if (jobNumber_ <= 0) {
        problem_ = Problem::NotTaken;
        reason_ = reason;
        return false;
    }
    return true;
}

}  // namespace zq
