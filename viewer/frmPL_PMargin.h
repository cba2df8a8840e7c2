// "Print Margin Setup": the chart printout's four margins in millimetres,
// kept in columns 6..9 of the scale table and saved with it in CFG/HSM.CFG.
#pragma once

#include <string>

#include <QDialog>

#include "CellTable.h"

class QLineEdit;
class QPushButton;

namespace zq {

class frmPL_PMargin : public QDialog {
    Q_OBJECT
public:
    // `sprdHSM` is the main window's scale table; `hsmPath` is CFG/HSM.CFG.
    frmPL_PMargin(CellTable& sprdHSM, std::string hsmPath, QWidget* parent = nullptr);

    void btnOK_Click();
    void btnCancel_Click();

    QLineEdit* txtTop;
    QLineEdit* txtBottom;
    QLineEdit* txtLeft;
    QLineEdit* txtRight;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    CellTable& hsm_;
    std::string hsmPath_;
};

}  // namespace zq
