#include "frmPL_YScale.h"

#include <cmath>

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "CellTable.h"
#include "Chart.h"
#include "Dialogs.h"
#include "Numbers.h"
#include "PlottaDialogParts.h"
#include "PlottaSettingsWriters.h"
#include "ViewerSettings.h"

namespace zq {

namespace {

QString boxText(double v) { return QString::fromStdString(formatFixed(v, 1)); }

}  // namespace

frmPL_YScale::frmPL_YScale(CellTable& sprdHSM, ChartModel& mainChart, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), hsm_(sprdHSM), main_(mainChart), dialogs_(dialogs) {
    setWindowTitle(QStringLiteral("Y-axis Scale"));
    setModal(true);

    txtY1Max = makeNumberBox("txtY1Max", 1, 0, this);
    txtY1Min = makeNumberBox("txtY1Min", 1, 0, this);
    txtY2Max = makeNumberBox("txtY2Max", 1, 0, this);
    txtY2Min = makeNumberBox("txtY2Min", 1, 0, this);
    chtPreview = makePreviewChart("chtPreview", this);
    for (QLineEdit* box : {txtY1Max, txtY1Min, txtY2Max, txtY2Min}) box->setFixedWidth(80);

    auto* grid = new QGridLayout;
    auto* lblY1 = new QLabel(QStringLiteral("PV / SV"), this);
    auto* lblY2 = new QLabel(QStringLiteral("MV"), this);
    lblY2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(lblY1, 0, 0);
    grid->addWidget(lblY2, 0, 2);
    grid->addWidget(txtY1Max, 1, 0, Qt::AlignTop);
    grid->addWidget(txtY1Min, 2, 0, Qt::AlignBottom);
    grid->addWidget(chtPreview, 1, 1, 2, 1);
    grid->addWidget(txtY2Max, 1, 2, Qt::AlignTop);
    grid->addWidget(txtY2Min, 2, 2, Qt::AlignBottom);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);
    grid->setRowStretch(2, 1);

    auto* top = new QVBoxLayout(this);
    top->addLayout(grid, 1);
    top->addLayout(makeOkCancelRow(this, btnOK, btnCancel));
    resize(520, 340);

    // Each box opens on the main chart's limit; the preview takes the same.
    txtY1Max->setText(boxText(main_.axisMax(ChartAxis::Y)));
    txtY1Min->setText(boxText(main_.axisMin(ChartAxis::Y)));
    txtY2Max->setText(boxText(main_.axisMax(ChartAxis::Y2)));
    txtY2Min->setText(boxText(main_.axisMin(ChartAxis::Y2)));
    // The preview's lines lie inside the opening limits, so that moving a
    // limit shows what it does to them.
    const double y1Lo = main_.axisMin(ChartAxis::Y), y1Hi = main_.axisMax(ChartAxis::Y);
    const double y2Lo = main_.axisMin(ChartAxis::Y2), y2Hi = main_.axisMax(ChartAxis::Y2);
    const int n = chtPreview->pointCount();
    chtPreview->openData(ChartData::Values, 3, n);
    for (int i = 0; i < n; ++i) {
        chtPreview->setValue(0, i, y1Lo + (y1Hi - y1Lo) * (0.5 + 0.3 * std::sin(i * 0.6)));
        chtPreview->setValue(1, i, y1Lo + (y1Hi - y1Lo) * (0.5 + 0.25 * std::sin(i * 0.6 - 0.4)));
        chtPreview->setValue(2, i, y2Lo + (y2Hi - y2Lo) * (0.5 + 0.3 * std::cos(i * 0.5)));
    }
    chtPreview->closeData(ChartData::Values);
    chtPreview->setAxisDecimals(ChartAxis::Y, main_.axisDecimals(ChartAxis::Y));
    chtPreview->setAxisDecimals(ChartAxis::Y2, main_.axisDecimals(ChartAxis::Y2));
    ApplyPreview();

    for (QLineEdit* box : {txtY1Max, txtY1Min, txtY2Max, txtY2Min})
        connect(box, &QLineEdit::editingFinished, this, [this] { ApplyPreview(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOK_Click(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancel_Click(); });
}

// The axes as the main chart would draw the typed pairs: equal limits
// widened to minimum + 1. A pair that OK refuses (a box without a number, a
// maximum below its minimum) is no limit: its axis is left as it was drawn,
// at the last pair OK would take, so the preview never shows a range that
// OK then refuses.
void frmPL_YScale::applyScales(ChartModel& chart) const {
    const struct {
        ChartAxis axis;
        QLineEdit* min;
        QLineEdit* max;
    } pairs[] = {{ChartAxis::Y, txtY1Min, txtY1Max}, {ChartAxis::Y2, txtY2Min, txtY2Max}};
    for (const auto& p : pairs) {
        const std::string lo = p.min->text().toStdString(), hi = p.max->text().toStdString();
        if (CheckScalePair(lo, hi) != ScalePairCheck::Good) continue;
        const ScalePair pair = ScalePairFromTexts(lo, hi);
        chart.setAxisMin(p.axis, pair.min);
        chart.setAxisMax(p.axis, pair.max);
    }
}

void frmPL_YScale::ApplyPreview() { applyScales(*chtPreview); }

void frmPL_YScale::btnOK_Click() {
    // A box without a number would be kept as a limit nobody typed (an empty
    // Y1 minimum as automatic scales), a maximum below its minimum drawn as a
    // range nobody typed: both are refused, and the box in question takes the
    // focus.
    const struct {
        const char* axis;
        QLineEdit* min;
        QLineEdit* max;
    } pairs[] = {{"PV / SV", txtY1Min, txtY1Max}, {"MV", txtY2Min, txtY2Max}};
    for (const auto& p : pairs) {
        const ScalePairCheck check = CheckScalePair(p.min->text().toStdString(), p.max->text().toStdString());
        if (check == ScalePairCheck::Good)
            continue;
        dialogs_.messageBox(QString::fromStdString(ScalePairRefusalText(p.axis, check)));
        (check == ScalePairCheck::NoMin ? p.min : p.max)->setFocus();
        return;
    }
    const struct {
        int col;
        QLineEdit* box;
    } cells[] = {{kHsmY1Min, txtY1Min}, {kHsmY1Max, txtY1Max}, {kHsmY2Min, txtY2Min}, {kHsmY2Max, txtY2Max}};
    for (const auto& c : cells) hsm_.setText(c.col, 1, c.box->text().toStdString());
    applyScales(main_);
    SaveHsmFile(hsm_);
    accept();
}

void frmPL_YScale::btnCancel_Click() { reject(); }

}  // namespace zq
