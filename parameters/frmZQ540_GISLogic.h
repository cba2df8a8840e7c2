// The inner signal group's rules without widgets.
#pragma once

#include <string>

namespace zq {

// Register of the on/off box, the high box and the low box of inner signal
// n (1..5).
constexpr int IsOnOffReg(int n) { return 198 + 3 * n; }
constexpr int IsHighReg(int n) { return 199 + 3 * n; }
constexpr int IsLowReg(int n) { return 200 + 3 * n; }

// The high and low boxes of a signal are enabled when its on/off box reads
// exactly "ON".
constexpr bool IsLimitsEnabled(const std::string& onOffText) { return onOffText == "ON"; }

}  // namespace zq
