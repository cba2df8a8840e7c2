// What the start-pattern and target-SV dialogs share: the row label lblRow
// that the opener writes after the dialog exists, the one-shot loader
// tmrRefresh (50 ms after opening) that fills the boxes from that row of
// MonitorTable, OK and Cancel, and the refusal of OK for a meter whose
// values the loader could not show (not read: never polled or dropped by the
// scan, whose boxes stay empty; or OK before the loader).
#pragma once

#include <memory>

#include <QDialog>

class QLabel;
class QLayout;
class QPushButton;

namespace zq {

class Clock;
class Dialogs;
class Timer;
class mdlZQ540;

class MultiRowDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kLoadMs = 50;
    ~MultiRowDialog() override;

    // The loader: once, for the row of lblRow.
    void tmrRefresh_Timer();
    virtual void btnOK_Click() = 0;
    void btnCancel_Click();

    Timer& tmrRefresh() { return *tmrRefresh_; }
    // The loader has filled the boxes from a row that was read (RowRead).
    bool Loaded() const { return loaded_; }

    QLabel* lblRow = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    MultiRowDialog(mdlZQ540& m, Clock& clock, Dialogs& dialogs, const QString& title, QWidget* parent);
    // Makes OK and Cancel and lays them out below the dialog's fields; arms
    // the loader (Form_Load). The derived constructor calls it last.
    void finishForm(QLayout* fields);
    // Fills the boxes from MonitorTable row `row` (1..).
    virtual void LoadRow(int row) = 0;
    // The meter index OK writes to, or -1 after telling the user that there
    // is nothing to write yet.
    int MeterForOk();

    mdlZQ540& m_;
    Dialogs& dialogs_;

private:
    std::unique_ptr<Timer> tmrRefresh_;
    bool loaded_ = false;
};

}  // namespace zq
