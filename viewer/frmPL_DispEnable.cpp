/*
 * Lets the user tick the series to show, working on a copy of the display table until OK. The
 * constructor copies the cells and showCells sets the boxes from them; a toggle then writes 1 or 0
 * back into the copy. OK copies the data rows into the main table, saves it and updates the chart,
 * while Cancel leaves the main table and the chart as they were.
 */
#include "frmPL_DispEnable.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ChartModel.h"
#include "Numbers.h"
#include "PlottaDialogParts.h"
#include "PlottaDisplayFlags.h"
#include "PlottaSettingsWriters.h"

namespace zq {

// sprdDisp is declared before main_ and so is initialised first, which is why its size is taken
// from the parameter and not from main_.
frmPL_DispEnable::frmPL_DispEnable(CellTable& mainDisp, ChartModel& mainChart, QWidget* parent)
    : QDialog(parent),
      sprdDisp("sprdDisp", mainDisp.maxCols(), mainDisp.maxRows()),
      main_(mainDisp),
      chart_(mainChart) {
    setWindowTitle(QStringLiteral("Display Enable Setup"));
    setModal(true);

    // The cells of the display table are copied in; its CH column is hidden.
    for (int r = 0; r <= main_.maxRows(); ++r)
        for (int c = 0; c <= main_.maxCols(); ++c) sprdDisp.setText(c, r, main_.text(c, r));
    sprdDisp.setColHidden(1, true);

    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(frame);
    static const char* const names[] = {"PV", "SV", "MV"};
    for (int i = 0; i < 3; ++i) {
        // Series 0 to 2 sit in columns 2 to 4, since column 1 is CH.
        const int col = i + 2;
        const std::string header = sprdDisp.text(col, 0);
        auto* label = new QLabel(QString::fromStdString(header.empty() ? names[i] : header), frame);
        label->setAlignment(Qt::AlignCenter);
        grid->addWidget(label, 0, i);
        auto* box = new QCheckBox(frame);
        box->setObjectName(QStringLiteral("chk%1").arg(QLatin1String(names[i])));
        chkSeries[static_cast<std::size_t>(i)] = box;
        grid->addWidget(box, 1, i, Qt::AlignCenter);
        connect(box, &QCheckBox::toggled, this,
                [this, col](bool on) { sprdDisp.setText(col, 1, on ? "1" : "0"); });
    }
    auto* top = new QVBoxLayout(this);
    top->addWidget(frame);
    top->addLayout(makeOkCancelRow(this, btnOK, btnCancel));
    setMinimumWidth(280);
    showCells();

    connect(btnOK, &QPushButton::clicked, this, [this] { btnOK_Click(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancel_Click(); });
}

void frmPL_DispEnable::showCells() {
    for (int i = 0; i < 3; ++i) {
        QCheckBox* box = chkSeries[static_cast<std::size_t>(i)];
        const QSignalBlocker quiet(box);  // showing a cell is no change of it
        box->setChecked(readNumber(sprdDisp.text(i + 2, 1)) > 0);
    }
}

void frmPL_DispEnable::sprdDisp_ButtonClicked(int col, int row) {
    // Only the CH column has this effect; row 0 holds the headers.
    if (col != 1 || row < 1) return;
    const char* value = readNumber(sprdDisp.text(1, row)) > 0 ? "1" : "0";
    for (int c = 2; c <= 4; ++c) sprdDisp.setText(c, row, value);
    if (row == 1) showCells();
}

// The table is filled first because both the file and ApplyDisplayRow take their values from it.
// Row 0 is not copied back, as the dialog does not change the headers.
void frmPL_DispEnable::btnOK_Click() {
    for (int r = 1; r <= sprdDisp.maxRows(); ++r)
        for (int c = 1; c <= sprdDisp.maxCols(); ++c) main_.setText(c, r, sprdDisp.text(c, r));
    SaveGDispFile(main_);
    for (int r = 1; r <= sprdDisp.maxRows(); ++r) {
        if (sprdDisp.rowHidden(r)) {
            for (int c = 2; c <= 4; ++c) chart_.setSeriesVisible(DisplaySeries(r, c), false);
        } else {
            ApplyDisplayRow(main_, r, chart_);
        }
    }
    accept();
}

void frmPL_DispEnable::btnCancel_Click() { reject(); }

}  // namespace zq
