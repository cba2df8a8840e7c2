// A print service of the test's own: cupsd on a socket in a temporary folder,
// with its configuration, spool and logs there, no network and no printers
// until the test adds one. Queues print into /dev/null; the jobs handed to a
// queue stay in its history, so a test can count them. The machine's own
// print service and queues are never touched.
#pragma once

#include <memory>

#include <QString>
#include <QTemporaryDir>

class QProcess;

namespace zq::test {

class PrivateCups {
public:
    // Starts the service; ok() tells whether it runs, why() why not (no
    // cupsd installed, not root).
    PrivateCups();
    ~PrivateCups();
    PrivateCups(const PrivateCups&) = delete;
    PrivateCups& operator=(const PrivateCups&) = delete;

    bool ok() const { return running_; }
    QString why() const { return why_; }
    QString socket() const;

    // Points this process's print clients at the service (CUPS_SERVER, a
    // home of its own so that no lpoptions default of the user counts);
    // the destructor puts the old values back. The constructor does it
    // first, before the client library reads its settings.
    void use();
    // Adds a queue; as the default one when `asDefault`.
    bool addQueue(const QString& name, bool asDefault);
    // Every job the queue was ever handed (finished ones too).
    int jobCount(const QString& queue) const;
    // The service's error log (for failure messages).
    QString errorLog() const;

private:
    QTemporaryDir dir_;
    std::unique_ptr<QProcess> cupsd_;
    bool running_ = false;
    QString why_;
    bool used_ = false;
    QByteArray oldServer_, oldHome_, oldRoot_;
    bool hadServer_ = false, hadHome_ = false, hadRoot_ = false;
};

}  // namespace zq::test
