/*
 * Writes CellTables out as text, reads them back and checks that nothing is lost, then feeds
 * damaged files to load() and checks that it refuses them without touching the table. The fixture
 * gives each test a folder of its own, and slurp() and spit() move raw bytes in and out of it.
 * fillSample() fills a table with awkward values, and dump() turns a table into one string, so two
 * tables, or one table before and after a load, can be compared with a single check. The refusal
 * cases share kHead, a valid header that fits the table under test.
 */
#include "GridFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

using zq::CellAlign;
using zq::CellKind;
using zq::CellTable;
namespace GridFile = zq::GridFile;
namespace fs = std::filesystem;

namespace {

class GridFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("zq_gridfile_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what a run that died before TearDown() may have left. The round-trip test counts
        // the files in this folder, so a stale one would fail it.
        fs::remove_all(dir);
        // The name of a parameterised test holds a slash, as in LeavesTableUnchanged/0, so two
        // folder levels may have to be made here.
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string path(const char* name) const { return (dir / name).string(); }
    static std::string slurp(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The stream closes when the function returns, so the whole file is on disk before a test
    // loads it.
    static void spit(const std::string& p, const std::string& bytes) {
        std::ofstream out(p, std::ios::binary);
        out << bytes;
    }
    fs::path dir;
};

// Every observable property of every cell, for "unchanged" checks.
std::string dump(const CellTable& t) {
    std::string s = std::to_string(t.maxCols()) + "x" + std::to_string(t.maxRows()) +
                    (t.twoHeaderRows() ? " two" : " one") + "\n";
    // Goes from the upper header row straight to row 0 and then up to maxRows. Counting up from
    // -1000 one by one would ask for some thousand rows that do not exist.
    for (int r = t.twoHeaderRows() ? CellTable::kHeaderRowUpper : 0; r <= t.maxRows(); r = r < 0 ? 0 : r + 1) {
        s += "row " + std::to_string(r) + " h" + std::to_string(t.rowHeight(r)) + (t.rowHidden(r) ? "H" : "") + ":";
        for (int c = 0; c <= t.maxCols(); ++c) {
            s += "[" + t.text(c, r) + "|" + std::to_string(t.backColor(c, r)) + "|" +
                 std::to_string(t.foreColor(c, r)) + "|" + std::to_string(int(t.kind(c, r))) + "|" +
                 std::to_string(int(t.align(c, r))) + "|" + std::to_string(t.fontSize(c, r)) + "|" + t.hint(c, r);
            for (const auto& i : t.dropDownItems(c, r)) s += "|" + i;
            s += "]";
        }
        s += "\n";
    }
    // Column 0, the row heading column, counts too, so its width and hidden state are compared as
    // well.
    for (int c = 0; c <= t.maxCols(); ++c)
        s += "col " + std::to_string(t.colWidth(c)) + (t.colHidden(c) ? "H" : "") + "\n";
    for (const auto& sp : t.spans())
        s += "span " + std::to_string(sp.col) + "," + std::to_string(sp.row) + "," + std::to_string(sp.cols) + "," +
             std::to_string(sp.rows) + "\n";
    // The two colours enter the string only while row colouring is on, so tables that differ just
    // in switched-off colours dump alike.
    s += t.altRowColors() ? "alt " + std::to_string(t.altRowColor(1)) + "," + std::to_string(t.altRowColor(2)) : "";
    return s;
}

// Needs four columns. With three rows each write lands inside the table; the data-only test passes
// a table of two rows, where the writes to row 3 fall outside.
void fillSample(CellTable& t) {
    t.setTwoHeaderRows(true);
    t.setText(1, CellTable::kHeaderRowUpper, "Scale Y1");
    // The arguments are column, row, columns, rows: this one covers columns 1 and 2 of the upper
    // header row.
    t.addSpan(1, CellTable::kHeaderRowUpper, 2, 1);
    t.addSpan(0, CellTable::kHeaderRowUpper, 1, 2);  // the corner over both header rows
    t.addSpan(3, CellTable::kHeaderRowLower, 2, 1);  // the lower header row across columns
    t.setText(1, 0, "Min");
    t.setText(2, 0, "Max");
    t.setText(0, 1, "1");
    // A tab separates the fields of a record, so one inside a text has to be escaped to come back
    // as part of the text.
    t.setText(1, 1, "온도\t설정");
    // Line breaks end records, and the last backslash would run into the separator after it if it
    // were written as it stands.
    t.setText(2, 1, "line1\r\nline2\nend\\");
    // The backslash and the t must come back as two characters, not as a tab.
    t.setText(3, 2, "back\\slash \\t not a tab");
    // The length of 10 is given because a plain literal would end at the NUL, after three
    // characters.
    t.setText(4, 3, std::string("nul\0byte\x01\x7f", 10));
    // 0xC3 opens a two-byte sequence that 0x28 does not continue, and 0xFF occurs nowhere in
    // UTF-8. load() refuses such bytes when they stand raw in a file, so they survive only if
    // save() escapes them.
    t.setText(4, 2, "bad utf8 \xC3\x28 \xFF");
    t.setBackColor(1, 1, 65280);
    // Red sits in the low byte, so 0x000000FF is red, while 65280 (0x00FF00) above is green.
    t.setForeColor(1, 1, 0x000000FF);
    t.setBackColor(3, 3, 0);  // black written explicitly, no text
    t.setKind(2, 2, CellKind::Button);
    t.setKind(3, 1, CellKind::DropDown);
    t.setDropDownItems(3, 1, {"O", "X", "긴 항목\t2"});
    t.setAlign(2, 3, CellAlign::Right);
    t.setFontSize(2, 3, 9.75);
    t.setHint(1, 2, "힌트\n두 줄");
    t.setColWidth(2, 77);
    t.setColHidden(4, true);
    t.setRowHeight(2, 31);
    t.setRowHidden(3, true);
    t.addSpan(1, 2, 2, 2);
    t.setAltRowColors(true, 0x00C0FFC0, 0x00FFFFFF);
}

TEST_F(GridFileTest, FullRoundTripKeepsEverything) {
    CellTable a("sprdHSM", 4, 3);
    fillSample(a);
    ASSERT_TRUE(GridFile::save(a, path("a.CFG"), false));
    // The target is bigger than the saved table and already has contents. load() must cut it from
    // 7 rows to 3 and reset the colour of cell 2,2, for which the sample sets a kind but no
    // colour.
    CellTable b("sprdHSM", 4, 7);
    b.setText(2, 6, "stale");
    b.setBackColor(2, 2, 0x00ABCDEF);
    std::string err;
    ASSERT_TRUE(GridFile::load(b, path("a.CFG"), &err)) << err;
    EXPECT_EQ(dump(b), dump(a));
    EXPECT_EQ(b.maxRows(), 3);
    EXPECT_EQ(b.text(1, 1), "온도\t설정");
    EXPECT_EQ(b.backColor(1, 1), 65280u);
    // No temporary file is left beside the saved one.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(GridFileTest, FileIsUtf8TextWithCrLfAndOneRecordPerCell) {
    CellTable a("T", 3, 2);
    a.setText(1, 1, "가\t나");
    a.setText(2, 2, "x");
    // With true only the texts are written, which gives "mode data" below.
    std::string bytes = GridFile::serialize(a, true);
    // Column comes before row, in the size as in the cells. Empty cells get no record, and the
    // number after "end" counts the records between the header and the end, here 2.
    EXPECT_EQ(bytes,
              "ZQ540-GRID\t1\r\nname\tT\r\nsize\t3\t2\r\nheaders\t1\r\nmode\tdata\r\n"
              "cell\t1\t1\t가\\t나\r\ncell\t2\t2\tx\r\nend\t2\r\n");
}

TEST_F(GridFileTest, DataOnlyRoundTripKeepsTargetLooksAndSetsRowCount) {
    // Two rows only, though fillSample() also writes to row 3. The file must still give 2 rows.
    CellTable a("sprdDisp", 4, 2);
    fillSample(a);
    ASSERT_TRUE(GridFile::save(a, path("d.CFG"), true));
    CellTable b("sprdDisp", 4, 9);
    b.setTwoHeaderRows(true);
    b.setText(1, 5, "old");
    b.setBackColor(2, 1, 0x00ABCDEF);
    ASSERT_TRUE(GridFile::load(b, path("d.CFG")));
    EXPECT_EQ(b.maxRows(), 2);
    EXPECT_EQ(b.text(1, 1), a.text(1, 1));
    EXPECT_EQ(b.text(2, 1), a.text(2, 1));
    // Header texts count as data and travel in a data-only file.
    EXPECT_EQ(b.text(1, CellTable::kHeaderRowUpper), "Scale Y1");
    EXPECT_EQ(b.backColor(2, 1), 0x00ABCDEFu);  // looks are not in a data-only file
    // The source has green here and a button at 2,2. Neither may reach the target.
    EXPECT_EQ(b.backColor(1, 1), zq::kWhite);
    EXPECT_EQ(b.kind(2, 2), CellKind::Static);
}

TEST_F(GridFileTest, EmptyTableAndZeroRowsRoundTrip) {
    CellTable a("T", 2, 0);
    ASSERT_TRUE(GridFile::save(a, path("e"), false));
    CellTable b("T", 2, 5);
    b.setText(1, 1, "x");
    ASSERT_TRUE(GridFile::load(b, path("e")));
    EXPECT_EQ(b.maxRows(), 0);
    EXPECT_EQ(dump(b), dump(a));
}

TEST_F(GridFileTest, EscapeRoundTripsAnyBytes) {
    std::string all;
    // The counter is an int because a char could not reach 256 and the loop would not end.
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    for (std::string s : {std::string(""), std::string("\\"), std::string("a\\nb"), all, std::string("한국어")}) {
        std::string e = GridFile::escape(s);
        // A raw tab or line break here would split the field or the record when the file is read.
        EXPECT_EQ(e.find_first_of("\t\r\n"), std::string::npos);
        auto back = GridFile::unescape(e);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, s);
    }
}

struct Refusal {
    const char* what;
    std::string bytes;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of Refusal.
// Failures then show the label instead of the object's raw bytes.
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.what; }

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the fixture's.
class GridFileRefusal : public GridFileTest, public ::testing::WithParamInterface<Refusal> {};

// A file refused for any reason leaves the table exactly as it was.
TEST_P(GridFileRefusal, LeavesTableUnchanged) {
    CellTable t("sprdPTN", 4, 3);
    fillSample(t);
    const std::string before = dump(t);
    spit(path("bad"), GetParam().bytes);
    std::string err;
    EXPECT_FALSE(GridFile::load(t, path("bad"), &err));
    EXPECT_FALSE(err.empty());
    EXPECT_EQ(dump(t), before);
}

// Name and column count match the table in LeavesTableUnchanged, so a case built on this fails for
// its own reason. The 2 rows differ from that table's 3, which is allowed, since load() sets the
// row count.
const std::string kHead = "ZQ540-GRID\t1\r\nname\tsprdPTN\r\nsize\t4\t2\r\nheaders\t1\r\nmode\tfull\r\n";

// Keep the rest of each file valid, so that only the named fault can cause the refusal: "unknown
// record" ends with 2 because the widget line counts as a record as well. The last case gives its
// length, 11, to keep the three NULs.
INSTANTIATE_TEST_SUITE_P(
    GridFile, GridFileRefusal,
    ::testing::Values(
        Refusal{"empty", ""},
        Refusal{"truncated: no end record", kHead + "cell\t1\t1\tA\r\n"},
        Refusal{"truncated mid header", "ZQ540-GRID\t1\r\nname\tsprdPTN\r\n"},
        Refusal{"count mismatch", kHead + "cell\t1\t1\tA\r\nend\t2\r\n"},
        Refusal{"wrong magic", "ZQ540-GRIT\t1\r\nname\tsprdPTN\r\nsize\t4\t2\r\nheaders\t1\r\nmode\tfull\r\nend\t0\r\n"},
        Refusal{"other version", "ZQ540-GRID\t2\r\nname\tsprdPTN\r\nsize\t4\t2\r\nheaders\t1\r\nmode\tfull\r\nend\t0\r\n"},
        Refusal{"other table", "ZQ540-GRID\t1\r\nname\tsprdSEG\r\nsize\t4\t2\r\nheaders\t1\r\nmode\tfull\r\nend\t0\r\n"},
        Refusal{"other column count", "ZQ540-GRID\t1\r\nname\tsprdPTN\r\nsize\t5\t2\r\nheaders\t1\r\nmode\tfull\r\nend\t0\r\n"},
        Refusal{"bad escape", kHead + "cell\t1\t1\tA\\q\r\nend\t1\r\n"},
        Refusal{"escape cut at the end", kHead + "cell\t1\t1\tA\\x4\r\nend\t1\r\n"},
        Refusal{"cell outside the size", kHead + "cell\t1\t3\tA\r\nend\t1\r\n"},
        Refusal{"upper header row in a one-header file", kHead + "cell\t1\t-1000\tA\r\nend\t1\r\n"},
        Refusal{"bad colour", kHead + "cell\t1\t1\tA\tback=green\r\nend\t1\r\n"},
        Refusal{"unknown record", kHead + "cell\t1\t1\tA\r\nwidget\t1\r\nend\t2\r\n"},
        Refusal{"attributes in data mode",
                "ZQ540-GRID\t1\r\nname\tsprdPTN\r\nsize\t4\t2\r\nheaders\t1\r\nmode\tdata\r\ncell\t1\t1\tA\tback=1\r\nend\t1\r\n"},
        Refusal{"text after the end", kHead + "end\t0\r\ncell\t1\t1\tA\r\n"},
        Refusal{"not UTF-8", kHead + "cell\t1\t1\t\xFF\xFE\r\nend\t1\r\n"},
        Refusal{"raw control byte", kHead + "cell\t1\t1\tA\x01\r\nend\t1\r\n"},
        Refusal{"huge row count", "ZQ540-GRID\t1\r\nname\tsprdPTN\r\nsize\t4\t999999999\r\nheaders\t1\r\nmode\tfull\r\nend\t0\r\n"},
        Refusal{"binary junk", std::string("\x89PNG\r\n\x1a\n\0\0\0", 11)}));

TEST_F(GridFileTest, MissingFileFailsAndAcceptsLfAndNoFinalEnding) {
    CellTable t("T", 2, 1);
    EXPECT_FALSE(GridFile::load(t, path("missing")));
    // Bare LF line ends and no line end after the last record are accepted, and the table grows
    // from 1 row to 3.
    spit(path("lf"), "ZQ540-GRID\t1\nname\tT\nsize\t2\t3\nheaders\t1\nmode\tdata\ncell\t2\t3\tz\nend\t1");
    ASSERT_TRUE(GridFile::load(t, path("lf")));
    EXPECT_EQ(t.maxRows(), 3);
    EXPECT_EQ(t.text(2, 3), "z");
}

TEST_F(GridFileTest, FailedSaveLeavesOldFileWhole) {
    CellTable t("T", 2, 1);
    t.setText(1, 1, "old");
    ASSERT_TRUE(GridFile::save(t, path("f"), true));
    const std::string old = slurp(path("f"));
    std::string err;
    // save() does not create missing folders, so this one fails and has to say why in err.
    EXPECT_FALSE(GridFile::save(t, (dir / "no-such-dir" / "f").string(), true, &err));
    EXPECT_FALSE(err.empty());
    EXPECT_EQ(slurp(path("f")), old);
}

}  // namespace

// A folder where the file should be is refused like any unreadable file
// (reading it used to throw out of load()).
TEST(GridFileLoad, FolderInsteadOfFileIsRefused) {
    // This test runs outside the fixture, so it makes and removes its own folder. The process id
    // keeps parallel runs apart.
    const fs::path dir = fs::temp_directory_path() / ("zq_gridfile_dir_" + std::to_string(::getpid()));
    // Makes a folder with the file's name. On Linux such a path can be opened for reading, and
    // only the read itself fails.
    fs::create_directories(dir / "T.CFG");
    CellTable t("T", 3, 2);
    t.setText(1, 1, "kept");
    std::string err;
    EXPECT_FALSE(GridFile::load(t, (dir / "T.CFG").string(), &err));
    EXPECT_FALSE(err.empty());
    EXPECT_EQ(t.text(1, 1), "kept");
    EXPECT_EQ(t.maxRows(), 2);
    fs::remove_all(dir);
}
