// The alarm type picker ("Alarm Code Select"): the 21 alarm types in a list;
// a click on a row chooses it, "Select" writes register 400 + alarm index.
//
// The opener creates it, writes lblANo (alarm index 0..3) and lblACode (the
// current code) and shows it modally; tmrDisp fills the caption and the
// three labels 50 ms after creation, once the arguments are there.
#pragma once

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

class frmZQ540_AlarmCode : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDispMs = 50;

    frmZQ540_AlarmCode(ParameterForms& forms, QWidget* parent = nullptr);
    ~frmZQ540_AlarmCode() override;

    // Header "Code", the ten merges, tmrDisp armed.
    void Form_Load();
    void tmrDisp_Timer();
    void sprdList_Click(int col, int row);
    void btnOK_Click();
    void btnCancel_Click();
    // The module's gParamGen when the opener took the current value it
    // hands (the picker's creation unless the opener says): OK refuses
    // under any other count.
    void setArgsGen(std::uint32_t gen) { argsGen_ = gen; }
    std::uint32_t argsGen() const { return argsGen_; }

    Timer& tmrDisp() { return *tmrDisp_; }

    CellTable ListTable{"sprdList", 3, 21};
    GridView* sprdList = nullptr;
    QLabel* lblANo = nullptr;
    QLabel* lblACode = nullptr;
    QLabel* lblAName = nullptr;
    QLabel* lblAOut = nullptr;
    QLabel* lblAWait = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void showRow(int row);

    ParameterForms& forms_;
    std::uint32_t argsGen_ = 0;
    std::unique_ptr<Timer> tmrDisp_;
};

}  // namespace zq
