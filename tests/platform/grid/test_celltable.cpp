/*
 * Pins down how CellTable stores cells and tells its observers about changes. Most tests change a
 * small table and read it back through the getters, with attention to the edges: rows and columns
 * dropped and grown again, addresses outside the table, and the header rows with their special row
 * constants. Others attach a Recorder and compare the notices it collected. A Recorder must be
 * removed before it goes out of scope or else outlive the table, since the table calls its
 * observers even while it is being destroyed.
 */
#include "CellTable.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

using zq::CellAlign;
using zq::CellKind;
using zq::CellTable;
using zq::Color;

namespace {

// Keeps each notice in order of arrival, so tests can check how many came as well as what they
// held. Cell notices are stored as the rectangle c1, r1, c2, r2.
struct Recorder : CellTable::Observer {
    std::vector<std::tuple<int, int, int, int>> cells;
    int structure = 0;
    std::vector<std::pair<int, int>> active;
    // Stays null until the table reports its end. By then the table is going away, so the pointer
    // is good for comparing only.
    CellTable* destroyed = nullptr;
    void cellsChanged(int c1, int r1, int c2, int r2) override { cells.emplace_back(c1, r1, c2, r2); }
    void structureChanged() override { ++structure; }
    void activeCellChanged(int col, int row) override { active.emplace_back(col, row); }
    void tableDestroyed(CellTable* t) override { destroyed = t; }
};

// Row count rules: each case starts from 3 rows with the text "r<n>" in column 1.
struct RowCase {
    // Label shown in failure messages and, through PrintTo, as the parameter's printed value.
    const char* what;
    int newCount;
    int expectRows;
    // Needs exactly expectRows entries, because the test reads index r - 1 for each row up to that
    // count.
    std::vector<const char*> expectCol1;  // rows 1..expectRows
};

// googletest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// RowCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const RowCase& c, std::ostream* os) { *os << c.what; }

class RowCountRules : public ::testing::TestWithParam<RowCase> {};

TEST_P(RowCountRules, KeepsOrDropsRowsAsCounted) {
    const RowCase& tc = GetParam();
    CellTable t("T", 4, 3);
    for (int r = 1; r <= 3; ++r) {
        t.setText(1, r, "r" + std::to_string(r));
        t.setBackColor(2, r, 0x00112233);
    }
    t.setMaxRows(tc.newCount);
    ASSERT_EQ(t.maxRows(), tc.expectRows) << tc.what;
    // With expectRows 0 this loop does nothing, and the default read below is then the only
    // content check for that case.
    for (int r = 1; r <= tc.expectRows; ++r) EXPECT_EQ(t.text(1, r), tc.expectCol1[r - 1]) << tc.what << " row " << r;
    // Rows beyond the count read as defaults.
    EXPECT_EQ(t.text(1, tc.expectRows + 1), "");
}

// The cases cover both directions and the borders: down to nothing, one more, fewer, unchanged and
// several more. Growing from 3 to 6 must keep r1 to r3 and add three empty rows.
INSTANTIATE_TEST_SUITE_P(
    CellTable, RowCountRules,
    ::testing::Values(RowCase{"0 removes all", 0, 0, {}},
                      RowCase{"count+1 appends an empty row", 4, 4, {"r1", "r2", "r3", ""}},
                      RowCase{"smaller drops", 2, 2, {"r1", "r2"}},
                      RowCase{"same count keeps", 3, 3, {"r1", "r2", "r3"}},
                      RowCase{"larger grows with empty rows", 6, 6, {"r1", "r2", "r3", "", "", ""}}));

// Row 4 gets a text, a colour, a kind, a height and a hidden flag, is cut off and then grown back.
// Values left in storage by the cut would show up again here, so dropping rows has to discard the
// row's own settings as well as its cells.
TEST(CellTable, DroppedRowsComeBackEmptyWithDefaultLooks) {
    CellTable t("T", 3, 5);
    t.setText(1, 4, "old");
    t.setBackColor(1, 4, 65280);
    t.setKind(2, 4, CellKind::Button);
    t.setRowHeight(4, 30);
    t.setRowHidden(4, true);
    t.setMaxRows(1);
    t.setMaxRows(5);
    EXPECT_EQ(t.text(1, 4), "");
    EXPECT_EQ(t.backColor(1, 4), zq::kWhite);
    // backColor alone can't settle this, since white is also what a cell without a colour of its
    // own returns.
    EXPECT_FALSE(t.hasBackColor(1, 4));
    EXPECT_EQ(t.kind(2, 4), CellKind::Static);
    EXPECT_EQ(t.rowHeight(4), 0);
    EXPECT_FALSE(t.rowHidden(4));
}

TEST(CellTable, LogStyleCutBackAndRegrowKeepsOnlyNewRows) {
    // The communication log: 500 rows, cut back to one emptied row when full.
    CellTable t("sprdCommD", 513, 500);
    // Column 0 is the row header and comes on top of the 513 data columns, so the loop starts at 0
    // and includes 513.
    for (int r = 1; r <= 500; ++r)
        for (int c = 0; c <= 513; ++c) t.setText(c, r, "x");
    t.setMaxRows(1);
    // Cutting back to one row keeps row 1 with its old "x" texts, so it has to be emptied
    // separately. The false asks for looks to be reset along with the data.
    t.clearRange(0, 1, 513, 1, false);
    t.setText(0, 1, "SEND");
    // Grows by one row at a time, 499 steps from 1 to 500, and none of the old texts may return on
    // the way.
    for (int n = 2; n <= 500; ++n) t.setMaxRows(t.maxRows() + 1);
    EXPECT_EQ(t.text(0, 1), "SEND");
    EXPECT_EQ(t.text(1, 1), "");
    EXPECT_EQ(t.text(513, 500), "");
    EXPECT_EQ(t.text(7, 250), "");
}

TEST(CellTable, ColoursReadBackExactly) {
    CellTable t("T", 3, 3);
    const Color colours[] = {65280, 0x000000FF, 0x00FF0000, 0x00C0FFC0, 0x00000000, 0x00FFFFFF, 0x00123456};
    for (Color c : colours) {
        t.setBackColor(2, 2, c);
        // The text colour is the complement of the background, so the two always differ and mixing
        // them up would fail. For 65280, which is 0x0000FF00, it is 0x00FF00FF.
        t.setForeColor(2, 2, c ^ 0x00FFFFFF);
        EXPECT_EQ(t.backColor(2, 2), c);
        EXPECT_EQ(t.foreColor(2, 2), c ^ 0x00FFFFFF);
    }
    // Block form covers the whole rectangle, whichever corner comes first.
    t.setBlockBackColor(3, 3, 1, 1, 65280);
    for (int c = 1; c <= 3; ++c)
        for (int r = 1; r <= 3; ++r) EXPECT_EQ(t.backColor(c, r), 65280u) << c << "," << r;
    // Column 0 lies just outside the block and must keep its default.
    EXPECT_EQ(t.backColor(0, 1), zq::kWhite);
}

TEST(CellTable, ClearRangeDataOnlyKeepsColoursOtherwiseResetsThem) {
    for (bool dataOnly : {true, false}) {
        CellTable t("T", 4, 4);
        for (int c = 1; c <= 4; ++c)
            for (int r = 1; r <= 4; ++r) {
                t.setText(c, r, "v");
                t.setBackColor(c, r, 65280);
                t.setForeColor(c, r, 0x000000FF);
            }
        // Clears the inner 2 by 2 block of a 4 by 4 table, which leaves a ring of untouched cells
        // on all sides to catch a range that is off by one.
        t.clearRange(2, 2, 3, 3, dataOnly);
        for (int c = 1; c <= 4; ++c)
            for (int r = 1; r <= 4; ++r) {
                bool inside = c >= 2 && c <= 3 && r >= 2 && r <= 3;
                EXPECT_EQ(t.text(c, r), inside ? "" : "v") << dataOnly << " " << c << "," << r;
                Color back = inside && !dataOnly ? zq::kWhite : 65280;
                Color fore = inside && !dataOnly ? zq::kBlack : 0x000000FF;
                EXPECT_EQ(t.backColor(c, r), back) << dataOnly << " " << c << "," << r;
                EXPECT_EQ(t.foreColor(c, r), fore) << dataOnly << " " << c << "," << r;
            }
    }
}

// What row 0 means depends on the number of header rows. With one, it is the same row as
// kHeaderRowUpper, and kHeaderRowLower does not exist. With two, it is the same row as
// kHeaderRowLower, and the upper row is reached only through its constant. Code that writes to row
// 0 therefore hits the header row next to the data in both layouts.
TEST(CellTable, HeaderRowsAddressing) {
    CellTable one("T", 3, 2);
    one.setText(1, 0, "Min");
    EXPECT_EQ(one.text(1, CellTable::kHeaderRowUpper), "Min");  // the only header row
    one.setText(1, CellTable::kHeaderRowLower, "ignored");     // no second header row
    EXPECT_EQ(one.text(1, 0), "Min");
    EXPECT_EQ(one.text(1, CellTable::kHeaderRowLower), "");

    CellTable two("T", 3, 2);
    two.setTwoHeaderRows(true);
    two.setText(1, CellTable::kHeaderRowUpper, "Scale Y1");
    two.setText(1, CellTable::kHeaderRowLower, "Min");
    EXPECT_EQ(two.text(1, CellTable::kHeaderRowUpper), "Scale Y1");
    EXPECT_EQ(two.text(1, 0), "Min");  // row 0 is the lower header row
    two.setText(2, 0, "Max");
    EXPECT_EQ(two.text(2, CellTable::kHeaderRowLower), "Max");
    // Header text must not spill into the first data row.
    EXPECT_EQ(two.text(1, 1), "");
    // Header rows survive row count changes.
    two.setMaxRows(0);
    // The table has no data rows at this point, yet both header rows keep their text.
    EXPECT_EQ(two.text(1, CellTable::kHeaderRowUpper), "Scale Y1");
    EXPECT_EQ(two.text(1, 0), "Min");
    // Clearing from the upper header row down reaches both header rows.
    two.clearRange(0, CellTable::kHeaderRowUpper, 3, 0, true);
    EXPECT_EQ(two.text(1, CellTable::kHeaderRowUpper), "");
    EXPECT_EQ(two.text(2, 0), "");
}

struct OutCase {
    int col, row;
};

TEST(CellTable, OutOfRangeReadsGiveDefaultsAndWritesAreIgnored) {
    // Columns just below 0 and just past 3, the row just past the last, negative rows that are no
    // header constant, the lower header row of a table that has only one, and an address far
    // outside.
    const OutCase cases[] = {{-1, 1}, {4, 1}, {1, 4}, {1, -1}, {1, -5}, {1, CellTable::kHeaderRowLower}, {1000, 1000}};
    for (const OutCase& oc : cases) {
        CellTable t("T", 3, 3);
        Recorder rec;
        t.addObserver(&rec);
        t.setText(oc.col, oc.row, "x");
        t.setBackColor(oc.col, oc.row, 65280);
        t.setForeColor(oc.col, oc.row, 255);
        t.setKind(oc.col, oc.row, CellKind::Button);
        t.setHint(oc.col, oc.row, "h");
        t.setFontSize(oc.col, oc.row, 12);
        t.setAlign(oc.col, oc.row, CellAlign::Right);
        t.setDropDownItems(oc.col, oc.row, {"a"});
        EXPECT_EQ(t.text(oc.col, oc.row), "") << oc.col << "," << oc.row;
        EXPECT_EQ(t.backColor(oc.col, oc.row), zq::kWhite);
        EXPECT_EQ(t.foreColor(oc.col, oc.row), zq::kBlack);
        EXPECT_EQ(t.kind(oc.col, oc.row), CellKind::Static);
        EXPECT_EQ(t.hint(oc.col, oc.row), "");
        EXPECT_EQ(t.fontSize(oc.col, oc.row), 0);
        EXPECT_EQ(t.align(oc.col, oc.row), CellAlign::Default);
        EXPECT_TRUE(t.dropDownItems(oc.col, oc.row).empty());
        // Ignored writes must be silent too: an observer would otherwise redraw for a change that
        // never happened.
        EXPECT_TRUE(rec.cells.empty());
        // Nothing leaked into a real cell.
        for (int c = 0; c <= 3; ++c)
            for (int r = 0; r <= 3; ++r) EXPECT_TRUE(t.isDefaultCell(c, r)) << c << "," << r;
        // rec is declared after t and so is destroyed first; left registered, it would be called
        // by t's destructor after its own end.
        t.removeObserver(&rec);
    }
}

TEST(CellTable, ColumnCountShrinkThenGrowGivesEmptyColumns) {
    CellTable t("T", 5, 2);
    t.setText(5, 1, "far");
    t.setColWidth(5, 80);
    t.setMaxCols(3);
    EXPECT_EQ(t.text(5, 1), "");
    t.setMaxCols(5);
    EXPECT_EQ(t.text(5, 1), "");
    // 0 means no width has been set, so the 80 went away with the dropped column.
    EXPECT_EQ(t.colWidth(5), 0);
    t.setText(5, 1, "new");
    EXPECT_EQ(t.text(5, 1), "new");
}

// Arguments are column, row, columns, rows. The span at 1,1 covers columns 1 to 3 and rows 1 to 2,
// and the one at 2,2 shares cells 2,2 and 3,2 with it. The older one is removed whole, not
// trimmed, and the new one goes to the end of the list, so three remain with the new one at index
// 2.
TEST(CellTable, SpansReplaceOverlappingOnesAndIgnoreSingleCells) {
    CellTable t("T", 9, 5);
    t.setTwoHeaderRows(true);
    t.addSpan(1, CellTable::kHeaderRowUpper, 2, 1);
    t.addSpan(3, CellTable::kHeaderRowUpper, 2, 1);
    t.addSpan(1, 1, 3, 2);
    t.addSpan(2, 2, 2, 2);  // overlaps the 1,1 span: replaces it
    t.addSpan(5, 5, 1, 1);  // a single cell is no span
    t.addSpan(5, 5, 0, 3);  // nor an empty one
    ASSERT_EQ(t.spans().size(), 3u);
    EXPECT_EQ(t.spans()[0].col, 1);
    EXPECT_EQ(t.spans()[0].row, CellTable::kHeaderRowUpper);
    EXPECT_EQ(t.spans()[1].col, 3);
    EXPECT_EQ(t.spans()[2].col, 2);
    EXPECT_EQ(t.spans()[2].row, 2);
    EXPECT_EQ(t.spans()[2].cols, 2);
    t.clearSpans();
    EXPECT_TRUE(t.spans().empty());
}

TEST(CellTable, HeaderMergesStayInTheHeaderRows) {
    CellTable t("T", 9, 5);
    t.setTwoHeaderRows(true);
    const int up = CellTable::kHeaderRowUpper, low = CellTable::kHeaderRowLower;
    t.addSpan(3, low, 2, 1);  // lower row across two columns
    t.addSpan(5, low, 2, 3);  // cannot reach into the data rows
    t.addSpan(0, up, 1, 2);   // the corner over both header rows
    t.addSpan(1, up, 1, 5);   // over both header rows, not beyond
    ASSERT_EQ(t.spans().size(), 4u);
    // Index 1 asked for 3 rows from the lower header row and is cut to 1; index 3 asked for 5 from
    // the upper one and is cut to 2.
    EXPECT_EQ(t.spans()[1].rows, 1);
    EXPECT_EQ(t.spans()[3].rows, 2);
    // A cell to look up and the top-left corner of the span expected to cover it.
    struct Case {
        int col, row;
        int spanCol, spanRow;  // -1: no span
    };
    // A cell anywhere inside a merge finds that merge, and for the lower header row both 0 and its
    // constant work as address. A merge that starts in the lower row reports row 0, not the
    // constant: 4,low gives 3,0. Cells directly above, below or beside a merge find nothing.
    for (Case c : {Case{0, up, 0, up}, Case{0, low, 0, up}, Case{0, 0, 0, up}, Case{1, low, 1, up},
                   Case{1, 1, -1, 0}, Case{4, low, 3, 0}, Case{4, up, -1, 0}, Case{6, 0, 5, 0},
                   Case{6, 1, -1, 0}, Case{2, up, -1, 0}}) {
        const zq::CellSpan* s = t.spanAt(c.col, c.row);
        if (c.spanCol < 0) {
            EXPECT_EQ(s, nullptr) << c.col << "," << c.row;
            continue;
        }
        ASSERT_NE(s, nullptr) << c.col << "," << c.row;
        EXPECT_EQ(s->col, c.spanCol) << c.col << "," << c.row;
        EXPECT_EQ(s->row, c.spanRow) << c.col << "," << c.row;
    }
    // A merge over both rows replaces a lower-row merge it touches.
    t.addSpan(4, up, 1, 2);
    // The old merge covered columns 3 and 4. It was touched only at column 4 but is removed whole,
    // so column 3 is left without one.
    EXPECT_EQ(t.spanAt(3, low), nullptr);
    ASSERT_NE(t.spanAt(4, low), nullptr);
    EXPECT_EQ(t.spanAt(4, low)->row, up);
    // With one header row the header merges keep to row 0.
    CellTable one("One", 4, 3);
    one.addSpan(1, 0, 3, 2);
    ASSERT_EQ(one.spans().size(), 1u);
    EXPECT_EQ(one.spans()[0].rows, 1);
    EXPECT_EQ(one.spanAt(2, 1), nullptr);
}

TEST(CellTable, ActiveCellIsReportedEveryTime) {
    CellTable t("T", 3, 3);
    Recorder rec;
    t.addObserver(&rec);
    t.setActiveCell(0, 3);
    t.setActiveCell(0, 3);  // the same cell again still brings it into view
    EXPECT_EQ(t.activeCol(), 0);
    EXPECT_EQ(t.activeRow(), 3);
    ASSERT_EQ(rec.active.size(), 2u);
    // Both calls name the same cell, so the second entry exists only because the table does not
    // filter repeats here, unlike setText with an unchanged text.
    EXPECT_EQ(rec.active[1], std::make_pair(0, 3));
    t.removeObserver(&rec);
}

TEST(CellTable, ObserversHearCellAndStructureChangesOnly) {
    auto t = std::make_unique<CellTable>("T", 3, 3);
    Recorder rec;
    t->addObserver(&rec);
    t->setText(2, 1, "a");
    t->setText(2, 1, "a");  // unchanged: no notice
    t->setBackColor(1, 2, 65280);
    ASSERT_EQ(rec.cells.size(), 2u);
    // A change to one cell is reported as a rectangle whose two corners are equal.
    EXPECT_EQ(rec.cells[0], std::make_tuple(2, 1, 2, 1));
    EXPECT_EQ(rec.cells[1], std::make_tuple(1, 2, 1, 2));
    t->setMaxRows(4);
    t->setColHidden(1, true);
    // One notice for the row count and one for hiding a column.
    EXPECT_EQ(rec.structure, 2);
    // rec is still registered and alive here, so the destructor can reach it.
    t.reset();
    EXPECT_NE(rec.destroyed, nullptr);
}

TEST(CellTable, ObserverMayRemoveItselfWhileNotified) {
    CellTable t("T", 3, 3);
    // Records the notice first and then unregisters from within the callback, which changes the
    // observer list while the table is going through it.
    struct SelfRemover : Recorder {
        CellTable* table = nullptr;
        void cellsChanged(int c1, int r1, int c2, int r2) override {
            Recorder::cellsChanged(c1, r1, c2, r2);
            table->removeObserver(this);
        }
    } a;
    Recorder b;
    a.table = &t;
    // a is registered ahead of b on purpose. If its removal shifted the list under the running
    // loop, b would miss the first change and end with 1 entry instead of 2.
    t.addObserver(&a);
    t.addObserver(&b);
    t.setText(1, 1, "x");
    t.setText(1, 1, "y");
    EXPECT_EQ(a.cells.size(), 1u);
    EXPECT_EQ(b.cells.size(), 2u);
    t.removeObserver(&b);
}

TEST(CellTable, CellPropertiesAndAltRowColours) {
    CellTable t("T", 3, 4);
    t.setKind(1, 1, CellKind::DropDown);
    t.setDropDownItems(1, 1, {"O", "X"});
    t.setAlign(2, 1, CellAlign::Center);
    t.setFontSize(2, 1, 9.75);
    t.setHint(3, 1, "온도");
    EXPECT_EQ(t.kind(1, 1), CellKind::DropDown);
    // The extra parentheses keep the macro from splitting the braced list at its comma.
    EXPECT_EQ(t.dropDownItems(1, 1), (std::vector<std::string>{"O", "X"}));
    EXPECT_EQ(t.align(2, 1), CellAlign::Center);
    EXPECT_DOUBLE_EQ(t.fontSize(2, 1), 9.75);
    EXPECT_EQ(t.hint(3, 1), "온도");
    t.setAltRowColors(true, 0x00C0FFC0, zq::kWhite);
    // Odd rows take the first colour and even rows the second, counted from data row 1.
    EXPECT_EQ(t.altRowColor(1), 0x00C0FFC0u);
    EXPECT_EQ(t.altRowColor(2), zq::kWhite);
    EXPECT_EQ(t.altRowColor(3), 0x00C0FFC0u);
}

}  // namespace

TEST(CellTable, ColoursWrittenAgainChangeAndReportNothing) {
    Recorder rec;  // outlives the table
    CellTable t("T", 5, 5);
    t.addObserver(&rec);
    t.setBlockBackColor(1, 1, 4, 4, 0x00C0C0C0);
    t.setForeColor(2, 2, 65280);
    // The block call counts as one notice for all its 16 cells, and the text colour adds the
    // second.
    ASSERT_EQ(rec.cells.size(), 2u);
    // The same colours again: nothing changes, nobody hears of it.
    t.setBackColor(2, 2, 0x00C0C0C0);
    t.setForeColor(2, 2, 65280);
    t.setBlockBackColor(1, 1, 4, 4, 0x00C0C0C0);
    EXPECT_EQ(rec.cells.size(), 2u);
    // A block in which two cells change reports the box around those two.
    t.setBackColor(2, 3, 255);
    t.setBackColor(4, 2, 255);
    // Drops the notices of the two setup writes, so that only the block call is counted next.
    rec.cells.clear();
    t.setBlockBackColor(1, 1, 4, 4, 0x00C0C0C0);
    ASSERT_EQ(rec.cells.size(), 1u);
    // The changed cells are 2,3 and 4,2, so the box runs over columns 2 to 4 and rows 2 to 3. It
    // may include cells that did not change, but it is smaller than the block that was asked for.
    EXPECT_EQ(rec.cells[0], std::make_tuple(2, 2, 4, 3));
    EXPECT_EQ(t.backColor(2, 3), 0x00C0C0C0u);
    // White on a cell never coloured is a change: the cell's colour is now
    // its own, no longer the alternating row colour.
    rec.cells.clear();
    t.setBackColor(5, 5, zq::kWhite);
    EXPECT_EQ(rec.cells.size(), 1u);
    EXPECT_TRUE(t.hasBackColor(5, 5));
    // Now the cell has white as its own colour, so writing it again changes nothing and the count
    // stays at 1.
    t.setBackColor(5, 5, zq::kWhite);
    EXPECT_EQ(rec.cells.size(), 1u);
}
