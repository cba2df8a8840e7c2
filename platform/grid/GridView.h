// The widget that shows a CellTable: a Qt table view over an adapter model,
// so the table keeps the one copy of the data. Row 0 and column 0 of the
// table are the view's headers; a table with two header rows shows both.
// Header merges (within the upper row, over both rows, across columns of the
// lower row, the corner cell over both rows) are drawn as one cell and
// report their first cell when clicked.
//
// Table changes are collected and applied on the next turn of the event
// loop, so a burst of writes (a full log row, a whole table refresh) costs
// one repaint, of the cells that changed; a hidden view applies them when it
// is shown.
#pragma once

#include <cstdint>

#include <QRect>
#include <QWidget>

#include "CellTable.h"

class QTableView;

namespace zq {

class GridModel;
class GridHeader;

class GridView : public QWidget {
    Q_OBJECT
public:
    explicit GridView(CellTable* table = nullptr, QWidget* parent = nullptr);
    ~GridView() override;

    CellTable* table() const;
    void setTable(CellTable* table);

    // Applies pending table changes now instead of on the next event loop turn.
    void refreshNow();

    // Marks a block (columns c1..c2, rows r1..r2) as the view's selection;
    // the user cannot change it by clicking.
    void setSelection(int c1, int r1, int c2, int r2);
    void clearSelection();

    // Where a cell is drawn, in this widget's coordinates (empty when it is
    // not on screen). Header rows and column 0 give the header sections.
    QRect cellRect(int col, int row) const;

    QTableView* tableView() const;

    // Data cells drawn since the view was made: tests and benchmarks see
    // what a change repaints.
    std::uint64_t paintedCells() const;

signals:
    // A left click on a cell; header rows give row 0 (or -1000 / -999 when
    // the table has two header rows), the row header column gives col 0.
    void click(int col, int row);
    // A left click on a button cell (after `click`). Button cells are push
    // buttons: the event comes once per click, on the release, with `down`
    // false (the button is up again).
    void buttonClicked(int col, int row, bool down);
    // A right button press on a cell: kind 1 single, 2 double; x and y in
    // this widget's coordinates.
    void rightClick(int kind, int col, int row, int x, int y);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class GridModel;
    friend class GridHeader;
    void applyLayout();
    void applyActiveCell(int col, int row);
    void onCellClicked(int col, int row);
    void emitRightClick(QEvent* event, QWidget* source, int col, int row);

    struct Private;
    Private* p;
};

}  // namespace zq
