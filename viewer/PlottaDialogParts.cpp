/*
 * Builds ready-made widgets for dialogs. Each function creates its widgets under the parent it is
 * given, so Qt deletes them with that parent, and sets object names by which they can be found.
 */
#include "PlottaDialogParts.h"

#include <cmath>
#include <cstdio>

#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include "Chart.h"

namespace zq {

QHBoxLayout* makeOkCancelRow(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel) {
    ok = new QPushButton(QStringLiteral("&OK"), dialog);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    ok->setAutoDefault(true);
    cancel = new QPushButton(QStringLiteral("&Cancel"), dialog);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // A push button in a dialog is auto-default unless told otherwise, and would take Enter over
    // from OK while it has the focus.
    cancel->setAutoDefault(false);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    // The row has no parent yet; the caller adds it to the dialog's layout.
    return row;
}

QLineEdit* makeNumberBox(const char* name, int decimals, int maxDigits, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    const QString whole = maxDigits > 0 ? QStringLiteral("\\d{0,%1}").arg(maxDigits) : QStringLiteral("\\d*");
    const QString frac = decimals > 0 ? QStringLiteral("(\\.\\d{0,%1})?").arg(decimals) : QString();
    // With decimals 2 and maxDigits 3 the pattern is -?\d{0,3}(\.\d{0,2})?, so "-12.5" passes and
    // "12.345" does not. Every part is optional: an empty box, "-" or "." passes too, and the
    // reader of the box must cope with that.
    box->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("-?") + whole + frac), box));
    box->setAlignment(Qt::AlignRight);
    return box;
}

Chart* makePreviewChart(const char* name, QWidget* parent) {
    auto* chart = new Chart(parent);
    chart->setObjectName(QString::fromLatin1(name));
    constexpr int kPoints = 12;
    chart->openData(ChartData::Values, 3, kPoints);
    for (int i = 0; i < kPoints; ++i) {
        chart->setValue(0, i, 50 + 30 * std::sin(i * 0.6));
        chart->setValue(1, i, 50 + 25 * std::sin(i * 0.6 - 0.4));
        chart->setValue(2, i, 40 + 20 * std::cos(i * 0.5));
        char label[16];
        // Ten-minute steps from 08:00:00 to 09:50:00; point 7 gives hour 8 + 1 and minute 10,
        // "09:10:00".
        std::snprintf(label, sizeof label, "%02d:%02d:00", 8 + i / 6, (i % 6) * 10);
        chart->setPointLabel(i, label);
    }
    chart->closeData(ChartData::Values);
    chart->setLegend(0, "PV");
    chart->setLegend(1, "SV");
    chart->setLegend(2, "MV");
    chart->setOnSecondAxis(2, true);
    chart->setMinimumSize(260, 180);
    return chart;
}

}  // namespace zq
