/*
 * Asks CUPS for the default printer, hands finished files to a queue, and chooses which print
 * service callers get. A lookup fetches the destination list first and then either picks the
 * default from it or turns the CUPS status into a reason for having none. The chosen service sits
 * in one unguarded pointer shared by the getter and the setter.
 */
#include "PrintService.h"

#include <cups/cups.h>

namespace zq {

PrintDestination CupsPrintService::defaultDestination()
{
    PrintDestination d;
    cups_dest_t* dests = nullptr;
    const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    // CUPS keeps one last error that later calls may overwrite, so status and text are taken
    // before anything else is asked of it.
    const ipp_status_t status = cupsLastError();
    const QString why = QString::fromLocal8Bit(cupsLastErrorString());
    if (n <= 0) {
        // No list: either the server cannot be reached, or it has no queue,
        // or it gave an error of its own.
        if (status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE) {
            d.state = PrintDestination::State::ServiceDown;
        } else if (status <= IPP_STATUS_OK_EVENTS_COMPLETE || status == IPP_STATUS_ERROR_NOT_FOUND) {
            d.state = PrintDestination::State::NoPrinter;
        } else {
            d.state = PrintDestination::State::Failed;
            d.reason = why;
        }
    } else if (const cups_dest_t* def = cupsGetDest(nullptr, nullptr, n, dests)) {
        d.state = PrintDestination::State::Ready;
        // Copies the name, because `def` points into the list that is freed below.
        d.name = QString::fromLocal8Bit(def->name);
    } else {
        d.state = PrintDestination::State::NoDefault;
    }
    cupsFreeDests(n, dests);
    return d;
}

int CupsPrintService::submit(const QString& printer, const QString& file, const QString& title,
                             const PrintOptions& options, QString& reason)
{
    // The entries borrow their pointers from `options`, which outlives the call; the casts are
    // there because the CUPS struct has non-const members.
    std::vector<cups_option_t> opts;
    opts.reserve(options.size());
    for (const auto& [name, value] : options)
        opts.push_back(cups_option_t{const_cast<char*>(name.constData()), const_cast<char*>(value.constData())});
    const QByteArray p = printer.toLocal8Bit(), f = file.toLocal8Bit(), t = title.toLocal8Bit();
    const int id = cupsPrintFile(p.constData(), f.constData(), t.constData(), int(opts.size()),
                                 opts.empty() ? nullptr : opts.data());
    if (id <= 0) {
        reason = QString::fromLocal8Bit(cupsLastErrorString());
        return 0;
    }
    return id;
}

namespace {
PrintService* g_service = nullptr;
}

PrintService& printService()
{
    static CupsPrintService cups;
    // An installed service wins; with a null pointer the built-in one answers.
    return g_service ? *g_service : cups;
}

void setPrintService(PrintService* service) { g_service = service; }

}  // namespace zq
