// A table of text cells: the data model behind every grid of the programs,
// shown (GridView) or hidden (the meter tables). No Qt widgets involved.
//
// Columns 0..maxCols and rows 0..maxRows; column 0 holds the row headers and
// row 0 the column headers. A table with two header rows addresses them as
// rows -1000 (upper) and -999 (lower); row 0 is the same row as -999.
// Every cell operation is constant time. Reads outside the table give the
// defaults; writes outside it are ignored.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zq {

// Colours are the system's 0x00BBGGRR integers; they read back exactly.
using Color = std::uint32_t;
constexpr Color kWhite = 0x00FFFFFF;
constexpr Color kBlack = 0x00000000;

// Edit: a plain text cell the user may type into (static cells are read-only).
enum class CellKind { Static, Button, DropDown, Edit };
enum class CellAlign { Default, Left, Center, Right };

struct CellSpan {
    int col, row, cols, rows;
};

class CellTable {
public:
    static constexpr int kHeaderRowUpper = -1000;
    static constexpr int kHeaderRowLower = -999;

    CellTable(std::string name, int maxCols, int maxRows);
    ~CellTable();
    CellTable(const CellTable&) = delete;
    CellTable& operator=(const CellTable&) = delete;

    const std::string& name() const;

    int maxCols() const;
    void setMaxCols(int n);
    int maxRows() const;
    // 0 removes every row with its cells, maxRows()+1 appends one empty row,
    // a smaller count drops the rows beyond it.
    void setMaxRows(int n);
    void setTwoHeaderRows(bool on);
    bool twoHeaderRows() const;

    // Cell text ("" until written).
    const std::string& text(int col, int row) const;
    void setText(int col, int row, std::string text);

    Color backColor(int col, int row) const;  // default kWhite
    // Whether a colour was written since the cell was last reset; a view
    // shows the alternating row colour under a back colour never written.
    bool hasBackColor(int col, int row) const;
    bool hasForeColor(int col, int row) const;
    void setBackColor(int col, int row, Color c);
    Color foreColor(int col, int row) const;  // default kBlack
    void setForeColor(int col, int row, Color c);
    // Block forms: columns c1..c2, rows r1..r2, inclusive. A colour (or a
    // text) written as it already is changes nothing and is not reported.
    void setBlockBackColor(int c1, int r1, int c2, int r2, Color c);
    void setBlockForeColor(int c1, int r1, int c2, int r2, Color c);

    CellKind kind(int col, int row) const;
    void setKind(int col, int row, CellKind k);
    const std::vector<std::string>& dropDownItems(int col, int row) const;
    void setDropDownItems(int col, int row, std::vector<std::string> items);

    CellAlign align(int col, int row) const;
    void setAlign(int col, int row, CellAlign a);
    double fontSize(int col, int row) const;  // 0 = the view's default
    void setFontSize(int col, int row, double pt);
    const std::string& hint(int col, int row) const;
    void setHint(int col, int row, std::string hint);

    // Empties texts in the range; unless dataOnly, colours go back to the defaults too.
    void clearRange(int c1, int r1, int c2, int r2, bool dataOnly);

    // Merges cols x rows cells from (col, row). A span from the upper header
    // row may cover both header rows (rows 2); one from the lower (or only)
    // header row stays in it; data spans stay in the data rows.
    void addSpan(int col, int row, int cols, int rows);
    // The span that covers the cell, or null. Header rows are given as
    // -1000 / -999 (or 0); a span's row is canonical (-1000 or 0 for headers).
    const CellSpan* spanAt(int col, int row) const;
    const std::vector<CellSpan>& spans() const;
    void clearSpans();

    int colWidth(int col) const;  // pixels; 0 = default
    void setColWidth(int col, int px);
    bool colHidden(int col) const;
    void setColHidden(int col, bool hidden);
    int rowHeight(int row) const;  // pixels; 0 = default
    void setRowHeight(int row, int px);
    bool rowHidden(int row) const;
    void setRowHidden(int row, bool hidden);

    // Alternating row colours for the data rows (odd rows a, even rows b).
    void setAltRowColors(bool on, Color odd, Color even);
    bool altRowColors() const;
    Color altRowColor(int row) const;
    Color altRowColorOdd() const;
    Color altRowColorEven() const;

    // The active cell; the view scrolls it into view.
    void setActiveCell(int col, int row);
    int activeCol() const;
    int activeRow() const;

    // True when the cell holds nothing but defaults (text, colours, kind,
    // alignment, font size, hint, drop-down items).
    bool isDefaultCell(int col, int row) const;
    // Every cell, row and column property and every span back to its default;
    // the row and column counts, the header rows and the active cell stay.
    void resetAll();

    // Change notification for views. `cells` covers c1..c2 x r1..r2; a
    // structure change (sizes, counts, spans, hidden) asks for a full reset.
    // Rows are reported canonically: -1000 for the upper header row, 0 for
    // the lower (or only) header row.
    struct Observer {
        virtual ~Observer() = default;
        virtual void cellsChanged(int c1, int r1, int c2, int r2) = 0;
        virtual void structureChanged() = 0;
        virtual void activeCellChanged(int col, int row) = 0;
        // The table is being destroyed; drop every pointer to it.
        virtual void tableDestroyed(CellTable*) {}
    };
    void addObserver(Observer* o);
    void removeObserver(Observer* o);

private:
    struct Impl;
    Impl* d;
};

}  // namespace zq
