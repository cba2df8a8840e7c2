/*
 * Holds the output type list and the table that says which boxes each type enables. Both functions
 * are plain lookups without state, one driven by the meter's SYSDATA text and the other by the
 * text of the output type box.
 */
#include "frmZQ540_GOutputLogic.h"

#include "Numbers.h"

namespace zq {

const std::array<const char*, 13> kOutputTypes = {
    "ON/OFF", "SSR", "SCR", "RLY", "SSR/SSR", "SCR/SSR", "RLY/SSR",
    "SSR/SCR", "SCR/SCR", "RLY/SCR", "SSR/RLY", "SCR/RLY", "RLY/RLY",
};

std::vector<std::string> OutputTypesOffered(const std::string& sysdataText) {
    // The four single outputs must stay at the front of kOutputTypes, since the shorter list is
    // simply its first four entries.
    const std::size_t n = readNumber(sysdataText) > 0 ? kOutputTypes.size() : 4;
    return {kOutputTypes.begin(), kOutputTypes.begin() + static_cast<std::ptrdiff_t>(n)};
}

namespace {

// The flags fill OutputEnables by position, so a change in its member order must be repeated in
// each row.
struct EnableRow {
    const char* text;
    OutputEnables on;
};

// O.ACT, HCT, CCT, HYS, CEO, OL-H, OL-L
constexpr EnableRow kEnableTable[] = {
    {"ON/OFF", {true, false, false, true, false, false, false}},
    {"SSR", {true, true, false, false, false, true, true}},
    {"RLY", {true, true, false, false, false, true, true}},
    {"SCR", {true, false, false, false, false, true, true}},
    {"SCR/SCR", {false, false, false, true, true, true, true}},
    {"SSR/SCR", {false, true, false, true, true, true, true}},
    {"RLY/SCR", {false, true, false, true, true, true, true}},
    {"SCR/SSR", {false, false, true, true, true, true, true}},
    {"SCR/RLY", {false, false, true, true, true, true, true}},
    {"SSR/SSR", {false, true, true, true, true, true, true}},
    {"RLY/SSR", {false, true, true, true, true, true, true}},
    {"SSR/RLY", {false, true, true, true, true, true, true}},
    {"RLY/RLY", {false, true, true, true, true, true, true}},
};

}  // namespace

// Matches the whole text: "SSR/SCR" enables HCT but not CCT, while "SCR/SSR" does the reverse.
std::optional<OutputEnables> OutputEnablesFor(const std::string& outText) {
    for (const auto& r : kEnableTable)
        if (outText == r.text) return r.on;
    return std::nullopt;
}

}  // namespace zq
