// Data logging: the line, the file names, the day rule, the due grid, the
// gates and the faults around files and clocks. Runs under a German locale
// ("," as decimal separator) and a fixed time zone (UTC+9, no summer time), so
// neither the machine's locale nor its zone can change an expected byte.
#include "DataLogger.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "FileSizeLimit.h"
#include "GermanLocale.h"
#include "Numbers.h"
#include "TextFile.h"
#include "VirtualClock.h"
#include "mdlZQ540.h"

namespace fs = std::filesystem;
using namespace zq;

namespace {

const bool kEnvironment = [] {
    ::setenv("TZ", "KST-9", 1);
    ::tzset();
    zq::test::useGermanLocale();
    return true;
}();

// Wall milliseconds of a local date and time in the test's zone (UTC+9).
std::int64_t localMs(int y, int mo, int d, int h, int mi, int s, int ms = 0) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    return static_cast<std::int64_t>(::timegm(&tm)) * 1000 - 9 * 3600 * 1000 + ms;
}

LocalTime lt(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    LocalTime t;
    t.year = y;
    t.month = mo;
    t.day = d;
    t.hour = h;
    t.minute = mi;
    t.second = s;
    return t;
}

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> f;
    std::size_t start = 0;
    for (;;) {
        const auto tab = line.find('\t', start);
        f.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return f;
        start = tab + 1;
    }
}

TEST(LogEnvironment, LocaleAndZoneAreInForce) {
    ASSERT_TRUE(kEnvironment);
    EXPECT_EQ(LocalTimeOf(localMs(2026, 3, 5, 13, 4, 0)), lt(2026, 3, 5, 13, 4, 0));
    if (std::strcmp(std::localeconv()->decimal_point, ",") != 0)
        GTEST_SKIP() << "no German C locale could be built";
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.1f", 1.5);
    EXPECT_STREQ(buf, "1,5");  // the C library would write a comma here
}

// ---- the line ---------------------------------------------------------------------------

struct LineCase {
    const char *dp, *npv, *nsv, *mvout;
    const char* fields;  // SV TAB PV TAB MV
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << "DP " << c.dp << " NPV " << c.npv << " NSV " << c.nsv << " MVOUT " << c.mvout;
}

class LogLineFormat : public testing::TestWithParam<LineCase> {};

TEST_P(LogLineFormat, ScalesAndWritesPlainDecimals) {
    const LineCase& c = GetParam();
    CellTable mon("sprdMonitoring", 29, 2);
    mon.setText(4, 1, c.dp);
    mon.setText(5, 1, c.npv);
    mon.setText(6, 1, c.nsv);
    mon.setText(7, 1, c.mvout);
    const auto v = LogValuesOfRow(mon, 1);
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(FormatLogLine(lt(2026, 3, 5, 13, 4, 0), *v), std::string("2026-03-05\t13:04:00\t") + c.fields);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LogLineFormat,
    testing::Values(
        LineCase{"0", "-5", "25", "1000", "25\t-5\t100"},
        LineCase{"1", "-50", "1234", "1000", "123.4\t-5\t100"},
        LineCase{"2", "12345", "-325", "255", "-3.25\t123.45\t25.5"},
        LineCase{"3", "-32768", "1", "-1", "0.001\t-32.768\t-0.1"},
        LineCase{"3", "1000", "25500", "0", "25.5\t1\t0"},
        LineCase{"2", "-1", "57", "5", "0.57\t-0.01\t0.5"},
        LineCase{"1", "0", "-0", "-0", "0\t0\t0"},            // never "-0"
        LineCase{"abc", "7", "x", "12", "0\t7\t1.2"},         // non-numeric texts count 0
        LineCase{"2.5", "1234", "1234", "1", "12.34\t12.34\t0.1"},  // DP rounds half to even
        LineCase{"-2", "3", "-7", "0", "-700\t300\t0"},            // a garbled DP still scales
        LineCase{"400", "3", "-7", "0", "0\t0\t0"}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(LogLine, NeverPolledRowHasNoValues) {
    CellTable mon("sprdMonitoring", 29, 3);
    mon.setText(0, 1, "1");
    mon.setText(1, 1, "OK");  // the scan's good reply marks the row, but no values came
    EXPECT_FALSE(LogValuesOfRow(mon, 1).has_value());
    EXPECT_FALSE(LogValuesOfRow(mon, 0).has_value());
    mon.setText(4, 2, "1");
    mon.setText(5, 2, "0");
    mon.setText(6, 2, "0");
    mon.setText(7, 2, "0");
    EXPECT_TRUE(LogValuesOfRow(mon, 2).has_value());  // real zeros are logged
}

TEST(LogLine, DatesAndTwoDigitFields) {
    EXPECT_EQ(LogDateText(lt(2026, 1, 9)), "2026-01-09");
    EXPECT_EQ(LogTimeText(lt(2026, 1, 9, 7, 5, 3)), "07:05:03");
    EXPECT_EQ(FormatTwoDigits(5), "05");
    EXPECT_EQ(FormatTwoDigits(123), "123");
    EXPECT_EQ(FormatTwoDigits(-5), "-05");
    EXPECT_EQ(LocalTimeOf(localMs(2026, 12, 31, 23, 59, 59, 999)), lt(2026, 12, 31, 23, 59, 59));
}

// ---- file names and the day rule --------------------------------------------------------------

TEST(LogFileNames, SingleAndDaily) {
    EXPECT_EQ(LogFileNameSingle("/data", "ZQ540", 1), "/data/ZQ540_01.DAT");
    EXPECT_EQ(LogFileNameSingle("/data", "Oven", 99), "/data/Oven_99.DAT");
    EXPECT_EQ(LogFileNameDaily("/data", "ZQ540", 7, lt(2026, 3, 5)), "/data/ZQ540_07_20260305.DAT");
}

struct DayCase {
    LocalTime at;
    int hh, mm;
    const char* day;
};

void PrintTo(const DayCase& c, std::ostream* os) {
    *os << LogDateText(c.at) << " " << LogTimeText(c.at) << " change " << c.hh << ":" << c.mm;
}

class LogDayRule : public testing::TestWithParam<DayCase> {};

TEST_P(LogDayRule, DayBeginsAtTheChangeTime) {
    const DayCase& c = GetParam();
    EXPECT_EQ(LogDayText(LogDay(c.at, c.hh, c.mm)), c.day);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LogDayRule,
    testing::Values(
        DayCase{lt(2026, 3, 5, 6, 29, 59), 6, 30, "20260304"},
        DayCase{lt(2026, 3, 5, 6, 30, 0), 6, 30, "20260305"},
        DayCase{lt(2026, 3, 5, 23, 59, 59), 0, 0, "20260305"},
        DayCase{lt(2026, 3, 6, 0, 0, 0), 0, 0, "20260306"},
        DayCase{lt(2026, 3, 1, 6, 0, 0), 6, 30, "20260228"},   // month end
        DayCase{lt(2024, 3, 1, 5, 0, 0), 6, 30, "20240229"},   // leap day
        DayCase{lt(2026, 1, 1, 0, 10, 0), 0, 30, "20251231"},  // year end
        DayCase{lt(2026, 5, 1, 0, 0, 0), 0, 1, "20260430"},
        DayCase{lt(2026, 3, 5, 23, 59, 59), 24, 0, "20260304"},  // hour 24: always yesterday
        DayCase{lt(2026, 3, 5, 0, 0, 0), -1, 0, "20260305"}),
    [](const auto& info) { return std::to_string(info.index); });

// ---- the due grid ----------------------------------------------------------------------------

TEST(LogDueGrid, IntervalUnit) {
    EXPECT_EQ(LogIntervalMs(1, "min"), 60000);
    EXPECT_EQ(LogIntervalMs(5, "sec"), 5000);
    EXPECT_EQ(LogIntervalMs(5, "Min"), 5000);  // only "min" means minutes
}

// Steps of a 1000 ms grid whose last point fell due at 10000; wall and
// monotonic clocks read together at 10000 before the step.
struct GridCase {
    const char* what;
    std::int64_t wall, mono;  // the clocks at the step
    bool falls;
    std::int64_t due;
};

TEST(DueGrid, StepsCatchUpAndReanchorOnlyForClockJumps) {
    const GridCase cases[] = {
        {"not yet", 10999, 10999, false, 10000},
        {"on time", 11000, 11000, true, 11000},
        {"late by less than an interval", 11999, 11999, true, 11000},
        {"late by several: the next point only", 15500, 15500, true, 11000},
        {"wall clock forward, unseen by the monotonic one", 15500, 10500, true, 15000},
        {"wall clock set back half an interval", 9500, 10500, true, 9000},
        {"set back within the due interval", 10200, 10500, false, 10000},
        {"wall clock set back more", 8500, 10500, true, 8000},
        {"forward within the tolerance", 11400, 10400, true, 11000},
    };
    for (const auto& c : cases) {
        zq::DueGrid g;
        ASSERT_TRUE(g.Advance(10000, 10000, 1000));  // the first step starts the grid
        EXPECT_EQ(g.Advance(c.wall, c.mono, 1000), c.falls) << c.what;
        EXPECT_EQ(g.dueMs(), c.due) << c.what;
    }
}

TEST(DueGrid, FirstStepAndZeroOrNegativeIntervalFallDueAtNow) {
    zq::DueGrid g;
    EXPECT_TRUE(g.Advance(4321, 7, 1000));
    EXPECT_EQ(g.dueMs(), 4321);
    EXPECT_TRUE(g.Advance(4400, 86, 0));
    EXPECT_EQ(g.dueMs(), 4400);
    EXPECT_TRUE(g.Advance(4500, 186, -5000));
    EXPECT_EQ(g.dueMs(), 4500);
    g.Reset();
    EXPECT_FALSE(g.dueMs().has_value());
}

// ---- the logging step ---------------------------------------------------------------------------

class DataLogTest : public testing::Test {
protected:
    DataLogTest() : clock_(localMs(2026, 3, 5, 13, 0, 0)), log_(m_, clock_) {}

    void SetUp() override {
        char tmpl[] = "/tmp/zq_datalog_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        m_.gDSaveEnable = "Yes";
        m_.gDSaveIntv = 1;
        m_.gDSaveUnit = "sec";
        m_.gDSaveFolder = dir_;
        m_.gDSaveFName = "ZQ540";
        m_.gDSaveDaily = false;
        m_.BuildMeterList({1, 2, 7});
        for (int i = 0; i < 3; ++i) poll(i, "1", std::to_string(100 * (i + 1)), "255", "500");
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The meter answered: link status "OK" and a filled monitor row.
    void poll(int meter, const std::string& dp, const std::string& npv, const std::string& nsv,
              const std::string& mvout) {
        const int r = meter + 1;
        m_.MeterStatusTable.setText(2, r, "OK");
        m_.MonitorTable.setText(1, r, "OK");
        m_.MonitorTable.setText(4, r, dp);
        m_.MonitorTable.setText(5, r, npv);
        m_.MonitorTable.setText(6, r, nsv);
        m_.MonitorTable.setText(7, r, mvout);
    }
    std::string file(int address) const {
        return dir_ + "/ZQ540_" + FormatTwoDigits(address) + ".DAT";
    }
    std::vector<std::string> lines(int address) const {
        return readLines(file(address)).value_or(std::vector<std::string>{});
    }
    // Refresh ticks every 500 ms for `ms`, with PRG lit and the port open.
    int run(std::int64_t ms, bool fix = false, bool prg = true, bool port = true) {
        int written = 0;
        for (std::int64_t t = 0; t < ms; t += 500) {
            written += log_.LogStep(fix, prg, port);
            clock_.advance(500);
        }
        return written;
    }

    mdlZQ540 m_;
    VirtualClock clock_;
    DataLogger log_;
    std::string dir_;
};

TEST_F(DataLogTest, LinesAreExactBytesOnePerMeterAndDueTime) {
    EXPECT_EQ(log_.LogStep(false, true, true), 3);
    clock_.advance(1000);
    EXPECT_EQ(log_.LogStep(false, true, true), 3);
    EXPECT_EQ(fileBytes(file(1)),
              "2026-03-05\t13:00:00\t25.5\t10\t50\r\n2026-03-05\t13:00:01\t25.5\t10\t50\r\n");
    EXPECT_EQ(lines(7).size(), 2u);
    // What the viewer reads: exactly five fields, the numbers read back.
    for (const auto& line : lines(2)) {
        const auto f = splitTabs(line);
        ASSERT_EQ(f.size(), 5u) << line;
        EXPECT_EQ(readNumber(f[2]), 25.5);
        EXPECT_EQ(readNumber(f[3]), 20.0);
        EXPECT_EQ(readNumber(f[4]), 50.0);
    }
    // A new run appends to the same file.
    DataLogger again(m_, clock_);
    clock_.advance(60000);
    EXPECT_EQ(again.LogStep(true, false, true), 3);
    EXPECT_EQ(lines(1).size(), 3u);
}

TEST_F(DataLogTest, AppendLogLineTakesOneClockReading) {
    clock_.setWallMs(localMs(2026, 3, 5, 23, 59, 59, 999));
    ASSERT_TRUE(log_.AppendLogLine(file(1), 1));
    EXPECT_EQ(lines(1), std::vector<std::string>{"2026-03-05\t23:59:59\t25.5\t10\t50"});
}

TEST_F(DataLogTest, GatesOfTheStep) {
    m_.gDSaveEnable = "No";
    EXPECT_EQ(run(3000), 0);
    EXPECT_FALSE(log_.dueMs().has_value());  // the due time waits with the gate
    m_.gDSaveEnable = "yes";                 // only "Yes" switches logging on
    EXPECT_EQ(run(3000), 0);
    m_.gDSaveEnable = "Yes";
    EXPECT_EQ(run(3000, false, false), 0);  // RST only: neither FIX nor PRG
    EXPECT_FALSE(log_.dueMs().has_value());
    EXPECT_FALSE(fs::exists(file(1)));

    // Port closed: the due time moves on, no line.
    EXPECT_EQ(log_.LogStep(true, false, false), 0);
    ASSERT_TRUE(log_.dueMs().has_value());
    EXPECT_EQ(*log_.dueMs(), clock_.wallMs());
    EXPECT_FALSE(fs::exists(file(1)));
    clock_.advance(500);
    EXPECT_EQ(log_.LogStep(true, false, true), 0);  // not yet due again
    clock_.advance(500);
    EXPECT_EQ(log_.LogStep(true, false, true), 3);  // on the grid begun while closed
}

TEST_F(DataLogTest, NgAndNeverPolledMetersAreSkipped) {
    m_.MeterStatusTable.setText(2, 2, "NG");
    // Meter 7 answered the scan but has never been polled: an empty row.
    for (int c = 2; c <= 29; ++c) m_.MonitorTable.setText(c, 3, "");
    EXPECT_EQ(log_.LogStep(false, true, true), 1);
    EXPECT_EQ(lines(1).size(), 1u);
    EXPECT_FALSE(fs::exists(file(2)));
    EXPECT_FALSE(fs::exists(file(7)));
    // Once polled, it is logged.
    poll(2, "0", "30", "31", "1000");
    clock_.advance(1000);
    EXPECT_EQ(log_.LogStep(false, true, true), 2);
    EXPECT_EQ(lines(7), std::vector<std::string>{"2026-03-05\t13:00:01\t31\t30\t100"});
}

TEST_F(DataLogTest, DueGridDoesNotDriftUnderJitteredTicks) {
    m_.gDSaveIntv = 5;
    const std::int64_t start = clock_.wallMs();
    std::uint32_t rnd = 12345;
    std::int64_t lastTick = start;
    int written = 0;
    // Each tick restarts the 500 ms timer after its own work: 500 + 0..150 ms.
    while (clock_.wallMs() - start < 600000) {
        lastTick = clock_.wallMs();
        const int n = log_.LogStep(false, true, true);
        if (n > 0) {
            ++written;
            const std::int64_t due = *log_.dueMs();
            EXPECT_EQ((due - start) % 5000, 0) << "due time off the grid";
            EXPECT_LT(clock_.wallMs() - due, 5000);
        }
        rnd = rnd * 1103515245u + 12345u;
        clock_.advance(500 + (rnd >> 16) % 151);
    }
    EXPECT_EQ(written, (lastTick - start) / 5000 + 1);
    // The written times are the grid's seconds: start + 5 s steps.
    const auto l = lines(1);
    ASSERT_EQ(static_cast<int>(l.size()), written);
    for (std::size_t k = 0; k < l.size(); ++k)
        EXPECT_EQ(splitTabs(l[k])[1], LogTimeText(LocalTimeOf(start + 5000 * static_cast<std::int64_t>(k))));
}

TEST_F(DataLogTest, MinuteIntervalSteps) {
    m_.gDSaveUnit = "min";
    run(185000);
    const auto l = lines(1);
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(splitTabs(l[0])[1], "13:00:00");
    EXPECT_EQ(splitTabs(l[3])[1], "13:03:00");
}

TEST_F(DataLogTest, ClockSetBackKeepsLogging) {
    run(5000);
    ASSERT_EQ(lines(1).size(), 5u);
    clock_.setWallMs(clock_.wallMs() - 3600000);  // one hour back
    const std::int64_t back = clock_.wallMs();
    EXPECT_EQ(run(10000), 30);  // still one line per second, at most one interval lost
    const auto l = lines(1);
    ASSERT_EQ(l.size(), 15u);
    EXPECT_EQ(splitTabs(l[5])[1], LogTimeText(LocalTimeOf(back)));
    EXPECT_EQ(splitTabs(l[14])[1], LogTimeText(LocalTimeOf(back + 9000)));
    const std::int64_t due = *log_.dueMs();
    EXPECT_EQ((due - localMs(2026, 3, 5, 13, 0, 0)) % 1000, 0);  // still the same grid
}

TEST_F(DataLogTest, ClockJumpForwardWritesNoCatchUpBurst) {
    run(3000);
    ASSERT_EQ(lines(1).size(), 3u);
    clock_.setWallMs(clock_.wallMs() + 3600000 + 250);  // a suspended machine wakes up
    const std::int64_t jumped = clock_.wallMs();
    EXPECT_EQ(run(5000), 15);  // 5 lines per meter in 5 s, not 10
    EXPECT_EQ(*log_.dueMs() % 1000, localMs(2026, 3, 5, 13, 0, 0) % 1000);
    EXPECT_EQ(splitTabs(lines(1)[3])[1], LogTimeText(LocalTimeOf(jumped)));
}

TEST_F(DataLogTest, HoldThenRunCatchesUpOneSetPerTickThenFollowsTheGrid) {
    const std::int64_t start = clock_.wallMs();
    run(2000);  // lines at 0 s and 1 s
    ASSERT_EQ(lines(1).size(), 2u);
    run(10000, false, false);  // HOLD: FIX and PRG dark for ten intervals
    // Back to RUN at 12 s: the due time is 1 s. Every tick falls due until
    // the grid has reached the clock (one point per 500 ms tick gains 500 ms
    // on the clock each tick), each set with that tick's time.
    std::vector<std::int64_t> writtenAt;
    for (int k = 0; k < 40; ++k) {
        const std::int64_t t = clock_.wallMs();
        const int n = log_.LogStep(false, true, true);
        if (n > 0) {
            EXPECT_EQ(n, 3);
            writtenAt.push_back(t);
        }
        clock_.advance(500);
    }
    // Catch-up: grid points 2..22 s fall due at the ticks 12.0, 12.5, ..., 22.0 s
    // (then the grid has reached the clock), then one a second again.
    std::vector<std::int64_t> expect;
    for (std::int64_t t = 12000; t <= 22000; t += 500) expect.push_back(start + t);
    for (std::int64_t t = 23000; t <= 31500; t += 1000) expect.push_back(start + t);
    EXPECT_EQ(writtenAt, expect);
    const auto l = lines(1);
    ASSERT_EQ(l.size(), 2 + expect.size());
    for (std::size_t k = 0; k < expect.size(); ++k)
        EXPECT_EQ(splitTabs(l[2 + k])[1], LogTimeText(LocalTimeOf(expect[k]))) << k;
    EXPECT_EQ((*log_.dueMs() - start) % 1000, 0);
}

TEST_F(DataLogTest, StalledTickLosesNoGridPoint) {
    const std::int64_t start = clock_.wallMs();
    // Ticks every 500 ms; one tick is held 1.2 s (a busy machine, the pause
    // after a parameter write), then ticks every 500 ms again.
    int written = 0;
    for (std::int64_t step : {500, 500, 500, 1700, 500, 500, 500, 500}) {
        written += log_.LogStep(false, true, true);
        clock_.advance(step);
    }
    // Ticks at 0, 0.5, 1.0, 1.5, 3.2, 3.7, 4.2, 4.7 s: points 0..4 s each once.
    EXPECT_EQ(written, 5 * 3);
    const auto l = lines(1);
    ASSERT_EQ(l.size(), 5u);
    const std::int64_t at[] = {0, 1000, 3200, 3700, 4200};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(splitTabs(l[k])[1], LogTimeText(LocalTimeOf(start + at[k]))) << k;
    EXPECT_EQ(*log_.dueMs(), start + 4000);
}

TEST_F(DataLogTest, DailyFilesFollowTheDayChange) {
    m_.gDSaveDaily = true;
    m_.gDayChgHH = 6;
    m_.gDayChgMM = 30;
    clock_.setWallMs(localMs(2026, 3, 5, 6, 29, 59));
    EXPECT_EQ(log_.LogStep(false, true, true), 3);
    clock_.advance(1000);
    EXPECT_EQ(log_.LogStep(false, true, true), 3);
    EXPECT_EQ(readLines(dir_ + "/ZQ540_01_20260304.DAT").value_or(std::vector<std::string>{}),
              std::vector<std::string>{"2026-03-05\t06:29:59\t25.5\t10\t50"});
    EXPECT_EQ(readLines(dir_ + "/ZQ540_07_20260305.DAT").value_or(std::vector<std::string>{}),
              std::vector<std::string>{"2026-03-05\t06:30:00\t25.5\t30\t50"});
}

TEST_F(DataLogTest, MissingFolderIsTriedAgainAtEachDueTime) {
    fs::remove_all(dir_);
    EXPECT_EQ(run(2000), 0);
    EXPECT_FALSE(fs::exists(dir_));  // logging does not create the folder
    fs::create_directory(dir_);
    EXPECT_EQ(run(1000), 3);
    EXPECT_EQ(lines(1).size(), 1u);
}

using zq::test::FileSizeLimit;

TEST_F(DataLogTest, ShortWriteLeavesNoBrokenLine) {
    ASSERT_EQ(log_.LogStep(false, true, true), 3);
    const std::string before = fileBytes(file(1));
    clock_.advance(1000);
    {
        FileSizeLimit full(before.size() + 10);  // room for 10 bytes of the next line
        EXPECT_EQ(log_.LogStep(false, true, true), 0);
    }
    EXPECT_EQ(fileBytes(file(1)), before);
    clock_.advance(1000);
    EXPECT_EQ(log_.LogStep(false, true, true), 3);
    const auto l = lines(1);
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[1], "2026-03-05\t13:00:02\t25.5\t10\t50");
}

TEST_F(DataLogTest, PortOpeningRestartsTheGrid) {
    run(1500);
    ASSERT_EQ(lines(1).size(), 2u);
    clock_.advance(200);
    log_.ResetDue();
    EXPECT_EQ(log_.LogStep(false, true, true), 3);
    EXPECT_EQ(*log_.dueMs(), clock_.wallMs());
}

// ---- lines that cannot be written ----------------------------------------------------------------

// A full disk is meter 1's file swapped for a link to /dev/full, where every
// write fails with "No space left on device"; the file size limit stops the
// lines of every meter part-way ("File too large").
enum class WriteFault { ReadOnlyFile, FullDisk, FileTooLarge, MissingFolder };

struct WriteFaultCase {
    const char* name;
    WriteFault fault;
    int err;             // the system's reason the failure names (its text)
    int othersWritten;   // lines a step still writes (meters 2 and 7)
};

void PrintTo(const WriteFaultCase& c, std::ostream* os) { *os << c.name; }

class LogWriteFaultTest : public DataLogTest, public testing::WithParamInterface<WriteFaultCase> {};

// While meter 1's line cannot be written the failure is kept (its file and
// why), the other meters' lines are written, no partial line is left, and
// the due time moves on: the lost lines are not retried, the next due line
// is, and writing it clears the failure.
TEST_P(LogWriteFaultTest, FailureIsKeptUntilALineIsWrittenAgain) {
    const WriteFaultCase& c = GetParam();
    ASSERT_EQ(log_.LogStep(false, true, true), 3);
    EXPECT_FALSE(log_.writeFailure().has_value());
    const std::string before = fileBytes(file(1));
    const std::string parked = dir_ + ".parked";
    {
        std::optional<FileSizeLimit> full;
        switch (c.fault) {
        case WriteFault::ReadOnlyFile:
            fs::permissions(file(1), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
            break;
        case WriteFault::FullDisk:
            fs::rename(file(1), parked);
            fs::create_symlink("/dev/full", file(1));
            break;
        case WriteFault::FileTooLarge: full.emplace(before.size() + 10); break;
        case WriteFault::MissingFolder: fs::rename(dir_, parked); break;
        }
        for (int step = 0; step < 2; ++step) {
            clock_.advance(1000);
            EXPECT_EQ(log_.LogStep(false, true, true), c.othersWritten);
            ASSERT_TRUE(log_.writeFailure().has_value());
            EXPECT_EQ(log_.writeFailure()->file, file(1));
            EXPECT_EQ(log_.writeFailure()->reason, std::strerror(c.err));
        }
        EXPECT_EQ(*log_.dueMs(), clock_.wallMs());
    }
    if (c.fault == WriteFault::MissingFolder) fs::rename(parked, dir_);
    if (c.fault == WriteFault::FullDisk) {
        fs::remove(file(1));
        fs::rename(parked, file(1));
    }
    fs::permissions(file(1), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fileBytes(file(1)), before);

    clock_.advance(1000);
    EXPECT_EQ(log_.LogStep(false, true, true), 3);
    EXPECT_FALSE(log_.writeFailure().has_value());
    EXPECT_EQ(lines(1), (std::vector<std::string>{"2026-03-05\t13:00:00\t25.5\t10\t50",
                                                  "2026-03-05\t13:00:03\t25.5\t10\t50"}));
    EXPECT_EQ(lines(2).size(), c.othersWritten > 0 ? 4u : 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, LogWriteFaultTest,
    testing::Values(WriteFaultCase{"ReadOnlyFile", WriteFault::ReadOnlyFile, EACCES, 2},
                    WriteFaultCase{"FullDisk", WriteFault::FullDisk, ENOSPC, 2},
                    WriteFaultCase{"FileTooLarge", WriteFault::FileTooLarge, EFBIG, 0},
                    WriteFaultCase{"MissingFolder", WriteFault::MissingFolder, ENOENT, 0}),
    [](const testing::TestParamInfo<WriteFaultCase>& i) { return std::string(i.param.name); });

// A step that tries no line proves nothing and keeps the failure; switching
// data saving off drops it.
TEST_F(DataLogTest, FailureStaysUntilATryAndGoesWhenSavingIsOff) {
    fs::remove_all(dir_);
    EXPECT_EQ(log_.LogStep(false, true, true), 0);
    ASSERT_TRUE(log_.writeFailure().has_value());
    EXPECT_EQ(LogWriteFailureText(log_.writeFailure()->file, log_.writeFailure()->reason),
              "Log write failed: " + file(1) + ": " + std::strerror(ENOENT));
    fs::create_directory(dir_);
    clock_.advance(1000);
    EXPECT_EQ(log_.LogStep(false, true, false), 0);  // port closed
    clock_.advance(1000);
    EXPECT_EQ(log_.LogStep(false, false, true), 0);  // the selected meter does not run
    for (int r = 1; r <= 3; ++r) m_.MeterStatusTable.setText(2, r, "NG");
    EXPECT_EQ(log_.LogStep(false, true, true), 0);   // no meter answers
    EXPECT_TRUE(log_.writeFailure().has_value());
    m_.gDSaveEnable = "No";
    EXPECT_EQ(log_.LogStep(false, true, true), 0);
    EXPECT_FALSE(log_.writeFailure().has_value());
}

}  // namespace
