/*
 * Converts between label texts, decimal keys, calendar seconds and 32-bit codes, and supplies the
 * memory for large columns. A pushed label goes from text through keyOf() to codeOfKey(); one that
 * gets no code is put in the side list, and its code then holds its position there. Reading
 * reverses this, so text() gives back exactly what was pushed. Keys and free-form texts share the
 * range checks of secondsOf() and count from 0001-01-01, so their seconds compare directly.
 */
#include "SampleStore.h"

#include <sys/mman.h>

#include <cstdio>
#include <new>

namespace zq {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Positions of the digits in "YYYY-MM-DD HH:MM:SS".
constexpr int kDigitPos[14] = {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18};

std::optional<std::int64_t> secondsOf(std::int64_t y, std::int64_t mo, std::int64_t d, std::int64_t h,
                                      std::int64_t mi, std::int64_t s)
{
    if (y < 1 || y > 9999 || mo < 1 || mo > 12)
        return std::nullopt;
    // The month must have passed its check first, as daysInMonth() gives 0 for a bad one. For
    // 2023-02-29 it gives 28, and the date is refused.
    if (d < 1 || d > daysInMonth(static_cast<int>(y), static_cast<int>(mo)))
        return std::nullopt;
    if (h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59)
        return std::nullopt;
    return daysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * 86400 + h * 3600 +
           mi * 60 + s;
}

}  // namespace

std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // Howard Hinnant's days_from_civil, shifted so that 0001-01-01 is day 0.
    y -= m <= 2;
    // Rounds down for negative years as well: -1 gives (-1 - 399) / 400 = -1, where plain division
    // would give 0.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // The year is counted from March, so a leap day comes last and shifts no other month. The days
    // before a month follow from (153 * n + 2) / 5: 0 for March, 31 for April, 61 for May.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const std::int64_t fromEpoch = era * 146097 + static_cast<std::int64_t>(doe) - 719468;
    return fromEpoch + 719162;  // 1970-01-01 is day 719162 from 0001-01-01
}

int daysInMonth(int year, int month)
{
    switch (month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12:
        return 31;
    case 4: case 6: case 9: case 11:
        return 30;
    case 2: {
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return leap ? 29 : 28;
    }
    default:
        return 0;
    }
}

int weekday(int year, int month, int day)
{
    // 0001-01-01 was a Monday.
    const std::int64_t days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    // Day 0 gives 1, Monday. The second % 7 keeps the result in 0..6 for days before 0001-01-01,
    // where the first one can be negative.
    return static_cast<int>(((days + 1) % 7 + 7) % 7);
}

std::optional<std::int64_t> parseDateTime(std::string_view t)
{
    auto skipBlanks = [&](std::size_t& i) {
        while (i < t.size() && (t[i] == ' ' || t[i] == '\t'))
            ++i;
    };
    // Reads at most nine digits, so the sum cannot overflow, and fails when there is no digit or a
    // tenth one follows.
    auto number = [&](std::size_t& i, std::int64_t& out) {
        const std::size_t start = i;
        out = 0;
        while (i < t.size() && isDigit(t[i]) && i - start < 9)
            out = out * 10 + (t[i++] - '0');
        return i > start && !(i < t.size() && isDigit(t[i]));
    };
    std::size_t i = 0;
    skipBlanks(i);
    std::int64_t y, mo, d, h = 0, mi = 0, s = 0;
    if (!number(i, y) || i >= t.size())
        return std::nullopt;
    const char sep = t[i];
    if (sep != '-' && sep != '/' && sep != '.')
        return std::nullopt;
    ++i;
    // Both separators must be the same: "2024/3/5" is read, "2024-3/5" is not.
    if (!number(i, mo) || i >= t.size() || t[i] != sep)
        return std::nullopt;
    ++i;
    if (!number(i, d))
        return std::nullopt;
    const std::size_t afterDate = i;
    skipBlanks(i);
    // Only blanks after the date leave the time at its preset midnight.
    if (i < t.size()) {
        if (i == afterDate)
            return std::nullopt;  // the time must be set apart by a blank
        if (!number(i, h) || i >= t.size() || t[i] != ':')
            return std::nullopt;
        ++i;
        if (!number(i, mi))
            return std::nullopt;
        if (i < t.size() && t[i] == ':') {
            ++i;
            if (!number(i, s))
                return std::nullopt;
        }
        skipBlanks(i);
        if (i != t.size())
            return std::nullopt;
    }
    return secondsOf(y, mo, d, h, mi, s);
}

void* allocateLarge(std::size_t bytes)
{
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap reports failure as MAP_FAILED, which is not null, so a null test would miss it.
    if (p == MAP_FAILED)
        throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    ::madvise(p, bytes, MADV_HUGEPAGE);  // a hint: refused, it changes nothing
#endif
    return p;
}

// `bytes` must be the size given to allocateLarge(); a smaller one would leave part of the mapping
// in place.
void freeLarge(void* p, std::size_t bytes) noexcept
{
    ::munmap(p, bytes);
}

// --- LabelColumn ------------------------------------------------------------------

void LabelColumn::clear()
{
    // Swapping with an empty temporary releases the memory, which vector's own clear() would keep.
    decltype(codes_)().swap(codes_);
    std::vector<std::string>().swap(odd_);
}

void LabelColumn::shrink()
{
    codes_.shrink_to_fit();
    odd_.shrink_to_fit();
}

// Checks the shape only, not the calendar: "2024-13-40 99:99:99" still gets the key
// 20241340999999, and codeOfKey() is what refuses it.
std::optional<std::int64_t> LabelColumn::keyOf(std::string_view l)
{
    if (l.size() != 19 || l[4] != '-' || l[7] != '-' || l[10] != ' ' || l[13] != ':' || l[16] != ':')
        return std::nullopt;
    std::int64_t key = 0;
    for (int p : kDigitPos) {
        if (!isDigit(l[p]))
            return std::nullopt;
        key = key * 10 + (l[p] - '0');
    }
    return key;
}

std::string LabelColumn::keyText(std::int64_t key)
{
    std::string out = "0000-00-00 00:00:00";
    // Fills the digits from the last to the first, stepping over the separators already in the
    // text; missing leading digits become 0.
    for (int k = 13; k >= 0; --k) {
        out[kDigitPos[k]] = static_cast<char>('0' + key % 10);
        key /= 10;
    }
    return out;
}

std::optional<std::int64_t> LabelColumn::keySeconds(std::int64_t key)
{
    if (key < 0)
        return std::nullopt;
    // Each field is two decimal digits of the key, the year what is left above them:
    // 20240305080000 gives 2024, 3, 5, 8, 0, 0.
    const std::int64_t s = key % 100, mi = key / 100 % 100, h = key / 10000 % 100;
    const std::int64_t d = key / 1000000 % 100, mo = key / 100000000 % 100, y = key / 10000000000;
    return secondsOf(y, mo, d, h, mi, s);
}

std::optional<std::uint32_t> LabelColumn::codeOfKey(std::int64_t key)
{
    const auto s = keySeconds(key);
    // The test against 1970 comes before the cast, which would turn an earlier date into a large
    // false code. Codes stop below kOddBase, so a date can never look like a side-list entry.
    if (!s || *s < kEpoch1970 || *s - kEpoch1970 >= kOddBase)
        return std::nullopt;
    return static_cast<std::uint32_t>(*s - kEpoch1970);
}

std::string LabelColumn::codeText(std::uint32_t code)
{
    // Howard Hinnant's civil_from_days.
    const std::int64_t z = code / 86400 + 719468;
    const std::int64_t secs = code % 86400;
    // Plain division is enough here, as z is never negative.
    const std::int64_t era = z / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out before dividing by 365. For 2000-02-29, the last day of its era, doe
    // is 146096 and this gives (146096 - 100 + 4 - 1) / 365 = 399, not 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the March-based year before, hence the added 1.
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
    const std::int64_t key =
        ((((y * 100 + m) * 100 + d) * 100 + secs / 3600) * 100 + secs / 60 % 60) * 100 + secs % 60;
    return keyText(key);
}

void LabelColumn::push(std::string_view label)
{
    if (const auto k = keyOf(label)) {
        if (const auto code = codeOfKey(*k)) {
            codes_.push_back(*code);
            return;
        }
    }
    odd_.emplace_back(label);
    // The text is appended first, so size() - 1 is its position; the first odd label gets kOddBase
    // itself.
    codes_.push_back(kOddBase + static_cast<std::uint32_t>(odd_.size() - 1));
}

void LabelColumn::pushKey(std::int64_t key)
{
    if (const auto code = codeOfKey(key)) {
        codes_.push_back(*code);
        return;
    }
    // A key without a code, such as one from 1969, is kept as its text, just as push() would keep
    // it.
    odd_.push_back(keyText(key));
    codes_.push_back(kOddBase + static_cast<std::uint32_t>(odd_.size() - 1));
}

std::int64_t LabelColumn::key(std::size_t i) const
{
    const std::uint32_t c = codes_[i];
    // Position 0 becomes -1, position 1 becomes -2, so these keys never meet a canonical one.
    if (c >= kOddBase)
        return -1 - static_cast<std::int64_t>(c - kOddBase);
    // Safe to dereference because codeText() always writes the canonical shape.
    return *keyOf(codeText(c));
}

std::string LabelColumn::text(std::size_t i) const
{
    const std::uint32_t c = codes_[i];
    if (c < kOddBase)
        return codeText(c);
    return odd_[c - kOddBase];
}

std::optional<std::int64_t> LabelColumn::seconds(std::size_t i) const
{
    const std::uint32_t c = codes_[i];
    if (c < kOddBase)
        return kEpoch1970 + c;
    // A side-list text may still be a date, such as one before 1970 or "2024-3-5 8:00:00", so it
    // is parsed on each call.
    return parseDateTime(odd_[c - kOddBase]);
}

std::size_t LabelColumn::memoryBytes() const
{
    std::size_t n = codes_.capacity() * sizeof(std::uint32_t) + odd_.capacity() * sizeof(std::string);
    for (const std::string& s : odd_)
        n += s.capacity() > 15 ? s.capacity() : 0;
    return n;
}

// --- SampleColumns --------------------------------------------------------------------

void SampleColumns::clear()
{
    label.clear();
    SampleValues().swap(sv);
    SampleValues().swap(pv);
    SampleValues().swap(mv);
    first.clear();
    last.clear();
}

std::size_t SampleColumns::memoryBytes() const
{
    return label.memoryBytes() + (sv.capacity() + pv.capacity() + mv.capacity()) * sizeof(double);
}

}  // namespace zq
