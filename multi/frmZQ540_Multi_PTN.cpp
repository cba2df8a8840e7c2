/*
 * Lets the user edit one meter's start pattern and queues it as a write. The base class runs
 * LoadRow once after opening and lays out the buttons, while btnOK_Click leaves the checking to
 * CommitStartPattern and closes the dialog only after queueing.
 */
#include "frmZQ540_Multi_PTN.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "Dialogs.h"
#include "frmZQ540_MultiLogic.h"
#include "mdlZQ540.h"

namespace zq {

frmZQ540_Multi_PTN::frmZQ540_Multi_PTN(mdlZQ540& m, Clock& clock, Dialogs& dialogs, QWidget* parent)
    : MultiRowDialog(m, clock, dialogs, QStringLiteral("Start Pattern (Program RUN)"), parent) {
    txtPTN = new QLineEdit(this);
    txtPTN->setObjectName(QStringLiteral("txtPTN"));
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Pattern Number"), this), 0, 0);
    grid->addWidget(txtPTN, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("CMPT"), this), 0, 2);
    finishForm(grid);
}

void frmZQ540_Multi_PTN::LoadRow(int row) {
    txtPTN->setText(QString::fromStdString(m_.MonitorTable.text(MonCol::CMPT, row)));
}

void frmZQ540_Multi_PTN::btnOK_Click() {
    const int meter = MeterForOk();
    if (meter < 0) return;
    const PtnDialogCommit c = CommitStartPattern(txtPTN->text().toStdString());
    // The checked text goes back into the box before any refusal, so the user sees the value that
    // was judged.
    txtPTN->setText(QString::fromStdString(c.boxText));
    if (!c.message.empty()) {
        dialogs_.messageBox(QString::fromStdString(c.message));
        txtPTN->setFocus();
        txtPTN->selectAll();
        return;
    }
    if (!c.write) return;
    // The meter index is the one MeterForOk derived from lblRow.
    QueueMeterWrite(m_, {*c.write}, meter, ReqWriteMeter);
    accept();
}

}  // namespace zq
