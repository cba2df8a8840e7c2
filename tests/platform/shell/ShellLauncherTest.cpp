/*
 * Checks how the launch helper turns a name, parameters, a directory and a verb into one of three
 * results: a desktop open, a program start or the "Open with" dialog. The ShellTest fixture gives
 * each test its own temporary directory and a recording backend, whose result fields are set
 * before the launch and whose call lists are read after it. The tests of the desktop database, of
 * a real start and of a failing opener use QtShellBackend instead, with small scripts and changed
 * environment variables standing in for the desktop. A backend installed through setShellBackend
 * has to be cleared before the fixture that owns it is destroyed.
 */
#include "OpenWithDialog.h"
#include "ScriptedDialogs.h"
#include "ShellLauncher.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in the namespace of
// QString, which these macros open when Qt is built with one.
QT_BEGIN_NAMESPACE
// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

// GoogleTest builds a new fixture for each test, so files, recorded calls and preset results never
// carry over from one test to the next.
class ShellTest : public testing::Test {
protected:
    // Widgets and event processing need a QApplication, and a process may hold only one, hence the
    // check. QApplication keeps references to argc and argv, so these are static and declared
    // before it, which lets them outlive it.
    static void SetUpTestSuite() {
        if (!QApplication::instance()) {
            static int argc = 1;
            static char name[] = "test_shell";
            static char* argv[] = {name, nullptr};
            static QApplication app(argc, argv);
        }
    }
    void SetUp() override { ASSERT_TRUE(tmp_.isValid()); }
    // run() installs a pointer to rec_, which is destroyed with the fixture; clearing it here
    // keeps it from dangling into the next test.
    void TearDown() override { zq::setShellBackend(nullptr); }

    QString dir() const { return tmp_.path(); }
    std::string dirS() const { return tmp_.path().toStdString(); }
    // Writes a file below the temporary directory, creating missing parent directories and
    // replacing earlier content, and returns its full path. It uses EXPECT because the ASSERT
    // macros work only in functions returning void.
    QString put(const QString& rel, const QByteArray& bytes, bool executable = false) const {
        const QString p = tmp_.filePath(rel);
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        if (executable) {
            f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
        }
        return p;
    }
    // The launch helper as the programs call it, on a recording backend.
    void run(const std::string& file, const std::string& params = "", std::string dirArg = {}) {
        // The installed backend is used because mdlAutoRunApp_RunShell takes none as an argument.
        // An empty dirArg is replaced by the temporary directory, so a test that needs another
        // verb or backend calls runShell directly.
        zq::setShellBackend(&rec_);
        std::string verb = "OPEN";
        int show = 10;
        zq::mdlAutoRunApp_RunShell(verb, file, params, dirArg.empty() ? dirS() : dirArg, show);
    }

    QTemporaryDir tmp_;
    zq::RecordingShellBackend rec_;
};

TEST_F(ShellTest, MissingHelpFileOffersOpenWithForItsFullPath) {
    rec_.chosenProgram = QStringLiteral("/usr/bin/xchm");
    run(dirS() + "/Help/ZQ540KX.chm");
    ASSERT_EQ(rec_.chooserTargets, (std::vector<QString>{dir() + "/Help/ZQ540KX.chm"}));
    EXPECT_TRUE(rec_.opened.empty());
    // The program picked there gets the file as its one argument.
    ASSERT_EQ(rec_.starts.size(), 1u);
    EXPECT_EQ(rec_.starts[0].program, QStringLiteral("/usr/bin/xchm"));
    EXPECT_EQ(rec_.starts[0].arguments, QStringList{dir() + "/Help/ZQ540KX.chm"});
}

TEST_F(ShellTest, RelativeNameIsTakenFromTheDirectoryAndCancelStartsNothing) {
    // Neither the file nor its directory exists, yet "Help/../Help/ZQ540KX.chm" must come out as
    // the cleaned full path ending in "/Help/ZQ540KX.chm". With chosenProgram left unset, the
    // dialog counts as cancelled.
    run("Help/../Help/ZQ540KX.chm");
    EXPECT_EQ(rec_.chooserTargets, (std::vector<QString>{dir() + "/Help/ZQ540KX.chm"}));
    EXPECT_TRUE(rec_.starts.empty());
}

TEST_F(ShellTest, ExistingDocumentGoesToTheDesktopHandler) {
    const QString pdf = put(QStringLiteral("ZQ540.pdf"), "%PDF-1.4\n");
    // Parameters matter only to programs: for a document the recorded URL holds the path alone and
    // "ignored" appears nowhere.
    run(pdf.toStdString(), "ignored");
    ASSERT_EQ(rec_.opened.size(), 1u);
    EXPECT_EQ(rec_.opened[0], QUrl::fromLocalFile(pdf));
    EXPECT_TRUE(rec_.starts.empty());
    EXPECT_TRUE(rec_.chooserTargets.empty());
}

TEST_F(ShellTest, DocumentWithoutHandlerFallsBackToOpenWith) {
    const QString chm = put(QStringLiteral("Help/ZQ540KX.chm"), "ITSF");
    // The open is tried once and refused, and only then is the dialog offered, so both lists hold
    // one entry.
    rec_.openResult = false;
    run(chm.toStdString());
    EXPECT_EQ(rec_.opened.size(), 1u);
    EXPECT_EQ(rec_.chooserTargets, (std::vector<QString>{chm}));
}

TEST_F(ShellTest, DocumentOfATypeWithoutDefaultApplicationOffersOpenWith) {
    // The desktop's opener would report success and open nothing.
    const QString chm = put(QStringLiteral("Help/ZQ540KX.chm"), "ITSF");
    rec_.defaultAppResult = false;
    run(chm.toStdString());
    EXPECT_EQ(rec_.defaultAppQueries, (std::vector<QString>{chm}));
    EXPECT_TRUE(rec_.opened.empty());
    EXPECT_EQ(rec_.chooserTargets, (std::vector<QString>{chm}));
}

// The real query of the MIME database, on a desktop whose only settings are
// the test's: a type with no association, then the same type given one.
// Sets environment variables for a scope and puts the old values back.
class EnvScope {
public:
    // The old value is saved before the change, with nullopt for a variable that was not set, so
    // that restoring can tell "unset" from "set but empty".
    void set(const char* name, const std::optional<QByteArray>& value) {
        saved_.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name))
                                                                  : std::nullopt);
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~EnvScope() {
        // Restoring runs backwards so that a variable set twice ends with its oldest saved value.
        // As a destructor it also runs when an ASSERT leaves the test early.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                qputenv(it->first.constData(), *it->second);
            else
                qunsetenv(it->first.constData());
        }
    }

private:
    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> saved_;
};

// The real query of the desktop database, on a desktop whose only settings
// are the test's: a type with no association, then the same type given one.
TEST_F(ShellTest, DesktopDatabaseTellsWhetherATypeHasADefaultApplication) {
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty())
        GTEST_SKIP() << "xdg-mime is missing (scripts/setup installs xdg-utils)";
    // The system's MIME types, without the system's applications.
    const QString mime = QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("mime"),
                                                QStandardPaths::LocateDirectory);
    if (mime.isEmpty()) GTEST_SKIP() << "no shared MIME database here";
    EnvScope env;
    // xdg-mime picks its way of asking by the desktop it detects from such variables; without them
    // the result does not depend on the session the test runs in.
    for (const char* v : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"})
        env.set(v, std::nullopt);
    // Pointing all four at fresh empty directories hides the user's and the system's associations,
    // which could otherwise give text/plain a default application.
    for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_DIRS"}) {
        ASSERT_TRUE(QDir().mkpath(dir() + "/" + v));
        env.set(v, (dir() + "/" + v).toLocal8Bit());
    }
    // The MIME database is linked back in because the type of notes.txt must still be recognised;
    // only the applications are to be absent.
    ASSERT_TRUE(QFile::link(mime, dir() + "/XDG_DATA_DIRS/mime"));
    const QString doc = put(QStringLiteral("notes.txt"), "plain words\n");
    zq::QtShellBackend qt;
    EXPECT_FALSE(qt.hasDefaultApplication(doc));

    // The desktop entry makes the application known and declares its type; mimeapps.list then
    // names it as the default for that type.
    put(QStringLiteral("XDG_DATA_HOME/applications/zqviewer.desktop"),
        "[Desktop Entry]\nType=Application\nName=Viewer\nExec=/bin/true %f\nMimeType=text/plain;\n");
    put(QStringLiteral("XDG_CONFIG_HOME/mimeapps.list"), "[Default Applications]\ntext/plain=zqviewer.desktop\n");
    EXPECT_TRUE(qt.hasDefaultApplication(doc));
}

TEST_F(ShellTest, ExecutableBitAloneDoesNotMakeAProgram) {
    // Files on FAT or NTFS media all carry the executable bit.
    const QString pdf = put(QStringLiteral("manual.pdf"), "%PDF-1.4\n", true);
    // The content here is a PDF header, whereas the files the other tests expect to start as
    // programs begin with "#!".
    EXPECT_FALSE(zq::isProgramFile(pdf));
    run(pdf.toStdString());
    EXPECT_EQ(rec_.opened.size(), 1u);
    EXPECT_TRUE(rec_.starts.empty());
}

TEST_F(ShellTest, ProgramStartsWithArgumentListAndWorkingDirectory) {
    const QString prog = put(QStringLiteral("ZQ540_Plotta"), "#!/bin/sh\nexit 0\n", true);
    // No shell may interpret the parameters: they are split at blanks, double quotes group words
    // and are removed, and "$(touch x)", ";" and the backquotes arrive as plain text. That makes
    // six arguments.
    run(prog.toStdString(), "-a \"two words\" \"$(touch x)\" ; rm `id`", "/work/somewhere");
    ASSERT_EQ(rec_.starts.size(), 1u);
    EXPECT_EQ(rec_.starts[0].program, prog);
    EXPECT_EQ(rec_.starts[0].arguments,
              (QStringList{"-a", "two words", "$(touch x)", ";", "rm", "`id`"}));
    EXPECT_EQ(rec_.starts[0].workingDirectory, QStringLiteral("/work/somewhere"));
    EXPECT_TRUE(rec_.opened.empty());

    rec_.starts.clear();
    run(prog.toStdString());  // empty parameters: no arguments at all
    ASSERT_EQ(rec_.starts.size(), 1u);
    EXPECT_TRUE(rec_.starts[0].arguments.isEmpty());
}

TEST_F(ShellTest, ProgramThatFailsToStartFallsBackToOpenWith) {
    const QString prog = put(QStringLiteral("ZQ540_Plotta"), "#!/bin/sh\n", true);
    rec_.startResult = false;
    run(prog.toStdString());
    EXPECT_EQ(rec_.chooserTargets, (std::vector<QString>{prog}));
}

TEST_F(ShellTest, WebAddressAndUnknownVerb) {
    run("https://www.example.com/zq540");
    ASSERT_EQ(rec_.opened.size(), 1u);
    EXPECT_EQ(rec_.opened[0], QUrl(QStringLiteral("https://www.example.com/zq540")));

    const QString pdf = put(QStringLiteral("ZQ540.pdf"), "%PDF");
    // A verb other than OPEN must not open the document: opened keeps its one entry from the web
    // address, and the dialog gets the file instead.
    zq::runShell(rec_, "PRINT", pdf.toStdString(), "", dirS());
    EXPECT_EQ(rec_.opened.size(), 1u);
    EXPECT_EQ(rec_.chooserTargets, (std::vector<QString>{pdf}));

    // The lists still hold one entry each from the steps above, so unchanged sizes show that an
    // empty name adds neither an open nor a dialog.
    zq::runShell(rec_, "open", "", "", dirS());  // nothing named, nothing done
    EXPECT_EQ(rec_.opened.size(), 1u);
    EXPECT_EQ(rec_.chooserTargets.size(), 1u);
}

TEST_F(ShellTest, WebLinkOpensWithoutFallback) {
    zq::setShellBackend(&rec_);
    // Even when the open fails, a web link must not lead to the "Open with" dialog, unlike a
    // document. The name is given without a scheme and gets "http".
    rec_.openResult = false;
    zq::openWebAddress("www.example.com");
    ASSERT_EQ(rec_.opened.size(), 1u);
    EXPECT_EQ(rec_.opened[0].scheme(), QStringLiteral("http"));
    EXPECT_EQ(rec_.opened[0].host(), QStringLiteral("www.example.com"));
    EXPECT_TRUE(rec_.chooserTargets.empty());
    EXPECT_TRUE(rec_.starts.empty());
}

TEST_F(ShellTest, RealStartPassesArgumentsUntouchedInTheWorkingDirectory) {
    const QString out = dir() + "/out.txt";
    // The probe writes to a temporary name and renames it at the end, so the wait below, which
    // looks only for the file's existence, never reads half-written output.
    const QString prog = put(QStringLiteral("probe"),
                             "#!/bin/sh\n{ pwd; for a in \"$@\"; do echo \"[$a]\"; done; } > \"$OUT.tmp\"\n"
                             "mv \"$OUT.tmp\" \"$OUT\"\n",
                             true);
    const QString work = dir() + "/work";
    ASSERT_TRUE(QDir().mkpath(work));
    // The probe learns its output path from the inherited environment, which keeps the argument
    // list under test free of it.
    qputenv("OUT", out.toLocal8Bit());
    zq::QtShellBackend qt;
    // Two arguments are expected: "a b" without its quotes, and "$HOME;x" in one piece, since no
    // blank separates the semicolon and nothing expands the variable.
    zq::runShell(qt, "OPEN", prog.toStdString(), "\"a b\" $HOME;x", work.toStdString());
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(out) && t.elapsed() < 10000) QThread::msleep(20);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "the program did not run";
    EXPECT_EQ(QString::fromLocal8Bit(f.readAll()), work + "\n[a b]\n[$HOME;x]\n");
}

// The desktop's opener (xdg-open) started for a help file or the manual:
// when it ends with a failure status (no program for the file's content,
// say), the "Open with" dialog is offered for the file, as for a missing
// one; when it ends well, nothing more happens.
TEST_F(ShellTest, OpenerThatFailsOffersOpenWith) {
    // The real backend, with the dialog's answer recorded instead of shown.
    struct Backend : zq::QtShellBackend {
        std::vector<QString> chooserTargets;
        // Answering true lets the launch reach the opener whatever the machine has associated with
        // these types; false would lead straight to the dialog.
        bool hasDefaultApplication(const QString&) override { return true; }
        std::optional<QString> chooseProgram(const QString& target) override {
            chooserTargets.push_back(target);
            return std::nullopt;
        }
    };
    struct Case {
        int status;
        bool offered;
    } cases[] = {{3, true}, {4, true}, {0, false}};
    EnvScope env;
    const QString bin = dir() + "/bin";
    // The test's directory comes first in PATH, so its xdg-open is found before an installed one,
    // while the other tools stay reachable.
    env.set("PATH", (bin + ":" + qgetenv("PATH")).toLocal8Bit());
    const QString chm = put(QStringLiteral("Help/ZQ540KX.chm"), "ITSF");
    const QString pdf = put(QStringLiteral("ZQ540.pdf"), "%PDF-1.4\n");
    for (const Case& c : cases) {
        const QString done = dir() + "/opener-ran";
        QFile::remove(done);
        // An opener that notes its argument, then ends with the case's status.
        QFile::remove(bin + "/xdg-open");
        // Only %1 and %2 are replaced, by the marker path and the exit status; the %s is no
        // placeholder to QString::arg and stays for the shell's printf.
        put(QStringLiteral("bin/xdg-open"),
            QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\nexit %2\n").arg(done).arg(c.status).toLocal8Bit(), true);
        for (const QString& file : {chm, pdf}) {
            // A new backend for each file starts with an empty chooserTargets, so an earlier offer
            // cannot end the wait below.
            Backend qt;
            QFile::remove(done);
            zq::runShell(qt, "OPEN", file.toStdString(), "", dirS());
            // Until the dialog is offered, or well after the opener ended.
            QElapsedTimer t, after;
            t.start();
            // Events have to be processed here, as the opener's end is noticed only after runShell
            // has returned. A failing case ends the loop with the dialog's offer, or after ten
            // seconds without one.
            while (qt.chooserTargets.empty() && t.elapsed() < 10000) {
                QApplication::processEvents(QEventLoop::AllEvents, 20);
                // For status 0 there is no event to wait for, so the loop runs 800 ms past the
                // first sight of the marker file, time enough for a wrong offer to show. The
                // isValid check keeps the timer from restarting on each turn.
                if (!c.offered && QFile::exists(done) && !after.isValid())
                    after.start();
                if (after.isValid() && after.elapsed() > 800)
                    break;
            }
            QFile ran(done);
            ASSERT_TRUE(ran.open(QIODevice::ReadOnly)) << "the opener did not run";
            EXPECT_EQ(QString::fromLocal8Bit(ran.readAll()), file);
            if (c.offered)
                EXPECT_EQ(qt.chooserTargets, (std::vector<QString>{file})) << "status " << c.status;
            else
                EXPECT_TRUE(qt.chooserTargets.empty()) << "status " << c.status;
        }
    }
}

// The same on a recording backend: an opener that reports its failure.
TEST_F(ShellTest, FailedOpenerOnTheRecordingBackend) {
    const QString chm = put(QStringLiteral("Help/ZQ540KX.chm"), "ITSF");
    // openResult is left alone here: the open itself is recorded as usual, and the dialog follows
    // from the failure reported for the opener.
    rec_.openerFails = true;
    run(chm.toStdString());
    EXPECT_EQ(rec_.opened.size(), 1u);
    EXPECT_EQ(rec_.chooserTargets, (std::vector<QString>{chm}));
}

TEST_F(ShellTest, OpenWithDialogAcceptsOnlyStartablePrograms) {
    zq::ScriptedDialogs dialogs;
    // The dialog is never shown; the test sets its fields and calls its click handler directly,
    // and file selection is answered by the scripted dialogs.
    zq::OpenWithDialog dlg(QStringLiteral("/opt/zq540/Help/ZQ540KX.chm"), dialogs);
    EXPECT_EQ(dlg.lblFile->text(), QStringLiteral("/opt/zq540/Help/ZQ540KX.chm"));
    EXPECT_FALSE(dlg.btnOK->isEnabled());

    dlg.txtProgram->setText(dir() + "/nothing-here");
    EXPECT_FALSE(dlg.btnOK->isEnabled());
    const QString doc = put(QStringLiteral("plain.txt"), "x");
    dlg.txtProgram->setText(doc);  // not executable
    EXPECT_FALSE(dlg.btnOK->isEnabled());

    dlg.txtProgram->setText(QStringLiteral("sh"));  // a name on PATH
    EXPECT_TRUE(dlg.btnOK->isEnabled());
    // A bare name is accepted when PATH resolves it, and program() then gives the full path rather
    // than the text typed.
    EXPECT_TRUE(QFileInfo(dlg.program()).isAbsolute());

    const QString viewer = put(QStringLiteral("bin/viewer"), "#!/bin/sh\n", true);
    // The answer is queued before the click, because the handler asks for the file during the
    // call. One recorded call and no answer left over show that it asked exactly once.
    dialogs.answerOpenFile(viewer);
    dlg.btnBrowse_Click();
    EXPECT_EQ(dlg.txtProgram->text(), viewer);
    EXPECT_EQ(dlg.program(), viewer);
    ASSERT_EQ(dialogs.calls().size(), 1u);
    EXPECT_EQ(dialogs.unanswered(), 0);

    dialogs.answerOpenFile(std::nullopt);  // cancelled browse keeps the text
    dlg.btnBrowse_Click();
    EXPECT_EQ(dlg.txtProgram->text(), viewer);
}

}  // namespace
