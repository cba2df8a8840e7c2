// "Alarm Group": the alarm dead bands (404..407), points (408..411) and mode
// (412). It shows the four alarm types (400..403) without writing them; the
// "..." button beside each, or a click on its label, opens the alarm type
// picker for that alarm.
#pragma once

#include <array>

#include "GroupDialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zq {

class frmZQ540_GAlarm : public GroupDialog {
    Q_OBJECT
public:
    frmZQ540_GAlarm(ParameterForms& forms, QWidget* parent = nullptr);

    // Opens the picker for alarm i with the caption of lblATY(i) as its code.
    void btnATY_Click(int i);
    void lblATY_Click(int i) { btnATY_Click(i); }

    QComboBox* cmbISMD;
    std::array<QLabel*, 4> lblATY{};
    std::array<QPushButton*, 4> btnATY{};
    std::array<QLineEdit*, 4> txtALDB{};
    std::array<QLineEdit*, 4> txtALP{};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace zq
