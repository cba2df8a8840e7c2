// "Start Pattern (Program RUN)": writes register 100 (CMPT) of the meter of
// one multi control row. The opener writes the row into lblRow after the
// dialog exists; the box is filled 50 ms after opening by the one-shot
// loader. OK holds the pattern to 1..30 and queues request 300 with
// gPendingMeter; a meter that has not been polled is refused.
#pragma once

#include "MultiRowDialog.h"

class QLineEdit;

namespace zq {

class frmZQ540_Multi_PTN : public MultiRowDialog {
    Q_OBJECT
public:
    frmZQ540_Multi_PTN(mdlZQ540& m, Clock& clock, Dialogs& dialogs, QWidget* parent = nullptr);

    void btnOK_Click() override;

    QLineEdit* txtPTN = nullptr;

protected:
    void LoadRow(int row) override;
};

}  // namespace zq
