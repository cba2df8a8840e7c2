// One print job. Its pages are drawn on printer(), which writes a PDF into a
// private temporary folder; finish() hands that document over, whole, to
// the default printer's queue (or, for a file job, puts it under the file's
// name). A job that ends without finish() (cancelled, failed) hands nothing
// to anyone and leaves no file behind.
//
// A printer job keeps what printing straight to the printer would do: the
// printer's paper and printable area, its copies, duplex and colour mode;
// the orientation and margins are those the pages are drawn with.
#pragma once

#include <functional>
#include <memory>

#include <QPrinter>
#include <QString>

#include "PrintService.h"

class QTemporaryDir;
class QTemporaryFile;

namespace zq {

class PrintJob {
public:
    enum class Problem {
        None,
        NoPrinter,        // no printer installed (or a file job without a file)
        NoDefault,        // printers, but no default one
        ServiceDown,      // the print service is not running
        ServiceError,     // the service's own reason: reason()
        FileNotWritable,  // a file job whose file cannot be written
        NotTaken,         // the printer's queue refused the document: reason()
    };

    // A job for the default printer of `service`. problem() says why it
    // cannot start when there is no such printer.
    static std::unique_ptr<PrintJob> toDefaultPrinter(PrintService& service = printService());
    // A job that writes a PDF file (no print service involved).
    static std::unique_ptr<PrintJob> toFile(const QString& path);

    ~PrintJob();
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    Problem problem() const { return problem_; }
    QString reason() const { return reason_; }
    bool toPrinter() const { return service_ != nullptr; }
    // The printer's name or the file's path.
    QString destination() const { return destination_; }
    // Where the pages are drawn; null while problem() is set.
    QPrinter* printer() const { return printer_.get(); }
    // The private document the pages go into (empty while problem() is set).
    QString documentPath() const { return document_; }

    // Hands the finished document over. False when it could not be
    // (problem() says why); the document is removed either way.
    bool finish();
    // The job number the queue gave (0 for a file job or before finish()).
    int jobNumber() const { return jobNumber_; }

private:
    PrintJob() = default;

    Problem problem_ = Problem::None;
    QString reason_;
    QString destination_;
    PrintService* service_ = nullptr;
    std::unique_ptr<QTemporaryDir> dir_;    // printer job: the private folder
    std::unique_ptr<QTemporaryFile> file_;  // file job: beside the file
    QString document_;
    std::unique_ptr<QPrinter> printer_;
    int copies_ = 1;
    bool collate_ = false;
    QPrinter::DuplexMode duplex_ = QPrinter::DuplexNone;
    int jobNumber_ = 0;
    bool finished_ = false;
};

// Makes the job a print goes into; tests give jobs of their own.
using PrintJobFactory = std::function<std::unique_ptr<PrintJob>()>;
// The job for the default printer of printService().
std::unique_ptr<PrintJob> defaultPrintJob();

}  // namespace zq
