// Redraw time of a chart with 10 thousand and with 10 million points into a
// 1000 x 600 image, after the data is loaded. Large series draw from cached
// per-pixel-column min/max bins, so both redraws should cost about the same;
// the program prints the ratio of the two. A third benchmark changes one
// value before every redraw, which costs one pass over the points.
// Runs without a display (QT_QPA_PLATFORM=offscreen unless set otherwise).
#include <benchmark/benchmark.h>

#include "RatioReporter.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "Chart.h"

namespace {

constexpr int kWidth = 1000;
constexpr int kHeight = 600;

// Charts by point count, built once; emptied before the application ends.
std::map<int, std::unique_ptr<zq::Chart>>& charts()
{
    static std::map<int, std::unique_ptr<zq::Chart>> all;
    return all;
}

zq::Chart& chartOf(int points)
{
    auto& slot = charts()[points];
    if (!slot) {
        slot = std::make_unique<zq::Chart>();
        slot->resize(kWidth, kHeight);
        slot->setLegend(0, "PV");
        slot->setAxisTitle(zq::ChartAxis::Y, "Temp.");
        slot->setAxisTitle(zq::ChartAxis::X, "Time");
        slot->openData(zq::ChartData::Values, 1, points);
        std::uint32_t seed = 12345;
        for (int i = 0; i < points; ++i) {
            seed = seed * 1664525u + 1013904223u;
            const double noise = static_cast<double>(seed >> 8) / (1u << 24) - 0.5;
            const double phase = 6.283185307179586 * 5.0 * i / points;
            slot->setValue(0, i, 50 + 30 * std::sin(phase) + 8 * noise);
        }
        slot->closeData(zq::ChartData::Values);
    }
    return *slot;
}

void redraw(const zq::Chart& chart, QImage& image)
{
    QPainter p(&image);
    chart.renderTo(p, image.rect());
}

void BM_Redraw(benchmark::State& state)
{
    zq::Chart& chart = chartOf(static_cast<int>(state.range(0)));
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    redraw(chart, image);  // the first redraw after loading builds the bins
    for (auto _ : state)
        redraw(chart, image);
    state.counters["points"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_Redraw)->Arg(10'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond);

void BM_RedrawAfterOneValue(benchmark::State& state)
{
    zq::Chart& chart = chartOf(static_cast<int>(state.range(0)));
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    int i = 0;
    for (auto _ : state) {
        chart.setValue(0, i, chart.value(0, i));
        i = (i + 7919) % static_cast<int>(state.range(0));
        redraw(chart, image);
    }
}
BENCHMARK(BM_RedrawAfterOneValue)->Arg(10'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    zq::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto small = reporter.times.find("BM_Redraw/10000");
    const auto large = reporter.times.find("BM_Redraw/10000000");
    if (small != reporter.times.end() && large != reporter.times.end() && small->second > 0)
        std::printf("redraw ratio 10M/10k: %.2f\n", large->second / small->second);
    charts().clear();
    benchmark::Shutdown();
    return 0;
}
