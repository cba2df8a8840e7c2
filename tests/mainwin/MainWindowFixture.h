// The main window over the meter simulator in virtual time: a temporary
// program folder (ZQ540_HOME) and home folder, scripted dialogs, a recording
// shell, and helpers to write the settings files, move time and read the
// frames the window sent.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include "AppSettings.h"
#include "MeterSim.h"
#include "ScriptedDialogs.h"
#include "ShellLauncher.h"
#include "SimCommPort.h"
#include "VirtualClock.h"
#include "frmZQ540_Main.h"
#include "mdlZQ540.h"

namespace zqtest {

namespace fs = std::filesystem;

class MainWindowTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!QApplication::instance()) {
            static int argc = 1;
            static char name[] = "test_mainwindow";
            static char* argv[] = {name, nullptr};
            // Never destroyed: Qt's input devices, made by the simulated
            // clicks, must not outlive the application at exit.
            static QApplication* app = new QApplication(argc, argv);
            (void)app;
            QApplication::setApplicationName(QStringLiteral("ZQ540 KX2.1.4"));
        }
    }

    void SetUp() override {
        char tmpl[] = "/tmp/zq_mainwin_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        home_ = root_ / "prog";
        user_ = root_ / "user";
        fs::create_directories(home_);
        fs::create_directories(user_);
        if (const char* h = std::getenv("HOME")) oldHome_ = h;
        ::setenv("ZQ540_HOME", home_.c_str(), 1);
        ::setenv("HOME", user_.c_str(), 1);
        zq::setShellBackend(&shell);
        settings.initialPassword = "T3st-Init";
        settings.masterPassword = "T3st-Master";
    }

    void TearDown() override {
        win.reset();
        m.reset();
        zq::setShellBackend(nullptr);
        ::unsetenv("ZQ540_HOME");
        if (!oldHome_.empty()) ::setenv("HOME", oldHome_.c_str(), 1);
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    // ---- settings files --------------------------------------------------------------
    void writeCfg(const std::string& name, const std::vector<std::string>& lines) {
        fs::create_directories(home_ / "CFG");
        std::ofstream out(home_ / "CFG" / name, std::ios::binary);
        for (const auto& l : lines) out << l << "\r\n";
    }
    // CFG/SetEnv.INI marking these addresses usable.
    void usableMeters(const std::vector<int>& addrs) {
        std::vector<std::string> lines(99, "X\t");
        for (int a : addrs) lines[static_cast<std::size_t>(a - 1)] = "O\tmeter " + std::to_string(a);
        writeCfg("SetEnv.INI", lines);
    }

    // ---- the window ---------------------------------------------------------------------
    // With the simulator's port on the virtual clock.
    void makeWindow() {
        makeWindowWith(clock, [this]() -> std::unique_ptr<zq::CommPort> {
            auto p = std::make_unique<zq::SimCommPort>(clock, sim);
            if (!port) port = p.get();  // the window's own port is made first
            return p;
        });
    }
    void makeWindowWith(zq::Clock& c, const zq::CommPortFactory& factory) {
        m = std::make_unique<zq::mdlZQ540>();
        win = std::make_unique<zq::frmZQ540_Main>(*m, c, factory, dialogs, settings);
        win->setProgramEnd([this] { ++programEnds; });
    }

    QAction* action(zq::MainMenu item) const { return win->menuAction(item); }
    void trigger(zq::MainMenu item) { action(item)->trigger(); }

    // Moves virtual time in small steps, letting Qt apply widget updates.
    void advance(std::int64_t ms, std::int64_t step = 10) {
        for (std::int64_t t = 0; t < ms; t += step) {
            clock.advance(step);
            QCoreApplication::processEvents();
        }
    }
    // Advances until `done` holds (at most `limitMs`); true when it did.
    bool advanceUntil(const std::function<bool()>& done, std::int64_t limitMs = 20000) {
        for (std::int64_t t = 0; t < limitMs; t += 10) {
            if (done()) return true;
            clock.advance(10);
            QCoreApplication::processEvents();
        }
        return done();
    }

    // Frames the window wrote, without STX, CR, LF and the 00 bytes.
    std::vector<std::string> frames() const {
        std::vector<std::string> out;
        if (!port) return out;
        for (const auto& w : port->writes()) {
            std::string f;
            for (char ch : w.bytes)
                if (ch != '\x02' && ch != '\r' && ch != '\n' && ch != '\0') f += ch;
            if (!f.empty()) out.push_back(f);
        }
        return out;
    }
    static bool isMonitorPoll(const std::string& f) { return f.find("DRR,28,0610,") != std::string::npos; }
    static bool isWho(const std::string& f) { return f.size() >= 5 && f.substr(2, 3) == "WHO"; }

    std::string panel(int n) const { return win->statusPanel(n).toStdString(); }

    // Runs `act` while a timer answers every modal dialog that comes up with
    // `answer` (default: reject it). Returns the number of dialogs seen.
    int withModalAnswer(const std::function<void()>& act,
                        std::function<void(QWidget*)> answer = {}) {
        int seen = 0;
        QPointer<QWidget> last;
        QTimer t;
        t.setInterval(10);
        QObject::connect(&t, &QTimer::timeout, [&] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w) return;
            if (w != last) {
                ++seen;
                last = w;
            }
            if (answer) {
                answer(w);
            } else if (auto* d = qobject_cast<QDialog*>(w)) {
                d->reject();
            } else {
                w->close();
            }
        });
        t.start();
        act();
        t.stop();
        return seen;
    }

    fs::path root_, home_, user_;
    std::string oldHome_;
    zq::VirtualClock clock;
    zq::MeterSim sim;
    zq::ScriptedDialogs dialogs;
    zq::RecordingShellBackend shell;
    zq::AppSettings settings;
    zq::SimCommPort* port = nullptr;
    std::unique_ptr<zq::mdlZQ540> m;
    std::unique_ptr<zq::frmZQ540_Main> win;
    int programEnds = 0;
};

}  // namespace zqtest
