#include "ShellLauncher.h"

#include <memory>

#include <spawn.h>
#include <unistd.h>
#include <sys/wait.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QMimeType>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include "OpenWithDialog.h"
#include "QtDialogs.h"

namespace zq {

// ---- backends ---------------------------------------------------------------

QtShellBackend::QtShellBackend(Dialogs* dialogs) : dialogs_(dialogs) {}
QtShellBackend::~QtShellBackend() = default;

bool QtShellBackend::startProgram(const QString& program, const QStringList& arguments,
                                  const QString& workingDirectory) {
    return QProcess::startDetached(program, arguments, workingDirectory);
}

bool QtShellBackend::openUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

bool QtShellBackend::openFile(const QString& path, std::function<void()> failed) {
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty() || !QCoreApplication::instance()) return openUrl(QUrl::fromLocalFile(path));
    // Our own child, not a detached one, so that its exit status can be
    // read; nothing ties it to this program's lifetime.
    const QByteArray program = QFile::encodeName(opener), file = QFile::encodeName(path);
    char* argv[] = {const_cast<char*>(program.constData()), const_cast<char*>(file.constData()), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, program.constData(), nullptr, nullptr, argv, environ) != 0) return false;
    // The desktop's opener may run the program it finds until that ends, so
    // its end is polled, never waited for.
    auto* watch = new QTimer(QCoreApplication::instance());
    watch->setInterval(100);
    QObject::connect(watch, &QTimer::timeout, watch, [watch, pid, failed = std::move(failed)] {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == 0) return;
        watch->stop();
        watch->deleteLater();
        if (r == pid && !(WIFEXITED(status) && WEXITSTATUS(status) == 0) && failed) failed();
    });
    watch->start();
    return true;
}

namespace {

// The first line xdg-mime prints for `args`; nothing when it cannot be run,
// fails or takes too long.
std::optional<QString> askXdgMime(const QString& tool, const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(tool, args, QIODevice::ReadOnly);
    if (!p.waitForStarted(5000)) return std::nullopt;
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(1000);
        return std::nullopt;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return std::nullopt;
    return QString::fromLocal8Bit(p.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0).trimmed();
}

}  // namespace

bool QtShellBackend::hasDefaultApplication(const QString& path) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (tool.isEmpty()) return true;  // cannot be told: let the desktop try
    // The type from the same shared MIME database the desktop reads (by
    // name, then by content), without depending on a "file" command.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    if (!type.isValid() || type.isDefault()) return true;
    const auto app = askXdgMime(tool, {QStringLiteral("query"), QStringLiteral("default"), type.name()});
    if (!app) return true;
    return !app->isEmpty();
}

std::optional<QString> QtShellBackend::chooseProgram(const QString& target) {
    QtDialogs own;
    // Owned by the desktop, as the launcher has no window of its own.
    OpenWithDialog dlg(target, dialogs_ ? *dialogs_ : own, nullptr);
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    const QString program = dlg.program();
    if (program.isEmpty()) return std::nullopt;
    return program;
}

bool RecordingShellBackend::startProgram(const QString& program, const QStringList& arguments,
                                         const QString& workingDirectory) {
    starts.push_back(Start{program, arguments, workingDirectory});
    return startResult;
}

bool RecordingShellBackend::openUrl(const QUrl& url) {
    opened.push_back(url);
    return openResult;
}

bool RecordingShellBackend::openFile(const QString& path, std::function<void()> failed) {
    opened.push_back(QUrl::fromLocalFile(path));
    if (!openResult) return false;
    if (openerFails && failed) failed();
    return true;
}

bool RecordingShellBackend::hasDefaultApplication(const QString& path) {
    defaultAppQueries.push_back(path);
    return defaultAppResult;
}

std::optional<QString> RecordingShellBackend::chooseProgram(const QString& target) {
    chooserTargets.push_back(target);
    return chosenProgram;
}

namespace {

ShellBackend* g_backend = nullptr;

QtShellBackend& qtBackend() {
    static QtShellBackend backend;
    return backend;
}

// "http:", "mailto:" and the like; a one-letter scheme would be a drive
// letter, and a name that exists as a file is a file.
bool isWebAddress(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && url.scheme().size() > 1 && !url.isLocalFile() &&
           !QFileInfo::exists(text);
}

void openWith(ShellBackend& backend, const QString& target, const QString& directory) {
    if (const auto program = backend.chooseProgram(target)) {
        backend.startProgram(*program, QStringList{target}, directory);
    }
}

}  // namespace

ShellBackend& shellBackend() { return g_backend ? *g_backend : qtBackend(); }

void setShellBackend(ShellBackend* backend) { g_backend = backend; }

bool isProgramFile(const QString& path) {
    const QFileInfo fi(path);
    if (!fi.isFile() || !fi.isExecutable()) return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = f.read(4);
    return head.startsWith("\x7f" "ELF") || head.startsWith("#!");
}

void runShell(ShellBackend& backend, const std::string& operation, const std::string& file,
              const std::string& parameters, const std::string& directory) {
    if (file.empty()) return;
    const QString verb = QString::fromStdString(operation).trimmed().toLower();
    const QString dir = QString::fromStdString(directory);
    QString target = QString::fromStdString(file);

    if (isWebAddress(target)) {
        if (verb.isEmpty() || verb == QLatin1String("open")) {
            if (backend.openUrl(QUrl(target, QUrl::StrictMode))) return;
        }
        openWith(backend, target, dir);
        return;
    }

    const QUrl asUrl(target);
    if (asUrl.isLocalFile() && target.startsWith(QLatin1String("file:"))) target = asUrl.toLocalFile();
    QFileInfo fi(target);
    if (fi.isRelative()) fi.setFile(QDir(dir.isEmpty() ? QDir::currentPath() : dir), target);
    const QString path = QDir::cleanPath(fi.absoluteFilePath());

    if (!verb.isEmpty() && verb != QLatin1String("open")) {
        openWith(backend, path, dir);
        return;
    }
    if (!QFileInfo::exists(path)) {
        openWith(backend, path, dir);
        return;
    }
    if (isProgramFile(path)) {
        const QStringList args = QProcess::splitCommand(QString::fromStdString(parameters));
        if (backend.startProgram(path, args, dir)) return;
    } else if (QFileInfo(path).isFile() && !backend.hasDefaultApplication(path)) {
        // No program is associated with the document's type: the desktop's
        // opener would do nothing and often still report success.
    } else if (backend.openFile(path, [&backend, path, dir] { openWith(backend, path, dir); })) {
        // An opener that fails later offers the same dialog then.
        return;
    }
    openWith(backend, path, dir);
}

void mdlAutoRunApp_RunShell(std::string& operation, const std::string& file,
                            const std::string& parameters, const std::string& directory,
                            int& showCmd) {
    (void)showCmd;
    runShell(shellBackend(), operation, file, parameters, directory);
}

void openWebAddress(const std::string& address) {
    const QUrl url = QUrl::fromUserInput(QString::fromStdString(address).trimmed());
    if (url.isValid()) (void)shellBackend().openUrl(url);
}

}  // namespace zq
