#include "frmZQ540_Multi_SV.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Clock.h"
#include "DialogParts.h"
#include "Dialogs.h"
#include "frmZQ540_MultiLogic.h"
#include "mdlZQ540.h"

namespace zq {

frmZQ540_Multi_SV::frmZQ540_Multi_SV(mdlZQ540& m, Clock& clock, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), m_(m), dialogs_(dialogs), tmrRefresh_(clock.createTimer()) {
    setWindowTitle(QStringLiteral("Target SV (FIX RUN)"));
    setModal(true);

    lblRow = new QLabel(this);
    lblRow->setObjectName(QStringLiteral("lblRow"));
    lblRow->hide();
    cmbSVNO = makeTypedBox(this);
    cmbSVNO->setObjectName(QStringLiteral("cmbSVNO"));
    makeOkCancelButtons(this, btnOK, btnCancel);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("SV No. Select"), this), 0, 0);
    grid->addWidget(cmbSVNO, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("SVNO"), this), 0, 2);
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
    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addLayout(makeButtonRow({btnOK, btnCancel}));

    // Wide enough for the whole title in a window frame.
    setMinimumWidth(fontMetrics().horizontalAdvance(windowTitle()) + 140);

    connect(btnOK, &QPushButton::clicked, this, [this] { btnOK_Click(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancel_Click(); });

    // Form_Load: the SV numbers to choose from, then the loader.
    for (const char* item : {"1", "2", "3", "4"}) cmbSVNO->addItem(QString::fromLatin1(item));
    tmrRefresh_->setInterval(kLoadMs);
    tmrRefresh_->setHandler([this] { tmrRefresh_Timer(); });
    tmrRefresh_->setEnabled(true);
}

frmZQ540_Multi_SV::~frmZQ540_Multi_SV() {
    tmrRefresh_->setEnabled(false);
    tmrRefresh_->setHandler(nullptr);
}

void frmZQ540_Multi_SV::tmrRefresh_Timer() {
    tmrRefresh_->setEnabled(false);
    const CellTable& mon = m_.MonitorTable;
    const int meter = MeterIndexOfRow(lblRow->text().toStdString(), mon);
    if (meter < 0) return;
    const SvDialogView v = LoadSvDialog(mon, meter + 1);
    showText(cmbSVNO, QString::fromStdString(v.svno));
    for (int i = 0; i < 4; ++i) {
        txtSV[i]->setText(QString::fromStdString(v.sv[static_cast<std::size_t>(i)]));
        lblUnitSV[i]->setText(QString::fromStdString(v.unit));
    }
    loaded_ = RowPolled(mon, meter + 1);
}

void frmZQ540_Multi_SV::btnOK_Click() {
    const CellTable& mon = m_.MonitorTable;
    const int meter = MeterIndexOfRow(lblRow->text().toStdString(), mon);
    // A meter never polled would get SV number 0 and zeros over its set values.
    if (meter < 0 || !loaded_) {
        dialogs_.messageBox(QString::fromUtf8(kNotPolledMessage));
        return;
    }
    std::array<std::string, 4> boxes;
    for (int i = 0; i < 4; ++i) boxes[static_cast<std::size_t>(i)] = txtSV[i]->text().toStdString();
    const SvDialogCommit c = CommitTargetSvs(cmbSVNO->currentText().toStdString(), boxes,
                                             mon.text(MonCol::DPP, meter + 1));
    showText(cmbSVNO, QString::fromStdString(c.svnoText));
    if (c.refusedBox >= 0) {
        dialogs_.messageBox(QString::fromUtf8(kInputSvMessage));
        txtSV[c.refusedBox]->setFocus();
        txtSV[c.refusedBox]->selectAll();
        return;
    }
    if (c.list.empty()) return;
    QueueMeterWrite(m_, c.list, meter, ReqWriteMeter);
    accept();
}

void frmZQ540_Multi_SV::btnCancel_Click() { reject(); }

}  // namespace zq
