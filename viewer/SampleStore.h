// The viewer's sample store: the samples of one data log file kept in
// columns. A year of 3-second samples is 10 million lines, so nothing is held
// per sample but one 64-bit label key and three doubles; label texts are
// made when they are drawn, listed or exported.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zq {

// Memory of at least kLargeBytes straight from the system (throws
// std::bad_alloc when there is none), and its release.
inline constexpr std::size_t kLargeBytes = std::size_t(4) << 20;
void* allocateLarge(std::size_t bytes);
void freeLarge(void* p, std::size_t bytes) noexcept;

// An allocator whose resize() leaves new elements of a plain type
// uninitialised: the reader sizes the columns of 10 million samples and then
// writes every element, so zeroing them first would only cost time.
template <class T>
struct UninitAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UninitAllocator<U>;
    };
    UninitAllocator() = default;
    template <class U>
    UninitAllocator(const UninitAllocator<U>&) noexcept
    {
    }
    // Large columns come straight from the system in huge pages where it
    // offers them: ten million samples fault in a few hundred pages, not
    // seventy thousand.
    T* allocate(std::size_t n)
    {
        if (n * sizeof(T) < kLargeBytes)
            return std::allocator<T>::allocate(n);
        return static_cast<T*>(allocateLarge(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept
    {
        if (n * sizeof(T) < kLargeBytes)
            std::allocator<T>::deallocate(p, n);
        else
            freeLarge(p, n * sizeof(T));
    }
    template <class U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// One column of sample values.
using SampleValues = std::vector<double, UninitAllocator<double>>;

// A value of exactly 1E+108 is a hidden point (a gap in the chart, an empty
// cell in the data list).
inline constexpr double kHiddenSample = 1.0e108;

// Labels ("YYYY-MM-DD HH:MM:SS", the date and the time fields joined by one
// blank). A label of exactly that shape that is a real date and time from
// 1970 on is kept as one 32-bit number, its seconds from 1970-01-01 00:00:00
// on the calendar (no time zone), whose order is the labels' text order and
// which gives back the exact text. Any other label text is kept as text in a
// side list. Keys (key(), keyOf()) are the decimal number YYYYMMDDhhmmss of a
// canonical label, and negative (-1 - position in the side list) otherwise.
class LabelColumn {
public:
    // Codes from kOddBase on stand for side-list texts (kOddBase + position);
    // the codes below it are seconds from 1970 (up to the year 2097).
    static constexpr std::uint32_t kOddBase = 0xF0000000u;
    // Seconds from 0001-01-01 to 1970-01-01.
    static constexpr std::int64_t kEpoch1970 = 719162LL * 86400;

    std::size_t size() const { return codes_.size(); }
    void reserve(std::size_t n) { codes_.reserve(n); }
    void clear();
    void shrink();

    // Appends a label given as its text.
    void push(std::string_view label);
    // Appends a label of the canonical shape by its key.
    void pushKey(std::int64_t key);

    std::int64_t key(std::size_t i) const;
    bool isCanonical(std::size_t i) const { return codes_[i] < kOddBase; }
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
    // The code of a canonical label's key; nothing when it has none (no
    // real date, or before 1970 or after 2097).
    static std::optional<std::uint32_t> codeOfKey(std::int64_t key);
    // The text of a seconds code.
    static std::string codeText(std::uint32_t code);

    // For readers that fill the column in place: the codes as an array of
    // `n` (resize) and the side list of label texts.
    void resizeCodes(std::size_t n) { codes_.resize(n); }
    std::uint32_t* codeData() { return codes_.data(); }
    std::vector<std::string>& oddLabels() { return odd_; }

private:
    std::vector<std::uint32_t, UninitAllocator<std::uint32_t>> codes_;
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

// A column of loaded sample values, read-only and shared: the chart shows it
// where it lies instead of copying it.
class ValueColumn {
public:
    ValueColumn() : v_(std::make_shared<const SampleValues>()) {}
    explicit ValueColumn(SampleValues&& values) : v_(std::make_shared<const SampleValues>(std::move(values))) {}
    double operator[](std::size_t i) const { return (*v_)[i]; }
    std::size_t size() const { return v_->size(); }
    bool empty() const { return v_->empty(); }
    const double* data() const { return v_->data(); }
    // Keeps the values alive for whoever shows them.
    std::shared_ptr<const void> owner() const { return v_; }

private:
    std::shared_ptr<const SampleValues> v_;
};

// The samples of a file in file order.
struct SampleColumns {
    LabelColumn label;
    SampleValues sv, pv, mv;
    // The smallest and the largest label in text order; empty without samples.
    std::string first, last;

    std::size_t size() const { return label.size(); }
    void clear();
    std::size_t memoryBytes() const;
};

}  // namespace zq
