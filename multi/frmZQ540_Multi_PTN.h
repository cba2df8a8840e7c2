// "Start Pattern (Program RUN)": writes register 100 (CMPT) of the meter of
// one multi control row. The opener writes the row into lblRow after the
// dialog exists; the box is filled 50 ms after opening by the one-shot
// loader. OK holds the pattern to 1..30 and queues request 300 with
// gPendingMeter; a meter that has not been polled is refused.
#pragma once

#include <memory>

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace zq {

class Clock;
class Dialogs;
class Timer;
class mdlZQ540;

class frmZQ540_Multi_PTN : public QDialog {
    Q_OBJECT
public:
    static constexpr int kLoadMs = 50;

    frmZQ540_Multi_PTN(mdlZQ540& m, Clock& clock, Dialogs& dialogs, QWidget* parent = nullptr);
    ~frmZQ540_Multi_PTN() override;

    void tmrRefresh_Timer();
    void btnOK_Click();
    void btnCancel_Click();

    Timer& tmrRefresh() { return *tmrRefresh_; }
    // The loader has filled the box from a polled row.
    bool Loaded() const { return loaded_; }

    QLabel* lblRow = nullptr;
    QLineEdit* txtPTN = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    mdlZQ540& m_;
    Dialogs& dialogs_;
    std::unique_ptr<Timer> tmrRefresh_;
    bool loaded_ = false;
};

}  // namespace zq
