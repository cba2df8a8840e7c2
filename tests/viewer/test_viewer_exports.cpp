// The text and workbook exports as pure writers: exact bytes, the name rules,
// number texts, sheet splitting, and what a failed write leaves behind.
#include "ViewerExports.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "FileSizeLimit.h"
#include "GermanLocale.h"
#include "XlsxTestReader.h"

namespace fs = std::filesystem;
using zq::ExportRowVectors;

namespace {

// Each test gets its own fresh directory, so entries() can compare the complete list of files an
// export leaves behind, and a stray temporary shows up as an extra name.
class ExportTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the six X characters, so the template must be a
        // writable array and not a pointer to a literal.
        char tmpl[] = "/tmp/zq_exports_XXXXXX";
        // A fatal failure in SetUp makes gtest skip the test body, so no test builds paths from an
        // empty dir_.
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    // Binary mode keeps the CR LF pairs the golden comparisons depend on. A file that cannot be
    // opened reads as an empty string.
    static std::string bytes(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The temporary stream closes at the end of the statement, so the bytes are on file before the
    // exporter under test runs.
    static void put(const std::string& p, const std::string& b) { std::ofstream(p, std::ios::binary) << b; }
    // Directory iteration has no fixed order; sorting makes the result comparable with a literal
    // list.
    std::vector<std::string> entries() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir_)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    std::string dir_;
};

ExportRowVectors threeSamples() {
    ExportRowVectors rows;
    rows.add("2024-03-05 13:04:00", 26.1, 25.5, 40);
    rows.add("2024-03-05 13:04:03", 1e108, 25.5, 40.2);
    rows.add("2024-03-05 13:04:06", -3.25, 0, 100);
    return rows;
}

// An ending of .txt in any letter case is kept as typed. Any other ending is kept too and gets
// .TXT behind it, so report.csv becomes report.csv.TXT. A bare "TXT" has no dot and counts as a
// plain name.
TEST(ExportNames, TextRule) {
    struct Case {
        const char* chosen;
        const char* text;
    };
    const Case cases[] = {
        {"report", "report.TXT"},         {"report.txt", "report.txt"},
        {"report.TXT", "report.TXT"},     {"report.csv", "report.csv.TXT"},
        {"report.xls", "report.xls.TXT"}, {"/data/a.Txt", "/data/a.Txt"},
        {"report.xlsx", "report.xlsx.TXT"}, {"TXT", "TXT.TXT"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zq::TextExportName(QString::fromUtf8(c.chosen)).toStdString(), c.text) << c.chosen;
}

// The workbook is .xlsx content, and its name ends so.
TEST(ExportNames, WorkbookRule) {
    struct Case {
        const char* chosen;
        const char* workbook;
    };
    // An old .xls ending in any case is replaced, .xlsx in any case stays, and everything else
    // gets .xlsx appended. What counts is the end of the name: book.xls.bak and the folder in
    // /data/xls/book are not rewritten.
    const Case cases[] = {
        {"book", "book.xlsx"},
        {"book.XLS", "book.xlsx"},
        {"book.xls", "book.xlsx"},
        {"book.Xls", "book.xlsx"},
        {"book.xlsx", "book.xlsx"},
        {"book.XLSX", "book.XLSX"},
        {"a.b", "a.b.xlsx"},
        {"report.txt", "report.txt.xlsx"},
        {"book.xls.bak", "book.xls.bak.xlsx"},
        {"/data/xls/book", "/data/xls/book.xlsx"},
        {"xls", "xls.xlsx"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zq::WorkbookExportName(QString::fromUtf8(c.chosen)).toStdString(), c.workbook) << c.chosen;
}

TEST(ExportNumbers, GeneralText) {
    const double inf = std::numeric_limits<double>::infinity();
    // The texts carry at most 15 significant digits. 123456789012345 has exactly 15 and stays
    // plain, while the 16-digit 1234567890123456 is rounded into exponent form. On the small side
    // 0.0001 is still plain and 0.000015 is not. Negative zero loses its sign, and both infinities
    // and NaN share the text 1E+108.
    const struct {
        double v;
        const char* text;
    } cases[] = {
        {26.1, "26.1"},
        {40, "40"},
        {-3.25, "-3.25"},
        {-0.0, "0"},
        {1e108, "1E+108"},
        {0.0001, "0.0001"},
        {0.000015, "1.5E-05"},
        {123456789012345.0, "123456789012345"},
        {1234567890123456.0, "1.23456789012346E+15"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3.0, "0.333333333333333"},
        {inf, "1E+108"},
        {-inf, "1E+108"},
        {std::nan(""), "1E+108"},
    };
    for (const auto& c : cases) EXPECT_EQ(zq::GeneralNumberText(c.v), c.text) << c.v;
    // The separator replaces the decimal point in the plain form and in the mantissa of the
    // exponent form alike.
    EXPECT_EQ(zq::GeneralNumberText(26.1, ","), "26,1");
    EXPECT_EQ(zq::GeneralNumberText(1.5e-5, ","), "1,5E-05");
}

TEST(ExportNumbers, WorkbookNumberIsTheTextsValue) {
    EXPECT_EQ(zq::WorkbookNumber(26.1), 26.1);
    EXPECT_EQ(zq::WorkbookNumber(0.1 + 0.2), 0.3);
    EXPECT_EQ(zq::WorkbookNumber(1e108), 1e108);
    EXPECT_EQ(zq::WorkbookNumber(std::numeric_limits<double>::infinity()), 1e108);
    EXPECT_EQ(zq::WorkbookNumber(std::nan("")), 1e108);
}

TEST_F(ExportTest, TextFileGoldenBytes) {
    ASSERT_TRUE(zq::WriteTextExport(path("r.TXT"), threeSamples(), "."));
    // A line is the label, one space, three right-aligned fields of 10 characters, and CR LF.
    // "26.1" is therefore preceded by seven spaces: the separating one and six of padding.
    const std::string expected =
        "Date/Time                   PV        SV        MV\r\n"
        "2024-03-05 13:04:00       26.1      25.5        40\r\n"
        "2024-03-05 13:04:03     1E+108      25.5      40.2\r\n"
        "2024-03-05 13:04:06      -3.25         0       100\r\n";
    EXPECT_EQ(bytes(path("r.TXT")), expected);
    EXPECT_EQ(entries(), std::vector<std::string>{"r.TXT"});  // no temporary left
}

TEST_F(ExportTest, TextFileShortLabelsAndSystemSeparator) {
    // The locale has to be switched before SystemDecimalPoint() is called below, since the
    // expected comma comes from it.
    zq::test::useGermanLocale();
    ExportRowVectors rows;
    rows.add("0", 26.1, 25.5, 40);
    rows.add("0:00:30", 26.15, 25.5, 40);
    ASSERT_TRUE(zq::WriteTextExport(path("r.TXT"), rows, zq::SystemDecimalPoint()));
    // The label is not padded, so after a short one such as "0" the values start further left than
    // the header's columns.
    EXPECT_EQ(bytes(path("r.TXT")),
              "Date/Time                   PV        SV        MV\r\n"
              "0       26,1      25,5        40\r\n"
              "0:00:30      26,15      25,5        40\r\n");
}

TEST_F(ExportTest, LongValueWidensItsFieldInsteadOfBeingCut) {
    ExportRowVectors rows;
    // The first value has 15 significant digits and needs 16 characters, more than its field of
    // 10. It is written whole, and because no gap is left, the next value follows it directly.
    rows.add("L", 123456789012.345, 1234567890123456.0, -0.000123456789);
    ASSERT_TRUE(zq::WriteTextExport(path("r.TXT"), rows, "."));
    const std::string text = bytes(path("r.TXT"));
    // Skipping past the first CR LF drops the header; with one sample the rest is exactly that
    // sample's line.
    const std::string line = text.substr(text.find("\r\n") + 2);
    EXPECT_EQ(line, "L 123456789012.3451.23456789012346E+15-0.000123456789\r\n");
}

TEST_F(ExportTest, TextFileReplacesTheOldOneWhole) {
    // The old file is far longer than the new one, so an export that overwrote it in place without
    // truncating would leave a tail of x characters.
    put(path("r.TXT"), std::string(100000, 'x'));
    ASSERT_TRUE(zq::WriteTextExport(path("r.TXT"), threeSamples(), "."));
    EXPECT_EQ(bytes(path("r.TXT")).substr(0, 9), "Date/Time");
    // The header and three samples make four lines of 52 bytes each: 19 for the label, 1 space, 30
    // for the fields and 2 for the line end.
    EXPECT_EQ(bytes(path("r.TXT")).size(), 4u * 52u);
}

TEST_F(ExportTest, FailedTextExportKeepsTheOldFile) {
    put(path("r.TXT"), "old bytes\r\n");
    ExportRowVectors many;
    // At 52 bytes a line, 20000 samples come to about one million bytes, well beyond the 64 KiB
    // limit set below.
    for (int i = 0; i < 20000; ++i) many.add("2024-03-05 13:04:00", i, i, i);
    std::string error;
    {
        zq::test::FileSizeLimit limit(64 * 1024);  // the disk fills half-way
        EXPECT_FALSE(zq::WriteTextExport(path("r.TXT"), many, ".", &error));
    }
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(bytes(path("r.TXT")), "old bytes\r\n");
    EXPECT_EQ(entries(), std::vector<std::string>{"r.TXT"});

    EXPECT_FALSE(zq::WriteTextExport(path("no/such/r.TXT"), many, ".", &error));
    EXPECT_FALSE(zq::WriteWorkbookExport(path("no/such/r.xlsx"), many, &error));
    EXPECT_FALSE(error.empty());
}

// Sample i carries its index in the label and in PV (i + 0.5), so a single cell tells which sample
// landed there.
ExportRowVectors numbered(std::size_t n) {
    ExportRowVectors rows;
    for (std::size_t i = 0; i < n; ++i) rows.add("S" + std::to_string(i), double(i) + 0.5, double(i), 1.0);
    return rows;
}

TEST_F(ExportTest, WorkbookOfExactlyOneSheet) {
    ASSERT_TRUE(zq::WriteWorkbookExport(path("w.xlsx"), numbered(60000)));
    zq::test::XlsxTestReader x(path("w.xlsx"));
    ASSERT_TRUE(x.ok());
    EXPECT_EQ(x.sheetNames(), std::vector<std::string>{"Data1"});
    // The header takes row 1, so sample i sits in row i + 2 and the last one, S59999, in row
    // 60001.
    EXPECT_EQ(x.rowCount(1), 60001u);
    EXPECT_EQ(x.cell(1, "A60001")->value, "S59999");
    EXPECT_FALSE(x.cell(1, "A60002"));
    EXPECT_EQ(entries(), std::vector<std::string>{"w.xlsx"});
}

TEST_F(ExportTest, WorkbookSplitsAt60000Samples) {
    ASSERT_TRUE(zq::WriteWorkbookExport(path("w.xlsx"), numbered(60001)));
    zq::test::XlsxTestReader x(path("w.xlsx"));
    ASSERT_TRUE(x.ok());
    EXPECT_EQ(x.sheetNames(), (std::vector<std::string>{"Data1", "Data2"}));
    // Both sheets must start with the full header, although the second one holds a single sample.
    for (int sheet : {1, 2}) {
        const char* header[][2] = {{"A1", "Date/Time"}, {"B1", "PV"}, {"C1", "SV"}, {"D1", "MV"}};
        for (const auto& h : header) EXPECT_EQ(x.cell(sheet, h[0])->value, h[1]) << sheet << h[0];
    }
    // The sample past the limit, S60000 with PV 60000.5, goes to row 2 of the second sheet, right
    // below the repeated header.
    EXPECT_EQ(x.rowCount(2), 2u);
    EXPECT_EQ(x.cell(2, "A2")->value, "S60000");
    EXPECT_EQ(x.cell(2, "B2")->value, "60000.5");
    EXPECT_FALSE(x.cell(2, "A3"));
    EXPECT_EQ(x.cell(1, "A2")->value, "S0");
}

TEST_F(ExportTest, WorkbookCellTypes) {
    ExportRowVectors rows;
    rows.add("0", 1e108, 25.5, 40);
    rows.add("0:00:30", std::numeric_limits<double>::infinity(), std::nan(""), 0.1 + 0.2);
    rows.add("bad\xff<&>", 1, 2, 3);
    ASSERT_TRUE(zq::WriteWorkbookExport(path("w.xlsx"), rows));
    zq::test::XlsxTestReader x(path("w.xlsx"));
    ASSERT_TRUE(x.ok());
    const auto a2 = x.cell(1, "A2");
    ASSERT_TRUE(a2);
    EXPECT_NE(a2->type, "n");  // the Elapsed label "0" stays a text
    EXPECT_EQ(a2->value, "0");
    // Infinity and NaN arrive as the number 1e108, and 0.1 + 0.2 as 0.3, the same values the text
    // export would show.
    const struct {
        const char* ref;
        double v;
    } numbers[] = {{"B2", 1e108}, {"C2", 25.5}, {"D2", 40}, {"B3", 1e108}, {"C3", 1e108}, {"D3", 0.3}};
    for (const auto& n : numbers) {
        const auto c = x.cell(1, n.ref);
        ASSERT_TRUE(c) << n.ref;
        EXPECT_EQ(c->type, "n") << n.ref;
        // Comparing the parsed value leaves the spelling of the number inside the sheet open, for
        // instance how 1e108 is written.
        EXPECT_EQ(std::stod(c->value), n.v) << n.ref;
    }
    // The byte 0xFF is not valid UTF-8 and becomes U+FFFD, the bytes EF BF BD. The reader returns
    // the cell's XML as stored, so the markup characters appear here as entities.
    EXPECT_EQ(x.cell(1, "A4")->value, "bad\xEF\xBF\xBD&lt;&amp;&gt;");
}

// Without samples the workbook is still written, with one sheet whose single row is the header.
TEST_F(ExportTest, EmptyWorkbookHasItsHeaderSheet) {
    ASSERT_TRUE(zq::WriteWorkbookExport(path("w.xlsx"), ExportRowVectors{}));
    zq::test::XlsxTestReader x(path("w.xlsx"));
    ASSERT_TRUE(x.ok());
    EXPECT_EQ(x.sheetNames(), std::vector<std::string>{"Data1"});
    EXPECT_EQ(x.rowCount(1), 1u);
}

// The library's scratch files hit the limit while the finished workbook stays
// below it: the library reports success for a cut sheet, and only reading the
// file back shows it.
TEST_F(ExportTest, FailedWorkbookKeepsTheOldFile) {
    put(path("w.xlsx"), "old workbook");
    std::string error;
    {
        zq::test::FileSizeLimit limit(16 * 1024);
        EXPECT_FALSE(zq::WriteWorkbookExport(path("w.xlsx"), numbered(50000), &error));
    }
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(bytes(path("w.xlsx")), "old workbook");
    EXPECT_EQ(entries(), std::vector<std::string>{"w.xlsx"});
}

}  // namespace
