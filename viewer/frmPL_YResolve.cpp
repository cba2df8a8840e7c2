/*
 * Lets the user choose the number of decimals of the main chart's Y axis from radio buttons whose
 * index is that number. The constructor checks the button for the current value, and OK asks
 * ChosenIndex which one is checked, then updates the viewer's value, the settings file and the
 * chart. Cancel changes none of them.
 */
#include "frmPL_YResolve.h"

#include <QButtonGroup>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ChartModel.h"
#include "PlottaDialogParts.h"
#include "PlottaSettingsWriters.h"

namespace zq {

frmPL_YResolve::frmPL_YResolve(int& yDecimals, ChartModel& mainChart, QWidget* parent)
    : QDialog(parent), decimals_(yDecimals), main_(mainChart) {
    setWindowTitle(QStringLiteral("Y-axis Resolve"));
    setModal(true);

    static const char* const texts[] = {"  1234 (Decimal : 0)", " 123.4 (Decimal : 1)", " 12.34 (Decimal : 2)",
                                        " 1.234 (Decimal : 3)", "0.1234 (Decimal : 4)"};
    auto* top = new QVBoxLayout(this);
    auto* group = new QButtonGroup(this);
    QFont mono(QStringLiteral("Liberation Mono"));
    mono.setStyleHint(QFont::Monospace);
    for (int i = 0; i < 5; ++i) {
        optDecimal[static_cast<std::size_t>(i)] = new QRadioButton(QString::fromLatin1(texts[i]), this);
        auto* opt = optDecimal[static_cast<std::size_t>(i)];
        opt->setObjectName(QStringLiteral("optDecimal%1").arg(i));
        opt->setFont(mono);  // the blanks line the numbers up
        group->addButton(opt, i);
        top->addWidget(opt);
    }
    // Hidden, yet still part of the group: a stored 4 checks it, and ChosenIndex then returns 4,
    // so OK keeps that value.
    optDecimal[4]->setVisible(false);
    top->addSpacing(8);
    top->addLayout(makeOkCancelRow(this, btnOK, btnCancel));

    // The range test guards the array index; a value such as 7 leaves all buttons unchecked.
    if (decimals_ >= 0 && decimals_ <= 4) optDecimal[static_cast<std::size_t>(decimals_)]->setChecked(true);

    connect(btnOK, &QPushButton::clicked, this, [this] { btnOK_Click(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancel_Click(); });
}

int frmPL_YResolve::ChosenIndex() const {
    for (int i = 0; i < 5; ++i)
        if (optDecimal[static_cast<std::size_t>(i)]->isChecked()) return i;
    return -1;
}

void frmPL_YResolve::btnOK_Click() {
    const int chosen = ChosenIndex();
    if (chosen >= 0) {
        // Writes through the reference to the caller's variable; file and chart then take the new
        // value from it.
        decimals_ = chosen;
        SaveYdpFile(decimals_);
        main_.setAxisDecimals(ChartAxis::Y, decimals_);
    }
    accept();
}

void frmPL_YResolve::btnCancel_Click() { reject(); }

}  // namespace zq
