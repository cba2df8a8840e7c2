// The multi-meter windows' pure logic: decoding a monitor row for the multi
// control grid, the button cells' truth table and write list, the two
// dialogs' write lists and refusals, the tile layout and texts, and the
// colour file. Runs under a German environment ("," as the decimal
// separator): the grid must not depend on it, the tiles must follow it.
#include "frmZQ540_MultiLogic.h"
#include "frmZQ540_TMonLogic.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <QLocale>

#include "GermanLocale.h"
#include "mdlZQ540.h"

using namespace zq;

namespace {

// The lambda runs while this file's globals are initialised, so the locale is already switched
// when the tests below ask QLocale::system() for the separator.
const bool kGermanEnvironment = [] {
    zq::test::useGermanLocale();
    return true;
}();

// Three meters (addresses 1, 2, 3); meter 2 connected, its row polled with
// the given cells over a reset meter at DP-P 1.
struct Table {
    mdlZQ540 m;
    // Three layers are written in order and the later one wins: "0" in columns 2 to 29, then the
    // base cells, then the case's own cells. The case "DP 0" thus replaces the base DPP of "1".
    explicit Table(const std::map<int, std::string>& cells = {}) {
        m.BuildMeterList({1, 2, 3});
        // Connection flags count from 0 and table rows from 1, so index 1 belongs to row 2.
        m.gMeterConn[1] = true;
        // Every register column needs a text, because a single empty one makes the whole row count
        // as unread.
        for (int c = 2; c <= 29; ++c) m.MonitorTable.setText(c, 2, "0");
        const std::map<int, std::string> base = {{MonCol::Addr, "2"}, {MonCol::Status, "OK"},
                                                 {MonCol::DPP, "1"},  {MonCol::NOWSTS, "1"},
                                                 {MonCol::SVNO, "1"}, {MonCol::CMPT, "7"}};
        for (const auto& [c, t] : base) m.MonitorTable.setText(c, 2, t);
        for (const auto& [c, t] : cells) m.MonitorTable.setText(c, 2, t);
    }
    // Decodes the table as it stands at the call. A test that changes a cell afterwards has to
    // call this again.
    MultiRowView row() const { return DecodeMultiRow(m, 2); }
};

// Guards the rest of the file: without a comma locale the tile texts would fail for an unrelated
// reason, and the grid's "123.4" would not show that the grid ignores the locale.
TEST(MultiLocale, EnvironmentUsesComma) {
    ASSERT_TRUE(kGermanEnvironment);
    EXPECT_EQ(QLocale::system().decimalPoint(), QStringLiteral(","));
}

// ---- grid decoding --------------------------------------------------------------------

struct DecodeCase {
    const char* what;
    std::map<int, std::string> cells;
    std::string pv, sv, mv, runTime, restTime, svno, tsv;
};

// PV and SV shift by the row's decimal count: 1234 at DP 1 gives "123.4", 2505 at DP 2 gives
// "25.05". MV has one decimal whatever DP is. TMU chooses the time units, so 125 reads "2m05s" at
// TMU 1 and "2h05m" at TMU 0; for -61 both quotient and remainder keep the sign. The SV number
// selects the target column, 2 meaning SV1 + 1. Numbers 0 and 5 select none and leave the text
// empty; 5 takes neither the fourth target's 99 nor column 27's 77.
TEST(MultiDecode, Table) {
    const std::vector<DecodeCase> cases = {
        {"DP 0", {{MonCol::DPP, "0"}, {MonCol::NPV, "250"}, {MonCol::NSV, "300"}},
         "250", "300", "0.0", "0h00m", "0h00m", "1", "0"},
        {"DP 1", {{MonCol::NPV, "1234"}, {MonCol::NSV, "5"}}, "123.4", "0.5", "0.0", "0h00m", "0h00m", "1", "0.0"},
        {"DP 2", {{MonCol::DPP, "2"}, {MonCol::NPV, "2505"}}, "25.05", "0.00", "0.0", "0h00m", "0h00m", "1", "0.00"},
        {"negative PV and SV", {{MonCol::NPV, "-5"}, {MonCol::NSV, "-123"}},
         "-0.5", "-12.3", "0.0", "0h00m", "0h00m", "1", "0.0"},
        {"MV whatever DP", {{MonCol::DPP, "2"}, {MonCol::MVOUT, "1000"}},
         "0.00", "0.00", "100.0", "0h00m", "0h00m", "1", "0.00"},
        {"negative MV", {{MonCol::MVOUT, "-55"}}, "0.0", "0.0", "-5.5", "0h00m", "0h00m", "1", "0.0"},
        {"TMU 1", {{MonCol::TMU, "1"}, {MonCol::RSGTM, "59"}, {MonCol::BRSGTM, "125"}},
         "0.0", "0.0", "0.0", "0m59s", "2m05s", "1", "0.0"},
        {"TMU 0", {{MonCol::TMU, "0"}, {MonCol::RSGTM, "61"}, {MonCol::BRSGTM, "125"}},
         "0.0", "0.0", "0.0", "1h01m", "2h05m", "1", "0.0"},
        {"negative time", {{MonCol::TMU, "1"}, {MonCol::RSGTM, "-61"}},
         "0.0", "0.0", "0.0", "-1m-01s", "0m00s", "1", "0.0"},
        {"SV number 0", {{MonCol::SVNO, "0"}, {MonCol::SV1, "1234"}}, "0.0", "0.0", "0.0", "0h00m", "0h00m", "0", ""},
        // An empty register cell: the row holds no monitor reply, nothing is shown.
        {"SV number empty", {{MonCol::SVNO, ""}}, "", "", "", "", "", "", ""},
        {"SV number 2", {{MonCol::SVNO, "2"}, {MonCol::SV1 + 1, "1234"}},
         "0.0", "0.0", "0.0", "0h00m", "0h00m", "2", "123.4"},
        {"SV number 5", {{MonCol::SVNO, "5"}, {MonCol::SV1 + 3, "99"}, {27, "77"}},
         "0.0", "0.0", "0.0", "0h00m", "0h00m", "5", ""},
        // The grid shows the number even when the meter reports a PV error.
        {"PV error bits", {{MonCol::ERRSTS, "68"}, {MonCol::NPV, "9999"}},
         "999.9", "0.0", "0.0", "0h00m", "0h00m", "1", "0.0"},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new Table, so its overrides cannot reach the next case.
        const MultiRowView v = Table(c.cells).row();
        EXPECT_EQ(v.pv, c.pv);
        EXPECT_EQ(v.sv, c.sv);
        EXPECT_EQ(v.mv, c.mv);
        EXPECT_EQ(v.runTime, c.runTime);
        EXPECT_EQ(v.restTime, c.restTime);
        EXPECT_EQ(v.svno, c.svno);
        EXPECT_EQ(v.tsv, c.tsv);
    }
}

TEST(MultiDecode, TextsAndStatus) {
    Table t({{MonCol::CPTNO, "12"}, {MonCol::CSGNO, "3"}, {MonCol::CMPT, "7"}, {MonCol::COMOP, "4"}});
    MultiRowView v = t.row();
    EXPECT_EQ(v.addr, "2");
    EXPECT_EQ(v.comm, "OK");
    EXPECT_TRUE(v.commOk);
    // The running pattern whatever the run command (the panel would show 7).
    EXPECT_EQ(v.ptn, "12");
    EXPECT_EQ(v.seg, "3");
    t.m.MonitorTable.setText(MonCol::Status, 2, "NG");
    v = t.row();
    EXPECT_EQ(v.comm, "NG");
    EXPECT_FALSE(v.commOk);
    // The status must match "OK" exactly; a trailing blank already makes commOk false.
    t.m.MonitorTable.setText(MonCol::Status, 2, "OK ");
    EXPECT_FALSE(t.row().commOk);
}

// Bit order and column order differ, so the lamps are mapped and not copied. The status is 92:
// bits 2, 3 and 6 light PRG, HLD and MAN, while bit 4 must not light AT. ALMSTS 9 is 1 + 8, the
// first and fourth alarm; DISTS 64 is bit 6, the seventh input.
TEST(MultiDecode, Lamps) {
    // NOWSTS: PRG (bit 2), HLD (3), the captionless bit 4, MAN (6).
    Table t({{MonCol::NOWSTS, std::to_string(4 + 8 + 16 + 64)},
             {MonCol::ALMSTS, "9"},
             {MonCol::DISTS, "64"},
             {MonCol::UOSTS, "-1"}});
    const MultiRowView v = t.row();
    // Columns 10..15: PRG RST FIX HLD AT MAN.
    EXPECT_EQ(v.runLamps, (std::array<bool, 6>{true, false, false, true, false, true}));
    EXPECT_EQ(v.alm, (std::array<bool, 4>{true, false, false, true}));
    EXPECT_EQ(v.di, (std::array<bool, 7>{false, false, false, false, false, false, true}));
    for (bool lit : v.uo) EXPECT_TRUE(lit);  // a negative value: every bit set
}

// Only what was read: a row before its meter's first poll reply (the scan's
// "OK" already in its status) and the row of a meter the scan dropped (still
// holding what was read before) show their address and status, no values, in
// the grid and in the tile alike.
TEST(MultiDecode, UnreadRowShowsNoValues) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table must not capture. It changes the
        // module after the row has been filled with values.
        void (*make)(mdlZQ540&);
        bool read;
        const char* comm;
    };
    const std::vector<Case> cases = {
        {"polled", [](mdlZQ540&) {}, true, "OK"},
        {"before the first poll reply",
         [](mdlZQ540& m) {
             // Empties only the register columns. The status keeps its "OK", which therefore does
             // not prove that values were read.
             for (int c = MonCol::INP; c <= MonCol::COMOP; ++c) m.MonitorTable.setText(c, 2, "");
         },
         false, "OK"},
        {"dropped by the scan",
         [](mdlZQ540& m) {
             // The register cells stay filled here, so looking for empty cells is not enough to
             // blank the row. The flag decides: in RefreshShowsEveryRow a connected meter with
             // status "NG" still shows its MV.
             m.gMeterConn[1] = false;
             m.MonitorTable.setText(MonCol::Status, 2, "NG");
         },
         false, "NG"},
        {"a register column empty", [](mdlZQ540& m) { m.MonitorTable.setText(MonCol::COMOP, 2, ""); }, false, "OK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Nonzero inputs throughout, so that a value leaking from an unread row can't be mistaken
        // for an empty or unlit one.
        Table t({{MonCol::NPV, "1234"}, {MonCol::NSV, "250"}, {MonCol::MVOUT, "455"}, {MonCol::NOWSTS, "4"},
                 {MonCol::ALMSTS, "1"}, {MonCol::DISTS, "1"}, {MonCol::UOSTS, "1"}, {MonCol::CPTNO, "3"},
                 {MonCol::CSGNO, "2"}, {MonCol::RSGTM, "61"}, {MonCol::BRSGTM, "5"}, {MonCol::SV1, "300"}});
        c.make(t.m);
        EXPECT_EQ(RowRead(t.m, 2), c.read);
        const MultiRowView v = t.row();
        EXPECT_EQ(v.addr, "2");
        EXPECT_EQ(v.comm, c.comm);
        const std::vector<std::string> values = {v.pv, v.sv, v.mv, v.ptn, v.seg, v.runTime, v.restTime, v.svno, v.tsv};
        if (c.read) {
            // Decoded at the base row's DP 1 and TMU 0: 1234 becomes "123.4", 61 becomes "1h01m",
            // and SV number 1 picks the 300 in SV1 as "30.0".
            EXPECT_EQ(values, (std::vector<std::string>{"123.4", "25.0", "45.5", "3", "2", "1h01m", "0h05m", "1", "30.0"}));
        } else {
            // A vector built from a size alone holds that many empty strings, so each of the texts
            // has to be empty.
            EXPECT_EQ(values, std::vector<std::string>(values.size()));
        }
        EXPECT_EQ(v.runLamps[0], c.read);  // PRG
        EXPECT_EQ(v.alm[0], c.read);
        EXPECT_EQ(v.di[0], c.read);
        EXPECT_EQ(v.uo[0], c.read);
        // The tile expresses a missing value as an empty optional, where the grid row uses an
        // empty text; both must agree with RowRead.
        const TileView tile = DecodeTile(t.m, 2);
        EXPECT_EQ(tile.addr, QStringLiteral("2"));
        EXPECT_EQ(tile.status, QString::fromLatin1(c.comm));
        EXPECT_EQ(tile.pv.has_value(), c.read);
        EXPECT_EQ(tile.mv.has_value(), c.read);
        EXPECT_EQ(tile.sv.has_value(), c.read);
    }
}

// A count of 0 would be a gap in the header and 2 an overlap. The check starts at column 0, so the
// meter number column is included.
TEST(MultiHeader, SpansCoverEveryColumnOnce) {
    // Every data column 1..42 lies under exactly one upper header cell.
    std::vector<int> covered(MultiCol::Last + 1, 0);
    // A span may end at MultiCol::Last at the latest, since covered has exactly Last + 1 slots.
    for (const MultiHeaderSpan& s : MultiHeaderSpans())
        for (int c = s.col; c < s.col + s.cols; ++c) ++covered[static_cast<std::size_t>(c)];
    for (int c = 0; c <= MultiCol::Last; ++c) EXPECT_EQ(covered[static_cast<std::size_t>(c)], 1) << c;
    // The five titles over both rows.
    int both = 0;
    for (const MultiHeaderSpan& s : MultiHeaderSpans())
        if (s.rows == 2) {
            EXPECT_EQ(s.row, CellTable::kHeaderRowUpper);
            EXPECT_LE(s.col, MultiCol::MV);
            ++both;
        }
    EXPECT_EQ(both, 5);
}

// ---- button cells ----------------------------------------------------------------------

TEST(MultiButtons, TruthTable) {
    auto lamps = [](bool prg, bool hld, bool man) {
        LampState l;
        l.NOW[NowPRG] = prg;
        l.NOW[NowHLD] = hld;
        l.NOW[NowMAN] = man;
        return l;
    };
    struct Case {
        int col;
        bool prg, hld, man;
        int reg, value;
    };
    const std::vector<Case> cases = {
        {MultiCol::RunHold, true, true, false, 101, 1},   {MultiCol::RunHold, false, true, false, 101, 2},
        {MultiCol::RunHold, false, false, false, 101, 1}, {MultiCol::RunHold, true, false, false, 101, 1},
        {MultiCol::RST, true, true, true, 101, 4},        {MultiCol::FIX, false, false, false, 101, 5},
        {MultiCol::STEP, true, false, false, 101, 3},     {MultiCol::AutoMan, false, false, true, 102, 0},
        {MultiCol::AutoMan, true, true, false, 102, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.col);
        const auto e = MultiButtonWrite(c.col, lamps(c.prg, c.hld, c.man));
        // Stops the test before an empty optional is dereferenced below.
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(e->reg, c.reg);
        EXPECT_EQ(e->value, c.value);
    }
    // Columns 4 and 10 are the neighbours of the button block 5 to 9. Columns 16, 20 and 21 react
    // to clicks by opening dialogs, but they are not buttons and yield no write.
    for (int col : {0, 4, 10, 16, 20, 21, 42}) EXPECT_FALSE(MultiButtonWrite(col, {}).has_value()) << col;
}

// The painted back colour is the lamp state, compared exactly with kLampLit. RunHold and AutoMan
// therefore act on what the grid shows, and repainting a lamp in another colour changes what they
// write.
TEST(MultiButtons, LampsAreReadFromTheGridCells) {
    CellTable grid("sprdMon", MultiCol::Last, 3);
    grid.setBackColor(MultiCol::LampHLD, 3, kLampLit);
    grid.setBackColor(MultiCol::LampMAN, 3, kLampLit);
    grid.setBackColor(MultiCol::LampPRG, 3, kCommGreen);  // not the lamp colour: unlit
    const LampState l = LampsFromGrid(grid, 3);
    EXPECT_FALSE(l.prg());
    EXPECT_TRUE(l.hld());
    EXPECT_TRUE(l.man());
    EXPECT_EQ(MultiButtonWrite(MultiCol::RunHold, l)->value, 2);
    EXPECT_EQ(MultiButtonWrite(MultiCol::AutoMan, l)->value, 0);
}

TEST(MultiButtons, QueueNamesTheMeter) {
    mdlZQ540 m;
    m.BuildMeterList({1, 2, 3});
    // An older list is left in place to show that queueing replaces it whole. The count and both
    // vectors must describe the same entries afterwards.
    m.gWrCount = 3;
    m.gWrRegs = {1, 2, 3};
    m.gWrValues = {4, 5, 6};
    // The 2 is a meter index counted from 0, so it means the third meter, address 3.
    QueueMeterWrite(m, {{101, 5}}, 2, ReqMeterCommand);
    EXPECT_EQ(m.gWrCount, 1);
    EXPECT_EQ(m.gWrRegs, std::vector<std::int32_t>{101});
    EXPECT_EQ(m.gWrValues, std::vector<std::int32_t>{5});
    EXPECT_EQ(m.gPendingMeter, 2);
    EXPECT_EQ(m.gReqCode, ReqMeterCommand);
}

// ---- dialogs ---------------------------------------------------------------------------

TEST(MultiDialogs, RowPolledAndMeterOfRow) {
    Table t;
    EXPECT_TRUE(RowPolled(t.m.MonitorTable, 2));
    EXPECT_FALSE(RowPolled(t.m.MonitorTable, 1));  // address only
    EXPECT_FALSE(RowPolled(t.m.MonitorTable, 0));
    EXPECT_FALSE(RowPolled(t.m.MonitorTable, 4));
    EXPECT_TRUE(RowRead(t.m, 2));
    for (int row : {0, 1, 3, 4}) EXPECT_FALSE(RowRead(t.m, row)) << row;
    // One empty register column is enough to undo the polled state of an otherwise filled row.
    t.m.MonitorTable.setText(MonCol::COMOP, 2, "");
    EXPECT_FALSE(RowPolled(t.m.MonitorTable, 2));
    // The row text counts from 1 and the result from 0, so "3" gives 2. Text that is no number, or
    // a row the table does not have, gives -1.
    EXPECT_EQ(MeterIndexOfRow("3", t.m.MonitorTable), 2);
    EXPECT_EQ(MeterIndexOfRow("1", t.m.MonitorTable), 0);
    for (const char* bad : {"0", "4", "", "x", "-1"}) EXPECT_EQ(MeterIndexOfRow(bad, t.m.MonitorTable), -1) << bad;
}

// The number is held to 1..30 and halves round to even: 12.5 writes 12, 13.5 writes 14. The box
// text is replaced only when the limit applies, so "45" turns into "30" while "12.5" and "12abc"
// stay as typed. An exponent is read too, which makes "1e9" a large number held to 30.
TEST(MultiDialogs, StartPattern) {
    struct Case {
        const char* box;
        const char* held;
        int value;
    };
    const std::vector<Case> cases = {
        {"12", "12", 12}, {"12.5", "12.5", 12}, {"13.5", "13.5", 14}, {"45", "30", 30},
        {"0", "1", 1},    {"12abc", "12abc", 12}, {"-7", "1", 1},
        {"1e9", "30", 30}, {"30", "30", 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        const PtnDialogCommit p = CommitStartPattern(c.box);
        EXPECT_EQ(p.boxText, c.held);
        ASSERT_TRUE(p.write.has_value());
        EXPECT_EQ(p.write->reg, 100);
        EXPECT_EQ(p.write->value, c.value);
        EXPECT_TRUE(p.message.empty());
    }
    // No number: the box keeps its text and nothing is written.
    for (const char* box : {"", "abc", "."}) {
        const PtnDialogCommit p = CommitStartPattern(box);
        EXPECT_EQ(p.boxText, box);
        EXPECT_FALSE(p.write.has_value());
        EXPECT_EQ(p.message, "Pattern Number (CMPT): enter a number.");
    }
}

// Columns 23 to 26 hold the four targets and are scaled by the row's own DPP, so 255 shows as
// "25.5" at DP 1.
TEST(MultiDialogs, LoadTargetSvs) {
    Table t({{MonCol::SVNO, "3"}, {MonCol::UNIT, "1"}, {23, "255"}, {24, "0"}, {25, "1000"}, {26, "-100"}});
    SvDialogView v = LoadSvDialog(t.m.MonitorTable, 2);
    EXPECT_EQ(v.svno, "3");
    EXPECT_EQ(v.unit, "°F");
    EXPECT_EQ(v.sv, (std::array<std::string, 4>{"25.5", "0.0", "100.0", "-10.0"}));
    t.m.MonitorTable.setText(MonCol::UNIT, 2, "0");
    t.m.MonitorTable.setText(MonCol::DPP, 2, "0");
    t.m.MonitorTable.setText(23, 2, "250");
    v = LoadSvDialog(t.m.MonitorTable, 2);
    EXPECT_EQ(v.unit, "°C");
    EXPECT_EQ(v.sv[0], "250");
    // Loaded at DP 0 and written back unchanged.
    const SvDialogCommit c = CommitTargetSvs(v.svno, v.sv, "0");
    ASSERT_EQ(c.list.size(), 5u);
    EXPECT_EQ(c.list[1], (WriteEntry{301, 250}));
}

// The SV number goes first to register 300, then the four boxes to 301 to 304, each multiplied by
// ten per decimal: "25.5" at one decimal is 255.
TEST(MultiDialogs, TargetSvWriteList) {
    const SvDialogCommit c = CommitTargetSvs("3", {"25.5", "0", "100", "-10"}, "1");
    EXPECT_EQ(c.refusedBox, -1);
    const std::vector<WriteEntry> want = {{300, 3}, {301, 255}, {302, 0}, {303, 1000}, {304, -100}};
    EXPECT_EQ(c.list, want);
    // Scaled on the decimal text, halves to even.
    const SvDialogCommit d = CommitTargetSvs("1", {"0.575", "25.25", "0", "7x"}, "2");
    EXPECT_EQ(d.list, (std::vector<WriteEntry>{{300, 1}, {301, 58}, {302, 2525}, {303, 0}, {304, 700}}));
    // The first box without a number is refused by name; nothing is written.
    const SvDialogCommit e = CommitTargetSvs("1", {"1", "", "x", "1"}, "2");
    EXPECT_TRUE(e.list.empty());
    EXPECT_EQ(e.refusedBox, 1);
    EXPECT_EQ(e.message, "Set Value 2 (SV2): enter a number.");
    // The SV number is checked before the boxes: SV2 is empty here as well, yet kSvNoBox is
    // reported.
    const SvDialogCommit f = CommitTargetSvs(" ", {"1", "", "x", "1"}, "2");
    EXPECT_TRUE(f.list.empty());
    EXPECT_EQ(f.refusedBox, kSvNoBox);
    EXPECT_EQ(f.svnoText, " ");
    EXPECT_EQ(f.message, "SV No. Select (SVNO): enter a number.");
}

// The number is held to 1..4 and the box shows the held text. "2.5" lies within the limits, so it
// stays as typed while the half rounds to the even 2.
TEST(MultiDialogs, TargetSvNumberIsHeld) {
    struct Case {
        const char* text;
        const char* held;
        int value;
    };
    for (const Case& c : std::vector<Case>{{"0", "1", 1}, {"-3", "1", 1}, {"9", "4", 4}, {"2", "2", 2}, {"2.5", "2.5", 2}}) {
        SCOPED_TRACE(c.text);
        const SvDialogCommit s = CommitTargetSvs(c.text, {"1", "2", "3", "4"}, "0");
        EXPECT_EQ(s.svnoText, c.held);
        ASSERT_EQ(s.list.size(), 5u);
        EXPECT_EQ(s.list[0], (WriteEntry{300, c.value}));
    }
}

// The limit is a signed 16-bit register after scaling, not the typed number. At one decimal
// "3276.7" is 32767 and "-3276.8" is -32768, both accepted; "3276.8" is one step too far. A
// refusedBox of -1 means nothing was refused.
TEST(MultiDialogs, TargetSvOutsideARegisterIsRefused) {
    struct Case {
        std::array<std::string, 4> boxes;
        const char* dp;
        int refused;
    };
    const std::vector<Case> cases = {
        {{"3276.7", "-3276.8", "0", "0"}, "1", -1},
        {{"3276.8", "0", "0", "0"}, "1", 0},
        {{"0", "0", "-3276.9", "0"}, "1", 2},
        {{"0", "0", "0", "32768"}, "0", 3},
        {{"0", "1e30", "0", "0"}, "0", 1},
        {{"0", "0", "0", "40"}, "3", 3},  // 40000 at three decimals
    };
    for (const Case& c : cases) {
        const SvDialogCommit s = CommitTargetSvs("1", c.boxes, c.dp);
        EXPECT_EQ(s.refusedBox, c.refused) << c.boxes[0] << " " << c.boxes[3];
        // One bad box empties the entire list, so a meter never gets only some of its targets.
        EXPECT_EQ(s.list.empty(), c.refused >= 0);
        EXPECT_EQ(s.message, c.refused >= 0 ? kInputSvMessage : "");
    }
    EXPECT_STREQ(kInputSvMessage, "Input SV.");
}

// ---- tiles -----------------------------------------------------------------------------

TEST(Tiles, Layout) {
    EXPECT_EQ(TileGridRows(0), 0);
    EXPECT_EQ(TileGridRows(1), 3);
    EXPECT_EQ(TileGridRows(2), 3);
    EXPECT_EQ(TileGridRows(3), 7);
    EXPECT_EQ(TileGridRows(99), 199);
    EXPECT_EQ(TileTopLeft(1), (TileCell{1, 1}));
    EXPECT_EQ(TileTopLeft(2), (TileCell{6, 1}));
    EXPECT_EQ(TileTopLeft(3), (TileCell{1, 5}));
    EXPECT_EQ(TileTopLeft(99), (TileCell{1, 197}));
    EXPECT_EQ(TileTopLeft(98), (TileCell{6, 193}));
    // The last tile of 99 ends at the last row.
    EXPECT_EQ(TileTopLeft(99).row + kTileRows - 1, TileGridRows(99));
    // TileNumberOf has to invert TileTopLeft for every tile from 1 to 99.
    for (int k = 1; k <= 99; ++k) EXPECT_EQ(TileNumberOf(TileTopLeft(k)), k);
}

// Columns up to 5 belong to the left tile, and each band takes its separator row, so rows 1 to 4
// map to row 1. Clicks at 0, 0 are pulled to the first tile. This is geometry only: the meter
// count is not consulted.
TEST(Tiles, ClickedCellCountsForItsTile) {
    struct Case {
        int col, row;
        TileCell tile;
    };
    const std::vector<Case> cases = {
        {1, 1, {1, 1}}, {4, 3, {1, 1}}, {5, 2, {1, 1}},  // the gap counts for the left tile
        {6, 1, {6, 1}}, {9, 3, {6, 1}},
        {3, 4, {1, 1}}, {8, 4, {6, 1}},  // the separator below tiles 1 and 2
        {2, 5, {1, 5}}, {7, 7, {6, 5}}, {0, 0, {1, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(TileTopLeftOfClick(c.col, c.row), c.tile) << c.col << "," << c.row;
}

TEST(Tiles, DecodeUsesTheSystemSeparator) {
    Table t({{MonCol::NPV, "1234"}, {MonCol::MVOUT, "455"}, {MonCol::NSV, "12345"}});
    TileView v = DecodeTile(t.m, 2);
    EXPECT_EQ(v.addr, QStringLiteral("2"));
    EXPECT_EQ(v.status, QStringLiteral("OK"));
    EXPECT_EQ(v.pv, QStringLiteral("123,4"));
    EXPECT_EQ(v.mv, QStringLiteral("45,5"));
    EXPECT_EQ(v.sv, QStringLiteral("1234,5"));  // never a group separator
    // Without decimals PV and SV turn into whole numbers, but MV keeps its one decimal, so 5 reads
    // "0,5".
    t.m.MonitorTable.setText(MonCol::DPP, 2, "0");
    t.m.MonitorTable.setText(MonCol::NSV, 2, "250");
    t.m.MonitorTable.setText(MonCol::NPV, 2, "5");
    t.m.MonitorTable.setText(MonCol::MVOUT, 2, "5");
    v = DecodeTile(t.m, 2);
    EXPECT_EQ(v.sv, QStringLiteral("250"));
    EXPECT_EQ(v.pv, QStringLiteral("5"));
    EXPECT_EQ(v.mv, QStringLiteral("0,5"));
    // A meter never polled: its address, no values.
    v = DecodeTile(t.m, 3);
    EXPECT_EQ(v.addr, QStringLiteral("3"));
    EXPECT_FALSE(v.pv.has_value());
    EXPECT_FALSE(v.mv.has_value());
    EXPECT_FALSE(v.sv.has_value());
}

// A line holds the back colour, then the fore colour, as signed 32-bit decimals. 0x80000005 has
// its top bit set and is therefore written as -2147483643, and must come back as the same unsigned
// value.
TEST(TileColorsFile, RoundTrip) {
    const std::vector<TileColors> tiles = {
        {0x00FF0000, 0x0000FFFF}, {kWhite, kBlack}, {65280, 255}, {0x80000005u, 0x80000008u}};
    const std::vector<std::string> lines = MultiColorLines(tiles);
    EXPECT_EQ(lines[0], "16711680,65535");
    EXPECT_EQ(lines[1], "16777215,0");
    EXPECT_EQ(lines[3], "-2147483643,-2147483640");  // signed, as the grid's colour values are
    const auto back = ParseMultiColor(lines);
    ASSERT_EQ(back.size(), tiles.size());
    // The parsed entries are optionals; an empty one differs from any colour pair, so a line that
    // failed to parse is caught here too.
    for (std::size_t i = 0; i < tiles.size(); ++i) EXPECT_EQ(back[i], tiles[i]) << i;
}

// Blanks around a number, a plus sign and extra fields are accepted. A missing field, a fraction
// or a value beyond 32 bits spoils its line: 4294967296 is 2^32, and -2147483649 is one below the
// smallest signed value.
TEST(TileColorsFile, BadLinesAreSkippedAndReadingGoesOn) {
    const std::vector<std::string> lines = {
        "255,0", "no comma", "12,", ",12", "1.5,2", "abc,1", "4294967296,0", "-2147483649,0",
        " 65280 , 255 ", "1,2,3", "", "+7,8",
    };
    const auto c = ParseMultiColor(lines);
    // A bad line keeps its place as an empty entry. Lines belong to tiles by position, so dropping
    // one would shift the colours of the tiles after it.
    ASSERT_EQ(c.size(), lines.size());
    EXPECT_EQ(c[0], (TileColors{255, 0}));
    for (std::size_t i = 1; i <= 7; ++i) EXPECT_FALSE(c[i].has_value()) << lines[i];
    EXPECT_EQ(c[8], (TileColors{65280, 255}));
    EXPECT_EQ(c[9], (TileColors{1, 2}));  // fields after the second are ignored
    EXPECT_FALSE(c[10].has_value());
    EXPECT_EQ(c[11], (TileColors{7, 8}));
}

}  // namespace
