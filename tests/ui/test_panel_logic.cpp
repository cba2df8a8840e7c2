// The single-meter panel's pure logic: decoding a monitor row, the lamps, the
// run buttons' write lists and the edit fields' checks and commits. Runs
// under a German environment ("," as the decimal separator) so that any
// dependence on the locale shows.
#include "PanelLogic.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QLocale>

#include "GermanLocale.h"
#include "mdlZQ540.h"

using namespace zq;

namespace {

// Checks the panel's decoding and write functions through tables of cases, each pairing an input
// with the exact text or register write expected. The decode tests fill cells of a real monitor
// table and compare what DecodeMonitorRow or FindSelectedRow makes of them. The run control test
// goes one step further, through QueueWrite into the model's write list, while the edit field
// tests need nothing but strings. No model is shared between tests; what they do share is the
// process locale, which this initializer sets before the first test runs.
const bool kGermanEnvironment = [] {
    zq::test::useGermanLocale();
    return true;
}();

TEST(PanelLocale, EnvironmentUsesComma) {
    ASSERT_TRUE(kGermanEnvironment);
    // Decimal results below are expected with a point, which proves independence from the locale
    // only while the system locale really uses a comma. If the German setting did not take hold,
    // this fails instead of letting the other tests pass for nothing.
    EXPECT_EQ(QLocale::system().decimalPoint(), QStringLiteral(","));
}

// A monitor table with meter 5 in row 1, polled, in reset at DP-P 1.
struct Row {
    mdlZQ540 m;
    Row() {
        m.BuildMeterList({5});
        // Defaults that a case starts from, so it lists only the cells it changes. Values that
        // could be mixed up differ on purpose: columns 23 to 26 hold four different SVs, so SVNO 2
        // must give column 24's 1000, shown as 100.0 at DP-P 1.
        const std::map<int, std::string> base = {
            {MonCol::Addr, "5"},  {MonCol::Status, "OK"}, {MonCol::INP, "21"},   {MonCol::UNIT, "0"},
            {MonCol::DPP, "1"},   {MonCol::NPV, "250"},   {MonCol::NSV, "500"},   {MonCol::MVOUT, "0"},
            {MonCol::ALMSTS, "0"}, {MonCol::UOSTS, "0"},  {MonCol::DISTS, "0"},   {MonCol::ERRSTS, "0"},
            {MonCol::NOWSTS, "1"}, {MonCol::CPTNO, "0"},  {MonCol::CSGNO, "0"},   {MonCol::RSGTM, "0"},
            {MonCol::BRSGTM, "0"}, {MonCol::PTSTS, "0"},  {MonCol::TMU, "1"},     {MonCol::SVNO, "1"},
            {23, "500"},          {24, "1000"},           {25, "1500"},           {26, "2000"},
            {MonCol::CMPT, "7"},  {MonCol::COMOP, "4"}};
        for (const auto& [c, t] : base) m.MonitorTable.setText(c, 1, t);
    }
};

using Field = std::function<std::string(const PanelView&)>;
// These readers turn one member of the decoded view into text, so one table can compare members of
// different types.
const Field PV = [](const PanelView& v) { return v.pv; };
const Field SV = [](const PanelView& v) { return v.sv; };
const Field MV = [](const PanelView& v) { return v.mv; };
const Field RUN = [](const PanelView& v) { return v.runTime; };
const Field REST = [](const PanelView& v) { return v.restTime; };
const Field PTN = [](const PanelView& v) { return v.ptn; };
const Field TSV = [](const PanelView& v) { return v.tsv; };
// An empty optional means the decoder has nothing new to show. The marker keeps that apart from an
// empty string, which is a real result: TSV becomes empty for SVNO 0.
const Field UNIT = [](const PanelView& v) { return v.unit.value_or("<keep>"); };
const Field PIC = [](const PanelView& v) { return v.picture ? std::to_string(*v.picture) : "<keep>"; };
const Field DP = [](const PanelView& v) { return std::to_string(v.decPoint); };

struct DecodeCase {
    const char* name;
    std::map<int, std::string> cells;
    // The PV text on display before decoding. The result can depend on it: ERRSTS 1 sets none of
    // the bits that have a text and gives back the displayed 12.3, and ERRSTS 4 leaves 25.0 alone
    // because the row's own number, 250 at DP-P 1, reads the same.
    std::string currentPv;
    Field field;
    std::string expected;
};

TEST(PanelDecode, EdgeCases) {
    // Bit fields are given as decimal numbers: ERRSTS 68 is 64 + 4, bits 6 and 2, and the higher
    // bit's text is expected. Times split by 60 with truncation toward zero, and both parts keep
    // the sign: -125 gives -2 and -5, hence "-2m-05s", while -5 gives "0h-05m" because the leading
    // zero has no sign. TMU picks only the letters, so 3600 under TMU 7 is 60h00m. COMOP 1 shows
    // CPTNO, COMOP 4 the 7 in CMPT.
    const std::vector<DecodeCase> cases = {
        {"DP 2 PV 12345", {{MonCol::DPP, "2"}, {MonCol::NPV, "12345"}}, "0", PV, "123.45"},
        {"DP 0 PV -5", {{MonCol::DPP, "0"}, {MonCol::NPV, "-5"}}, "0", PV, "-5"},
        {"DP 3 PV -5", {{MonCol::DPP, "3"}, {MonCol::NPV, "-5"}}, "0", PV, "-0.005"},
        {"non-numeric PV", {{MonCol::NPV, "abc"}}, "7", PV, "0.0"},
        {"SV at DP 1", {{MonCol::NSV, "-1234"}}, "0", SV, "-123.4"},
        {"MV 1000", {{MonCol::MVOUT, "1000"}}, "0", MV, "100.0"},
        {"MV 5", {{MonCol::MVOUT, "5"}}, "0", MV, "0.5"},
        // DP-P outside 0..3 is held to that range.
        {"DP 7 held to 3", {{MonCol::DPP, "7"}, {MonCol::NPV, "12345"}}, "0", PV, "12.345"},
        {"DP 40000 held to 3", {{MonCol::DPP, "40000"}}, "0", DP, "3"},
        {"DP -2 held to 0", {{MonCol::DPP, "-2"}, {MonCol::NPV, "12345"}}, "0", PV, "12345"},
        // Error bits 2, 3, 4, 6; the last set one wins.
        {"ERRSTS bits 2 and 6", {{MonCol::ERRSTS, "68"}}, "0", PV, "AdC.Er"},
        {"ERRSTS bit 2", {{MonCol::ERRSTS, "4"}}, "0", PV, "oVEr"},
        {"ERRSTS bit 3", {{MonCol::ERRSTS, "8"}}, "0", PV, "-oVEr"},
        {"ERRSTS bits 2 and 3", {{MonCol::ERRSTS, "12"}}, "0", PV, "-oVEr"},
        {"ERRSTS bit 4", {{MonCol::ERRSTS, "16"}}, "0", PV, "b.oUt"},
        {"ERRSTS bit 0 keeps", {{MonCol::ERRSTS, "1"}}, "12.3", PV, "12.3"},
        {"ERRSTS bit 15 shows number", {{MonCol::ERRSTS, "-32768"}}, "oVEr", PV, "25.0"},
        {"same text stays", {{MonCol::ERRSTS, "4"}}, "25.0", PV, "25.0"},
        // Times.
        {"TMU 1 125", {{MonCol::TMU, "1"}, {MonCol::RSGTM, "125"}}, "0", RUN, "2m05s"},
        {"TMU 0 125", {{MonCol::TMU, "0"}, {MonCol::RSGTM, "125"}}, "0", RUN, "2h05m"},
        {"TMU 1 59", {{MonCol::TMU, "1"}, {MonCol::RSGTM, "59"}}, "0", RUN, "0m59s"},
        {"TMU 0 59", {{MonCol::TMU, "0"}, {MonCol::RSGTM, "59"}}, "0", RUN, "0h59m"},
        {"TMU 7 uses h/m", {{MonCol::TMU, "7"}, {MonCol::BRSGTM, "3600"}}, "0", REST, "60h00m"},
        {"negative time", {{MonCol::TMU, "1"}, {MonCol::RSGTM, "-125"}}, "0", RUN, "-2m-05s"},
        {"negative below a minute", {{MonCol::TMU, "0"}, {MonCol::BRSGTM, "-5"}}, "0", REST, "0h-05m"},
        // Pattern field by COMOP.
        {"COMOP 1 current", {{MonCol::COMOP, "1"}, {MonCol::CPTNO, "3"}}, "0", PTN, "3"},
        {"COMOP 4 start", {{MonCol::COMOP, "4"}, {MonCol::CPTNO, "3"}}, "0", PTN, "7"},
        // Pictures.
        {"PTSTS 0", {{MonCol::PTSTS, "0"}}, "0", PIC, "0"},
        {"PTSTS 2", {{MonCol::PTSTS, "2"}}, "0", PIC, "2"},
        {"PTSTS 4", {{MonCol::PTSTS, "4"}}, "0", PIC, "3"},
        {"PTSTS 3 keeps", {{MonCol::PTSTS, "3"}}, "0", PIC, "<keep>"},
        // Target SV by SV number.
        {"SVNO 0 empties", {{MonCol::SVNO, "0"}}, "0", TSV, ""},
        {"SVNO 2", {{MonCol::SVNO, "2"}}, "0", TSV, "100.0"},
        {"SVNO 4 at DP 2", {{MonCol::SVNO, "4"}, {MonCol::DPP, "2"}}, "0", TSV, "20.00"},
        {"SVNO 5 empties", {{MonCol::SVNO, "5"}}, "0", TSV, ""},
        // Units.
        {"INP 21 UNIT 1", {{MonCol::INP, "21"}, {MonCol::UNIT, "1"}}, "0", UNIT, "°F"},
        {"INP 29 UNIT 0", {{MonCol::INP, "29"}, {MonCol::UNIT, "0"}}, "0", UNIT, "°C"},
        {"INP 21 UNIT 2 keeps", {{MonCol::INP, "21"}, {MonCol::UNIT, "2"}}, "0", UNIT, "<keep>"},
        {"INP 30", {{MonCol::INP, "30"}}, "0", UNIT, "V"},
        {"INP 31", {{MonCol::INP, "31"}}, "0", UNIT, "V"},
        {"INP 33", {{MonCol::INP, "33"}}, "0", UNIT, "㎷"},
        {"INP 0", {{MonCol::INP, "0"}}, "0", UNIT, "㎷"},
    };
    for (const DecodeCase& c : cases) {
        // A fresh row for each case, otherwise a cell changed by one case would still be there for
        // the next.
        Row r;
        for (const auto& [col, text] : c.cells) r.m.MonitorTable.setText(col, 1, text);
        const PanelView v = DecodeMonitorRow(r.m.MonitorTable, 1, c.currentPv);
        EXPECT_EQ(c.field(v), c.expected) << c.name;
    }
}

// Bit n of a status word drives element n of its lamp array: 4 lights NOW[2], the lamp prg()
// reads; 9 is 8 + 1 and lights ALM[0] and ALM[3]; 512 lights UO[9], the last of ten. The -1 checks
// that a negative cell is read as a bit pattern and not dropped or held to zero.
TEST(PanelDecode, LampsFollowTheBitsOfTheSixteenBitValue) {
    Row r;
    r.m.MonitorTable.setText(MonCol::NOWSTS, 1, "4");
    r.m.MonitorTable.setText(MonCol::ALMSTS, 1, "9");
    r.m.MonitorTable.setText(MonCol::UOSTS, 1, "512");
    r.m.MonitorTable.setText(MonCol::DISTS, 1, "-1");  // every bit set
    const LampState l = DecodeMonitorRow(r.m.MonitorTable, 1, "").lamps;
    EXPECT_EQ(l.NOW, (std::array<bool, 7>{false, false, true, false, false, false, false}));
    EXPECT_TRUE(l.prg());
    EXPECT_FALSE(l.fix());
    EXPECT_EQ(l.ALM, (std::array<bool, 4>{true, false, false, true}));
    EXPECT_EQ(l.UO, (std::array<bool, 10>{false, false, false, false, false, false, false, false, false, true}));
    EXPECT_EQ(l.DI, (std::array<bool, 7>{true, true, true, true, true, true, true}));
}

// Addresses compare as numbers, so the cell "05" matches meter 5. The result is the 1-based table
// row, and -1 stands for no match: address 0, an address not in the table, or a row whose status
// is not OK.
TEST(PanelDecode, SelectedRowNeedsAddressAndOk) {
    mdlZQ540 m;
    m.BuildMeterList({3, 5, 9});
    for (int row = 1; row <= 3; ++row) m.MonitorTable.setText(MonCol::Status, row, "OK");
    m.MonitorTable.setText(MonCol::Addr, 1, "3");
    m.MonitorTable.setText(MonCol::Addr, 2, "05");
    m.MonitorTable.setText(MonCol::Addr, 3, "9");
    EXPECT_EQ(FindSelectedRow(m.MonitorTable, 5), 2);
    EXPECT_EQ(FindSelectedRow(m.MonitorTable, 9), 3);
    EXPECT_EQ(FindSelectedRow(m.MonitorTable, 0), -1);
    EXPECT_EQ(FindSelectedRow(m.MonitorTable, 7), -1);
    // Only the status changes here, so the -1 that follows can come from nothing else; the address
    // in row 2 still matches.
    m.MonitorTable.setText(MonCol::Status, 2, "NG");
    EXPECT_EQ(FindSelectedRow(m.MonitorTable, 5), -1);
}

// ---- run control -------------------------------------------------------------------------

LampState nowLamps(std::initializer_list<int> lit) {
    // Starts from a lamp state with nothing set and lights the listed NOW indexes, so a case names
    // just the lamps that matter to it.
    LampState l;
    for (int i : lit) l.NOW[static_cast<std::size_t>(i)] = true;
    return l;
}

// Each button yields one register and value, chosen from the lamps lit at that moment. Run writes
// 2 only when HLD is lit without PRG, and 1 otherwise, so PRG and HLD together still give 1. MAN
// and AT are toggles: a lit lamp writes 0, a dark one 1. RST, FIX and STP are expected to write 4,
// 5 and 3.
TEST(PanelRunControl, ButtonsWriteTheirTruthTables) {
    struct Case {
        RunButton b;
        LampState lamps;
        int reg, value;
    };
    const std::vector<Case> cases = {
        {RunButton::Run, nowLamps({}), 101, 1},
        {RunButton::Run, nowLamps({NowPRG}), 101, 1},
        {RunButton::Run, nowLamps({NowHLD}), 101, 2},
        {RunButton::Run, nowLamps({NowPRG, NowHLD}), 101, 1},
        {RunButton::Run, nowLamps({NowRST}), 101, 1},
        {RunButton::Run, nowLamps({NowFIX, NowHLD}), 101, 2},
        {RunButton::RST, nowLamps({}), 101, 4},
        {RunButton::RST, nowLamps({NowPRG}), 101, 4},
        {RunButton::FIX, nowLamps({NowRST}), 101, 5},
        {RunButton::STP, nowLamps({NowPRG}), 101, 3},
        {RunButton::MAN, nowLamps({NowMAN}), 102, 0},
        {RunButton::MAN, nowLamps({NowPRG}), 102, 1},
        {RunButton::AT, nowLamps({NowAT}), 306, 0},
        {RunButton::AT, nowLamps({}), 306, 1},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        mdlZQ540 m;
        // The model starts with a full list of three and another request code. A write that
        // appended, or left the old count or code in place, would show in the four checks below.
        m.gWrCount = 3;  // an earlier list is replaced
        m.gWrRegs = {1, 2, 3};
        m.gWrValues = {4, 5, 6};
        m.gReqCode = 11;
        QueueWrite(m, RunButtonWrite(c.b, c.lamps));
        EXPECT_EQ(m.gWrCount, 1) << i;
        EXPECT_EQ(m.gWrRegs, std::vector<std::int32_t>{c.reg}) << i;
        EXPECT_EQ(m.gWrValues, std::vector<std::int32_t>{c.value}) << i;
        EXPECT_EQ(m.gReqCode, 100) << i;
    }
}

// ---- edit fields -------------------------------------------------------------------------

TEST(PanelEditFields, InputChecksHoldToTheRange) {
    struct Case {
        // A plain function pointer lets both checks share one table, as they have the same
        // signature.
        std::string (*check)(const std::string&);
        const char* in;
        const char* out;
    };
    // The check compares the number as typed, without rounding it first. So 30.4 is above 30 and
    // becomes "30", while 29.6 is within the range and stays; the rounding to 30 happens at the
    // commit. Text that starts with a number counts as that number: "12abc" reads 12, above the SV
    // limit of 4, and becomes "4". Text without a number comes back unchanged, so the user can go
    // on typing.
    const std::vector<Case> cases = {
        {CheckPatternText, "45", "30"},   {CheckPatternText, "abc", "abc"}, {CheckPatternText, "", ""},
        {CheckPatternText, "0", "1"},     {CheckPatternText, "-3", "1"},  {CheckPatternText, "12", "12"},
        {CheckPatternText, "30.4", "30"}, {CheckPatternText, "29.6", "29.6"},
        {CheckSvNoText, "5", "4"},        {CheckSvNoText, "0", "1"},      {CheckSvNoText, "3", "3"},
        {CheckSvNoText, "2,9", "2,9"},  // reads 2: within the range, left as typed
        {CheckSvNoText, "-", "-"},      // no number: left for the commit to refuse
        {CheckSvNoText, "12abc", "4"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.check(c.in), c.out) << c.in;
}

// A half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Patterns are written to register
// 100 and SV numbers to 300. A refused commit carries a reason and no write, so a caller can tell
// an unreadable text from a number that does not fit.
TEST(PanelEditFields, PatternAndSvNumberCommitRoundHalfEven) {
    EXPECT_EQ(CommitPattern("29.6").write, (WriteEntry{100, 30}));
    EXPECT_EQ(CommitPattern("2.5").write, (WriteEntry{100, 2}));
    EXPECT_EQ(CommitSvNo("3.5").write, (WriteEntry{300, 4}));
    EXPECT_EQ(CommitSvNo("1").write, (WriteEntry{300, 1}));
    EXPECT_EQ(CommitPattern("40000").refusal, BoxRefusal::Range);  // not a 16-bit value
    EXPECT_FALSE(CommitPattern("40000").write.has_value());
    for (const char* text : {"", " ", "x", "+.", "\xD9\xA1\xD9\xA2"}) {
        EXPECT_EQ(CommitPattern(text).refusal, BoxRefusal::NoNumber) << text;
        EXPECT_EQ(CommitSvNo(text).refusal, BoxRefusal::NoNumber) << text;
        EXPECT_FALSE(CommitSvNo(text).write.has_value()) << text;
    }
}

// The register is 300 plus the SV number, and the value is the number shifted by DP places and
// rounded half to even. Shifting the decimal text matters for 0.575 at DP 2: the text gives
// exactly 57.5 and so 58, whereas the nearest double lies just below 0.575 and its product could
// round to 57.
TEST(PanelEditFields, TargetSvScalesOnTheDecimalText) {
    struct Case {
        const char* box;
        const char* svno;
        std::int64_t dp;
        BoxRefusal refusal;
        int reg, value;
    };
    // The range applies to the rounded value: -3276.85 at DP 1 is -32768.5, which rounds to -32768
    // and still fits, while -3276.9 is -32769 and is refused. The SV number is judged before the
    // box text, so an empty box with SV 5 reports SvNumber and not NoNumber. Refused cases carry
    // 0, 0 as register and value, which are not compared.
    const std::vector<Case> cases = {
        {"25.5", "2", 1, BoxRefusal::None, 302, 255},
        {"25.25", "2", 1, BoxRefusal::None, 302, 252},  // 252.5 -> even
        {"25.35", "2", 1, BoxRefusal::None, 302, 254},  // 253.5 -> even
        {"0.575", "1", 2, BoxRefusal::None, 301, 58},
        {"25,5", "3", 1, BoxRefusal::None, 303, 250},   // "," ends the number
        {"1.5", "4", 9, BoxRefusal::None, 304, 1500},   // DP held to 3
        {"12", "1", -4, BoxRefusal::None, 301, 12},     // DP held to 0
        {"3276.7", "4", 1, BoxRefusal::None, 304, 32767},
        {"-3276.8", "1", 1, BoxRefusal::None, 301, -32768},
        {"3276.8", "4", 1, BoxRefusal::Range, 0, 0},
        {"-3276.9", "1", 1, BoxRefusal::Range, 0, 0},
        {"-3276.85", "1", 1, BoxRefusal::None, 301, -32768},  // -32768.5 -> even
        {"1e30", "1", 0, BoxRefusal::Range, 0, 0},
        {"25", "0", 1, BoxRefusal::SvNumber, 0, 0},
        {"25", "5", 1, BoxRefusal::SvNumber, 0, 0},
        {"25", "", 1, BoxRefusal::SvNumber, 0, 0},
        {"", "2", 1, BoxRefusal::NoNumber, 0, 0},
        {"abc", "2", 1, BoxRefusal::NoNumber, 0, 0},
        {"", "5", 1, BoxRefusal::SvNumber, 0, 0},  // written nowhere: silently
        {"12abc", "2", 1, BoxRefusal::None, 302, 120},
        {"1e2", "2", 1, BoxRefusal::None, 302, 1000},
    };
    for (const Case& c : cases) {
        const BoxCommit t = CommitTargetSv(c.box, c.svno, c.dp);
        EXPECT_EQ(t.refusal, c.refusal) << c.box << " / " << c.svno;
        if (c.refusal == BoxRefusal::None) {
            // Fatal on purpose, since the next line dereferences the optional.
            ASSERT_TRUE(t.write.has_value()) << c.box;
            EXPECT_EQ(*t.write, (WriteEntry{c.reg, c.value})) << c.box;
        } else {
            EXPECT_FALSE(t.write.has_value()) << c.box;
        }
    }
    // The limits in the message are the 16-bit limits at the given DP: -32768 and 32767 with one
    // decimal place.
    EXPECT_EQ(TsvRangeMessage(1), "TSV out of range (-3276.8 ~ 3276.7)");
}

}  // namespace
