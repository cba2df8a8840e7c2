#include "ShellLauncher.h"

#include <memory>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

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
    } else if (backend.openUrl(QUrl::fromLocalFile(path))) {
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
