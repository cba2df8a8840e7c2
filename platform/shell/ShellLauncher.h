// Opening files, programs and web addresses for both programs.
//
// A program (an executable file: ELF binary or "#!" script) is started
// detached with an argument list, never through a shell command line; a
// document, a folder or a web address is handed to the desktop's handler.
// When that fails (for a document also when the desktop's opener ends with
// a failure status later), the file does not exist, or the desktop names no
// default application for a document's type, the user is offered our
// "Open with" dialog naming the full path, and the program picked there is
// started with that path as its one argument.
//
// Everything the launcher does to the desktop goes through a ShellBackend,
// so that tests see what would be started without starting anything.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QString>
#include <QStringList>
#include <QUrl>

namespace zq {

class Dialogs;

class ShellBackend {
public:
    virtual ~ShellBackend() = default;
    // Starts `program` detached; true when it was started.
    virtual bool startProgram(const QString& program, const QStringList& arguments,
                              const QString& workingDirectory) = 0;
    // Hands `url` to the desktop's handler; true when the desktop took it.
    virtual bool openUrl(const QUrl& url) = 0;
    // Hands a local file to the desktop's opener; true when the opener was
    // started. `failed` runs when the opener reports that it could not open
    // the file, which it may do only when it ends.
    virtual bool openFile(const QString& path, std::function<void()> failed) {
        (void)failed;
        return openUrl(QUrl::fromLocalFile(path));
    }
    // Whether the desktop names a default application for the file's type.
    // The desktop's opener often reports success even when none is set, so
    // the launcher asks first. True when it cannot be told.
    virtual bool hasDefaultApplication(const QString& path) {
        (void)path;
        return true;
    }
    // Asks the user for a program to open `target` with (the "Open with"
    // dialog); nothing when the user cancels.
    virtual std::optional<QString> chooseProgram(const QString& target) = 0;
};

// The desktop itself: QProcess::startDetached, QDesktopServices::openUrl and
// the OpenWithDialog.
class QtShellBackend : public ShellBackend {
public:
    // `dialogs` serves the dialog's Browse button; null: Qt's file dialog.
    explicit QtShellBackend(Dialogs* dialogs = nullptr);
    ~QtShellBackend() override;
    bool startProgram(const QString& program, const QStringList& arguments,
                      const QString& workingDirectory) override;
    bool openUrl(const QUrl& url) override;
    // xdg-open with the path as its one argument, started on its own (it
    // lives on when this program ends); its exit status is watched, and any
    // other than 0 calls `failed`. Without xdg-open: openUrl.
    bool openFile(const QString& path, std::function<void()> failed) override;
    // The file's type from the shared MIME database, then that type's
    // default application from xdg-mime (an argument list, no shell).
    bool hasDefaultApplication(const QString& path) override;
    std::optional<QString> chooseProgram(const QString& target) override;

private:
    Dialogs* dialogs_;
};

// A backend for tests: records every request and answers with the results
// set on it; starts and opens nothing.
class RecordingShellBackend : public ShellBackend {
public:
    struct Start {
        QString program;
        QStringList arguments;
        QString workingDirectory;
    };

    bool startResult = true;                // what startProgram answers
    bool openResult = true;                 // what openUrl and openFile answer
    bool openerFails = false;               // openFile's opener reports a failure
    bool defaultAppResult = true;           // what hasDefaultApplication answers
    std::optional<QString> chosenProgram;   // what chooseProgram answers

    std::vector<Start> starts;
    std::vector<QUrl> opened;
    std::vector<QString> defaultAppQueries; // files asked about
    std::vector<QString> chooserTargets;    // targets the "Open with" dialog was shown for

    bool startProgram(const QString& program, const QStringList& arguments,
                      const QString& workingDirectory) override;
    bool openUrl(const QUrl& url) override;
    bool openFile(const QString& path, std::function<void()> failed) override;
    bool hasDefaultApplication(const QString& path) override;
    std::optional<QString> chooseProgram(const QString& target) override;
};

// The backend that mdlAutoRunApp_RunShell and openWebAddress use: a
// QtShellBackend unless one was set. setShellBackend(nullptr) goes back to
// it; the caller keeps ownership of what it sets.
ShellBackend& shellBackend();
void setShellBackend(ShellBackend* backend);

// The launcher itself on a given backend. `operation` is the verb: "open"
// (any case) or empty; any other verb cannot be performed and leads to the
// "Open with" dialog. A relative `file` is taken from `directory` (from the
// current folder when `directory` is empty). `parameters` are split into
// arguments as QProcess::splitCommand does (blanks separate, double quotes
// group words; no shell expansion of any kind) and go only to a program.
// `directory` is the program's working directory (empty: ours).
// An empty `file` does nothing.
void runShell(ShellBackend& backend, const std::string& operation, const std::string& file,
              const std::string& parameters, const std::string& directory);

// The launch helper as both programs call it: runShell on shellBackend().
// The show command only says how a window should first appear; on Linux the
// window manager decides, so it is accepted and not used. Nothing is
// reported to the caller.
void mdlAutoRunApp_RunShell(std::string& operation, const std::string& file,
                            const std::string& parameters, const std::string& directory,
                            int& showCmd);

// Opens a web address with the desktop's handler (the About box's link). An
// address without a scheme ("www.example.com") is taken as http. The outcome
// is ignored and there is no fallback.
void openWebAddress(const std::string& address);

// True when `path` is a file that is started as a program rather than opened
// as a document: executable, and an ELF binary or a "#!" script.
bool isProgramFile(const QString& path);

}  // namespace zq
