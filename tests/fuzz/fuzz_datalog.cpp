// The data log reader under arbitrary file contents, read by one worker and
// by several: no crash, both readings agree in every label and in every value
// of every column, every sample has its three values, hidden values are only
// ever the hidden mark, and the first and last labels are the smallest and
// largest label texts.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "DataLogReader.h"

namespace {

// The same value down to its bits (0 and -0 differ).
bool same(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const zq::SampleColumns one = zq::parseDataLog(bytes, 1);
    const zq::SampleColumns many = zq::parseDataLog(bytes, 3);
    if (one.size() != many.size() || one.sv.size() != one.size() || one.pv.size() != one.size() ||
        one.mv.size() != one.size() || many.sv.size() != many.size() || many.pv.size() != many.size() ||
        many.mv.size() != many.size() || one.first != many.first || one.last != many.last)
        std::abort();
    std::string lo, hi;
    for (std::size_t i = 0; i < one.size(); ++i) {
        const std::string t = one.label.text(i);
        if (t != many.label.text(i) || !same(one.sv[i], many.sv[i]) || !same(one.pv[i], many.pv[i]) ||
            !same(one.mv[i], many.mv[i]))
            std::abort();
        for (double v : {one.sv[i], one.pv[i], one.mv[i]})
            if (!std::isfinite(v))
                std::abort();
        if (i == 0 || t < lo)
            lo = t;
        if (i == 0 || t > hi)
            hi = t;
    }
    if (lo != one.first || hi != one.last)
        std::abort();
    return 0;
}
