// ZQ540_Plotta: the graph viewer of the data log files. It takes no
// command-line arguments; it starts with no file open.
#include <QApplication>
#include <QStyleFactory>

#include "FileSizeSignal.h"
#include "QtDialogs.h"
#include "frmPL_Main.h"
#include "mdlZQ540_Plotta.h"

int main(int argc, char** argv)
{
    // A write past the file size limit fails (and is reported) instead of ending the program.
    zq::ReportFileSizeLimitAsError();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZQ540_Plotta"));
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    zq::QtDialogs dialogs;
    zq::mdlZQ540_Plotta module;
    int rc = 0;
    {
        zq::frmPL_Main window(module, dialogs);
        window.show();
        rc = app.exec();
    }
    return rc;
}
