// The input type picker ("INP"): the 19 input types in a list; a click on a
// row chooses it, OK writes register 610 and arms the input dialog's reload.
//
// The opener creates it, writes lblINP (the current raw code of register
// 610) and shows it modally; tmrOldVal finds that code's row 50 ms after
// creation, once the argument is there.
#pragma once

#include <functional>
#include <cstdint>
#include <memory>

#include <QDialog>

#include "CellTable.h"
#include "Clock.h"

class QLabel;
class QPushButton;

namespace zq {

class GridView;
class ParameterForms;

class frmZQ540_INP : public QDialog {
    Q_OBJECT
public:
    static constexpr int kOldValMs = 50;

    // `armInputReload` arms the input dialog's tmrMyRefresh (creating that
    // dialog hidden when it does not exist).
    frmZQ540_INP(ParameterForms& forms, std::function<void()> armInputReload, QWidget* parent = nullptr);
    ~frmZQ540_INP() override;

    void Form_Load();  // arms tmrOldVal
    void tmrOldVal_Timer();
    void sprdList_Click(int col, int row);
    void btnOK_Click();
    void btnCancel_Click();
    // The module's gParamGen when the opener took the current value it
    // hands (the picker's creation unless the opener says): OK refuses
    // under any other count.
    void setArgsGen(std::uint32_t gen) { argsGen_ = gen; }
    std::uint32_t argsGen() const { return argsGen_; }

    Timer& tmrOldVal() { return *tmrOldVal_; }

    CellTable ListTable{"sprdList", 4, 19};
    GridView* sprdList = nullptr;
    QLabel* lblINP = nullptr;
    QLabel* lblINP_Desc = nullptr;
    QLabel* lblINP_Range = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    ParameterForms& forms_;
    std::uint32_t argsGen_ = 0;
    std::function<void()> armInputReload_;
    std::unique_ptr<Timer> tmrOldVal_;
};

}  // namespace zq
