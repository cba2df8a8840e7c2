// Pattern files: the name rule, a round trip of the whole store, and opens
// that must leave the store untouched.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include "FileSizeLimit.h"
#include "GridFile.h"
#include "PatternFiles.h"
#include "mdlZQ540.h"

namespace fs = std::filesystem;
using zq::PatternFiles::pairFor;

namespace {

// One row for the name rule: the path as chosen, then the pattern and segment paths it must lead
// to, folder and letter case included.
struct NameCase {
    const char* chosen;
    const char* zqp;
    const char* zqs;
};

class PatternFileNames : public testing::TestWithParam<NameCase> {};

TEST_P(PatternFileNames, EndingReplacedOrAdded) {
    const auto& c = GetParam();
    const auto pair = pairFor(c.chosen);
    EXPECT_EQ(pair.patternPath, c.zqp);
    EXPECT_EQ(pair.segmentPath, c.zqs);
}

// A known ending changes only in its last letter and keeps its case, so "x.zQs" gives "x.zQp".
// With any other ending the whole name stays and a new ending is added: "a.b.txt" becomes
// "a.b.txt.ZQP". "ZQP" without a dot is a name, not an ending.
INSTANTIATE_TEST_SUITE_P(
    Cases, PatternFileNames,
    testing::Values(NameCase{"/data/run1.ZQP", "/data/run1.ZQP", "/data/run1.ZQS"},
                    NameCase{"/data/run1.zqp", "/data/run1.zqp", "/data/run1.zqs"},
                    NameCase{"/data/test", "/data/test.ZQP", "/data/test.ZQS"},
                    NameCase{"x.ZQS", "x.ZQP", "x.ZQS"}, NameCase{"x.zQs", "x.zQp", "x.zQs"},
                    NameCase{"a.b.txt", "a.b.txt.ZQP", "a.b.txt.ZQS"},
                    NameCase{"ZQP", "ZQP.ZQP", "ZQP.ZQS"}));

// Gives each test an empty folder of its own. Several tests count the entries in it, so a leftover
// file would fail them.
class PatternFilesTest : public testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep programs running at the same time out of each other's
        // folder; the removal below clears what an interrupted run with the same id left behind.
        dir_ = fs::temp_directory_path() /
               ("zq_patfiles_" + std::to_string(::getpid()) + "_" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    // Reads in binary so that comparisons are exact. A file that cannot be opened gives "", the
    // same as an empty one.
    static std::string bytes(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // The temporary stream closes at the end of the statement, so the contents are written out
    // before the caller opens the file.
    static void put(const std::string& p, const std::string& b) {
        std::ofstream(p, std::ios::binary) << b;
    }
    // A store with the cells a round trip must give back exactly.
    static void fill(zq::mdlZQ540& m) {
        m.PatternTable.setText(3, 1, "99");
        m.PatternTable.setText(3, 2, "12.5");
        m.PatternTable.setText(3, 4, " 5");
        m.PatternTable.setText(3, 6, "abc");
        m.PatternTable.setText(30, 11, "1");
        // Each segment takes 21 cells, and this sets the fourth of each: segment 1 at 4, segment
        // 99 at 98 * 21 + 4 = 2062.
        for (int s = 1; s <= 99; ++s) m.SegmentTable.setText(3, (s - 1) * 21 + 4, std::to_string(s * 10));
        m.SegmentTable.setText(3, 5, "-1");
        // The last cell of the last segment (99 * 21 = 2079) holds a real tab, a backslash
        // followed by "t", and Korean text. A format that mixes up the tab and the two-character
        // text, or damages UTF-8, fails the comparison.
        m.SegmentTable.setText(7, 2079, "\t\\tab 한글");
    }
    // Joins the text form of both tables, so one comparison notices a change in either.
    static std::string snapshot(const zq::mdlZQ540& m) {
        return zq::GridFile::serialize(m.PatternTable, false) + zq::GridFile::serialize(m.SegmentTable, false);
    }

    fs::path dir_;
};

TEST_F(PatternFilesTest, RoundTripGivesBackBothTables) {
    zq::mdlZQ540 a;
    fill(a);
    std::string error;
    ASSERT_TRUE(zq::PatternFiles::save(a.PatternTable, a.SegmentTable, path("run1.ZQP"), &error)) << error;
    EXPECT_TRUE(fs::exists(path("run1.ZQS")));

    zq::mdlZQ540 b;
    // The pair was saved with upper-case endings and is opened with a lower-case one, so on a
    // case-sensitive file system the open has to find files whose names differ in case.
    ASSERT_TRUE(zq::PatternFiles::open(b.PatternTable, b.SegmentTable, path("run1.zqp"), &error)) << error;
    EXPECT_EQ(snapshot(b), snapshot(a));
    EXPECT_EQ(b.PatternTable.text(3, 4), " 5");
    EXPECT_EQ(b.PatternTable.text(3, 2), "12.5");
    EXPECT_EQ(b.PatternTable.text(5, 1), "");
    EXPECT_EQ(b.SegmentTable.text(3, 98 * 21 + 4), "990");
    // Only the pair is left in the folder (no staging or kept files).
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
}

// Each broken pair must fail the open and leave both tables as they were.
TEST_F(PatternFilesTest, FailedOpenChangesNothing) {
    zq::mdlZQ540 good;
    fill(good);
    // The name has no ending, so the save adds both; the files are read back below as good.ZQP and
    // good.ZQS.
    ASSERT_TRUE(zq::PatternFiles::save(good.PatternTable, good.SegmentTable, path("good"), nullptr));
    const std::string zqp = bytes(path("good.ZQP"));
    const std::string zqs = bytes(path("good.ZQS"));

    struct Broken {
        const char* what;
        std::string p, s;  // contents; "<none>" leaves the file out
    };
    // A well-formed grid with 100 cells per pattern instead of 2079, so its dimensions are at
    // fault and not its syntax.
    zq::CellTable wrongSize("sprdSEG", 30, 100);
    std::string truncated = zqs.substr(0, zqs.size() / 2);
    std::string wrongMagic = zqp;
    // Ten characters replace ten, so the length and everything after the start stay as in the good
    // file.
    wrongMagic.replace(0, 10, "NOT-A-GRID");
    const std::vector<Broken> cases = {
        {"missing .ZQS", zqp, "<none>"},
        {"missing .ZQP", "<none>", zqs},
        {"swapped pair", zqs, zqp},
        {"truncated .ZQS", zqp, truncated},
        {"segment table of the wrong size", zqp, zq::GridFile::serialize(wrongSize, false)},
        {"wrong magic", wrongMagic, zqs},
        {"empty files", "", ""},
    };
    int i = 0;
    for (const auto& c : cases) {
        // A new number for each case keeps a file from an earlier case from standing in for a
        // missing half.
        const std::string base = path("broken" + std::to_string(i++));
        if (c.p != "<none>") put(base + ".ZQP", c.p);
        if (c.s != "<none>") put(base + ".ZQS", c.s);

        zq::mdlZQ540 store;
        // Both tables start with a value, so an open that clears them, or loads one half before
        // finding the other broken, shows up in the snapshot.
        store.PatternTable.setText(1, 1, "4");
        store.SegmentTable.setText(1, 4, "250");
        const std::string before = snapshot(store);
        std::string error;
        EXPECT_FALSE(zq::PatternFiles::open(store.PatternTable, store.SegmentTable, base + ".ZQP", &error))
            << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_EQ(snapshot(store), before) << c.what;
    }
}

TEST_F(PatternFilesTest, FailedSaveLeavesTheOldPairWhole) {
    zq::mdlZQ540 old;
    old.PatternTable.setText(1, 1, "1");
    ASSERT_TRUE(zq::PatternFiles::save(old.PatternTable, old.SegmentTable, path("p.ZQP"), nullptr));
    const std::string oldP = bytes(path("p.ZQP"));
    const std::string oldS = bytes(path("p.ZQS"));

    // The new pattern file fits the limit, the new segment file does not.
    zq::mdlZQ540 big;
    // 2079 cells of 40 characters make 83160 bytes of text in the segment table, while the pattern
    // table stays empty and small.
    for (int r = 1; r <= 2079; ++r) big.SegmentTable.setText(2, r, std::string(40, 'x'));
    std::string error;
    {
        // The inner block ends the limit object's life right after the save, before the files are
        // read back.
        zq::test::FileSizeLimit limit(oldP.size() + 4096);
        EXPECT_FALSE(zq::PatternFiles::save(big.PatternTable, big.SegmentTable, path("p.ZQP"), &error));
    }
    EXPECT_FALSE(error.empty());
    // Both halves are compared because a new pattern file beside the old segment file would be a
    // mixed pair.
    EXPECT_EQ(bytes(path("p.ZQP")), oldP);
    EXPECT_EQ(bytes(path("p.ZQS")), oldS);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
}

// A pair whose names are symbolic links into another folder: the save writes
// the files they lead to and keeps the links and the files' modes; a failed
// save leaves both files as they were.
TEST_F(PatternFilesTest, SaveThroughSymbolicLinks) {
    fs::create_directories(dir_ / "store");
    zq::mdlZQ540 old;
    ASSERT_TRUE(zq::PatternFiles::save(old.PatternTable, old.SegmentTable, path("store/real"), nullptr));
    for (const char* ext : {".ZQP", ".ZQS"}) {
        // Owner-only access differs from the mode a new file usually gets, so a save that creates
        // a fresh file without copying the mode is noticed.
        fs::permissions(path(std::string("store/real") + ext), fs::perms::owner_read | fs::perms::owner_write,
                        fs::perm_options::replace);
        // The relative target is resolved from the folder holding the link, not from the working
        // directory.
        fs::create_symlink(std::string("store/real") + ext, path(std::string("p") + ext));
    }
    zq::mdlZQ540 a;
    fill(a);
    std::string error;
    ASSERT_TRUE(zq::PatternFiles::save(a.PatternTable, a.SegmentTable, path("p.ZQP"), &error)) << error;
    for (const char* ext : {".ZQP", ".ZQS"}) {
        // is_symlink looks at the link itself; a rename onto the link's name would have left a
        // regular file there.
        EXPECT_TRUE(fs::is_symlink(path(std::string("p") + ext))) << ext;
        EXPECT_EQ(fs::status(path(std::string("store/real") + ext)).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write)
            << ext;
    }
    // Opened by the real name, to show that the data reached the files behind the links.
    zq::mdlZQ540 b;
    ASSERT_TRUE(zq::PatternFiles::open(b.PatternTable, b.SegmentTable, path("store/real.ZQP"), &error)) << error;
    EXPECT_EQ(snapshot(b), snapshot(a));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "store"), fs::directory_iterator()), 2);

    const std::string keptP = bytes(path("store/real.ZQP"));
    const std::string keptS = bytes(path("store/real.ZQS"));
    zq::mdlZQ540 big;
    for (int r = 1; r <= 2079; ++r) big.SegmentTable.setText(2, r, std::string(40, 'x'));
    {
        // A segment file of the present size would still fit this limit; the added text is what
        // goes over it.
        zq::test::FileSizeLimit limit(keptS.size() + 4096);
        EXPECT_FALSE(zq::PatternFiles::save(big.PatternTable, big.SegmentTable, path("p.ZQP"), nullptr));
    }
    EXPECT_EQ(bytes(path("store/real.ZQP")), keptP);
    EXPECT_EQ(bytes(path("store/real.ZQS")), keptS);
    EXPECT_TRUE(fs::is_symlink(path("p.ZQS")));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "store"), fs::directory_iterator()), 2);
}

// A pair made read-only in a folder the user may write: the save must fail
// and leave both files as they were (a rename would replace them).
TEST_F(PatternFilesTest, ReadOnlyPatternFileIsNotReplaced) {
    zq::mdlZQ540 old;
    ASSERT_TRUE(zq::PatternFiles::save(old.PatternTable, old.SegmentTable, path("ro"), nullptr));
    // Renaming needs write permission on the folder, not on the file. Opening the folder to
    // everyone leaves the files' own modes as the only thing against replacement, also for the
    // other user used below.
    fs::permissions(dir_, fs::perms::all);
    for (const char* f : {"ro.ZQS", "ro.ZQP"})
        fs::permissions(path(f), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                        fs::perm_options::replace);
    const std::string oldS = bytes(path("ro.ZQS"));
    const std::string oldP = bytes(path("ro.ZQP"));
    zq::mdlZQ540 changed;
    changed.PatternTable.setText(2, 1, "3");
    // Shared by both branches; true means the save claimed success, which is the wrong outcome
    // here.
    auto attempt = [&] {
        return zq::PatternFiles::save(changed.PatternTable, changed.SegmentTable, path("ro"), nullptr);
    };
    if (::geteuid() != 0) {
        EXPECT_FALSE(attempt());
    } else {
        // The superuser may write anything: try it as "nobody", the owner
        // of the read-only files, in a child.
        for (const char* f : {"ro.ZQS", "ro.ZQP"}) ASSERT_EQ(::chown(path(f).c_str(), 65534, 65534), 0);
        // Dropping root cannot be undone within a process, so only the child does it; the parent
        // stays root for the remaining checks and the clean-up.
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Groups go first and the user last, since after setuid the process may no longer
            // change its groups. The exit code carries the result: 20 for no drop, 1 for a save
            // that succeeded, 0 for one refused. _exit keeps the child from running the test
            // program's exit handlers and the fixture's clean-up.
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(20);
            ::_exit(attempt() ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // The exit code means something only after a normal exit; a child killed by a signal fails
        // here.
        ASSERT_TRUE(WIFEXITED(status));
        // The skip leaves the test body, so the comparisons below do not run, but TearDown still
        // does.
        if (WEXITSTATUS(status) == 20) GTEST_SKIP() << "cannot drop to nobody here";
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the read-only pair was replaced";
    }
    // Checked after either branch, because a save could report failure and still have changed a
    // file.
    EXPECT_EQ(bytes(path("ro.ZQS")), oldS);
    EXPECT_EQ(bytes(path("ro.ZQP")), oldP);
}

}  // namespace
