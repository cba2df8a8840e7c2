// One print job. Its pages are drawn on device(), which writes a PDF into a
// private temporary folder; finish() hands that document over, whole, to
// the default printer's queue (or, for a file job, puts it under the file's
// name). A job that ends without finish() (cancelled, failed) hands nothing
// to anyone and leaves no file behind. A document that could not be written
// whole (a full disk, a file size limit) is never handed over either.
//
// A printer job keeps what printing straight to the printer would do: the
// printer's paper and printable area, its copies, duplex and colour mode;
// the orientation and margins are those the pages are drawn with.
#pragma once

#include <functional>
#include <memory>

#include <QPdfWriter>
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
        NotWritten,       // the document could not be written in documentFolder(): reason()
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
    QPdfWriter* device() const { return writer_.get(); }
    // The private document the pages go into (empty while problem() is set).
    QString documentPath() const { return document_; }
    // The folder the document is written in: the temporary folder for a
    // printer job, the file's folder for a file job.
    QString documentFolder() const { return folder_; }

    // Hands the finished document over, once every write to it succeeded
    // and it was closed cleanly. False when it could not be (problem() says
    // why); the document is removed either way.
    bool finish();
    // Drops a job whose pages could not all be drawn: nothing is handed
    // over and the document goes. problem() becomes NotWritten when a write
    // to the document had failed.
    void abandon();
    // The job number the queue gave (0 for a file job or before finish()).
    int jobNumber() const { return jobNumber_; }

private:
    class Document;

    PrintJob() = default;
    // Opens document_ and the PDF writer on it; false (NotWritten) when the
    // file cannot be created.
    bool openDocument();
    // Closes the document; false (NotWritten, with the system's reason)
    // unless every byte written reached the file and it ends as a PDF does.
    bool closeDocument();
    void fail(Problem problem, const QString& reason);

    Problem problem_ = Problem::None;
    QString reason_;
    QString destination_;
    QString folder_;
    PrintService* service_ = nullptr;
    std::unique_ptr<QTemporaryDir> dir_;    // printer job: the private folder
    std::unique_ptr<QTemporaryFile> file_;  // file job: beside the file
    QString document_;
    // Declared after the folder and file so that they go first.
    std::unique_ptr<Document> out_;
    std::unique_ptr<QPdfWriter> writer_;
    int copies_ = 1;
    bool collate_ = false;
    bool grayscale_ = false;
    QPrinter::DuplexMode duplex_ = QPrinter::DuplexNone;
    int jobNumber_ = 0;
    bool finished_ = false;
};

// Makes the job a print goes into; tests give jobs of their own.
using PrintJobFactory = std::function<std::unique_ptr<PrintJob>()>;
// The job for the default printer of printService().
std::unique_ptr<PrintJob> defaultPrintJob();

}  // namespace zq
