// The viewer's main window "ZQ540 Graph Viewer KX2.0.0": menus, toolbar,
// line-width options, the chart Chart1, the eight-panel status bar, the
// loading and range timers and the crosshair read-out.
//
// Menu items are QActions named as members (mFileOpen, mGraphEnable, ...);
// each is connected to its handler mXxx_Click(). Toolbar buttons are
// QActions of their own, found by key (toolbarButton("FL")), and run the
// same handler as their menu item (Toolbar1_ButtonClick). The handlers of
// the settings dialogs and exports live in frmPL_MainSettings.cpp, those of
// the printing and the data list in frmPL_MainPrint.cpp (see docs/viewer.md).
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <QMainWindow>
#include <QPoint>

#include "Chart.h"
#include "PrintJob.h"
#include "mdlZQ540_Plotta.h"

class QAction;
class QActionGroup;
class QDialog;
class QLabel;
class QMenu;
class QRadioButton;
class QTimer;
class QToolBar;

namespace zq {

class Dialogs;

class frmPL_Main : public QMainWindow {
    Q_OBJECT
public:
    // Builds the window and runs its start-up steps (Form_Load): the
    // settings files, the empty chart, the display flags and the colours.
    frmPL_Main(mdlZQ540_Plotta& m, Dialogs& dialogs, QWidget* parent = nullptr);
    ~frmPL_Main() override;

    mdlZQ540_Plotta& module() { return m_; }
    Dialogs& dialogs() { return dialogs_; }
    // Shows a dialog modally (owned by this window); its result code.
    int ShowModal(QDialog& dialog);
    // What Helper > About shows; tests replace it.
    using DialogFactory = std::function<std::unique_ptr<QDialog>(QWidget* parent)>;
    void setAboutFactory(DialogFactory make) { aboutFactory_ = std::move(make); }
    // The print job of the chart printout and the data list's preview; empty:
    // the system's default printer. Tests print to PDF files.
    PrintJobFactory printJobFactory;

    // ---- menu handlers: File -------------------------------------------------------
    void mFileOpen_Click();
    void mFileSaveText_Click();   // frmPL_MainSettings.cpp
    void mFileSaveExcel_Click();  // frmPL_MainSettings.cpp
    void mFileSaveGraph_Click();  // frmPL_MainSettings.cpp
    void mFileQuit_Click();
    // ---- Graph ---------------------------------------------------------------------------
    void mGraphEnable_Click();      // frmPL_MainSettings.cpp
    void mGraphLineColor_Click();   // frmPL_MainSettings.cpp
    void mGraphXFormat_Click(XLabelFormat format);
    void mGraphZoom_Click();
    void mGraph3D_Click();
    void mGraphCluster_Click();
    void mGraphScrollBar_Click();
    void mGraphXLabelAngle_Click();  // frmPL_MainSettings.cpp
    void mGraphYScale_Click();       // frmPL_MainSettings.cpp
    void mGraphXScale_Click();
    void mGraphYResolve_Click();     // frmPL_MainSettings.cpp
    void mGraphTitle_Click();        // frmPL_MainSettings.cpp
    void mGraphDataList_Click();     // frmPL_MainPrint.cpp
    // ---- Print ---------------------------------------------------------------------------
    void mPrintMargin_Click();  // frmPL_MainPrint.cpp
    void mPrintPrint_Click();   // frmPL_MainPrint.cpp
    // ---- Helper --------------------------------------------------------------------------
    void mHelpAbout_Click();
    void mHelpHelp_Click();
    // ---- toolbar, line width, timers, chart mouse ----------------------------------------------
    // Runs the action of the toolbar button with this key ("FL", "GE", ...).
    void Toolbar1_ButtonClick(const std::string& key);
    void optThick_Click(int index);
    void tmrDataLoad_Timer();
    void tmrApplyXScale_Timer();
    void Chart1_MouseMoving(int x, int y);
    void Chart1_MouseLeft();
    // The chart's points, labels, axis ranges, decimals or plot area changed
    // (a file, a label format, a range, a scale, a zoom, the scroll bar, 3D,
    // a resize): the read-out is taken again at the pointer while it is over
    // the plot, and cleared otherwise (a plot that shrank away from the
    // pointer counts as the pointer leaving it).
    void Chart1_ViewChanged();

    // ---- the work -------------------------------------------------------------------------
    // Reads gLoadedPath into the module (hourglass cursor) and rebuilds the chart.
    void LoadDataFile();
    // The empty chart of the start: 3 series of 50 hidden points, X 0..50.
    void InitChart();
    void SetLegendsAndTitles();
    // The chart from the displayed samples.
    void RebuildChart();
    // Axis limits and title from sprdHSM (automatic when its Y1 minimum is empty).
    void ApplyAxisScales();
    // The Y axes and the title of the empty chart, as the start gives them:
    // from sprdHSM once it was loaded or written, otherwise both Y axes 0..100.
    void ApplyEmptyChartScales();
    // Series visibility from sprdDisp.
    void ApplyDisplayFlags();
    // Applies the range the range dialog left in pendingRangeStart/End and
    // rebuilds; a range that keeps no sample changes nothing.
    void ApplyDateRange();
    // The range the range dialog chose; tmrApplyXScale applies it.
    std::string pendingRangeStart, pendingRangeEnd;

    // Status bar panel 1..8.
    QString statusPanel(int panel) const;
    void setStatusPanel(int panel, const QString& text);
    // A toolbar button by its key; null for an unknown key.
    QAction* toolbarButton(const std::string& key) const;

    // ---- controls ---------------------------------------------------------------------------
    QMenu* mFile = nullptr;
    QMenu* mGraph = nullptr;
    QMenu* mGraphXFormat = nullptr;
    QMenu* mPrint = nullptr;
    QMenu* mHelp = nullptr;
    QAction* mFileOpen = nullptr;
    QAction* mFileSaveText = nullptr;
    QAction* mFileSaveExcel = nullptr;
    QAction* mFileSaveGraph = nullptr;
    QAction* mFileQuit = nullptr;
    QAction* mGraphEnable = nullptr;
    QAction* mGraphLineColor = nullptr;
    std::array<QAction*, 3> mGraphXFormatItem{};  // Date/Time, Time, Elapsed Time
    QAction* mGraphZoom = nullptr;
    QAction* mGraph3D = nullptr;
    QAction* mGraphCluster = nullptr;
    QAction* mGraphScrollBar = nullptr;
    QAction* mGraphXLabelAngle = nullptr;
    QAction* mGraphYScale = nullptr;
    QAction* mGraphXScale = nullptr;
    QAction* mGraphYResolve = nullptr;
    QAction* mGraphTitle = nullptr;
    QAction* mGraphDataList = nullptr;
    QAction* mPrintMargin = nullptr;
    QAction* mPrintPrint = nullptr;
    QAction* mHelpAbout = nullptr;
    QAction* mHelpHelp = nullptr;
    QToolBar* Toolbar1 = nullptr;      // the toolbar's first row
    QToolBar* Toolbar1Row2 = nullptr;  // its second row, with the line width options
    std::array<QRadioButton*, 3> optThick{};
    Chart* Chart1 = nullptr;
    std::array<QLabel*, 8> StatusBar1{};
    QLabel* lblMSG = nullptr;
    QTimer* tmrDataLoad = nullptr;
    QTimer* tmrApplyXScale = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildMenus();
    void buildToolbar();
    void buildStatusBar();
    void Form_Load();
    void layoutChart();

    mdlZQ540_Plotta& m_;
    Dialogs& dialogs_;
    bool scalesLoaded_ = false;  // CFG/HSM.CFG loaded at the start
    std::optional<QPoint> crosshairAt_;  // the pointer over the plot
    bool crosshairRefreshing_ = false;
    std::map<std::string, QAction*> buttons_;
    DialogFactory aboutFactory_;
};

}  // namespace zq
