// "Display Enable Setup": which of PV, SV and MV the chart shows. Its grid is
// a copy of the display table (CH column hidden), shown as one check box per
// cell ("1" checked, "0" not). OK copies the cells back, saves
// CFG/GDisp.CFG (data only) and shows or hides the series: a hidden row hides
// its three series, any other row applies its flags.
#pragma once

#include <array>

#include <QDialog>

#include "CellTable.h"

class QCheckBox;
class QPushButton;

namespace zq {

class ChartModel;

class frmPL_DispEnable : public QDialog {
    Q_OBJECT
public:
    frmPL_DispEnable(CellTable& mainDisp, ChartModel& mainChart, QWidget* parent = nullptr);

    void btnOK_Click();
    void btnCancel_Click();
    // A click on a CH cell: the PV, SV and MV cells of its row become "1"
    // when the CH cell reads a number above 0, "0" otherwise.
    void sprdDisp_ButtonClicked(int col, int row);

    // The dialog's own copy of the display table.
    CellTable sprdDisp;
    // The check boxes of row 1: PV, SV, MV.
    std::array<QCheckBox*, 3> chkSeries{};
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    void showCells();

    CellTable& main_;
    ChartModel& chart_;
};

}  // namespace zq
