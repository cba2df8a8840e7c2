// The module's displayed samples: X label formats, the date-time range
// rules, calendar arithmetic (month lengths, first weekday, a daylight-saving
// night), and the range dialog's checks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "DataLogReader.h"
#include "frmPL_SelectDate.h"
#include "mdlZQ540_Plotta.h"

using namespace zq;

namespace {

void load(mdlZQ540_Plotta& m, const std::string& bytes)
{
    m.TakeSamples(parseDataLog(bytes));
}

std::string line(const char* date, const char* time, double pv)
{
    return std::string(date) + "\t" + time + "\t1\t" + std::to_string(pv) + "\t2\r\n";
}

std::vector<std::string> shownLabels(const mdlZQ540_Plotta& m)
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < m.ShownCount(); ++i)
        out.push_back(m.gShownLabel(i));
    return out;
}

}  // namespace

TEST(ViewerLabels, ThreeFormats)
{
    mdlZQ540_Plotta m;
    load(m, line("2024-03-05", "10:00:00", 1) + line("2024-03-05", "10:00:30", 2) +
                line("2024-03-06", "11:02:03", 3));
    EXPECT_EQ(shownLabels(m), (std::vector<std::string>{"2024-03-05 10:00:00", "2024-03-05 10:00:30",
                                                        "2024-03-06 11:02:03"}));
    m.gLabelFormat = XLabelFormat::Time;
    EXPECT_EQ(shownLabels(m), (std::vector<std::string>{"10:00:00", "10:00:30", "11:02:03"}));
    m.gLabelFormat = XLabelFormat::Elapsed;
    EXPECT_EQ(shownLabels(m), (std::vector<std::string>{"0", "0:00:30", "25:02:03"}));
    // Elapsed counts from the first displayed sample after a range.
    ASSERT_TRUE(m.ApplyDateRange("2024-03-05 10:00:30", "2024-03-06 11:02:03"));
    EXPECT_EQ(shownLabels(m), (std::vector<std::string>{"0", "25:01:33"}));
}

TEST(ViewerLabels, ElapsedFormatting)
{
    EXPECT_EQ(FormatElapsed(0), "0:00:00");
    EXPECT_EQ(FormatElapsed(27 * 3600 + 5 * 60 + 9), "27:05:09");
    EXPECT_EQ(FormatElapsed(100 * 3600), "100:00:00");
    EXPECT_EQ(FormatElapsed(-30), "-0:00:30");
}

TEST(ViewerLabels, TimeFormatOfAnOddLabel)
{
    EXPECT_EQ(LabelInFormat(XLabelFormat::Time, "2024-03-05 13:04:00", false, {}, {}), "13:04:00");
    EXPECT_EQ(LabelInFormat(XLabelFormat::Time, "short", false, {}, {}), "");
    EXPECT_EQ(LabelInFormat(XLabelFormat::Elapsed, "x", false, std::nullopt, 5), "");
}

// Across the night the clocks of much of Europe went forward (2024-03-31,
// 02:00 -> 03:00), labels and spans follow the calendar, not the local clock.
TEST(ViewerLabels, DaylightSavingNightDoesNotShiftLabels)
{
    ::setenv("TZ", "Europe/Berlin", 1);
    ::tzset();
    mdlZQ540_Plotta m;
    load(m, line("2024-03-31", "01:59:00", 1) + line("2024-03-31", "02:30:00", 2) +
                line("2024-03-31", "03:01:00", 3));
    m.gLabelFormat = XLabelFormat::Elapsed;
    EXPECT_EQ(shownLabels(m), (std::vector<std::string>{"0", "0:31:00", "1:02:00"}));
    ASSERT_TRUE(m.ApplyDateRange("2024-03-31 02:00:00", "2024-03-31 02:59:59"));
    ASSERT_EQ(m.ShownCount(), 1u);
    EXPECT_EQ(m.gAllPV[m.ShownPos(0)], 2);
    ::unsetenv("TZ");
    ::tzset();
}

TEST(ViewerRange, BoundsIncludedAndOneDayWindow)
{
    mdlZQ540_Plotta m;
    std::string bytes;
    for (int k = 0; k < 24 * 4; ++k) {  // every 15 minutes of one day
        char t[16];
        std::snprintf(t, sizeof t, "%02d:%02d:00", k / 4, k % 4 * 15);
        bytes += line("2024-03-05", t, k);
    }
    load(m, bytes);
    ASSERT_TRUE(m.ApplyDateRange("2024-03-05 08:00:00", "2024-03-05 09:30:00"));
    ASSERT_EQ(m.ShownCount(), 7u);  // 08:00 .. 09:30 inclusive
    EXPECT_EQ(m.gFirstShown, 33);
    EXPECT_EQ(m.gLastShown, 39);
    EXPECT_TRUE(m.gShownIndex.empty());
    EXPECT_EQ(m.gShownLabel(0), "2024-03-05 08:00:00");
    EXPECT_EQ(m.gShownLabel(6), "2024-03-05 09:30:00");
    EXPECT_EQ(m.gRangeStart, "2024-03-05 08:00:00");
}

TEST(ViewerRange, RangeKeepingNothingChangesNothing)
{
    mdlZQ540_Plotta m;
    load(m, line("2024-03-05", "10:00:00", 1) + line("2024-03-05", "11:00:00", 2) +
                line("2024-03-05", "12:00:00", 3));
    ASSERT_TRUE(m.ApplyDateRange("2024-03-05 11:00:00", "2024-03-05 12:00:00"));
    const auto first = m.gFirstShown, last = m.gLastShown;
    // Start after end, and a gap between samples.
    EXPECT_FALSE(m.ApplyDateRange("2024-03-05 12:00:00", "2024-03-05 10:00:00"));
    EXPECT_FALSE(m.ApplyDateRange("2024-03-05 10:00:01", "2024-03-05 10:59:59"));
    EXPECT_FALSE(m.ApplyDateRange("garbage", "2024-03-05 12:00:00"));
    EXPECT_EQ(m.gFirstShown, first);
    EXPECT_EQ(m.gLastShown, last);
    EXPECT_EQ(m.gRangeStart, "2024-03-05 11:00:00");
    EXPECT_EQ(m.gRangeEnd, "2024-03-05 12:00:00");
}

TEST(ViewerRange, UnsortedFileKeepsAnIndexListInFileOrder)
{
    mdlZQ540_Plotta m;
    load(m, line("2024-03-05", "10:00:00", 0) + line("2024-03-07", "10:00:00", 1) +
                line("2024-03-05", "11:00:00", 2) + line("2024-03-05", "12:00:00", 3));
    ASSERT_TRUE(m.ApplyDateRange("2024-03-05 00:00:00", "2024-03-05 23:59:59"));
    ASSERT_EQ(m.ShownCount(), 3u);
    EXPECT_EQ(m.gShownIndex, (std::vector<std::uint32_t>{0, 2, 3}));
    EXPECT_EQ(m.gShownPV(1), 2);
    EXPECT_EQ(m.gFirstShown, 1);
    EXPECT_EQ(m.gLastShown, 4);
    // A later range that is side by side goes back to the plain index range.
    ASSERT_TRUE(m.ApplyDateRange("2024-03-05 11:00:00", "2024-03-05 12:00:00"));
    EXPECT_TRUE(m.gShownIndex.empty());
    EXPECT_EQ(m.ShownCount(), 2u);
}

TEST(ViewerRange, LoadingReplacesEverything)
{
    mdlZQ540_Plotta m;
    load(m, line("2024-03-05", "10:00:00", 0) + line("2024-03-07", "10:00:00", 1) +
                line("2024-03-05", "11:00:00", 2));
    ASSERT_TRUE(m.ApplyDateRange("2024-03-05 00:00:00", "2024-03-05 23:59:59"));
    m.gLabelFormat = XLabelFormat::Time;
    load(m, "");
    EXPECT_EQ(m.gLoadedCount, 0);
    EXPECT_EQ(m.ShownCount(), 0u);
    EXPECT_TRUE(m.gShownIndex.empty());
    EXPECT_TRUE(m.gFileFirst.empty());
    EXPECT_TRUE(m.gRangeStart.empty());
    EXPECT_EQ(m.gLabelFormat, XLabelFormat::DateTime);
}

TEST(ViewerCalendar, MonthLengths)
{
    struct {
        int y, m, days;
    } cases[] = {{1900, 2, 28}, {2000, 2, 29}, {2024, 2, 29}, {2023, 2, 28}, {2024, 4, 30},
                 {2024, 6, 30}, {2024, 9, 30}, {2024, 11, 30}, {2024, 1, 31}, {2024, 12, 31},
                 {2024, 0, 0},  {2024, 13, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(daysInMonth(c.y, c.m), c.days) << c.y << "-" << c.m;
}

TEST(ViewerCalendar, FirstWeekdayAndCellPlace)
{
    EXPECT_EQ(weekday(2024, 3, 5), 2);   // a Tuesday
    EXPECT_EQ(weekday(2000, 1, 1), 6);   // a Saturday
    EXPECT_EQ(weekday(1900, 1, 1), 1);   // a Monday
    EXPECT_EQ(weekday(2023, 1, 1), 0);   // a Sunday
    // June 2024 starts on a Saturday: day 1 in the last column of the first
    // row, day 2 in the first column of the second.
    const int w = weekday(2024, 6, 1);
    ASSERT_EQ(w, 6);
    EXPECT_EQ(DayCellOf(w, 0).col, 6);
    EXPECT_EQ(DayCellOf(w, 0).row, 0);
    EXPECT_EQ(DayCellOf(w, 1).col, 0);
    EXPECT_EQ(DayCellOf(w, 1).row, 1);
    EXPECT_EQ(DayCellOf(w, 29).row, 5);  // June 30 needs a sixth row
}

TEST(ViewerCalendar, DateTimeReading)
{
    EXPECT_EQ(parseDateTime("2024-03-05 00:00:01").value() - parseDateTime("2024-03-05").value(), 1);
    EXPECT_EQ(parseDateTime("2024-3-5 8:00:00"), parseDateTime("2024-03-05 08:00:00"));
    EXPECT_EQ(parseDateTime("2024/03/05 08:00"), parseDateTime("2024-03-05 08:00:00"));
    EXPECT_EQ(parseDateTime("2025-01-01 00:00:00").value() - parseDateTime("2024-12-31 23:59:59").value(), 1);
    for (const char* bad : {"", "2024-02-30 00:00:00", "2024-13-01", "2024-03-05 24:00:00",
                            "2024-03-05 10:60:00", "2024-03-05x", "abc", "2024-03-05 10:00:00 x"})
        EXPECT_FALSE(parseDateTime(bad).has_value()) << bad;
}
