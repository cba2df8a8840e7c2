// The pattern editor's single instance. Whoever touches the editor goes
// through PTN(): when it is not open it is created hidden, and its opening
// steps run then (defaults into the store, port test at that moment). ShowPTN
// shows it modally, in whatever state it is; once closed (its closing steps
// ran) the instance is destroyed and the next touch creates a fresh one.
//
// It is also the link engine's pattern-editor hook: the transfer's progress
// and completion texts go to the editor's Fillmeter1 and lblMsg, creating it
// hidden when needed.
#pragma once

#include <functional>
#include <string>

#include <QPointer>

#include "LinkHooks.h"
#include "frmZQ540_PTN.h"

class QDialog;
class QWidget;

namespace zq {

class Clock;
class Dialogs;
class mdlZQ540;

class PatternForms : public PatternEditorHook {
public:
    // `portOpen` answers whether the serial port is open; `owner` is the
    // editor's parent window (may be null).
    PatternForms(mdlZQ540& m, Clock& clock, Dialogs& dialogs, std::function<bool()> portOpen,
                 QWidget* owner = nullptr);
    ~PatternForms() override;
    PatternForms(const PatternForms&) = delete;
    PatternForms& operator=(const PatternForms&) = delete;

    // The editor; created hidden (opening steps run) when there is none.
    frmZQ540_PTN& PTN();
    // The editor when it exists, else null; creates nothing.
    frmZQ540_PTN* PTNIfLoaded() const { return editor_.data(); }
    // Shows the editor modally with `showModal` (the main window's ShowModal)
    // and destroys it once it has closed.
    void ShowPTN(const std::function<int(QDialog&)>& showModal);

    // What the editor's segment grid click and its "Pattern Management"
    // button open; applied to the current and every later instance.
    void setSegmentDialogOpener(frmZQ540_PTN::SegmentDialogOpener open);
    void setCopyDeleteOpener(frmZQ540_PTN::CopyDeleteOpener open);

    // ---- PatternEditorHook --------------------------------------------------------
    void SetProgress(const std::string& text, int value) override;  // Fillmeter1 Text, then Value
    void SetMessage(const std::string& text) override;               // lblMsg
    // A transfer step given up: told in the editor when it is there (a
    // closed editor ended the transfer itself).
    void RequestGivenUp(const GivenUpRequest& g) override;

private:
    mdlZQ540& m_;
    Clock& clock_;
    Dialogs& dialogs_;
    std::function<bool()> portOpen_;
    QWidget* owner_;
    frmZQ540_PTN::SegmentDialogOpener openSegment_;
    frmZQ540_PTN::CopyDeleteOpener openCopyDelete_;
    QPointer<frmZQ540_PTN> editor_;
};

}  // namespace zq
