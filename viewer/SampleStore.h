// The viewer's sample store: the samples of one data log file kept in
// columns. A year of 3-second samples is 10 million lines, so nothing is held
// per sample but one 64-bit label key and three doubles; label texts are
// made when they are drawn, listed or exported.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zq {

// A value of exactly 1E+108 is a hidden point (a gap in the chart, an empty
// cell in the data list).
inline constexpr double kHiddenSample = 1.0e108;

// Labels ("YYYY-MM-DD HH:MM:SS", the date and the time fields joined by one
// blank). A label of exactly that shape (digits where the digits go) is kept
// as the key YYYYMMDDhhmmss, a decimal number whose order is the labels'
// text order. Any other label text is kept as text in a side list, and its
// key is negative (-1 - position in that list).
class LabelColumn {
public:
    std::size_t size() const { return keys_.size(); }
    void reserve(std::size_t n) { keys_.reserve(n); }
    void clear();
    void shrink();

    // Appends a label given as its text.
    void push(std::string_view label);
    // Appends a label of the canonical shape by its key.
    void pushKey(std::int64_t key) { keys_.push_back(key); }

    std::int64_t key(std::size_t i) const { return keys_[i]; }
    bool isCanonical(std::size_t i) const { return keys_[i] >= 0; }
    // The label text.
    std::string text(std::size_t i) const;
    std::string operator[](std::size_t i) const { return text(i); }
    // The label read as a date and time: seconds from 0001-01-01 00:00:00,
    // counted on the calendar (no time zone, no daylight saving). Nothing
    // when the label cannot be read as a date.
    std::optional<std::int64_t> seconds(std::size_t i) const;

    // Bytes held (for the benchmarks).
    std::size_t memoryBytes() const;

    // Key of a canonical label text; nothing for any other text.
    static std::optional<std::int64_t> keyOf(std::string_view label);
    // The text of a key ("YYYY-MM-DD HH:MM:SS").
    static std::string keyText(std::int64_t key);
    // Seconds of a key on the calendar; nothing when its fields are no date
    // (month 13, day 0, hour 24, ...).
    static std::optional<std::int64_t> keySeconds(std::int64_t key);

private:
    std::vector<std::int64_t> keys_;
    std::vector<std::string> odd_;
};

// Days from 0001-01-01 to y-m-d in the proleptic Gregorian calendar.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d);
// The days of a month: 31, 30 for April, June, September, November, 28 or 29
// (Gregorian leap years) for February; 0 for a month outside 1..12.
int daysInMonth(int year, int month);
// Weekday of a date, 0 = Sunday .. 6 = Saturday.
int weekday(int year, int month, int day);

// Reads a date and time text as the range dialog and the loaded labels give
// them: "YYYY-MM-DD HH:MM:SS" with fields of any width ("2024-3-5 8:00:00"),
// "/" or "." also separating the date, the time optional (midnight), the
// seconds optional. Seconds from 0001-01-01 on the calendar; nothing when
// the text is no valid date and time.
std::optional<std::int64_t> parseDateTime(std::string_view text);

// The samples of a file in file order.
struct SampleColumns {
    LabelColumn label;
    std::vector<double> sv, pv, mv;
    // The smallest and the largest label in text order; empty without samples.
    std::string first, last;

    std::size_t size() const { return label.size(); }
    void clear();
    std::size_t memoryBytes() const;
};

}  // namespace zq
