// The start-up readers of the viewer's settings files and the rules they
// feed: decimals, angle, axis scales, display flags.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "GridFile.h"
#include "ViewerSettings.h"
#include "frmPL_XScale.h"
#include "mdlZQ540_Plotta.h"

using namespace zq;

namespace {

// Returns the path of a file in the system's temporary folder. The same name gives the same path,
// so a second call overwrites the first file, and the caller removes it. The stream is closed
// before the return, so readers find all bytes.
std::string writeTemp(const std::string& name, const std::string& bytes)
{
    const auto p = std::filesystem::temp_directory_path() / ("zq_viewer_" + name);
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
}

}  // namespace

TEST(ViewerSettingsFiles, OneLineReaders)
{
    // Both readers take the number at the start of the first line and round halves to the even
    // neighbour: 2.5 gives 2 and 3.5 gives 4. Letters count as 0. A blank first line gives the
    // default, 3 decimals or angle 0, even if a number follows on the second line.
    struct {
        const char* bytes;
        int decimals;  // YDP.CFG
        int angle;     // XAngle.CFG
    } cases[] = {
        {" 2 \r\n", 2, 2}, {"2.5\r\n", 2, 2}, {"3.5", 4, 4}, {"abc\r\n", 0, 0},
        {"-45\r\n", -45, -45}, {"\r\n", 3, 0}, {"", 3, 0}, {"  \r\n7\r\n", 3, 0},
    };
    for (const auto& c : cases) {
        const std::string p = writeTemp("one.CFG", c.bytes);
        EXPECT_EQ(ReadYDecimals(p), c.decimals) << "[" << c.bytes << "]";
        EXPECT_EQ(ReadXLabelAngle(p), c.angle) << "[" << c.bytes << "]";
        std::filesystem::remove(p);
    }
    // A missing file gives the same defaults as an empty one.
    EXPECT_EQ(ReadYDecimals("/nonexistent/YDP.CFG"), 3);
    EXPECT_EQ(ReadXLabelAngle("/nonexistent/XAngle.CFG"), 0);
}

TEST(ViewerSettingsFiles, ScalesFromTheTable)
{
    mdlZQ540_Plotta m;
    AxisScales s = ScalesFromTable(m.sprdHSM);
    EXPECT_TRUE(s.automatic);  // empty Y1 minimum
    // Equal limits would leave the axis without a span, so the maximum is raised to the minimum
    // plus 1: 50 and 50 are read as 50 to 51. The Y2 pair, 0 and 100.5, has a span and is taken as
    // it stands.
    m.sprdHSM.setText(kHsmY1Min, 1, "50");
    m.sprdHSM.setText(kHsmY1Max, 1, "50");
    m.sprdHSM.setText(kHsmY2Min, 1, "0");
    m.sprdHSM.setText(kHsmY2Max, 1, "100.5");
    m.sprdHSM.setText(kHsmTitle, 1, "Furnace 3");
    s = ScalesFromTable(m.sprdHSM);
    EXPECT_FALSE(s.automatic);
    EXPECT_EQ(s.y1Min, 50);
    EXPECT_EQ(s.y1Max, 51);
    EXPECT_EQ(s.y2Min, 0);
    EXPECT_EQ(s.y2Max, 100.5);
    EXPECT_EQ(s.title, "Furnace 3");
}

// The Y scale dialog's check of a typed pair: a box without a leading number
// (emptied, blanks, a lone sign or point, letters) is refused before the
// order of the two is looked at, the minimum's box first; a leading number
// with more behind it counts as that number, as everywhere else.
TEST(ViewerSettingsFiles, ScalePairCheckRefusesBoxesWithoutANumber)
{
    using C = ScalePairCheck;
    // Rows with two bad boxes, or with a bad box beside a number, fix which message wins. "40"
    // with "abc" must ask for a number: reading "abc" as 0 would wrongly report a maximum below
    // its minimum.
    const struct {
        const char *min, *max;
        C check;
        const char* text;  // for the axis "PV / SV"
    } cases[] = {
        {"", "100", C::NoMin, "PV / SV Min: enter a number."},
        {"0", "", C::NoMax, "PV / SV Max: enter a number."},
        {"", "", C::NoMin, "PV / SV Min: enter a number."},
        {"   ", "5", C::NoMin, "PV / SV Min: enter a number."},
        {"5", " \t", C::NoMax, "PV / SV Max: enter a number."},
        {"abc", "5", C::NoMin, "PV / SV Min: enter a number."},
        {"-", "5", C::NoMin, "PV / SV Min: enter a number."},
        {"0", ".", C::NoMax, "PV / SV Max: enter a number."},
        {"40", "abc", C::NoMax, "PV / SV Max: enter a number."},  // not "below": no number
        {"40", "10", C::MaxBelowMin, "PV / SV: Max is below Min."},
        {"0", "-0.1", C::MaxBelowMin, "PV / SV: Max is below Min."},
        {"50", "50", C::Good, ""},
        {"-20.5", "0", C::Good, ""},
        {"0", "100.5", C::Good, ""},
        {" 12abc", "20", C::Good, ""},
        {"-.5", "0", C::Good, ""},
    };
    for (const auto& c : cases) {
        // The brackets make empty and blank boxes visible in a failure message.
        SCOPED_TRACE(std::string("[") + c.min + "] [" + c.max + "]");
        EXPECT_EQ(CheckScalePair(c.min, c.max), c.check);
        // The text is built from the axis name and the result of the check; a good pair gives an
        // empty text.
        EXPECT_EQ(ScalePairRefusalText("PV / SV", CheckScalePair(c.min, c.max)), c.text);
    }
    EXPECT_EQ(ScalePairRefusalText("MV", ScalePairCheck::NoMax), "MV Max: enter a number.");
    EXPECT_EQ(ScalePairRefusalText("MV", ScalePairCheck::MaxBelowMin), "MV: Max is below Min.");
}

TEST(ViewerSettingsFiles, ScaleTableRoundTripsAndRefusesAnotherTable)
{
    mdlZQ540_Plotta a;
    a.sprdHSM.setText(kHsmY1Min, 1, "-10");
    a.sprdHSM.setText(kHsmMarginLeft, 1, "15");
    // The empty file serves to obtain a path; the save below replaces its content.
    const std::string p = writeTemp("HSM.CFG", "");
    ASSERT_TRUE(GridFile::save(a.sprdHSM, p, false));
    // The second object starts from its own design, so the values checked next can come from
    // nowhere but the file.
    mdlZQ540_Plotta b;
    ASSERT_TRUE(LoadSettingsTable(b.sprdHSM, p));
    EXPECT_EQ(b.sprdHSM.text(kHsmY1Min, 1), "-10");
    EXPECT_EQ(b.sprdHSM.text(kHsmMarginLeft, 1), "15");
    // The column captions are still in place after the load.
    EXPECT_EQ(b.sprdHSM.text(kHsmMarginTop, CellTable::kHeaderRowUpper), "P Margin");
    // The scale file does not load into the display table, which keeps its design.
    EXPECT_FALSE(LoadSettingsTable(b.sprdDisp, p));
    EXPECT_EQ(b.sprdDisp.text(1, 1), "1");
    std::filesystem::remove(p);
}

TEST(ViewerSettingsFiles, DisplayFlags)
{
    mdlZQ540_Plotta m;
    // Series s is read from column s + 2, because column 1 holds the CH switch. PV, SV and MV are
    // thus columns 2, 3 and 4.
    for (int s = 0; s < 3; ++s)
        EXPECT_TRUE(SeriesShownByTable(m.sprdDisp, s));
    m.sprdDisp.setText(3, 1, "0");  // SV off
    EXPECT_TRUE(SeriesShownByTable(m.sprdDisp, 0));
    EXPECT_FALSE(SeriesShownByTable(m.sprdDisp, 1));
    // SV is switched on again first, so the hidden series below are due to CH alone.
    m.sprdDisp.setText(3, 1, "1");
    m.sprdDisp.setText(1, 1, "0");  // CH off hides the row
    for (int s = 0; s < 3; ++s)
        EXPECT_FALSE(SeriesShownByTable(m.sprdDisp, s));
}

TEST(ViewerRangeDialog, Checks)
{
    const std::string first = "2024-03-05 08:00:00", last = "2024-03-07 17:00:00";
    // A time needs hours, minutes and seconds within their ranges, so 8:00, 25:00:00 and 17:00:60
    // are refused. The recorded range includes both its ends: exactly 08:00:00 on the first day
    // and 17:00:00 on the last pass, while one second outside either end is refused.
    struct {
        const char *sd, *st, *ed, *et, *message;
    } cases[] = {
        {"", "08:00:00", "2024-03-07", "17:00:00", "Select Start Date."},
        {"2024-03-05", "8:00", "2024-03-07", "17:00:00", "Input Start Time."},
        {"2024-03-05", "25:00:00", "2024-03-07", "17:00:00", "Input Start Time."},
        {"2024-03-05", "ab:cd:ef", "2024-03-07", "17:00:00", "Input Start Time."},
        {"2024-03-05", "08:00:00", "", "17:00:00", "Select End Date."},
        {"2024-03-05", "08:00:00", "2024-03-07", "17:00:60", "Input End Time."},
        {"2024-03-05", "07:59:59", "2024-03-07", "17:00:00", "Range Over(Start Date/Time)"},
        {"2024-03-05", "08:00:00", "2024-03-07", "17:00:01", "Range Over(End Date/Time)"},
        {"2024-03-05", "08:00:00", "2024-03-07", "17:00:00", ""},
        {"2024-03-06", "12:00:00", "2024-03-06", "11:00:00", ""},  // start after end: accepted here
    };
    for (const auto& c : cases) {
        const RangeCheck r = CheckRange(c.sd, c.st, c.ed, c.et, first, last);
        EXPECT_EQ(r.message, c.message) << c.sd << " " << c.st << " / " << c.ed << " " << c.et;
        // The joined start and end are compared for accepted input alone; a refusal is judged by
        // its message.
        if (r.message.empty()) {
            // Date and time are joined by one space, the same form as first and last.
            EXPECT_EQ(r.start, std::string(c.sd) + " " + c.st);
            EXPECT_EQ(r.end, std::string(c.ed) + " " + c.et);
        }
    }
    // The end date and time are unusable here too, yet the start time is the box that gets the
    // focus, since the start is checked before the end.
    EXPECT_TRUE(CheckRange("2024-03-05", "8:00", "x", "y", first, last).focusStartTime);
    EXPECT_TRUE(CheckRange("2024-03-05", "08:00:00", "2024-03-07", "", first, last).focusEndTime);
}
