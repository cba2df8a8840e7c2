// Number rules under a German environment: "," is the decimal separator of
// both the C library and Qt's system locale while these tests run.
#include "Numbers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <ostream>

#include <QLocale>

#include "GermanLocale.h"

namespace {

// Set before main, before anything asks Qt for the system locale; then taken
// into the C library as Qt does when an application object is created.
const bool kGermanEnvironment = [] {
    zq::test::useGermanLocale();
    return true;
}();

// Asks the C library itself, because a machine without a usable German locale leaves the point in
// place there even when Qt already uses the comma.
bool cLocaleIsGerman() { return std::strcmp(std::localeconv()->decimal_point, ",") == 0; }

// Guards the rest of the tests here: without the comma in force they could pass without showing
// that the number functions ignore it. Qt's side has to hold, while the C library's side is
// skipped when no German locale can be built.
TEST(NumberLocale, EnvironmentReallyUsesComma) {
    ASSERT_TRUE(kGermanEnvironment);
    EXPECT_EQ(QLocale::system().decimalPoint(), QStringLiteral(","));
    if (!cLocaleIsGerman()) GTEST_SKIP() << "no German C locale could be built";
    // The C library would now read "1,5" as 1.5 and write 1.5 as "1,5".
    EXPECT_EQ(std::strtod("1,5", nullptr), 1.5);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.1f", 1.5);
    EXPECT_STREQ(buf, "1,5");
}

// Two kinds of text are told apart. readNumber, formatNumber and formatFixed keep to the point, so
// "1,5" stops at the comma and reads 1. formatLocale takes the system's comma and fills up to the
// places asked for, so 1.5 at 2 places is "1,50".
TEST(NumberLocale, ReadBackTextsIgnoreLocaleButPeopleTextsFollowIt) {
    EXPECT_EQ(zq::readNumber("1.5"), 1.5);
    EXPECT_EQ(zq::readNumber("1,5"), 1.0);
    EXPECT_EQ(zq::formatNumber(1.5), "1.5");
    EXPECT_EQ(zq::formatFixed(-2.25, 2), "-2.25");
    EXPECT_EQ(zq::formatLocale(1.5, 2), QStringLiteral("1,50"));
    EXPECT_EQ(zq::formatLocale(-1234.5, 1), QStringLiteral("-1234,5"));  // no group separator
}

TEST(NumberLocale, QtDefaultLocaleDoesNotReachNumberTexts) {
    // A default-constructed QLocale takes on the current default, so this keeps the old one for
    // the last line to put back. The default is shared by the whole process and would otherwise
    // reach the tests that run later.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(QLocale().toString(0.5), QStringLiteral("0,5"));  // what a careless writer gets
    EXPECT_EQ(zq::formatNumber(0.5), "0.5");
    EXPECT_EQ(zq::formatFixed(0.5, 3), "0.500");
    EXPECT_EQ(zq::readNumber(QStringLiteral("0.5")), 0.5);
    EXPECT_EQ(zq::scaleDecimal("0.5", 1), 5);
    QLocale::setDefault(before);
}

// A text and the number its leading part stands for. The comparison is exact, so the reader has to
// arrive at the very double the compiler makes of the literal.
struct ReadCase {
    const char* text;
    double value;
};

// googletest finds this overload through the argument's namespace and uses it in place of a dump
// of the struct's bytes when a case fails.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class ReadNumber : public testing::TestWithParam<ReadCase> {};

// Reads each text twice, as plain UTF-8 bytes and as a QString, since both forms must give the
// same number.
TEST_P(ReadNumber, LeadingDecimalNumber) {
    const auto& c = GetParam();
    EXPECT_EQ(zq::readNumber(c.text), c.value) << '"' << c.text << '"';
    EXPECT_EQ(zq::readNumber(QString::fromUtf8(c.text)), c.value) << '"' << c.text << '"';
}

// Reading stops at the first character that does not fit: "1.2.3" gives 1.2, and "3E+x" gives 3
// because an exponent without digits is dropped. Blanks are passed over even inside a number, so "
// 1 234.5 " is 1234.5 and "- 5" is -5. Full-width digits do not count as digits and read 0, and so
// does "1e-400", which is too small for a double.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadNumber,
    testing::Values(ReadCase{"", 0}, ReadCase{"abc", 0}, ReadCase{"-", 0}, ReadCase{".", 0},
                    ReadCase{"12", 12}, ReadCase{"12abc", 12}, ReadCase{"1,5", 1},
                    ReadCase{"26.1", 26.1}, ReadCase{"-0.5", -0.5}, ReadCase{"+7", 7},
                    ReadCase{".5", 0.5}, ReadCase{"-.25", -0.25}, ReadCase{"5.", 5},
                    ReadCase{"1.2.3", 1.2}, ReadCase{"  42", 42}, ReadCase{"\t3", 3},
                    ReadCase{" 1 234.5 ", 1234.5}, ReadCase{"- 5", -5}, ReadCase{" 2 ", 2},
                    ReadCase{"1E3", 1000}, ReadCase{"1e-3", 0.001}, ReadCase{"2.5E+2x", 250},
                    ReadCase{"1e", 1}, ReadCase{"1e+", 1}, ReadCase{"3E+x", 3},
                    ReadCase{"1E+308", 1e308}, ReadCase{"0.1", 0.1}, ReadCase{"007", 7},
                    ReadCase{"1e-400", 0}, ReadCase{"--5", 0}, ReadCase{"１２", 0},
                    ReadCase{"12\xEC\x98\xA8", 12}));

// Whether a text holds a number at all, by the reader's own grammar: a text
// without one still reads 0, but a box that writes a meter refuses it.
TEST(HasLeadingNumber, SameGrammarAsTheReader) {
    struct Case {
        const char* text;
        bool number;
    };
    // What decides is a digit before any exponent: "-.5" and "5." have one, "+." and "e5" do not.
    // "0" and "-0" count as numbers although they read the same 0 as a text without one, which is
    // why the reader's result alone cannot answer the question.
    const Case cases[] = {
        {"", false},      {"  ", false},    {"\t", false},      {"abc", false},  {"-", false},
        {".", false},     {"+.", false},    {"-.", false},      {"- .", false},  {"e5", false},
        {"E", false},     {"--5", false},   {"+-1", false},     {"\xD9\xA1\xD9\xA2", false},  // Arabic-Indic 12
        {"１２", false},   {"x12", false},   {",5", false},
        {"0", true},      {"-0", true},     {"0.0", true},      {"12", true},    {" 12", true},
        {"12abc", true},  {"1e2", true},    {"1e", true},       {"-.5", true},   {"5.", true},
        {"+7", true},     {"- 5", true},    {"1,5", true},      {"1 234", true}, {"12\xD9\xA1", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zq::hasLeadingNumber(c.text), c.number) << '"' << c.text << '"';
        // The reader is unchanged: a text without a number still reads 0.
        if (!c.number) {
            EXPECT_EQ(zq::readNumber(c.text), 0.0) << '"' << c.text << '"';
        }
    }
    EXPECT_EQ(zq::readNumber("1e2"), 100.0);
    EXPECT_EQ(zq::noNumberText("TSV"), "TSV: enter a number.");
}

// A magnitude beyond the range is held at the largest finite double with its sign and does not
// become infinity, whether the exponent or a run of 500 digits makes it so large. A zero in front
// of a huge exponent is no overflow and stays 0.
TEST(ReadNumberLimits, HugeMagnitudesHoldToLargestDouble) {
    const double big = std::numeric_limits<double>::max();
    EXPECT_EQ(zq::readNumber("1e309"), big);
    // The exponent does not fit in 32 bits, so it must not wrap round while its digits are
    // gathered.
    EXPECT_EQ(zq::readNumber("-9e99999999999"), -big);
    EXPECT_EQ(zq::readNumber(std::string(500, '9')), big);
    EXPECT_EQ(zq::readNumber("0e999999"), 0.0);
}

struct RoundCase {
    double v;
    std::int64_t r;
};

void PrintTo(const RoundCase& c, std::ostream* os) { *os << c.v; }

class RoundHalfEven : public testing::TestWithParam<RoundCase> {};

TEST_P(RoundHalfEven, NearestHalvesToEven) {
    EXPECT_EQ(zq::roundHalfEven(GetParam().v), GetParam().r) << GetParam().v;
}

// An exact half goes to the even neighbour: 0.5 gives 0, 1.5 and 2.5 both give 2.
// 0.49999999999999994 is the largest double below a half; adding 0.5 and cutting off the fraction
// would wrongly make it 1. 4503599627370495.5 is the largest double that still has a fraction.
// Values past the 64-bit range, infinity included, are held at the nearer end, and NaN gives 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, RoundHalfEven,
    testing::Values(RoundCase{0.5, 0}, RoundCase{1.5, 2}, RoundCase{2.5, 2}, RoundCase{3.5, 4},
                    RoundCase{-0.5, 0}, RoundCase{-1.5, -2}, RoundCase{-2.5, -2},
                    RoundCase{2.4999999, 2}, RoundCase{2.5000001, 3}, RoundCase{-2.6, -3},
                    RoundCase{0.49999999999999994, 0}, RoundCase{-0.0, 0}, RoundCase{7, 7},
                    RoundCase{4503599627370495.5, 4503599627370496},
                    RoundCase{1e30, std::numeric_limits<std::int64_t>::max()},
                    RoundCase{-1e30, std::numeric_limits<std::int64_t>::min()},
                    RoundCase{std::numeric_limits<double>::quiet_NaN(), 0},
                    RoundCase{std::numeric_limits<double>::infinity(),
                              std::numeric_limits<std::int64_t>::max()}));

// The text serves both as the expected output and as the input of the read-back, so it has to be
// in the form formatNumber itself writes.
struct FormatCase {
    double v;
    const char* text;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.text; }

class FormatNumber : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatNumber, FixedNotationFifteenDigits) {
    const auto& c = GetParam();
    EXPECT_EQ(zq::formatNumber(c.v), c.text);
    // Every text written for reading back reads back as the 15-digit value.
    EXPECT_EQ(zq::formatNumber(zq::readNumber(c.text)), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormatNumber,
    testing::Values(FormatCase{0, "0"}, FormatCase{-0.0, "0"}, FormatCase{1e-3, "0.001"},
                    FormatCase{1.5, "1.5"}, FormatCase{-26.1, "-26.1"}, FormatCase{100, "100"},
                    FormatCase{1e20, "100000000000000000000"},
                    FormatCase{-1.5e17, "-150000000000000000"},
                    FormatCase{1e-7, "0.0000001"}, FormatCase{0.1 + 0.2, "0.3"},
                    FormatCase{1.0 / 3.0, "0.333333333333333"},
                    FormatCase{2.0 / 3.0, "0.666666666666667"},
                    FormatCase{123456789012345678.0, "123456789012346000"},
                    FormatCase{0.9999999999999999, "1"},
                    FormatCase{-1e-20, "-0.00000000000000000001"},
                    FormatCase{32767, "32767"}, FormatCase{-3276.8, "-3276.8"}));

// NaN and infinity have no fixed notation and give "0". 1e308 is a 1 with 308 zeros, hence 309
// characters, and the smallest positive double, 5e-324, has to do without an exponent as well.
TEST(FormatNumberLimits, NonFiniteValuesGiveZeroAndNoExponentEver) {
    EXPECT_EQ(zq::formatNumber(std::numeric_limits<double>::quiet_NaN()), "0");
    EXPECT_EQ(zq::formatNumber(std::numeric_limits<double>::infinity()), "0");
    const std::string big = zq::formatNumber(1e308);
    EXPECT_EQ(big.size(), 309u);
    EXPECT_EQ(big.find_first_of("eE"), std::string::npos);
    EXPECT_EQ(zq::formatNumber(5e-324).find_first_of("eE"), std::string::npos);
}

struct FixedCase {
    double v;
    int decimals;
    const char* text;
};

void PrintTo(const FixedCase& c, std::ostream* os) { *os << c.text; }

class FormatFixed : public testing::TestWithParam<FixedCase> {};

TEST_P(FormatFixed, ExactPlacesHalfEvenOnDecimalValue) {
    const auto& c = GetParam();
    EXPECT_EQ(zq::formatFixed(c.v, c.decimals), c.text) << c.v << " @" << c.decimals;
}

// Halves are judged on the decimal value: the double nearest to 2.675 lies slightly below it, yet
// two places give 2.68, since the tie goes to the even digit. In the same way 0.125 gives 0.12 and
// 0.375 gives 0.38. A result of zero carries no minus sign, so -0.001 becomes "0.00". Places below
// 0 count as 0, and 40 places are held to 15.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatFixed,
    testing::Values(FixedCase{26.1, 1, "26.1"}, FixedCase{26.1, 3, "26.100"},
                    FixedCase{2.5, 0, "2"}, FixedCase{3.5, 0, "4"}, FixedCase{-2.5, 0, "-2"},
                    FixedCase{0.125, 2, "0.12"}, FixedCase{0.375, 2, "0.38"},
                    FixedCase{0.575, 2, "0.58"}, FixedCase{2.675, 2, "2.68"},
                    FixedCase{-0.001, 2, "0.00"}, FixedCase{0.0, 2, "0.00"},
                    FixedCase{99.95, 1, "100.0"}, FixedCase{1e20, 1, "100000000000000000000.0"},
                    FixedCase{1.5, -3, "2"}, FixedCase{0.1, 40, "0.100000000000000"}));

// raw is empty where the scaled number does not fit a 64-bit integer, which keeps that case apart
// from a text that simply reads as 0.
struct ScaleCase {
    const char* text;
    int dp;
    std::optional<std::int64_t> raw;
};

void PrintTo(const ScaleCase& c, std::ostream* os) { *os << '"' << c.text << "\" dp " << c.dp; }

class ScaleDecimal : public testing::TestWithParam<ScaleCase> {};

// The point moves dp places to the right and the rest is rounded half to even: "0.575" at 2 is
// 57.5 and gives 58, "0.565" at 2 is 56.5 and gives 56. "1.23450001" at 3 lies just above the half
// and goes up to 1235. A negative dp moves the point left, so "125" at -1 is 12.5 and gives 12.
TEST_P(ScaleDecimal, ExactOnDigits) {
    const auto& c = GetParam();
    EXPECT_EQ(zq::scaleDecimal(c.text, c.dp), c.raw) << '"' << c.text << "\" @" << c.dp;
}

// Both ends of the 64-bit range must come out exactly, which a detour through a double could not
// do at the upper end. Rounding can also cause the overflow: "922337203685477580.75" at 1 is
// 9223372036854775807.5, whose even neighbour is one past the maximum, so there is no value. Huge
// exponents do no harm when the result is 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScaleDecimal,
    testing::Values(
        ScaleCase{"0.575", 2, 58}, ScaleCase{"0.565", 2, 56}, ScaleCase{"25.25", 1, 252},
        ScaleCase{"25.35", 1, 254}, ScaleCase{"25.5", 1, 255}, ScaleCase{"25.5", 0, 26},
        ScaleCase{"24.5", 0, 24}, ScaleCase{"-0.575", 2, -58}, ScaleCase{"-25.25", 1, -252},
        ScaleCase{"-2.5", 0, -2}, ScaleCase{"1.2346", 3, 1235}, ScaleCase{"1.23450001", 3, 1235},
        ScaleCase{"100", 1, 1000}, ScaleCase{"1E2", 1, 1000}, ScaleCase{"", 2, 0},
        ScaleCase{"abc", 2, 0}, ScaleCase{"1,5", 1, 10}, ScaleCase{" 1 2.3", 1, 123},
        ScaleCase{"0.0049", 2, 0}, ScaleCase{"-0.004", 2, 0}, ScaleCase{"125", -1, 12},
        ScaleCase{"9223372036854775807", 0, std::numeric_limits<std::int64_t>::max()},
        ScaleCase{"-9223372036854775808", 0, std::numeric_limits<std::int64_t>::min()},
        ScaleCase{"9223372036854775808", 0, std::nullopt},
        ScaleCase{"922337203685477580.75", 1, std::nullopt},
        ScaleCase{"1e30", 0, std::nullopt}, ScaleCase{"1", 400, std::nullopt},
        ScaleCase{"1e-999999999999", 2, 0}, ScaleCase{"0e999999999", 2, 0}));

}  // namespace

namespace {

// Unlike ScaleCase, the result is a text, so a fraction left over after the shift can be kept.
struct ScaleTextCase {
    const char* text;
    int dp;
    const char* scaled;
};

void PrintTo(const ScaleTextCase& c, std::ostream* os) { *os << '"' << c.text << "\" dp " << c.dp; }

class ScaleDecimalText : public testing::TestWithParam<ScaleTextCase> {};

// Stored values keep their fraction; the shift happens on the decimal digits.
TEST_P(ScaleDecimalText, ShiftsTheDecimalPoint) {
    const auto& c = GetParam();
    EXPECT_EQ(zq::scaleDecimalText(c.text, c.dp), c.scaled);
}

// "25.55" at 1 stays "255.5", where scaleDecimal would have to round to an integer. A fraction
// that is used up takes the point with it, so "25.5" at 1 is "255". An exponent is worked out
// first, "1e3" at 1 giving "10000". A text without a number gives "0", and "-0" loses its sign.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScaleDecimalText,
    testing::Values(ScaleTextCase{"25.55", 1, "255.5"}, ScaleTextCase{"0.575", 2, "57.5"},
                    ScaleTextCase{"25.5", 1, "255"}, ScaleTextCase{"25.5", 0, "25.5"},
                    ScaleTextCase{"12.34", 1, "123.4"}, ScaleTextCase{"-1.5", 1, "-15"},
                    ScaleTextCase{"0.001", 2, "0.1"}, ScaleTextCase{"2", 3, "2000"},
                    ScaleTextCase{"", 2, "0"}, ScaleTextCase{"abc", 1, "0"},
                    ScaleTextCase{"-0", 1, "0"}, ScaleTextCase{"1.1", 1, "11"},
                    ScaleTextCase{"1e3", 1, "10000"}));

}  // namespace
