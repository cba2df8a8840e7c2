#include "DataLogReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

#include "Numbers.h"

namespace zq {

namespace {

constexpr std::size_t kBlockSize = 512u << 10;    // bytes read at a time per worker
constexpr std::size_t kBytesPerWorker = 16u << 20;  // smaller files use fewer workers
constexpr unsigned kMaxWorkers = 8;
constexpr std::size_t kStretchesPerWorker = 4;

inline bool isDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }
inline bool isLineEnd(char c) { return c == '\n' || c == '\r'; }

constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

bool storedAsHidden(double v)
{
    return v == 1.0e308 || std::fabs(v) == DBL_MAX || !std::isfinite(v);
}

// A plain decimal number ("-12.345") ending at `term`; its value is exact as
// the correctly rounded reading (Clinger's fast path: a mantissa below 2^53
// divided by an exact power of ten). False for anything else, which then
// takes the general path.
inline bool fastNumber(const char*& p, const char* end, char term, double& out)
{
    const char* q = p;
    bool neg = false;
    if (q < end && *q == '-') {
        neg = true;
        ++q;
    }
    std::uint64_t m = 0;
    int digits = 0;
    const char* intStart = q;
    while (q < end && isDigit(*q)) {
        m = m * 10 + static_cast<unsigned>(*q - '0');
        ++q;
        ++digits;
    }
    if (q == intStart)
        return false;
    int frac = 0;
    if (q < end && *q == '.') {
        ++q;
        const char* fracStart = q;
        while (q < end && isDigit(*q)) {
            m = m * 10 + static_cast<unsigned>(*q - '0');
            ++q;
            ++digits;
        }
        frac = static_cast<int>(q - fracStart);
        if (frac == 0)
            return false;
    }
    if (digits > 15 || frac > 22)
        return false;  // keeps m below 2^53
    if (term == '\n') {
        if (q < end && !isLineEnd(*q))
            return false;
    } else if (q >= end || *q != term) {
        return false;
    }
    double v = static_cast<double>(m);
    if (frac)
        v /= kPow10[frac];
    out = neg ? -v : v;
    p = q;
    return true;
}

std::string_view ltrimBlanks(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    return s.substr(i);
}

// Line ends in [p, end): LF, and CR not followed by LF. `next` is the byte
// after `end` (-1 at the end of the data). Branch-free over short stretches
// with byte counters, so that the compiler can vectorise it.
std::size_t countLineEnds(const char* p, const char* end, int next)
{
    std::size_t lf = 0, cr = 0, crlf = 0;
    const std::size_t n = static_cast<std::size_t>(end - p);
    if (n == 0)
        return 0;
    const std::size_t pairs = n - 1;  // positions with a byte after them
    for (std::size_t i = 0; i < pairs;) {
        const std::size_t stop = std::min(pairs, i + 255);
        unsigned char a = 0, b = 0, c = 0;
        for (; i < stop; ++i) {
            const unsigned char x = static_cast<unsigned char>(p[i]);
            const unsigned char y = static_cast<unsigned char>(p[i + 1]);
            a += x == '\n';
            b += x == '\r';
            c += (x == '\r') & (y == '\n');
        }
        lf += a;
        cr += b;
        crlf += c;
    }
    const char last = p[n - 1];
    lf += last == '\n';
    cr += last == '\r';
    crlf += last == '\r' && next == '\n';
    return lf + cr - crlf;
}

// The samples of one stretch of lines, written into arrays that the caller
// sized to the stretch's line count (a sample is a line, so they never
// overflow). Labels that are not canonical go to a side list of its own,
// their keys counting in it.
class Parser {
public:
    Parser(std::uint32_t* keys, double* sv, double* pv, double* mv, std::size_t capacity)
        : keys_(keys), sv_(sv), pv_(pv), mv_(mv), cap_(capacity)
    {
    }

    // Parses the complete lines of [p, end); gives where the unfinished last
    // line starts (end when there is none). With `final`, the rest is a line.
    const char* run(const char* p, const char* end, bool final)
    {
        // Hot loop on locals: the column pointers could otherwise alias the
        // counters and force reloads after every store.
        std::uint32_t* const keys = keys_;
        double* const svs = sv_;
        double* const pvs = pv_;
        double* const mvs = mv_;
        const std::size_t cap = cap_;
        std::size_t n = n_;
        std::uint32_t lo = minKey, hi = maxKey;
        std::int64_t cachedDate = -1;    // YYYYMMDD of the last canonical line
        std::uint32_t cachedDays = 0;    // its day count from 1970
        bool have = haveKey;
        while (p < end && n < cap) {
            // Canonical line.
            if (end - p >= 25 && isDigit(p[0]) && isDigit(p[1]) && isDigit(p[2]) && isDigit(p[3]) &&
                p[4] == '-' && isDigit(p[5]) && isDigit(p[6]) && p[7] == '-' && isDigit(p[8]) &&
                isDigit(p[9]) && p[10] == '\t' && isDigit(p[11]) && isDigit(p[12]) && p[13] == ':' &&
                isDigit(p[14]) && isDigit(p[15]) && p[16] == ':' && isDigit(p[17]) && isDigit(p[18]) &&
                p[19] == '\t') {
                const char* q = p + 20;
                double sv, pv, mv;
                if (fastNumber(q, end, '\t', sv) && fastNumber(++q, end, '\t', pv) &&
                    fastNumber(++q, end, '\n', mv) && (q < end || final)) {
                    auto d = [p](int i) { return static_cast<std::int64_t>(p[i] - '0'); };
                    const std::int64_t date = ((((((d(0) * 10 + d(1)) * 10 + d(2)) * 10 + d(3)) * 10 + d(5)) * 10 +
                                                d(6)) * 10 + d(8)) * 10 + d(9);
                    const int hh = static_cast<int>(d(11) * 10 + d(12));
                    const int mi = static_cast<int>(d(14) * 10 + d(15));
                    const int ss = static_cast<int>(d(17) * 10 + d(18));
                    bool valid = hh < 24 && mi < 60 && ss < 60;
                    if (valid && date != cachedDate) {
                        const int y = static_cast<int>(date / 10000), mo = static_cast<int>(date / 100 % 100),
                                  dd = static_cast<int>(date % 100);
                        valid = y >= 1970 && y < 2097 && dd >= 1 && dd <= daysInMonth(y, mo);
                        if (valid) {
                            cachedDate = date;
                            cachedDays = static_cast<std::uint32_t>(
                                daysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(dd)) - 719162);
                        }
                    }
                    if (!valid)
                        goto general;  // no real date and time: kept as text
                    const std::uint32_t key = cachedDays * 86400u + static_cast<std::uint32_t>(hh * 3600 + mi * 60 + ss);
                    keys[n] = key;
                    svs[n] = sv;
                    pvs[n] = pv;
                    mvs[n] = mv;
                    ++n;
                    if (!have) {
                        lo = hi = key;
                        have = true;
                    } else if (key < lo) {
                        lo = key;
                    } else if (key > hi) {
                        hi = key;
                    }
                    p = q;
                    while (p < end && isLineEnd(*p))
                        ++p;
                    continue;
                }
            }
        general:
            // Any other line.
            const char* e = p;
            while (e < end && !isLineEnd(*e))
                ++e;
            if (e == end && !final)
                break;
            n_ = n;
            minKey = lo;
            maxKey = hi;
            haveKey = have;
            general(std::string_view(p, static_cast<std::size_t>(e - p)));
            n = n_;
            lo = minKey;
            hi = maxKey;
            have = haveKey;
            p = e;
            while (p < end && isLineEnd(*p))
                ++p;
        }
        n_ = n;
        minKey = lo;
        maxKey = hi;
        haveKey = have;
        return p;
    }

    std::size_t count() const { return n_; }
    bool haveKey = false, haveOdd = false;
    std::uint32_t minKey = 0, maxKey = 0;
    std::string oddMin, oddMax;
    std::vector<std::string> odd;

private:
    void add(std::uint32_t key, double sv, double pv, double mv)
    {
        keys_[n_] = key;
        sv_[n_] = sv;
        pv_[n_] = pv;
        mv_[n_] = mv;
        ++n_;
        if (key >= LabelColumn::kOddBase)
            return;
        if (!haveKey) {
            minKey = maxKey = key;
            haveKey = true;
        } else if (key < minKey) {
            minKey = key;
        } else if (key > maxKey) {
            maxKey = key;
        }
    }

    void general(std::string_view line)
    {
        std::string_view f[5];
        std::size_t start = 0;
        int nf = 0;
        for (std::size_t i = 0; i <= line.size(); ++i) {
            if (i == line.size() || line[i] == '\t') {
                if (nf == 5)
                    return;  // a sixth field
                f[nf++] = line.substr(start, i - start);
                start = i + 1;
            }
        }
        if (nf != 5)
            return;
        std::string label(ltrimBlanks(f[0]));
        label += ' ';
        label += ltrimBlanks(f[1]);
        std::uint32_t key;
        const auto k = LabelColumn::keyOf(label);
        const auto code = k ? LabelColumn::codeOfKey(*k) : std::nullopt;
        if (code) {
            key = *code;
        } else {
            if (!haveOdd) {
                oddMin = oddMax = label;
                haveOdd = true;
            } else if (label < oddMin) {
                oddMin = label;
            } else if (label > oddMax) {
                oddMax = label;
            }
            odd.push_back(std::move(label));
            key = LabelColumn::kOddBase + static_cast<std::uint32_t>(odd.size() - 1);
        }
        add(key, readSampleValue(f[2]), readSampleValue(f[3]), readSampleValue(f[4]));
    }

    std::uint32_t* keys_;
    double *sv_, *pv_, *mv_;
    std::size_t cap_;
    std::size_t n_ = 0;
};

// Where the bytes come from: a file (read with pread, so workers share the
// descriptor) or memory.
struct Source {
    int fd = -1;
    std::string_view bytes;
    std::size_t size = 0;

    // Reads up to `n` bytes at `pos` into `buf`; the count read (0 at the end
    // or on an error).
    std::size_t read(std::size_t pos, char* buf, std::size_t n) const
    {
        if (pos >= size)
            return 0;
        n = std::min(n, size - pos);
        if (fd < 0) {
            std::memcpy(buf, bytes.data() + pos, n);
            return n;
        }
        std::size_t got = 0;
        while (got < n) {
            const ssize_t r = ::pread(fd, buf + got, n - got, static_cast<off_t>(pos + got));
            if (r <= 0)
                break;
            got += static_cast<std::size_t>(r);
        }
        return got;
    }
    int byteAt(std::size_t pos) const
    {
        char c;
        return read(pos, &c, 1) == 1 ? static_cast<unsigned char>(c) : -1;
    }
};

// Runs `f(k)` for k = 0..pieces-1 on up to `threads` threads, each taking
// the next piece when it has done one, so that a thread the machine slows
// down holds up the others by one piece at most.
void forEachPiece(unsigned threads, std::size_t pieces, const std::function<void(std::size_t)>& f)
{
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t k; (k = next.fetch_add(1)) < pieces;)
            f(k);
    };
    threads = static_cast<unsigned>(std::min<std::size_t>(threads, pieces));
    std::vector<std::thread> running;
    for (unsigned t = 1; t < threads; ++t)
        running.emplace_back(work);
    work();
    for (std::thread& t : running)
        t.join();
}

// First position after the first complete line end at or after `pos`.
std::size_t lineStartAfter(const Source& src, std::size_t pos)
{
    char buf[4096];
    while (pos < src.size) {
        const std::size_t got = src.read(pos, buf, sizeof buf);
        if (got == 0)
            return src.size;
        for (std::size_t i = 0; i < got; ++i) {
            if (buf[i] == '\n')
                return pos + i + 1;
            if (buf[i] == '\r') {
                const int next = i + 1 < got ? static_cast<unsigned char>(buf[i + 1]) : src.byteAt(pos + i + 1);
                if (next != '\n')
                    return pos + i + 1;
            }
        }
        pos += got;
    }
    return src.size;
}

SampleColumns parseSource(const Source& src, unsigned workers)
{
    SampleColumns out;
    if (src.size == 0)
        return out;
    // Stretches that start at line starts, several per worker.
    if (workers == 0)
        workers = static_cast<unsigned>(std::min<std::size_t>(
            std::max<std::size_t>(1, src.size / kBytesPerWorker),
            std::min(kMaxWorkers, std::max(1u, std::thread::hardware_concurrency()))));
    const std::size_t wanted = workers > 1 ? std::size_t(workers) * kStretchesPerWorker : 1;
    std::vector<std::size_t> start{0};
    for (std::size_t k = 1; k < wanted; ++k) {
        const std::size_t s = lineStartAfter(src, src.size / wanted * k);
        if (s > start.back() && s < src.size)
            start.push_back(s);
    }
    const std::size_t stretches = start.size();
    start.push_back(src.size);

    // 1. Lines per stretch: room for its samples.
    std::vector<std::size_t> lines(stretches, 0);
    // A stretch shorter than a block is read in one block of its own size.
    auto blockFor = [&](std::size_t k) { return std::max<std::size_t>(1, std::min(kBlockSize, start[k + 1] - start[k])); };
    forEachPiece(workers, stretches, [&](std::size_t k) {
        const std::size_t block = blockFor(k);
        std::unique_ptr<char[]> buf(new char[block]);
        std::size_t n = 0;
        for (std::size_t pos = start[k]; pos < start[k + 1];) {
            const std::size_t got = src.read(pos, buf.get(), std::min(block, start[k + 1] - pos));
            if (got == 0)
                break;
            const int next = pos + got < src.size ? src.byteAt(pos + got) : -1;
            n += countLineEnds(buf.get(), buf.get() + got, next);
            pos += got;
        }
        // Stretches end after a line end, but the file's last line may have none.
        lines[k] = k + 1 == stretches ? n + 1 : n;
    });
    std::vector<std::size_t> base(stretches + 1, 0);
    for (std::size_t k = 0; k < stretches; ++k)
        base[k + 1] = base[k] + lines[k];
    const std::size_t room = base[stretches];
    // The columns are sized without being written (UninitAllocator): each
    // worker takes its pages from the system as it fills its part.
    out.label.resizeCodes(room);
    out.sv.resize(room);
    out.pv.resize(room);
    out.mv.resize(room);

    // 2. Parse every stretch into its part of the columns.
    std::vector<std::unique_ptr<Parser>> parsers(stretches);
    forEachPiece(workers, stretches, [&](std::size_t k) {
        auto parser = std::make_unique<Parser>(out.label.codeData() + base[k], out.sv.data() + base[k],
                                               out.pv.data() + base[k], out.mv.data() + base[k], lines[k]);
        const std::size_t block = blockFor(k);
        std::size_t cap = block * 2;
        std::unique_ptr<char[]> buf(new char[cap]);
        std::size_t have = 0;
        std::size_t pos = start[k];
        for (;;) {
            if (cap - have < block) {
                // A line longer than a block: make room for it.
                std::unique_ptr<char[]> bigger(new char[cap * 2]);
                std::memcpy(bigger.get(), buf.get(), have);
                buf = std::move(bigger);
                cap *= 2;
            }
            const std::size_t got =
                pos < start[k + 1] ? src.read(pos, buf.get() + have, std::min(block, start[k + 1] - pos)) : 0;
            pos += got;
            have += got;
            const bool final = got == 0;
            const char* rest = parser->run(buf.get(), buf.get() + have, final);
            if (final)
                break;
            const std::size_t left = static_cast<std::size_t>(buf.get() + have - rest);
            std::memmove(buf.get(), rest, left);
            have = left;
        }
        parsers[k] = std::move(parser);
    });

    // 3. Close the gaps that lines without samples left, renumber the side
    //    lists of label texts, and find the first and last label.
    std::size_t at = 0;
    std::vector<std::string>& odd = out.label.oddLabels();
    bool haveKey = false, haveOdd = false;
    std::uint32_t minKey = 0, maxKey = 0;
    std::string oddMin, oddMax;
    for (std::size_t k = 0; k < stretches; ++k) {
        Parser& p = *parsers[k];
        const std::size_t n = p.count();
        std::uint32_t* keys = out.label.codeData();
        if (at != base[k]) {
            std::memmove(keys + at, keys + base[k], n * sizeof(std::uint32_t));
            std::memmove(out.sv.data() + at, out.sv.data() + base[k], n * sizeof(double));
            std::memmove(out.pv.data() + at, out.pv.data() + base[k], n * sizeof(double));
            std::memmove(out.mv.data() + at, out.mv.data() + base[k], n * sizeof(double));
        }
        if (!p.odd.empty()) {
            const std::uint32_t shift = static_cast<std::uint32_t>(odd.size());
            if (shift)
                for (std::size_t i = at; i < at + n; ++i)
                    if (keys[i] >= LabelColumn::kOddBase)
                        keys[i] += shift;
            for (std::string& s : p.odd)
                odd.push_back(std::move(s));
        }
        if (p.haveKey) {
            minKey = haveKey ? std::min(minKey, p.minKey) : p.minKey;
            maxKey = haveKey ? std::max(maxKey, p.maxKey) : p.maxKey;
            haveKey = true;
        }
        if (p.haveOdd) {
            if (!haveOdd || p.oddMin < oddMin)
                oddMin = p.oddMin;
            if (!haveOdd || p.oddMax > oddMax)
                oddMax = p.oddMax;
            haveOdd = true;
        }
        at += n;
    }
    out.label.resizeCodes(at);
    out.sv.resize(at);
    out.pv.resize(at);
    out.mv.resize(at);
    if (haveKey) {
        out.first = LabelColumn::codeText(minKey);
        out.last = LabelColumn::codeText(maxKey);
    }
    if (haveOdd) {
        if (out.first.empty() || oddMin < out.first)
            out.first = oddMin;
        if (out.last.empty() || oddMax > out.last)
            out.last = oddMax;
    }
    return out;
}

}  // namespace

double readSampleValue(std::string_view field)
{
    const double v = readNumber(field);
    return storedAsHidden(v) ? kHiddenSample : v;
}

SampleColumns parseDataLog(std::string_view bytes, unsigned workers)
{
    Source src;
    src.bytes = bytes;
    src.size = bytes.size();
    return parseSource(src, workers);
}

SampleColumns readDataLog(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return {};
    }
    Source src;
    src.fd = fd;
    src.size = static_cast<std::size_t>(st.st_size);
    SampleColumns out = parseSource(src, 0);
    ::close(fd);
    return out;
}

}  // namespace zq
