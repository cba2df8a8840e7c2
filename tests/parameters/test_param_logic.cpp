// The register table, the map's decoding and click dispatch, and the group
// dialogs' write lists, as pure functions. Runs under a German locale ("," as
// the decimal separator), so any use of the process locale shows.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <variant>

#include "CellTable.h"
#include "GermanLocale.h"
#include "GroupTables.h"
#include "GroupTables2.h"
#include "ParamRegisters.h"

using namespace zq;

namespace {

class GermanEnv : public ::testing::Environment {
public:
    void SetUp() override { zq::test::useGermanLocale(); }
};
const auto* const kGerman = ::testing::AddGlobalTestEnvironment(new GermanEnv);

std::string decode(int reg, const std::string& raw, int dp) {
    const RegisterInfo* info = FindRegister(reg);
    EXPECT_NE(info, nullptr) << reg;
    if (!info) return "<none>";
    auto t = DecodeDisplay(*info, raw, dp);
    return t ? *t : "<unwritten>";
}

// The 156 registers the link reads, written out from the group tables.
std::set<int> readRegisters() {
    std::set<int> s{1, 2, 4, 5, 6, 7, 8, 13, 14, 15, 219};
    auto range = [&s](int a, int b) {
        for (int r = a; r <= b; ++r) s.insert(r);
    };
    range(17, 29);
    range(100, 109);
    range(200, 215);
    range(300, 306);
    range(310, 318);
    range(320, 328);
    range(330, 337);
    range(340, 348);
    range(400, 412);
    range(420, 429);
    range(500, 502);
    range(510, 516);
    range(520, 529);
    range(600, 608);
    range(610, 621);
    return s;
}

TEST(RegisterTable, ListsExactlyTheRegistersReadWithDistinctNames) {
    const auto want = readRegisters();
    ASSERT_EQ(want.size(), 156u);
    std::set<int> got;
    for (const auto& r : ParamRegisterTable()) {
        EXPECT_TRUE(got.insert(r.reg).second) << "twice: " << r.reg;
        EXPECT_NE(std::string(r.name), "") << r.reg;
        if (r.rule == DisplayRule::TwoState || r.rule == DisplayRule::Positive || r.rule == DisplayRule::CodeList) {
            EXPECT_NE(r.list, nullptr) << r.reg;
        }
    }
    EXPECT_EQ(got, want);
    EXPECT_STREQ(FindRegister(348)->name, "4.RDV");
    EXPECT_STREQ(FindRegister(520)->name, "UPDN");
    EXPECT_EQ(FindRegister(338), nullptr);
}

struct DecodeCase {
    int reg;
    const char* raw;
    int dp;
    const char* want;
};

TEST(RegisterTable, DecodesEveryRule) {
    // An empty raw text (a register not read) shows empty under every rule.
    const DecodeCase cases[] = {
        // scaled, DP 0..3 and negative values; "." whatever the locale
        {1, "-1234", 2, "-12.34"}, {1, "250", 0, "250"}, {2, "1", 3, "0.001"}, {4, "-5", 1, "-0.5"},
        {22, "12345", 3, "12.345"}, {612, "", 2, ""}, {501, "-32768", 1, "-3276.8"},
        // tenths
        {5, "1000", 0, "100.0"}, {314, "125", 0, "12.5"}, {605, "-7", 0, "-0.7"}, {7, "", 0, ""},
        // time
        {23, "125", 0, "2:05"}, {24, "-90", 0, "-1:-30"}, {25, "-5", 0, "0:-05"}, {26, "", 0, ""},
        {23, "3600", 0, "60:00"},
        // two-state and the time-unit rule
        {104, "0", 0, "OFF"}, {104, "-3", 0, "ON"}, {109, "1", 0, "COOL"}, {200, "1", 0, "NSV"},
        {305, "1", 0, "LOW"}, {510, "0", 0, "STD"}, {601, "1", 0, "DIRECT"}, {611, "1", 0, "°F"},
        {611, "", 0, ""}, {107, "1", 0, "MM:SS"}, {107, "-1", 0, "HH:MM"}, {219, "0", 0, "HH:MM"},
        // ARW and TUNE
        {106, "0", 0, "AUTO"}, {106, "500", 0, "50.0"}, {306, "0", 0, "OFF"}, {306, "2", 0, "2"},
        {306, "4", 0, "AUTO"}, {306, "-1", 0, "AUTO"},
        // code lists and what a code they do not know shows
        {412, "1", 0, "FIX & PROG"}, {412, "7", 0, "7"}, {412, "", 0, ""}, {420, "25", 0, "SOAK"},
        {429, "26", 0, "26"}, {421, "-1", 0, "-1"}, {500, "3", 0, "SPS"}, {500, "9", 0, ""},
        {511, "3", 0, "4800"}, {511, "7", 0, "9600"}, {512, "1", 0, "EVEN"}, {512, "5", 0, "ODD"},
        {600, "12", 0, "RLY/RLY"}, {600, "13", 0, ""}, {610, "20", 0, "JPT100"}, {610, "14", 0, "14"},
        {610, "", 0, ""}, {619, "1", 0, "UP"}, {619, "2", 0, "DOWN"}, {621, "4", 0, "Pa"}, {621, "9", 0, "-"},
        // copy
        {300, "3", 0, "3"}, {614, "2", 0, "2"}, {400, "", 0, ""}, {8, "abc", 0, "abc"},
    };
    for (const auto& c : cases) EXPECT_EQ(decode(c.reg, c.raw, c.dp), c.want) << c.reg << " raw " << c.raw;
}

TEST(RegisterTable, EveryCodeRoundTripsThroughItsText) {
    for (const auto& r : ParamRegisterTable()) {
        if (!r.list) continue;
        for (const auto& e : r.list->entries) {
            // A two-state "second" text also stands for every other non-zero value.
            const std::string shown = decode(r.reg, std::to_string(e.code), 0);
            EXPECT_EQ(shown, e.text) << r.name << " code " << e.code;
            EXPECT_EQ(r.list->codeOf(shown), e.code) << r.name << " text " << shown;
            const auto items = r.list->items();
            if (!items.empty() && e.code < static_cast<int>(items.size())) {
                EXPECT_EQ(items[static_cast<std::size_t>(e.code)], e.text) << r.name;
            }
        }
    }
    // INP's codes have gaps, so it makes no drop-down items.
    EXPECT_TRUE(codes::INP().items().empty());
    EXPECT_EQ(codes::UO().items().size(), 26u);
}

// A register that was not read shows empty under every display rule (no
// "0", no "0:00", no first text of its list), and a scaled value shows empty
// while DP-P was not read; an earlier text does not stay either.
TEST(RegisterTable, WhatWasNotReadShowsEmptyUnderEveryRule) {
    CellTable raw("sprdMap", kMapCols, kMapRows), display("sprdMap", kMapCols, kMapRows);
    display.setText(3, 5, "LEVEL");
    for (const RegisterInfo& r : ParamRegisterTable()) display.setText(MapValueCol(r.reg), MapRow(r.reg), "old");
    EXPECT_EQ(DecodeMap(raw, display), 0);
    EXPECT_FALSE(DecimalPointRead(raw));
    for (const RegisterInfo& r : ParamRegisterTable())
        EXPECT_EQ(display.text(MapValueCol(r.reg), MapRow(r.reg)), "") << r.name;
    EXPECT_EQ(display.text(3, 5), "LEVEL");  // odd columns untouched

    // Every rule over raw 0 still shows its value once it was read.
    for (const RegisterInfo& r : ParamRegisterTable()) raw.setText(MapValueCol(r.reg), MapRow(r.reg), "0");
    DecodeMap(raw, display);
    EXPECT_EQ(display.text(2, 2), "0");        // NPV, scaled
    EXPECT_EQ(display.text(2, 24), "0:00");    // CSGTM, time
    EXPECT_EQ(display.text(10, 13), "ALL");    // AL.MD
    EXPECT_EQ(display.text(14, 11), "0");      // INP 0: no such type, shown as its number
    // Read values, DP-P not: the scaled ones are empty, the others shown.
    raw.setText(MapValueCol(kDpRegister), MapRow(kDpRegister), "");
    raw.setText(2, 2, "250");
    raw.setText(4, 5, "1");
    DecodeMap(raw, display);
    EXPECT_EQ(display.text(2, 2), "");      // NPV: scaled
    EXPECT_EQ(display.text(2, 6), "0.0");   // MVOUT: tenths need no DP
    EXPECT_EQ(display.text(4, 5), "ON");    // LEVEL
}

TEST(RegisterTable, MapTakesDpFromDpP) {
    CellTable raw("sprdMap", kMapCols, kMapRows), display("sprdMap", kMapCols, kMapRows);
    raw.setText(14, 15, "2");
    raw.setText(2, 2, "-1234");
    raw.setText(2, 50, "x");  // rows past the registers: copied
    EXPECT_EQ(DecodeMap(raw, display), 2);
    EXPECT_EQ(display.text(2, 2), "-12.34");
    EXPECT_EQ(display.text(2, 50), "x");
    raw.setText(14, 15, "2.5");  // rounded half-even
    EXPECT_EQ(DecimalPointOf(raw), 2);
    raw.setText(14, 15, "3.5");
    EXPECT_EQ(DecimalPointOf(raw), 4);
}

TEST(RegisterTable, HeaderMergesAndNames) {
    CellTable display("sprdMap", kMapCols, kMapRows);
    SetupMapTexts(display);
    AddMapMerges(display);
    // The 14 block merges over two columns, in each header row.
    int blockMerges = 0;
    for (const auto& sp : display.spans()) {
        if (sp.col % 2 == 1 && sp.cols == 2 && sp.rows == 1 &&
            (sp.row == CellTable::kHeaderRowUpper || sp.row == CellTable::kHeaderRowLower || sp.row == 0))
            ++blockMerges;
    }
    EXPECT_EQ(blockMerges, 14);
    EXPECT_EQ(display.text(7, CellTable::kHeaderRowUpper), "SV / AT/ PID");
    EXPECT_EQ(display.text(13, CellTable::kHeaderRowLower), "600");
    EXPECT_EQ(display.text(11, 21), "UPDN");
    EXPECT_EQ(display.text(1, 2), "NPV");
    EXPECT_EQ(display.text(1, 4), "");  // register 3 is not read
}

// The row header's header cell over both header rows, with the 14 block merges.
TEST(RegisterTable, FifteenHeaderMerges) {
    CellTable display("sprdMap", kMapCols, kMapRows);
    SetupMapTexts(display);
    AddMapMerges(display);
    ASSERT_EQ(display.spans().size(), 15u);
    const CellSpan corner = display.spans().back();
    EXPECT_EQ(corner.col, 0);
    EXPECT_EQ(corner.cols, 1);
    EXPECT_EQ(corner.rows, 2);
}

TEST(ClickDispatch, Table) {
    struct C {
        int col, row;
        ClickAction want;
    };
    using K = ClickKind;
    using W = GroupWindow;
    const ClickAction none{K::Clear, "", W::GControl};
    const C cases[] = {
        {1, 2, {K::Message, kMsgReadOnly, W::GControl}},  {2, 30, {K::Message, kMsgReadOnly, W::GControl}},
        {2, 4, none},                          {2, 13, none},
        {4, 1, {K::Message, kMsgGoMain, W::GControl}},    {3, 4, {K::Message, kMsgDisable, W::GControl}},
        {4, 5, {K::Open, "", W::GControl}},  {4, 7, {K::Open, "", W::GPID}},
        {4, 10, {K::Open, "", W::GControl}}, {6, 20, {K::Open, "", W::GControl}},
        {6, 16, {K::Open, "", W::GIS}},      {6, 17, none},
        {8, 1, {K::Open, "", W::GSV}},       {8, 6, {K::Open, "", W::GAT}},
        {8, 7, {K::Message, kMsgOnlyZQ540, W::GControl}}, {8, 20, none},
        {8, 38, {K::Open, "", W::GPID}},     {8, 39, none},
        {10, 4, {K::OpenPicker, "", W::AlarmCode}}, {10, 13, {K::Open, "", W::GAlarm}},
        {9, 21, {K::Open, "", W::GUO}},      {10, 30, {K::Open, "", W::GUO}},
        {12, 3, {K::Open, "", W::GTrans}},   {12, 17, {K::Message, kMsgDisable, W::GControl}},
        {11, 21, {K::Open, "", W::GLock}},   {12, 28, {K::InitParams, "", W::GControl}},
        {12, 29, {K::InitPattern, "", W::GControl}},          {12, 30, {K::InitPattern, "", W::GControl}},
        {14, 9, {K::Open, "", W::GOutput}},  {14, 10, none},
        {14, 11, {K::OpenPicker, "", W::INP}}, {14, 22, {K::Open, "", W::GInput}},
        {0, 5, none},                          {4, CellTable::kHeaderRowUpper, none},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MapClickAction(c.col, c.row), c.want) << c.col << "," << c.row;
    }
    EXPECT_EQ(InitRegs(ClickKind::InitParams), (std::vector<RegWrite>{{527, 1}}));
    EXPECT_EQ(InitRegs(ClickKind::InitPattern), (std::vector<RegWrite>{{528, 1}, {529, 1}}));
}

// ---- write lists ----------------------------------------------------------------------

// Field values as LoadFromMap leaves them, from a raw table decoded into a display.
FieldValues loaded(const GroupDesc& desc, const CellTable& raw, const CellTable& display) {
    FieldValues v;
    for (const auto& f : desc.fields) {
        const int reg = f.loadRegister();
        const std::string text = display.text(MapValueCol(reg), MapRow(reg));
        v.emplace_back(f.control, FieldValue{text, text, raw.text(MapValueCol(reg), MapRow(reg))});
    }
    return v;
}

void setText(FieldValues& v, const std::string& control, const std::string& text) {
    for (auto& [c, fv] : v)
        if (c == control) fv.text = text;
}

WriteLists lists(const std::variant<WriteLists, EncodeError>& r) {
    EXPECT_TRUE(std::holds_alternative<WriteLists>(r));
    return std::holds_alternative<WriteLists>(r) ? std::get<WriteLists>(r) : WriteLists{};
}

int single(const GroupDesc& desc, FieldValues v, const std::string& control, const std::string& text, int dp) {
    setText(v, control, text);
    const WriteLists l = lists(BuildWriteLists(desc, v, dp));
    const FieldDesc* f = desc.fieldByControl(control);
    for (std::size_t i = 0; i < l.regs.size(); ++i)
        if (l.regs[i] == f->reg) return l.values[i];
    for (std::size_t i = 0; i < l.regs2.size(); ++i)
        if (l.regs2[i] == f->reg) return l.values2[i];
    ADD_FAILURE() << control;
    return -99999;
}

TEST(WriteLists, DescriptionsWriteTheirRegistersInOrderWithRequest101) {
    struct S {
        const GroupDesc* desc;
        std::vector<int> order;
    };
    const S descs[] = {
        {&GControlDesc(), {104, 105, 107, 219, 108, 109}},
        {&GATDesc(), {305}},
        {&GSVDesc(), {300, 301, 302, 303, 304}},
        {&GTransDesc(), {500, 501, 502}},
        {&GLockDesc(), {520, 521, 522, 523, 524, 525, 526}},
        {&GUODesc(), {420, 421, 422, 423, 424, 425, 426, 427, 428, 429}},
    };
    for (const auto& s : descs) {
        EXPECT_EQ(s.desc->writeOrder, s.order) << s.desc->caption;
        EXPECT_EQ(s.desc->request, 101);
        for (int reg : s.order) EXPECT_NE(s.desc->field(reg), nullptr) << reg;
    }
    EXPECT_EQ(GSVDesc().rounding, Rounding::ViaText);
    EXPECT_EQ(GTransDesc().rounding, Rounding::ViaText);
}

TEST(WriteLists, RoundingDirectAndViaText) {
    GroupDesc desc = GTransDesc();
    FieldValues v{{"cmbTRANS", {"PV", "PV", "0"}}, {"txtTRANSH", {}}, {"txtTRANSL", {"0", "0", "0"}}};
    auto at = [&](const std::string& text, int dp, Rounding r) {
        desc.rounding = r;
        return single(desc, v, "txtTRANSH", text, dp);
    };
    EXPECT_EQ(at("12.35", 1, Rounding::Direct), 124);
    EXPECT_EQ(at("12.25", 1, Rounding::Direct), 122);
    EXPECT_EQ(at("1.015", 2, Rounding::Direct), 101);
    EXPECT_EQ(at("1.015", 2, Rounding::ViaText), 102);
    EXPECT_EQ(at("150.25", 1, Rounding::ViaText), 1502);
    EXPECT_EQ(at("12abc", 1, Rounding::ViaText), 120);
    EXPECT_EQ(at("1e2", 1, Rounding::ViaText), 1000);
    EXPECT_EQ(at("-3276.8", 1, Rounding::ViaText), -32768);
    EXPECT_EQ(at("1,5", 1, Rounding::ViaText), 10);  // "," is no decimal separator
    EXPECT_EQ(at("5", -1, Rounding::Direct), 0);     // DP below 0 divides (0.5 to even)
}

TEST(WriteLists, EveryRawValueComesBackFromItsDisplayText) {
    // Decode a raw value for the map, scale the shown text back: the same raw
    // value, for every register value and DP 0..3, rounding either way.
    const RegisterInfo& scaled = *FindRegister(301);
    const RegisterInfo& tenths = *FindRegister(605);
    for (int dp = 0; dp <= 3; ++dp) {
        for (int n = -32768; n <= 32767; ++n) {
            const std::string raw = std::to_string(n);
            const std::string shown = *DecodeDisplay(scaled, raw, dp);
            ASSERT_EQ(ScaleText(shown, dp, Rounding::ViaText), n) << shown << " dp " << dp;
            ASSERT_EQ(ScaleText(shown, dp, Rounding::Direct), n) << shown << " dp " << dp;
            if (dp == 0) {
                const std::string t = *DecodeDisplay(tenths, raw, 0);
                ASSERT_EQ(ScaleText(t, 1, Rounding::ViaText), n) << t;
            }
        }
    }
}

TEST(WriteLists, OutOfRangeIsRefusedNamingTheField) {
    const GroupDesc& desc = GSVDesc();
    FieldValues v{{"cmbSVNO", {"1", "1", "1"}}};
    for (int i = 0; i < 4; ++i) v.emplace_back(ArrayControl("txtSV", i), FieldValue{"0", "0", "0"});
    for (const char* text : {"3276.8", "-3276.9", "1e30", "99999999999999999999"}) {
        FieldValues w = v;
        setText(w, "txtSV(2)", text);
        auto r = BuildWriteLists(desc, w, 1);
        ASSERT_TRUE(std::holds_alternative<EncodeError>(r)) << text;
        EXPECT_EQ(std::get<EncodeError>(r).control, "txtSV(2)");
        EXPECT_EQ(std::get<EncodeError>(r).message, "Set Value 3 (SV3): value out of range.");
    }
    setText(v, "cmbSVNO", "40000");
    auto r = BuildWriteLists(desc, v, 1);
    ASSERT_TRUE(std::holds_alternative<EncodeError>(r));
    EXPECT_EQ(std::get<EncodeError>(r).control, "cmbSVNO");
}

// Every number field of every group (text boxes and the numeric drop-downs
// SVNO and DP-P): a text with no number is refused naming the field, and
// nothing is to be written; a text with a leading number is written.
TEST(WriteLists, NumberFieldsRefuseATextWithoutANumber) {
    const GroupDesc* descs[] = {&GControlDesc(), &GATDesc(),   &GSVDesc(),     &GTransDesc(),
                                &GLockDesc(),    &GUODesc(),   &GAlarmDesc(),  &GInputDesc(),
                                &GISDesc(),      &GOutputDesc(), &GPIDDesc()};
    int numberFields = 0;
    for (const GroupDesc* desc : descs) {
        // Every field loaded with a text its encoding takes: "1" or its first item.
        FieldValues v;
        for (const auto& f : desc->fields) {
            const std::string t = f.encoding == Encoding::Code ? f.items.at(0) : "1";
            v.emplace_back(f.control, FieldValue{t, t, "1"});
        }
        ASSERT_TRUE(std::holds_alternative<WriteLists>(BuildWriteLists(*desc, v, 1))) << desc->caption;
        for (const auto& f : desc->fields) {
            if (f.encoding != Encoding::Integer && f.encoding != Encoding::ScaledDP && f.encoding != Encoding::Tenths)
                continue;
            ++numberFields;
            const std::string name = f.caption + " (" + f.mnemonic + ")";
            for (const char* text : {"", "  ", "abc", "-", ".", "+.", "\xD9\xA1\xD9\xA2"}) {
                FieldValues w = v;
                setText(w, f.control, text);
                auto r = BuildWriteLists(*desc, w, 1);
                ASSERT_TRUE(std::holds_alternative<EncodeError>(r)) << f.control << " '" << text << "'";
                EXPECT_EQ(std::get<EncodeError>(r).control, f.control);
                EXPECT_EQ(std::get<EncodeError>(r).message, name + ": enter a number.");
            }
            const int power = f.encoding == Encoding::Integer ? 0 : 1;  // DP 1 or x10: both one place
            EXPECT_EQ(single(*desc, v, f.control, "12abc", 1), power ? 120 : 12) << f.control;
        }
    }
    // SVNO and SV1..SV4, 2 transfer, 8 alarm, 7 input, 10 inner signal, 7 output, 36 PID.
    EXPECT_EQ(numberFields, 5 + 2 + 8 + 7 + 10 + 7 + 36);
}

TEST(WriteLists, CodedBoxes) {
    // A box's text against its items; loaded with a text of the list.
    struct C {
        const GroupDesc* desc;
        const char* control;
        const char* text;
        int want;
    };
    const C cases[] = {
        {&GControlDesc(), "cmbTMU", "MM:SS", 1},   {&GControlDesc(), "cmbTMU", "HH:MM", 0},
        {&GControlDesc(), "cmbTMU", "mm:ss", 0},   {&GControlDesc(), "cmbPWRMD", "COOL", 1},
        {&GATDesc(), "cmbATMD", "LOW", 1},         {&GATDesc(), "cmbATMD", "", 0},
        {&GATDesc(), "cmbATMD", "low", 0},         {&GSVDesc(), "cmbSVNO", "3", 3},
        {&GSVDesc(), "cmbSVNO", "3x", 3},
        {&GTransDesc(), "cmbTRANS", "pv", 0},      {&GTransDesc(), "cmbTRANS", "SPS", 3},
        {&GLockDesc(), "cmbLock(3)", "ON", 1},     {&GLockDesc(), "cmbLock(3)", "on", 0},
        {&GLockDesc(), "cmbLock(6)", "", 0},       {&GUODesc(), "cmbUO(9)", "SOAK", 25},
        {&GUODesc(), "cmbUO(0)", "SGAL", 1},       {&GUODesc(), "cmbUO(4)", "----", 0},
        {&GUODesc(), "cmbUO(4)", "soak", 0},
    };
    for (const auto& c : cases) {
        FieldValues v;
        // Number fields hold a number: a text without one is refused.
        for (const auto& f : c.desc->fields)
            v.emplace_back(f.control, FieldValue{f.encoding == Encoding::Code ? "" : "0", "<loaded>", "7"});
        EXPECT_EQ(single(*c.desc, v, c.control, c.text, 0), c.want) << c.control << " " << c.text;
    }
    EXPECT_EQ(frmZQ540_GUO_UOTextToCode("SOAK"), 25);
    EXPECT_EQ(frmZQ540_GUO_UOTextToCode("----"), 0);
    EXPECT_EQ(frmZQ540_GUO_UOTextToCode("x"), 0);
}

TEST(WriteLists, UnknownCodeLeftAsLoadedWritesItsRawValueBack) {
    CellTable raw("sprdMap", kMapCols, kMapRows), display("sprdMap", kMapCols, kMapRows);
    raw.setText(10, 21, "30");  // UO1: no such function
    raw.setText(12, 1, "9");    // TRANS: shown empty
    raw.setText(12, 2, "0");    // TRANS.H, TRANS.L and DP-P read too
    raw.setText(12, 3, "0");
    raw.setText(14, 15, "0");
    DecodeMap(raw, display);
    ASSERT_EQ(display.text(10, 21), "30");
    auto uo = loaded(GUODesc(), raw, display);
    EXPECT_EQ(lists(BuildWriteLists(GUODesc(), uo, 0)).values[0], 30);
    setText(uo, "cmbUO(0)", "3O");  // changed to a text that is no item
    EXPECT_EQ(lists(BuildWriteLists(GUODesc(), uo, 0)).values[0], 0);
    auto tr = loaded(GTransDesc(), raw, display);
    EXPECT_EQ(lists(BuildWriteLists(GTransDesc(), tr, 0)).values[0], 9);
}

TEST(WriteLists, UnchangedFieldsWriteTheRawValuesBack) {
    // A realistic meter: DP 1, every field of the six groups set.
    CellTable raw("sprdMap", kMapCols, kMapRows), display("sprdMap", kMapCols, kMapRows);
    const std::map<int, std::string> values{
        {614, "1"},   {104, "1"},   {105, "0"},   {107, "1"},   {219, "0"},   {108, "1"},   {109, "1"},
        {305, "1"},   {300, "2"},   {301, "1500"}, {302, "-250"}, {303, "32767"}, {304, "-32768"},
        {500, "2"},   {501, "13700"}, {502, "-1999"}, {520, "1"}, {521, "0"}, {522, "1"}, {523, "0"},
        {524, "1"},   {525, "0"},   {526, "1"},   {420, "0"},   {421, "25"},  {422, "17"},  {423, "2"},
        {424, "3"},   {425, "11"},  {426, "16"},  {427, "23"},  {428, "24"},  {429, "1"}};
    for (const auto& [reg, text] : values) raw.setText(MapValueCol(reg), MapRow(reg), text);
    const int dp = DecodeMap(raw, display);
    ASSERT_EQ(dp, 1);
    for (const GroupDesc* desc : {&GControlDesc(), &GATDesc(), &GSVDesc(), &GTransDesc(), &GLockDesc(), &GUODesc()}) {
        const WriteLists l = lists(BuildWriteLists(*desc, loaded(*desc, raw, display), dp));
        EXPECT_EQ(l.request, 101);
        EXPECT_TRUE(l.regs2.empty());
        ASSERT_EQ(l.regs, desc->writeOrder) << desc->caption;
        for (std::size_t i = 0; i < l.regs.size(); ++i)
            EXPECT_EQ(std::to_string(l.values[i]), values.at(l.regs[i])) << desc->caption << " reg " << l.regs[i];
    }
}

}  // namespace

// Whether the selected meter's groups are being read, from the module state
// alone: queued or held group reads and a running one count; a read complete
// or given up (the poll runs), one a queued request replaces, one on a
// closed line or of a meter not in the list does not.
TEST(NotRead, ReadUnderWayIsToldFromTheLinkState) {
    // Meter 2 selected, in the list, the port open, unless a case says.
    const struct {
        const char* name;
        ParamReadState s;  // selAddr, selInList, linkOpen, reqCode, heldReqCode, runCode
        bool running;
    } cases[] = {
        {"idle poll (read complete or given up)", {2, true, true, 0, 0, 11}, false},
        {"group 1 queued", {2, true, true, 21, 0, 11}, true},
        {"group 1 queued over a running read", {2, true, true, 21, 0, 25}, true},
        {"group 4 running", {2, true, true, 0, 0, 24}, true},
        {"group 7 running", {2, true, true, 0, 0, 27}, true},
        {"a write queued ends the running read", {2, true, true, 101, 0, 24}, false},
        {"a pattern upload queued ends it", {2, true, true, 30, 0, 23}, false},
        {"a read held for the end of the scan", {2, true, true, 0, 21, 1}, true},
        {"a write queued replaces the held read", {2, true, true, 101, 21, 1}, false},
        {"a write running", {2, true, true, 0, 0, 101}, false},
        {"running read on a closed line", {2, true, false, 0, 0, 24}, false},
        {"queued read on a closed line", {2, true, false, 21, 0, 11}, false},
        {"selected meter not in the list", {2, false, true, 21, 0, 24}, false},
        {"no meter selected", {0, true, true, 21, 0, 24}, false},
        {"codes beside the reads", {2, true, true, 0, 0, 28}, false},
        {"codes beside the reads, queued", {2, true, true, 20, 0, 11}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParamReadRunning(c.s), c.running);
    }
    EXPECT_EQ(NotReadMessage(2, true),
              "Meter 2: its parameters are being read; open this window again when the read is complete.");
    EXPECT_EQ(NotReadMessage(2, false), "Meter 2: its parameters have not been read.");
    EXPECT_EQ(NotReadMessage(13), "Meter 13: its parameters have not been read.");
}
