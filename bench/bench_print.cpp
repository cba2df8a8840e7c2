// The data list's print preview on 10 thousand and on 10 million rows (--rows=N
// sets the large size): opening
// the preview (its layout and page count, and the first page drawn), moving to
// the last page and drawing it, one page drawn as the printer draws it
// (300 dpi A4), and the data list's fill and scroll to its last row. The
// page count is arithmetic and only pages in view are drawn, so each 10M
// figure should match its 10k figure; the program prints the ratios.
// Runs without a display (QT_QPA_PLATFORM=offscreen unless set otherwise).
#include <benchmark/benchmark.h>

#include "RatioReporter.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GridPreview.h"
#include "GridPrint.h"
#include "ScriptedDialogs.h"
#include "frmPL_DataList.h"
#include "frmPL_PrintPreviewLogic.h"
#include "mdlZQ540_Plotta.h"

namespace {

// Modules by sample count (3-second samples from 2025-01-01), built once.
std::map<long, std::unique_ptr<zq::mdlZQ540_Plotta>>& modules()
{
    static std::map<long, std::unique_ptr<zq::mdlZQ540_Plotta>> all;
    return all;
}

zq::mdlZQ540_Plotta& moduleOf(long n)
{
    auto& slot = modules()[n];
    if (!slot) {
        slot = std::make_unique<zq::mdlZQ540_Plotta>();
        zq::SampleColumns s;
        s.label.reserve(std::size_t(n));
        for (long i = 0; i < n; ++i) {
            const long t = i * 3;
            const long day = t / 86400, sec = t % 86400;
            // Days past the month's end do not matter here: the key is only shown.
            s.label.pushKey(20250101000000 + (day % 28) * 1000000 + (day / 28 % 12) * 100000000 +
                            (sec / 3600) * 10000 + (sec / 60 % 60) * 100 + sec % 60);
            s.sv.push_back(100 + double(i % 50) / 10);
            s.pv.push_back(99.5 + double(i % 37) / 10);
            s.mv.push_back(double(i % 100));
        }
        s.first = zq::LabelColumn::keyText(s.label.key(0));
        s.last = zq::LabelColumn::keyText(s.label.key(std::size_t(n - 1)));
        slot->TakeSamples(std::move(s));
    }
    return *slot;
}

zq::GridPrintOptions listOptions()
{
    zq::GridPrintOptions o;
    o.marginTop = o.marginBottom = o.marginLeft = o.marginRight = zq::millimetresToTwips(10);
    o.header = zq::PrintPreviewLogic::headerCodes(QString(), QStringLiteral("Print Date : 2026-12-17"));
    o.footer = zq::PrintPreviewLogic::footerCodes(QString());
    return o;
}

struct ListJob {
    explicit ListJob(long n) : model(moduleOf(n)) { model.fill(zq::DataListModel::Mode::AllData); }
    zq::DataListModel model;
};

void BM_OpenPreview(benchmark::State& state)
{
    ListJob job(state.range(0));
    zq::GridPreview preview;
    preview.resize(1000, 700);
    QImage screen(1000, 700, QImage::Format_RGB32);
    std::int64_t pages = 0;
    for (auto _ : state) {
        preview.setJob(&job.model, listOptions(), QPageSize(QPageSize::A4));
        pages = preview.pageCount();
        preview.render(&screen);
    }
    state.counters["pages"] = double(pages);
}

void BM_LastPage(benchmark::State& state)
{
    ListJob job(state.range(0));
    zq::GridPreview preview;
    preview.resize(1000, 700);
    preview.setJob(&job.model, listOptions(), QPageSize(QPageSize::A4));
    QImage screen(1000, 700, QImage::Format_RGB32);
    for (auto _ : state) {
        preview.setCurrentPage(1);
        preview.setCurrentPage(preview.pageCount());
        preview.render(&screen);
    }
}

void BM_PrintPage(benchmark::State& state)
{
    ListJob job(state.range(0));
    const zq::GridPrintLayout layout(job.model, listOptions(), QPageSize(QPageSize::A4));
    QImage page(2480, 3508, QImage::Format_RGB32);  // A4 at 300 dpi
    for (auto _ : state) {
        QPainter p(&page);
        layout.renderPage(p, layout.pageCount(), page.rect());
    }
}

void BM_DataListScroll(benchmark::State& state)
{
    zq::mdlZQ540_Plotta& m = moduleOf(state.range(0));
    zq::ScriptedDialogs dialogs;
    zq::frmPL_DataList list(m, dialogs);
    list.resize(560, 620);
    QImage screen(560, 620, QImage::Format_RGB32);
    for (auto _ : state) {
        list.optAll_Click();
        list.sprdList->scrollToBottom();
        list.render(&screen);
    }
}

}  // namespace

// bench_print [--rows=N] [Google Benchmark flags]: the large size (default 10 million).
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    long rows = 10'000'000;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--rows=", 7) == 0)
            rows = std::max(10'001L, std::atol(argv[i] + 7));
        else
            args.push_back(argv[i]);
    }
    int n = static_cast<int>(args.size());
    QApplication app(n, args.data());
    const std::pair<const char*, void (*)(benchmark::State&)> benches[] = {
        {"BM_OpenPreview", BM_OpenPreview},
        {"BM_LastPage", BM_LastPage},
        {"BM_PrintPage", BM_PrintPage},
        {"BM_DataListScroll", BM_DataListScroll}};
    for (const auto& [name, fn] : benches)
        benchmark::RegisterBenchmark(name, fn)->Arg(10'000)->Arg(rows)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data()))
        return 1;
    zq::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto& [name, fn] : benches) {
        const auto small = reporter.times.find(std::string(name) + "/10000");
        const auto large = reporter.times.find(std::string(name) + "/" + std::to_string(rows));
        if (small != reporter.times.end() && large != reporter.times.end() && small->second > 0)
            std::printf("%s: %ld rows %.2f ms, 10k rows %.2f ms, ratio %.2f\n", name, rows, large->second,
                        small->second, large->second / small->second);
    }
    modules().clear();
    benchmark::Shutdown();
    return 0;
}
