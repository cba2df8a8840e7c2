/*
 * Lets the user try an X label angle on a preview chart before taking it over. The box is the
 * source of the angle: each text change sends it through BoxAngle to the preview, and OK reads it
 * the same way for the viewer's value, the main chart and the settings file. Cancel leaves those
 * three as they were.
 */
#include "frmPL_XAngle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Chart.h"
#include "Numbers.h"
#include "PlottaDialogParts.h"
#include "PlottaSettingsWriters.h"

namespace zq {

frmPL_XAngle::frmPL_XAngle(int& xLabelAngle, ChartModel& mainChart, QWidget* parent)
    : QDialog(parent), angle_(xLabelAngle), main_(mainChart) {
    setWindowTitle(QStringLiteral("X Label Angle"));
    setModal(true);

    chtPreview = makePreviewChart("chtPreview", this);
    txtAngle = makeNumberBox("txtAngle", 0, 3, this);
    txtAngle->setFixedWidth(70);
    auto* lblAngle = new QLabel(QStringLiteral("Angle"), this);
    lblAngle->setBuddy(txtAngle);

    auto* row = new QHBoxLayout;
    row->addWidget(lblAngle);
    row->addWidget(txtAngle);
    row->addStretch(1);
    auto* top = new QVBoxLayout(this);
    top->addWidget(chtPreview, 1);
    top->addLayout(row);
    top->addLayout(makeOkCancelRow(this, btnOK, btnCancel));
    resize(440, 340);

    txtAngle->setText(QString::number(angle_));
    // Called by hand because textChanged is connected only below.
    txtAngle_Validate();

    connect(txtAngle, &QLineEdit::textChanged, this, [this] { txtAngle_Validate(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOK_Click(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancel_Click(); });
}

int frmPL_XAngle::BoxAngle() const {
    // A tie goes to the even number: 12.5 gives 12, 13.5 gives 14.
    return static_cast<int>(roundHalfEven(readNumber(txtAngle->text())));
}

void frmPL_XAngle::txtAngle_Validate() { chtPreview->setXLabelAngle(BoxAngle()); }

void frmPL_XAngle::btnOK_Click() {
    angle_ = BoxAngle();
    main_.setXLabelAngle(angle_);
    SaveXAngleFile(angle_);
    accept();
}

void frmPL_XAngle::btnCancel_Click() { reject(); }

}  // namespace zq
