// The access lock: the password file, the check dialog and the change dialog.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "AppSettings.h"
#include "QtTestApp.h"
#include "PasswordStore.h"
#include "ScriptedDialogs.h"
#include "frmZQ540_PassChk.h"
#include "frmZQ540_PassMdy.h"
#include "mdlZQ540.h"

namespace {

// Drives the two password dialogs through their real widgets against a throwaway program folder
// and checks what they leave in CFG/ZQ540.PAS. A test puts bytes in that file or goes through the
// change dialog, then tries entries in a newly built check dialog, so the file is what carries
// state from one step to the next. The settings object supplies the initial and master passwords,
// and the scripted dialogs object collects the messages shown by the change dialog. The folder
// must be in the environment before a dialog is built, which the fixture sees to before each test
// body. The last tests make the save fail and check that the old password stays in force.
[[maybe_unused]] const auto* const kEnv = zq::test::addQtAppEnvironment("test_lock");

namespace fs = std::filesystem;
using zq::PasswordStore;

// A temporary program folder with its CFG folder per test.
class LockTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so this must be a writable array and
        // not a pointer to a literal; home_ is taken from it only after the call.
        char tmpl[] = "/tmp/zq_lock_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        home_ = tmpl;
        fs::create_directories(home_ / "CFG");
        ::setenv("ZQ540_HOME", home_.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("ZQ540_HOME");
        // With an error_code, remove_all reports a failure through ec instead of throwing out of
        // the teardown.
        std::error_code ec;
        fs::remove_all(home_, ec);
    }

    fs::path pas() const { return home_ / "CFG" / "ZQ540.PAS"; }
    // The stream is a temporary that closes at the end of the statement, so the bytes are in the
    // file before the next call reads it. Binary mode keeps CR LF exactly as given.
    void writePas(const std::string& bytes) const { std::ofstream(pas(), std::ios::binary) << bytes; }
    std::optional<std::string> readPas() const {
        // A missing file gives nullopt while a file of no bytes gives an empty string, so a test
        // can tell "nothing written" from "written empty".
        if (!fs::is_regular_file(pas())) return std::nullopt;
        std::ifstream in(pas(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Opens the check dialog while locked, types `entered` and presses OK.
    // True when it unlocked; checks that the dialog agrees with the flag.
    bool unlocks(const std::string& entered) {
        // A fresh flag object and dialog on each call make the check see the password file as it
        // stands now. m is declared before the dialog, so it outlives it.
        zq::mdlZQ540 m;
        m.gLocked = true;
        zq::frmZQ540_PassChk dlg(m, settings_);
        int signalled = 0;
        QObject::connect(&dlg, &zq::frmZQ540_PassChk::unlocked, [&] { ++signalled; });
        dlg.show();
        dlg.txtPass->setText(QString::fromStdString(entered));
        // click() runs the connected slots before it returns, so visibility, flag and signal count
        // can be read straight after it without an event loop.
        dlg.btnOK->click();
        const bool open = dlg.isVisible();
        const bool unlocked = !m.gLocked;
        // Three results must agree: the dialog is hidden, the flag is cleared and the signal came
        // exactly once. After a wrong entry it is still visible, the flag is still set and the
        // count is 0.
        EXPECT_EQ(open, !unlocked) << "the dialog closes exactly when it unlocks";
        EXPECT_EQ(signalled, unlocked ? 1 : 0);
        if (!unlocked) {
            EXPECT_EQ(dlg.txtPass->text().toStdString(), entered) << "a wrong entry stays";
        } else {
            EXPECT_EQ(dlg.result(), QDialog::Accepted);
        }
        return unlocked;
    }

    // The change dialog with the three boxes filled and OK pressed; the
    // messages it showed are in dialogs_. True when it closed accepted.
    bool change(const std::string& old, const std::string& nw, const std::string& confirm) {
        // Each call builds its own dialog but shares dialogs_, which is not cleared here; a test
        // that counts messages after several calls has to clear it first.
        zq::frmZQ540_PassMdy dlg(settings_, dialogs_);
        dlg.show();
        dlg.txtPass->setText(QString::fromStdString(old));
        dlg.txtPassNew->setText(QString::fromStdString(nw));
        dlg.txtPassNew2->setText(QString::fromStdString(confirm));
        dlg.btnOK->click();
        const bool closed = !dlg.isVisible();
        if (closed) {
            EXPECT_EQ(dlg.result(), QDialog::Accepted);
        }
        return closed;
    }

    fs::path home_;
    zq::AppSettings settings_;
    // Collects messages over the whole test, across all change dialogs built in it.
    zq::ScriptedDialogs dialogs_;
};

// ---- the check dialog -----------------------------------------------------------

TEST_F(LockTest, CheckDialogShowsItsControls) {
    zq::mdlZQ540 m;
    zq::frmZQ540_PassChk dlg(m, settings_);
    EXPECT_EQ(dlg.windowTitle(), "Check User");
    EXPECT_EQ(dlg.Label1->text(), "First time : KD4WX");
    EXPECT_EQ(dlg.btnOK->text(), "&OK");
    EXPECT_EQ(dlg.btnCancel->text(), "&Cancel");
    EXPECT_EQ(dlg.txtPass->echoMode(), QLineEdit::Password);
    dlg.txtPass->setText("abc");
    // displayText() is what the box paints, whereas text() would return the real characters; only
    // the former shows that the entry is masked.
    EXPECT_EQ(dlg.txtPass->displayText(), "***");
    bool captioned = false;
    // The caption is looked for among all child labels, so the test depends neither on a member
    // name for it nor on the order of the labels.
    for (auto* l : dlg.findChildren<QLabel*>()) captioned |= l->text() == "PASSWORD";
    EXPECT_TRUE(captioned);
}

struct CheckCase {
    const char* name;
    // nullopt and "" are different cases: the first leaves no file, the second creates one without
    // a single line. The initial password unlocks in both, but a file holding just "\r\n" stores
    // an empty password, and then KD4WX is refused.
    std::optional<std::string> file;  // bytes of CFG/ZQ540.PAS; nothing: no file
    std::string entered;
    bool unlocks;
};

// The rules in the table: the first line, without its line ending, is compared exactly, case and
// blanks included. The initial password counts only while no line is stored, the master password
// in each file state tried. A line that begins like a digest but is damaged is not compared as
// plain text, so typing that very line does not unlock.
TEST_F(LockTest, PasswordCheckTable) {
    const CheckCase cases[] = {
        {"no file, initial", std::nullopt, "KD4WX", true},
        {"no file, master", std::nullopt, "QB_MOLT", true},
        {"no file, other case", std::nullopt, "kd4wx", false},
        {"no file, trailing blank", std::nullopt, "KD4WX ", false},
        {"no file, empty", std::nullopt, "", false},
        {"lineless file, initial", "", "KD4WX", true},
        {"empty line, empty entry", "\r\n", "", true},
        {"empty line, initial", "\r\n", "KD4WX", false},
        {"empty line, master", "\r\n", "QB_MOLT", true},
        {"legacy line", "Secret7\r\n", "Secret7", true},
        {"legacy line, LF", "Secret7\n", "Secret7", true},
        {"legacy line, no ending", "Secret7", "Secret7", true},
        {"legacy line, other case", "Secret7\r\n", "secret7", false},
        {"legacy line, prefix", "Secret7\r\n", "Secret", false},
        {"legacy line, initial", "Secret7\r\n", "KD4WX", false},
        {"legacy line, master", "Secret7\r\n", "QB_MOLT", true},
        {"first line counts", "one\r\ntwo\r\n", "one", true},
        {"first line only", "one\r\ntwo\r\n", "two", false},
        {"damaged digest, its text", "$argon2id$v=19$broken\r\n", "$argon2id$v=19$broken", false},
        {"damaged digest, master", "$argon2id$v=19$broken\r\n", "QB_MOLT", true},
        {"Korean legacy line", "비밀\r\n", "비밀", true},
    };
    for (const auto& c : cases) {
        std::error_code ec;
        // Each case starts without a file, otherwise a "no file" case would see the bytes of the
        // one before it. The error_code keeps a failed removal from throwing.
        fs::remove(pas(), ec);
        if (c.file) writePas(*c.file);
        EXPECT_EQ(unlocks(c.entered), c.unlocks) << c.name;
    }
}

TEST_F(LockTest, DigestLineChecksTheSaltedHash) {
    const auto digest = PasswordStore::makeDigest("Tiger9");
    ASSERT_TRUE(digest);
    EXPECT_TRUE(PasswordStore::isDigestLine(*digest));
    writePas(*digest + "\r\n");
    EXPECT_TRUE(unlocks("Tiger9"));
    EXPECT_FALSE(unlocks("tiger9"));
    // The stored line is not itself a password: typing the digest text is refused, so reading the
    // file does not give an entry that unlocks.
    EXPECT_FALSE(unlocks(*digest));
    EXPECT_TRUE(unlocks("QB_MOLT"));
    EXPECT_FALSE(unlocks("KD4WX"));
}

TEST_F(LockTest, InitialAndMasterPasswordsComeFromTheSettings) {
    // Set straight into the fields, both passwords work as plain text; the settings file, by
    // contrast, has to give the master password as a digest. With no password file, the new
    // initial password unlocks and both defaults stop working.
    settings_.initialPassword = "Alpha1";
    settings_.masterPassword = "Omega2";
    zq::mdlZQ540 m;
    zq::frmZQ540_PassChk dlg(m, settings_);
    EXPECT_EQ(dlg.Label1->text(), "First time : Alpha1");
    EXPECT_TRUE(unlocks("Alpha1"));
    EXPECT_TRUE(unlocks("Omega2"));
    EXPECT_FALSE(unlocks("KD4WX"));
    EXPECT_FALSE(unlocks("QB_MOLT"));
}

TEST_F(LockTest, SettingsFileChangesTheLockPasswordsAndKeepsNoSecretInPlain) {
    const fs::path file = home_ / "CFG" / zq::kAppSettingsFileName;
    // No file: the defaults, the master password held only as a digest.
    zq::AppSettings d = zq::LoadAppSettings(file.string());
    EXPECT_EQ(d.initialPassword, "KD4WX");
    EXPECT_TRUE(PasswordStore::isDigestLine(d.masterPassword));
    // The default master password must not appear in readable form in the loaded settings,
    // although entering it still unlocks.
    EXPECT_EQ(d.masterPassword.find("QB_MOLT"), std::string::npos);
    EXPECT_EQ(d.homePage, "www.example.com");

    const auto master = PasswordStore::makeDigest("Site-Master7");
    ASSERT_TRUE(master);
    // Holds a line without a tab and an unknown key as well; loading must still deliver the three
    // known values.
    std::ofstream(file, std::ios::binary) << "InitialPassword\tFirst-1\r\n"
                                          << "MasterPassword\t" << *master << "\r\n"
                                          << "HomePage\twww.site.example\r\n"
                                          << "no tab on this line\r\n"
                                          << "Unknown\tx\r\n";
    settings_ = zq::LoadAppSettings(file.string());
    EXPECT_EQ(settings_.homePage, "www.site.example");
    EXPECT_TRUE(unlocks("First-1"));
    EXPECT_TRUE(unlocks("Site-Master7"));
    EXPECT_FALSE(unlocks("QB_MOLT"));
    EXPECT_FALSE(unlocks("KD4WX"));

    // A master password written in plain text is not taken.
    std::ofstream(file, std::ios::binary) << "MasterPassword\tPlain-Secret\r\n";
    // Opening the stream truncated the file, so the earlier digest is gone. The plain value is
    // passed over and the default master password applies again, rather than there being none.
    settings_ = zq::LoadAppSettings(file.string());
    EXPECT_FALSE(unlocks("Plain-Secret"));
    EXPECT_TRUE(unlocks("QB_MOLT"));
}

TEST_F(LockTest, CancelLeavesTheLockOn) {
    zq::mdlZQ540 m;
    m.gLocked = true;
    zq::frmZQ540_PassChk dlg(m, settings_);
    dlg.show();
    dlg.txtPass->setText("KD4WX");
    dlg.btnCancel->click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_TRUE(m.gLocked);
}

TEST_F(LockTest, StoredPasswordIsReadWhenTheDialogOpens) {
    zq::mdlZQ540 m;
    m.gLocked = true;
    // The file is written after the dialog was built, so this dialog still compares with what it
    // found then: KD4WX unlocks although the file now says Later1. Code that changes the file has
    // to build a new dialog for the change to count.
    zq::frmZQ540_PassChk dlg(m, settings_);  // no file yet: the initial password
    writePas("Later1\r\n");
    dlg.txtPass->setText("KD4WX");
    dlg.btnOK_Click();
    EXPECT_FALSE(m.gLocked);
}

// ---- the change dialog ----------------------------------------------------------

TEST_F(LockTest, ChangeDialogShowsItsControls) {
    zq::frmZQ540_PassMdy dlg(settings_, dialogs_);
    EXPECT_EQ(dlg.windowTitle(), "Password Change");
    QStringList captions;
    for (auto* l : dlg.findChildren<QLabel*>()) captions << l->text();
    EXPECT_TRUE(captions.contains("Old PASSWORD"));
    EXPECT_TRUE(captions.contains("New PASSWORD"));
    EXPECT_TRUE(captions.contains("Confirm PASSWORD"));
    for (auto* box : {dlg.txtPass, dlg.txtPassNew, dlg.txtPassNew2}) {
        box->setText("xy");
        EXPECT_EQ(box->displayText(), "**");
    }
    EXPECT_EQ(dlg.btnOK->text(), "&OK");
    EXPECT_EQ(dlg.btnCancel->text(), "&Cancel");
}

struct ChangeCase {
    const char* name;
    std::string old, nw, confirm;
    // A null message also means that a password file must exist afterwards; a non-null one means
    // that none may.
    const char* message;  // nullptr: accepted
};

// The old password is checked before the two new ones are compared: with old "x" and new "n1" and
// "n2" both are wrong, yet the one message is about the current password. Two equal empty new
// passwords are accepted.
TEST_F(LockTest, ChangeRulesTable) {
    const ChangeCase cases[] = {
        {"wrong old", "KD4WY", "n1", "n1", "Current PASSWORD fail."},
        {"old in other case", "kd4wx", "n1", "n1", "Current PASSWORD fail."},
        {"wrong old wins over differing new", "x", "n1", "n2", "Current PASSWORD fail."},
        {"differing new", "KD4WX", "n1", "n2", "New PASSWORD Confirm fail."},
        {"new in other case", "KD4WX", "n1", "N1", "New PASSWORD Confirm fail."},
        {"one side empty", "KD4WX", "n1", "", "New PASSWORD Confirm fail."},
        {"initial as old", "KD4WX", "n1", "n1", nullptr},
        {"master as old", "QB_MOLT", "n1", "n1", nullptr},
        {"both new empty", "KD4WX", "", "", nullptr},
    };
    for (const auto& c : cases) {
        std::error_code ec;
        fs::remove(pas(), ec);
        dialogs_.clear();
        const bool accepted = change(c.old, c.nw, c.confirm);
        if (c.message) {
            EXPECT_FALSE(accepted) << c.name;
            // Must stop the test when the count is wrong, since the next line indexes the first
            // message.
            ASSERT_EQ(dialogs_.messages().size(), 1u) << c.name;
            EXPECT_EQ(dialogs_.messages()[0], c.message) << c.name;
            EXPECT_FALSE(readPas()) << c.name << ": nothing written";
        } else {
            EXPECT_TRUE(accepted) << c.name;
            EXPECT_TRUE(dialogs_.messages().empty()) << c.name;
            EXPECT_TRUE(readPas()) << c.name;
        }
    }
}

TEST_F(LockTest, AfterAChangeOnlyTheNewAndTheMasterPasswordUnlock) {
    ASSERT_TRUE(change("KD4WX", "Zebra42", "Zebra42"));
    EXPECT_FALSE(unlocks("KD4WX"));
    EXPECT_FALSE(unlocks("zebra42"));
    EXPECT_TRUE(unlocks("Zebra42"));
    EXPECT_TRUE(unlocks("QB_MOLT"));

    // The file: one digest line with CR LF, the password nowhere in it.
    const auto bytes = readPas();
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->find("Zebra42"), std::string::npos);
    // Guards the subtractions below: size() is unsigned, so a file shorter than two bytes would
    // wrap to a huge position and substr would throw.
    ASSERT_GE(bytes->size(), 2u);
    EXPECT_EQ(bytes->substr(bytes->size() - 2), "\r\n");
    const std::string line = bytes->substr(0, bytes->size() - 2);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(line.rfind("$argon2id$", 0), 0u);

    // The old one is refused as the old password of the next change.
    dialogs_.clear();
    EXPECT_FALSE(change("KD4WX", "a", "a"));
    ASSERT_EQ(dialogs_.messages().size(), 1u);
    EXPECT_EQ(dialogs_.messages()[0], "Current PASSWORD fail.");
    EXPECT_TRUE(change("Zebra42", "b", "b"));
    EXPECT_TRUE(unlocks("b"));
}

// An empty password that was saved is a stored password like another: the initial one is no longer
// accepted, unlike when no file exists.
TEST_F(LockTest, EmptyNewPasswordThenAnEmptyEntryUnlocks) {
    ASSERT_TRUE(change("KD4WX", "", ""));
    EXPECT_TRUE(unlocks(""));
    EXPECT_FALSE(unlocks("KD4WX"));
}

TEST_F(LockTest, LegacyLineIsReplacedByADigestAtTheNextChange) {
    writePas("Plain5\r\n");
    EXPECT_TRUE(unlocks("Plain5"));
    EXPECT_EQ(readPas(), "Plain5\r\n") << "checking alone rewrites nothing";
    // The same text serves as old and new password, so the file's form changes from a plain line
    // to a digest while the password that unlocks stays Plain5.
    ASSERT_TRUE(change("Plain5", "Plain5", "Plain5"));
    const auto bytes = readPas();
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->find("Plain5"), std::string::npos);
    EXPECT_TRUE(PasswordStore::isDigestLine(bytes->substr(0, bytes->size() - 2)));
    EXPECT_TRUE(unlocks("Plain5"));
}

TEST_F(LockTest, EveryChangeUsesANewSalt) {
    ASSERT_TRUE(change("KD4WX", "Same1", "Same1"));
    const auto first = readPas();
    // The password is the same both times, so a difference between the two files can come only
    // from the digest's salt.
    ASSERT_TRUE(change("Same1", "Same1", "Same1"));
    const auto second = readPas();
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    EXPECT_TRUE(unlocks("Same1"));
}

TEST_F(LockTest, CancelWritesNothing) {
    writePas("Keep3\r\n");
    zq::frmZQ540_PassMdy dlg(settings_, dialogs_);
    dlg.show();
    dlg.txtPass->setText("Keep3");
    dlg.txtPassNew->setText("x");
    dlg.txtPassNew2->setText("x");
    dlg.btnCancel->click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(readPas(), "Keep3\r\n");
    EXPECT_TRUE(dialogs_.messages().empty());
}

// ---- failed writes --------------------------------------------------------------

// The CFG folder is missing (a plain file stands in its place): the write
// cannot even start. The message is shown, the dialog stays open, and the
// initial password stays in force.
TEST_F(LockTest, WriteIntoAMissingFolderIsReportedAndChangesNothing) {
    fs::remove_all(home_ / "CFG");
    // A plain file named CFG makes every path below it unusable, which fails the write whatever
    // rights the test runs with; removing write permission would not stop root.
    std::ofstream(home_ / "CFG") << "not a folder";
    zq::frmZQ540_PassMdy dlg(settings_, dialogs_);
    dlg.show();
    dlg.txtPass->setText("KD4WX");
    dlg.txtPassNew->setText("Never1");
    dlg.txtPassNew2->setText("Never1");
    dlg.btnOK->click();
    EXPECT_TRUE(dlg.isVisible());
    ASSERT_EQ(dialogs_.messages().size(), 1u);
    EXPECT_TRUE(dialogs_.messages()[0].startsWith("PASSWORD save fail."));
    // The message gives a reason for the failure but must contain neither the old nor the new
    // password.
    EXPECT_FALSE(dialogs_.messages()[0].contains("Never1"));
    EXPECT_FALSE(dialogs_.messages()[0].contains("KD4WX"));
    // The password file cannot be read here either, and the check treats that like a missing file,
    // so the initial password applies.
    EXPECT_TRUE(unlocks("KD4WX"));
    EXPECT_FALSE(unlocks("Never1"));
}

// A write that fails halfway (the file size limit stops it after a few bytes):
// the old digest stays whole, the old password still unlocks, no temporary
// file is left, and a retry once the disk takes it again succeeds.
TEST_F(LockTest, WriteThatFailsHalfwayKeepsTheOldPassword) {
    ASSERT_TRUE(change("KD4WX", "Old11", "Old11"));
    const auto before = readPas();
    ASSERT_TRUE(before);

    zq::frmZQ540_PassMdy dlg(settings_, dialogs_);
    dlg.show();
    dlg.txtPass->setText("Old11");
    dlg.txtPassNew->setText("New22");
    dlg.txtPassNew2->setText("New22");

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the limit raises SIGXFSZ, whose default action ends the process. Ignored, it lets
    // the write return EFBIG instead, so this has to come before the limit is lowered.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // The digest line is longer than 16 bytes, as "$argon2id$v=19$" alone takes 15, so the write
    // starts but cannot finish. Only the soft limit is lowered; with the hard limit untouched, the
    // process may raise it again.
    small.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The limit holds for the whole process, including a log file the test output may go to, so
    // just the click runs under it and the checks wait until it is restored.
    dlg.btnOK->click();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(dlg.isVisible());
    ASSERT_EQ(dialogs_.messages().size(), 1u);
    EXPECT_TRUE(dialogs_.messages()[0].startsWith("PASSWORD save fail."));
    // Expects the system's text for EFBIG at the end, which shows that the save failed because of
    // the size limit and not for another reason.
    EXPECT_TRUE(dialogs_.messages()[0].endsWith(QString::fromLocal8Bit(std::strerror(EFBIG))))
        << dialogs_.messages()[0].toStdString();
    EXPECT_EQ(readPas(), before);
    EXPECT_TRUE(unlocks("Old11"));
    EXPECT_FALSE(unlocks("New22"));
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(home_ / "CFG")) ++entries;
    // The one entry is ZQ540.PAS itself, since this test writes no settings file.
    EXPECT_EQ(entries, 1) << "no temporary file is left";

    // The same dialog, still open, saves once the write can succeed.
    dialogs_.clear();
    // Nothing is typed again: the boxes kept their entries after the failure, and Old11 is still
    // the valid old password because the file did not change.
    dlg.btnOK->click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(dialogs_.messages().empty());
    EXPECT_TRUE(unlocks("New22"));
    EXPECT_FALSE(unlocks("Old11"));
}

}  // namespace
