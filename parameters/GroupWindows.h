// The group dialogs built on the frame: control, auto-tuning, set value,
// transfer, lock and user output. Each is its description (GroupTables.h) on the
// GroupDialog frame; the control dialog adds its DI enable rule.
#pragma once

#include <array>

#include "GroupDialog.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace zq {

// "Control Group": cmbDI is enabled only for a meter whose OPTDATA (the
// status table's column 4) reads 2 or 3; a disabled box is written too.
class frmZQ540_GControl : public GroupDialog {
    Q_OBJECT
public:
    frmZQ540_GControl(ParameterForms& forms, QWidget* parent = nullptr);
    QComboBox* cmbLEVEL;
    QComboBox* cmbFUZZY;
    QComboBox* cmbTMU;
    QComboBox* cmbENDTIME;
    QComboBox* cmbDI;
    QComboBox* cmbPWRMD;

protected:
    void BeforeLoad() override;
};

// Whether the DI box is enabled for this OPTDATA text.
bool DiEnabledFor(const std::string& optData);

class frmZQ540_GAT : public GroupDialog {
    Q_OBJECT
public:
    frmZQ540_GAT(ParameterForms& forms, QWidget* parent = nullptr);
    QComboBox* cmbATMD;
};

class frmZQ540_GSV : public GroupDialog {
    Q_OBJECT
public:
    frmZQ540_GSV(ParameterForms& forms, QWidget* parent = nullptr);
    QComboBox* cmbSVNO;
    std::array<QLineEdit*, 4> txtSV{};
    std::array<QLabel*, 4> lblUnitSV{};
};

class frmZQ540_GTrans : public GroupDialog {
    Q_OBJECT
public:
    frmZQ540_GTrans(ParameterForms& forms, QWidget* parent = nullptr);
    QComboBox* cmbTRANS;
    QLineEdit* txtTRANSH;
    QLineEdit* txtTRANSL;
    QLabel* lblUnitTRANSH;
    QLabel* lblUnitTRANSL;
};

class frmZQ540_GLock : public GroupDialog {
    Q_OBJECT
public:
    frmZQ540_GLock(ParameterForms& forms, QWidget* parent = nullptr);
    std::array<QComboBox*, 7> cmbLock{};
};

class frmZQ540_GUO : public GroupDialog {
    Q_OBJECT
public:
    frmZQ540_GUO(ParameterForms& forms, QWidget* parent = nullptr);
    std::array<QComboBox*, 10> cmbUO{};
};

// Installs the openers of the six dialogs above.
void InstallSimpleGroups(ParameterForms& forms);

}  // namespace zq
