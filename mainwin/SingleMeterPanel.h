// The single-meter panel of the main window (picSingle): the selected meter's
// live values, lamps, pattern data and pattern state picture, refreshed every
// 500 ms from MonitorTable by tmrRefresh; the six run-control buttons and the
// three click-to-edit fields that write one register of the selected meter
// through write list 1 and request 100; the trend chart Chart1, whose content
// belongs to the trend step.
//
// Each tick runs the display, then the trend step, then the logging step
// (the two hooks the main window fills; an empty hook is skipped). The tick
// stops its timer while it runs, so ticks never overlap.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include "PanelLogic.h"

class QPushButton;

namespace zq {

class Chart;
class Clock;
class Dialogs;
class Timer;
class mdlZQ540;

// A label with a click event.
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// The in-house text box: Enter runs the input check and then the commit
// (with the text the box was shown with and the text it holds); losing the
// focus is reported apart and commits nothing.
class MyText : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
    // Presets the text, remembers it as the old text, shows the box and
    // gives it the focus.
    void ShowWith(const QString& text);

signals:
    void inputCheck();
    void commit(const QString& oldText, const QString& newText);
    void lostFocus();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString old_;
};

class SingleMeterPanel : public QWidget {
    Q_OBJECT
public:
    // The panel reads MonitorTable and writes write list 1 of `m`; its timer
    // runs on `clock`; refused inputs are told through `dialogs`. All three
    // must outlive the panel.
    SingleMeterPanel(mdlZQ540& m, Clock& clock, Dialogs& dialogs, QWidget* parent = nullptr);
    ~SingleMeterPanel() override;

    // ---- the refresh tick --------------------------------------------------------
    // Starts (online) or stops (offline) tmrRefresh. A tick in progress
    // restarts the timer at its end only while the refresh is wanted.
    void SetRefreshEnabled(bool on);
    bool RefreshEnabled() const { return refreshWanted_; }
    Timer& tmrRefresh() { return *tmrRefresh_; }
    void tmrRefresh_Timer();
    // The display step alone: shows the selected meter's row (nothing when
    // it has none with "OK"; empty fields and unlit lamps while that row
    // holds no values read from the meter).
    void Display();
    // Run after the display in each tick, in this order.
    std::function<void()> trendStep;
    std::function<void()> logStep;
    // Run after a button or an edit box has queued its write.
    std::function<void()> writeQueued;

    // ---- state others read -----------------------------------------------------
    // The panel shows values read from the selected meter in this port
    // session (a failed poll since leaves them standing).
    bool ShowsSelectedMeter() const;
    // ... and the meter is still one the link polls: the run buttons that
    // judge the lamps and the target SV box write only then.
    bool ShowsReadValues() const;
    // The lamps as the last display left them.
    const LampState& lamps() const { return lamps_; }
    // The selected meter's DP-P (held to 0..3), set by each display that
    // finds the meter; 0 while the panel shows nothing read.
    int gDecPoint = 0;
    // Index 0..3 of the picture shown, -1 before any.
    int pictureShown() const { return pictureShown_; }
    // The folder the pattern-state pictures are read from: the install
    // folder, where the build puts them beside the program.
    std::string pictureFolder;

    // ---- handlers ----------------------------------------------------------------
    void btnRun_Click();
    void btnRST_Click();
    void btnFIX_Click();
    void btnSTP_Click();
    void btnMAN_Click();
    void btnAT_Click();
    void lblCPTN_Click();
    void lblSVNO_Click();
    void lblTSV_Click();
    void txtPTN_InputCheck();
    void txtPTN_Commit(const QString& oldText, const QString& newText);
    void txtPTN_LostFocus();
    void txtSVNO_InputCheck();
    void txtSVNO_Commit(const QString& oldText, const QString& newText);
    void txtSVNO_LostFocus();
    void txtTSV_InputCheck();
    void txtTSV_Commit(const QString& oldText, const QString& newText);
    void txtTSV_LostFocus();

    // ---- controls ----------------------------------------------------------------
    QLabel* lblPV = nullptr;
    QLabel* lblSV = nullptr;
    QLabel* lblMV = nullptr;
    std::array<QLabel*, 2> lblUnit{};
    ClickLabel* lblCPTN = nullptr;
    QLabel* lblCSEG = nullptr;
    QLabel* lblTime_RUN = nullptr;
    QLabel* lblTime_Rest = nullptr;
    ClickLabel* lblSVNO = nullptr;
    ClickLabel* lblTSV = nullptr;
    QLabel* imgUpDn = nullptr;
    std::array<QLabel*, 7> shpNOW{};
    std::array<QLabel*, 4> shpALM{};
    std::array<QLabel*, 10> shpUO{};
    std::array<QLabel*, 7> shpDI{};
    QPushButton* btnRun = nullptr;
    QPushButton* btnRST = nullptr;
    QPushButton* btnFIX = nullptr;
    QPushButton* btnSTP = nullptr;
    QPushButton* btnMAN = nullptr;
    QPushButton* btnAT = nullptr;
    QLabel* lblATOnly = nullptr;
    MyText* txtPTN = nullptr;
    MyText* txtSVNO = nullptr;
    MyText* txtTSV = nullptr;
    // The trend area: a row (QHBoxLayout, empty here) for the trend's own
    // controls (interval box, check boxes) and the chart, whose content the
    // trend step owns.
    QWidget* trendBar = nullptr;
    Chart* Chart1 = nullptr;

private:
    void buildUi();
    void runButton(RunButton b);
    void setLamp(QLabel* lamp, bool lit);
    void showPicture(int index);
    // Queues the commit's write and hides the box; a text with no number is
    // refused with a message naming the field, and the box stays open.
    void commit(const BoxCommit& c, MyText* box, const char* caption);
    static void setIfChanged(QLabel* label, const std::string& text);

    mdlZQ540& m_;
    Dialogs& dialogs_;
    std::unique_ptr<Timer> tmrRefresh_;
    bool refreshWanted_ = false;
    bool inTick_ = false;
    LampState lamps_;
    // Whose values the panel shows: address (0: none) and port session.
    int shownAddr_ = 0;
    std::uint32_t shownSession_ = 0;
    void ShowNothingRead();
    int pictureShown_ = -1;
};

}  // namespace zq
