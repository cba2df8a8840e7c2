// The viewer on a year of 3-second samples (10 million lines, about 380 MB):
//  - loading: our reader against pandas.read_csv on the same file, time and
//    peak memory, each in a fresh process (pandas only when python3 has it);
//  - redraw: the viewer's chart with 10 million points against 10 thousand.
// Prints the ratios and the goals beside them. Runs without a display.
//
//   bench_viewer [--lines N] [--file PATH]      (default 10000000 lines)
//   bench_viewer --load PATH                    (child: load and report)
#include <QApplication>
#include <QImage>
#include <QPainter>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "DataLogReader.h"
#include "QtDialogs.h"
#include "frmPL_Main.h"
#include "mdlZQ540_Plotta.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t0)
{
    return std::chrono::duration<double>(Clock::now() - t0).count();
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
    std::setvbuf(f, buf.data(), _IOFBF, buf.size());
    int y = 2025, mo = 1, d = 1, h = 0, mi = 0, s = 0;
    std::uint32_t seed = 7;
    for (long i = 0; i < lines; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const int pv = 2000 + static_cast<int>((i / 1000) % 3000) + static_cast<int>(seed >> 29);
        const int mv = static_cast<int>((seed >> 8) % 1001);
        std::fprintf(f, "%04d-%02d-%02d\t%02d:%02d:%02d\t250\t%d.%d\t%d.%d\r\n", y, mo, d, h, mi, s, pv / 10,
                     pv % 10, mv / 10, mv % 10);
        s += 3;
        if (s >= 60) { s -= 60; if (++mi == 60) { mi = 0; if (++h == 24) { h = 0;
            if (++d > zq::daysInMonth(y, mo)) { d = 1; if (++mo > 12) { mo = 1; ++y; } } } } }
    }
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

int loadOnly(const char* path)
{
    const auto t0 = Clock::now();
    zq::mdlZQ540_Plotta m;
    m.TakeSamples(zq::readDataLog(path));
    const double s = secondsSince(t0);
    std::printf("%d samples\n%.6f\n", m.gLoadedCount, s);
    return m.gLoadedCount > 0 ? 0 : 1;
}

// Median of `reps` repaints of the viewer's chart into an image.
double repaintSeconds(zq::frmPL_Main& w, int reps)
{
    QImage img(1000, 600, QImage::Format_RGB32);
    std::vector<double> t;
    for (int k = 0; k < reps; ++k) {
        img.fill(Qt::white);
        const auto t0 = Clock::now();
        QPainter p(&img);
        w.Chart1->renderTo(p, img.rect());
        p.end();
        t.push_back(secondsSince(t0));
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--load") == 0)
        return loadOnly(argv[2]);
    long lines = 10000000;
    std::string file;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--lines") == 0)
            lines = std::atol(argv[++i]);
        else if (std::strcmp(argv[i], "--file") == 0)
            file = argv[++i];
    }
    const bool ownFile = file.empty();
    if (ownFile)
        file = (std::filesystem::temp_directory_path() / ("zq_bench_viewer_" + std::to_string(getpid()) + ".DAT"))
                   .string();
    auto t0 = Clock::now();
    writeLog(file, lines);
    std::printf("log: %ld lines, %.0f MB, written in %.1f s (%s)\n", lines,
                std::filesystem::file_size(file) / 1e6, secondsSince(t0), file.c_str());

    // ---- loading ---------------------------------------------------------------------
    const Run ours = runChild({"/proc/self/exe", "--load", file});
    std::printf("load ours:   %.2f s, peak %.0f MB, process CPU %.2f s%s\n", ours.seconds, ours.peakKiB / 1024.0,
                ours.cpu, ours.ok ? "" : " (FAILED)");
    // Debian's python3 (python3-pandas) first, then whatever python3 is on the path.
    std::string python;
    for (const char* py : {"/usr/bin/python3", "python3"})
        if (python.empty() &&
            std::system((std::string(py) + " -c 'import pandas' >/dev/null 2>&1").c_str()) == 0)
            python = py;
    const bool havePandas = !python.empty();
    if (havePandas) {
        const char* script =
            "import sys, time\n"
            "import pandas as pd\n"
            "t = time.perf_counter()\n"
            "df = pd.read_csv(sys.argv[1], sep='\\t', header=None)\n"
            "print(len(df))\n"
            "print(time.perf_counter() - t)\n";
        const Run pd = runChild({python, "-c", script, file});
        std::printf("load pandas: %.2f s, peak %.0f MB, process CPU %.2f s%s\n", pd.seconds, pd.peakKiB / 1024.0,
                    pd.cpu, pd.ok ? "" : " (FAILED)");
        if (pd.ok && pd.seconds > 0 && pd.peakKiB > 0) {
            std::printf("RATIO load time ours/pandas   = %.3f (goal <= 0.100)\n", ours.seconds / pd.seconds);
            std::printf("RATIO peak memory ours/pandas = %.3f (goal <= 0.333)\n",
                        static_cast<double>(ours.peakKiB) / pd.peakKiB);
        }
    } else {
        std::printf("note: python3-pandas is not installed; the comparison with pandas.read_csv is skipped\n");
    }

    // ---- redraw -----------------------------------------------------------------------------
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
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
    for (zq::frmPL_Main* w : {&wBig, &wSmall}) {
        w->Chart1->resize(1000, 600);
        t0 = Clock::now();
        w->RebuildChart();
        const double rebuild = secondsSince(t0);
        QImage img(1000, 600, QImage::Format_RGB32);
        QPainter p(&img);
        t0 = Clock::now();
        w->Chart1->renderTo(p, img.rect());  // first paint: builds the per-column bins
        p.end();
        std::printf("chart %9d points: rebuild %.3f s, first paint %.3f s\n", w->Chart1->pointCount(), rebuild,
                    secondsSince(t0));
    }
    const double rBig = repaintSeconds(wBig, 15), rSmall = repaintSeconds(wSmall, 15);
    std::printf("redraw 10M points %.2f ms, 10K points %.2f ms\n", rBig * 1e3, rSmall * 1e3);
    std::printf("RATIO redraw 10M/10K = %.2f (goal <= 2)\n", rBig / rSmall);
    if (ownFile)
        std::filesystem::remove(file);
    return 0;
}
