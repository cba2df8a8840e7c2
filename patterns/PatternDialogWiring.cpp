/*
 * Gives the pattern editor its two dialog openers and gives those dialogs a narrow view of the
 * editor. The constructor registers callbacks with PatternForms; each builds its dialog on the
 * stack, passes it the shared editor access object and runs it through showModal_.
 */
#include "PatternDialogWiring.h"

#include <QLabel>

#include "Clock.h"
#include "PatternEditorAccess.h"
#include "PatternForms.h"
#include "frmZQ540_PTN.h"
#include "frmZQ540_PTN_M.h"
#include "frmZQ540_PTN_SEG.h"

namespace zq {

namespace {

// The editor through its single instance: every touch goes through PTN(), so
// an editor that is not open is created hidden.
class EditorThroughForms : public PatternEditorAccess {
public:
    explicit EditorThroughForms(PatternForms& forms) : forms_(forms) {}
    int ShownPattern() override { return forms_.PTN().PatternShown(); }
    // The mask keeps the index at 0 or 1, so a part of 2 reads caption 0.
    QString TimeUnitCaption(int part) override { return forms_.PTN().lblTMU[part & 1]->text(); }
    std::string SegmentGridText(int col, int row) override {
        return forms_.PTN().SegmentDisplayTable.text(col, row);
    }
    void ArmReload() override { forms_.PTN().tmrRefresh2().setEnabled(true); }
    bool MeterUnitsKnown() override { return forms_.PTN().MeterUnitsKnown(); }

private:
    PatternForms& forms_;
};

}  // namespace

PatternDialogWiring::PatternDialogWiring(PatternForms& forms, mdlZQ540& m, Clock& clock, Dialogs& dialogs,
                                         std::function<int(QDialog&)> showModal)
    : m_(m),
      clock_(clock),
      dialogs_(dialogs),
      showModal_(std::move(showModal)),
      editor_(std::make_unique<EditorThroughForms>(forms)) {
    // Both callbacks hold this, so the wiring has to live for as long as forms may call them.
    forms.setSegmentDialogOpener([this](frmZQ540_PTN& editor, int segment) { ShowSegment(segment, &editor); });
    forms.setCopyDeleteOpener([this](frmZQ540_PTN& editor) { ShowCopyDelete(&editor); });
}

PatternDialogWiring::~PatternDialogWiring() = default;

void PatternDialogWiring::ShowSegment(int segment, QWidget* parent) {
    frmZQ540_PTN_SEG dlg(m_, clock_, dialogs_, *editor_, parent);
    // The label carries the segment number into the dialog, so it is set before the dialog is
    // shown.
    dlg.lblSEG_NO->setText(QString::number(segment));
    // Has to block until the dialog closes, because dlg is destroyed when this method returns.
    showModal_(dlg);
}

void PatternDialogWiring::ShowCopyDelete(QWidget* parent) {
    frmZQ540_PTN_M dlg(m_, dialogs_, *editor_, parent);
    showModal_(dlg);
}

}  // namespace zq
