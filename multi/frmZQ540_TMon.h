// "Multi-Monitoring": every meter of the list as a coloured tile of sprdList
// (address, link status, a large PV, MV and SV), refreshed every 500 ms from
// MonitorTable. A right click on a tile opens "&Change Color"; a chosen back
// or fore colour paints the tile and CFG/MultiColor.CFG is written again,
// one line per tile by list position. The layout and the tile count are
// fixed when the window loads; the refresh and the save walk no further.
#pragma once

#include <functional>
#include <memory>

#include <QDialog>

#include "CellTable.h"
#include "frmZQ540_TMonLogic.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;

namespace zq {

class Clock;
class Dialogs;
class GridView;
class Timer;
class mdlZQ540;

class frmZQ540_TMon : public QDialog {
    Q_OBJECT
public:
    static constexpr int kRefreshMs = 500;
    static constexpr double kPvFontPt = 72;
    static constexpr double kPvRowPt = 90;
    static constexpr double kSeparatorRowPt = 4.09;
    static constexpr double kTileColChars = 15;
    static constexpr double kGapColChars = 0.83;

    // Builds the tiles for MonitorTable's rows, loads the colours and starts
    // the refresh (Form_Load). m, clock and dialogs must outlive the window.
    frmZQ540_TMon(mdlZQ540& m, Clock& clock, Dialogs& dialogs, QWidget* parent = nullptr);
    ~frmZQ540_TMon() override;

    // ---- handlers -------------------------------------------------------------
    void LoadTileColors();
    // False when the file could not be written (nothing is shown).
    bool SaveTileColors();
    void tmrRefresh_Timer();
    void sprdList_RightClick(int col, int row);
    void mnuForeColor_Click();
    void mnuBackColor_Click();
    void btnClose_Click();

    // How the pop-up menu is shown (default: at the mouse); tests replace it.
    void setPopupRunner(std::function<void(QMenu&)> run) { runPopup_ = std::move(run); }

    Timer& tmrRefresh() { return *tmrRefresh_; }
    int tileCount() const { return tiles_; }
    // The top-left cell of the tile last right-clicked.
    TileCell storedCell() const { return stored_; }

    // ---- controls ---------------------------------------------------------------
    CellTable ListTable;  // the cells behind sprdList
    GridView* sprdList = nullptr;
    QLabel* lblHint = nullptr;
    QPushButton* btnClose = nullptr;
    QMenu* mnuChangeColor = nullptr;
    QAction* mnuForeColor = nullptr;
    QAction* mnuBackColor = nullptr;

private:
    void Form_Load();
    void buildLayout();
    void changeColor(bool back);

    mdlZQ540& m_;
    Dialogs& dialogs_;
    std::unique_ptr<Timer> tmrRefresh_;
    std::function<void(QMenu&)> runPopup_;
    int tiles_ = 0;
    TileCell stored_{1, 1};
};

}  // namespace zq
