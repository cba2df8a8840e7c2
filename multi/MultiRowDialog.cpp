#include "MultiRowDialog.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "Clock.h"
#include "DialogParts.h"
#include "Dialogs.h"
#include "frmZQ540_MultiLogic.h"
#include "mdlZQ540.h"

namespace zq {

MultiRowDialog::MultiRowDialog(mdlZQ540& m, Clock& clock, Dialogs& dialogs, const QString& title,
                               QWidget* parent)
    : QDialog(parent), m_(m), dialogs_(dialogs), tmrRefresh_(clock.createTimer()) {
    setWindowTitle(title);
    setModal(true);
    lblRow = new QLabel(this);
    lblRow->setObjectName(QStringLiteral("lblRow"));
    lblRow->hide();
    tmrRefresh_->setInterval(kLoadMs);
    tmrRefresh_->setEnabled(false);
}

MultiRowDialog::~MultiRowDialog() {
    tmrRefresh_->setEnabled(false);
    tmrRefresh_->setHandler(nullptr);
}

void MultiRowDialog::finishForm(QLayout* fields) {
    // Made after the fields, so that the keyboard starts in the first field
    // and Tab reaches the buttons last.
    makeOkCancelButtons(this, btnOK, btnCancel);
    auto* top = new QVBoxLayout(this);
    top->addLayout(fields);
    top->addLayout(makeButtonRow({btnOK, btnCancel}));
    // Wide enough for the whole title in a window frame.
    setMinimumWidth(fontMetrics().horizontalAdvance(windowTitle()) + 140);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOK_Click(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancel_Click(); });
    // The row is not there yet: the loader reads it.
    tmrRefresh_->setHandler([this] { tmrRefresh_Timer(); });
    tmrRefresh_->setEnabled(true);
}

void MultiRowDialog::tmrRefresh_Timer() {
    tmrRefresh_->setEnabled(false);
    const CellTable& mon = m_.MonitorTable;
    const int meter = MeterIndexOfRow(lblRow->text().toStdString(), mon);
    if (meter < 0) return;
    // A row with nothing read leaves the boxes empty.
    loaded_ = RowRead(m_, meter + 1);
    if (loaded_) LoadRow(meter + 1);
}

int MultiRowDialog::MeterForOk() {
    const int meter = MeterIndexOfRow(lblRow->text().toStdString(), m_.MonitorTable);
    // A meter whose values were not read (never polled, or dropped by the
    // scan) has no values to show: OK would write numbers the user has not
    // seen from it.
    if (meter < 0 || !loaded_) {
        dialogs_.messageBox(QString::fromUtf8(kNotReadMessage));
        return -1;
    }
    return meter;
}

void MultiRowDialog::btnCancel_Click() { reject(); }

}  // namespace zq
