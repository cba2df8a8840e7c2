// The pattern editor's conversions, segment delete and graph points, as pure
// functions (under a German locale, so a locale-dependent number would show).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "CellTable.h"
#include "GermanLocale.h"
#include "LinkEngine.h"
#include "PatternEditorLogic.h"

using namespace zq;

namespace {

TEST(PatternLogic, StoreToScaledText) {
    struct Case {
        const char* store;
        int dp;
        const char* shown;
    };
    const Case cases[] = {
        {"255", 1, "25.5"}, {"25", 0, "25"},      {"15", 1, "1.5"},      {"", 1, "0.0"},
        {"-5", 2, "-0.05"}, {"1000", 3, "1.000"}, {"123.4", 1, "12.3"},  {"32767", 3, "32.767"},
        {"-32768", 1, "-3276.8"}, {"abc", 2, "0.00"}, {"7", 9, "0.007"},  // DP held to 3
    };
    for (const Case& c : cases) EXPECT_EQ(ScaledText(c.store, c.dp), c.shown) << c.store << " dp " << c.dp;
}

TEST(PatternLogic, TypedToStoreKeepsTheExactFraction) {
    struct Case {
        const char* typed;
        int dp;
        std::optional<std::string> stored;
    };
    const Case cases[] = {
        {"12.34", 1, "123.4"}, {"0.575", 2, "57.5"}, {"2", 1, "20"},       {"25", 0, "25"},
        {"1.5", 3, "1500"},    {"-0.05", 1, "-0.5"}, {"abc", 1, "0"},      {"", 2, "0"},
        {"1e2", 1, "1000"},    {"0.1234", 3, "123.4"}, {" 5", 1, "50"},
        // What a download makes whole must fit a 16-bit register.
        {"3276.7", 1, "32767"}, {"3276.8", 1, std::nullopt}, {"-3276.8", 1, "-32768"},
        {"-3276.9", 1, std::nullopt}, {"32767.5", 0, std::nullopt}, {"32766.5", 0, "32766.5"},
        {"99999999999999999999999", 0, std::nullopt},
        // Checked as stored: 15 significant digits keep "32767.5", which the
        // download would make 32768 (a sign flip on the wire).
        {"3276.7499999999999999", 1, std::nullopt}, {"-3276.8499999999999999", 1, "-32768.5"},
        {"3276.74999", 1, "32767.4999"},
    };
    for (const Case& c : cases) EXPECT_EQ(ScaleTypedToStore(c.typed, c.dp), c.stored) << c.typed << " dp " << c.dp;
    // The link makes the stored fraction whole, half to even, on its decimal text.
    EXPECT_EQ(CellToRegValue(*ScaleTypedToStore("0.575", 2)), 58);
    EXPECT_EQ(CellToRegValue(*ScaleTypedToStore("0.565", 2)), 56);
    EXPECT_EQ(ScaledRangeMessage("WZ", 1), "WZ out of range (-3276.8 ~ 3276.7)");
}

TEST(PatternLogic, InputChecks) {
    EXPECT_EQ(ClampText("120", 0, 99), "99");
    EXPECT_EQ(ClampText("75", 0, 59), "59");
    EXPECT_EQ(ClampText("-2", 0, 99), "0");
    EXPECT_EQ(ClampText("30", 0, 59), "30");
    EXPECT_EQ(ClampText("0", 1, 30), "1");
    EXPECT_EQ(ClampText("-3", 1, 30), "1");
    EXPECT_EQ(ClampText("abc", 1, 30), "1");
    EXPECT_EQ(ClampText("45", 1, 30), "30");
    EXPECT_EQ(ClampText("31", 0, 30), "30");
    EXPECT_EQ(ClampText("abc", 0, 30), "abc");  // value 0 is in range: stays as typed
    for (auto [typed, want] : std::vector<std::pair<const char*, const char*>>{
             {"", "0"}, {"abc", "0"}, {"0", "0"}, {"-1", "0"}, {"100", "99"}, {"5", "5"}, {"99", "99"}})
        EXPECT_EQ(RepeatCheck(typed), want) << typed;
    EXPECT_EQ(EndSegCheck("6", "4"), "4");
    EXPECT_EQ(EndSegCheck("-2", "4"), "0");
    EXPECT_EQ(EndSegCheck("3", "4"), "3");
    EXPECT_EQ(EndSegCheck("2", ""), "");  // no count stored: the empty count text
    EXPECT_EQ(EndSegCheck("abc", "4"), "abc");
}

TEST(PatternLogic, TimesInBothUnits) {
    EXPECT_EQ(SplitTime("90").a, 1);
    EXPECT_EQ(SplitTime("90").b, 30);
    EXPECT_EQ(SplitTime("5999").a, 99);
    EXPECT_EQ(SplitTime("5999").b, 59);
    EXPECT_EQ(SplitTime("").a, 0);
    EXPECT_EQ(SplitTime("89.5").b, 30);  // whole value, half to even: 90
    EXPECT_EQ(JoinTime("99", "59"), "5999");
    EXPECT_EQ(JoinTime("1", "30"), "90");
    EXPECT_EQ(JoinTime("", "7"), "7");
    for (auto [unit, first, second] : std::vector<std::tuple<const char*, const char*, const char*>>{
             {"0", "h", "m"}, {"", "h", "m"}, {"0.5", "h", "m"}, {"1", "m", "s"}, {"2", "m", "s"}, {"-1", "h", "m"}}) {
        EXPECT_STREQ(TimeUnits(unit).first, first) << unit;
        EXPECT_STREQ(TimeUnits(unit).second, second) << unit;
    }
    // TM shows OFF below 0; the time-signal times never do.
    EXPECT_EQ(SegmentTimeText("-1", true), "OFF");
    EXPECT_EQ(SegmentTimeText("65", true), "1:05");
    EXPECT_EQ(SegmentTimeText("0", true), "0:00");
    EXPECT_EQ(SegmentTimeText("600", true), "10:00");
    EXPECT_NE(SegmentTimeText("-1", false), "OFF");
    EXPECT_EQ(GridTimeValue("1:00"), 60);
    EXPECT_EQ(GridTimeValue("0:30"), 30);
    EXPECT_EQ(GridTimeValue("99:59"), 5999);
    EXPECT_EQ(GridTimeValue("OFF"), 0);
    EXPECT_EQ(GridTimeValue("12"), 0);
}

TEST(PatternLogic, CodeLists) {
    EXPECT_EQ(TsmdItems(0).size(), 11u);
    EXPECT_EQ(TsmdItems(3).size(), 11u);
    EXPECT_EQ(TsmdItems(9).size(), 2u);
    EXPECT_EQ(CodeToItem(TsmdItems(0), "7"), "TIME2");
    EXPECT_EQ(CodeToItem(TsmdItems(0), "0"), "NONE");
    EXPECT_EQ(CodeToItem(TsmdItems(9), "1"), "TIME");
    EXPECT_EQ(CodeToItem(TsmdItems(9), "5"), std::nullopt);
    EXPECT_EQ(CodeToItem(TsmdItems(0), "11"), std::nullopt);
    EXPECT_EQ(CodeToItem(TsmdItems(0), "-1"), std::nullopt);
    EXPECT_EQ(ItemToCode(TsmdItems(0), "ON/OFF3"), 3);
    EXPECT_EQ(ItemToCode(TsmdItems(0), "TIME5"), 10);
    EXPECT_EQ(ItemToCode(TsmdItems(9), "ON/OFF"), 0);
    EXPECT_EQ(CodeToItem(StmdItems(), "1"), "PV1");
    EXPECT_EQ(ItemToCode(StmdItems(), "SSV"), 0);
    EXPECT_EQ(CodeToItem(EndmdItems(), "3"), "LINK");
    EXPECT_EQ(ItemToCode(EndmdItems(), "FIX"), 2);
    EXPECT_EQ(ItemToCode(EndmdItems(), "fix"), std::nullopt);
    EXPECT_EQ(ItemToCode(EndmdItems(), "FIX "), std::nullopt);
}

TEST(PatternLogic, SegmentGridCells) {
    EXPECT_EQ(SegmentCellText(1, "1000", 1), "100.0");
    EXPECT_EQ(SegmentCellText(2, "-1", 1), "OFF");
    EXPECT_EQ(SegmentCellText(2, "65", 1), "1:05");
    EXPECT_EQ(SegmentCellText(3, "2", 1), "2");
    EXPECT_EQ(SegmentCellText(4, "0", 1), "OFF");
    EXPECT_EQ(SegmentCellText(4, "", 1), "OFF");
    EXPECT_EQ(SegmentCellText(4, "5", 1), "5");
    EXPECT_EQ(SegmentCellText(5, "3", 1), "3");       // TS1 switch: the cell text
    EXPECT_EQ(SegmentCellText(6, "90", 1), "1:30");   // TS1 ON
    EXPECT_EQ(SegmentCellText(19, "61", 1), "1:01");  // TS5 OFF
    // An OFF time below 0 reads "OFF" as TM does (not "-1:-5"); ON times never.
    EXPECT_EQ(SegmentCellText(7, "-65", 1), "OFF");
    EXPECT_EQ(SegmentCellText(19, "-1", 1), "OFF");
    EXPECT_EQ(SegmentCellText(7, "0", 1), "0:00");
    EXPECT_NE(SegmentCellText(6, "-1", 1), "OFF");
    // Grid rows map to the block rows of registers 821..839.
    EXPECT_EQ(SegmentGridBlockRow(1), 4);
    EXPECT_EQ(SegmentGridBlockRow(2), 5);
    EXPECT_EQ(SegmentGridBlockRow(3), 2);
    EXPECT_EQ(SegmentGridBlockRow(4), 3);
    EXPECT_EQ(SegmentGridBlockRow(5), 6);
    EXPECT_EQ(SegmentGridBlockRow(19), 20);
    EXPECT_STREQ(SegmentGridRowName(6), "TS1 ON");
    EXPECT_STREQ(SegmentGridRowName(19), "TS5 OFF");
    for (int r : {5, 8, 11, 14, 17}) EXPECT_TRUE(SegmentGridRowHidden(r));
    for (int r : {1, 2, 3, 4, 6, 7, 19}) EXPECT_FALSE(SegmentGridRowHidden(r));
}

// A pattern store with pattern 2 holding n segments whose cells name them.
struct Store {
    CellTable ptn{"PatternTable", 30, 12};
    CellTable seg{"SegmentTable", 30, 2079};
    explicit Store(int n) {
        ptn.setText(2, kPtnRowSegCount, std::to_string(n));
        for (int s = 1; s <= n; ++s)
            for (int k = 1; k <= kSegBlock; ++k) seg.setText(2, SegmentStoreRow(s, k), "s" + std::to_string(s) + "k" + std::to_string(k));
        seg.setText(3, 1, "other pattern");
    }
    std::string cell(int s, int k) const { return seg.text(2, SegmentStoreRow(s, k)); }
};

// Values a pattern file may hold: whatever the editor can hold and show as
// it is. Refused are only values outside a register, codes on no list and
// segment counts that are not whole numbers 0..99.
TEST(PatternLogic, StoreRangeFaultNamesTheFirstValueTheEditorCannotHold) {
    CellTable pt("PatternTable", 30, 12);
    CellTable st("SegmentTable", 30, 2079);
    WritePatternDefaults(pt);
    EXPECT_EQ(StoreRangeFault(pt, st), std::nullopt) << "the new-pattern state";
    pt.setText(4, kPtnRowSegCount, "2");
    st.setText(4, SegmentStoreRow(2, 5), "-1");   // TM OFF
    st.setText(4, SegmentStoreRow(2, 8), "-65");  // TS1 OFF time OFF
    st.setText(4, SegmentStoreRow(1, 5), "9999");  // a meter's long time
    st.setText(4, SegmentStoreRow(3, 4), "99999");  // beyond the count: not sent
    EXPECT_EQ(StoreRangeFault(pt, st), std::nullopt);
    struct Case {
        int row;  // PatternTable row of pattern 4; negative: SegmentTable row
        const char* text;
        std::optional<std::string> fault;
    };
    const Case cases[] = {
        // Outside a 16-bit register, made whole as a download makes it.
        {kPtnRowWZ, "40000", "PTN 4 WZ"},
        {kPtnRowWZ, "32767.4", std::nullopt},
        {kPtnRowWZ, "32767.5", "PTN 4 WZ"},
        {kPtnRowSTSV, "-32769", "PTN 4 ST.SV"},
        {kPtnRowSTSV, "-32768", std::nullopt},
        {kPtnRowPTFSUM, "70000", "PTN 4 PTFSUM"},
        {-SegmentStoreRow(1, 4), "32768", "PTN 4 SEG 1 SV"},
        {-SegmentStoreRow(2, 5), "-32769", "PTN 4 SEG 2 TM"},
        {-SegmentStoreRow(2, 20), "40000", "PTN 4 SEG 2 TS5 OFF"},
        // What a meter or the editor may hold: END.SEG above the count, times
        // past 99:59 and below 0, REPEAT and LINK.PT past what typing takes,
        // switches other than 0 and 1, a field never set, the alarm mask.
        {kPtnRowENDSEG, "3", std::nullopt},
        {kPtnRowWZ, "", std::nullopt},
        {-SegmentStoreRow(2, 3), " 5", std::nullopt},
        // A text with no number (earlier versions stored what was typed into
        // END.SEG, LINK.PT and the PID list) would be shown as it stands and
        // sent as 0.
        {kPtnRowENDSEG, "abc", "PTN 4 END.SEG"},
        {kPtnRowLINKPT, "-", "PTN 4 LINK.PT"},
        {kPtnRowREPEAT, " ", "PTN 4 REPEAT"},
        {-SegmentStoreRow(2, 2), "abc", "PTN 4 SEG 2 PID"},
        {-SegmentStoreRow(1, 3), "OFF", "PTN 4 SEG 1 ALM"},
        {kPtnRowWTM, "-1", std::nullopt},
        {kPtnRowENDTM, "32767", std::nullopt},
        {kPtnRowREPEAT, "100", std::nullopt},
        {kPtnRowLINKPT, "31", std::nullopt},
        {-SegmentStoreRow(2, 6), "2", std::nullopt},
        {-SegmentStoreRow(2, 7), "-1", std::nullopt},
        // Codes: TS.MD of either variant's list, whatever meter is selected.
        {kPtnRowTSMD, "1", std::nullopt},
        {kPtnRowTSMD, "10", std::nullopt},
        {kPtnRowTSMD, "11", "PTN 4 TS.MD"},
        {kPtnRowTSMD, "-1", "PTN 4 TS.MD"},
        {kPtnRowSTMD, "2", std::nullopt},
        {kPtnRowSTMD, "3", "PTN 4 ST.MD"},
        {kPtnRowENDMOD, "3", std::nullopt},
        {kPtnRowENDMOD, "4", "PTN 4 END.MD"},
        // Segment counts: empty or a whole number 0..99 in digits.
        {kPtnRowSegCount, "", std::nullopt},
        {kPtnRowSegCount, "99", "PTN 4 SEG 3 SV"},  // takes in the segment beyond the count of 2
        {kPtnRowSegCount, "100", "PTN 4 SEG count"},
        {kPtnRowSegCount, "3.5", "PTN 4 SEG count"},
        {kPtnRowSegCount, "-1", "PTN 4 SEG count"},
        {kPtnRowSegCount, "2x", "PTN 4 SEG count"},
    };
    for (const Case& c : cases) {
        CellTable& t = c.row > 0 ? pt : st;
        const int row = c.row > 0 ? c.row : -c.row;
        const std::string keep = t.text(4, row);
        t.setText(4, row, c.text);
        EXPECT_EQ(StoreRangeFault(pt, st), c.fault) << row << " '" << c.text << "'";
        t.setText(4, row, keep);
    }
}

TEST(PatternLogic, DeleteSegmentMovesTheRestUp) {
    struct Case {
        int n, c;
        std::vector<int> left;  // the segments that remain, in order
    };
    const Case cases[] = {{5, 3, {1, 2, 4, 5}}, {5, 1, {2, 3, 4, 5}}, {5, 5, {1, 2, 3, 4}}, {1, 1, {}}, {99, 50, {}}};
    for (const Case& c : cases) {
        Store st(c.n);
        ASSERT_TRUE(DeleteSegment(st.ptn, st.seg, 2, c.c)) << c.n << "/" << c.c;
        EXPECT_EQ(st.ptn.text(2, kPtnRowSegCount), std::to_string(c.n - 1));
        for (std::size_t i = 0; i < c.left.size(); ++i)
            for (int k = 1; k <= kSegBlock; ++k)
                EXPECT_EQ(st.cell(static_cast<int>(i) + 1, k), "s" + std::to_string(c.left[i]) + "k" + std::to_string(k));
        if (c.n == 99) {
            EXPECT_EQ(st.cell(50, 4), "s51k4");
        }
        for (int k = 1; k <= kSegBlock; ++k) EXPECT_EQ(st.cell(c.n, k), "") << "old last block emptied";
        EXPECT_EQ(st.seg.text(3, 1), "other pattern");
    }
}

TEST(PatternLogic, DeleteSegmentOutsideTheCountChangesNothing) {
    for (int c : {0, 4, -1, 100}) {
        Store st(3);
        EXPECT_FALSE(DeleteSegment(st.ptn, st.seg, 2, c));
        EXPECT_EQ(st.ptn.text(2, kPtnRowSegCount), "3");
        EXPECT_EQ(st.cell(3, 21), "s3k21");
    }
    Store st(3);
    EXPECT_FALSE(DeleteSegment(st.ptn, st.seg, 31, 1));
}

TEST(PatternLogic, DefaultsAndDownloadTotal) {
    CellTable ptn{"PatternTable", 30, 12};
    WritePatternDefaults(ptn);
    for (int p = 1; p <= 30; ++p) {
        EXPECT_EQ(ptn.text(p, kPtnRowREPEAT), "1");
        EXPECT_EQ(ptn.text(p, kPtnRowLINKPT), "1");
        EXPECT_EQ(ptn.text(p, kPtnRowSegCount), "");
    }
    EXPECT_EQ(DownloadTotal(ptn), 30);
    ptn.setText(1, 1, "3");
    ptn.setText(3, 1, "5");
    EXPECT_EQ(DownloadTotal(ptn), 38);
    ptn.setText(4, 1, "150");  // the transfer sends at most 99 segments
    EXPECT_EQ(DownloadTotal(ptn), 137);
}

TEST(PatternLogic, GraphPoints) {
    const std::vector<GraphSegment> segs{{"100.0", "1:00"}, {"100.0", "2:00"}, {"30.0", "0:30"}};
    using P = std::vector<GraphPoint>;
    EXPECT_EQ(PatternGraphPoints("25.0", "SSV", segs), (P{{0, 25}, {60, 100}, {180, 100}, {210, 30}}));
    EXPECT_EQ(PatternGraphPoints("25.0", "PV1", segs), (P{{0, 0}, {60, 100}, {180, 100}, {210, 30}}));
    EXPECT_EQ(PatternGraphPoints("25.0", "PV2", segs)[0], (GraphPoint{0, 0}));
    // An OFF segment ends where the one before it ended.
    const std::vector<GraphSegment> off{{"50.5", "0:10"}, {"80.0", "OFF"}, {"20.0", "0:05"}};
    EXPECT_EQ(PatternGraphPoints("-10.5", "SSV", off), (P{{0, -10.5}, {10, 50.5}, {10, 80}, {15, 20}}));
    EXPECT_TRUE(PatternGraphPoints("25.0", "SSV", {}).empty());
    // Empty texts are values nobody read: their points are gaps, and a
    // segment whose time is not known hides every point after it too.
    struct Unread {
        const char* startSv;
        const char* startMode;
        std::vector<GraphSegment> segs;
        std::vector<bool> hidden;
    };
    const Unread unread[] = {
        {"", "SSV", {{"1.0", "0:10"}}, {true, false}},
        {"", "PV1", {{"1.0", "0:10"}}, {false, false}},
        {"25.0", "", {{"1.0", "0:10"}}, {true, false}},
        {"25.0", "NONE", {{"1.0", "0:10"}}, {true, false}},
        {"25.0", "SSV", {{"", "0:10"}, {"2.0", "0:05"}}, {false, true, false}},
        {"25.0", "SSV", {{"1.0", "0:10"}, {"2.0", ""}, {"3.0", "0:05"}}, {false, false, true, true}},
        {"25.0", "SSV", {{"1.0", "OFF"}, {"2.0", "0:05"}}, {false, false, false}},
        {"", "", {{"", ""}, {"", ""}}, {true, true, true}},
    };
    for (const Unread& u : unread) {
        const auto pts = PatternGraphPoints(u.startSv, u.startMode, u.segs);
        ASSERT_EQ(pts.size(), u.hidden.size());
        for (std::size_t i = 0; i < pts.size(); ++i)
            EXPECT_EQ(pts[i].hidden, u.hidden[i]) << u.startSv << "/" << u.startMode << " point " << i;
    }
    // Known points keep their place: the second segment after an unread SV.
    EXPECT_EQ(PatternGraphPoints("25.0", "SSV", {{"", "0:10"}, {"2.0", "0:05"}})[2], (GraphPoint{15, 2}));
}

TEST(PatternLogic, NumbersIgnoreTheLocale) {
    test::useGermanLocale();
    EXPECT_EQ(ScaledText("255", 1), "25.5");
    EXPECT_EQ(ScaleTypedToStore("12.34", 1), "123.4");
    EXPECT_EQ(ScaleTypedToStore("12,34", 1), "120");  // "," ends the number
    EXPECT_EQ(PatternGraphPoints("2.5", "SSV", {{"1.5", "0:10"}})[1], (GraphPoint{10, 1.5}));
}

}  // namespace
