// The multi-meter windows over 99 polled meters.
//  - Refresh passes (Google Benchmark): the grid's pass (38 decoded cells a
//    row, every 50 ms) and the tiles' (every 500 ms), each followed by the
//    view's repaint, once with one meter's row changed since the last pass
//    (as the poll changes it) and once with every row changed.
//  - What an open window adds to the program: the processor time of the
//    event loop with the monitor poll writing MonitorTable (one meter's
//    reply every 100 ms, faster than the link answers), without a window,
//    with Multi Control and with the tiles, on real timers. Printed as a
//    share of one core with its goal.
//
//   bench_multi [--seconds S] [Google Benchmark flags]   (S default 5)
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Clock.h"
#include "ScriptedDialogs.h"
#include "VirtualClock.h"
#include "frmZQ540_Multi.h"
#include "frmZQ540_TMon.h"
#include "mdlZQ540.h"

namespace {

constexpr int kMeters = 99;

// One meter's monitor reply as the poll books it: the poll status and the
// 28 registers, values moving with `step`.
void pollRow(zq::mdlZQ540& m, int r, int step) {
    for (int c = 2; c <= 29; ++c) m.MonitorTable.setText(c, r, std::to_string((r * 31 + c * 7 + step) % 900));
    m.MonitorTable.setText(1, r, "OK");
    m.MonitorTable.setText(4, r, std::to_string(r % 3));
    m.MonitorTable.setText(13, r, std::to_string((step / 7) % 128));
    m.MonitorTable.setText(21, r, "0");
    m.MonitorTable.setText(22, r, std::to_string(1 + r % 4));
}

void fillAll(zq::mdlZQ540& m, int step) {
    for (int r = 1; r <= kMeters; ++r) pollRow(m, r, step);
}

struct Setup {
    zq::mdlZQ540 m;
    zq::VirtualClock clock;
    zq::ScriptedDialogs dialogs;
    Setup() {
        std::vector<int> addrs;
        for (int a = 1; a <= kMeters; ++a) addrs.push_back(a);
        m.BuildMeterList(addrs);
        fillAll(m, 0);
    }
};

// One refresh pass after each change of the table, with the repaint.
// state.range(0): 1 = every row changed, 0 = one row (the poll's pace).
template <class Window>
void passes(benchmark::State& state, void (Window::*pass)()) {
    Setup s;
    Window w(s.m, s.clock, s.dialogs);
    w.show();
    QCoreApplication::processEvents();
    int step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++step;
        if (state.range(0))
            fillAll(s.m, step);
        else
            pollRow(s.m, 1 + step % kMeters, step);
        state.ResumeTiming();
        (w.*pass)();
        QCoreApplication::processEvents();  // the coalesced repaint
    }
    state.SetItemsProcessed(state.iterations() * kMeters);
}

void BM_MultiGridPass(benchmark::State& state) { passes(state, &zq::frmZQ540_Multi::RefreshGrid); }
BENCHMARK(BM_MultiGridPass)->ArgName("allRows")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_TilesPass(benchmark::State& state) { passes(state, &zq::frmZQ540_TMon::tmrRefresh_Timer); }
BENCHMARK(BM_TilesPass)->ArgName("allRows")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

double processCpuSeconds() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_utime.tv_sec + ru.ru_utime.tv_usec / 1e6 + ru.ru_stime.tv_sec + ru.ru_stime.tv_usec / 1e6;
}

// Processor seconds per second of the event loop for `seconds`, with the
// poll writing one meter's row every 100 ms and `window` (may be null) open.
template <class Window>
double loadShare(double seconds, bool withWindow) {
    zq::mdlZQ540 m;
    std::vector<int> addrs;
    for (int a = 1; a <= kMeters; ++a) addrs.push_back(a);
    m.BuildMeterList(addrs);
    fillAll(m, 0);
    auto clock = zq::makeQtClock();
    zq::ScriptedDialogs dialogs;
    std::unique_ptr<Window> w;
    if (withWindow) {
        w = std::make_unique<Window>(m, *clock, dialogs);
        w->show();
    }
    int step = 0;
    QTimer poll;
    poll.setInterval(100);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        ++step;
        pollRow(m, 1 + step % kMeters, step);
    });
    poll.start();
    // Settle (first layout and paint), then measure.
    const auto runFor = [](int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    };
    runFor(500);
    const double cpu0 = processCpuSeconds();
    QElapsedTimer t;
    t.start();
    runFor(static_cast<int>(seconds * 1000));
    const double wall = t.elapsed() / 1000.0;
    return (processCpuSeconds() - cpu0) / wall;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    double seconds = 5;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--seconds") == 0) {
            seconds = std::atof(argv[i + 1]);
            for (int k = i; k + 2 <= argc; ++k) argv[k] = argv[k + 2];
            argc -= 2;
            break;
        }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const double base = loadShare<zq::frmZQ540_Multi>(seconds, false);
    const double multi = loadShare<zq::frmZQ540_Multi>(seconds, true);
    const double tiles = loadShare<zq::frmZQ540_TMon>(seconds, true);
    std::printf("\nevent loop with the poll: %.2f %% of a core without a window, %.2f %% with Multi Control, "
                "%.2f %% with the tiles (%.0f s each)\n",
                base * 100, multi * 100, tiles * 100, seconds);
    const auto goal = [](const char* what, double added) {
        std::printf("GOAL %s open with 99 meters polling adds %.2f %% of a core (goal <= 3 %%) %s\n", what,
                    added * 100, added <= 0.03 ? "holds" : "MISSED");
    };
    goal("Multi Control", multi - base);
    goal("multi-monitoring tiles", tiles - base);
    return 0;
}
