// Data logging cost: a day of lines for 99 meters at a 1-second interval
// (8,553,600 appends, one open-append-close each, into daily files), and the
// refresh tick's logging step for 99 meters. Targets: at least 100,000 lines
// per second on one core; a step under 5 ms.
//
//   bench_datalog [--day_seconds=N] [benchmark options]
//
// --day_seconds shortens the simulated day (default 86400). Files go to a
// temporary folder below $TMPDIR (or /tmp) that is removed afterwards.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "DataLogger.h"
#include "VirtualClock.h"
#include "mdlZQ540.h"

namespace fs = std::filesystem;
using namespace zq;

namespace {

constexpr int kMeters = 99;
// Set by main before the benchmarks run; the two results below go the other way, from the
// benchmarks to main's closing report.
std::int64_t gDaySeconds = 86400;
double gLinesPerSecond = 0;
double gStepMs = 0;

// Creates a fresh folder and returns its path. mkdtemp overwrites the X's in place, so it needs a
// writable, null-terminated copy of the template. An empty TMPDIR counts as unset, and a failure
// ends the whole program with status 1.
std::string makeTempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/zq_bench_datalog_XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (::mkdtemp(buf.data()) == nullptr) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    return buf.data();
}

// 99 meters, all answering, with monitor rows as a poll leaves them.
void setUpMeters(mdlZQ540& m, const std::string& folder) {
    std::vector<int> addrs;
    for (int a = 1; a <= kMeters; ++a) addrs.push_back(a);
    m.BuildMeterList(addrs);
    for (int i = 0; i < kMeters; ++i) {
        const int r = i + 1;
        m.MeterStatusTable.setText(2, r, "OK");
        m.MonitorTable.setText(1, r, "OK");
        // Values differ from row to row and include negative ones: column 6 starts at -250, is
        // still -8 at i = 22 and reaches 828 at i = 98.
        m.MonitorTable.setText(4, r, std::to_string(i % 4));
        m.MonitorTable.setText(5, r, std::to_string(12345 - 37 * i));
        m.MonitorTable.setText(6, r, std::to_string(-250 + 11 * i));
        m.MonitorTable.setText(7, r, std::to_string(10 * i + 3));
    }
    m.gDSaveEnable = "Yes";
    m.gDSaveIntv = 1;
    m.gDSaveUnit = "sec";
    m.gDSaveFolder = folder;
    m.gDSaveFName = "ZQ540";
    m.gDSaveDaily = true;
    m.gDayChgHH = 0;
    m.gDayChgMM = 0;
}

// Local midnight of 2026-03-05, so the day's lines share one log day.
std::int64_t dayStartMs() {
    std::tm tm{};
    // tm_year counts from 1900 and tm_mon from 0, so 2 is March; tm_isdst = -1 leaves daylight
    // saving for mktime to work out.
    tm.tm_year = 2026 - 1900;
    tm.tm_mon = 2;
    tm.tm_mday = 5;
    tm.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&tm)) * 1000;
}

// Simulates the day by moving a virtual clock, so the run lasts only as long as the logging
// itself. Set-up and folder removal are kept out of the library's timing, and a separate stopwatch
// around the loop supplies the lines per second.
void BM_AppendDay(benchmark::State& state) {
    std::int64_t lines = 0;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string dir = makeTempDir();
        mdlZQ540 m;
        setUpMeters(m, dir);
        VirtualClock clock(dayStartMs());
        DataLogger logger(m, clock);
        state.ResumeTiming();

        const auto t0 = std::chrono::steady_clock::now();
        std::int64_t n = 0;
        for (std::int64_t s = 0; s < gDaySeconds; ++s) {
            n += logger.LogStep(false, true, true);
            // Advancing after the step puts the first lines at midnight and, for a full day, the
            // last at 23:59:59, before the date changes.
            clock.advance(1000);
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        lines += n;

        state.PauseTiming();
        // Each step must report one line per meter, so 86400 steps give 8,553,600. SkipWithError
        // does not leave the loop body, so the folder is still removed.
        if (n != gDaySeconds * kMeters) state.SkipWithError("lines were lost");
        fs::remove_all(dir);
        state.ResumeTiming();
    }
    gLinesPerSecond = seconds > 0 ? static_cast<double>(lines) / seconds : 0;
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["lines_per_second"] = gLinesPerSecond;
}
// One iteration is already the whole simulated day. Real time also counts waiting on the file
// system, which processor time would leave out.
BENCHMARK(BM_AppendDay)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_LogStep99Meters(benchmark::State& state) {
    const std::string dir = makeTempDir();
    mdlZQ540 m;
    setUpMeters(m, dir);
    VirtualClock clock(dayStartMs());
    DataLogger logger(m, clock);
    std::int64_t steps = 0;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // One second matches the save interval set in setUpMeters, so every timed step is expected
        // to log all the meters.
        clock.advance(1000);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        const int n = logger.LogStep(false, true, true);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++steps;
        if (n != kMeters) {
            state.SkipWithError("lines were lost");
            break;
        }
    }
    // Mean time of a step: 100 steps in 0.2 s give 2 ms. The library may call this function
    // several times while it settles the iteration count, and the last call's figure is the one
    // main prints.
    gStepMs = steps > 0 ? seconds * 1000.0 / static_cast<double>(steps) : 0;
    state.counters["step_ms"] = gStepMs;
    fs::remove_all(dir);
}
BENCHMARK(BM_LogStep99Meters)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        // The prefix is 14 characters long, so the number starts at argv[i] + 14. The option is
        // kept out of args because the library would report it as unrecognized. Text that is not a
        // number reads as 0 and is raised to 1.
        if (std::strncmp(argv[i], "--day_seconds=", 14) == 0) {
            gDaySeconds = std::max<long long>(1, std::atoll(argv[i] + 14));
            continue;
        }
        args.push_back(argv[i]);
    }
    int n = static_cast<int>(args.size());
    // Initialize removes the flags it knows and lowers n, so whatever is left besides the program
    // name is an error.
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // A figure stays 0 when a benchmark filter kept its benchmark from running.
    std::printf("\nData log append: %.0f lines per second (%lld s of lines for %d meters; target >= 100000)\n",
                gLinesPerSecond, static_cast<long long>(gDaySeconds), kMeters);
    std::printf("Logging step for %d meters: %.3f ms (target < 5 ms)\n", kMeters, gStepMs);
    return 0;
}
