// The output group's rules without widgets: the output types a meter offers
// and the boxes each output type enables.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace zq {

// The 13 output types in code order; a pair names heating first, cooling second.
extern const std::array<const char*, 13> kOutputTypes;

// The types offered: the four single outputs, and the pairs too when the
// meter's SYSDATA text, read as a number, is greater than 0.
std::vector<std::string> OutputTypesOffered(const std::string& sysdataText);

// Enabled state of the boxes the output type decides (HEO is never disabled).
struct OutputEnables {
    bool cmbOACT;
    bool txtHCT;
    bool txtCCT;
    bool txtHYS;
    bool txtCEO;
    bool txtOLH;
    bool txtOLL;
    bool operator==(const OutputEnables&) const = default;
};

// The enable table; nothing (leave every box as it is) for a text that is no
// output type.
std::optional<OutputEnables> OutputEnablesFor(const std::string& outText);

}  // namespace zq
