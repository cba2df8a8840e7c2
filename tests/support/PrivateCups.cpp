/*
 * Runs a cupsd of the test's own out of a temporary folder and points this process's CUPS client
 * at it. The constructor checks what it needs, redirects the environment, writes two configuration
 * files, starts the daemon and polls its socket until a connection succeeds. A step that fails
 * leaves a reason in why_ and running_ false. Queues are added through lpadmin and jobs counted
 * over a direct connection, both at the path socket() returns. The destructor puts back the saved
 * variables and then stops the daemon.
 */
#include "PrivateCups.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <cups/cups.h>

namespace zq::test {

namespace {

bool writeFile(const QString& path, const QString& text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // QFile::write returns -1 on error, so zero bytes written for an empty text still counts as
    // success.
    return f.write(text.toUtf8()) >= 0;
}

}  // namespace

PrivateCups::PrivateCups()
{
    // With folders given, findExecutable searches only those and not PATH, which often lacks the
    // sbin folders. lpadmin is then looked up through PATH.
    const QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    if (cupsd.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("lpadmin")).isEmpty()) {
        why_ = QStringLiteral("cupsd or lpadmin is missing (scripts/test installs cups-daemon and cups-client)");
        return;
    }
    if (::geteuid() != 0) {
        why_ = QStringLiteral("a private cupsd needs root here");
        return;
    }
    if (!dir_.isValid()) {
        why_ = QStringLiteral("no temporary folder");
        return;
    }
    const QString d = dir_.path();
    // The client library reads the user's settings (lpoptions) from the home
    // it sees first in this thread: point it at the service before any call.
    QDir(d).mkpath(QStringLiteral("home"));
    use();
    // The folder is the service's root: it must be readable by its user (lp).
    QFile::setPermissions(d, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                 QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    for (const char* sub : {"spool", "cache", "state", "log", "tmp", "home"})
        QDir(d).mkpath(QString::fromLatin1(sub));
    // The second file is written only if the first succeeded. Listen names just the socket path,
    // so no TCP port is opened. FileDevice Yes is what lets addQueue() use a file: device.
    const bool written =
        writeFile(d + QStringLiteral("/cupsd.conf"),
                  QStringLiteral("Listen %1\nBrowsing No\nBrowseLocalProtocols none\nWebInterface No\n"
                                 "DefaultAuthType None\nLogLevel warn\nPreserveJobHistory Yes\n"
                                 "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                 "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
                      .arg(socket())) &&
        writeFile(d + QStringLiteral("/cups-files.conf"),
                  QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nCacheDir %1/cache\nStateDir %1/state\n"
                                 "TempDir %1/tmp\nAccessLog %1/log/access_log\nErrorLog %1/log/error_log\n"
                                 "PageLog %1/log/page_log\nPrintcap %1/printcap\nFileDevice Yes\n"
                                 "User lp\nGroup lp\nSystemGroup root\n")
                      .arg(d));
    if (!written) {
        why_ = QStringLiteral("cannot write the service's configuration");
        return;
    }
    cupsd_ = std::make_unique<QProcess>();
    // Merged, so that readAll() in the failure message below also returns what the daemon printed
    // to stderr.
    cupsd_->setProcessChannelMode(QProcess::MergedChannels);
    // The -f option keeps cupsd in the foreground. Without it the daemon would detach, and state()
    // and terminate() would act on a process that has already gone.
    cupsd_->start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), d + QStringLiteral("/cupsd.conf"),
                          QStringLiteral("-s"), d + QStringLiteral("/cups-files.conf")});
    if (!cupsd_->waitForStarted(5000)) {
        why_ = QStringLiteral("cupsd did not start");
        return;
    }
    // Ready once its socket takes a connection.
    const QByteArray sock = QFile::encodeName(socket());
    // The sleeps add up to 10 seconds at most (200 times 50 ms); connection attempts can add to
    // that.
    for (int i = 0; i < 200 && !running_; ++i) {
        if (cupsd_->state() != QProcess::Running)
            break;
        // The socket file alone is not enough, as it can exist before the daemon listens; only a
        // successful connection sets running_.
        if (QFile::exists(socket())) {
            if (http_t* h = httpConnect2(sock.constData(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1, 1000,
                                         nullptr)) {
                httpClose(h);
                running_ = true;
                break;
            }
        }
        QThread::msleep(50);
    }
    if (!running_)
        why_ = QStringLiteral("cupsd did not answer: ") + QString::fromLocal8Bit(cupsd_->readAll()) + errorLog();
}

// This body runs before the members are destroyed, so the daemon is told to stop, and waited for,
// while dir_ still holds its files.
PrivateCups::~PrivateCups()
{
    if (used_) {
        // qgetenv gives an empty value for both an unset and an empty variable, so the flag
        // decides between setting and unsetting.
        auto restore = [](const char* name, bool had, const QByteArray& old) {
            if (had)
                qputenv(name, old);
            else
                qunsetenv(name);
        };
        restore("CUPS_SERVER", hadServer_, oldServer_);
        restore("CUPS_SERVERROOT", hadRoot_, oldRoot_);
        restore("HOME", hadHome_, oldHome_);
        // Makes the client library forget the private socket and look up its server afresh from
        // the restored environment.
        cupsSetServer(nullptr);
    }
    if (cupsd_ && cupsd_->state() != QProcess::NotRunning) {
        cupsd_->terminate();
        if (!cupsd_->waitForFinished(5000)) {
            cupsd_->kill();
            cupsd_->waitForFinished(2000);
        }
    }
}

QString PrivateCups::socket() const { return dir_.path() + QStringLiteral("/cups.sock"); }

void PrivateCups::use()
{
    // Only the first call saves the old values. The constructor has already made it, so a later
    // call would otherwise save the private settings as the ones to restore.
    if (!used_) {
        hadServer_ = qEnvironmentVariableIsSet("CUPS_SERVER");
        oldServer_ = qgetenv("CUPS_SERVER");
        hadRoot_ = qEnvironmentVariableIsSet("CUPS_SERVERROOT");
        oldRoot_ = qgetenv("CUPS_SERVERROOT");
        hadHome_ = qEnvironmentVariableIsSet("HOME");
        oldHome_ = qgetenv("HOME");
        used_ = true;
    }
    qputenv("CUPS_SERVER", QFile::encodeName(socket()));
    qputenv("CUPS_SERVERROOT", QFile::encodeName(dir_.path()));
    qputenv("HOME", QFile::encodeName(dir_.path() + QStringLiteral("/home")));
    // CUPS clients take a default destination from these two variables, which would win over the
    // default queue that addQueue() sets.
    qunsetenv("PRINTER");
    qunsetenv("LPDEST");
    // The client library keeps the server it read first.
    cupsSetServer(nullptr);
}

bool PrivateCups::addQueue(const QString& name, bool asDefault)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CUPS_SERVER"), socket());
    p.setProcessEnvironment(env);
    // The place of -E matters: after -p it enables the queue and lets it accept jobs, while before
    // it lpadmin reads it as a request for encryption.
    p.start(QStringLiteral("lpadmin"),
            {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"), QStringLiteral("file:///dev/null")});
    if (!p.waitForFinished(10000) || p.exitCode() != 0)
        return false;
    if (!asDefault)
        return true;
    // The finished process object is used again and keeps its environment, so this call reaches
    // the same service.
    p.start(QStringLiteral("lpadmin"), {QStringLiteral("-d"), name});
    return p.waitForFinished(10000) && p.exitCode() == 0;
}

// Opens its own connection with a 5 second timeout, and returns -1 when that fails. The 0 passed
// to cupsGetJobs2 asks for the jobs of all users, not just the current one.
int PrivateCups::jobCount(const QString& queue) const
{
    const QByteArray sock = QFile::encodeName(socket());
    http_t* h = httpConnect2(sock.constData(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1, 5000, nullptr);
    if (!h)
        return -1;
    cups_job_t* jobs = nullptr;
    const int n = cupsGetJobs2(h, &jobs, queue.toLocal8Bit().constData(), 0, CUPS_WHICHJOBS_ALL);
    cupsFreeJobs(n, jobs);
    httpClose(h);
    return n;
}

QString PrivateCups::errorLog() const
{
    QFile f(dir_.filePath(QStringLiteral("log/error_log")));
    // Empty when the log cannot be opened, for example because cupsd ended before creating it.
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
}

}  // namespace zq::test
