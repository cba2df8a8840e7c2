// The handlers of the settings dialogs and the exports.
#include "frmPL_Main.h"

#include <QLabel>

#include "ShownExportRows.h"
#include "ViewerExportCommands.h"
#include "frmPL_DispEnable.h"
#include "frmPL_GHeader.h"
#include "frmPL_LineColor.h"
#include "frmPL_XAngle.h"
#include "frmPL_YResolve.h"
#include "frmPL_YScale.h"

namespace zq {

namespace {

// The export commands' wait message on lblMSG, which otherwise says that a
// file is loading: the text is put back when the message is hidden.
ExportContext exportContext(frmPL_Main& w, QString& savedText) {
    // The callback holds w and savedText by reference, so both must outlive the returned context.
    // A non-empty text first stores what the label shows now and then replaces it. An empty text
    // hides the label and puts the stored text back, so a shown message has to be ended with an
    // empty one before the next begins.
    return ExportContext{w.dialogs(), [&w, &savedText](const QString& text) {
                             if (text.isEmpty()) {
                                 w.lblMSG->hide();
                                 w.lblMSG->setText(savedText);
                                 return;
                             }
                             savedText = w.lblMSG->text();
                             w.lblMSG->setText(text);
                             // The label must take its new size before the move below, because the
                             // centring is computed from its width and height.
                             w.lblMSG->adjustSize();
                             QWidget* area = w.lblMSG->parentWidget();
                             w.lblMSG->move((area->width() - w.lblMSG->width()) / 2,
                                            (area->height() - w.lblMSG->height()) / 2);
                             w.lblMSG->show();
                             w.lblMSG->raise();
                             w.lblMSG->repaint();  // the export holds the thread
                         }};
}

}  // namespace

void frmPL_Main::mFileSaveText_Click() {
    // Declared before ctx and kept on this frame, because the callback inside ctx writes the
    // label's old text into it during the export.
    QString saved;
    auto ctx = exportContext(*this, saved);
    SaveToText(ctx, statusPanel(1), ShownExportRows(m_));
}

void frmPL_Main::mFileSaveExcel_Click() {
    QString saved;
    auto ctx = exportContext(*this, saved);
    SaveToExcel(ctx, statusPanel(1), ShownExportRows(m_));
}

void frmPL_Main::mFileSaveGraph_Click() {
    QString saved;
    auto ctx = exportContext(*this, saved);
    SaveGraph(ctx, *Chart1);
}

void frmPL_Main::mGraphEnable_Click() {
    // The dialog lives on this frame, so it is destroyed as soon as ShowModal returns.
    frmPL_DispEnable dlg(m_.sprdDisp, *Chart1, this);
    ShowModal(dlg);
}

void frmPL_Main::mGraphLineColor_Click() {
    frmPL_LineColor dlg(m_.sprdColor, *Chart1, dialogs(), this);
    ShowModal(dlg);
}

void frmPL_Main::mGraphXLabelAngle_Click() {
    frmPL_XAngle dlg(m_.gXLabelAngle, *Chart1, this);
    ShowModal(dlg);
}

void frmPL_Main::mGraphYScale_Click() {
    // Works on the same m_.sprdHSM table as mGraphTitle_Click.
    frmPL_YScale dlg(m_.sprdHSM, *Chart1, dialogs(), this);
    ShowModal(dlg);
}

void frmPL_Main::mGraphYResolve_Click() {
    frmPL_YResolve dlg(m_.gYDecimals, *Chart1, this);
    ShowModal(dlg);
}

void frmPL_Main::mGraphTitle_Click() {
    frmPL_GHeader dlg(m_.sprdHSM, *Chart1, this);
    ShowModal(dlg);
}

}  // namespace zq
