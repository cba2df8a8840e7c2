// Number rules: one decimal-text reader shared by readNumber and scaleDecimal,
// half-even rounding, and fixed-notation writers. Nothing here consults the
// C library's locale.
#include "Numbers.h"

#include <charconv>
#include <cmath>
#include <limits>

#include <QLocale>

namespace zq {

namespace {

// A decimal number as read from a text: value = (-1)^negative * digits * 10^exp10.
// `digits` holds no leading zeros; empty means zero.
struct Decimal {
    bool negative = false;
    std::string digits;
    std::int64_t exp10 = 0;
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

constexpr std::int64_t kExpLimit = 1'000'000'000;  // far beyond any double

// Reads the leading decimal number of `text`. Blanks anywhere inside the number
// are skipped, as the programs' plain number reader always did ("1 234" is
// 1234). Reading stops at the first character that cannot continue the number.
// An exponent ("E"/"e", optional sign, digits) counts only when digits follow.
// `found`, when given, tells whether the text starts with a number at all
// (a zero is a number; "", "-", "." and "abc" are none).
Decimal parseDecimal(std::string_view text, bool* found = nullptr) {
    Decimal d;
    if (found) *found = false;
    std::size_t i = 0;
    const std::size_t n = text.size();
    auto skipBlanks = [&] { while (i < n && isBlank(text[i])) ++i; };

    skipBlanks();
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        d.negative = text[i] == '-';
        ++i;
    }
    bool anyDigit = false;
    bool afterPoint = false;
    std::int64_t fracDigits = 0;
    for (;;) {
        skipBlanks();
        if (i >= n) break;
        const char c = text[i];
        if (isDigit(c)) {
            anyDigit = true;
            if (!(d.digits.empty() && c == '0')) d.digits.push_back(c);
            if (afterPoint) ++fracDigits;
            ++i;
        } else if (c == '.' && !afterPoint) {
            afterPoint = true;
            ++i;
        } else {
            break;
        }
    }
    if (!anyDigit) return Decimal{};
    if (found) *found = true;

    // Optional exponent; taken only when at least one digit follows it.
    std::int64_t exponent = 0;
    if (i < n && (text[i] == 'E' || text[i] == 'e')) {
        std::size_t j = i + 1;
        auto skip = [&] { while (j < n && isBlank(text[j])) ++j; };
        skip();
        bool expNeg = false;
        if (j < n && (text[j] == '+' || text[j] == '-')) {
            expNeg = text[j] == '-';
            ++j;
        }
        skip();
        if (j < n && isDigit(text[j])) {
            for (;;) {
                skip();
                if (j >= n || !isDigit(text[j])) break;
                if (exponent < kExpLimit) exponent = exponent * 10 + (text[j] - '0');
                ++j;
            }
            if (expNeg) exponent = -exponent;
        }
    }
    d.exp10 = exponent - fracDigits;
    // Trailing zeros move into the exponent, keeping the digits short.
    while (!d.digits.empty() && d.digits.back() == '0') {
        d.digits.pop_back();
        ++d.exp10;
    }
    if (d.digits.empty()) return Decimal{};
    return d;
}

// Decimal exponent of the leading digit (value is about 10^lead).
std::int64_t leadExponent(const Decimal& d) {
    return d.exp10 + static_cast<std::int64_t>(d.digits.size()) - 1;
}

double toDouble(const Decimal& d) {
    if (d.digits.empty()) return 0.0;
    const std::int64_t lead = leadExponent(d);
    const double big = std::numeric_limits<double>::max();
    if (lead > 400) return d.negative ? -big : big;
    if (lead < -400) return 0.0;
    std::string s = d.digits;
    s += 'e';
    s += std::to_string(d.exp10);
    double v = 0.0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec == std::errc::result_out_of_range) {
        v = lead > 0 ? big : 0.0;
    }
    return d.negative ? -v : v;
}

// Rounds `d` half-even to a whole multiple of 10^-decimals and gives the digits
// of that multiple (no sign, no leading zeros; empty means zero).
std::string roundDigits(const Decimal& d, std::int64_t decimals) {
    if (d.digits.empty()) return {};
    // Shift so that the kept value is digits * 10^(exp10 + decimals).
    const std::int64_t shift = d.exp10 + decimals;
    if (shift >= 0) {
        std::string out = d.digits;
        out.append(static_cast<std::size_t>(shift), '0');
        return out;
    }
    const std::int64_t drop = -shift;  // digits that fall below the last kept place
    const std::int64_t len = static_cast<std::int64_t>(d.digits.size());
    std::string kept = drop >= len ? std::string() : d.digits.substr(0, static_cast<std::size_t>(len - drop));
    // The dropped part compared with one half of the last kept place.
    int cmp;  // -1 below half, 0 exactly half, 1 above half
    if (drop > len) {
        cmp = -1;  // the first dropped digit is a leading zero
    } else {
        const std::size_t first = static_cast<std::size_t>(len - drop);
        const char f = d.digits[first];
        if (f < '5') cmp = -1;
        else if (f > '5') cmp = 1;
        else cmp = first + 1 < d.digits.size() ? 1 : 0;  // no trailing zeros are stored
    }
    const bool lastOdd = !kept.empty() && ((kept.back() - '0') % 2 == 1);
    const bool up = cmp > 0 || (cmp == 0 && lastOdd);
    if (up) {
        int k = static_cast<int>(kept.size()) - 1;
        while (k >= 0 && kept[static_cast<std::size_t>(k)] == '9') {
            kept[static_cast<std::size_t>(k)] = '0';
            --k;
        }
        if (k < 0) kept.insert(kept.begin(), '1');
        else ++kept[static_cast<std::size_t>(k)];
    }
    std::size_t nz = kept.find_first_not_of('0');
    return nz == std::string::npos ? std::string() : kept.substr(nz);
}

// The value of `v` as its 15-significant-digit decimal text, the precision
// that the programs' texts carry.
Decimal decimalOf(double v) {
    Decimal d;
    if (!std::isfinite(v) || v == 0.0) return d;
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
    // buf: [-]d.ddddddddddddddde[+-]xx
    std::string_view s(buf, static_cast<std::size_t>(r.ptr - buf));
    return parseDecimal(s);
}

// Writes digits * 10^-decimals as fixed text with exactly `decimals` places.
std::string placeDigits(bool negative, std::string digits, std::int64_t decimals) {
    if (digits.empty()) digits.push_back('0');
    if (decimals > 0) {
        const std::size_t dp = static_cast<std::size_t>(decimals);
        if (digits.size() <= dp) digits.insert(0, dp - digits.size() + 1, '0');
        digits.insert(digits.size() - dp, 1, '.');
    }
    const bool zero = digits.find_first_not_of("0.") == std::string::npos;
    if (negative && !zero) digits.insert(0, 1, '-');
    return digits;
}

}  // namespace

double readNumber(std::string_view text) { return toDouble(parseDecimal(text)); }

bool hasLeadingNumber(std::string_view text) {
    bool found = false;
    parseDecimal(text, &found);
    return found;
}

std::string noNumberText(std::string_view field) { return std::string(field) + ": enter a number."; }

double readNumber(const char* text) { return text ? readNumber(std::string_view(text)) : 0.0; }

double readNumber(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return readNumber(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

std::int64_t roundHalfEven(double v) {
    if (std::isnan(v)) return 0;
    constexpr double two63 = 9223372036854775808.0;
    if (v >= two63) return std::numeric_limits<std::int64_t>::max();
    if (v < -two63) return std::numeric_limits<std::int64_t>::min();
    const double fl = std::floor(v);
    const double frac = v - fl;  // exact for doubles below 2^63
    double r = fl;
    if (frac > 0.5) r = fl + 1.0;
    else if (frac == 0.5) r = std::fmod(fl, 2.0) == 0.0 ? fl : fl + 1.0;
    if (r >= two63) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(r);
}

std::string formatNumber(double v) {
    const Decimal d = decimalOf(v);
    if (d.digits.empty()) return "0";
    const std::int64_t decimals = d.exp10 < 0 ? -d.exp10 : 0;
    return placeDigits(d.negative, roundDigits(d, decimals), decimals);
}

std::string scaleDecimalText(std::string_view text, int dp) {
    Decimal d = decimalOf(readNumber(text));
    if (d.digits.empty()) return "0";
    d.exp10 += dp;
    const std::int64_t decimals = d.exp10 < 0 ? -d.exp10 : 0;
    return placeDigits(d.negative, roundDigits(d, decimals), decimals);
}

std::string formatFixed(double v, int decimals) {
    if (decimals < 0) decimals = 0;
    if (decimals > 15) decimals = 15;
    const Decimal d = decimalOf(v);
    return placeDigits(d.negative, roundDigits(d, decimals), decimals);
}

QString formatLocale(double v, int decimals) {
    QString s = QString::fromStdString(formatFixed(v, decimals));
    const QLocale sys = QLocale::system();
    const QString point = sys.decimalPoint();
    if (point != QLatin1String(".")) s.replace(QLatin1Char('.'), point);
    return s;
}

std::optional<std::int64_t> scaleDecimal(std::string_view text, int dp) {
    Decimal d = parseDecimal(text);
    if (d.digits.empty()) return 0;
    d.exp10 += dp;
    // Anything with more than 20 integer digits cannot fit; skip building it.
    if (leadExponent(d) > 19) return std::nullopt;
    const std::string digits = roundDigits(d, 0);
    if (digits.empty()) return 0;
    if (digits.size() > 19) return std::nullopt;
    std::uint64_t mag = 0;
    for (char c : digits) mag = mag * 10 + static_cast<std::uint64_t>(c - '0');  // < 10^19, no wrap
    constexpr std::uint64_t maxPos = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (d.negative) {
        if (mag > maxPos + 1) return std::nullopt;
        return mag == maxPos + 1 ? std::numeric_limits<std::int64_t>::min()
                                 : -static_cast<std::int64_t>(mag);
    }
    if (mag > maxPos) return std::nullopt;
    return static_cast<std::int64_t>(mag);
}

}  // namespace zq
