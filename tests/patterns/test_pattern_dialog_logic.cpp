// The segment dialog's load, check and store; the copy/delete dialog's copy,
// delete and preview.
#include <gtest/gtest.h>

#include <map>

#include "frmZQ540_PTN_MLogic.h"
#include "frmZQ540_PTN_SEGLogic.h"
#include "mdlZQ540.h"

namespace {

using zq::SegmentForm;

// A display grid column as the editor shows a segment.
std::function<std::string(int)> column(std::map<int, std::string> rows) {
    // The lambda captures the map by value, because it is called after this helper has returned. A
    // row left out reads as empty text, like a blank grid cell.
    return [rows](int r) {
        auto it = rows.find(r);
        return it == rows.end() ? std::string() : it->second;
    };
}

TEST(SegmentDialogLoad, FillsFieldsFromTheShownSegment) {
    // Rows 1 to 4 hold the set value, time, PID and alarms. From row 5 each time signal takes
    // three rows: switch, ON time, OFF time.
    const auto form = zq::LoadSegmentForm(
        column({{1, "25.5"}, {2, "1:05"}, {3, "3"}, {4, "5"}, {5, "1"}, {6, "0:10"}, {7, "2:30"},
                {8, "0"}, {9, "1:00"}, {10, ""}}),
        0);
    EXPECT_EQ(form.sv, "25.5");
    EXPECT_EQ(form.tm[0], "1");
    EXPECT_EQ(form.tm[1], "05");
    EXPECT_FALSE(form.tmOff);
    EXPECT_EQ(form.pid, "3");
    EXPECT_FALSE(form.alarmOff);
    EXPECT_TRUE(form.alarmsEnabled);
    // The alarm text is a bit mask: 5 is 1 + 4, so bits 0 and 2 are set and the first and third
    // boxes are ticked.
    EXPECT_EQ(form.alarm, (std::array<bool, 4>{true, false, true, false}));
    EXPECT_TRUE(form.ts[0]);
    EXPECT_TRUE(form.tsEnabled[0]);
    EXPECT_EQ(form.onH[0], "0");
    EXPECT_EQ(form.onL[0], "10");
    EXPECT_EQ(form.offH[0], "2");
    EXPECT_EQ(form.offL[0], "30");
    // A switch of 0 leaves the signal's boxes disabled, yet its stored ON time is still split into
    // them.
    EXPECT_FALSE(form.ts[1]);
    EXPECT_FALSE(form.tsEnabled[1]);
    EXPECT_EQ(form.onH[1], "1");
    EXPECT_EQ(form.offH[1], "");
    EXPECT_EQ(form.offL[1], "");
}

TEST(SegmentDialogLoad, OffTimeEmptyPidAndNoAlarm) {
    for (const char* tm : {"OFF", ""}) {
        const auto form = zq::LoadSegmentForm(column({{1, "1"}, {2, tm}, {4, "OFF"}}), 0);
        EXPECT_TRUE(form.tmOff) << tm;
        EXPECT_EQ(form.tm[0], "");
        EXPECT_EQ(form.tm[1], "");
        // Row 3 is not in this column, so an empty PID falls back to 1.
        EXPECT_EQ(form.pid, "1");
        EXPECT_TRUE(form.alarmOff);
        EXPECT_FALSE(form.alarmsEnabled);
    }
    // Option code 9: one alarm number.
    EXPECT_EQ(zq::LoadSegmentForm(column({{4, "OFF"}}), 9).alarmNumber, "OFF");
    // With a single alarm number, a stored 0 means no alarm and is shown as OFF, the same as the
    // text OFF.
    EXPECT_EQ(zq::LoadSegmentForm(column({{4, "0"}}), 9).alarmNumber, "OFF");
    EXPECT_EQ(zq::LoadSegmentForm(column({{4, "2"}}), 9).alarmNumber, "2");
}

TEST(SegmentDialogCheck, RefusesMissingSvAndTime) {
    SegmentForm f;
    EXPECT_EQ(zq::CheckSegmentInput(f, 1), "Input SV.");
    f.sv = "25";
    f.tm = {"0", "0"};
    EXPECT_EQ(zq::CheckSegmentInput(f, 1), "Input TM.");
    f.tm = {"", "30"};  // an empty first part counts as 0
    EXPECT_EQ(zq::CheckSegmentInput(f, 1), std::nullopt);
    // The same 0:00 that was refused above passes once OFF is ticked, since the time parts are
    // then not checked.
    f.tm = {"0", "0"};
    f.tmOff = true;
    EXPECT_EQ(zq::CheckSegmentInput(f, 1), std::nullopt);
    // A set value whose register value would not fit 16 bits.
    f.sv = "3276.7";
    // The limit applies after scaling: with one decimal 3276.7 becomes 32767, the largest signed
    // 16-bit value, while 3276.8 would become 32768.
    EXPECT_EQ(zq::CheckSegmentInput(f, 1), std::nullopt);
    f.sv = "3276.8";
    EXPECT_EQ(zq::CheckSegmentInput(f, 1), "Input SV.");
    // With no decimals the same text is not multiplied, so 3276.8 stays far inside the range.
    EXPECT_EQ(zq::CheckSegmentInput(f, 0), std::nullopt);
    f.sv = "-3276.9";
    // The lower bound is checked too: -3276.9 scales to -32769, one below the smallest 16-bit
    // value.
    EXPECT_EQ(zq::CheckSegmentInput(f, 1), "Input SV.");
}

TEST(SegmentDialogBlock, EncodesEveryRow) {
    SegmentForm f;
    f.sv = "25.55";
    f.tm = {"1", "30"};
    f.pid = "2";
    f.alarm = {true, false, true, false};
    f.ts[1] = true;
    f.onH[1] = "1";
    f.onL[1] = "5";
    f.offH[1] = "";
    f.offL[1] = "30";
    const auto block = zq::BuildSegmentBlock(f, 1, 0);
    // The block starts at row 2 of a segment, so index 0 is row 2 and row r sits at r - 2.
    auto row = [&](int r) { return block[r - 2]; };
    EXPECT_EQ(row(2), "2");
    // Alarms one and three give 1 + 4 = 5. The mask is written with a leading space, which the
    // comparison includes.
    EXPECT_EQ(row(3), " 5");
    // Scaling only shifts the decimal point: 25.55 times 10 keeps its fraction as 255.5 and is not
    // rounded.
    EXPECT_EQ(row(4), "255.5");
    EXPECT_EQ(row(5), "90");
    EXPECT_EQ(row(6), "0");
    EXPECT_EQ(row(9), "1");
    // Times are stored as one number, first part times 60 plus second part: 1 * 60 + 5 = 65.
    EXPECT_EQ(row(10), "65");
    // An empty first part counts as 0, so only the 30 remains.
    EXPECT_EQ(row(11), "30");
    EXPECT_EQ(row(20), "0");

    f.alarm = {};
    f.tmOff = true;
    f.sv = "25.5";
    const auto off = zq::BuildSegmentBlock(f, 0, 0);
    EXPECT_EQ(off[3 - 2], " 0");
    EXPECT_EQ(off[4 - 2], "25.5");
    // OFF is stored as -1, whatever the time boxes still hold (1 and 30 here).
    EXPECT_EQ(off[5 - 2], "-1");
    EXPECT_EQ(zq::BuildSegmentBlock(f, 1, 0)[4 - 2], "255");

    f.alarmNumber = "OFF";
    // Option code 9 stores the plain alarm number, without the leading space of the mask; OFF
    // becomes 0.
    EXPECT_EQ(zq::BuildSegmentBlock(f, 1, 9)[3 - 2], "0");
    f.alarmNumber = "2";
    EXPECT_EQ(zq::BuildSegmentBlock(f, 1, 9)[3 - 2], "2");
}

TEST(SegmentDialogStore, RaisesTheCountOnlyForANewSegment) {
    zq::mdlZQ540 m;
    m.PatternTable.setText(4, 1, "3");
    // Segment n starts after (n - 1) * 21 rows, so segment 4 covers rows 64 to 84. The block fills
    // only rows 65 to 83.
    m.SegmentTable.setText(4, 3 * 21 + 1, "npt");   // NPT of segment 4 is not written
    m.SegmentTable.setText(4, 3 * 21 + 21, "sum");  // nor its SUM
    SegmentForm f;
    f.sv = "10";
    f.tm = {"0", "30"};
    zq::StoreSegment(m.SegmentTable, m.PatternTable, 4, 4, zq::BuildSegmentBlock(f, 0, 0));
    EXPECT_EQ(m.PatternTable.text(4, 1), "4");
    EXPECT_EQ(m.SegmentTable.text(4, 3 * 21 + 4), "10");
    EXPECT_EQ(m.SegmentTable.text(4, 3 * 21 + 5), "30");
    EXPECT_EQ(m.SegmentTable.text(4, 3 * 21 + 1), "npt");
    EXPECT_EQ(m.SegmentTable.text(4, 3 * 21 + 21), "sum");

    // Segment 2 lies within the count of 4, so its rows are overwritten and the count stays.
    zq::StoreSegment(m.SegmentTable, m.PatternTable, 4, 2, zq::BuildSegmentBlock(f, 0, 0));
    EXPECT_EQ(m.PatternTable.text(4, 1), "4");
    EXPECT_EQ(m.SegmentTable.text(4, 21 + 4), "10");
    // Outside the table nothing is written.
    zq::StoreSegment(m.SegmentTable, m.PatternTable, 4, 100, zq::BuildSegmentBlock(f, 0, 0));
    // Segments of 21 rows fill the table up to row 2079 with segment 99. Segment 100 would start
    // past it, so the count must not rise either.
    EXPECT_EQ(m.PatternTable.text(4, 1), "4");
}

TEST(SegmentDialogTimeBoxes, ClampToTheirBounds) {
    EXPECT_EQ(zq::ClampTimePart("120", 99), "99");
    EXPECT_EQ(zq::ClampTimePart("75", 59), "59");
    EXPECT_EQ(zq::ClampTimePart("-3", 59), "0");
    // Empty text stays empty instead of becoming 0, so a cleared box is not filled in.
    EXPECT_EQ(zq::ClampTimePart("", 99), "");
    EXPECT_EQ(zq::ClampTimePart("42", 59), "42");
}

// Pattern 3 with five segments copied over pattern 7 with ten.
TEST(PatternCopy, TargetBecomesAnExactCopy) {
    zq::mdlZQ540 m;
    zq::CellTable pbuf("sprdPTN", 1, zq::kPatternBufferRows);
    zq::CellTable sbuf("sprdSEG", 1, zq::kSegmentBufferRows);
    m.PatternTable.setText(3, 1, "5");
    m.PatternTable.setText(3, 6, "250");
    for (int r = 1; r <= 5 * 21; ++r) m.SegmentTable.setText(3, r, "s" + std::to_string(r));
    m.PatternTable.setText(7, 1, "10");
    m.PatternTable.setText(7, 12, "x");
    // The target starts with more segments than the source, so rows 106 to 210 hold old text that
    // the copy has to clear.
    for (int r = 1; r <= 10 * 21; ++r) m.SegmentTable.setText(7, r, "t" + std::to_string(r));

    zq::CopyPattern(m.PatternTable, m.SegmentTable, pbuf, sbuf, 3, 7);
    for (int r = 1; r <= 12; ++r) EXPECT_EQ(m.PatternTable.text(7, r), m.PatternTable.text(3, r)) << r;
    for (int r = 1; r <= zq::kSegmentBufferRows; ++r)
        ASSERT_EQ(m.SegmentTable.text(7, r), m.SegmentTable.text(3, r)) << r;
    EXPECT_EQ(m.PatternTable.text(7, 1), "5");
    // Row 126 ends segment 6, which the five-segment source lacks; it held t126 before the copy.
    EXPECT_EQ(m.SegmentTable.text(7, 6 * 21), "");
    EXPECT_EQ(m.SegmentTable.text(3, 1), "s1");  // the source is untouched
}

TEST(PatternCopy, BoxChecks) {
    EXPECT_EQ(zq::CheckCopy("3", "3"), "Input Error.(Pattern)");
    EXPECT_EQ(zq::CheckCopy("3", ""), "Input Error.(Pattern)");
    EXPECT_EQ(zq::CheckCopy("", "3"), "Input Error.(Pattern)");
    EXPECT_EQ(zq::CheckCopy("3", "7"), std::nullopt);
    EXPECT_EQ(zq::CheckDelete(""), "Input Pattern.(Delete Pattern)");
    EXPECT_EQ(zq::CheckDelete("3"), std::nullopt);
    EXPECT_EQ(zq::ClampPatternBox("45"), "30");
    // Numbers above 30 are held to 30, but one below 1 empties the box instead of becoming 1.
    EXPECT_EQ(zq::ClampPatternBox("0"), "");
    EXPECT_EQ(zq::ClampPatternBox("abc"), "");
    EXPECT_EQ(zq::ClampPatternBox("12"), "12");
}

TEST(PatternDelete, EmptiesThePatternOnly) {
    zq::mdlZQ540 m;
    m.PatternTable.setText(3, 1, "2");
    m.PatternTable.setText(4, 1, "1");
    // Row 2079 lies far beyond the two counted segments, so this shows that deleting clears the
    // whole column, not just the segments in use.
    m.SegmentTable.setText(3, 2079, "x");
    m.SegmentTable.setText(4, 4, "y");
    zq::DeletePattern(m.PatternTable, m.SegmentTable, 3);
    for (int r = 1; r <= 12; ++r) EXPECT_EQ(m.PatternTable.text(3, r), "");
    EXPECT_EQ(m.SegmentTable.text(3, 2079), "");
    EXPECT_EQ(m.PatternTable.text(4, 1), "1");
    EXPECT_EQ(m.SegmentTable.text(4, 4), "y");
    EXPECT_EQ(m.PatternTable.text(0, 1), "SEG Count") << "headers stay";

    const auto preview = zq::BuildPatternPreview(m.PatternTable, m.SegmentTable, 3, 1);
    EXPECT_TRUE(preview.rows.empty());
    // Even an empty pattern yields its start point, with the blank start value drawn as 0.
    ASSERT_EQ(preview.points.size(), 1u);
    EXPECT_EQ(preview.points[0].x, 0);
    EXPECT_EQ(preview.points[0].y, 0);
}

TEST(PatternPreview, ListAndPoints) {
    zq::mdlZQ540 m;
    m.PatternTable.setText(2, 1, "3");
    // Row 6 is the start value. With two decimals 250 becomes 2.5, the height of the first point.
    m.PatternTable.setText(2, 6, "250");
    const char* sv[] = {"2557", "1000", "-50"};
    const char* tm[] = {"60", "-1", "30"};
    for (int s = 0; s < 3; ++s) {
        m.SegmentTable.setText(2, s * 21 + 4, sv[s]);
        m.SegmentTable.setText(2, s * 21 + 5, tm[s]);
    }
    const auto p = zq::BuildPatternPreview(m.PatternTable, m.SegmentTable, 2, 2);
    ASSERT_EQ(p.rows.size(), 3u);
    // The list rounds to one decimal after scaling: 2557 becomes 25.57, then 25.6. The graph point
    // below uses the rounded value too.
    EXPECT_EQ(p.rows[0].setValue, "25.6");
    EXPECT_EQ(p.rows[1].setValue, "10.0");
    EXPECT_EQ(p.rows[2].setValue, "-0.5");
    EXPECT_EQ(p.rows[1].segTime, "-1");
    // One start point plus one point at the end of each of the three segments.
    ASSERT_EQ(p.points.size(), 4u);
    EXPECT_DOUBLE_EQ(p.points[0].y, 2.5);
    EXPECT_DOUBLE_EQ(p.points[1].y, 25.6);
    // An OFF segment adds no time, as in the editor's graph.
    EXPECT_EQ(p.points[0].x, 0);
    EXPECT_EQ(p.points[1].x, 60);
    EXPECT_EQ(p.points[2].x, 60);
    EXPECT_EQ(p.points[3].x, 90);
}

}  // namespace
