// ZQ540: the main program. One module object, the main window with its link
// engine on a tty serial port and Qt timers; the program ends when the main
// window's quitting steps end it.
#include <QApplication>
#include <QStyleFactory>

#include "AppSettings.h"
#include "Clock.h"
#include "CommPort.h"
#include "QtDialogs.h"
#include "frmZQ540_Main.h"
#include "frmZQ540_MainWindowLogic.h"
#include "ProgramFolder.h"
#include "mdlZQ540.h"

int main(int argc, char** argv) {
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
        window.show();
        rc = app.exec();
    }
    return rc;
}
