/*
 * Lets the user pick a colour for each of three series. The constructor fills the dialog's own
 * one-row table from the chart's current colours, and a click on a cell changes only that table.
 * OK copies the row to the main colour table, saves it and recolours the chart; Cancel drops the
 * copy.
 */
#include "frmPL_LineColor.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "ChartModel.h"
#include "Dialogs.h"
#include "GridView.h"
#include "PlottaDialogParts.h"
#include "PlottaSettingsWriters.h"

namespace zq {

frmPL_LineColor::frmPL_LineColor(CellTable& mainColor, ChartModel& mainChart, Dialogs& dialogs,
                                 QWidget* parent)
    : QDialog(parent), sprdColorTable("sprdColor", 3, 1), main_(mainColor), chart_(mainChart), dialogs_(dialogs) {
    setWindowTitle(QStringLiteral("Line Color Setup"));
    setModal(true);

    sprdColorTable.setText(0, 0, "CH");
    static const char* const names[] = {"PV", "SV", "MV"};
    // Column c stands for series c - 1, because column 0 is the row header: PV, series 0, is in
    // column 1.
    for (int c = 1; c <= 3; ++c) {
        sprdColorTable.setText(c, 0, names[c - 1]);
        sprdColorTable.setColWidth(c, 70);
        // Each cell takes its series' current colour.
        sprdColorTable.setBackColor(c, 1, chart_.seriesColor(c - 1));
    }
    sprdColorTable.setColWidth(0, 40);
    sprdColorTable.setRowHeight(1, 28);

    sprdColor = new GridView(&sprdColorTable, this);
    sprdColor->setObjectName(QStringLiteral("sprdColor"));
    sprdColor->setFixedSize(272, 55);  // the header and the one row, nothing more

    auto* top = new QVBoxLayout(this);
    top->addWidget(sprdColor, 0, Qt::AlignHCenter);
    top->addLayout(makeOkCancelRow(this, btnOK, btnCancel));

    connect(sprdColor, &GridView::click, this, [this](int col, int row) { sprdColor_Click(col, row); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOK_Click(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancel_Click(); });
}

void frmPL_LineColor::sprdColor_Click(int col, int row) {
    // Clicks on the headers, column 0 or row 0, and outside the one colour row are ignored.
    if (col < 1 || row < 1 || col > 3 || row > 1) return;
    if (const auto chosen = dialogs_.chooseColor(sprdColorTable.backColor(col, row)))
        sprdColorTable.setBackColor(col, row, *chosen);
}

void frmPL_LineColor::btnOK_Click() {
    // The main table must hold the new colours before it is saved, because SaveGColorFile writes
    // from it.
    for (int c = 1; c <= 3; ++c) main_.setBackColor(c, 1, sprdColorTable.backColor(c, 1));
    SaveGColorFile(main_);
    for (int c = 1; c <= 3; ++c) chart_.setSeriesColor(c - 1, sprdColorTable.backColor(c, 1));
    accept();
}

void frmPL_LineColor::btnCancel_Click() { reject(); }

}  // namespace zq
