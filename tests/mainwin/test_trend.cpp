// The live trend: the width file, the trend step's gates and grid, the
// rolling window and what Chart1 shows. Labels are local times of a fixed
// zone (UTC+9), so the machine's zone cannot change them.
#include "TrendLogic.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include <QApplication>
#include <QPalette>

#include "Chart.h"
#include "DataLogger.h"
#include "ProgramFolder.h"
#include "QtTestApp.h"
#include "VirtualClock.h"
#include "mdlZQ540.h"

namespace fs = std::filesystem;
using namespace zq;

namespace {

// Labels are local times of UTC+9: the zone is fixed before the application starts.
[[maybe_unused]] auto* const kEnv = zq::test::addQtAppEnvironment("test_trend", [] {
    ::setenv("TZ", "KST-9", 1);
    ::tzset();
});

// 2026-03-05 13:00:00 in UTC+9.
constexpr std::int64_t kStart = 1772683200000LL;

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// ---- trend width file ---------------------------------------------------------------------

class GrpMaxXTest : public testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/zq_trend_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        home_ = tmpl;
        ::setenv("ZQ540_HOME", home_.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("ZQ540_HOME");
        fs::remove_all(home_);
    }
    std::string path() const { return home_ + "/CFG/GrpMaxX.CFG"; }

    std::string home_;
};

struct WidthCase {
    std::optional<std::string> content;  // nothing: no file
    int width;
    std::string after;
};

TEST_F(GrpMaxXTest, ReadingTheWidth) {
    const WidthCase cases[] = {
        {std::nullopt, 120, "120\r\n"},       // missing: written anew
        {std::string(), 120, "120\r\n"},      // empty: written anew
        {std::string("50\r\n"), 120, "50\r\n"},    // too small: raised, not rewritten
        {std::string("abc\r\n"), 120, "abc\r\n"},  // non-numeric: the same
        {std::string("200\r\n"), 200, "200\r\n"},
        {std::string("200.5"), 200, "200.5"},       // half to even
        {std::string("99999999\r\n"), kTrendMaxWidth, "99999999\r\n"},  // held to the maximum
    };
    for (const auto& c : cases) {
        fs::remove_all(home_ + "/CFG");
        if (c.content) {
            fs::create_directories(home_ + "/CFG");
            std::ofstream(path(), std::ios::binary) << *c.content;
        }
        EXPECT_EQ(LoadGrpMaxX(), c.width) << c.content.value_or("(missing)");
        EXPECT_EQ(fileBytes(path()), c.after) << c.content.value_or("(missing)");
    }
}

TEST_F(GrpMaxXTest, UnwritableFileStillGivesTheDefault) {
    // A folder in the file's place can be neither read nor replaced.
    fs::create_directories(path());
    EXPECT_EQ(LoadGrpMaxX(), 120);
    EXPECT_TRUE(fs::is_directory(path()));
}

TEST(GrpInterval, InputCheckHoldsOneToSixty) {
    EXPECT_EQ(GrpIntervalInputCheck("0"), "1");
    EXPECT_EQ(GrpIntervalInputCheck(""), "1");
    EXPECT_EQ(GrpIntervalInputCheck("75"), "60");
    EXPECT_EQ(GrpIntervalInputCheck("5"), "5");
    EXPECT_EQ(GrpIntervalInputCheck("60"), "60");
}

// ---- the trend step ------------------------------------------------------------------------------

class TrendTest : public testing::Test {
protected:
    TrendTest() : clock_(kStart), logic_(clock_, 120) {
        m_.BuildMeterList({1, 2});
        m_.MeterStatusTable.setText(2, 1, "OK");
        m_.gCurMeter = 0;
    }

    // One refresh tick's trend step with PV = pv, then 500 ms pass.
    TrendStepResult tick(const std::string& pv, bool prg = true, const char* interval = "1") {
        const auto r = RunTrendStep(chart_, logic_, m_, false, prg, interval, "25.0", pv, "40.0", 1);
        clock_.advance(500);
        return r;
    }

    mdlZQ540 m_;
    VirtualClock clock_;
    TrendLogic logic_;
    Chart chart_;
};

TEST_F(TrendTest, RollingWindowKeepsTheLastSamplesOldestFirst) {
    int samples = 0;
    while (samples < 150) {
        if (tick(std::to_string(samples)) != TrendStepResult::None) ++samples;
    }
    EXPECT_EQ(logic_.sampleCount(), 150);
    ASSERT_EQ(logic_.size(), 120);
    ASSERT_EQ(chart_.pointCount(), 120);
    for (int i = 0; i < 120; ++i) {
        EXPECT_EQ(chart_.value(1, i), 30 + i) << i;  // samples 30..149
        EXPECT_EQ(chart_.value(0, i), 25.0);
        EXPECT_EQ(chart_.value(2, i), 40.0);
        // One sample a second from 13:00:00 on.
        const std::int64_t at = kStart + 1000LL * (30 + i);
        EXPECT_EQ(chart_.pointLabel(i), LogTimeText(LocalTimeOf(at))) << i;
    }
    EXPECT_EQ(chart_.pointLabel(0), "13:00:30");
}

TEST_F(TrendTest, DarkLampsForOneTickStartAFreshChart) {
    EXPECT_EQ(tick("1"), TrendStepResult::Fresh);
    EXPECT_EQ(tick("2"), TrendStepResult::None);
    EXPECT_EQ(tick("3"), TrendStepResult::Sampled);
    EXPECT_EQ(chart_.pointCount(), 2);
    EXPECT_EQ(tick("4", false), TrendStepResult::Cleared);  // FIX and PRG dark
    EXPECT_EQ(logic_.sampleCount(), 0);
    EXPECT_EQ(chart_.pointCount(), 2);  // the chart waits for the next sample
    EXPECT_EQ(tick("5"), TrendStepResult::Fresh);
    EXPECT_EQ(logic_.size(), 1);
    ASSERT_EQ(chart_.pointCount(), 1);
    EXPECT_EQ(chart_.value(1, 0), 5.0);
}

TEST_F(TrendTest, GridOfTheIntervalDoesNotDrift) {
    int samples = 0;
    for (int t = 0; t < 120; ++t) {
        if (tick("1", true, "5") != TrendStepResult::None) {
            ++samples;
            EXPECT_EQ(t % 10, 0) << "a sample every tenth tick";
            EXPECT_EQ((*logic_.dueMs() - kStart) % 5000, 0);
        }
    }
    EXPECT_EQ(samples, 12);
}

TEST_F(TrendTest, AfterAPauseEveryTickSamplesUntilTheGridHasCaughtUp) {
    EXPECT_EQ(tick("0"), TrendStepResult::Fresh);  // due 13:00:00
    EXPECT_EQ(tick("0"), TrendStepResult::None);
    for (int k = 0; k < 20; ++k) EXPECT_EQ(tick("0", false), TrendStepResult::Cleared);  // 10 s dark
    // At 13:00:11 the due time is 13:00:00: grid points 1..21 s fall due at
    // the ticks 11.0 .. 21.0 s, one per tick, each with its tick's time.
    for (int k = 0; k <= 20; ++k) {
        EXPECT_EQ(tick(std::to_string(k)), k == 0 ? TrendStepResult::Fresh : TrendStepResult::Sampled) << k;
        EXPECT_EQ(*logic_.dueMs(), kStart + 1000LL * (k + 1)) << k;
    }
    EXPECT_EQ(tick("x"), TrendStepResult::None);  // 21.5 s: caught up
    EXPECT_EQ(tick("22"), TrendStepResult::Sampled);
    ASSERT_EQ(chart_.pointCount(), 22);
    for (int k = 0; k <= 20; ++k) {
        EXPECT_EQ(chart_.value(1, k), k);
        EXPECT_EQ(chart_.pointLabel(k), LogTimeText(LocalTimeOf(kStart + 11000 + 500LL * k))) << k;
    }
    EXPECT_EQ(chart_.pointLabel(21), "13:00:22");
}

TEST_F(TrendTest, GatesAndFieldTexts) {
    m_.MeterStatusTable.setText(2, 1, "NG");  // the meter the link talks to failed
    EXPECT_EQ(tick("1"), TrendStepResult::None);
    EXPECT_EQ(logic_.sampleCount(), 0);
    EXPECT_FALSE(logic_.dueMs().has_value());
    m_.MeterStatusTable.setText(2, 1, "OK");
    EXPECT_EQ(tick("oVEr"), TrendStepResult::Fresh);
    EXPECT_EQ(chart_.value(1, 0), 0.0);  // an error text plots 0
    // A non-numeric interval lets every tick take a sample.
    EXPECT_EQ(tick("2", true, "x"), TrendStepResult::Sampled);
    EXPECT_EQ(tick("3", true, "x"), TrendStepResult::Sampled);
}

TEST_F(TrendTest, ResetsKeepOrForgetTheDueTime) {
    tick("1");
    const auto due = logic_.dueMs();
    logic_.ResetSamples();  // going online, a meter chosen
    EXPECT_EQ(logic_.dueMs(), due);
    EXPECT_EQ(tick("2"), TrendStepResult::None);   // the grid goes on
    EXPECT_EQ(tick("3"), TrendStepResult::Fresh);  // and its next sample starts afresh
    logic_.ResetForPortOpen();
    EXPECT_FALSE(logic_.dueMs().has_value());
    EXPECT_EQ(tick("3"), TrendStepResult::Fresh);  // at once, a new grid
}

TEST_F(TrendTest, ClockSetBackDoesNotStopTheTrend) {
    tick("1");
    tick("2");
    clock_.setWallMs(clock_.wallMs() - 3600000);
    int samples = 0;
    for (int t = 0; t < 10; ++t)
        if (tick("3") != TrendStepResult::None) ++samples;
    EXPECT_EQ(samples, 5);
}

TEST(TrendWidth, HeldToItsBounds) {
    VirtualClock clock(kStart);
    EXPECT_EQ(TrendLogic(clock, 50).width(), kTrendMinWidth);
    EXPECT_EQ(TrendLogic(clock, 200).width(), 200);
    EXPECT_EQ(TrendLogic(clock, 1 << 30).width(), kTrendMaxWidth);
}

// ---- Chart1 ---------------------------------------------------------------------------------------

TEST(TrendChart, InitialisationLayout) {
    Chart chart;
    chart.setView3D(true);
    chart.setPointLabel(3, "12:00:00");
    InitTrendChart(chart, 2);
    EXPECT_EQ(chart.pointCount(), 20);
    EXPECT_EQ(chart.seriesCount(), 3);
    for (int s = 0; s < 3; ++s)
        for (int i = 0; i < 20; ++i) EXPECT_TRUE(isHiddenValue(chart.value(s, i)));
    EXPECT_EQ(chart.pointLabel(3), "");
    EXPECT_EQ(chart.legend(0), "SV");
    EXPECT_EQ(chart.legend(1), "PV");
    EXPECT_EQ(chart.legend(2), "MV");
    EXPECT_FALSE(chart.onSecondAxis(0));
    EXPECT_FALSE(chart.onSecondAxis(1));
    EXPECT_TRUE(chart.onSecondAxis(2));
    EXPECT_EQ(chart.axisTitle(ChartAxis::X), "Time");
    EXPECT_EQ(chart.axisTitle(ChartAxis::Y), "Temp.");
    EXPECT_EQ(chart.axisTitle(ChartAxis::Y2), "MV");
    EXPECT_EQ(chart.axisMin(ChartAxis::X), 0);
    EXPECT_EQ(chart.axisMax(ChartAxis::X), 20);
    EXPECT_EQ(chart.axisMax(ChartAxis::Y), 100);
    EXPECT_EQ(chart.axisMax(ChartAxis::Y2), 100);
    EXPECT_EQ(chart.axisDecimals(ChartAxis::Y), 2);
    EXPECT_EQ(chart.axisDecimals(ChartAxis::Y2), 1);
    const QColor face = chart.palette().color(QPalette::Button);
    EXPECT_EQ(chart.backColor(), static_cast<Color>(face.red() | face.green() << 8 | face.blue() << 16));
    EXPECT_EQ(chart.innerColor(), 0x00FFFFFFu);
    EXPECT_TRUE(chart.view3D());  // the "3D" box keeps its say

    ApplyTrend3D(chart, 0);
    EXPECT_FALSE(chart.view3D());
    ApplyTrendScrollBar(chart, 1);
    EXPECT_TRUE(chart.scrollBar());
    ApplyTrendScrollBar(chart, 2);  // only 1 means checked
    EXPECT_FALSE(chart.scrollBar());
}

}  // namespace
