// "Target SV (FIX RUN)": writes registers 300 (SVNO) and 301..304 (SV1..SV4)
// of the meter of one multi control row, all five together. The opener
// writes the row into lblRow after the dialog exists; the boxes are filled
// 50 ms after opening by the one-shot loader. OK holds the SV number to
// 1..4, refuses a set value that does not fit a register ("Input SV.") and
// a meter that has not been polled, and queues request 300 with
// gPendingMeter.
#pragma once

#include <array>
#include <memory>

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zq {

class Clock;
class Dialogs;
class Timer;
class mdlZQ540;

class frmZQ540_Multi_SV : public QDialog {
    Q_OBJECT
public:
    static constexpr int kLoadMs = 50;

    frmZQ540_Multi_SV(mdlZQ540& m, Clock& clock, Dialogs& dialogs, QWidget* parent = nullptr);
    ~frmZQ540_Multi_SV() override;

    void tmrRefresh_Timer();
    void btnOK_Click();
    void btnCancel_Click();

    Timer& tmrRefresh() { return *tmrRefresh_; }
    bool Loaded() const { return loaded_; }

    QLabel* lblRow = nullptr;
    QComboBox* cmbSVNO = nullptr;
    std::array<QLineEdit*, 4> txtSV{};
    std::array<QLabel*, 4> lblUnitSV{};
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    mdlZQ540& m_;
    Dialogs& dialogs_;
    std::unique_ptr<Timer> tmrRefresh_;
    bool loaded_ = false;
};

}  // namespace zq
