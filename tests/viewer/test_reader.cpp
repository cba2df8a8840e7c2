// The data log reader: the fixture table of line shapes, hidden values,
// order, first/last label, and the agreement of the direct path for the
// canonical line with the general number rule. Runs under a "," locale.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "DataLogReader.h"
#include "GermanLocale.h"
#include "Numbers.h"

using namespace zq;

namespace {

// One sample in row form. The reader returns parallel columns, and a row lets the fixture table
// state each expected sample in one place.
struct Row {
    std::string label;
    double sv, pv, mv;
};

// Walks the parallel columns by index, so row i takes entry i of the label and of all three value
// columns, and the order of the samples is kept.
std::vector<Row> rows(const SampleColumns& c)
{
    std::vector<Row> out;
    for (std::size_t i = 0; i < c.size(); ++i)
        out.push_back({c.label.text(i), c.sv[i], c.pv[i], c.mv[i]});
    return out;
}

// The locale is set once, before the suite's first test, so the parses here run where the decimal
// sign is a comma. A number rule that followed the locale would stop at the point in "25.5" and
// give 25.
class ReaderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zq::test::useGermanLocale(); }
};

struct Case {
    const char* name;
    std::string bytes;
    std::vector<Row> expect;
};

}  // namespace

TEST_F(ReaderTest, FixtureTable)
{
    // The marker the reader stores for a value that must not be shown. In the table 1E+308, 1E+400
    // and -1E+400 all turn into it, while -1E+308 and 1E+307 stay ordinary values.
    const double H = kHiddenSample;
    // A line counts as a sample when it has exactly five tab-separated fields, whatever they hold.
    // That is why the header line yields a row "Date Time" with three zeros, while a sixth empty
    // field after a trailing tab drops the line. Within a number, blanks are passed over ("2 5"
    // reads 25) and reading stops at the first character that does not fit ("25,5" reads 25).
    const std::vector<Case> cases = {
        {"canonical CR LF", "2024-03-05\t13:04:00\t25.5\t26.1\t40.0\r\n",
         {{"2024-03-05 13:04:00", 25.5, 26.1, 40}}},
        {"LF only", "2024-03-05\t13:04:00\t25.5\t26.1\t40\n", {{"2024-03-05 13:04:00", 25.5, 26.1, 40}}},
        {"no final line end", "2024-03-05\t13:04:00\t-3.25\t0.001\t100",
         {{"2024-03-05 13:04:00", -3.25, 0.001, 100}}},
        {"lone CR line ends", "2024-03-05\t13:04:00\t1\t2\t3\r2024-03-05\t13:04:03\t4\t5\t6\r",
         {{"2024-03-05 13:04:00", 1, 2, 3}, {"2024-03-05 13:04:03", 4, 5, 6}}},
        {"four fields skipped", "2024-03-05\t13:04:00\t1\t2\r\n", {}},
        {"six fields (trailing tab) skipped", "2024-03-05\t13:04:00\t1\t2\t3\t\r\n", {}},
        {"blank and header lines skipped",
         "\r\nDate\tTime\tSV\tPV\tMV\r\n\r\n2024-03-05\t13:04:00\t1\t2\t3\r\n",
         {{"Date Time", 0, 0, 0}, {"2024-03-05 13:04:00", 1, 2, 3}}},
        {"leading blanks dropped from the label",
         "  2024-03-05\t   13:04:00\t 1.5\t2 5\t3\r\n", {{"2024-03-05 13:04:00", 1.5, 25, 3}}},
        {"decimal comma reads the whole number", "2024-03-05\t13:04:00\t25,5\t-1,9\t0,5\r\n",
         {{"2024-03-05 13:04:00", 25, -1, 0}}},
        {"no number reads 0", "2024-03-05\t13:04:00\t\tabc\t-\r\n", {{"2024-03-05 13:04:00", 0, 0, 0}}},
        {"1E+308 and overflow hidden", "2024-03-05\t13:04:00\t1E+308\t1E+400\t-1E+400\r\n",
         {{"2024-03-05 13:04:00", H, H, H}}},
        {"-1E+308 and 1E+307 are values", "2024-03-05\t13:04:00\t-1E+308\t1E+307\t1e2\r\n",
         {{"2024-03-05 13:04:00", -1e308, 1e307, 100}}},
        {"odd label kept as text", "2024-3-5\t8:00:00\t1\t2\t3\r\n", {{"2024-3-5 8:00:00", 1, 2, 3}}},
        {"exponent and long numbers take the general rule",
         "2024-03-05\t13:04:00\t1.5e1\t0.1234567890123456789\t12345678901234567890\r\n",
         {{"2024-03-05 13:04:00", 15, 0.1234567890123456789, 12345678901234567890.0}}},
    };
    for (const Case& c : cases) {
        // Adds the case's name to any failure below, which would otherwise show only the loop's
        // line.
        SCOPED_TRACE(c.name);
        const SampleColumns got = parseDataLog(c.bytes);
        const std::vector<Row> r = rows(got);
        // Must be fatal, because the loop indexes both vectors by the size of one of them.
        ASSERT_EQ(r.size(), c.expect.size());
        for (std::size_t i = 0; i < r.size(); ++i) {
            EXPECT_EQ(r[i].label, c.expect[i].label);
            // Exact comparison without a tolerance: the reader has to round a long decimal to the
            // same double as the compiler does for the literal in the table.
            EXPECT_EQ(r[i].sv, c.expect[i].sv);
            EXPECT_EQ(r[i].pv, c.expect[i].pv);
            EXPECT_EQ(r[i].mv, c.expect[i].mv);
        }
    }
}

// The samples stay in file order, while first and last are found over all labels. Here the first
// is the fourth line, since 08:00:00 sorts before 23:59:59 on the same date, and the last is the
// third line.
TEST_F(ReaderTest, UnsortedFileKeepsOrderAndFindsFirstAndLastByText)
{
    const SampleColumns c = parseDataLog(
        "2024-03-06\t00:00:00\t1\t1\t1\r\n"
        "2024-03-05\t23:59:59\t2\t2\t2\r\n"
        "2024-03-07\t12:00:00\t3\t3\t3\r\n"
        "2024-03-05\t08:00:00\t4\t4\t4\r\n");
    ASSERT_EQ(c.size(), 4u);
    EXPECT_EQ(c.sv[0], 1);
    EXPECT_EQ(c.sv[3], 4);
    EXPECT_EQ(c.first, "2024-03-05 08:00:00");
    EXPECT_EQ(c.last, "2024-03-07 12:00:00");
}

TEST_F(ReaderTest, FirstAndLastCompareOddLabelsAsText)
{
    // "2024-3-5 ..." sorts after "2024-03-..." in text order ('3' > '0').
    const SampleColumns c = parseDataLog(
        "2024-03-09\t10:00:00\t1\t1\t1\r\n"
        "2024-3-5\t10:00:00\t2\t2\t2\r\n"
        " 1999-12-31\t23:00:00\t3\t3\t3\r\n");
    // The third line starts with a blank; the label is compared and reported without it.
    EXPECT_EQ(c.first, "1999-12-31 23:00:00");
    EXPECT_EQ(c.last, "2024-3-5 10:00:00");
}

TEST_F(ReaderTest, EmptyAndMissingFilesYieldNoSamples)
{
    EXPECT_EQ(parseDataLog("").size(), 0u);
    // One field and no tab, so the line is too short to be a sample.
    EXPECT_EQ(parseDataLog("header only\r\n").size(), 0u);
    // A file that cannot be opened gives the same result as an empty one: no samples and empty
    // first and last labels.
    const SampleColumns none = readDataLog("/nonexistent/folder/x.DAT");
    EXPECT_EQ(none.size(), 0u);
    EXPECT_TRUE(none.first.empty());
    EXPECT_TRUE(none.last.empty());
}

// The direct path for the canonical line gives exactly what the general
// number rule gives, for many random plain numbers.
TEST_F(ReaderTest, DirectPathAgreesWithTheGeneralRule)
{
    // The fixed seed repeats the same numbers on every run, so a failure can be reproduced.
    std::mt19937_64 rng(42);
    std::string bytes;
    std::vector<std::string> texts;
    for (int i = 0; i < 20000; ++i) {
        // One to nine integer digits and zero to eight decimals, so at most 17 digits. Leading
        // zeros such as "007" and a negative zero can occur.
        const int intDigits = 1 + static_cast<int>(rng() % 9);
        const int fracDigits = static_cast<int>(rng() % 9);
        std::string t = (rng() % 3 == 0) ? "-" : "";
        for (int k = 0; k < intDigits; ++k)
            t += static_cast<char>('0' + rng() % 10);
        // Without decimals the point is left out too, so plain integers are covered.
        if (fracDigits) {
            t += '.';
            for (int k = 0; k < fracDigits; ++k)
                t += static_cast<char>('0' + rng() % 10);
        }
        texts.push_back(t);
        bytes += "2024-01-01\t00:00:00\t" + t + "\t" + t + "\t" + t + "\r\n";
    }
    const SampleColumns c = parseDataLog(bytes);
    ASSERT_EQ(c.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // Row i belongs to texts[i] only because no line was skipped, which the size check above
        // has made sure of.
        const double want = readNumber(texts[i]);
        ASSERT_EQ(c.sv[i], want) << texts[i];
        ASSERT_EQ(c.mv[i], want) << texts[i];
    }
}

// A file read in blocks gives what the bytes give in one piece, also when
// lines straddle the block boundaries.
TEST_F(ReaderTest, FileReadInBlocksMatchesBytes)
{
    const auto path = std::filesystem::temp_directory_path() / "zq_viewer_reader_blocks.DAT";
    std::string bytes;
    for (int i = 0; i < 400000; ++i) {
        char line[96];
        // For i = 12345 this gives 2024-10-26, 09:45:15, 12345.5, -12345 and 1.5. The lines grow
        // longer with i, so block boundaries fall at changing places within them. Every thousandth
        // line ends in "x", which is no number.
        std::snprintf(line, sizeof line, "2024-%02d-%02d\t%02d:%02d:%02d\t%d.%d\t%d\t%s\r\n", 1 + i % 12,
                      1 + i % 28, i % 24, i % 60, (i * 7) % 60, i, i % 10, -i, i % 1000 == 0 ? "x" : "1.5");
        bytes += line;
        // Eight of these two-field lines are mixed in, after i = 7, 50007 and so on. They must be
        // dropped on both paths, which leaves 400000 samples.
        if (i % 50000 == 7)
            bytes += "odd\tline\r\n";
    }
    {
        // Binary mode keeps the CR LF pairs as they are. The inner scope closes the file, so all
        // bytes are written before it is read back.
        std::ofstream f(path, std::ios::binary);
        f << bytes;
    }
    const SampleColumns a = readDataLog(path.string());
    const SampleColumns b = parseDataLog(bytes);
    // Removed before the checks, because a failing ASSERT returns from the test at once.
    std::filesystem::remove(path);
    // The fixed count is needed besides the comparison, since both paths could lose the same lines
    // and still agree.
    ASSERT_EQ(a.size(), 400000u);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a.label.key(i), b.label.key(i));
        ASSERT_EQ(a.pv[i], b.pv[i]);
        ASSERT_EQ(a.mv[i], b.mv[i]);
    }
    EXPECT_EQ(a.first, b.first);
    EXPECT_EQ(a.last, b.last);
}
