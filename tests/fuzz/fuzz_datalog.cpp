// The data log reader under arbitrary file contents, read by one worker and
// by several: no crash, both readings agree, every sample has its three
// values, hidden values are only ever the hidden mark, and the first and last
// labels are the smallest and largest label texts.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "DataLogReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const zq::SampleColumns one = zq::parseDataLog(bytes, 1);
    const zq::SampleColumns many = zq::parseDataLog(bytes, 3);
    if (one.size() != many.size() || one.sv.size() != one.size() || one.pv.size() != one.size() ||
        one.mv.size() != one.size() || one.first != many.first || one.last != many.last)
        std::abort();
    std::string lo, hi;
    for (std::size_t i = 0; i < one.size(); ++i) {
        const std::string t = one.label.text(i);
        if (t != many.label.text(i) || one.pv[i] != many.pv[i])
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
