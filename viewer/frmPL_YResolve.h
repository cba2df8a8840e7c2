// "Y-axis Resolve": the decimals of the Y1 axis. The option's index is the
// number of decimals (the fifth, four decimals, is hidden). OK stores the
// chosen index, writes CFG/YDP.CFG and gives the Y1 axis that many decimals.
// A stored value outside 0..4 opens with no option chosen; OK without a
// choice then changes nothing.
#pragma once

#include <array>

#include <QDialog>

class QPushButton;
class QRadioButton;

namespace zq {

class ChartModel;

class frmPL_YResolve : public QDialog {
    Q_OBJECT
public:
    // `yDecimals` is the viewer's Y1 decimals (gYDecimals).
    frmPL_YResolve(int& yDecimals, ChartModel& mainChart, QWidget* parent = nullptr);

    void btnOK_Click();
    void btnCancel_Click();
    // The chosen option's index, or -1.
    int ChosenIndex() const;

    std::array<QRadioButton*, 5> optDecimal{};
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    int& decimals_;
    ChartModel& main_;
};

}  // namespace zq
