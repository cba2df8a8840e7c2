/*
 * Runs the main window: it builds the menus, two toolbar rows and the status bar, then loads the
 * settings and draws an empty chart. Opening a file only stores its path and starts a timer; the
 * timer reads the file into the shared mdlZQ540_Plotta store, and RebuildChart passes the shown
 * samples to the chart. A new label format or date range ends in RebuildChart too. Menu items and
 * toolbar buttons share the same handlers, which keep both sets of check marks equal. Mouse
 * movement feeds the crosshair and the status panels.
 */
#include "frmPL_Main.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Dialogs.h"
#include "DataLogReader.h"
#include "Numbers.h"
#include "ProgramFolder.h"
#include "ShellLauncher.h"
#include "ViewerSettings.h"
#include "frmPL_About.h"
#include "frmPL_XScale.h"

namespace zq {

namespace {

constexpr Color kCrosshairRed = 0x000000FF;
// The chart keeps this much room to the window's edges (345 and 1920 twips
// at 15 twips a pixel, less what the menu, toolbar and status bar take).
constexpr int kChartMarginX = 23;

// A toolbar button's picture: the standard icon of that name in the desktop's
// icon theme; none (the button shows its text alone) where the theme has no
// such icon or no standard name fits the button.
QIcon themeIcon(const char* name)
{
    if (!name)
        return {};
    const QString n = QString::fromLatin1(name);
    return QIcon::hasThemeIcon(n) ? QIcon::fromTheme(n) : QIcon();
}

QString qs(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }

// "0" without decimals, otherwise "." and one "0" per place: the number with
// that many places, the system's decimal separator, and no zero before the
// point of a number below 1 (".500").
// A value whose fixed form would be longer than kCrosshairChars (an axis up
// to 1E+308) is shown in exponent form, so the panel keeps its size.
constexpr int kCrosshairChars = 24;

QString crosshairText(double v, int decimals)
{
    QString s = formatLocale(v, decimals);
    // With 3 decimals a value of 1E+30 would need at least 35 characters, 31 digits plus the
    // separator and 3 places, so it goes to exponent form with no fewer than 3 decimals.
    if (s.size() > kCrosshairChars)
        return QLocale::system().toString(v, 'E', std::max(decimals, 3));
    if (decimals > 0) {
        // The test looks at the character after the zero instead of for a point, because the
        // separator depends on the system. 0.500 becomes .500 and -0.500 becomes -.500, while
        // 10.500 does not start with a zero and stays as it is.
        if (s.startsWith(QLatin1String("-0")) && s.size() > 2 && !s.at(2).isDigit())
            s.remove(1, 1);
        else if (s.startsWith(QLatin1Char('0')) && s.size() > 1 && !s.at(1).isDigit())
            s.remove(0, 1);
    }
    return s;
}

}  // namespace

frmPL_Main::frmPL_Main(mdlZQ540_Plotta& m, Dialogs& dialogs, QWidget* parent)
    : QMainWindow(parent), m_(m), dialogs_(dialogs)
{
    setObjectName(QStringLiteral("frmPL_Main"));
    setWindowTitle(QString::fromUtf8(kViewerCaption));

    auto* central = new QWidget(this);
    setCentralWidget(central);
    Chart1 = new Chart(central);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    lblMSG = new QLabel(central);
    lblMSG->setObjectName(QStringLiteral("lblMSG"));
    lblMSG->setAlignment(Qt::AlignCenter);
    lblMSG->setStyleSheet(QStringLiteral("background:#FFFFC0; border:1px solid #808080; padding:6px;"));
    lblMSG->setText(QStringLiteral("Data Loading..."));
    lblMSG->hide();

    // The file is read in this timer's handler and not in the menu handler: the 50 ms give the
    // event loop time to paint the loading message before the read blocks it.
    tmrDataLoad = new QTimer(this);
    tmrDataLoad->setSingleShot(true);
    tmrDataLoad->setInterval(50);
    connect(tmrDataLoad, &QTimer::timeout, this, [this] { tmrDataLoad_Timer(); });
    tmrApplyXScale = new QTimer(this);
    tmrApplyXScale->setSingleShot(true);
    tmrApplyXScale->setInterval(50);
    connect(tmrApplyXScale, &QTimer::timeout, this, [this] { tmrApplyXScale_Timer(); });

    // The menus, buttons and status labels must exist before Form_Load. InitChart reads the check
    // marks of the 3D, Cluster, Scroll Bar and Zoom items, and a view change of the chart writes
    // to the status panels.
    buildMenus();
    buildToolbar();
    buildStatusBar();
    connect(Chart1, &Chart::mouseMoved, this, [this](int x, int y) { Chart1_MouseMoving(x, y); });
    connect(Chart1, &Chart::mouseLeft, this, [this] { Chart1_MouseLeft(); });
    connect(Chart1, &Chart::viewChanged, this, [this] { Chart1_ViewChanged(); });

    // Wide enough for both toolbar rows where the screen allows it.
    int width = std::max({1000, Toolbar1->sizeHint().width(), Toolbar1Row2->sizeHint().width()});
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        width = std::min(width, screen->availableGeometry().width());
    resize(width, 680);
    Form_Load();
}

frmPL_Main::~frmPL_Main()
{
    // The chart is a child widget, so it is destroyed only after this destructor body, by the base
    // class. Cutting its signals and its label source here keeps it from calling back into a
    // window whose members are already gone.
    Chart1->disconnect(this);
    Chart1->setLabelSource({});
}

int frmPL_Main::ShowModal(QDialog& dialog)
{
    dialog.setModal(true);
    return dialog.exec();
}

// ---- building -------------------------------------------------------------------------

void frmPL_Main::buildMenus()
{
    // Creates a menu item, names it and ties it to a handler given as a member function pointer.
    // An empty key sequence leaves it without a shortcut.
    auto item = [this](QMenu* menu, const char* name, const char* text, QKeySequence key,
                       void (frmPL_Main::*handler)()) {
        QAction* a = menu->addAction(QString::fromUtf8(text));
        a->setObjectName(QString::fromUtf8(name));
        if (!key.isEmpty())
            a->setShortcut(key);
        connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        return a;
    };
    mFile = menuBar()->addMenu(QStringLiteral("&File"));
    mFileOpen = item(mFile, "mFileOpen", "&Open", Qt::Key_F5, &frmPL_Main::mFileOpen_Click);
    mFileSaveText = item(mFile, "mFileSaveText", "Save to &Text", Qt::Key_F2, &frmPL_Main::mFileSaveText_Click);
    mFileSaveExcel = item(mFile, "mFileSaveExcel", "Save to &Excel", Qt::Key_F3, &frmPL_Main::mFileSaveExcel_Click);
    mFileSaveGraph = item(mFile, "mFileSaveGraph", "Save &Graph", Qt::Key_F4, &frmPL_Main::mFileSaveGraph_Click);
    mFile->addSeparator();
    mFileQuit = item(mFile, "mFileQuit", "&Quit", {}, &frmPL_Main::mFileQuit_Click);
    // These two and their toolbar buttons start disabled; tmrDataLoad_Timer enables all four after
    // a file was read.
    mFileSaveText->setEnabled(false);
    mFileSaveExcel->setEnabled(false);

    mGraph = menuBar()->addMenu(QStringLiteral("&Graph"));
    mGraphEnable = item(mGraph, "mGraphEnable", "&Enable", Qt::Key_F8, &frmPL_Main::mGraphEnable_Click);
    mGraphLineColor = item(mGraph, "mGraphLineColor", "Line &Color", Qt::Key_F9, &frmPL_Main::mGraphLineColor_Click);
    mGraphXFormat = mGraph->addMenu(QStringLiteral("X Label Format"));
    mGraphXFormat->setObjectName(QStringLiteral("mGraphXFormat"));
    const char* formats[] = {"Date/Time", "Time", "Elapsed Time"};
    // The position k is cast to XLabelFormat below, so the order of the texts must match that
    // enumeration.
    for (int k = 0; k < 3; ++k) {
        QAction* a = mGraphXFormat->addAction(QString::fromUtf8(formats[k]));
        a->setObjectName(QStringLiteral("mGraphXFormat%1").arg(k));
        a->setCheckable(true);
        a->setChecked(k == 0);
        // The handler sets the check marks itself (nothing changes without a file).
        connect(a, &QAction::triggered, this, [this, k] {
            // Qt has already flipped the clicked item's mark when this runs. The marks are first
            // put back to the format in force, so that choosing Elapsed Time with no file open and
            // Date/Time in force leaves Date/Time marked; the handler then moves the mark if it
            // accepts the choice.
            for (int j = 0; j < 3; ++j)
                mGraphXFormatItem[j]->setChecked(j == static_cast<int>(m_.gLabelFormat));
            mGraphXFormat_Click(static_cast<XLabelFormat>(k));
        });
        mGraphXFormatItem[k] = a;
    }
    mGraph->addSeparator();
    mGraphZoom = item(mGraph, "mGraphZoom", "&Zoom", Qt::Key_F12, &frmPL_Main::mGraphZoom_Click);
    mGraph3D = item(mGraph, "mGraph3D", "3&D", Qt::Key_F11, &frmPL_Main::mGraph3D_Click);
    mGraphCluster = item(mGraph, "mGraphCluster", "Cluster(Z &Axis)", {}, &frmPL_Main::mGraphCluster_Click);
    mGraphScrollBar = item(mGraph, "mGraphScrollBar", "&Scroll Bar", Qt::Key_F6, &frmPL_Main::mGraphScrollBar_Click);
    for (QAction* a : {mGraphZoom, mGraph3D, mGraphCluster, mGraphScrollBar})
        a->setCheckable(true);
    // setChecked fires no triggered signal, so this sets only the marks; InitChart carries them
    // over to the chart.
    mGraph3D->setChecked(true);
    mGraphCluster->setChecked(true);
    mGraph->addSeparator();
    mGraphXLabelAngle = item(mGraph, "mGraphXLabelAngle", "X &Label Angle", Qt::Key_F7, &frmPL_Main::mGraphXLabelAngle_Click);
    mGraphYScale = item(mGraph, "mGraphYScale", "&Y-axis Scale", QKeySequence(Qt::CTRL | Qt::Key_Y), &frmPL_Main::mGraphYScale_Click);
    mGraphXScale = item(mGraph, "mGraphXScale", "&X-axis Scale", QKeySequence(Qt::CTRL | Qt::Key_X), &frmPL_Main::mGraphXScale_Click);
    mGraphYResolve = item(mGraph, "mGraphYResolve", "Y1-axis &Resolve", QKeySequence(Qt::CTRL | Qt::Key_R), &frmPL_Main::mGraphYResolve_Click);
    mGraphTitle = item(mGraph, "mGraphTitle", "Graph &Title", QKeySequence(Qt::CTRL | Qt::Key_T), &frmPL_Main::mGraphTitle_Click);
    mGraph->addSeparator();
    mGraphDataList = item(mGraph, "mGraphDataList", "Data List", {}, &frmPL_Main::mGraphDataList_Click);

    mPrint = menuBar()->addMenu(QStringLiteral("&Print"));
    mPrintMargin = item(mPrint, "mPrintMargin", "&Margin", QKeySequence(Qt::CTRL | Qt::Key_M), &frmPL_Main::mPrintMargin_Click);
    mPrintPrint = item(mPrint, "mPrintPrint", "&Print", QKeySequence(Qt::CTRL | Qt::Key_P), &frmPL_Main::mPrintPrint_Click);

    mHelp = menuBar()->addMenu(QStringLiteral("&Helper"));
    mHelpAbout = item(mHelp, "mHelpAbout", "&About", {}, &frmPL_Main::mHelpAbout_Click);
    mHelpHelp = item(mHelp, "mHelpHelp", "&Help", Qt::Key_F1, &frmPL_Main::mHelpHelp_Click);
}

void frmPL_Main::buildToolbar()
{
    // Every button shows its text, with a standard icon beside it where the
    // theme has one. The buttons run in two rows, so that all of them stay in
    // view on a screen 1280 pixels wide.
    struct B {
        const char* key;
        const char* text;
        const char* icon;  // a name of the freedesktop icon naming rules, or none
    };
    using Group = std::vector<B>;
    // The outer level is the toolbar row, then come the groups, which are divided by separators,
    // then the buttons. Every key needs an entry in the table of Toolbar1_ButtonClick, or its
    // button does nothing.
    const std::vector<Group> rows[2] = {
        {
            {{"FL", "File Open", "document-open"},
             {"FT", "Save to Text", "text-x-generic"},
             {"FE", "Save to Excel", "x-office-spreadsheet"},
             {"FG", "Save Graph", "image-x-generic"}},
            {{"GE", "Display Enable", nullptr},
             {"GC", "Line Color", nullptr},
             {"GZ", "Zoom", "zoom-in"},
             {"GD", "3D", nullptr},
             {"GA", "Cluster(Z Axis)", nullptr},
             {"GS", "Scroll Bar", nullptr}},
        },
        {
            {{"GL", "X Label Angle", "object-rotate-left"},
             {"GY", "Y-axis Scale", nullptr},
             {"GX", "X-axis Scale", "x-office-calendar"},
             {"GR", "Y1-axis Resolve", nullptr},
             {"GH", "Graph Title", "insert-text"},
             {"PL", "Data List", nullptr}},
            {{"PM", "Print Margin", "document-page-setup"}, {"PP", "Print", "document-print"}},
            {{"HA", "About", "help-about"}, {"HH", "Help", "help-contents"}},
        },
    };
    QToolBar* bars[2] = {};
    for (int r = 0; r < 2; ++r) {
        if (r > 0)
            addToolBarBreak();
        const QString name = r == 0 ? QStringLiteral("Toolbar1") : QStringLiteral("Toolbar1Row2");
        QToolBar* bar = addToolBar(name);
        bar->setObjectName(name);
        bar->setMovable(false);
        bar->setFloatable(false);
        bar->setIconSize(QSize(16, 16));
        bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        bars[r] = bar;
        for (std::size_t g = 0; g < rows[r].size(); ++g) {
            if (g > 0)
                bar->addSeparator();
            for (const B& b : rows[r][g]) {
                QAction* a = bar->addAction(themeIcon(b.icon), QString::fromUtf8(b.text));
                a->setObjectName(QStringLiteral("Toolbar1_") + QString::fromUtf8(b.key));
                a->setToolTip(QString::fromUtf8(b.text));
                const std::string key = b.key;
                connect(a, &QAction::triggered, this, [this, key] { Toolbar1_ButtonClick(key); });
                buttons_[key] = a;
            }
        }
    }
    Toolbar1 = bars[0];
    Toolbar1Row2 = bars[1];
    for (const char* k : {"GZ", "GD", "GA", "GS"})
        buttons_[k]->setCheckable(true);
    buttons_["GD"]->setChecked(true);
    buttons_["GA"]->setChecked(true);
    buttons_["FT"]->setEnabled(false);
    buttons_["FE"]->setEnabled(false);

    // Line width 1..3, at the end of the second row.
    Toolbar1Row2->addSeparator();
    auto* box = new QWidget(Toolbar1Row2);
    box->setObjectName(QStringLiteral("optThickBox"));
    auto* lay = new QHBoxLayout(box);
    lay->setContentsMargins(6, 0, 6, 0);
    lay->setSpacing(6);
    lay->addWidget(new QLabel(QStringLiteral("Line Width"), box));
    for (int k = 0; k < 3; ++k) {
        optThick[k] = new QRadioButton(QString::number(k + 1), box);
        optThick[k]->setObjectName(QStringLiteral("optThick%1").arg(k));
        optThick[k]->setToolTip(QStringLiteral("Line width %1").arg(k + 1));
        lay->addWidget(optThick[k]);
        // clicked comes from a press by the user and not from setChecked, so optThick_Click can
        // set the button without being called again. The shared parent widget makes the three
        // exclusive.
        connect(optThick[k], &QRadioButton::clicked, this, [this, k] { optThick_Click(k); });
    }
    optThick[0]->setChecked(true);
    Toolbar1Row2->addWidget(box);
}

void frmPL_Main::buildStatusBar()
{
    // 1 the file, 3 "X" and 4 the X label, 5 "Y1" and 6 its value, 7 "Y2" and
    // 8 its value under the mouse. Panel 2 is kept empty.
    const int widths[8] = {0, 0, 0, 170, 0, 90, 0, 90};
    // k counts from 0 while the panels are numbered from 1, so widths[3], widths[5] and widths[7]
    // belong to panels 4, 6 and 8. A width of 0 leaves the label at its natural size.
    for (int k = 0; k < 8; ++k) {
        auto* l = new QLabel(this);
        l->setObjectName(QStringLiteral("StatusBar1_%1").arg(k + 1));
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        if (widths[k])
            l->setMinimumWidth(widths[k]);
        StatusBar1[k] = l;
        // The file panel takes the stretch; the others are permanent widgets, which sit at the
        // right end and are not covered by temporary messages.
        if (k == 0)
            statusBar()->addWidget(l, 1);
        else
            statusBar()->addPermanentWidget(l);
    }
    StatusBar1[1]->hide();
    StatusBar1[2]->setText(QStringLiteral("X"));
    StatusBar1[4]->setText(QStringLiteral("Y1"));
    StatusBar1[6]->setText(QStringLiteral("Y2"));
}

QString frmPL_Main::statusPanel(int panel) const
{
    // Panels are numbered from 1 here and in setStatusPanel; a number outside 1 to 8 reads as
    // empty and writes nothing.
    if (panel < 1 || panel > 8)
        return {};
    return StatusBar1[panel - 1]->text();
}

void frmPL_Main::setStatusPanel(int panel, const QString& text)
{
    if (panel >= 1 && panel <= 8)
        StatusBar1[panel - 1]->setText(text);
}

QAction* frmPL_Main::toolbarButton(const std::string& key) const
{
    // The map's operator[] would add a null entry for an unknown key, and a const method cannot
    // call it.
    const auto it = buttons_.find(key);
    return it == buttons_.end() ? nullptr : it->second;
}

void frmPL_Main::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    layoutChart();
}

void frmPL_Main::layoutChart()
{
    QWidget* c = centralWidget();
    if (!c)
        return;
    // The chart follows the window, and keeps its size while the window is
    // too small to hold it.
    const int w = c->width() - kChartMarginX + 11;
    // The width above comes to the central width less 12 and this height to the central height
    // less 8. With the chart's corner at (6, 4) that leaves 6 pixels at the right and 4 at the
    // bottom.
    const int h = c->height() - 8;
    QRect g = Chart1->geometry();
    g.moveTopLeft(QPoint(6, 4));
    if (w > 0)
        g.setWidth(w);
    if (h > 0)
        g.setHeight(h);
    Chart1->setGeometry(g);
    lblMSG->adjustSize();
    lblMSG->move((c->width() - lblMSG->width()) / 2, (c->height() - lblMSG->height()) / 2);
}

// ---- start-up ---------------------------------------------------------------------------

void frmPL_Main::Form_Load()
{
    // The order counts: the decimals must be read before InitChart, which applies them, and the
    // scale table before ApplyEmptyChartScales, which reads both it and scalesLoaded_.
    m_.gXLabelAngle = ReadXLabelAngle(cfgPath(kXAngleFile));
    Chart1->setXLabelAngle(m_.gXLabelAngle);
    m_.gYDecimals = ReadYDecimals(cfgPath(kYDecimalsFile));
    scalesLoaded_ = LoadSettingsTable(m_.sprdHSM, cfgPath(kScalesFile));
    ApplyEmptyChartScales();
    InitChart();
    LoadSettingsTable(m_.sprdDisp, cfgPath(kDisplayFile));
    ApplyDisplayFlags();
    // Without a readable colour file the chart keeps the colours it has. The display flags above
    // are applied either way, since the table's design already holds flags of 1.
    if (LoadSettingsTable(m_.sprdColor, cfgPath(kColorFile)))
        for (int s = 0; s < 3; ++s)
            Chart1->setSeriesColor(s, m_.sprdColor.backColor(s + 1, 1));
}

// ---- chart --------------------------------------------------------------------------------

void frmPL_Main::ApplyEmptyChartScales()
{
    const CellTable& t = m_.sprdHSM;
    // The table's limits are used when its file was loaded or its Y1 minimum cell is filled;
    // otherwise both Y axes get 0 to 100 and the title stays untouched. Limits pass through
    // ScalePairFromTexts, so 5 and 5 become 5 to 6.
    if (scalesLoaded_ || !t.text(kHsmY1Min, 1).empty()) {
        auto pair = [&](ChartAxis axis, int cMin, int cMax) {
            const ScalePair p = ScalePairFromTexts(t.text(cMin, 1), t.text(cMax, 1));
            Chart1->setAxisMin(axis, p.min);
            Chart1->setAxisMax(axis, p.max);
        };
        pair(ChartAxis::Y, kHsmY1Min, kHsmY1Max);
        pair(ChartAxis::Y2, kHsmY2Min, kHsmY2Max);
        Chart1->setTitle(t.text(kHsmTitle, 1));
    } else {
        for (ChartAxis a : {ChartAxis::Y, ChartAxis::Y2}) {
            Chart1->setAxisMin(a, 0);
            Chart1->setAxisMax(a, 100);
        }
    }
}

void frmPL_Main::InitChart()
{
    // Qt keeps override cursors on a stack, so this nests inside LoadDataFile's own wait cursor as
    // long as each set has its restore.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Chart1->setLabelSource({});
    Chart1->setBackColor(0x00FFFFFF);
    Chart1->setInnerColor(0x00FFFFFF);
    // The switches follow their check marks (all as the design has them at
    // the start, the user's choice on a later empty chart).
    Chart1->setView3D(mGraph3D->isChecked());
    Chart1->setScrollBar(mGraphScrollBar->isChecked());
    Chart1->setZoom(mGraphZoom->isChecked());
    Chart1->resetZoom();
    // An empty chart has no data to take an X range from, so it gets a fixed one that fits the 50
    // points opened below.
    Chart1->setAxisMin(ChartAxis::X, 0);
    Chart1->setAxisMax(ChartAxis::X, 50);
    SetLegendsAndTitles();
    Chart1->openData(ChartData::Values, 3, 50);
    Chart1->openData(ChartData::XValues, 3, 50);
    for (int s = 0; s < 3; ++s)
        for (int i = 0; i < 50; ++i) {
            Chart1->setValue(s, i, kHiddenPoint);
            Chart1->setXValue(s, i, 0);
        }
    Chart1->closeData(ChartData::Values);
    Chart1->closeData(ChartData::XValues);
    Chart1->setClustered(mGraphCluster->isChecked());
    Chart1->setAxisDecimals(ChartAxis::Y, m_.gYDecimals);
    Chart1->setAxisDecimals(ChartAxis::Y2, 1);
    QApplication::restoreOverrideCursor();
}

void frmPL_Main::SetLegendsAndTitles()
{
    Chart1->setLegend(0, "PV");
    Chart1->setLegend(1, "SV");
    Chart1->setLegend(2, "MV");
    Chart1->setOnSecondAxis(2, true);
    Chart1->setAxisTitle(ChartAxis::Y, "PV / SV");
    Chart1->setAxisTitle(ChartAxis::Y2, "MV");
    // Indexed by the label format, so the order must match XLabelFormat.
    const char* xTitles[] = {"Date / Time", "Time", "Elapsed Time"};
    Chart1->setAxisTitle(ChartAxis::X, xTitles[static_cast<int>(m_.gLabelFormat)]);
}

void frmPL_Main::ApplyAxisScales()
{
    const AxisScales s = ScalesFromTable(m_.sprdHSM);
    // An empty Y1 minimum cell alone decides this, for both Y axes: the stored Y2 limits are then
    // not used.
    if (s.automatic) {
        Chart1->autoScale();
        return;
    }
    Chart1->setAxisMin(ChartAxis::Y, s.y1Min);
    Chart1->setAxisMax(ChartAxis::Y, s.y1Max);
    Chart1->setAxisMin(ChartAxis::Y2, s.y2Min);
    Chart1->setAxisMax(ChartAxis::Y2, s.y2Max);
    Chart1->setTitle(s.title);
}

void frmPL_Main::ApplyDisplayFlags()
{
    for (int s = 0; s < 3; ++s)
        Chart1->setSeriesVisible(s, SeriesShownByTable(m_.sprdDisp, s));
}

void frmPL_Main::RebuildChart()
{
    // The store's displayed samples may already be others than the chart's
    // points (a new range): the chart reads no label of them until its
    // points are the new ones too, even when a change of scale below makes
    // it lay out its labels or the read-out take a label at the pointer.
    Chart1->setLabelSource({});
    const std::size_t count = m_.ShownCount();
    const int n = static_cast<int>(count);
    if (count == 0) {
        // Nothing to show (a file without samples): the empty chart of the
        // start, scales and title included.
        ApplyEmptyChartScales();
        InitChart();
        ApplyDisplayFlags();
        return;
    }
    ApplyAxisScales();
    // The empty chart's fixed X range would squeeze a short file; the X axis
    // follows the data from here on.
    Chart1->releaseScale(ChartAxis::X);
    // X values are the point numbers, which the chart gives without storing them.
    Chart1->clearXValues();
    const ValueColumn* cols[3] = {&m_.gAllPV, &m_.gAllSV, &m_.gAllMV};
    // An empty index list means the shown samples are one unbroken run starting at gFirstShown,
    // which counts from 1. With gFirstShown 101 and n 50 the chart reads elements 100 to 149.
    // Otherwise the list names the element of each shown sample.
    if (m_.gShownIndex.empty()) {
        // Samples side by side in the file: the chart reads the store's
        // columns where they are.
        std::vector<ChartModel::SharedValues> shared;
        for (const ValueColumn* c : cols)
            shared.push_back({c->owner(), c->data(), c->size()});
        Chart1->setSeriesColumns(shared, static_cast<std::size_t>(m_.gFirstShown - 1), n);
    } else {
        Chart1->openData(ChartData::Values, 3, n);
        std::vector<double> chunk;
        // Copying in blocks bounds the scratch buffer at 65536 doubles, 512 KiB, however many
        // samples are shown. For 150000 samples the blocks are 65536, 65536 and 18928 long.
        constexpr std::size_t kChunk = 65536;
        for (int s = 0; s < 3; ++s)
            for (std::size_t at = 0; at < count; at += kChunk) {
                const std::size_t len = std::min(kChunk, count - at);
                chunk.resize(len);
                for (std::size_t k = 0; k < len; ++k)
                    chunk[k] = (*cols[s])[m_.gShownIndex[at + k]];
                Chart1->setValues(s, static_cast<int>(at), chunk.data(), len);
            }
        Chart1->closeData(ChartData::Values);
    }
    // The chart passes a point number counted from 0 among the shown samples, not a position in
    // the file. The lambda keeps this window's pointer, which is why the destructor clears it.
    Chart1->setLabelSource([this](int i) { return m_.gShownLabel(static_cast<std::size_t>(i)); });
    Chart1->adjustScale(ChartAxis::X);
    Chart1->adjustScale(ChartAxis::Y);
    Chart1->resetZoom();
    SetLegendsAndTitles();
    ApplyDisplayFlags();
}

// ---- File ---------------------------------------------------------------------------------

void frmPL_Main::mFileOpen_Click()
{
    const auto path = dialogs_.openFile(QStringLiteral("Open"), QStringLiteral("ZQ540 Data(*.DAT)|*.DAT"),
                                        QString::fromStdString(m_.gLoadedPath));
    if (!path)
        return;  // cancelled: nothing changes
    // The path is stored before the timer starts, because LoadDataFile reads it from there. Panel
    // 1 shows it, and mGraphXFormat_Click takes a filled panel as the sign that a file was chosen.
    m_.gLoadedPath = path->toStdString();
    setStatusPanel(1, *path);
    lblMSG->show();
    lblMSG->raise();
    layoutChart();
    tmrDataLoad->start();
}

void frmPL_Main::tmrDataLoad_Timer()
{
    tmrDataLoad->stop();
    LoadDataFile();
    lblMSG->hide();
    mFileSaveText->setEnabled(true);
    buttons_["FT"]->setEnabled(true);
    mFileSaveExcel->setEnabled(true);
    buttons_["FE"]->setEnabled(true);
}

void frmPL_Main::LoadDataFile()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Nothing of an earlier file stays in the chart or the store while this
    // one is read, so that the two are never held at once.
    Chart1->setLabelSource({});
    InitChart();
    // InitChart has to come before this. The chart may have been drawing straight from the store's
    // columns, and InitChart gives it its own empty points instead.
    m_.ClearSamples();
    m_.TakeSamples(readDataLog(m_.gLoadedPath));
    for (int k = 0; k < 3; ++k)
        mGraphXFormatItem[k]->setChecked(k == 0);
    // A file without samples shows the empty chart.
    RebuildChart();
    QApplication::restoreOverrideCursor();
}

void frmPL_Main::mFileQuit_Click()
{
    close();
}

// ---- Graph ---------------------------------------------------------------------------------

void frmPL_Main::mGraphXFormat_Click(XLabelFormat format)
{
    if (statusPanel(1).isEmpty())
        return;
    for (int k = 0; k < 3; ++k)
        mGraphXFormatItem[k]->setChecked(k == static_cast<int>(format));
    m_.gLabelFormat = format;
    RebuildChart();
}

void frmPL_Main::mGraphZoom_Click()
{
    // The new state is the opposite of the chart's own, not of the clicked item's mark. Qt flips
    // the mark of the item or button that was used and not of its twin, so both are set from the
    // chart.
    const bool on = !Chart1->zoom();
    mGraphZoom->setChecked(on);
    buttons_["GZ"]->setChecked(on);
    Chart1->setZoom(on);
}

void frmPL_Main::mGraph3D_Click()
{
    const bool on = !Chart1->view3D();
    mGraph3D->setChecked(on);
    buttons_["GD"]->setChecked(on);
    Chart1->setView3D(on);
    // Cluster can be switched only in the 3D view, so its item and button follow 3D; the chart's
    // clustered setting itself is left as it was.
    mGraphCluster->setEnabled(on);
    buttons_["GA"]->setEnabled(on);
}

void frmPL_Main::mGraphCluster_Click()
{
    const bool on = !Chart1->clustered();
    mGraphCluster->setChecked(on);
    buttons_["GA"]->setChecked(on);
    Chart1->setClustered(on);
}

void frmPL_Main::mGraphScrollBar_Click()
{
    const bool on = !Chart1->scrollBar();
    mGraphScrollBar->setChecked(on);
    buttons_["GS"]->setChecked(on);
    Chart1->setScrollBar(on);
}

void frmPL_Main::mGraphXScale_Click()
{
    if (m_.gFileFirst.empty())
        return;
    frmPL_XScale dlg(*this, this);
    ShowModal(dlg);
}

void frmPL_Main::tmrApplyXScale_Timer()
{
    tmrApplyXScale->stop();
    ApplyDateRange();
}

void frmPL_Main::ApplyDateRange()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // pendingRangeStart and pendingRangeEnd must be set before tmrApplyXScale is started. The
    // chart is rebuilt only when the store reports true; otherwise it stays as it is.
    if (m_.ApplyDateRange(pendingRangeStart, pendingRangeEnd))
        RebuildChart();
    QApplication::restoreOverrideCursor();
}

// ---- Helper ---------------------------------------------------------------------------------

void frmPL_Main::mHelpAbout_Click()
{
    // A set aboutFactory_ replaces the real dialog. Either way the unique_ptr deletes the dialog
    // when this method ends, which also takes it off its parent's list of children, so it is not
    // deleted twice.
    std::unique_ptr<QDialog> dlg = aboutFactory_ ? aboutFactory_(this)
                                                 : std::make_unique<frmPL_About>(LoadViewerHomePage(), this);
    ShowModal(*dlg);
}

void frmPL_Main::mHelpHelp_Click()
{
    std::string verb = "OPEN";
    int show = 10;
    mdlAutoRunApp_RunShell(verb, programPath("Help/ZQ540KX_Plotta.chm"), "", programFolder(), show);
}

// ---- toolbar, line width, crosshair ------------------------------------------------------------

void frmPL_Main::Toolbar1_ButtonClick(const std::string& key)
{
    // Maps the keys given in buildToolbar to the menu handlers, so a button and its menu item run
    // the same code. It is static and built on the first call.
    static const std::map<std::string, void (frmPL_Main::*)()> actions = {
        {"FL", &frmPL_Main::mFileOpen_Click},       {"FT", &frmPL_Main::mFileSaveText_Click},
        {"FE", &frmPL_Main::mFileSaveExcel_Click},  {"FG", &frmPL_Main::mFileSaveGraph_Click},
        {"GE", &frmPL_Main::mGraphEnable_Click},    {"GC", &frmPL_Main::mGraphLineColor_Click},
        {"GZ", &frmPL_Main::mGraphZoom_Click},      {"GD", &frmPL_Main::mGraph3D_Click},
        {"GA", &frmPL_Main::mGraphCluster_Click},   {"GS", &frmPL_Main::mGraphScrollBar_Click},
        {"GL", &frmPL_Main::mGraphXLabelAngle_Click}, {"GY", &frmPL_Main::mGraphYScale_Click},
        {"GX", &frmPL_Main::mGraphXScale_Click},    {"GR", &frmPL_Main::mGraphYResolve_Click},
        {"GH", &frmPL_Main::mGraphTitle_Click},     {"PL", &frmPL_Main::mGraphDataList_Click},
        {"PM", &frmPL_Main::mPrintMargin_Click},    {"PP", &frmPL_Main::mPrintPrint_Click},
        {"HA", &frmPL_Main::mHelpAbout_Click},      {"HH", &frmPL_Main::mHelpHelp_Click},
    };
    const auto it = actions.find(key);
    if (it == actions.end())
        return;
    // A disabled item's button does nothing either.
    if (QAction* b = toolbarButton(key); b && !b->isEnabled())
        return;
    (this->*(it->second))();
}

void frmPL_Main::optThick_Click(int index)
{
    if (index < 0 || index > 2)
        return;
    // Needed when the call does not come from a click on the button itself. Index 0 is width 1, so
    // index 2 gives width 3.
    optThick[index]->setChecked(true);
    Chart1->setLineWidth(index + 1);
}

void frmPL_Main::Chart1_MouseMoving(int x, int y)
{
    // Remembered so that Chart1_ViewChanged can redo the read-out for a pointer that has not
    // moved.
    crosshairAt_ = QPoint(x, y);
    const double xv = Chart1->pixelToValue(ChartAxis::X, x);
    // The nearest point is read, with ties going to the even number: 2.5 gives 2 and 3.5 gives 4.
    // Values that round below 0 or past the last point leave the panel empty; -0.4 still counts as
    // point 0.
    const std::int64_t point = roundHalfEven(xv);
    setStatusPanel(4, point >= 0 && point < Chart1->pointCount()
                          ? qs(Chart1->pointLabelText(static_cast<int>(point)))
                          : QString());
    const double y1 = Chart1->pixelToValue(ChartAxis::Y, y);
    setStatusPanel(6, crosshairText(y1, Chart1->axisDecimals(ChartAxis::Y)));
    const double y2 = Chart1->pixelToValue(ChartAxis::Y2, y);
    setStatusPanel(8, crosshairText(y2, Chart1->axisDecimals(ChartAxis::Y2)));
    Chart1->setConstantLineValue(ChartModel::kConstantX, xv);
    Chart1->setConstantLineValue(ChartModel::kConstantY, y1);
    for (int k : {ChartModel::kConstantX, ChartModel::kConstantY}) {
        Chart1->setConstantLineColor(k, kCrosshairRed);
        Chart1->setConstantLineVisible(k, true);
    }
}

void frmPL_Main::Chart1_MouseLeft()
{
    // Without a position a later view change does not bring the crosshair back; it blanks panels
    // 4, 6 and 8, which keep their last readings until then.
    crosshairAt_.reset();
    Chart1->setConstantLineVisible(ChartModel::kConstantX, false);
    Chart1->setConstantLineVisible(ChartModel::kConstantY, false);
}

void frmPL_Main::Chart1_ViewChanged()
{
    // Moving the crosshair's lines changes no view; the guard keeps a
    // refresh from ever running inside another.
    if (crosshairRefreshing_)
        return;
    crosshairRefreshing_ = true;
    // After a change of view the pointer may lie outside the plot area; it is then treated as
    // having left, which also sends the code below to the branch that clears the panels.
    if (crosshairAt_ && !Chart1->plotRect().contains(*crosshairAt_))
        Chart1_MouseLeft();
    if (crosshairAt_) {
        // The same pixel may now stand for other values, so panels and lines are worked out again.
        Chart1_MouseMoving(crosshairAt_->x(), crosshairAt_->y());
    } else {
        for (int panel : {4, 6, 8})
            setStatusPanel(panel, QString());
    }
    crosshairRefreshing_ = false;
}

}  // namespace zq
