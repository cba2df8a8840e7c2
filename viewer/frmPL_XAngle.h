// "X Label Angle": the angle of the X axis labels. The box "Angle" (a whole
// number of up to 3 digits) opens on the viewer's angle; every change of it
// turns the preview's labels. OK stores the box's number rounded, turns the
// main chart's labels and writes CFG/XAngle.CFG.
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace zq {

class Chart;
class ChartModel;

class frmPL_XAngle : public QDialog {
    Q_OBJECT
public:
    // `xLabelAngle` is the viewer's X label angle (gXLabelAngle).
    frmPL_XAngle(int& xLabelAngle, ChartModel& mainChart, QWidget* parent = nullptr);

    void btnOK_Click();
    void btnCancel_Click();
    // The input check of the box: the preview's labels take its number.
    void txtAngle_Validate();
    // The box's number, rounded (half to even).
    int BoxAngle() const;

    QLineEdit* txtAngle;
    Chart* chtPreview;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    int& angle_;
    ChartModel& main_;
};

}  // namespace zq
