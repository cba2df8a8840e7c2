/*
 * Shows the rows of MonitorTable as tiles in one cell grid and keeps their texts current from a
 * timer. Construction builds the widgets, connects the signals, lays out the grid, loads the saved
 * colours and starts the timer last. The layout fixes tiles_, which bounds the refresh, the
 * loading and the saving of colours. A right click stores the tile's corner in stored_; the menu
 * action that follows reads it, asks for a colour, paints the whole tile and writes all tile
 * colours back to the file.
 */
#include "frmZQ540_TMon.h"

#include <algorithm>

#include <QCursor>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include "Clock.h"
#include "DialogParts.h"
#include "Dialogs.h"
#include "GridUnits.h"
#include "GridView.h"
#include "ProgramFolder.h"
#include "TextFile.h"
#include "mdlZQ540.h"

namespace zq {

frmZQ540_TMon::frmZQ540_TMon(mdlZQ540& m, Clock& clock, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent),
      ListTable("sprdList", kTileGridCols, 0),
      m_(m),
      dialogs_(dialogs),
      tmrRefresh_(clock.createTimer()) {
    setWindowTitle(QStringLiteral("Multi-Monitoring"));
    setModal(true);
    // popup() returns at once, unlike exec(), so the colour handlers run later from the menu's
    // actions and know the tile only through stored_.
    runPopup_ = [](QMenu& menu) { menu.popup(QCursor::pos()); };

    sprdList = new GridView(&ListTable, this);
    sprdList->setObjectName(QStringLiteral("sprdList"));
    lblHint = new QLabel(QStringLiteral("Right Click => Change Color"), this);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    btnClose = new QPushButton(QStringLiteral("&Cancel"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // Without this, Enter anywhere in the dialog could press the button and close the window.
    btnClose->setAutoDefault(false);
    mnuChangeColor = new QMenu(QStringLiteral("&Change Color"), this);
    mnuForeColor = mnuChangeColor->addAction(QStringLiteral("&Fore Color"));
    mnuBackColor = mnuChangeColor->addAction(QStringLiteral("&Back Color"));

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lblHint);
    bottom->addStretch();
    bottom->addWidget(btnClose);
    auto* top = new QVBoxLayout(this);
    top->addWidget(sprdList);
    top->addLayout(bottom);

    connect(btnClose, &QPushButton::clicked, this, [this] { btnClose_Click(); });
    connect(sprdList, &GridView::rightClick, this,
            [this](int, int col, int row, int, int) { sprdList_RightClick(col, row); });
    connect(mnuForeColor, &QAction::triggered, this, [this] { mnuForeColor_Click(); });
    connect(mnuBackColor, &QAction::triggered, this, [this] { mnuBackColor_Click(); });

    tmrRefresh_->setInterval(kRefreshMs);
    tmrRefresh_->setEnabled(false);
    // The handler must be in place before Form_Load, which switches the timer on. Form_Load comes
    // last because the layout works on sprdList.
    tmrRefresh_->setHandler([this] { tmrRefresh_Timer(); });
    Form_Load();
}

// The handler captures this, so it is stopped and removed before the members it uses go away.
frmZQ540_TMon::~frmZQ540_TMon() {
    tmrRefresh_->setEnabled(false);
    tmrRefresh_->setHandler(nullptr);
}

// The order matters: the layout sets tiles_ and the grid size that the colours are cut to, and the
// timer starts only when there are tiles to fill.
void frmZQ540_TMon::Form_Load() {
    buildLayout();
    LoadTileColors();
    tmrRefresh_->setEnabled(true);
}

void frmZQ540_TMon::buildLayout() {
    // A negative row count is taken as no tiles. With 5 meters the grid gets 11 rows: three bands
    // of 3 rows and two separators.
    tiles_ = std::max(0, m_.MonitorTable.maxRows());
    const int rows = TileGridRows(tiles_);
    ListTable.setMaxRows(rows);
    // The separator rows and the gap column are thinner than a line of text.
    sprdList->tableView()->verticalHeader()->setMinimumSectionSize(1);
    sprdList->tableView()->horizontalHeader()->setMinimumSectionSize(1);
    ListTable.setColHidden(0, true);
    ListTable.setRowHidden(0, true);

    const QFont font = sprdList->tableView()->font();
    const int tileW = CharsToPixels(kTileColChars, font);
    for (int c = 1; c <= kTileGridCols; ++c)
        ListTable.setColWidth(c, c == kTileGapCol ? CharsToPixels(kGapColChars, font) : tileW);

    // An odd count leaves the last right-hand place without a meter, and it is greyed out. With 5
    // tiles and 11 rows this is columns 6..9, rows 9..11.
    if (tiles_ % 2 == 1) ListTable.setBlockBackColor(6, rows - 2, 9, rows, kTileFillerGrey);
    // r is the first row of a band of two tiles; the step of 4 is three tile rows and one
    // separator. With 11 rows it takes the values 1, 5 and 9.
    for (int r = 1; r <= rows; r += 4) {
        ListTable.setRowHeight(r + 1, PointsToPixels(kPvRowPt));
        // c0 is the column before the tile: 0 for the left one, 5 (the gap column) for the right
        // one.
        for (int c0 : {0, 5}) {
            // The PV gets the whole width of the tile. The refresh writes it into the first cell
            // of this span.
            ListTable.addSpan(c0 + 1, r + 1, kTileCols, 1);
            ListTable.setText(c0 + 1, r, "Meter");
            ListTable.setText(c0 + 3, r, "Status");
            ListTable.setText(c0 + 1, r + 2, "MV");
            ListTable.setText(c0 + 3, r + 2, "SV");
            for (int c = c0 + 1; c <= c0 + kTileCols; ++c) {
                ListTable.setAlign(c, r, CellAlign::Center);
                ListTable.setAlign(c, r + 2, CellAlign::Center);
            }
            ListTable.setAlign(c0 + 1, r + 1, CellAlign::Right);
            ListTable.setFontSize(c0 + 1, r + 1, kPvFontPt);
        }
        // The last band has no separator below it: with 11 rows, r = 9 would put it in row 12.
        if (r + 3 <= rows) {
            ListTable.setBlockBackColor(1, r + 3, kTileGridCols, r + 3, kBlack);
            ListTable.setRowHeight(r + 3, PointsToPixels(kSeparatorRowPt));
        }
    }

    // As wide and high as the tiles, within the screen (the grid scrolls
    // beyond it).
    sprdList->refreshNow();
    QTableView* v = sprdList->tableView();
    v->setFocusPolicy(Qt::NoFocus);  // no cell cursor on a tile
    int w = 2 * v->frameWidth();
    for (int c = 1; c <= kTileGridCols; ++c) w += ListTable.colWidth(c);
    // A row without a positive height of its own, such as a caption row, counts with the header's
    // default height.
    int h = 2 * v->frameWidth();
    for (int r = 1; r <= rows; ++r)
        h += ListTable.rowHeight(r) > 0 ? ListTable.rowHeight(r) : v->verticalHeader()->defaultSectionSize();
    sprdList->setMinimumSize(FitToScreen(QSize(w, h), v, QSize(60, 160)));
    resize(layout()->minimumSize());
}

// Line k of the file colours tile k. Lines beyond the last tile are ignored, and tiles without a
// line, or without a file, keep the colours they have.
void frmZQ540_TMon::LoadTileColors() {
    const std::optional<std::vector<std::string>> lines = readLines(cfgPath(kMultiColorName));
    if (!lines) return;
    const std::vector<std::optional<TileColors>> colors = ParseMultiColor(*lines);
    const int n = std::min<int>(tiles_, static_cast<int>(colors.size()));
    for (int k = 1; k <= n; ++k) {
        const std::optional<TileColors>& tc = colors[static_cast<std::size_t>(k - 1)];
        if (!tc) continue;  // a malformed line: this tile keeps its colours
        const TileCell t = TileTopLeft(k);
        // The block is the full 4 x 3 tile: for tile 2, whose corner is (6, 1), columns 6..9 and
        // rows 1..3.
        ListTable.setBlockBackColor(t.col, t.row, t.col + kTileCols - 1, t.row + kTileRows - 1, tc->back);
        ListTable.setBlockForeColor(t.col, t.row, t.col + kTileCols - 1, t.row + kTileRows - 1, tc->fore);
    }
}

bool frmZQ540_TMon::SaveTileColors() {
    // The table may have changed since the layout. Rows added later have no tile to take a colour
    // from, and tiles whose row is gone are not saved.
    const int n = std::min(m_.MonitorTable.maxRows(), tiles_);
    std::vector<TileColors> tiles;
    for (int k = 1; k <= n; ++k) {
        const TileCell t = TileTopLeft(k);
        // One cell speaks for the tile, because colours are always painted over the whole block.
        tiles.push_back(TileColors{ListTable.backColor(t.col, t.row), ListTable.foreColor(t.col, t.row)});
    }
    ensureFolder(cfgFolder());
    // The whole file is replaced, so a line that could not be parsed on loading becomes a valid
    // one with the colours its tile shows.
    return writeLinesAtomic(cfgPath(kMultiColorName), MultiColorLines(tiles));
}

void frmZQ540_TMon::tmrRefresh_Timer() {
    // The timer is off while the tiles are filled and comes on again in the last line. A return
    // added in between would end the refresh for good.
    tmrRefresh_->setEnabled(false);
    const CellTable& mon = m_.MonitorTable;
    const int n = std::min(mon.maxRows(), tiles_);
    for (int k = 1; k <= n; ++k) {
        const TileView v = DecodeTile(m_, k);
        const TileCell t = TileTopLeft(k);
        // Address and status go right of their captions and are written on each pass. The values
        // below are optional: for a row that was not read they are empty, and the cells keep their
        // last texts.
        ListTable.setText(t.col + 1, t.row, v.addr.toStdString());
        ListTable.setText(t.col + 3, t.row, v.status.toStdString());
        if (v.pv) ListTable.setText(t.col, t.row + 1, v.pv->toStdString());
        if (v.mv) ListTable.setText(t.col + 1, t.row + 2, v.mv->toStdString());
        if (v.sv) ListTable.setText(t.col + 3, t.row + 2, v.sv->toStdString());
    }
    tmrRefresh_->setEnabled(true);
}

void frmZQ540_TMon::sprdList_RightClick(int col, int row) {
    // Keeps the tile's corner rather than the clicked cell, since changeColor counts its block
    // from there.
    stored_ = TileTopLeftOfClick(col, row);
    runPopup_(*mnuChangeColor);
}

void frmZQ540_TMon::mnuForeColor_Click() { changeColor(false); }
void frmZQ540_TMon::mnuBackColor_Click() { changeColor(true); }

void frmZQ540_TMon::changeColor(bool back) {
    // A copy, so that the colour offered and the block painted belong to the same tile even if
    // stored_ changes while the chooser is open.
    const TileCell t = stored_;
    const Color current = back ? ListTable.backColor(t.col, t.row) : ListTable.foreColor(t.col, t.row);
    const std::optional<std::uint32_t> chosen = dialogs_.chooseColor(current);
    // Cancelled: nothing is painted and the file is left alone.
    if (!chosen) return;
    const int c2 = t.col + kTileCols - 1, r2 = t.row + kTileRows - 1;
    if (back) ListTable.setBlockBackColor(t.col, t.row, c2, r2, *chosen);
    else ListTable.setBlockForeColor(t.col, t.row, c2, r2, *chosen);
    SaveTileColors();  // a failed write is silent; the colour stays painted
}

void frmZQ540_TMon::btnClose_Click() {
    // reject() only hides the dialog; the refresh would otherwise run on until the destructor.
    tmrRefresh_->setEnabled(false);
    reject();
}

}  // namespace zq
