// The main window: toolbar, "Edit Meter" and "Data Save" frames, the
// single-meter panel and the communication data view in one place, the
// SEND/RECV lamps, the lock button, the five-panel status bar and the menus.
//
// The window owns the serial control (MSComm1, made by the port factory it is
// given) and the link engine over it; the engine's timers run on the clock it
// is given. The engine does the port control and the line scan; the window
// turns the engine's reports (MainWindowHook) into widget changes and runs
// the menu, toolbar and grid handlers.
//
// Windows and dialogs are shown modally with QDialog::exec(): its nested event
// loop keeps every Qt timer, and so the link, running under them.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <QMainWindow>

#include "AppSettings.h"
#include "Clock.h"
#include "CommPort.h"
#include "DataLogger.h"
#include "LinkEngine.h"
#include "LinkHooks.h"
#include "SingleMeterPanel.h"
#include "TrendLogic.h"
#include "frmZQ540_MainWindowLogic.h"
#include "mdlZQ540.h"

class QAction;
class QCheckBox;
class QDialog;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QWidget;

namespace zq {

class Dialogs;
class GridView;

using CommPortFactory = std::function<std::unique_ptr<CommPort>()>;

class frmZQ540_Main : public QMainWindow, public MainWindowHook {
    Q_OBJECT
public:
    // Builds the window and runs its start-up steps (Form_Load): settings
    // read, offline. The port stays closed until the user opens it.
    frmZQ540_Main(mdlZQ540& m, Clock& clock, const CommPortFactory& makePort, Dialogs& dialogs,
                  const AppSettings& settings = AppSettings(), QWidget* parent = nullptr);
    ~frmZQ540_Main() override;

    // ---- port control and meter list ---------------------------------------------
    bool OpenPort();
    void ClosePort();
    int GetNextMeterIndex() const;
    int FindActiveMeter(int start) const;
    // The port's state as the window keeps it: set when an opening succeeds,
    // cleared when the port has been closed. Whoever asks "is the port open"
    // asks this, not a caption.
    bool PortOpen() const { return portOpen_; }

    // ---- handlers ------------------------------------------------------------------
    void mSetMeter_Click();
    void mSetDSave_Click();
    void mSetLock_Click();
    void mSetPass_Click();
    void mSetPort_Click();
    void mSetPortOpen_Click();
    void mSetExit_Click();
    void mOnlineMulti_Click();
    void mOnlineMulti2_Click();
    void mOnlineParameter_Click();
    void mPrgMakeP_Click();
    void mPrgManageP_Click();
    void mHelpAbout_Click();
    void mHelpHelp_Click();
    void mHelpManual_Click();
    void mHelpPlotta_Click();
    void mHelpCommDataView_Click();
    void btnMenu_Click(int index);
    void btnLock_Click();
    void sprdStatus_Click(int col, int row);
    void btnDataClear_Click();
    void btnCountClear_Click();
    void btnExitCommView_Click();
    // The refresh tick is the single-meter panel's: its display, then the
    // trend step, then the logging step.
    void tmrRefresh_Timer();
    void txtGrpInterval_InputCheck();
    void chb3D_Click();
    void chbScroll_Click();

    // ---- MainWindowHook: what the link and the settings report ----------------------
    void SetStatusPanel(int panel, const std::string& text) override;
    void SetPortMenuCaption(const std::string& caption) override;
    void SetPortButtonCaption(const std::string& caption) override;
    // Offline or online mode (frmZQ540_Main_SetOnlineMode): the mode's menu
    // items and toolbar buttons, picSingle and tmrRefresh.
    void SetOnlineMode(bool online) override;
    void ShowSelectedAddress(const std::string& text) override;
    void ResetTrend() override;
    void ResetDataLogDue() override;
    void LampsChanged(Color send, Color recv) override;
    void ShowError(const std::string& text) override;
    // The data log's failure sign in the "Data Save" frame: shown while
    // lines cannot be written, gone when one is written again.
    void ShowLogWriteFailure(const std::optional<LogWriteFailure>& failure);
    void SetLabelCaption(const std::string& label, const std::string& caption) override;
    // A request the link gave up: status bar panel 4 names the meter, what
    // was asked and why, until the panel's next write is queued.
    void RequestGivenUp(const GivenUpRequest& g) override;

    // ---- what other windows and tests use ------------------------------------------------
    mdlZQ540& module() { return m_; }
    LinkEngine& engine() { return *engine_; }
    CommPort& MSComm1() { return *MSComm1_; }
    Timer& tmrRefresh() { return picSingle->tmrRefresh(); }
    const AppSettings& settings() const { return settings_; }
    bool online() const { return online_; }
    // Status bar panel 1..5.
    QString statusPanel(int panel) const;
    QAction* menuAction(MainMenu item) const { return actions_[static_cast<std::size_t>(item)]; }
    // A window opened from the menus, shown modally; its exit code.
    int ShowModal(QDialog& dialog);

    // How the windows that later parts of the program add are opened from
    // their menu items (Multi, TMon, Parameter, PTN, PTN_M). An item whose
    // opener is not set only does its lock test.
    void setWindowOpener(MainMenu item, std::function<void()> open);
    // Makes the dialogs that the lock (mSetLock), the password change
    // (mSetPass) and the About box (mHelpAbout) show; tests replace them.
    using DialogFactory = std::function<std::unique_ptr<QDialog>(QWidget* parent)>;
    void setDialogFactory(MainMenu item, DialogFactory make);
    // What the program does once quitting has been confirmed (default: the
    // application's event loop ends).
    void setProgramEnd(std::function<void()> end) { programEnd_ = std::move(end); }
    // The folder of the files installed beside the program (the viewer, the
    // panel's pictures); default the executable's folder. Tests point it at
    // a folder of their own.
    void setInstallFolder(const std::string& folder);

    // ---- controls ---------------------------------------------------------------------------
    std::array<QPushButton*, kToolbarButtons> btnMenu{};
    std::array<QLabel*, 4> lblMenu{};
    QGroupBox* fraEditMeter = nullptr;
    QLabel* lblMC_No = nullptr;
    GridView* sprdStatus = nullptr;
    QGroupBox* fraDataSave = nullptr;
    QLabel* lblDSave_Enable = nullptr;
    QLabel* lblDSave_Intv = nullptr;
    QLabel* lblDSave_Unit = nullptr;
    QLabel* lblDaySave = nullptr;
    QLabel* lblDSave_Fail = nullptr;
    SingleMeterPanel* picSingle = nullptr;
    MyText* txtGrpInterval = nullptr;
    QCheckBox* chb3D = nullptr;
    QCheckBox* chbScroll = nullptr;
    QWidget* picComm = nullptr;
    GridView* sprdCommD = nullptr;
    GridView* sprdCommCNT = nullptr;
    QPushButton* btnDataClear = nullptr;
    QPushButton* btnCountClear = nullptr;
    QPushButton* btnExitCommView = nullptr;
    QLabel* shpSend = nullptr;
    QLabel* shpRecv = nullptr;
    QPushButton* btnLock = nullptr;
    std::array<QLabel*, 5> StatusBar1{};
    QMenu* mSet = nullptr;
    QMenu* mOnline = nullptr;
    QMenu* mPrg = nullptr;
    QMenu* mHelp = nullptr;

protected:
    // The quitting steps: refused while locked, "Quit?" otherwise.
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void buildToolbar(QWidget* bar);
    QWidget* buildCommView();
    void Form_Load();
    // Start-up step 1: the CFG folder and the trend width (CFG/GrpMaxX.CFG).
    void LoadGrpMaxX();
    void buildTrendBar();
    void runMenu(MainMenu item);
    void openWindow(MainMenu item);
    void runShell(const std::string& path);
    void showLockLook();
    void paintLamp(QLabel* lamp, Color bgr);
    bool Form_Unload();

    mdlZQ540& m_;
    Clock& clock_;
    Dialogs& dialogs_;
    AppSettings settings_;
    CommPortFactory makePort_;
    std::unique_ptr<CommPort> MSComm1_;
    std::unique_ptr<LinkEngine> engine_;
    std::array<QAction*, kMainMenuCount> actions_{};
    std::map<std::string, QLabel*> labels_;
    std::map<MainMenu, std::function<void()>> openers_;
    std::map<MainMenu, DialogFactory> dialogFactories_;
    std::function<void()> programEnd_;
    std::string installFolder_;
    bool portOpen_ = false;
    bool online_ = false;
    std::optional<LogWriteFailure> shownLogFailure_;
    QString givenUpShown_;  // the give-up message panel 4 shows

public:
    // The live trend's samples and the data log's due time, run by the
    // panel's tick.
    TrendLogic trend{clock_};
    DataLogger logger{m_, clock_};
};

}  // namespace zq
