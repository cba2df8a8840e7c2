// "Graph Title Setup": the chart title. The centred box opens on the main
// chart's title, the small chart beside it shows what is typed, and OK writes
// the text into column 5 of the scale table, saves CFG/HSM.CFG and gives the
// main chart the title.
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace zq {

class CellTable;
class Chart;
class ChartModel;

class frmPL_GHeader : public QDialog {
    Q_OBJECT
public:
    frmPL_GHeader(CellTable& sprdHSM, ChartModel& mainChart, QWidget* parent = nullptr);

    void btnOK_Click();
    void btnCancel_Click();

    QLineEdit* txtHeader;
    Chart* chtPreview;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    CellTable& hsm_;
    ChartModel& main_;
};

}  // namespace zq
