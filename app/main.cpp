// ZQ540: the main program. One module object, the main window with its link
// engine on a tty serial port and Qt timers; the program ends when the main
// window's quitting steps end it.
#include <QApplication>
#include <QStyleFactory>

#include "AppSettings.h"
#include "Clock.h"
#include "CommPort.h"
#include "FileSizeSignal.h"
#include "QtDialogs.h"
#include "frmZQ540_Main.h"
#include "frmZQ540_MainWindowLogic.h"
#include "frmZQ540_Multi.h"
#include "frmZQ540_TMon.h"
#include "ProgramFolder.h"
#include "mdlZQ540.h"
#include "ParameterSetup.h"
#include "PatternDialogWiring.h"
#include "PatternForms.h"

int main(int argc, char** argv) {
    // A write past the file size limit fails (and is reported) instead of ending the program.
    zq::ReportFileSizeLimitAsError();
    QApplication app(argc, argv);
    // The name is the message boxes' title. No display name is set: the
    // window system would add it to every window title.
    QApplication::setApplicationName(QString::fromUtf8(zq::kMainCaption));
    // Fusion paints button and label colours as set (the lock button, lamps).
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(fusion);
    // Quitting is the main window's business ("Quit?"), not the last window's.
    app.setQuitOnLastWindowClosed(false);

    auto clock = zq::makeQtClock();
    zq::QtDialogs dialogs;
    const zq::AppSettings settings = zq::LoadAppSettings(zq::cfgPath(zq::kAppSettingsFileName));
    zq::mdlZQ540 module;
    int rc = 0;
    {
        zq::frmZQ540_Main window(module, *clock, [] { return zq::makeTtyCommPort(); }, dialogs, settings);
        // "Parameter Setup" and the engine's parameter-window reports.
        auto parameterSetup = zq::InstallParameterSetup(window, *clock, dialogs);
        // Multi-meter windows: a fresh window at each opening, shown modally.
        window.setWindowOpener(zq::MainMenu::mOnlineMulti, [&] {
            zq::frmZQ540_Multi w(module, *clock, dialogs, &window);
            window.engine().setMultiControlHook(&w);
            window.ShowModal(w);
            window.engine().setMultiControlHook(nullptr);
        });
        window.setWindowOpener(zq::MainMenu::mOnlineMulti2, [&] {
            zq::frmZQ540_TMon w(module, *clock, dialogs, &window);
            window.ShowModal(w);
        });
        // The pattern editor: opened from "Edit Pattern", written by the transfers.
        zq::PatternForms patterns(module, *clock, dialogs, [&window] { return window.PortOpen(); }, &window);
        window.engine().setPatternEditorHook(&patterns);
        window.setWindowOpener(zq::MainMenu::mPrgMakeP, [&] {
            patterns.ShowPTN([&window](QDialog& d) { return window.ShowModal(d); });
        });
        // The segment dialog and the pattern copy and delete dialog.
        zq::PatternDialogWiring patternDialogs(patterns, module, *clock, dialogs,
                                               [&window](QDialog& d) { return window.ShowModal(d); });
        window.setWindowOpener(zq::MainMenu::mPrgManageP, [&] { patternDialogs.ShowCopyDelete(&window); });
        window.show();
        rc = app.exec();
        window.engine().setPatternEditorHook(nullptr);
    }
    return rc;
}
