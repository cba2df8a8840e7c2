// The communication log's load on the grid: every frame appends a row (or
// restarts a full 500-row log), writes up to 513 cells and makes the row
// active. Measured on the bare table and with a view attached.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>

#include <cstdlib>
#include <string>

#include "CellTable.h"
#include "GridView.h"

namespace {

constexpr int kRows = 500;
constexpr int kByteCols = 512;

void logFrame(zq::CellTable& t, int bytes) {
    if (t.maxRows() < kRows) {
        t.setMaxRows(t.maxRows() + 1);
    } else {
        t.setMaxRows(1);
        t.clearRange(0, 1, t.maxCols(), 1, false);
    }
    int row = t.maxRows();
    t.setText(0, row, "RECV");
    for (int i = 0; i < bytes; ++i) t.setText(i + 1, row, std::to_string((i * 7) & 0xFF));
    t.setActiveCell(0, row);
}

void BM_LogFrameTable(benchmark::State& state) {
    zq::CellTable t("sprdCommD", kByteCols + 1, kRows);
    int bytes = static_cast<int>(state.range(0));
    for (auto _ : state) logFrame(t, bytes);
    state.SetItemsProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_LogFrameTable)->Arg(20)->Arg(161)->Arg(kByteCols);

// state.range(1): 1 = the view is shown (and repainted), 0 = hidden window.
void BM_LogFrameView(benchmark::State& state) {
    zq::CellTable t("sprdCommD", kByteCols + 1, kRows);
    zq::GridView view(&t);
    view.resize(800, 600);
    if (state.range(1)) view.show();
    int bytes = static_cast<int>(state.range(0));
    for (auto _ : state) {
        logFrame(t, bytes);
        QCoreApplication::processEvents();  // the coalesced refresh
    }
    state.SetItemsProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_LogFrameView)->Args({20, 1})->Args({kByteCols, 1})->Args({20, 0})->Args({kByteCols, 0});

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
