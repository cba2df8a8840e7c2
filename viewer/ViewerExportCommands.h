// The File menu's export commands of the viewer: Save to Text, Save to Excel
// and Save Graph. Each asks for the target with the save chooser, applies the
// name rule, asks "Overwrite?" where it must, shows the wait message while it
// writes, and reports a failed export in a short message box (the old file
// is then untouched). The main window's handlers call these.
#pragma once

#include <functional>

#include <QString>

namespace zq {

class Chart;
class Dialogs;
class ExportRows;

inline constexpr const char* kExportWaitText = "Please wait. Data saving...";

// What the commands need of the main window.
struct ExportContext {
    Dialogs& dialogs;
    // Shows the message label with the text (and repaints it), or hides it
    // when the text is empty.
    std::function<void(const QString&)> waitMessage;
};

// File > "Save to &Text". Does nothing while `loadedPath` (status panel 1)
// is empty. True when a file was written.
bool SaveToText(ExportContext& ctx, const QString& loadedPath, const ExportRows& rows);

// File > "Save to &Excel": the same steps with a workbook and the ".xlsx" rule.
bool SaveToExcel(ExportContext& ctx, const QString& loadedPath, const ExportRows& rows);

// File > "Save &Graph": the chart as a bitmap under the name exactly as
// chosen, without a question; works also with the empty chart.
bool SaveGraph(ExportContext& ctx, const Chart& chart);

}  // namespace zq
