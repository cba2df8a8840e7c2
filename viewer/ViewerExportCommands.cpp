/*
 * Takes the viewer's exports from the name the user picks to the file on disk. Text and workbook
 * share one sequence, runExport, and differ only in the chooser's filter, the name rule and the
 * writer handed to it. The bitmap takes a shorter way, as the chart writes itself under the chosen
 * name. A cancelled chooser and a failed write both return false, but only the failure brings up a
 * message.
 */
#include "ViewerExportCommands.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>

#include "Chart.h"
#include "Dialogs.h"
#include "ViewerExports.h"

namespace zq {

namespace {

// The hourglass while an export runs; the arrow comes back however it ends.
class BusyCursor {
public:
    // An override cursor needs a GUI application. Under a plain QCoreApplication, or none, nothing
    // is set, and active_ keeps the destructor from popping a cursor this object never pushed.
    BusyCursor() {
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else
            active_ = false;
    }
    ~BusyCursor() {
        if (active_) QGuiApplication::restoreOverrideCursor();
    }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    bool active_ = true;
};

void reportFailure(Dialogs& dialogs, const QString& path, const std::string& reason) {
    QString text = QStringLiteral("Cannot save %1.").arg(QFileInfo(path).fileName());
    if (!reason.empty()) text += QLatin1Char('\n') + QString::fromStdString(reason);
    dialogs.messageBox(text);
}

using Writer = bool (*)(const std::string&, const ExportRows&, std::string*);

bool runExport(ExportContext& ctx, const QString& loadedPath, const ExportRows& rows,
               const QString& filter, QString (*nameRule)(const QString&), Writer write) {
    if (loadedPath.isEmpty()) return false;
    const auto chosen = ctx.dialogs.saveFileNoConfirm(QString(), filter, QString());
    if (!chosen) return false;
    const QString path = nameRule(*chosen);
    // Tested on the final name, which the chooser never saw: picking "book" may land on an
    // existing book.xlsx.
    if (QFileInfo::exists(path) && !ctx.dialogs.confirm(QStringLiteral("Overwrite?"))) return false;

    if (ctx.waitMessage) ctx.waitMessage(QString::fromLatin1(kExportWaitText));
    std::string error;
    bool ok;
    {
        // The block ends before the failure box opens, so the hourglass is gone when the user has
        // to answer it.
        BusyCursor busy;
        ok = write(path.toStdString(), rows, &error);
    }
    if (ctx.waitMessage) ctx.waitMessage(QString());
    if (!ok) reportFailure(ctx.dialogs, path, error);
    return ok;
}

// Fits WriteTextExport to the Writer signature by filling in the system's decimal separator.
bool writeText(const std::string& path, const ExportRows& rows, std::string* error) {
    return WriteTextExport(path, rows, SystemDecimalPoint(), error);
}

}  // namespace

bool SaveToText(ExportContext& ctx, const QString& loadedPath, const ExportRows& rows) {
    return runExport(ctx, loadedPath, rows, QStringLiteral("Text File(*.TXT)|*.TXT"), TextExportName,
                     writeText);
}

bool SaveToExcel(ExportContext& ctx, const QString& loadedPath, const ExportRows& rows) {
    return runExport(ctx, loadedPath, rows, QStringLiteral("Excel File(*.xlsx)|*.xlsx"),
                     WorkbookExportName, WriteWorkbookExport);
}

bool SaveGraph(ExportContext& ctx, const Chart& chart) {
    const auto chosen = ctx.dialogs.saveFileNoConfirm(QString(), QStringLiteral("BMP FILES(*.BMP)|*.BMP"),
                                                     QString());
    if (!chosen) return false;
    std::string error;
    const bool ok = chart.exportBitmap(*chosen, &error);
    if (!ok) reportFailure(ctx.dialogs, *chosen, error);
    return ok;
}

}  // namespace zq
