// The multi-meter windows' refresh passes over 99 polled meters: the grid's
// pass (38 decoded cells a row, every 50 ms) and the tiles' (every 500 ms),
// each followed by the view's coalesced repaint. A pass must stay well below
// its interval.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>

#include <cstdlib>
#include <string>
#include <vector>

#include "ScriptedDialogs.h"
#include "VirtualClock.h"
#include "frmZQ540_Multi.h"
#include "frmZQ540_TMon.h"
#include "mdlZQ540.h"

namespace {

constexpr int kMeters = 99;

// 99 meters, every row polled with values that change with `step`.
void fill(zq::mdlZQ540& m, int step) {
    for (int r = 1; r <= kMeters; ++r) {
        for (int c = 2; c <= 29; ++c) m.MonitorTable.setText(c, r, std::to_string((r * 31 + c * 7 + step) % 900));
        m.MonitorTable.setText(1, r, step % 2 ? "OK" : "NG");
        m.MonitorTable.setText(4, r, std::to_string(r % 3));
        m.MonitorTable.setText(22, r, std::to_string(1 + r % 4));
    }
}

struct Setup {
    zq::mdlZQ540 m;
    zq::VirtualClock clock;
    zq::ScriptedDialogs dialogs;
    Setup() {
        std::vector<int> addrs;
        for (int a = 1; a <= kMeters; ++a) addrs.push_back(a);
        m.BuildMeterList(addrs);
    }
};

// One refresh pass after each change of the table, with the repaint.
template <class Window>
void passes(benchmark::State& state, void (Window::*pass)()) {
    Setup s;
    Window w(s.m, s.clock, s.dialogs);
    w.show();
    QCoreApplication::processEvents();
    int step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fill(s.m, ++step);
        state.ResumeTiming();
        (w.*pass)();
        QCoreApplication::processEvents();  // the coalesced repaint
    }
    state.SetItemsProcessed(state.iterations() * kMeters);
}

void BM_MultiGridPass(benchmark::State& state) { passes(state, &zq::frmZQ540_Multi::RefreshGrid); }
BENCHMARK(BM_MultiGridPass)->Unit(benchmark::kMillisecond);

void BM_TilesPass(benchmark::State& state) { passes(state, &zq::frmZQ540_TMon::tmrRefresh_Timer); }
BENCHMARK(BM_TilesPass)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
