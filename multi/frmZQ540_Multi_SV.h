// "Target SV (FIX RUN)": writes registers 300 (SVNO) and 301..304 (SV1..SV4)
// of the meter of one multi control row, all five together. The opener
// writes the row into lblRow after the dialog exists; the boxes are filled
// 50 ms after opening by the one-shot loader. OK holds the SV number to
// 1..4, refuses a set value that does not fit a register ("Input SV.") and
// a meter that has not been polled, and queues request 300 with
// gPendingMeter.
#pragma once

#include <array>

#include "MultiRowDialog.h"

class QComboBox;
class QLineEdit;

namespace zq {

class frmZQ540_Multi_SV : public MultiRowDialog {
    Q_OBJECT
public:
    frmZQ540_Multi_SV(mdlZQ540& m, Clock& clock, Dialogs& dialogs, QWidget* parent = nullptr);

    void btnOK_Click() override;

    QComboBox* cmbSVNO = nullptr;
    std::array<QLineEdit*, 4> txtSV{};
    std::array<QLabel*, 4> lblUnitSV{};

protected:
    void LoadRow(int row) override;
};

}  // namespace zq
