// "PID Group": the anti-reset windup (106) and the four PID sets (310..318,
// 320..328, 330..337, 340..348). OK writes list 2 (ARW, sets 1 and 2) and
// list 1 (sets 3 and 4) and queues request 102. The fields that the meter's
// output type and level setting leave without meaning are disabled (and
// still written); "4.LVLD" enables or disables the level field of set 4.
#pragma once

#include <array>

#include "GroupDialog.h"
#include "frmZQ540_GPIDLogic.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QButtonGroup;

namespace zq {

class frmZQ540_GPID : public GroupDialog {
    Q_OBJECT
public:
    frmZQ540_GPID(ParameterForms& forms, QWidget* parent = nullptr);

    // ARW ("AUTO" or its value), every field, then the enable rules.
    void LoadFromMap() override;
    void optARW_Click();
    void chbPID4_Click();
    void SetFieldEnabled(int set, int index, bool enabled);
    void UpdateEnables();

    // Field `index` of set `set` (1..4); null for set 3, index 8.
    QLineEdit* field(int set, int index) const;

    std::array<QRadioButton*, 2> optARW{};
    QLineEdit* txtARW;
    QLabel* lblUnitARW;
    QCheckBox* chbPID4;
    std::array<std::array<QLineEdit*, kPidFields>, kPidSets> txtPID_V{};  // [set-1][index]

private:
    void buildLayout();
    QButtonGroup* arwGroup_ = nullptr;
};

}  // namespace zq
