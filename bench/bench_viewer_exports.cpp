// The viewer's exports of a year of 3-second samples (10 million): the text
// file and the workbook, each in rows per second and the peak memory the
// export adds on top of the loaded samples. The workbook is also written at a
// tenth of the rows: its added memory must stay flat (constant-memory mode),
// whatever the row count.
//
//   bench_viewer_exports [--rows=N] [benchmark options]
//
// --rows sets the large row count (default 10,000,000). Each export runs in a
// child process that loads the samples into the viewer's module, resets its
// peak-memory mark and exports; files go to a temporary folder below $TMPDIR
// (or /tmp) that is removed afterwards.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "ShownExportRows.h"
#include "ViewerExports.h"
#include "mdlZQ540_Plotta.h"

namespace fs = std::filesystem;
using namespace zq;

namespace {

std::int64_t gRows = 10'000'000;
std::string gDir;

struct Result {
    double seconds = 0;
    double addedPeakMB = 0;
    double baseMB = 0;
    double fileMB = 0;
    bool ok = false;
};
std::map<std::string, Result> gResults;

std::string makeTempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/zq_bench_exports_XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (::mkdtemp(buf.data()) == nullptr) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    return buf.data();
}

// kB of a line of /proc/self/status ("VmRSS:", "VmHWM:").
double statusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::atof(line.c_str() + std::strlen(field));
    return 0;
}

// n samples 3 seconds apart from 2024-01-01 00:00:00, with values like a
// running furnace (and a hidden PV now and then).
void loadSamples(mdlZQ540_Plotta& m, std::int64_t n) {
    SampleColumns c;
    c.label.reserve(static_cast<std::size_t>(n));
    c.sv.reserve(static_cast<std::size_t>(n));
    c.pv.reserve(static_cast<std::size_t>(n));
    c.mv.reserve(static_cast<std::size_t>(n));
    int y = 2024, mo = 1, d = 1;
    std::int64_t s = 0;  // seconds of the day
    for (std::int64_t i = 0; i < n; ++i) {
        c.label.pushKey(((((y * 100LL + mo) * 100 + d) * 100 + s / 3600) * 100 + s % 3600 / 60) * 100 + s % 60);
        c.sv.push_back(250.0);
        c.pv.push_back(i % 5000 == 4999 ? kHiddenSample : 249.5 + (i % 11) * 0.1);
        c.mv.push_back(35.0 + (i % 7) * 0.5);
        s += 3;
        if (s >= 86400) {
            s -= 86400;
            if (++d > daysInMonth(y, mo)) {
                d = 1;
                if (++mo > 12) {
                    mo = 1;
                    ++y;
                }
            }
        }
    }
    c.first = c.label.text(0);
    c.last = c.label.text(static_cast<std::size_t>(n - 1));
    m.TakeSamples(std::move(c));
}

enum class Kind { Text, Workbook };

// Runs one export in a child process and collects its figures.
Result runExport(Kind kind, std::int64_t rows) {
    int fds[2];
    if (::pipe(fds) != 0) std::exit(1);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        Result r;
        {
            mdlZQ540_Plotta m;
            loadSamples(m, rows);
            r.baseMB = statusKb("VmRSS:") / 1024;
            // Reset the peak mark to the current size: VmHWM then shows the
            // export's own peak on top of the samples.
            std::ofstream("/proc/self/clear_refs") << "5";
            const std::string path =
                gDir + (kind == Kind::Text ? "/bench.TXT" : "/bench" + std::to_string(rows) + ".XLS");
            ShownExportRows shown(m);
            std::string error;
            const auto t0 = std::chrono::steady_clock::now();
            r.ok = kind == Kind::Text ? WriteTextExport(path, shown, ".", &error)
                                      : WriteWorkbookExport(path, shown, &error);
            r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            r.addedPeakMB = statusKb("VmHWM:") / 1024 - r.baseMB;
            std::error_code ec;
            r.fileMB = static_cast<double>(fs::file_size(path, ec)) / (1024.0 * 1024.0);
            fs::remove(path, ec);
            if (!r.ok) std::fprintf(stderr, "export failed: %s\n", error.c_str());
        }
        (void)!::write(fds[1], &r, sizeof r);
        ::_exit(0);
    }
    ::close(fds[1]);
    Result r;
    if (::read(fds[0], &r, sizeof r) != static_cast<ssize_t>(sizeof r)) r.ok = false;
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return r;
}

void report(benchmark::State& state, const std::string& name, Kind kind, std::int64_t rows) {
    for (auto _ : state) {
        const Result r = runExport(kind, rows);
        if (!r.ok) {
            state.SkipWithError("export failed");
            return;
        }
        state.SetIterationTime(r.seconds);
        state.counters["rows_per_s"] = static_cast<double>(rows) / r.seconds;
        state.counters["added_peak_MB"] = r.addedPeakMB;
        state.counters["file_MB"] = r.fileMB;
        gResults[name] = r;
    }
}

void BM_TextExport(benchmark::State& state) { report(state, "text", Kind::Text, gRows); }
void BM_WorkbookExport(benchmark::State& state) { report(state, "workbook", Kind::Workbook, gRows); }
void BM_WorkbookExportTenth(benchmark::State& state) {
    report(state, "workbook_tenth", Kind::Workbook, std::max<std::int64_t>(1, gRows / 10));
}

}  // namespace

BENCHMARK(BM_TextExport)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_WorkbookExportTenth)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_WorkbookExport)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--rows=", 7) == 0) {
            gRows = std::max<long long>(1, std::atoll(argv[i] + 7));
            continue;
        }
        args.push_back(argv[i]);
    }
    int n = static_cast<int>(args.size());
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
    gDir = makeTempDir();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(gDir);

    auto line = [](const char* what, const Result& r, std::int64_t rows) {
        if (!r.ok) {
            std::printf("%s: not measured\n", what);
            return;
        }
        std::printf("%s, %lld rows: %.0f rows per second (%.1f s), %.0f MB file, peak memory %.0f MB "
                    "above the %.0f MB of loaded samples\n",
                    what, static_cast<long long>(rows), static_cast<double>(rows) / r.seconds, r.seconds,
                    r.fileMB, r.addedPeakMB, r.baseMB);
    };
    std::printf("\n");
    line("Text export", gResults["text"], gRows);
    line("Workbook export", gResults["workbook_tenth"], std::max<std::int64_t>(1, gRows / 10));
    line("Workbook export", gResults["workbook"], gRows);
    const Result& a = gResults["workbook_tenth"];
    const Result& b = gResults["workbook"];
    if (a.ok && b.ok)
        std::printf("Workbook memory at %lldx the rows: %.0f MB against %.0f MB (flat: constant-memory mode)\n",
                    10LL, b.addedPeakMB, a.addedPeakMB);
    return 0;
}
