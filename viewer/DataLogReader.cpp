#include "DataLogReader.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "Numbers.h"

namespace zq {

namespace {

constexpr std::size_t kBlockSize = 8u << 20;  // bytes read at a time
// The shortest canonical line ("YYYY-MM-DD\tHH:MM:SS\t0\t0\t0\n") is 26 bytes;
// reserving for that many lines never falls short for canonical files, and
// reserved pages that are never written cost no memory.
constexpr std::size_t kShortestLine = 26;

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

class Parser {
public:
    explicit Parser(std::size_t sizeHint)
    {
        const std::size_t n = sizeHint / kShortestLine + 16;
        c_.label.reserve(n);
        c_.sv.reserve(n);
        c_.pv.reserve(n);
        c_.mv.reserve(n);
    }

    // Parses the complete lines of [p, end); gives where the unfinished last
    // line starts (end when there is none). With `final`, the rest is a line.
    const char* run(const char* p, const char* end, bool final)
    {
        while (p < end) {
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
                    const std::int64_t key =
                        ((((((((((((d(0) * 10 + d(1)) * 10 + d(2)) * 10 + d(3)) * 10 + d(5)) * 10 + d(6)) *
                                   10 + d(8)) * 10 + d(9)) * 10 + d(11)) * 10 + d(12)) * 10 + d(14)) *
                             10 + d(15)) * 10 + d(17)) * 10 + d(18);
                    addKey(key);
                    c_.sv.push_back(sv);
                    c_.pv.push_back(pv);
                    c_.mv.push_back(mv);
                    p = q;
                    while (p < end && isLineEnd(*p))
                        ++p;
                    continue;
                }
            }
            // Any other line.
            const char* e = p;
            while (e < end && !isLineEnd(*e))
                ++e;
            if (e == end && !final)
                return p;
            general(std::string_view(p, static_cast<std::size_t>(e - p)));
            p = e;
            while (p < end && isLineEnd(*p))
                ++p;
        }
        return p;
    }

    SampleColumns finish()
    {
        std::string first, last;
        if (haveKey_) {
            first = LabelColumn::keyText(minKey_);
            last = LabelColumn::keyText(maxKey_);
        }
        if (haveOdd_) {
            if (first.empty() || oddMin_ < first)
                first = oddMin_;
            if (last.empty() || oddMax_ > last)
                last = oddMax_;
        }
        // A label of "" never sorts after another; keep the rule of the text order.
        c_.first = std::move(first);
        c_.last = std::move(last);
        return std::move(c_);
    }

private:
    void addKey(std::int64_t key)
    {
        c_.label.pushKey(key);
        if (!haveKey_) {
            minKey_ = maxKey_ = key;
            haveKey_ = true;
        } else if (key < minKey_) {
            minKey_ = key;
        } else if (key > maxKey_) {
            maxKey_ = key;
        }
    }

    void general(std::string_view line)
    {
        std::string_view f[5];
        std::size_t start = 0;
        int n = 0;
        for (std::size_t i = 0; i <= line.size(); ++i) {
            if (i == line.size() || line[i] == '\t') {
                if (n == 5)
                    return;  // a sixth field
                f[n++] = line.substr(start, i - start);
                start = i + 1;
            }
        }
        if (n != 5)
            return;
        std::string label(ltrimBlanks(f[0]));
        label += ' ';
        label += ltrimBlanks(f[1]);
        if (const auto key = LabelColumn::keyOf(label)) {
            addKey(*key);
        } else {
            c_.label.push(label);
            if (!haveOdd_) {
                oddMin_ = oddMax_ = label;
                haveOdd_ = true;
            } else if (label < oddMin_) {
                oddMin_ = label;
            } else if (label > oddMax_) {
                oddMax_ = label;
            }
        }
        c_.sv.push_back(readSampleValue(f[2]));
        c_.pv.push_back(readSampleValue(f[3]));
        c_.mv.push_back(readSampleValue(f[4]));
    }

    SampleColumns c_;
    bool haveKey_ = false, haveOdd_ = false;
    std::int64_t minKey_ = 0, maxKey_ = 0;
    std::string oddMin_, oddMax_;
};

}  // namespace

double readSampleValue(std::string_view field)
{
    const double v = readNumber(field);
    return storedAsHidden(v) ? kHiddenSample : v;
}

SampleColumns parseDataLog(std::string_view bytes)
{
    Parser parser(bytes.size());
    parser.run(bytes.data(), bytes.data() + bytes.size(), true);
    return parser.finish();
}

SampleColumns readDataLog(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return {};
    std::size_t sizeHint = 0;
    if (std::fseek(f, 0, SEEK_END) == 0) {
        const long s = std::ftell(f);
        if (s > 0)
            sizeHint = static_cast<std::size_t>(s);
        std::fseek(f, 0, SEEK_SET);
    }
    Parser parser(sizeHint);
    // The buffer holds the unfinished line of the block before, then a block.
    std::size_t cap = kBlockSize * 2;
    std::unique_ptr<char[]> buf(new char[cap]);
    std::size_t have = 0;
    for (;;) {
        if (cap - have < kBlockSize) {
            // A line longer than a block: make room for it.
            std::unique_ptr<char[]> bigger(new char[cap * 2]);
            std::memcpy(bigger.get(), buf.get(), have);
            buf = std::move(bigger);
            cap *= 2;
        }
        const std::size_t got = std::fread(buf.get() + have, 1, kBlockSize, f);
        have += got;
        const bool final = got == 0;
        const char* rest = parser.run(buf.get(), buf.get() + have, final);
        const std::size_t left = static_cast<std::size_t>(buf.get() + have - rest);
        if (final)
            break;
        std::memmove(buf.get(), rest, left);
        have = left;
    }
    std::fclose(f);
    return parser.finish();
}

}  // namespace zq
