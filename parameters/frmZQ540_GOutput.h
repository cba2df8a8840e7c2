// "Output Group": output type and action, cycle times, hysteresis, emergency
// outputs and output limits (600..608). The pairs of output types are
// offered only on a meter whose SYSDATA is greater than 0; the boxes that an
// output type leaves without meaning are disabled (and still written).
#pragma once

#include "GroupDialog.h"

class QComboBox;
class QLineEdit;

namespace zq {

class frmZQ540_GOutput : public GroupDialog {
    Q_OBJECT
public:
    frmZQ540_GOutput(ParameterForms& forms, QWidget* parent = nullptr);

    void LoadFromMap() override;  // the display texts, then the enable table
    void UpdateEnables();
    void cmbOUT_Click() { UpdateEnables(); }

    QComboBox* cmbOUT;
    QComboBox* cmbOACT;
    QLineEdit* txtHCT;
    QLineEdit* txtCCT;
    QLineEdit* txtHYS;
    QLineEdit* txtHEO;
    QLineEdit* txtCEO;
    QLineEdit* txtOLH;
    QLineEdit* txtOLL;

protected:
    // The output types offered by the selected meter's SYSDATA.
    void BeforeLoad() override;
};

}  // namespace zq
