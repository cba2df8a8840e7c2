/*
 * Edits the SV number and four set values of one meter and queues them as a single write list. The
 * base class calls LoadRow once after opening to fill the boxes; OK passes their texts to
 * CommitTargetSvs, which returns either the full list or the first box it refuses. A refusal keeps
 * the dialog open.
 */
#include "frmZQ540_Multi_SV.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "DialogParts.h"
#include "Dialogs.h"
#include "frmZQ540_MultiLogic.h"
#include "mdlZQ540.h"

namespace zq {

frmZQ540_Multi_SV::frmZQ540_Multi_SV(mdlZQ540& m, Clock& clock, Dialogs& dialogs, QWidget* parent)
    : MultiRowDialog(m, clock, dialogs, QStringLiteral("Target SV (FIX RUN)"), parent) {
    cmbSVNO = makeTypedBox(this);
    cmbSVNO->setObjectName(QStringLiteral("cmbSVNO"));
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("SV No. Select"), this), 0, 0);
    grid->addWidget(cmbSVNO, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("SVNO"), this), 0, 2);
    // Box i stands for SV i + 1, and its objects are named from 0. The unit label is provisional
    // until LoadRow writes the meter's own unit.
    for (int i = 0; i < 4; ++i) {
        txtSV[i] = new QLineEdit(this);
        txtSV[i]->setObjectName(QStringLiteral("txtSV_%1").arg(i));
        lblUnitSV[i] = new QLabel(QStringLiteral("°C"), this);
        lblUnitSV[i]->setObjectName(QStringLiteral("lblUnitSV_%1").arg(i));
        grid->addWidget(new QLabel(QStringLiteral("Set Value %1").arg(i + 1), this), i + 1, 0);
        grid->addWidget(txtSV[i], i + 1, 1);
        grid->addWidget(new QLabel(QStringLiteral("SV%1").arg(i + 1), this), i + 1, 2);
        grid->addWidget(lblUnitSV[i], i + 1, 3);
    }
    // Form_Load: the SV numbers to choose from, then the loader.
    for (const char* item : {"1", "2", "3", "4"}) cmbSVNO->addItem(QString::fromLatin1(item));
    // Empty until the loader shows the meter's SV number: the first item
    // would read as one nobody read.
    cmbSVNO->setCurrentIndex(-1);
    finishForm(grid);
}

// The unit is one per meter, so all four labels get the same text.
void frmZQ540_Multi_SV::LoadRow(int row) {
    const SvDialogView v = LoadSvDialog(m_.MonitorTable, row);
    showText(cmbSVNO, QString::fromStdString(v.svno));
    for (int i = 0; i < 4; ++i) {
        txtSV[i]->setText(QString::fromStdString(v.sv[static_cast<std::size_t>(i)]));
        lblUnitSV[i]->setText(QString::fromStdString(v.unit));
    }
}

void frmZQ540_Multi_SV::btnOK_Click() {
    const int meter = MeterForOk();
    if (meter < 0) return;
    std::array<std::string, 4> boxes;
    for (int i = 0; i < 4; ++i) boxes[static_cast<std::size_t>(i)] = txtSV[i]->text().toStdString();
    // The decimal point is read from the table at the moment of OK, not kept from loading. The
    // table counts rows from 1, hence meter + 1.
    const SvDialogCommit c = CommitTargetSvs(cmbSVNO->currentText().toStdString(), boxes,
                                             m_.MonitorTable.text(MonCol::DPP, meter + 1));
    showText(cmbSVNO, QString::fromStdString(c.svnoText));
    if (c.refusedBox >= 0) {
        // Nothing is written; the refused box gets the focus, its text kept.
        dialogs_.messageBox(QString::fromStdString(c.message));
        // kSvNoBox is 4, one past the end of txtSV, so it has to be sorted out before refusedBox
        // is used as an index.
        if (c.refusedBox == kSvNoBox) {
            cmbSVNO->setFocus();
        } else {
            txtSV[c.refusedBox]->setFocus();
            txtSV[c.refusedBox]->selectAll();
        }
        return;
    }
    if (c.list.empty()) return;
    // All five entries go out under one request, so the SV number and its set values are not split
    // over separate writes.
    QueueMeterWrite(m_, c.list, meter, ReqWriteMeter);
    accept();
}

}  // namespace zq
