/*
 * Edits the chart title with a live preview. The constructor loads the main chart's title into the
 * box and the preview, and from then on a text change goes to the preview alone; the main chart
 * and the scale table change only in btnOK_Click.
 */
#include "frmPL_GHeader.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "CellTable.h"
#include "Chart.h"
#include "PlottaDialogParts.h"
#include "PlottaSettingsWriters.h"

namespace zq {

frmPL_GHeader::frmPL_GHeader(CellTable& sprdHSM, ChartModel& mainChart, QWidget* parent)
    : QDialog(parent), hsm_(sprdHSM), main_(mainChart) {
    setWindowTitle(QStringLiteral("Graph Title Setup"));
    setModal(true);

    txtHeader = new QLineEdit(this);
    txtHeader->setObjectName(QStringLiteral("txtHeader"));
    txtHeader->setAlignment(Qt::AlignCenter);
    chtPreview = makePreviewChart("chtPreview", this);

    auto* top = new QVBoxLayout(this);
    top->addWidget(txtHeader);
    top->addWidget(chtPreview, 1);
    top->addLayout(makeOkCancelRow(this, btnOK, btnCancel));
    resize(440, 320);

    txtHeader->setText(QString::fromStdString(main_.title()));
    // The signal is connected further down, so the preview needs its first title set by hand.
    chtPreview->setTitle(main_.title());

    connect(txtHeader, &QLineEdit::textChanged, this,
            [this](const QString& text) { chtPreview->setTitle(text.toStdString()); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOK_Click(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancel_Click(); });
}

void frmPL_GHeader::btnOK_Click() {
    const std::string text = txtHeader->text().toStdString();
    hsm_.setText(kHsmTitle, 1, text);
    // Saving comes after the cell is set, since the file is written from the table.
    SaveHsmFile(hsm_);
    main_.setTitle(text);
    accept();
}

void frmPL_GHeader::btnCancel_Click() { reject(); }

}  // namespace zq
