/*
 * Keeps one pattern editor behind a QPointer, so every method can tell whether it still exists.
 * Progress and message texts reach it through PTN() and may therefore build a hidden one, while
 * opener changes and given-up transfers touch only an existing one.
 */
#include "PatternForms.h"

#include <QLabel>

#include "Fillmeter.h"
#include "PatternEditorLogic.h"
#include "mdlZQ540.h"

namespace zq {

PatternForms::PatternForms(mdlZQ540& m, Clock& clock, Dialogs& dialogs, std::function<bool()> portOpen,
                           QWidget* owner)
    : m_(m), clock_(clock), dialogs_(dialogs), portOpen_(std::move(portOpen)), owner_(owner) {}

// The QPointer is null if Qt already destroyed the editor with its parent, so the delete cannot
// run twice.
PatternForms::~PatternForms() { delete editor_.data(); }

frmZQ540_PTN& PatternForms::PTN() {
    if (!editor_) {
        editor_ = new frmZQ540_PTN(m_, clock_, dialogs_, portOpen_, owner_);
        editor_->setSegmentDialogOpener(openSegment_);
        editor_->setCopyDeleteOpener(openCopyDelete_);
    }
    return *editor_;
}

void PatternForms::ShowPTN(const std::function<int(QDialog&)>& showModal) {
    const bool createdBefore = editor_ != nullptr;
    frmZQ540_PTN& editor = PTN();
    // Only an editor that existed before this call is checked; a new one was just constructed.
    if (createdBefore) editor.MeterContextCheck();
    if (showModal) {
        showModal(editor);
    } else {
        editor.exec();
    }
    // Tested again because the editor may be destroyed during the modal loop; one not unloaded is
    // kept.
    if (editor_ && editor_->unloaded()) delete editor_.data();
}

void PatternForms::setSegmentDialogOpener(frmZQ540_PTN::SegmentDialogOpener open) {
    openSegment_ = std::move(open);
    if (editor_) editor_->setSegmentDialogOpener(openSegment_);
}

void PatternForms::setCopyDeleteOpener(frmZQ540_PTN::CopyDeleteOpener open) {
    openCopyDelete_ = std::move(open);
    if (editor_) editor_->setCopyDeleteOpener(openCopyDelete_);
}

void PatternForms::SetProgress(const std::string& text, int value) {
    frmZQ540_PTN& e = PTN();
    e.Fillmeter1->setText(QString::fromStdString(text));
    e.Fillmeter1->setValue(value);
}

void PatternForms::SetMessage(const std::string& text) { PTN().lblMsg->setText(QString::fromStdString(text)); }

void PatternForms::RequestGivenUp(const GivenUpRequest& g) {
    if (!editor_) return;
    // The flag is true for codes from ReqPtnUpCounts to ReqPtnUpReadSegment, both included.
    editor_->TransferGivenUp(QString::fromStdString(PatternGivenUpMessage(g)),
                             g.code >= ReqPtnUpCounts && g.code <= ReqPtnUpReadSegment);
}

}  // namespace zq
