// "Line Color Setup": the line colours of PV, SV and MV. One row of colour
// cells opens on the chart's colours; a click on a cell opens the colour
// chooser preset to it (cancelling keeps the colour). OK copies the cells'
// back colours into the colour table, saves CFG/GColor.CFG and gives the
// series their colours.
#pragma once

#include <QDialog>

#include "CellTable.h"

class QPushButton;

namespace zq {

class ChartModel;
class Dialogs;
class GridView;

class frmPL_LineColor : public QDialog {
    Q_OBJECT
public:
    frmPL_LineColor(CellTable& mainColor, ChartModel& mainChart, Dialogs& dialogs,
                    QWidget* parent = nullptr);

    void btnOK_Click();
    void btnCancel_Click();
    void sprdColor_Click(int col, int row);

    // The dialog's grid: headers PV, SV, MV, corner CH, one row of colours.
    CellTable sprdColorTable;
    GridView* sprdColor;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    CellTable& main_;
    ChartModel& chart_;
    Dialogs& dialogs_;
};

}  // namespace zq
