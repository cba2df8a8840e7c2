// Number rules shared by every program: reading a number from a text, making
// it whole, and writing it back. Independent of the process locale.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <QString>

namespace zq {

// The leading decimal number of a text: optional sign, digits with "." as the
// only decimal separator, optional exponent ("E"/"e", optional sign, digits).
// Blanks (spaces, tabs) before and anywhere inside the number are skipped, as
// the programs' plain number reader does: " 1 234.5" reads 1234.5.
// Reading stops at the first character that cannot continue the number.
// An empty or non-numeric text reads 0. "12abc" reads 12, "1,5" reads 1,
// "-.5" reads -0.5, "1e" reads 1. A magnitude beyond the double range reads as
// the largest finite double (with its sign); one below it reads 0.
double readNumber(std::string_view text);
double readNumber(const QString& text);
// Picks the text overload for string literals (a null pointer reads 0).
double readNumber(const char* text);

// Whether a text starts with a number by readNumber's grammar (optional
// blanks and sign, digits and/or one "." with at least one digit): "0", " 12",
// "12abc", "-.5" and "1e2" do; "", "  ", "abc", "-", ".", "+." and digits of
// other scripts do not. A box whose text writes a meter value refuses a text
// without one instead of writing it as 0.
bool hasLeadingNumber(std::string_view text);
// The message of that refusal, naming the field: "<field>: enter a number.".
std::string noNumberText(std::string_view field);

// Nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
// Values beyond the 64-bit range are held to it; NaN gives 0.
std::int64_t roundHalfEven(double v);

// Text for a number that is read back: "." separator, fixed notation (never an
// exponent), at most 15 significant digits, no trailing zeros, no "-0".
// NaN and infinities give "0".
std::string formatNumber(double v);
// The leading number of a typed text times 10^dp, as a text that is read back
// (formatNumber's rules), shifted on the decimal digits so that no binary
// rounding creeps in and no fraction is dropped: "25.55" at dp 1 is "255.5",
// "0.575" at dp 2 is "57.5", "abc" is "0".
std::string scaleDecimalText(std::string_view text, int dp);
// Fixed notation with exactly `decimals` places ("." separator), half-even on
// the decimal value (the number's 15-significant-digit text, so 0.575 at 2
// places gives "0.58" and 0.125 gives "0.12"); decimals is held to 0..15.
std::string formatFixed(double v, int decimals);
// Text for people only: formatFixed with the decimal separator of the system
// locale (QLocale::system(), not the application's default locale); no group
// separators.
QString formatLocale(double v, int decimals);

// Scales the leading decimal number of a typed text by 10^dp exactly, on its
// decimal digits (0.575 at dp 2 is 57.5, which rounds half-even to 58).
// Gives nothing when the result does not fit in 64 bits; a text without a
// number scales to 0.
std::optional<std::int64_t> scaleDecimal(std::string_view text, int dp);

}  // namespace zq
