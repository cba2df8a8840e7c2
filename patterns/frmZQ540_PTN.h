// The pattern editor (caption "Edit Pattern"): the 30 program patterns of the
// selected meter, one shown at a time, edited in the meter's units. The
// patterns live in the store (PatternTable and SegmentTable of the module);
// every field writes its store cell when the user commits it, and everything
// shown is read back from the store (LoadPatternToForm). The segment grid
// sprdSEG shows the pattern's segments through its own table
// (SegmentDisplayTable), Chart1 shows the profile, Fillmeter1 and lblMsg the
// transfers that Upload and Download hand to the link engine.
//
// Creation runs the opening steps (Form_Load): lists, port test, defaults
// into the store, graph set-up. Closing (done(), whatever closes the dialog)
// runs the closing steps: the store back to its new-pattern state, then the
// line scan request. The single instance and the hidden creation are the
// business of PatternForms.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <QDialog>
#include <QLineEdit>

#include "CellTable.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QAction;
class QPushButton;

namespace zq {

class Chart;
class Clock;
class Dialogs;
class Fillmeter;
class GridView;
class Timer;
class mdlZQ540;

// A typed text box of the editor. The user's Enter, or leaving the box, runs
// the input check and then the commit, when the text differs from the last
// one taken (before the check and after it). Text the program sets
// (setProgramText) is taken as it stands and never counts as a commit, and a
// box left untyped is not checked either. A box that holds a store value
// (requireNumber) refuses a typed text with no number before its check:
// noNumber() instead of the check and the commit.
class PtnTextBox : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
    void setProgramText(const QString& text);
    // Takes the text as the user's Enter does: input check, then the commit
    // when the text differs from the last one taken.
    void takeInput() { finish(); }
    void requireNumber() { numberRequired_ = true; }

signals:
    void inputCheck();
    void commit();
    // A typed text with no number was refused; the handler shows the
    // store's value again (setProgramText) and tells the user.
    void noNumber();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void finish();
    QString taken_;
    bool numberRequired_ = false;
};

class frmZQ540_PTN : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTimerMs = 50;
    inline static const char* const kCaption = "Edit Pattern";
    inline static const char* const kMsgReceiving = "Pattern Data receiving...(from ZQ540)";
    inline static const char* const kMsgSending = "Pattern Data sending...(to ZQ540)";
    inline static const char* const kMsgReceiveComplete = "Pattern Data receive complete.";
    inline static const char* const kMsgSendComplete = "Pattern Data send complete.";
    // Transfer refusals (a transfer that could not start is never waited for).
    inline static const char* const kMsgPortClosed = "Port not open: nothing sent.";
    inline static const char* const kMsgNoMeter = "No meter selected: nothing sent.";
    inline static const char* const kMsgUploadPending = "Upload not complete: Download refused.";
    inline static const char* const kMsgUploadPendingSave = "Upload not complete: Save refused.";
    inline static const char* const kMsgUploadPendingSaveAs = "Upload not complete: Save As refused.";
    inline static const char* const kMsgUploadPendingOpen = "Upload not complete: Open refused.";
    inline static const char* const kMsgUploadPendingNew = "Upload not complete: New refused.";
    // The copy and delete dialog and the segment grid's dialog and delete
    // work from what the editor shows, which an upload is replacing.
    inline static const char* const kMsgUploadPendingPTN_M = "Upload not complete: Pattern Management refused.";
    inline static const char* const kMsgUploadPendingSegment = "Upload not complete: SEG Data refused.";
    inline static const char* const kMsgUploadPendingSegDelete = "Upload not complete: Delete SEG refused.";
    // The selected meter's DP-P and time units are not known yet (the port is
    // open and the meter has not been polled): nothing is loaded or scaled.
    inline static const char* const kMsgNoMeterValues = "No values of this meter yet.";
    // Pattern files.
    inline static const char* const kPatternFileFilter = "ZQ540 Pattern Data(*.ZQP)|*.ZQP";
    inline static const char* const kMsgFileOpenFail = "File Open fail.";
    inline static const char* const kMsgFileSaveFail = "File Save fail.";

    // Opens the segment dialog for segment n (1 .. count + 1) of the pattern
    // shown; the dialog re-arms tmrRefresh2 after changing the store.
    using SegmentDialogOpener = std::function<void(frmZQ540_PTN& editor, int segment)>;
    // Shows the pattern copy and delete dialog modally.
    using CopyDeleteOpener = std::function<void(frmZQ540_PTN& editor)>;

    // Runs the opening steps. `portOpen` answers whether the serial port is
    // open (the port test of the opening steps and of every transfer click).
    frmZQ540_PTN(mdlZQ540& m, Clock& clock, Dialogs& dialogs, std::function<bool()> portOpen,
                 QWidget* parent = nullptr);
    ~frmZQ540_PTN() override;

    void setSegmentDialogOpener(SegmentDialogOpener open) { openSegment_ = std::move(open); }
    void setCopyDeleteOpener(CopyDeleteOpener open) { openCopyDelete_ = std::move(open); }
    // Whether the closing steps ran (the dialog was closed).
    bool unloaded() const { return unloaded_; }

    // ---- window routines ------------------------------------------------------------
    void Form_Load();
    void Form_Unload();
    void btnClose_Click();
    void btnNew_Click();
    void btnPTN_M_Click();
    void btnUpload_Click();
    void btnDownload_Click();
    // Pattern files: Open, Save, Save As on the pair .ZQP / .ZQS.
    void btnOpen_Click();
    void btnSave_Click();
    void btnSaveAs_Click();
    void ClearPatternTables();
    void SetPatternDefaults();
    void txtPTN_InputCheck();
    void txtPTN_Commit();
    void LoadPatternToForm();

    // ---- fields ---------------------------------------------------------------------
    void txtWZ_Commit();
    void txtWTM_InputCheck(int index);
    void txtWTM_Commit();
    void txtREPEAT_InputCheck();
    void txtREPEAT_Commit();
    void txtSTSV_Commit();
    void txtENDSEG_InputCheck();
    void txtENDSEG_Commit();
    void txtENDTM_Validate(int index);
    void txtENDTM_Commit();
    void txtLINKPT_InputCheck();
    void txtLINKPT_Commit();
    void cmbTSMD_Click();
    void cmbSTMD_Click();
    void cmbENDMD_Click();

    // ---- segment grid -----------------------------------------------------------------
    void sprdSEG_Click(int col, int row);
    // (x, y) in sprdSEG's coordinates, where the menu pops up.
    void sprdSEG_RightClick(int col, int row, int x, int y);
    void mEditDel_Click();
    int clickedSegment() const { return clickedSegment_; }

    // ---- graph ------------------------------------------------------------------------
    void InitPatternChart();
    void DrawPatternChart();
    void chb3D_Click();

    // ---- timers -----------------------------------------------------------------------
    // The link gave up a step of the transfer: the message, and an upload's
    // wait for its completion ends (the store keeps what was read; Save and
    // Download stay refused as for any upload that has not completed).
    void TransferGivenUp(const QString& message, bool upload);
    Timer& tmrRefresh() { return *tmrRefresh_; }
    Timer& tmrRefresh2() { return *tmrRefresh2_; }
    Timer& tmrDispGraph() { return *tmrDispGraph_; }
    void tmrRefresh_Timer();
    void tmrRefresh2_Timer();
    void tmrDispGraph_Timer();

    // The pattern number shown (value of txtPTN, held to 1..30 for the store).
    int PatternShown() const;
    // An upload was started and has not ended yet (the store is half-filled).
    bool uploadPending() const { return uploadPending_; }
    // Whether an empty store cell is a value nobody read (shown empty): while
    // an upload has not completed, and after one stopped, until New or Open.
    bool EmptyIsUnread() const;
    // Showing an editor that was created hidden: when the port was opened
    // again or another meter was selected since it took the meter's units and
    // its time-signal list, they are taken again and the pattern shown is
    // loaded again, so that nothing is shown or scaled for another meter.
    void MeterContextCheck();
    // Whether the selected meter's DP-P and time units are known: the port is
    // closed (the editor works with what the monitor table holds), or the
    // meter's monitor row holds them.
    bool MeterUnitsKnown() const;
    // Commits the box being edited, if the focus is in one of the editor's
    // typed boxes; every action that reads the store runs this first.
    void CommitEditing();

    // The display table behind sprdSEG (column = segment, rows 1..19).
    CellTable SegmentDisplayTable{"SegmentDisplayTable", 99, 19};

    // ---- controls ---------------------------------------------------------------------
    PtnTextBox* txtPTN = nullptr;
    PtnTextBox* txtWZ = nullptr;
    std::array<PtnTextBox*, 2> txtWTM{};
    PtnTextBox* txtREPEAT = nullptr;
    QComboBox* cmbTSMD = nullptr;
    PtnTextBox* txtSTSV = nullptr;
    QComboBox* cmbSTMD = nullptr;
    PtnTextBox* txtENDSEG = nullptr;
    QComboBox* cmbENDMD = nullptr;
    std::array<PtnTextBox*, 2> txtENDTM{};
    PtnTextBox* txtLINKPT = nullptr;
    std::array<QLabel*, 2> lblTMU{};
    std::array<QLabel*, 2> lblENDTMU{};
    QLabel* lblMaxSEG = nullptr;
    QLabel* lblDP = nullptr;
    GridView* sprdSEG = nullptr;
    QMenu* mEdit = nullptr;
    QAction* mEditDel = nullptr;
    Chart* Chart1 = nullptr;
    QCheckBox* chb3D = nullptr;
    QPushButton* btnUpload = nullptr;
    QPushButton* btnDownload = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnSaveAs = nullptr;
    QPushButton* btnOpen = nullptr;
    QPushButton* btnNew = nullptr;
    QPushButton* btnPTN_M = nullptr;
    QPushButton* btnClose = nullptr;
    QLabel* lblFName = nullptr;
    QLabel* lblMsg = nullptr;
    Fillmeter* Fillmeter1 = nullptr;

    mdlZQ540& module() { return m_; }
    Dialogs& dialogs() { return dialogs_; }

public slots:
    // Every way the dialog closes (Close, Escape, the title bar) ends here:
    // the closing steps run once, then the dialog closes.
    void done(int result) override;

private:
    void buildUi();
    int optionCode() const;
    std::string monitorCell(int col) const;
    void showPatternFields(int p);
    void showSegmentGrid(int p, int n, int dp);
    // Writes a pattern field's store cell and shows the field from the store
    // again, so that the box shows what the store holds after a commit.
    void writeStore(int row, const std::string& text);
    // Shows the field(s) of one PatternTable row of pattern p from the store,
    // as the load does.
    void showPatternField(int p, int row);
    // A typed text with no number in the box of a store row: the box shows the
    // store's value again and a message names the field; the store is kept.
    void refuseNoNumber(int row, const char* field);
    void setBusy(bool busy);
    // False, with the message, while a load waits for the meter's units.
    bool gridShowsPattern();
    bool transferAllowed();
    void savePatternFiles(const QString& chosen);
    // Commits the box being edited; false (lblMsg = refusal) while an
    // upload has not completed.
    bool uploadComplete(const char* refusal);
    // The steps of New (also the closing steps' first part).
    void NewPattern();
    // Fillmeter1 at the start of a transfer: Value 0, Text "0%" (the value
    // read back and "%"), then Value 0 once more so that the bar draws the
    // text just set.
    void ResetProgress();
    // DP-P and unit captions from the monitor row into lblDP, lblTMU, lblENDTMU.
    void showMeterUnits();
    // lblDP and the captions show the meter's values (false until they were
    // known at an opening or a load).
    bool ensureUnitsShown();
    // A list box's edit part shows `text` (the stored choice).
    void setListText(QComboBox* box, const QString& text);
    bool eventFilter(QObject* watched, QEvent* event) override;

    mdlZQ540& m_;
    Dialogs& dialogs_;
    std::function<bool()> portOpen_;
    SegmentDialogOpener openSegment_;
    CopyDeleteOpener openCopyDelete_;
    std::unique_ptr<Timer> tmrRefresh_, tmrRefresh2_, tmrDispGraph_;
    int clickedSegment_ = 0;
    bool uploadPending_ = false;
    // The running upload was given up: nothing fills the store any more, so
    // Open and New may replace it; the rest stays refused until they do or an
    // upload completes.
    bool uploadStopped_ = false;
    // The bar shows where a given-up upload or download stopped: Open and New
    // start it again at 0%, as the next transfer's start does.
    bool barStopped_ = false;
    bool unitsShown_ = false;
    // A load waits for the meter's units: the grid still shows what it showed
    // before, which is not the pattern in the box.
    bool loadWaiting_ = false;
    // A pattern was loaded since the opening or New (the fields and the grid
    // show the store in the meter's units, not the defaults).
    bool patternLoaded_ = false;
    // The port session and the selected meter the units and the time-signal
    // list were taken for.
    std::uint32_t viewSession_ = 0;
    int viewAddr_ = 0;
    bool unloaded_ = false;
    int busyDepth_ = 0;
};

}  // namespace zq
