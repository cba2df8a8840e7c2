// "Multi Control": every meter of the list in one row of sprdMon, refreshed
// every 50 ms from MonitorTable. The five button cells of a row (RUN/HOLD,
// RST, FIX, STEP, AUTO/MAN) write one register of that meter through write
// list 1, gPendingMeter and request 1100; a click on its pattern cell or on
// its SV number and target SV cells opens the start-pattern or target-SV
// dialog for that meter.
//
// The row count is fixed when the window opens: the refresh walks no further
// than the rows it was built with. The keyboard works the grid's current
// cell too: the space bar presses a button cell, Enter opens the dialog of a
// pattern or SV cell.
#pragma once

#include <functional>
#include <map>
#include <memory>

#include <QDialog>

#include "CellTable.h"
#include "LinkHooks.h"

class QLabel;
class QPushButton;

namespace zq {

class Clock;
class Dialogs;
class GridView;
class Timer;
class mdlZQ540;

class frmZQ540_Multi : public QDialog, public MultiControlHook {
    Q_OBJECT
public:
    static constexpr int kRefreshMs = 50;

    // Builds the grid from MonitorTable's row count and starts the refresh
    // (Form_Load). m, clock and dialogs must outlive the window.
    frmZQ540_Multi(mdlZQ540& m, Clock& clock, Dialogs& dialogs, QWidget* parent = nullptr);
    ~frmZQ540_Multi() override;

    // ---- handlers ---------------------------------------------------------------
    void tmrRefresh_Timer();
    // One pass over the rows the window was built with.
    void RefreshGrid();
    void sprdMon_ButtonClicked(int col, int row);
    void sprdMon_Click(int col, int row);
    void btnClose_Click();
    // A write to a meter of the grid was given up: its row shows it on the
    // cell that asked ("NG" on a button, red under a value) and lblMsg says
    // what was not taken and why, until the next write for that row.
    void RequestGivenUp(const GivenUpRequest& g) override;

    // How the two dialogs are shown (default: modally with exec()); tests
    // answer them.
    using ModalRunner = std::function<void(QDialog&)>;
    void setModalRunner(ModalRunner run) { runModal_ = std::move(run); }

    Timer& tmrRefresh() { return *tmrRefresh_; }
    int builtRows() const { return rows_; }

    // ---- controls ------------------------------------------------------------------
    CellTable MonTable;  // the cells behind sprdMon
    GridView* sprdMon = nullptr;
    QPushButton* btnClose = nullptr;
    QLabel* lblMsg = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void layoutColumns();
    void showGivenUp(int row);
    // A new write for the row: its mark and the message go.
    void clearGivenUp(int row);

    mdlZQ540& m_;
    Clock& clock_;
    Dialogs& dialogs_;
    std::unique_ptr<Timer> tmrRefresh_;
    ModalRunner runModal_;
    int rows_ = 0;
    std::map<int, int> givenUp_;  // row -> the cell marked
    // Rows whose lamps the last refresh pass showed as read, with the port
    // session they were read in.
    std::map<int, std::uint32_t> lampsReadIn_;
};

}  // namespace zq
