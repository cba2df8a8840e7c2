// "Inner Signal Group": the inner signal mode (200) and, for IS1..IS5, the
// on/off box and the high and low values (201..215). The high and low boxes
// of a signal are enabled while its on/off box reads "ON".
#pragma once

#include <array>

#include "GroupDialog.h"

class QComboBox;
class QLineEdit;

namespace zq {

class frmZQ540_GIS : public GroupDialog {
    Q_OBJECT
public:
    frmZQ540_GIS(ParameterForms& forms, QWidget* parent = nullptr);

    // The enable rule for signal index i (0..4).
    void cmbIS_Click(int i);

    QComboBox* cmbISMD;
    std::array<QComboBox*, 5> cmbIS{};
    std::array<QLineEdit*, 5> txtISH{};
    std::array<QLineEdit*, 5> txtISL{};

protected:
    // The high and low boxes start disabled; after loading, each signal's
    // boxes follow its on/off box.
    void BeforeLoad() override;
    void AfterLoad() override;
};

}  // namespace zq
