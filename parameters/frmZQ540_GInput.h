// "Input Group": input unit, user unit, full range, decimal point, scale
// limits, filter, bias, burn-out and RJC (611..621). It shows the input type
// (610) without writing it; "..." opens the input type picker.
//
// The one instance may exist hidden: the map's display refresh and the
// picker's OK arm tmrMyRefresh (creating the dialog when there is none), and
// the timer reloads the fields once the map reads "Receive complete.". Reach
// it through GroupWindows2.h, never by constructing it.
#pragma once

#include <memory>

#include "Clock.h"
#include "GroupDialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zq {

class frmZQ540_GInput : public GroupDialog {
    Q_OBJECT
public:
    static constexpr int kMyRefreshMs = 500;

    frmZQ540_GInput(ParameterForms& forms, QWidget* parent = nullptr);
    ~frmZQ540_GInput() override;

    // The display texts of 610..621, then the enable rule.
    void LoadFromMap() override;
    void UpdateEnables();
    int InputTypeCode() const;  // of the text of lblINP
    void RecalcDefaults();
    void cmbUNIT_Click();
    void btnINP_Click();
    void tmrMyRefresh_Timer();
    // Loads the fields afresh when they hold values no longer read (see
    // loadOutlived): opening the hidden instance and each tick of the
    // reload timer run it.
    void ReloadIfOutlived();
    Timer& tmrMyRefresh() { return *tmrMyRefresh_; }

    QLabel* lblINP;
    QPushButton* btnINP;
    QComboBox* cmbUNIT;
    QComboBox* cmbDPP;
    QComboBox* cmbBOUT;
    QComboBox* cmbRJC;
    QComboBox* cmbUUNIT;
    QLineEdit* txtFRH;
    QLineEdit* txtFRL;
    QLineEdit* txtSLH;
    QLineEdit* txtSLL;
    QLineEdit* txtFILT;
    QLineEdit* txtBIAS;
    QLabel* lblUnitFRH;
    QLabel* lblUnitFRL;
    QLabel* lblUnitSLH;
    QLabel* lblUnitSLL;
    QLabel* lblUnitBIAS;

protected:
    // An empty input type (nothing read yet) becomes "K1 type" with its defaults.
    void AfterLoad() override;

private:
    std::unique_ptr<Timer> tmrMyRefresh_;
};

}  // namespace zq
