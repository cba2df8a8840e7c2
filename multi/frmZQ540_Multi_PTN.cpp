#include "frmZQ540_Multi_PTN.h"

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

frmZQ540_Multi_PTN::frmZQ540_Multi_PTN(mdlZQ540& m, Clock& clock, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), m_(m), dialogs_(dialogs), tmrRefresh_(clock.createTimer()) {
    setWindowTitle(QStringLiteral("Start Pattern (Program RUN)"));
    setModal(true);

    lblRow = new QLabel(this);
    lblRow->setObjectName(QStringLiteral("lblRow"));
    lblRow->hide();
    txtPTN = new QLineEdit(this);
    txtPTN->setObjectName(QStringLiteral("txtPTN"));
    makeOkCancelButtons(this, btnOK, btnCancel);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Pattern Number"), this), 0, 0);
    grid->addWidget(txtPTN, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("CMPT"), this), 0, 2);
    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addLayout(makeButtonRow({btnOK, btnCancel}));

    // Wide enough for the whole title in a window frame.
    setMinimumWidth(fontMetrics().horizontalAdvance(windowTitle()) + 140);

    connect(btnOK, &QPushButton::clicked, this, [this] { btnOK_Click(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancel_Click(); });

    // Form_Load: the row is not there yet; the loader reads it.
    tmrRefresh_->setInterval(kLoadMs);
    tmrRefresh_->setHandler([this] { tmrRefresh_Timer(); });
    tmrRefresh_->setEnabled(true);
}

frmZQ540_Multi_PTN::~frmZQ540_Multi_PTN() {
    tmrRefresh_->setEnabled(false);
    tmrRefresh_->setHandler(nullptr);
}

void frmZQ540_Multi_PTN::tmrRefresh_Timer() {
    tmrRefresh_->setEnabled(false);
    const CellTable& mon = m_.MonitorTable;
    const int meter = MeterIndexOfRow(lblRow->text().toStdString(), mon);
    if (meter < 0) return;
    txtPTN->setText(QString::fromStdString(mon.text(MonCol::CMPT, meter + 1)));
    loaded_ = RowPolled(mon, meter + 1);
}

void frmZQ540_Multi_PTN::btnOK_Click() {
    const int meter = MeterIndexOfRow(lblRow->text().toStdString(), m_.MonitorTable);
    // A meter never polled has no start pattern to show: OK would write a
    // number the user has not seen.
    if (meter < 0 || !loaded_) {
        dialogs_.messageBox(QString::fromUtf8(kNotPolledMessage));
        return;
    }
    const PtnDialogCommit c = CommitStartPattern(txtPTN->text().toStdString());
    txtPTN->setText(QString::fromStdString(c.boxText));
    if (!c.write) return;
    QueueMeterWrite(m_, {*c.write}, meter, ReqWriteMeter);
    accept();
}

void frmZQ540_Multi_PTN::btnCancel_Click() { reject(); }

}  // namespace zq
