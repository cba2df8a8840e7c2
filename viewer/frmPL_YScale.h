// "Y-axis Scale": the limits of the Y1 (PV / SV) and Y2 (MV) axes. The four
// boxes open on the main chart's limits, and OK writes the box texts into
// columns 1..4 of the scale table, gives the main chart's axes their numbers
// and saves CFG/HSM.CFG. A box without a number (an emptied one too) or a
// maximum below its minimum is refused with a message naming the axis, and
// nothing is taken; equal limits are taken (the chart shows min..min + 1).
// A preview chart follows every committed box by the same check: a pair OK
// would refuse leaves its axis at the last pair OK would take.
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace zq {

class CellTable;
class Chart;
class ChartModel;
class Dialogs;

class frmPL_YScale : public QDialog {
    Q_OBJECT
public:
    frmPL_YScale(CellTable& sprdHSM, ChartModel& mainChart, Dialogs& dialogs, QWidget* parent = nullptr);

    void btnOK_Click();
    void btnCancel_Click();
    // A box's input was committed: the preview takes its limit.
    void ApplyPreview();
    // Sets both Y axes of `chart` from the four boxes; a pair that OK
    // refuses (CheckScalePair) leaves its axis as it is.
    void applyScales(ChartModel& chart) const;

    QLineEdit* txtY1Max;
    QLineEdit* txtY1Min;
    QLineEdit* txtY2Max;
    QLineEdit* txtY2Min;
    Chart* chtPreview;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    CellTable& hsm_;
    ChartModel& main_;
    Dialogs& dialogs_;
};

}  // namespace zq
