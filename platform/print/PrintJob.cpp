#include "PrintJob.h"

#include <cstdio>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>

namespace zq {

namespace {

// A printer that writes a PDF to `path`.
std::unique_ptr<QPrinter> pdfWriter(const QString& path)
{
    auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
    p->setOutputFormat(QPrinter::PdfFormat);
    p->setOutputFileName(path);
    return p;
}

}  // namespace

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

    auto dir = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("zq540-print-XXXXXX")));
    if (!dir->isValid()) {
        job->problem_ = Problem::NotTaken;
        job->reason_ = dir->errorString();
        return job;
    }
    job->document_ = dir->filePath(QStringLiteral("job.pdf"));
    job->dir_ = std::move(dir);

    // The printer's own settings, as printing straight to it would use them.
    QPrinter native(QPrinter::HighResolution);
    if (native.printerName() != dest.name)
        native.setPrinterName(dest.name);
    job->printer_ = pdfWriter(job->document_);
    job->printer_->setPageLayout(native.pageLayout());
    job->printer_->setColorMode(native.colorMode());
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
    job->printer_ = pdfWriter(job->document_);
    job->printer_->setPageSize(QPageSize(QPageSize::A4));
    return job;
}

std::unique_ptr<PrintJob> defaultPrintJob() { return PrintJob::toDefaultPrinter(printService()); }

PrintJob::~PrintJob() = default;  // the temporary folder or file goes with it

bool PrintJob::finish()
{
    if (problem_ != Problem::None || !printer_ || finished_)
        return false;
    finished_ = true;
    if (!service_) {
        if (std::rename(QFile::encodeName(document_).constData(), QFile::encodeName(destination_).constData()) != 0) {
            problem_ = Problem::FileNotWritable;
            return false;
        }
        file_->setAutoRemove(false);
        return true;
    }

    PrintOptions options;
    const QPageLayout layout = printer_->pageLayout();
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

    QString reason;
    jobNumber_ = service_->submit(destination_, document_, printer_->docName(), options, reason);
    dir_.reset();  // the queue has its own copy now (or refused it)
    if (jobNumber_ <= 0) {
        problem_ = Problem::NotTaken;
        reason_ = reason;
        return false;
    }
    return true;
}

}  // namespace zq
