// The viewer where the user waits, measured side by side with pandas in one
// run so that load on the machine weighs on both:
//  - open to chart: the real window path that F5 runs (file chooser answered,
//    the load timer, read, fill the store, rebuild the chart, first paint),
//    each in a fresh process; time and the whole process's peak memory,
//    against pandas.read_csv on the same file (when python3 has pandas);
//  - memory growth: peak of the open at each size less the peak of opening a
//    one-line file, against the sample store (28 bytes a sample);
//  - redraw after zoom and after scroll: a chart of N points against one of
//    10 thousand.
// Prints each goal with its measured ratio. Runs without a display.
//
//   bench_viewer [--lines N] [--sizes N1,N2,...] [--file PATH]
//       N (default 10000000): the size compared with pandas and redrawn;
//       sizes (default 1000000,N): where the memory growth is shown;
//       PATH: a log of N lines to use and keep (written when missing).
//   bench_viewer --open PATH      (child: open through the window, report)
#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QPainter>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "DataLogReader.h"
#include "QtDialogs.h"
#include "ScriptedDialogs.h"
#include "frmPL_Main.h"
#include "mdlZQ540_Plotta.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kStoreBytesPerSample = 28;  // a 4-byte label and three doubles
constexpr long kGoalLines = 10000000;        // where the goals against pandas are set

double secondsSince(Clock::time_point t0)
{
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

void put2(char*& p, int v)
{
    *p++ = static_cast<char>('0' + v / 10);
    *p++ = static_cast<char>('0' + v % 10);
}

// A data log as ZQ540 writes it: 3-second steps, SV, PV with one decimal, MV.
void writeLog(const std::string& path, long lines)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::perror(path.c_str());
        std::exit(1);
    }
    std::vector<char> buf(1 << 20);
    std::size_t used = 0;
    int y = 2025, mo = 1, d = 1, h = 0, mi = 0, s = 0;
    std::uint32_t seed = 7;
    for (long i = 0; i < lines; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const int pv = 2000 + static_cast<int>((i / 1000) % 3000) + static_cast<int>(seed >> 29);
        const int mv = static_cast<int>((seed >> 8) % 1001);
        char line[64];
        char* p = line;
        put2(p, y / 100), put2(p, y % 100), *p++ = '-', put2(p, mo), *p++ = '-', put2(p, d), *p++ = '\t';
        put2(p, h), *p++ = ':', put2(p, mi), *p++ = ':', put2(p, s);
        p += std::snprintf(p, 40, "\t250\t%d.%d\t%d.%d\r\n", pv / 10, pv % 10, mv / 10, mv % 10);
        const std::size_t n = static_cast<std::size_t>(p - line);
        if (used + n > buf.size()) {
            std::fwrite(buf.data(), 1, used, f);
            used = 0;
        }
        std::memcpy(buf.data() + used, line, n);
        used += n;
        s += 3;
        if (s >= 60) { s -= 60; if (++mi == 60) { mi = 0; if (++h == 24) { h = 0;
            if (++d > zq::daysInMonth(y, mo)) { d = 1; if (++mo > 12) { mo = 1; ++y; } } } } }
    }
    std::fwrite(buf.data(), 1, used, f);
    std::fclose(f);
}

struct Run {
    bool ok = false;
    double seconds = 0;  // as the child measured it
    long peakKiB = 0;    // the child's peak resident memory
    double cpu = 0;      // the child's processor time, user and system
};

// Runs a program, reads the seconds it prints on its last line, and takes
// its peak memory from the kernel.
Run runChild(const std::vector<std::string>& argv)
{
    int pipefd[2];
    if (pipe(pipefd) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipefd[1], 1);
        close(pipefd[0]);
        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(pipefd[1]);
    std::string out;
    char tmp[256];
    ssize_t n;
    while ((n = read(pipefd[0], tmp, sizeof tmp)) > 0)
        out.append(tmp, static_cast<std::size_t>(n));
    close(pipefd[0]);
    int status = 0;
    struct rusage ru{};
    wait4(pid, &status, 0, &ru);
    Run r;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    const auto last = out.find_last_of('\n', out.size() >= 2 ? out.size() - 2 : 0);
    r.seconds = std::atof(out.c_str() + (last == std::string::npos ? 0 : last + 1));
    r.peakKiB = ru.ru_maxrss;
    r.cpu = ru.ru_utime.tv_sec + ru.ru_utime.tv_usec / 1e6 + ru.ru_stime.tv_sec + ru.ru_stime.tv_usec / 1e6;
    return r;
}

// Sees the chart's first paint once samples are loaded.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(const zq::mdlZQ540_Plotta& m) : m_(m) {}
    bool painted = false;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && m_.gLoadedCount > 0)
            painted = true;
        return QObject::eventFilter(o, e);
    }

private:
    const zq::mdlZQ540_Plotta& m_;
};

// Child: the viewer's window, shown; F5's handler with the chooser answered
// by `path`; measured until the chart has painted the loaded file.
int openThroughWindow(int argc, char** argv, const char* path)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("ZQ540_HOME", std::filesystem::temp_directory_path().c_str(), 0);
    QApplication app(argc, argv);
    zq::ScriptedDialogs dialogs;
    zq::mdlZQ540_Plotta m;
    zq::frmPL_Main w(m, dialogs);
    w.resize(1000, 680);
    w.show();
    for (int k = 0; k < 5; ++k)
        QCoreApplication::processEvents();
    PaintWatch watch(m);
    w.Chart1->installEventFilter(&watch);
    dialogs.answerOpenFile(QString::fromLocal8Bit(path));
    const auto t0 = Clock::now();
    w.mFileOpen_Click();
    while (!watch.painted)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double s = secondsSince(t0);
    std::printf("%d samples, %d points\n%.6f\n", m.gLoadedCount, w.Chart1->pointCount(), s);
    return m.gLoadedCount > 0 ? 0 : 1;
}

const char* verdict(double ratio, double goal) { return ratio <= goal ? "holds" : "MISSED"; }

std::string pythonWithPandas()
{
    for (const char* py : {"/usr/bin/python3", "python3"})
        if (std::system((std::string(py) + " -c 'import pandas' >/dev/null 2>&1").c_str()) == 0)
            return py;
    return {};
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--open") == 0)
        return openThroughWindow(argc, argv, argv[2]);
    long lines = 10000000;
    std::vector<long> sizes;
    std::string file;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--lines") == 0) {
            lines = std::atol(argv[++i]);
        } else if (std::strcmp(argv[i], "--sizes") == 0) {
            for (const char* p = argv[++i]; *p;) {
                sizes.push_back(std::atol(p));
                p = std::strchr(p, ',') ? std::strchr(p, ',') + 1 : p + std::strlen(p);
            }
        } else if (std::strcmp(argv[i], "--file") == 0) {
            file = argv[++i];
        }
    }
    if (sizes.empty())
        sizes = lines > 1000000 ? std::vector<long>{1000000, lines} : std::vector<long>{lines};
    std::sort(sizes.begin(), sizes.end());
    const auto tmpName = [](const std::string& what) {
        return (std::filesystem::temp_directory_path() /
                ("zq_bench_viewer_" + std::to_string(getpid()) + "_" + what + ".DAT"))
            .string();
    };
    const bool ownFile = file.empty();
    if (ownFile)
        file = tmpName(std::to_string(lines));
    if (!std::filesystem::exists(file)) {
        const auto t0 = Clock::now();
        writeLog(file, lines);
        std::printf("log: %ld lines, %.0f MB, written in %.1f s\n", lines, std::filesystem::file_size(file) / 1e6,
                    secondsSince(t0));
    }
    const std::string self = "/proc/self/exe";

    // ---- open to chart against pandas, in one run ------------------------------------------
    const Run ours = runChild({self, "--open", file});
    std::printf("open to chart, ours:   %.3f s, peak %.0f MiB, process CPU %.2f s%s\n", ours.seconds,
                ours.peakKiB / 1024.0, ours.cpu, ours.ok ? "" : " (FAILED)");
    const std::string python = pythonWithPandas();
    if (!python.empty()) {
        const char* script =
            "import sys, time\n"
            "import pandas as pd\n"
            "t = time.perf_counter()\n"
            "df = pd.read_csv(sys.argv[1], sep='\\t', header=None)\n"
            "print(len(df))\n"
            "print(time.perf_counter() - t)\n";
        const Run pd = runChild({python, "-c", script, file});
        std::printf("pandas.read_csv:       %.3f s, peak %.0f MiB, process CPU %.2f s%s\n", pd.seconds,
                    pd.peakKiB / 1024.0, pd.cpu, pd.ok ? "" : " (FAILED)");
        if (ours.ok && pd.ok && pd.seconds > 0 && pd.peakKiB > 0) {
            const double rt = ours.seconds / pd.seconds;
            const double rm = static_cast<double>(ours.peakKiB) / pd.peakKiB;
            // The goals are set at 10 million lines; smaller logs weigh the
            // fixed parts (the program's start, the load timer, pandas'
            // import) more, so they only show the ratios.
            const bool goalSize = lines >= kGoalLines;
            std::printf("%s open to chart time, %ld lines: ours/pandas = %.3f (goal <= 0.100 at %ld lines)%s%s\n",
                        goalSize ? "GOAL" : "ratio", lines, rt, kGoalLines, goalSize ? " " : "",
                        goalSize ? verdict(rt, 0.100) : "");
            std::printf("%s open to chart peak memory, %ld lines: ours/pandas = %.3f (goal <= 0.333 at %ld lines)%s%s\n",
                        goalSize ? "GOAL" : "ratio", lines, rm, kGoalLines, goalSize ? " " : "",
                        goalSize ? verdict(rm, 1.0 / 3) : "");
        }
    } else {
        std::printf("note: python3-pandas is not installed; the comparison with pandas.read_csv is skipped\n");
    }

    // ---- memory growth against the sample store -------------------------------------------
    const std::string one = tmpName("1");
    writeLog(one, 1);
    const Run fixed = runChild({self, "--open", one});
    std::filesystem::remove(one);
    std::printf("open to chart, one line: peak %.0f MiB (the fixed part)\n", fixed.peakKiB / 1024.0);
    for (long n : sizes) {
        Run r = ours;
        std::string f = file;
        if (n != lines) {
            f = tmpName(std::to_string(n));
            writeLog(f, n);
            r = runChild({self, "--open", f});
            std::filesystem::remove(f);
        }
        const double store = n * kStoreBytesPerSample;
        const double grown = (r.peakKiB - fixed.peakKiB) * 1024.0;
        const double ratio = grown / store;
        std::printf("GOAL memory growth, %ld lines: (peak - fixed)/store = %.0f MiB/%.0f MiB = %.3f (goal <= 1.3) %s\n",
                    n, grown / 1048576, store / 1048576, ratio, r.ok && fixed.ok ? verdict(ratio, 1.3) : "FAILED");
    }

    // ---- redraw after zoom and scroll --------------------------------------------------------
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("ZQ540_HOME", std::filesystem::temp_directory_path().c_str(), 0);
    QApplication app(argc, argv);
    zq::QtDialogs dialogs;
    zq::mdlZQ540_Plotta big, small;
    big.TakeSamples(zq::readDataLog(file));
    {
        // The first 10 thousand lines of the same file.
        std::FILE* f = std::fopen(file.c_str(), "rb");
        std::string head(10000 * 48, '\0');
        head.resize(std::fread(head.data(), 1, head.size(), f));
        std::fclose(f);
        std::size_t cut = 0;
        for (int k = 0; k < 10000 && cut != std::string::npos; ++k)
            cut = head.find('\n', cut + 1);
        head.resize(cut == std::string::npos ? head.size() : cut + 1);
        small.TakeSamples(zq::parseDataLog(head));
    }
    zq::frmPL_Main wBig(big, dialogs), wSmall(small, dialogs);
    zq::Chart* charts[2] = {wBig.Chart1, wSmall.Chart1};
    for (zq::frmPL_Main* w : {&wBig, &wSmall}) {
        w->Chart1->resize(1000, 600);
        w->RebuildChart();
    }
    // The two charts take turns, so that load on the machine weighs on both.
    // `step(chart, i)` moves the view before render i.
    const auto medians = [&](auto step) {
        QImage img(1000, 600, QImage::Format_RGB32);
        std::vector<double> t[2];
        for (int i = 0; i < 31; ++i)
            for (int k = 0; k < 2; ++k) {
                img.fill(Qt::white);
                const auto t0 = Clock::now();
                step(*charts[k], i);
                QPainter p(&img);
                charts[k]->renderTo(p, img.rect());
                p.end();
                t[k].push_back(secondsSince(t0));
            }
        std::array<double, 2> m{};
        for (int k = 0; k < 2; ++k) {
            std::sort(t[k].begin(), t[k].end());
            m[k] = t[k][t[k].size() / 2];
        }
        return m;
    };
    const auto n = [](const zq::Chart& c) { return static_cast<double>(c.pointCount()); };
    const std::array<double, 2> redraw = medians([](zq::Chart&, int) {});
    for (zq::Chart* c : charts)
        c->setZoom(true);
    // Zooms to a different tenth of the axis each time, then scrolls the zoomed part.
    const std::array<double, 2> zoom =
        medians([&](zq::Chart& c, int i) { c.zoomX(n(c) * (i % 9) / 10.0, n(c) * (i % 9 + 1) / 10.0); });
    const std::array<double, 2> scroll =
        medians([&](zq::Chart& c, int i) { c.scrollX((i % 2 ? -1 : 1) * n(c) / 37.0); });
    for (int k = 0; k < 2; ++k)
        std::printf("chart %9d points: redraw %.2f ms, after zoom %.2f ms, after scroll %.2f ms\n",
                    charts[k]->pointCount(), redraw[k] * 1e3, zoom[k] * 1e3, scroll[k] * 1e3);
    const struct {
        const char* what;
        const std::array<double, 2>& t;
    } goals[] = {{"redraw", redraw}, {"redraw after zoom", zoom}, {"redraw after scroll", scroll}};
    for (const auto& g : goals) {
        const double r = g.t[0] / g.t[1];
        std::printf("GOAL %s, %d points/%d points = %.2f (goal <= 2) %s\n", g.what, charts[0]->pointCount(),
                    charts[1]->pointCount(), r, verdict(r, 2));
    }
    if (ownFile)
        std::filesystem::remove(file);
    return 0;
}
