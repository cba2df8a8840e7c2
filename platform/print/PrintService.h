// The system's print service as the print jobs see it: which printer is the
// default one (or why there is none), and the hand-over of a finished
// document to a printer's queue. CupsPrintService is CUPS through libcups;
// tests may put a service of their own in its place.
#pragma once

#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>

namespace zq {

// The default printer, or why there is none.
struct PrintDestination {
    enum class State {
        Ready,        // `name` is the default printer
        NoPrinter,    // the service runs and has no printer
        NoDefault,    // printers exist, none is the default
        ServiceDown,  // the service cannot be reached
        Failed,       // the service answered with an error: `reason`
    };
    State state = State::NoPrinter;
    QString name;
    QString reason;
};

// Job options as name/value pairs ("media" "A4", "landscape" "").
using PrintOptions = std::vector<std::pair<QByteArray, QByteArray>>;

class PrintService {
public:
    virtual ~PrintService() = default;
    virtual PrintDestination defaultDestination() = 0;
    // Hands the finished document `file` to the queue of `printer`. The job's
    // number; 0 when the queue did not take it, with the service's `reason`.
    virtual int submit(const QString& printer, const QString& file, const QString& title,
                       const PrintOptions& options, QString& reason) = 0;
};

// CUPS: the server of CUPS_SERVER / client.conf, the default printer of
// LPDEST, PRINTER or lpoptions.
class CupsPrintService : public PrintService {
public:
    PrintDestination defaultDestination() override;
    int submit(const QString& printer, const QString& file, const QString& title,
               const PrintOptions& options, QString& reason) override;
};

// The service the programs print through: a CupsPrintService unless one was
// set. setPrintService(nullptr) goes back to it; the caller keeps ownership.
PrintService& printService();
void setPrintService(PrintService* service);

}  // namespace zq
