/*
 * Exercises reading lines, replacing a whole file atomically and appending a line, on real files
 * in a temporary folder made for each test. The tests plant raw bytes, call the zq function and
 * compare the raw bytes afterwards, then often count the folder's entries to show that no
 * temporary file stayed behind. Failures are provoked with links, permissions, another user, a
 * file size limit and a full disk. After each of them the old content must be unchanged.
 */
#include "TextFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include <fcntl.h>
#include <sys/resource.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "FileSizeLimit.h"
#include "SmallDisk.h"

namespace fs = std::filesystem;

namespace {

class TextFileTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp puts the real name over the X characters, so this has to be a writable array and
        // not a pointer to a literal.
        char tmpl[] = "/tmp/zq_textfile_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    // Binary mode keeps the line endings as given. The stream is a temporary that closes at the
    // end of the statement, so the bytes are in the file before the next step reads it.
    void putBytes(const std::string& name, const std::string& bytes) const {
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    // Returns the content untranslated, so CR LF can be checked byte for byte. A file that cannot
    // be opened also gives an empty text.
    std::string bytes(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Counts hidden files too, but does not look into subfolders; a subfolder is one entry.
    std::size_t entries() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
    }

    std::string dir_;
};

using zq::test::FileSizeLimit;

struct ReadCase {
    const char* bytes;
    std::vector<std::string> lines;
};

TEST_F(TextFileTest, ReadsAnyLineEnding) {
    // LF ends a line and takes a CR directly before it along, while a CR elsewhere stays in the
    // text. A final line ending adds no empty line, so "a\nb\n" is two lines, and a last line
    // without an ending still counts. Bytes that are not valid UTF-8 come through unchanged.
    const std::vector<ReadCase> cases = {
        {"", {}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},
        {"a\nb\r\nc", {"a", "b", "c"}},
        {"\r\n\r\nx", {"", "", "x"}},
        {"one\tline", {"one\tline"}},
        {"in\rside\r\n", {"in\rside"}},
        {"\xEB\xAF\xB8\xED\x84\xB0 \xEC\x98\xA8\r\n", {"\xEB\xAF\xB8\xED\x84\xB0 \xEC\x98\xA8"}},
        {"\xFF\xFE bad utf8\n", {"\xFF\xFE bad utf8"}},
    };
    for (const auto& c : cases) {
        putBytes("in.txt", c.bytes);
        const auto lines = zq::readLines(path("in.txt"));
        ASSERT_TRUE(lines.has_value()) << c.bytes;
        EXPECT_EQ(*lines, c.lines) << '"' << c.bytes << '"';
    }
}

// Failure is an empty optional, distinct from the empty list an empty file gives. The folder is a
// case of its own because Linux lets a directory be opened for reading and refuses only the read.
TEST_F(TextFileTest, UnreadableGivesNothing) {
    EXPECT_FALSE(zq::readLines(path("missing.txt")).has_value());
    EXPECT_FALSE(zq::readLines(dir_).has_value());
}

TEST_F(TextFileTest, AtomicWriteWritesCrLfAndReplaces) {
    putBytes("set.CFG", "old\nlonger old content\n");
    ASSERT_TRUE(zq::writeLinesAtomic(path("set.CFG"), {"COM1", "", "9600"}));
    EXPECT_EQ(bytes("set.CFG"), "COM1\r\n\r\n9600\r\n");
    EXPECT_EQ(entries(), 1u);  // no temporary left behind
    // An empty list is a valid write and gives a file of zero bytes.
    ASSERT_TRUE(zq::writeLinesAtomic(path("new.CFG"), {}));
    EXPECT_EQ(bytes("new.CFG"), "");
}

TEST_F(TextFileTest, AtomicWriteKeepsOldFileWholeWhenWritingFails) {
    putBytes("Comm.CFG", "1\r\n9600\r\n");
    std::string error;
    {
        // The content would be 100 + 2 + 1 + 2 = 105 bytes, well past 16. The block ends the limit
        // before the checks run.
        FileSizeLimit limit(16);  // the new content is longer than this
        EXPECT_FALSE(zq::writeLinesAtomic(path("Comm.CFG"), {std::string(100, 'x'), "y"}, &error));
    }
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(bytes("Comm.CFG"), "1\r\n9600\r\n");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(TextFileTest, AtomicWriteRefusesDirectoryAndMissingFolder) {
    fs::create_directory(path("sub"));
    putBytes("sub/keep", "k");
    std::string error;
    EXPECT_FALSE(zq::writeLinesAtomic(path("sub"), {"x"}, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(bytes("sub/keep"), "k");
    EXPECT_FALSE(zq::writeLinesAtomic(path("nowhere/file.CFG"), {"x"}));
    EXPECT_EQ(entries(), 1u);
    // Only "keep" may be in there, so no temporary file was dropped into the folder given as the
    // target.
    EXPECT_EQ(std::distance(fs::directory_iterator(path("sub")), fs::directory_iterator()), 1);
}

TEST_F(TextFileTest, AtomicWriteKeepsPermissions) {
    putBytes("p.CFG", "a");
    fs::permissions(path("p.CFG"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(zq::writeLinesAtomic(path("p.CFG"), {"b"}));
    struct stat st {};
    ASSERT_EQ(::stat(path("p.CFG").c_str(), &st), 0);
    // The old file is replaced by a new one, so its mode has to be carried over: read and write
    // for the owner plus read for the group is 0640.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// A settings file kept elsewhere and linked into CFG/: the write goes to the
// file the link leads to; the link stays a link and the file keeps its mode.
TEST_F(TextFileTest, AtomicWriteThroughSymbolicLinks) {
    fs::create_directory(path("real"));
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links;  // link name -> what it says
        const char* file;                                        // the file written, below dir_
        bool existed;
    };
    // A relative target counts from the folder that holds the link, not from the working
    // directory: read from real/, "../real/./d-data.CFG" leads to real/d-data.CFG. The last case
    // has no file at the end of the link, so the write has to create it there.
    const Case cases[] = {
        {"relative", {{"a.CFG", "real/a.CFG"}}, "real/a.CFG", true},
        {"absolute", {{"b.CFG", "@/real/b.CFG"}}, "real/b.CFG", true},
        {"chain", {{"c.CFG", "c2.CFG"}, {"c2.CFG", "real/c.CFG"}}, "real/c.CFG", true},
        {"up and back", {{"real/d.CFG", "../real/./d-data.CFG"}}, "real/d-data.CFG", true},
        {"pointing nowhere yet", {{"e.CFG", "real/e.CFG"}}, "real/e.CFG", false},
    };
    for (const Case& c : cases) {
        if (c.existed) {
            putBytes(c.file, "old\r\n");
            // 0604 is a mode no ordinary default would produce, so finding it again shows that it
            // was carried over.
            fs::permissions(path(c.file), fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
        }
        // A leading "@" stands for dir_, whose name is known only at run time: "@/real/b.CFG"
        // becomes the temporary folder followed by "/real/b.CFG".
        for (const auto& [link, to] : c.links)
            fs::create_symlink(to.front() == '@' ? dir_ + to.substr(1) : to, path(link));
        // The first link listed is the one written to, so a chain has to start with its outermost
        // link.
        const std::string written = c.links.front().first;
        std::string error;
        ASSERT_TRUE(zq::writeLinesAtomic(path(written), {"new"}, &error)) << c.name << ": " << error;
        for (const auto& [link, to] : c.links) {
            EXPECT_TRUE(fs::is_symlink(path(link))) << c.name << ": " << link;
        }
        EXPECT_EQ(bytes(c.file), "new\r\n") << c.name;
        struct stat st {};
        // lstat does not follow links, so this proves that a regular file lies at the end and not
        // another link.
        ASSERT_EQ(::lstat(path(c.file).c_str(), &st), 0) << c.name;
        EXPECT_TRUE(S_ISREG(st.st_mode)) << c.name;
        if (c.existed) {
            EXPECT_EQ(st.st_mode & 0777, 0604u) << c.name;
        }
    }
    // No temporary is left, beside the links or beside the files.
    for (const auto& e : fs::recursive_directory_iterator(dir_))
        EXPECT_NE(e.path().filename().string().front(), '.') << e.path();
}

// Two links that point at each other never reach a file, so following them has to end in an error.
// That error names the path the caller gave.
TEST_F(TextFileTest, AtomicWriteRefusesALinkLoopAndChangesNothing) {
    fs::create_symlink("loop2.CFG", path("loop1.CFG"));
    fs::create_symlink("loop1.CFG", path("loop2.CFG"));
    std::string error;
    EXPECT_FALSE(zq::writeLinesAtomic(path("loop1.CFG"), {"x"}, &error));
    EXPECT_NE(error.find("loop1.CFG"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_symlink(path("loop1.CFG")));
    EXPECT_TRUE(fs::is_symlink(path("loop2.CFG")));
    EXPECT_EQ(entries(), 2u);
}

// A write-protected file behind a link is refused like one in place.
TEST_F(TextFileTest, AtomicWriteRefusesWriteProtectedFileBehindALink) {
    putBytes("Comm.real", "1\r\n");
    fs::permissions(path("Comm.real"), fs::perms::owner_read | fs::perms::group_read);
    fs::create_symlink("Comm.real", path("Comm.CFG"));
    EXPECT_FALSE(zq::writeLinesAtomic(path("Comm.CFG"), {"2"}));
    EXPECT_EQ(bytes("Comm.real"), "1\r\n");
    EXPECT_TRUE(fs::is_symlink(path("Comm.CFG")));
    EXPECT_EQ(entries(), 2u);
}

// A rename needs write permission on the folder only, so the file's own protection would not stop
// it; the refusal has to come from a check made beforehand.
TEST_F(TextFileTest, AtomicWriteRefusesWriteProtectedFile) {
    putBytes("Comm.CFG", "1\r\n9600\r\n");
    fs::permissions(path("Comm.CFG"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    std::string error;
    EXPECT_FALSE(zq::writeLinesAtomic(path("Comm.CFG"), {"2", "19200"}, &error));
    EXPECT_NE(error.find("Comm.CFG"), std::string::npos) << error;
    EXPECT_EQ(bytes("Comm.CFG"), "1\r\n9600\r\n");
    EXPECT_EQ(entries(), 1u);
}

// A file the user may not write, in a folder the user may write: the rename
// would replace it. Run as "nobody" (in a child process when the test runs
// as the superuser).
TEST_F(TextFileTest, AtomicWriteRefusesFileOfAnotherUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser to make a file of another user";
    putBytes("SetEnv.INI", "O\tmeter\r\n");
    fs::permissions(path("SetEnv.INI"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                            fs::perms::others_read);
    // The other user must be able to write in the folder, otherwise the refusal would come from
    // the folder and prove nothing about the file.
    fs::permissions(dir_, fs::perms::all);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The groups go first, because after setuid the process no longer has the right to change
        // them. Exit code 20 tells the parent to skip the test instead of failing it.
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(20);
        // Results leave the child as exit codes, since a failed expectation there would not reach
        // the parent's test run. _exit also keeps the child from running TearDown and deleting the
        // folder the parent still needs.
        if (zq::writeLinesAtomic(path("SetEnv.INI"), {"X\t"})) ::_exit(1);
        // A file of its own the same user may replace.
        if (!zq::writeLinesAtomic(path("own.INI"), {"a"}) || !zq::writeLinesAtomic(path("own.INI"), {"b"})) ::_exit(2);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 20) GTEST_SKIP() << "cannot become nobody here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: replaced the file of another user, 2: own file refused";
    EXPECT_EQ(bytes("SetEnv.INI"), "O\tmeter\r\n");
    EXPECT_EQ(bytes("own.INI"), "b\r\n");
}

TEST_F(TextFileTest, AppendWritesWholeLines) {
    ASSERT_TRUE(zq::appendLine(path("log.DAT"), "2024-01-02\t10:00:00\t1.5\t2\t3"));
    ASSERT_TRUE(zq::appendLine(path("log.DAT"), "second"));
    EXPECT_EQ(bytes("log.DAT"), "2024-01-02\t10:00:00\t1.5\t2\t3\r\nsecond\r\n");
}

TEST_F(TextFileTest, AppendUndoesShortWrite) {
    ASSERT_TRUE(zq::appendLine(path("log.DAT"), "first"));  // 7 bytes
    std::string error;
    {
        // The file holds "first" and CR LF, 7 bytes, so the write stops after "a lin". Those 5
        // bytes must be taken off again, or the next line would be glued to them.
        FileSizeLimit limit(12);  // room for 5 more bytes only
        EXPECT_FALSE(zq::appendLine(path("log.DAT"), "a line that does not fit", &error));
    }
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(bytes("log.DAT"), "first\r\n");
    ASSERT_TRUE(zq::appendLine(path("log.DAT"), "next"));
    EXPECT_EQ(bytes("log.DAT"), "first\r\nnext\r\n");
}

TEST_F(TextFileTest, AppendLeavesAReadOnlyFileAlone) {
    ASSERT_TRUE(zq::appendLine(path("log.DAT"), "first"));
    // Mode 0444 does not stop the superuser from opening the file for writing, so the refusal
    // cannot be left to the system's open alone.
    ASSERT_EQ(::chmod(path("log.DAT").c_str(), 0444), 0);
    std::string error;
    EXPECT_FALSE(zq::appendLine(path("log.DAT"), "second", &error));  // the superuser too
    EXPECT_NE(error.find(std::strerror(EACCES)), std::string::npos) << error;
    EXPECT_EQ(bytes("log.DAT"), "first\r\n");
    ASSERT_EQ(::chmod(path("log.DAT").c_str(), 0644), 0);
    ASSERT_TRUE(zq::appendLine(path("log.DAT"), "second"));
    EXPECT_EQ(bytes("log.DAT"), "first\r\nsecond\r\n");
}

TEST_F(TextFileTest, AppendReportsUnopenableFile) {
    std::string error;
    EXPECT_FALSE(zq::appendLine(path("no/such/log.DAT"), "x", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(zq::appendLine(dir_, "x"));
}

// ---- writes that run out of room ---------------------------------------------------------------

// A full disk (a small tmpfs, filled up) and the file size limit stop a write
// alike: the error names the system's reason, the old file stays whole and
// neither a temporary file nor a part of a line is left.
enum class Room { FullDisk, FileTooLarge };

// One way of running out of room, with the errno value whose text the error message must contain.
struct RoomCase {
    const char* name;
    Room room;
    int err;  // the reason the error names
};

void PrintTo(const RoomCase& c, std::ostream* os) { *os << c.name; }

class TextFileRoomTest : public TextFileTest, public testing::WithParamInterface<RoomCase> {
protected:
    // The folder has to exist before the small disk can be put on it. Where the disk cannot be set
    // up the case is skipped, with the reason given.
    void SetUp() override {
        TextFileTest::SetUp();
        if (GetParam().room == Room::FullDisk) {
            disk_.emplace(dir_, 64 * 1024);
            if (!disk_->ok()) GTEST_SKIP() << disk_->why();
        }
    }
    // The reverse of SetUp: the disk goes first, since a folder still in use as a mount point
    // cannot be removed.
    void TearDown() override {
        disk_.reset();
        TextFileTest::TearDown();
    }
    // Takes the room away: on the small disk a filler takes every free block;
    // otherwise the file size limit is set `room` bytes above `name`'s size.
    void takeRoom(const std::string& name, std::size_t room) {
        if (GetParam().room == Room::FileTooLarge) {
            limit_.emplace(fs::file_size(path(name)) + room);
            return;
        }
        // The full-disk case does not use `room`; what remains there is the unused end of the last
        // block a file already owns.
        const int fd = ::open(path("filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        const std::string block(4096, 'f');
        // A short write still counts as progress, so the loop ends only when a write adds nothing
        // more.
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        ::close(fd);
    }
    // Undoes either kind without asking which one it was: resetting an empty optional and removing
    // a missing filler both do nothing.
    void giveRoom() {
        limit_.reset();
        fs::remove(path("filler"));
    }
    // Leaves the filler out, so both kinds of room can be compared with the same list of names.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir_))
            if (e.path().filename() != "filler") out.push_back(e.path().filename().string());
        return out;
    }

    std::optional<zq::test::SmallDisk> disk_;
    std::optional<FileSizeLimit> limit_;
};

TEST_P(TextFileRoomTest, AtomicWriteKeepsTheOldFile) {
    putBytes("Comm.CFG", "1\r\n9600\r\n");
    const std::vector<std::string> lines(200, std::string(60, 'x'));  // some 12 KB
    takeRoom("Comm.CFG", 16);
    std::string error;
    EXPECT_FALSE(zq::writeLinesAtomic(path("Comm.CFG"), lines, &error));
    giveRoom();
    EXPECT_NE(error.find(std::strerror(GetParam().err)), std::string::npos) << error;
    EXPECT_NE(error.find("Comm.CFG"), std::string::npos) << error;
    EXPECT_EQ(bytes("Comm.CFG"), "1\r\n9600\r\n");
    EXPECT_EQ(names(), std::vector<std::string>{"Comm.CFG"});
    // The same write succeeds once there is room, so nothing but the room made it fail. Each of
    // the 200 lines is 60 characters plus CR LF, 12400 bytes in all.
    ASSERT_TRUE(zq::writeLinesAtomic(path("Comm.CFG"), lines));
    EXPECT_EQ(bytes("Comm.CFG").size(), 200u * 62u);
}

// Part of the line fits (the rest of the file's last block, or up to the
// limit): that part is cut off again.
TEST_P(TextFileRoomTest, AppendLeavesNoPartOfALine) {
    // 4088 + 2 = 4090 bytes, and a block holds 4096. The line to be added is 27 characters plus CR
    // LF, so 6 of its 29 bytes fit before the write is stopped, on the full disk and under the
    // limit alike.
    const std::string old = std::string(4088, 'o') + "\r\n";  // 6 bytes short of a block
    putBytes("log.DAT", old);
    takeRoom("log.DAT", 6);
    std::string error;
    EXPECT_FALSE(zq::appendLine(path("log.DAT"), "2024-01-02\t10:00:00\t1.5\t2\t3", &error));
    EXPECT_NE(error.find(std::strerror(GetParam().err)), std::string::npos) << error;
    EXPECT_EQ(bytes("log.DAT"), old);
    giveRoom();
    ASSERT_TRUE(zq::appendLine(path("log.DAT"), "next"));
    EXPECT_EQ(bytes("log.DAT"), old + "next\r\n");
    EXPECT_EQ(names(), std::vector<std::string>{"log.DAT"});
}

// A full disk reports ENOSPC and the file size limit EFBIG, so the message has to carry the
// system's own reason and not one fixed text for both.
INSTANTIATE_TEST_SUITE_P(Rooms, TextFileRoomTest,
                         testing::Values(RoomCase{"FullDisk", Room::FullDisk, ENOSPC},
                                         RoomCase{"FileTooLarge", Room::FileTooLarge, EFBIG}),
                         [](const testing::TestParamInfo<RoomCase>& i) { return std::string(i.param.name); });

}  // namespace
