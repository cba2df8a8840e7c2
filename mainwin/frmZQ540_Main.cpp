/*
 * Builds the main window and ties its menus, toolbar, meter list, single-meter panel,
 * communication view and status bar to the link engine, which works on a port the window owns.
 * Menu items and toolbar buttons meet in runMenu, whose handlers open a dialog, run a registered
 * opener or call the engine. The engine reports back through the hook methods, which set captions,
 * lamps, status panels and the online state. The panel gets callbacks that run the trend and the
 * data log. m_ is shared by window, engine, panel and dialogs and belongs to the caller.
 */
#include "frmZQ540_Main.h"

#include <algorithm>

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "Chart.h"
#include "Dialogs.h"
#include "GridView.h"
#include "ProgramFolder.h"
#include "ShellLauncher.h"
#include "frmZQ540_About.h"
#include "frmZQ540_MainLogic.h"
#include "frmZQ540_PassChk.h"
#include "frmZQ540_PassMdy.h"
#include "frmZQ540_SetPort.h"
#include "frmZQ540_SetUMeter.h"
#include "frmZQ540_Set_DSave.h"

namespace zq {

namespace {

constexpr int kToolbarWidth = 132;
// The data log's failure sign: RGB 200, 0, 0.
constexpr Color kLogFailColor = 0x0000C8;

QString qs(const std::string& s) { return QString::fromStdString(s); }

void paintButton(QPushButton* b, std::uint32_t bgr) {
    QPalette pal = b->palette();
    pal.setColor(QPalette::Button, colorFromBgr(bgr));
    b->setPalette(pal);
    b->setAutoFillBackground(true);
}

// `path` shortened to `width` pixels: the folder elided in the middle, the
// file's name kept whole while it fits.
QString ElidePath(const QFontMetrics& fm, const QString& path, int width) {
    if (fm.horizontalAdvance(path) <= width) return path;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString name = path.mid(slash + 1);
    // The name is measured first and the folder gets what is left: with a width of 200 and a name
    // of 80, the folder is elided to 120.
    const int room = width - fm.horizontalAdvance(name);
    // Without a folder, or with too little room for even "/…/", the path is elided as a whole and
    // the name may be cut as well.
    if (slash < 0 || room < fm.horizontalAdvance(QStringLiteral("/…/")))
        return fm.elidedText(path, Qt::ElideMiddle, width);
    return fm.elidedText(path.left(slash + 1), Qt::ElideMiddle, room) + name;
}

}  // namespace

// The order matters. The port comes first, then the engine that takes it, then the widgets, some
// of which ask the engine for their first state. Form_Load runs last, because it calls back into
// the finished window. Widgets are owned by their Qt parents; the port and the engine are owned by
// this window and taken down by hand in the destructor.
frmZQ540_Main::frmZQ540_Main(mdlZQ540& m, Clock& clock, const CommPortFactory& makePort, Dialogs& dialogs,
                             const AppSettings& settings, QWidget* parent)
    : QMainWindow(parent),
      m_(m),
      clock_(clock),
      dialogs_(dialogs),
      settings_(settings),
      makePort_(makePort),
      installFolder_(installFolder()) {
    setObjectName(QStringLiteral("frmZQ540_Main"));
    setWindowTitle(QString::fromUtf8(kMainCaption));

    // An empty factory means the real port. A caller can hand in another one, and makePort_ keeps
    // the same factory for the port dialog.
    MSComm1_ = makePort ? makePort() : makeTtyCommPort();
    engine_ = std::make_unique<LinkEngine>(m_, *MSComm1_, clock_);
    // From here on the engine can call the hook methods, which write to labels and panels that do
    // not exist yet. Nothing between this line and Form_Load may make the engine report.
    engine_->setMainWindowHook(this);

    // The dialogs are made through a map of factories, so setDialogFactory can replace one. Each
    // lambda runs at the click and builds a new dialog, so nothing entered in an earlier one is
    // carried over in the widgets.
    dialogFactories_[MainMenu::mSetLock] = [this](QWidget* p) -> std::unique_ptr<QDialog> {
        return std::make_unique<frmZQ540_PassChk>(m_, settings_, p);
    };
    dialogFactories_[MainMenu::mSetPass] = [this](QWidget* p) -> std::unique_ptr<QDialog> {
        return std::make_unique<frmZQ540_PassMdy>(settings_, dialogs_, p);
    };
    dialogFactories_[MainMenu::mHelpAbout] = [this](QWidget* p) -> std::unique_ptr<QDialog> {
        return std::make_unique<frmZQ540_About>(settings_, p);
    };
    // What ends the program is kept as a function, which Form_Unload calls as its last act.
    programEnd_ = [] { QCoreApplication::exit(0); };

    buildMenus();

    auto* central = new QWidget(this);
    auto* outer = new QHBoxLayout(central);
    outer->setContentsMargins(4, 4, 4, 4);

    auto* bar = new QFrame(central);
    bar->setObjectName(QStringLiteral("toolbar"));
    bar->setFrameShape(QFrame::StyledPanel);
    bar->setFixedWidth(kToolbarWidth);
    buildToolbar(bar);
    outer->addWidget(bar);

    // Left column: meter list, data-save labels, lamps and the lock button.
    auto* side = new QVBoxLayout();
    fraEditMeter = new QGroupBox(QStringLiteral("Edit Meter"), central);
    auto* em = new QVBoxLayout(fraEditMeter);
    lblMC_No = new QLabel(fraEditMeter);
    lblMC_No->setObjectName(QStringLiteral("lblMC_No"));
    lblMC_No->setToolTip(QStringLiteral("기기번호 선택"));
    lblMC_No->setFrameShape(QFrame::Panel);
    lblMC_No->setFrameShadow(QFrame::Sunken);
    lblMC_No->setAlignment(Qt::AlignCenter);
    lblMC_No->setMinimumHeight(28);
    QFont big = lblMC_No->font();
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    lblMC_No->setFont(big);
    em->addWidget(lblMC_No);
    const int statusWidths[5] = {24, 48, 48, 68, 68};
    // The widths are stored in the table, not in the view, so they are set before the GridView is
    // made on it.
    for (int c = 0; c < 5; ++c) m_.MeterStatusTable.setColWidth(c, statusWidths[c]);
    sprdStatus = new GridView(&m_.MeterStatusTable, fraEditMeter);
    sprdStatus->setObjectName(QStringLiteral("sprdStatus"));
    sprdStatus->setToolTip(QStringLiteral("기기번호 선택"));
    em->addWidget(sprdStatus, 1);
    connect(sprdStatus, &GridView::click, this, [this](int c, int r) { sprdStatus_Click(c, r); });
    side->addWidget(fraEditMeter, 1);

    fraDataSave = new QGroupBox(QStringLiteral("Data Save"), central);
    auto* ds = new QGridLayout(fraDataSave);
    // value is a reference to the member pointer, so one call makes the label, stores it in its
    // member and enters it in labels_ under its name. SetLabelCaption finds it there; a label left
    // out of the map cannot be set by name.
    auto addRow = [&](int row, const char* title, QLabel*& value, const char* name) {
        ds->addWidget(new QLabel(QString::fromUtf8(title), fraDataSave), row, 0);
        value = new QLabel(fraDataSave);
        value->setObjectName(QString::fromUtf8(name));
        value->setFrameShape(QFrame::Panel);
        value->setFrameShadow(QFrame::Sunken);
        ds->addWidget(value, row, 1);
        labels_[name] = value;
    };
    addRow(0, "Save", lblDSave_Enable, "lblDSave_Enable");
    addRow(1, "Interval", lblDSave_Intv, "lblDSave_Intv");
    lblDSave_Unit = new QLabel(fraDataSave);
    lblDSave_Unit->setObjectName(QStringLiteral("lblDSave_Unit"));
    // The unit stands in column 2 of the "Interval" row; the other rows leave that column empty.
    ds->addWidget(lblDSave_Unit, 1, 2);
    labels_["lblDSave_Unit"] = lblDSave_Unit;
    addRow(2, "By Date", lblDaySave, "lblDaySave");
    // Red with white text while data log lines cannot be written.
    lblDSave_Fail = new QLabel(fraDataSave);
    lblDSave_Fail->setObjectName(QStringLiteral("lblDSave_Fail"));
    lblDSave_Fail->setWordWrap(true);
    lblDSave_Fail->setMargin(4);
    lblDSave_Fail->setAutoFillBackground(true);
    QPalette failPal = lblDSave_Fail->palette();
    failPal.setColor(QPalette::Window, colorFromBgr(kLogFailColor));
    failPal.setColor(QPalette::WindowText, Qt::white);
    lblDSave_Fail->setPalette(failPal);
    QFont failFont = lblDSave_Fail->font();
    failFont.setBold(true);
    lblDSave_Fail->setFont(failFont);
    lblDSave_Fail->hide();
    // The sign spans all three columns. Its text is set by ShowLogWriteFailure, which works out
    // the line width from this group box.
    ds->addWidget(lblDSave_Fail, 3, 0, 1, 3);
    labels_["lblMC_No"] = lblMC_No;
    side->addWidget(fraDataSave);

    auto* lamps = new QHBoxLayout();
    auto makeLamp = [&](const char* caption, const char* name) {
        auto* l = new QLabel(QString::fromUtf8(caption), central);
        l->setObjectName(QString::fromUtf8(name));
        l->setAlignment(Qt::AlignCenter);
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Raised);
        // Without this the label would not paint its Window colour, and paintLamp would change
        // only the text.
        l->setAutoFillBackground(true);
        l->setMinimumHeight(24);
        lamps->addWidget(l);
        return l;
    };
    shpSend = makeLamp("SEND", "shpSend");
    shpRecv = makeLamp("RECV", "shpRecv");
    side->addLayout(lamps);
    // The lamps start with the colours the engine holds now; later changes come in through
    // LampsChanged.
    paintLamp(shpSend, engine_->shpSend());
    paintLamp(shpRecv, engine_->shpRecv());

    btnLock = new QPushButton(central);
    btnLock->setObjectName(QStringLiteral("btnLock"));
    btnLock->setMinimumHeight(32);
    connect(btnLock, &QPushButton::clicked, this, [this] { btnLock_Click(); });
    side->addWidget(btnLock);

    auto* sideBox = new QWidget(central);
    sideBox->setLayout(side);
    sideBox->setFixedWidth(300);
    outer->addWidget(sideBox);

    // The single-meter panel and the communication view share one place;
    // the view covers the panel while it is shown.
    auto* area = new QWidget(central);
    auto* areaGrid = new QGridLayout(area);
    areaGrid->setContentsMargins(0, 0, 0, 0);
    picSingle = new SingleMeterPanel(m_, clock_, dialogs_, area);
    // The trend reads the texts the panel is showing, not the meter data, so the curve matches the
    // figures on screen. The lambda also uses txtGrpInterval, which buildTrendBar makes further
    // down, so it must not run before the constructor is through.
    picSingle->trendStep = [this] {
        RunTrendStep(*picSingle->Chart1, trend, m_, picSingle->lamps().fix(), picSingle->lamps().prg(),
                     txtGrpInterval->text().toStdString(), picSingle->lblSV->text().toStdString(),
                     picSingle->lblPV->text().toStdString(), picSingle->lblMV->text().toStdString(),
                     picSingle->gDecPoint);
    };
    // The failure state is handed over after each log step, whether or not it changed.
    // ShowLogWriteFailure drops the repeats, and an empty state takes the sign away once writing
    // works again.
    picSingle->logStep = [this] {
        logger.LogStep(picSingle->lamps().fix(), picSingle->lamps().prg(), PortOpen());
        ShowLogWriteFailure(logger.writeFailure());
    };
    // A new command: the last one's give-up message no longer stands.
    picSingle->writeQueued = [this] {
        // Panel 4 is emptied only while it still shows the remembered line. A text that
        // SetStatusPanel has put there since then stays.
        if (!givenUpShown_.isEmpty() && statusPanel(4) == givenUpShown_) SetStatusPanel(4, "");
        givenUpShown_.clear();
    };
    buildTrendBar();
    picComm = buildCommView();
    // buildCommView returns a view without a parent, so it is moved into the area here before it
    // joins the layout.
    picComm->setParent(area);
    areaGrid->addWidget(picSingle, 0, 0);
    // Both widgets sit in the same grid cell, and raise() puts the view on top. Both start hidden:
    // SetOnlineMode shows the panel, and the communication view menu item toggles the view.
    areaGrid->addWidget(picComm, 0, 0);
    picComm->raise();
    picComm->hide();
    picSingle->hide();
    outer->addWidget(area, 1);

    setCentralWidget(central);

    for (int k = 0; k < 5; ++k) {
        auto* p = new QLabel(this);
        p->setObjectName(QStringLiteral("StatusBar1_%1").arg(k + 1));
        p->setFrameShape(QFrame::Panel);
        p->setFrameShadow(QFrame::Sunken);
        // k = 3 is panel 4 for SetStatusPanel. It carries the long give-up line, so it is the
        // widest and takes the spare room.
        p->setMinimumWidth(k == 3 ? 260 : 70);
        statusBar()->addWidget(p, k == 3 ? 1 : 0);
        StatusBar1[static_cast<std::size_t>(k)] = p;
    }
    statusBar()->setSizeGripEnabled(true);

    // This needs both the menu action and btnLock, so it cannot move above the building of either.
    showLockLook();
    resize(1180, 760);

    Form_Load();
}

// The teardown goes from the callers to the called: first the sources of callbacks are silenced,
// then the hook is taken off, then the shared pointers are cleared, and only then does the engine
// go. The port is closed last, as the engine was built on it.
frmZQ540_Main::~frmZQ540_Main() {
    // The interval box losing its focus while the children go must not reach this window.
    txtGrpInterval->disconnect(this);
    picSingle->SetRefreshEnabled(false);
    engine_->setMainWindowHook(nullptr);
    // m_ lives on after this window. Its pointers are cleared only when they are still this
    // window's own, so a pointer set by someone else is left in place.
    if (m_.gMSComm == MSComm1_.get()) m_.gMSComm = nullptr;
    if (m_.gTmrRecvErr == &engine_->tmrRecvErr()) m_.gTmrRecvErr = nullptr;
    engine_.reset();
    if (MSComm1_ && MSComm1_->isOpen()) MSComm1_->close();
}

// ---- building ----------------------------------------------------------------------

void frmZQ540_Main::buildMenus() {
    // current stays null until the first title row, so the table must begin with a title; each
    // later row goes into the menu of the title above it.
    QMenu* current = nullptr;
    for (const MainMenuSpec& s : MainMenuTable()) {
        if (s.title) {
            current = menuBar()->addMenu(QString::fromUtf8(s.caption));
            current->setObjectName(QString::fromUtf8(s.name));
            actions_[static_cast<std::size_t>(s.item)] = current->menuAction();
            switch (s.item) {
            case MainMenu::mSet: mSet = current; break;
            case MainMenu::mOnline: mOnline = current; break;
            case MainMenu::mPrg: mPrg = current; break;
            // Any title other than the three named above ends up in mHelp, so a new menu needs its
            // own case.
            default: mHelp = current; break;
            }
            continue;
        }
        if (s.separatorBefore) current->addSeparator();
        QAction* a = current->addAction(QString::fromUtf8(s.caption));
        a->setObjectName(QString::fromUtf8(s.name));
        // The item is copied, because the lambda is called long after the loop's reference s is
        // gone.
        const MainMenu item = s.item;
        connect(a, &QAction::triggered, this, [this, item] { runMenu(item); });
        actions_[static_cast<std::size_t>(item)] = a;
    }
}

void frmZQ540_Main::buildToolbar(QWidget* bar) {
    auto* v = new QVBoxLayout(bar);
    v->setContentsMargins(4, 4, 4, 4);
    v->setSpacing(3);
    const auto& table = ToolbarTable();
    // The buttons are made in table order, so k is at once the index in btnMenu, the row in
    // ToolbarTable and the argument of btnMenu_Click. Their place on the bar is decided separately
    // by the groups below.
    for (int k = 0; k < kToolbarButtons; ++k) {
        auto* b = new QPushButton(QString::fromUtf8(table[k].caption), bar);
        b->setObjectName(QStringLiteral("btnMenu_%1").arg(k));
        b->setMinimumHeight(30);
        connect(b, &QPushButton::clicked, this, [this, k] { btnMenu_Click(k); });
        btnMenu[static_cast<std::size_t>(k)] = b;
    }
    std::size_t g = 0;
    for (const ToolbarGroup& group : ToolbarGroups()) {
        auto* title = new QLabel(QString::fromUtf8(group.title), bar);
        title->setObjectName(QStringLiteral("lblMenu_%1").arg(g));
        title->setAlignment(Qt::AlignCenter);
        title->setAutoFillBackground(true);
        QPalette pal = title->palette();
        pal.setColor(QPalette::Window, QColor(0, 0, 128));
        pal.setColor(QPalette::WindowText, Qt::white);
        title->setPalette(pal);
        title->setMinimumHeight(22);
        if (g > 0) v->addSpacing(6);
        v->addWidget(title);
        lblMenu[g++] = title;
        for (int idx : group.buttons) {
            // A negative entry ends a group that has fewer buttons than its array has places.
            if (idx < 0) break;
            v->addWidget(btnMenu[static_cast<std::size_t>(idx)]);
        }
    }
    v->addStretch(1);
    // Hidden buttons are still made and laid out, so the indexes stay the same and code that sets
    // a caption or enables a button needs no special case. The layout gives a hidden button no
    // room.
    for (int k = 0; k < kToolbarButtons; ++k)
        if (table[k].hidden) btnMenu[static_cast<std::size_t>(k)]->hide();
}

// Both grids are views on tables in m_, so the clear buttons change the tables and not the views.
// The view is made without a parent; the constructor gives it one.
QWidget* frmZQ540_Main::buildCommView() {
    auto* view = new QFrame();
    view->setObjectName(QStringLiteral("picComm"));
    view->setFrameShape(QFrame::StyledPanel);
    view->setAutoFillBackground(true);
    auto* grid = new QGridLayout(view);

    m_.CommLogTable.setColWidth(0, 48);
    // Column 0 has its own width, so the loop starts at 1 and runs up to and including maxCols().
    for (int c = 1; c <= m_.CommLogTable.maxCols(); ++c) m_.CommLogTable.setColWidth(c, 36);
    sprdCommD = new GridView(&m_.CommLogTable, view);
    sprdCommD->setObjectName(QStringLiteral("sprdCommD"));
    grid->addWidget(sprdCommD, 0, 0, 1, 4);

    sprdCommCNT = new GridView(&m_.CommCountTable, view);
    sprdCommCNT->setObjectName(QStringLiteral("sprdCommCNT"));
    sprdCommCNT->setMaximumHeight(180);
    grid->addWidget(sprdCommCNT, 1, 0, 3, 1);

    btnDataClear = new QPushButton(QStringLiteral("Data Clear"), view);
    btnCountClear = new QPushButton(QStringLiteral("Count Clear"), view);
    btnExitCommView = new QPushButton(QStringLiteral("Close"), view);
    btnDataClear->setObjectName(QStringLiteral("btnDataClear"));
    btnCountClear->setObjectName(QStringLiteral("btnCountClear"));
    btnExitCommView->setObjectName(QStringLiteral("btnExitCommView"));
    grid->addWidget(btnDataClear, 1, 3);
    grid->addWidget(btnCountClear, 2, 3);
    grid->addWidget(btnExitCommView, 3, 3);
    grid->setRowStretch(0, 1);
    grid->setColumnStretch(0, 1);
    connect(btnDataClear, &QPushButton::clicked, this, [this] { btnDataClear_Click(); });
    connect(btnCountClear, &QPushButton::clicked, this, [this] { btnCountClear_Click(); });
    connect(btnExitCommView, &QPushButton::clicked, this, [this] { btnExitCommView_Click(); });
    return view;
}

// The trend's own controls in the panel's trend row: the sample interval
// (seconds) and the "3D" and "Scroll Bar" boxes.
void frmZQ540_Main::buildTrendBar() {
    QWidget* bar = picSingle->trendBar;
    auto* row = bar->layout();
    row->addWidget(new QLabel(QStringLiteral("Interval"), bar));
    txtGrpInterval = new MyText(bar);
    txtGrpInterval->setObjectName(QStringLiteral("txtGrpInterval"));
    // Set before the signals are connected. Until the user changes it, the trend takes a sample
    // every 5 seconds.
    txtGrpInterval->setText(QStringLiteral("5"));
    txtGrpInterval->setMaximumWidth(48);
    row->addWidget(txtGrpInterval);
    row->addWidget(new QLabel(QStringLiteral("sec"), bar));
    chb3D = new QCheckBox(QStringLiteral("3D"), bar);
    chb3D->setObjectName(QStringLiteral("chb3D"));
    row->addWidget(chb3D);
    chbScroll = new QCheckBox(QStringLiteral("Scroll Bar"), bar);
    chbScroll->setObjectName(QStringLiteral("chbScroll"));
    row->addWidget(chbScroll);
    // Only a box layout has addStretch. With any other layout the controls are still added, just
    // without being pushed to one side.
    if (auto* box = qobject_cast<QBoxLayout*>(row)) box->addStretch(1);
    // The clamp holds on Enter and when the box loses the focus.
    connect(txtGrpInterval, &MyText::inputCheck, this, [this] { txtGrpInterval_InputCheck(); });
    connect(txtGrpInterval, &MyText::lostFocus, this, [this] { txtGrpInterval_InputCheck(); });
    connect(chb3D, &QCheckBox::clicked, this, [this] { chb3D_Click(); });
    connect(chbScroll, &QCheckBox::clicked, this, [this] { chbScroll_Click(); });
}

void frmZQ540_Main::txtGrpInterval_InputCheck() {
    // Running this twice does no harm: a corrected text lies within 1 to 60 and comes back
    // unchanged, so Enter followed by a loss of focus gives the same result.
    txtGrpInterval->setText(qs(GrpIntervalInputCheck(txtGrpInterval->text().toStdString())));
}

void frmZQ540_Main::chb3D_Click() { ApplyTrend3D(*picSingle->Chart1, chb3D->isChecked() ? 1 : 0); }

void frmZQ540_Main::chbScroll_Click() {
    ApplyTrendScrollBar(*picSingle->Chart1, chbScroll->isChecked() ? 1 : 0);
}

// ---- start-up ----------------------------------------------------------------------

void frmZQ540_Main::LoadGrpMaxX() {
    // The CFG folder first: every settings file lives in it; then the trend
    // width, which the file reader also creates CFG for.
    ensureFolder(cfgFolder());
    // The zq:: is needed: inside the class the plain name means this method, not the free function
    // that reads the file. SetWidth also drops the samples held so far.
    trend.SetWidth(zq::LoadGrpMaxX());
}

// Steps 2 to 4 get this window as their hook, so labels and status panels must exist by now. Step
// 5 lends the port and the engine's timer to m_; Form_Unload and the destructor take them back.
// Step 7 goes through the engine and not straight to this window's own SetOnlineMode, so the
// engine's mode is set as well.
void frmZQ540_Main::Form_Load() {
    LoadGrpMaxX();                  // 1
    LoadSaveDataIni(m_, this);      // 2
    ShowDataSaveLabels(m_, this);   // 3
    LoadCommCfg(m_, this);          // 4
    m_.gMSComm = MSComm1_.get();    // 5: gSprdCommD is CommLogTable itself
    m_.gTmrRecvErr = &engine_->tmrRecvErr();
    LoadUsableMeters(m_);           // 6
    engine_->SetOnlineMode(false);  // 7
}

// ---- port control ------------------------------------------------------------------

bool frmZQ540_Main::OpenPort() { return engine_->OpenPort(); }

void frmZQ540_Main::ClosePort() { engine_->ClosePort(); }

int frmZQ540_Main::GetNextMeterIndex() const { return engine_->GetNextMeterIndex(); }

int frmZQ540_Main::FindActiveMeter(int start) const { return engine_->FindActiveMeter(start); }

// ---- menu and toolbar ----------------------------------------------------------------

void frmZQ540_Main::runMenu(MainMenu item) {
    // Menu and toolbar both come through here, so a new item needs a case in this switch; without
    // one it falls to default and does nothing. The lock is not tested here but in the handlers
    // that need it.
    switch (item) {
    case MainMenu::mSetMeter: mSetMeter_Click(); break;
    case MainMenu::mSetDSave: mSetDSave_Click(); break;
    case MainMenu::mSetLock: mSetLock_Click(); break;
    case MainMenu::mSetPass: mSetPass_Click(); break;
    case MainMenu::mSetPort: mSetPort_Click(); break;
    case MainMenu::mSetPortOpen: mSetPortOpen_Click(); break;
    case MainMenu::mSetExit: mSetExit_Click(); break;
    case MainMenu::mOnlineMulti: mOnlineMulti_Click(); break;
    case MainMenu::mOnlineMulti2: mOnlineMulti2_Click(); break;
    case MainMenu::mOnlineParameter: mOnlineParameter_Click(); break;
    case MainMenu::mPrgMakeP: mPrgMakeP_Click(); break;
    case MainMenu::mPrgManageP: mPrgManageP_Click(); break;
    case MainMenu::mHelpAbout: mHelpAbout_Click(); break;
    case MainMenu::mHelpHelp: mHelpHelp_Click(); break;
    case MainMenu::mHelpManual: mHelpManual_Click(); break;
    case MainMenu::mHelpPlotta: mHelpPlotta_Click(); break;
    case MainMenu::mHelpCommDataView: mHelpCommDataView_Click(); break;
    default: break;  // menu titles
    }
}

void frmZQ540_Main::btnMenu_Click(int index) {
    if (index < 0 || index >= kToolbarButtons) return;
    // The item's handler runs whatever the item's enabled state.
    runMenu(ToolbarTable()[static_cast<std::size_t>(index)].runs);
}

// The caller owns the dialog and destroys it after this returns. It must not carry
// WA_DeleteOnClose, or it would be deleted twice.
int frmZQ540_Main::ShowModal(QDialog& dialog) {
    dialog.setWindowModality(Qt::ApplicationModal);
    return dialog.exec();
}

void frmZQ540_Main::openWindow(MainMenu item) {
    auto it = openers_.find(item);
    // Calling an empty std::function throws, so an item with no opener, or with an empty one, is
    // passed over in silence.
    if (it != openers_.end() && it->second) it->second();
}

void frmZQ540_Main::setWindowOpener(MainMenu item, std::function<void()> open) {
    openers_[item] = std::move(open);
}

void frmZQ540_Main::setDialogFactory(MainMenu item, DialogFactory make) {
    // An empty factory switches the item off, because the handlers test it before the call. A
    // factory may also return null, and then no dialog is shown.
    dialogFactories_[item] = std::move(make);
}

void frmZQ540_Main::mSetMeter_Click() {
    // The lock is tested in the handler because a toolbar click gets here whatever the menu item's
    // enabled state is.
    if (m_.gLocked) return;
    frmZQ540_SetUMeter dlg(m_, this, dialogs_, engine_.get(), this);
    ShowModal(dlg);
}

void frmZQ540_Main::mSetDSave_Click() {
    if (m_.gLocked) return;
    frmZQ540_Set_DSave dlg(m_, this, dialogs_, this);
    ShowModal(dlg);
}

void frmZQ540_Main::mSetLock_Click() {
    // Locking takes effect at once and asks nothing. Only the way back goes through the dialog.
    if (!m_.gLocked) {
        m_.gLocked = true;
        showLockLook();
        return;
    }
    auto it = dialogFactories_.find(MainMenu::mSetLock);
    if (it == dialogFactories_.end() || !it->second) return;
    std::unique_ptr<QDialog> dlg = it->second(this);
    if (!dlg) return;
    ShowModal(*dlg);
    // The dialog's return value is not used: what counts is whether gLocked has been cleared. If
    // it is still set, the look is already right.
    if (!m_.gLocked) showLockLook();
}

void frmZQ540_Main::btnLock_Click() { mSetLock_Click(); }

void frmZQ540_Main::showLockLook() {
    // Menu text, button text and button colour come from one LockLook, so they cannot disagree.
    // Call this after each change of gLocked, since nothing else updates them.
    const LockLook look = LockLookFor(m_.gLocked);
    menuAction(MainMenu::mSetLock)->setText(qs(look.menuCaption));
    btnLock->setText(qs(look.buttonCaption));
    paintButton(btnLock, look.buttonColor);
}

void frmZQ540_Main::mSetPass_Click() {
    auto it = dialogFactories_.find(MainMenu::mSetPass);
    if (it == dialogFactories_.end() || !it->second) return;
    std::unique_ptr<QDialog> dlg = it->second(this);
    if (dlg) ShowModal(*dlg);
}

void frmZQ540_Main::mSetPort_Click() {
    if (m_.gLocked) return;
    // The dialog gets the port factory, not the open port, along with m_ and this window as the
    // hook.
    frmZQ540_SetPort dlg(m_, this, dialogs_, makePort_, this);
    ShowModal(dlg);
}

void frmZQ540_Main::mSetPortOpen_Click() {
    if (m_.gLocked) return;
    engine_->PortToggle();
}

void frmZQ540_Main::mSetExit_Click() {
    if (m_.gLocked) return;
    // close() leads to closeEvent and so to Form_Unload, which means the menu item and the
    // window's own close button ask the same question.
    close();
}

void frmZQ540_Main::mOnlineMulti_Click() {
    if (m_.gLocked) return;
    openWindow(MainMenu::mOnlineMulti);
}

void frmZQ540_Main::mOnlineMulti2_Click() {
    if (m_.gLocked) return;
    openWindow(MainMenu::mOnlineMulti2);
}

void frmZQ540_Main::mOnlineParameter_Click() {
    if (m_.gLocked) return;
    openWindow(MainMenu::mOnlineParameter);
}

void frmZQ540_Main::mPrgMakeP_Click() {
    if (m_.gLocked) return;
    openWindow(MainMenu::mPrgMakeP);
}

void frmZQ540_Main::mPrgManageP_Click() { openWindow(MainMenu::mPrgManageP); }

void frmZQ540_Main::mHelpAbout_Click() {
    auto it = dialogFactories_.find(MainMenu::mHelpAbout);
    if (it == dialogFactories_.end() || !it->second) return;
    std::unique_ptr<QDialog> dlg = it->second(this);
    if (dlg) ShowModal(*dlg);
}

void frmZQ540_Main::setInstallFolder(const std::string& folder) {
    installFolder_ = folder;
    // The panel keeps its own copy of the folder, so both must be set together.
    picSingle->pictureFolder = folder;
}

// The help file and the manual are the user's, in the program folder; the
// viewer is installed beside this program. Either runs in the program folder.
void frmZQ540_Main::runShell(const std::string& path) {
    std::string op = "OPEN";
    int show = kShowDefault;
    mdlAutoRunApp_RunShell(op, path, "", programFolder(), show);
}

void frmZQ540_Main::mHelpHelp_Click() {
    if (m_.gLocked) return;
    runShell(programPath(kHelpFile));
}

void frmZQ540_Main::mHelpManual_Click() { runShell(programPath(kManualFile)); }

void frmZQ540_Main::mHelpPlotta_Click() {
    if (m_.gLocked) return;
    // The viewer is looked up in the install folder, while runShell still starts it in the program
    // folder.
    runShell(installFolder_ + "/" + kViewerProgram);
}

// One toggle serves both the menu item and the view's "Close" button. The button can only be
// clicked while the view is shown, so from there it always hides it.
void frmZQ540_Main::mHelpCommDataView_Click() { picComm->setVisible(!picComm->isVisible()); }

// ---- communication view --------------------------------------------------------------

void frmZQ540_Main::btnDataClear_Click() { m_.CommLogTable.setMaxRows(0); }

void frmZQ540_Main::btnCountClear_Click() {
    CellTable& t = m_.CommCountTable;
    // An empty table would give a range from 1 to 0, so it is left alone. The range starts at 1,
    // 1, which keeps row 0 and column 0 out of it.
    if (t.maxRows() > 0 && t.maxCols() > 0) t.clearRange(1, 1, t.maxCols(), t.maxRows(), true);
}

void frmZQ540_Main::btnExitCommView_Click() { mHelpCommDataView_Click(); }

// ---- meter selection ------------------------------------------------------------------

void frmZQ540_Main::sprdStatus_Click(int col, int row) { engine_->sprdStatus_Click(col, row); }

// ---- refresh ------------------------------------------------------------------------------

void frmZQ540_Main::tmrRefresh_Timer() { picSingle->tmrRefresh_Timer(); }

// ---- hook -----------------------------------------------------------------------------------

void frmZQ540_Main::SetStatusPanel(int panel, const std::string& text) {
    // Panels are numbered from 1: panel 4 is StatusBar1[3]. A number outside 1 to 5 is ignored.
    if (panel < 1 || panel > 5) return;
    StatusBar1[static_cast<std::size_t>(panel - 1)]->setText(qs(text));
}

void frmZQ540_Main::RequestGivenUp(const GivenUpRequest& g) {
    const std::string line = GivenUpLine(g);
    SetStatusPanel(4, line);
    // The exact text is kept so that writeQueued can tell whether panel 4 still shows this
    // message.
    givenUpShown_ = qs(line);
}

QString frmZQ540_Main::statusPanel(int panel) const {
    if (panel < 1 || panel > 5) return {};
    return StatusBar1[static_cast<std::size_t>(panel - 1)]->text();
}

void frmZQ540_Main::SetPortMenuCaption(const std::string& caption) {
    menuAction(MainMenu::mSetPortOpen)->setText(qs(caption));
    // The engine reports a caption right after it opened or closed the port.
    portOpen_ = MSComm1_->isOpen();
}

// Index 3 is the port button's row in ToolbarTable. If the rows there are moved, this number must
// follow.
void frmZQ540_Main::SetPortButtonCaption(const std::string& caption) { btnMenu[3]->setText(qs(caption)); }

void frmZQ540_Main::SetOnlineMode(bool online) {
    online_ = online;
    for (const MainMenuSpec& s : MainMenuTable()) {
        // Titles and items that are always available keep their state; the rest are switched
        // according to their mode.
        if (s.title || s.mode == MenuMode::Always) continue;
        menuAction(s.item)->setEnabled(MenuEnabledIn(s.item, online));
    }
    const auto& table = ToolbarTable();
    for (int k = 0; k < kToolbarButtons; ++k) {
        const MainMenu item = table[static_cast<std::size_t>(k)].runs;
        // The button takes the mode of the item it runs, so menu and toolbar follow the same rule.
        if (MainMenuSpecOf(item).mode == MenuMode::Always) continue;
        btnMenu[static_cast<std::size_t>(k)]->setEnabled(MenuEnabledIn(item, online));
    }
    if (online) {
        // What the panel showed when it went offline may be another meter's
        // or an earlier session's: it shows what it may before it is seen,
        // and the trend takes the decimals of the meter shown.
        picSingle->Display();
        ResetTrend();
    }
    picSingle->setVisible(online);
    // Going offline hides the panel and stops its refresh. Going online starts the refresh only
    // after the display and the trend have been brought up to date.
    picSingle->SetRefreshEnabled(online);
}

void frmZQ540_Main::ShowSelectedAddress(const std::string& text) {
    lblMC_No->setText(qs(text));
    // Beside the new name the panel shows at once that meter's values read
    // in this session, or nothing: never the last meter's until the tick.
    picSingle->Display();
}

void frmZQ540_Main::ResetTrend() {
    // The count goes to zero and the chart is emptied at once, but the due time stays. The next
    // sample is reported as Fresh, and RunTrendStep then sets the chart up again.
    trend.ResetSamples();
    InitTrendChart(*picSingle->Chart1, picSingle->gDecPoint);
}

void frmZQ540_Main::ResetDataLogDue() {
    logger.ResetDue();
    // Unlike ResetTrend this also forgets the trend's due time and leaves the chart alone, so the
    // old curves stay until the next sample.
    trend.ResetForPortOpen();
}

void frmZQ540_Main::paintLamp(QLabel* lamp, Color bgr) {
    QPalette pal = lamp->palette();
    const QColor c = colorFromBgr(bgr);
    pal.setColor(QPalette::Window, c);
    // The text colour follows the background so that the caption stays readable: red 200 alone has
    // a lightness of 100 and gets white, a grey of 192 gets black.
    pal.setColor(QPalette::WindowText, c.lightness() < 128 ? Qt::white : Qt::black);
    lamp->setPalette(pal);
}

void frmZQ540_Main::LampsChanged(Color send, Color recv) {
    paintLamp(shpSend, send);
    paintLamp(shpRecv, recv);
}

void frmZQ540_Main::ShowError(const std::string& text) { dialogs_.messageBox(qs(text)); }

void frmZQ540_Main::ShowLogWriteFailure(const std::optional<LogWriteFailure>& failure) {
    // This is called with each log step, so an unchanged state must cost nothing. Two empty states
    // also compare equal.
    if (failure == shownLogFailure_) return;
    shownLogFailure_ = failure;
    if (!failure) {
        lblDSave_Fail->hide();
        lblDSave_Fail->clear();
        lblDSave_Fail->setToolTip(QString());
        return;
    }
    // Three lines: the title, the file's path (its folder shortened in the
    // middle so that the path fits one line and its name stays whole), the
    // reason. The tooltip holds the whole text on one line.
    const QFontMetrics fm = lblDSave_Fail->fontMetrics();
    const QMargins m = fraDataSave->layout()->contentsMargins();
    // This is the room for one line of text. With a content width of 280, layout margins of 9 on
    // each side and a label margin of 4, it is 280 - 18 - 8 = 254.
    const int line = fraDataSave->contentsRect().width() - m.left() - m.right() - 2 * lblDSave_Fail->margin();
    // The colon after the path and 4 spare pixels are taken off as well. The floor of 60 keeps the
    // width usable when the box is very narrow.
    const QString file = ElidePath(fm, qs(failure->file), std::max(60, line - fm.horizontalAdvance(':') - 4));
    lblDSave_Fail->setText(QStringLiteral("Log write failed:\n") + file + QStringLiteral(":\n") + qs(failure->reason));
    lblDSave_Fail->setToolTip(qs(LogWriteFailureText(failure->file, failure->reason)));
    lblDSave_Fail->show();
}

void frmZQ540_Main::SetLabelCaption(const std::string& label, const std::string& caption) {
    auto it = labels_.find(label);
    // A name that is not in labels_ is ignored, so a mistyped one shows up only as a caption that
    // never changes.
    if (it != labels_.end()) it->second->setText(qs(caption));
}

// ---- quitting -------------------------------------------------------------------------------

bool frmZQ540_Main::Form_Unload() {
    // While locked the window refuses to close without asking. The question comes before anything
    // is stopped, so a "no" leaves port, refresh and timers running.
    if (m_.gLocked) return false;
    if (!dialogs_.confirm(QString::fromUtf8(kQuitQuestion))) return false;
    ClosePort();
    picSingle->SetRefreshEnabled(false);
    engine_->tmrRecvErr().setEnabled(false);
    // The port and the timer belong to this window, so m_ must let go of them before the program
    // ends. The destructor checks the same pointers again for the case that it runs without this.
    m_.gMSComm = nullptr;
    m_.gTmrRecvErr = nullptr;
    if (programEnd_) programEnd_();
    return true;
}

void frmZQ540_Main::closeEvent(QCloseEvent* event) {
    if (Form_Unload()) {
        event->accept();
    } else {
        // Ignoring the event is what keeps the window open; Qt would otherwise go on and hide it.
        event->ignore();
    }
}

}  // namespace zq
