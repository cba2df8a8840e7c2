// The parameter setup's window instances and how they are reached.
//
// One object per program (tests build their own). It holds the single
// instance of the parameter map window and the openers of the group windows,
// and it is the link engine's ParameterWindowHook: every progress report,
// message and refresh the engine writes goes through ParameterForGroupRead(),
// which creates the window hidden and runs its opening steps when it does not
// exist (the form-instance rule), without queueing a second read.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "GroupDialogLogic.h"
#include "LinkHooks.h"
#include "ParamRegisters.h"

class QDialog;
class QWidget;

namespace zq {

class Clock;
class Dialogs;
class mdlZQ540;
class frmZQ540_Parameter;

// Arguments a picker takes from its opener (the map's click): for the alarm
// type picker the alarm index (0..3, as text) and the current code text; for
// the input type picker the current raw code of register 610.
// `gen` is the module's gParamGen when the opener took the current value
// (unset: when the picker is made); a picker whose value was taken under
// another count than the current one holds a value no longer read.
struct GroupOpenArgs {
    std::string arg1;
    std::string arg2;
    std::optional<std::uint32_t> gen;
};

class ParameterForms : public ParameterWindowHook {
public:
    ParameterForms(mdlZQ540& m, Clock& clock, Dialogs& dialogs);
    ~ParameterForms() override;
    ParameterForms(const ParameterForms&) = delete;
    ParameterForms& operator=(const ParameterForms&) = delete;

    mdlZQ540& module() { return m_; }
    Clock& clock() { return clock_; }
    Dialogs& dialogs() { return dialogs_; }

    // ---- what the main window gives ------------------------------------------------
    // The caption of the main window's meter label (lblMC_No).
    void setMeterLabelSource(std::function<QString()> source) { meterLabel_ = std::move(source); }
    QString mainMeterLabel() const { return meterLabel_ ? meterLabel_() : QString(); }
    // The window the parameter window stands over (parent of its instance).
    void setOwner(QWidget* owner) { owner_ = owner; }
    QWidget* owner() const { return owner_; }

    // ---- the parameter window: one instance ------------------------------------------
    // The instance; when there is none it is created hidden and its opening
    // steps (Form_Load) run, which queue a fresh group read.
    frmZQ540_Parameter& Parameter();
    // The same for the engine's reports of a group read: a window made by
    // one runs its opening steps without queueing another read, since the
    // read that reports is under way (a fresh one would read group 1 again
    // before groups 2..7).
    frmZQ540_Parameter& ParameterForGroupRead();
    // The instance when it exists, without creating it.
    frmZQ540_Parameter* ParameterIfExists() const { return param_.get(); }
    // The main window's "Parameter Setup": shows the window modally after
    // its opening steps (also for an instance that exists hidden: the label
    // names the selected meter and its groups are read afresh) and destroys
    // it when it closes.
    void ShowParameter();

    // ---- group windows ------------------------------------------------------------------
    // How a window that a map click names is opened (modally, over `parent`).
    using GroupOpener = std::function<void(QWidget* parent, const GroupOpenArgs& args)>;
    void setGroupOpener(GroupWindow w, GroupOpener open);
    bool hasGroupOpener(GroupWindow w) const { return openers_.count(w) != 0; }
    // Opens it; a window without an opener is not opened.
    void OpenGroup(GroupWindow w, QWidget* parent, const GroupOpenArgs& args = {});

    // How modal windows run: QDialog::exec() unless tests replace it (they
    // get the window, set its fields, press its buttons, and return).
    using ModalRunner = std::function<int(QDialog&)>;
    void setModalRunner(ModalRunner run) { modal_ = std::move(run); }
    int RunModal(QDialog& dialog);

    // ---- after every display refresh -------------------------------------------------
    // Called at the end of every display refresh of the map (the input
    // dialog's reload timer is armed here).
    void addRefreshListener(std::function<void()> listener) { refreshListeners_.push_back(std::move(listener)); }
    void notifyRefreshed();

    // ---- refusing what was not read ------------------------------------------------------
    // The one text every group dialog and picker refuses a write with when
    // what it would write was not read from the selected meter in this port
    // session: "have not been read", or "are being read; open this window
    // again ..." while the link engine reads that meter's groups.
    std::string NotReadRefusal() const;

    // ---- the frame's write ----------------------------------------------------------------
    // OK's steps after the lists are built: progress bar 0 and "0%", the
    // message "Parameter receiving...(from ZQ540)", the write lists and the
    // request code.
    void StartWrite(const WriteLists& lists);

    // ---- ParameterWindowHook: what the link engine writes ------------------------------
    void SetProgress(const std::string& text, int value) override;  // Fillmeter1.Text, .Value
    void SetMessage(const std::string& text) override;              // lblMsg
    void EnableRefresh() override;                                  // tmrRefresh armed
    // The map (when it exists) names the meter being read; another meter's
    // values leave its display at once.
    void GroupReadStarting(int address, bool emptied) override;
    // A read or write given up: the message (when the window exists); the
    // display keeps the values last read.
    void RequestGivenUp(const GivenUpRequest& g) override;

    // Run when the object goes (the program's wiring unhooks the engine here).
    void setOnDestroy(std::function<void()> f) { onDestroy_ = std::move(f); }

private:
    frmZQ540_Parameter& instance(bool queueRead);

    mdlZQ540& m_;
    Clock& clock_;
    Dialogs& dialogs_;
    std::function<QString()> meterLabel_;
    QWidget* owner_ = nullptr;
    std::unique_ptr<frmZQ540_Parameter> param_;
    std::map<GroupWindow, GroupOpener> openers_;
    ModalRunner modal_;
    std::vector<std::function<void()>> refreshListeners_;
    std::function<void()> onDestroy_;
};

// The parameter window's message for a given-up read or write, naming the
// meter, what was asked (the registers of a write; which list of a PID
// change was not taken) and why, short enough for the message line.
std::string ParameterGivenUpMessage(const GivenUpRequest& g);

// Installs the openers of every group window built so far (in
// GroupWindows.cpp); ParameterForms' constructor calls it.
void InstallGroupWindows(ParameterForms& forms);

}  // namespace zq
