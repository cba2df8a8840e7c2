// The three settings dialogs driven offscreen: fields from the file, OK
// writes the whole file and applies, Cancel leaves all as it was; the port
// dialog's test open on a pseudo-terminal.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>

#include <pty.h>
#include <unistd.h>

#include "CommPort.h"
#include "FileSizeLimit.h"
#include "GridView.h"
#include "QtTestApp.h"
#include "ScriptedDialogs.h"
#include "SmallDisk.h"
#include "SettingsFixture.h"
#include "frmZQ540_MainLogic.h"
#include "frmZQ540_SetPort.h"
#include "frmZQ540_SetUMeter.h"
#include "frmZQ540_Set_DSave.h"

namespace zqtest {
namespace {

// The call runs during static initialisation, before main starts the tests. The pointer is there
// only to give the call a place at namespace scope and is not read again, hence maybe_unused.
[[maybe_unused]] testing::Environment* const kQtApp = zq::test::addQtAppEnvironment("test_settings");

// A serial control that records the port numbers it is asked to open.
class StubPort : public zq::CommPort {
public:
    // The port borrows `opened`, so the vector must outlive it. A `fail` whose number is 0, the
    // default, means open() succeeds.
    explicit StubPort(std::vector<int>* opened, zq::CommError fail = {}) : opened_(opened), fail_(fail) {}
    // The port number is recorded before the outcome is decided, so refused opens are counted as
    // well. It is whatever commPort() holds at that moment, so the caller has to set the port
    // first.
    bool open(zq::CommError* err) override {
        opened_->push_back(commPort());
        if (fail_.number != 0) {
            if (err) *err = fail_;
            return false;
        }
        // Assigns and returns in one step: open_ becomes true and so does the result.
        return open_ = true;
    }
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }
    void setRTSEnable(bool) override {}
    bool rtsEnable() const override { return false; }
    bool output(const std::string&) override { return open_; }
    std::string input() override { return {}; }
    int inBufferCount() const override { return 0; }
    void clearInBuffer() override {}

private:
    std::vector<int>* opened_;
    zq::CommError fail_;
    bool open_ = false;
};

// Shows a dialog with the keyboard focus in `box`, as the user leaves it.
void showWithFocusIn(QDialog& dlg, QWidget* box) {
    // The order matters: a widget gets the keyboard focus only once its window is shown and
    // active. The events this raises are queued, so they are processed before the test goes on.
    dlg.show();
    dlg.activateWindow();
    box->setFocus();
    QApplication::processEvents();
}

// Adds to SettingsTest what the dialogs need from outside: scripted answers in place of message
// and folder boxes, and a list of the ports opened. Both belong to the fixture, so a dialog built
// in a test body is gone before they are.
class DialogTest : public SettingsTest {
protected:
    // Every port made by the factory writes to the same opened_, in the order of the opens. `this`
    // is captured by pointer, so neither the factory nor its ports may outlive the fixture; `fail`
    // is copied.
    zq::CommPortFactory stubFactory(zq::CommError fail = {}) {
        return [this, fail] { return std::make_unique<StubPort>(&opened_, fail); };
    }
    std::vector<int> opened_;
    zq::ScriptedDialogs dialogs_;
};

// ---- Port Setting ----------------------------------------------------------------------

TEST_F(DialogTest, PortDialogShowsFileAndOkWritesItBackExactly) {
    const std::string file = "COM3\r\n19200\r\nE\r\n7\r\n2\r\nstd\r\nON\r\n";
    writeCfg("Comm.CFG", file);
    zq::LoadCommCfg(m(), &hook_);
    zq::frmZQ540_SetPort dlg(m(), &hook_, dialogs_, stubFactory());
    EXPECT_EQ(dlg.windowTitle(), "Port Setting");
    EXPECT_EQ(dlg.cmbPort->currentText(), "COM3");
    EXPECT_EQ(dlg.cmbBaud->currentText(), "19200");  // not in the list, shown as it is
    EXPECT_EQ(dlg.cmbParity->currentText(), "E");
    EXPECT_EQ(dlg.cmbData->currentText(), "7");
    EXPECT_EQ(dlg.cmbStop->currentText(), "2");
    EXPECT_EQ(dlg.cmbProtocol->currentText(), "std");
    EXPECT_EQ(dlg.cmbRTS->currentText(), "ON");
    EXPECT_EQ(dlg.cmbPort->count(), 16);
    // List indexes start at 0, so the entry at index i is port i + 1: index 15 is COM16.
    EXPECT_EQ(dlg.cmbPort->itemText(15), "COM16");
    EXPECT_EQ(dlg.cmbBaud->count(), 4);
    EXPECT_EQ(opened_, std::vector<int>{3});  // the load test-opens the saved port
    EXPECT_EQ(dlg.lblMsg->text(), "");

    writeCfg("Comm.CFG", "");  // OK writes the whole file from the boxes
    dlg.btnOK->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(readCfg("Comm.CFG"), file);
    // Lower-case "std" gives a checksum length of 2 here, while upper-case "STD" in
    // PortDialogCancelChangesNothing leaves it at 0.
    EXPECT_EQ(m().gChecksumLen, 2);
    EXPECT_TRUE(dialogs_.messages().empty());
}

TEST_F(DialogTest, PortDialogOkAppliesTypedValues) {
    zq::LoadCommCfg(m(), &hook_);
    zq::frmZQ540_SetPort dlg(m(), &hook_, dialogs_, stubFactory());
    dlg.cmbPort->setCurrentText("COM12");
    dlg.cmbBaud->setCurrentText("4800");
    dlg.cmbProtocol->setCurrentText("SUM");
    dlg.cmbRTS->setCurrentText("ON");
    dlg.btnOK->click();
    // Only four boxes were changed; N, 8 and 1 come from the settings the dialog was opened with.
    // OK has to write all seven lines, not just the changed ones.
    EXPECT_EQ(readCfg("Comm.CFG"), crlf({"COM12", "4800", "N", "8", "1", "SUM", "ON"}));
    EXPECT_EQ(zq::CommCfgOf(m()), (zq::CommCfg{"COM12", "4800", "N", "8", "1", "SUM", "ON"}));
    EXPECT_EQ(m().gChecksumLen, 2);
    EXPECT_EQ(hook_.panels[1], "COM12");
    // One panel shows four settings joined by commas: baud rate, parity, data bits and stop bits.
    EXPECT_EQ(hook_.panels[2], "4800,N,8,1");
    EXPECT_EQ(hook_.panels[5], "SUM");
}

TEST_F(DialogTest, PortDialogCancelChangesNothing) {
    const std::string file = crlf({"COM2", "2400", "O", "8", "1", "STD", "OFF"});
    writeCfg("Comm.CFG", file);
    zq::LoadCommCfg(m(), &hook_);
    // Counted after the load, which is given the same hook. The comparison at the end therefore
    // covers building the dialog as well as Cancel.
    const int writes = hook_.writes;
    zq::frmZQ540_SetPort dlg(m(), &hook_, dialogs_, stubFactory());
    dlg.cmbPort->setCurrentText("COM9");
    dlg.cmbProtocol->setCurrentText("SUM");
    dlg.btnCancel->click();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(readCfg("Comm.CFG"), file);
    EXPECT_EQ(m().gCommPort, "COM2");
    EXPECT_EQ(m().gChecksumLen, 0);
    EXPECT_EQ(hook_.writes, writes);
}

TEST_F(DialogTest, PortDialogFailedWriteIsReportedAndSettingsAct) {
    fs::create_directory(cfg("Comm.CFG"));  // a folder where the file should be
    // The file inside keeps the folder from being empty, so a plain remove cannot clear it out of
    // the way. Its content is checked after the failed save.
    writeFile(cfg("Comm.CFG") / "keep", "x");
    zq::frmZQ540_SetPort dlg(m(), &hook_, dialogs_, stubFactory());
    dlg.cmbProtocol->setCurrentText("SUM");
    dlg.btnOK->click();
    ASSERT_EQ(dialogs_.messages().size(), 1u);
    EXPECT_TRUE(dialogs_.messages()[0].startsWith("Cannot save CFG/Comm.CFG")) << dialogs_.messages()[0].toStdString();
    EXPECT_EQ(readFile(cfg("Comm.CFG") / "keep"), "x");
    // A failed save does not hold back the new protocol: it is in force for this run although the
    // file could not be written.
    EXPECT_EQ(m().gChecksumLen, 2);
}

// A settings file that finds no room: a full disk (a small tmpfs as CFG/,
// filled up) or the file size limit. The message names the file and the
// system's reason, the old file stays whole, no temporary file is left, and
// the settings act all the same.
struct RoomCase {
    // Also becomes the end of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    bool fullDisk;  // else the file size limit
    int err;        // the reason the message names
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RoomCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const RoomCase& c, std::ostream* os) { *os << c.name; }

class PortDialogRoomTest : public DialogTest, public testing::WithParamInterface<RoomCase> {};

TEST_P(PortDialogRoomTest, FailedWriteNamesTheReasonAndKeepsTheFile) {
    const RoomCase& c = GetParam();
    // Declared first so that the disk is in place before Comm.CFG is written to it and goes only
    // after the dialog and all the checks. Where such a disk cannot be made, the case is skipped
    // instead of failed.
    std::optional<zq::test::SmallDisk> disk;
    if (c.fullDisk) {
        disk.emplace((home_ / "CFG").string(), 16 * 1024);
        if (!disk->ok()) GTEST_SKIP() << disk->why();
    }
    const std::string file = "COM2\r\n9600\r\nN\r\n8\r\n1\r\nNONE\r\n200\r\n";
    writeCfg("Comm.CFG", file);
    // Filling starts only after Comm.CFG is written, because the old file must be whole on the
    // disk for the later comparison to mean anything.
    if (c.fullDisk) {
        std::ofstream filler(cfg("filler"), std::ios::binary);
        const std::string block(4096, 'f');
        // The flush in the condition pushes each block out at once, so a full disk shows up as a
        // failed stream and ends the loop. Without it the error could stay hidden in the stream's
        // buffer for a while.
        while (filler.write(block.data(), std::streamsize(block.size())) && filler.flush()) {
        }
    }
    zq::frmZQ540_SetPort dlg(m(), &hook_, dialogs_, stubFactory());
    dlg.cmbProtocol->setCurrentText("SUM");
    {
        // The limit lives only for the click. The old text is 32 bytes, over the limit of 16, so a
        // limit set before writeCfg would have hit the preparation instead of the save.
        std::optional<zq::test::FileSizeLimit> limit;
        if (!c.fullDisk) limit.emplace(16);
        dlg.btnOK->click();
    }
    ASSERT_EQ(dialogs_.messages().size(), 1u);
    const QString message = dialogs_.messages()[0];
    EXPECT_TRUE(message.startsWith("Cannot save CFG/Comm.CFG.\n")) << message.toStdString();
    // strerror gives bytes in the local encoding, hence fromLocal8Bit. The expected text is built
    // from the error number, so the test does not depend on the system's wording.
    EXPECT_TRUE(message.endsWith(QString::fromLocal8Bit(std::strerror(c.err)))) << message.toStdString();
    EXPECT_EQ(readCfg("Comm.CFG"), file);
    // Collects all that is in CFG/ except the test's own filler. A temporary file left behind by
    // the failed save would appear as a second name.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(home_ / "CFG"))
        if (e.path().filename() != "filler") names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"Comm.CFG"});
    EXPECT_EQ(m().gChecksumLen, 2);
}

// The last argument names each case after RoomCase::name instead of its index, so a failure reads
// FullDisk or FileTooLarge rather than 0 or 1.
INSTANTIATE_TEST_SUITE_P(Rooms, PortDialogRoomTest,
                         testing::Values(RoomCase{"FullDisk", true, ENOSPC}, RoomCase{"FileTooLarge", false, EFBIG}),
                         [](const testing::TestParamInfo<RoomCase>& i) { return std::string(i.param.name); });

TEST_F(DialogTest, PortDialogLeavesAWriteProtectedFileAsItWas) {
    const std::string file = "COM2\r\n9600\r\nN\r\n8\r\n1\r\nNONE\r\n200\r\n";
    writeCfg("Comm.CFG", file);
    // Without an option this replaces the whole mode, leaving read permission only. Swapping in a
    // new file by rename needs write permission on the folder, not on the file, so the mode alone
    // would not stop such a save; the test requires a refusal all the same.
    fs::permissions(cfg("Comm.CFG"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    zq::frmZQ540_SetPort dlg(m(), &hook_, dialogs_, stubFactory());
    dlg.cmbProtocol->setCurrentText("SUM");
    dlg.btnOK->click();
    ASSERT_EQ(dialogs_.messages().size(), 1u);
    EXPECT_TRUE(dialogs_.messages()[0].startsWith("Cannot save CFG/Comm.CFG")) << dialogs_.messages()[0].toStdString();
    // With perm_options::add the read bits stay as they are and only the owner's write bit comes
    // back.
    fs::permissions(cfg("Comm.CFG"), fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(readCfg("Comm.CFG"), file);
}

TEST_F(DialogTest, PortTestOpenWhichPortAndWhichText) {
    struct Case {
        const char* portText;
        zq::CommError fail;
        std::vector<int> opened;
        const char* msg;
    };
    // The number is read from behind the three letters, and a fraction is dropped: "COM2.5" opens
    // port 2. COM99 is not in the list but is still passed to the port, whose own error text then
    // appears in the label.
    const Case cases[] = {
        {"COM5", {}, {5}, ""},
        {"COM", {}, {}, ""},    // too short: nothing tested
        {"CO", {}, {}, ""},
        {"", {}, {}, ""},
        {"COM2.5", {}, {2}, ""},
        {"COM7", {zq::kCommErrDevice, "Cannot open COM7 (/dev/ttyS6): Permission denied"}, {7},
         "Cannot open COM7 (/dev/ttyS6): Permission denied"},
        {"COM99", {zq::kCommErrInvalidPort, zq::kCommTextInvalidPort}, {99}, zq::kCommTextInvalidPort},
    };
    for (const auto& c : cases) {
        // The list is shared by all rounds and the constructor does the test open, so it must be
        // emptied before the dialog is built, not after.
        opened_.clear();
        // The dialog takes its port text from the module's setting, so the case needs no Comm.CFG.
        // The text is shown unchanged even when it names no usable port.
        m().gCommPort = c.portText;
        zq::frmZQ540_SetPort dlg(m(), &hook_, dialogs_, stubFactory(c.fail));
        EXPECT_EQ(opened_, c.opened) << c.portText;
        EXPECT_EQ(dlg.lblMsg->text().toStdString(), c.msg) << c.portText;
        EXPECT_EQ(dlg.cmbPort->currentText(), c.portText);
    }
}

TEST_F(DialogTest, ChoosingAnEntryTestsItsPort) {
    m().gCommPort = "COM1";
    zq::frmZQ540_SetPort dlg(m(), &hook_, dialogs_, stubFactory());
    // Drops the constructor's own test of COM1, so that only the choices below are counted.
    opened_.clear();
    // Changing the text from code does not emit activated, so the signal is raised by hand. It
    // carries the list index: 15 stands for COM16 and 4 for COM5, giving 16 and 5 in that order.
    emit dlg.cmbPort->activated(15);  // the user picks the last entry, COM16
    emit dlg.cmbPort->activated(4);
    EXPECT_EQ(opened_, (std::vector<int>{16, 5}));
}

TEST_F(DialogTest, TypingAnEntrysTextTestsNothing) {
    m().gCommPort = "COM1";
    zq::frmZQ540_SetPort dlg(m(), &hook_, dialogs_, stubFactory());
    showWithFocusIn(dlg, dlg.cmbPort);
    opened_.clear();
    // Keys are sent once to the box and once to the line edit inside it, since a handler could sit
    // on either. COM5 is chosen because it matches an entry: QComboBox may itself report typed
    // text as activated when it equals one, and that must not open the port.
    for (QWidget* target : {static_cast<QWidget*>(dlg.cmbPort), static_cast<QWidget*>(dlg.cmbPort->lineEdit())}) {
        dlg.cmbPort->lineEdit()->selectAll();
        QTest::keyClicks(target, "COM5");
        QTest::keyClick(target, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(dlg.cmbPort->currentText(), "COM5");
    }
    EXPECT_TRUE(opened_.empty());
    // The text typed is kept (the box accepts typed text) and choosing from
    // the list still tests.
    emit dlg.cmbPort->activated(5);
    EXPECT_EQ(opened_, std::vector<int>{6});
}

TEST_F(DialogTest, ClosingWithTypedTextInFocusReachesNoHandler) {
    m().gCommPort = "COM1";
    {
        zq::frmZQ540_SetPort dlg(m(), &hook_, dialogs_, stubFactory());
        showWithFocusIn(dlg, dlg.cmbPort);
        dlg.cmbPort->lineEdit()->setText("COM4");  // an entry's text, typed: leaving the box tests it
    }
    // The 1 is the constructor's test of COM1. Destroying a dialog takes the focus from its box,
    // which can raise signals while its members are going; a handler run then would have added a
    // 4.
    EXPECT_EQ(opened_, std::vector<int>{1});
    {
        // The same for the interval box, left holding 75, a value its check would change. Nothing
        // is compared afterwards: the point is that the dialog goes without a crash.
        zq::frmZQ540_Set_DSave dlg(m(), &hook_, dialogs_);
        showWithFocusIn(dlg, dlg.txtSaveInterval);
        dlg.txtSaveInterval->setText("75");
    }
}

// The port dialog against a real pseudo-terminal as COM5.
class PtyTestOpen : public DialogTest {
protected:
    // The base runs first because writeCfg and root_ rely on what it sets up. Each line written
    // maps a port to a device path, parted by a TAB: COM5 to the terminal just made and COM6 to a
    // path that does not exist.
    void SetUp() override {
        DialogTest::SetUp();
        ASSERT_EQ(::openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
        writeCfg("SerialPorts.CFG", "COM5\t" + std::string(::ttyname(slave_)) + "\r\nCOM6\t" +
                                        (root_ / "no_such_tty").string() + "\r\n");
    }
    // Runs even when an ASSERT in SetUp has failed. The descriptors are then still -1, and close
    // simply returns an error for that.
    void TearDown() override {
        ::close(master_);
        ::close(slave_);
        DialogTest::TearDown();
    }
    // Both ends stay open for the whole test. If the master were closed, the terminal would be
    // hung up and COM5 could no longer be opened normally.
    int master_ = -1, slave_ = -1;
};

TEST_F(PtyTestOpen, FreeHeldAndMissingPorts) {
    {
        // No factory is passed in this test, so the dialog uses its default port and opens the
        // real device.
        m().gCommPort = "COM5";
        zq::frmZQ540_SetPort dlg(m(), &hook_, dialogs_);
        EXPECT_EQ(dlg.lblMsg->text(), "");
        EXPECT_FALSE(dlg.MSComm1->isOpen());  // opened and closed again
    }
    {
        // The main window holds the port open.
        auto held = zq::makeTtyCommPort();
        // Port 5 is the COM5 of the mapping file. gCommPort still says COM5 from the block above,
        // so the dialog built below tries the very port held here.
        held->setCommPort(5);
        zq::CommError err;
        ASSERT_TRUE(held->open(&err)) << err.description;
        zq::frmZQ540_SetPort dlg(m(), &hook_, dialogs_);
        EXPECT_EQ(dlg.lblMsg->text(), zq::kCommTextPortOpen);
        // The dialog's refused attempt must not disturb the port already in use.
        EXPECT_TRUE(held->isOpen());
        held->close();
        dlg.TestOpenPort(5);  // free again: the message goes
        EXPECT_EQ(dlg.lblMsg->text(), "");
    }
    {
        m().gCommPort = "COM6";
        zq::frmZQ540_SetPort dlg(m(), &hook_, dialogs_);
        // The text carries both the port's name and the mapped device path, which shows that COM6
        // was looked up in SerialPorts.CFG.
        EXPECT_EQ(dlg.lblMsg->text().toStdString(), std::string(zq::kCommTextInvalidPort) + ": COM6 (" +
                                                        (root_ / "no_such_tty").string() + " does not exist)");
    }
}

// ---- Usable Meter --------------------------------------------------------------------------

TEST_F(DialogTest, MeterDialogShowsFileRows) {
    // Covers the uneven lines: a mark without a TAB gives an empty name, a lower-case mark is kept
    // as it is, and text after a second TAB is dropped. Rows beyond the end of the file show X and
    // no name, as the sixth expected row does.
    writeCfg("SetEnv.INI", crlf({"O\tfirst", "X\tsecond", "O", "o\tlower", "X\t보일러\textra"}));
    zq::frmZQ540_SetUMeter dlg(m(), &hook_, dialogs_, nullptr);
    const zq::CellTable& t = dlg.ListTable;
    EXPECT_EQ(dlg.windowTitle(), "Usable Meter");
    EXPECT_EQ(t.maxRows(), 99);
    EXPECT_EQ(t.text(0, 0), "M-No");
    // Cells are addressed column first, then row. Row 0 holds the headings, so the row number is
    // the meter number.
    EXPECT_EQ(t.text(0, 42), "42");
    const std::vector<zq::MeterListRow> want = {
        {"O", "first"}, {"X", "second"}, {"O", ""}, {"o", "lower"}, {"X", "보일러"}, {"X", ""}};
    const auto rows = dlg.Rows();
    EXPECT_EQ(std::vector<zq::MeterListRow>(rows.begin(), rows.begin() + 6), want);
    // Rows() has no heading row and starts at 0, so index 98 is meter 99.
    EXPECT_EQ(rows[98], (zq::MeterListRow{"X", ""}));
    EXPECT_EQ(t.kind(1, 7), zq::CellKind::DropDown);
    EXPECT_EQ(t.dropDownItems(1, 7), (std::vector<std::string>{"O", "X"}));
    EXPECT_TRUE(t.altRowColors());
    EXPECT_EQ(t.altRowColor(1), 0x00C0FFC0u);  // RGB 192, 255, 192
    EXPECT_EQ(t.altRowColor(2), zq::kWhite);
    EXPECT_EQ(t.foreColor(3, 5), zq::kBlack);
}

TEST_F(DialogTest, MeterDialogOkSavesRebuildsAndKeepsSelection) {
    writeCfg("SetEnv.INI", crlf(meterLines({{3, "O\tthree"}, {7, "O\tseven"}})));
    zq::LoadUsableMeters(m());
    // gSelMeter is an index from 0 into gMeterAddr. The file marks meters 3 and 7, so index 1 is
    // address 7 and the two values agree.
    m().gSelAddr = 7;
    m().gSelMeter = 1;
    // A mark in the old table: it must be gone after OK, which shows that the table was rebuilt.
    m().MeterStatusTable.setText(2, 1, "OK");
    zq::frmZQ540_SetUMeter dlg(m(), &hook_, dialogs_, nullptr);
    dlg.ListTable.setText(1, 3, "X");
    dlg.ListTable.setText(1, 1, "O");
    // A TAB parts the columns in the file, so one inside a name would cut the name short on the
    // next load. It is saved as a space.
    dlg.ListTable.setText(3, 1, "new\tone");
    dlg.btnOK->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(readCfg("SetEnv.INI"), crlf(meterLines({{1, "O\tnew one"}, {3, "X\tthree"}, {7, "O\tseven"}})));
    // Meter 3 was switched off and meter 1 on, so the list goes from {3, 7} to {1, 7}. Meter 7 is
    // index 1 in both, and the selection holds by index and by address.
    EXPECT_EQ(m().gMeterAddr, (std::vector<int>{1, 7}));
    EXPECT_EQ(m().gSelMeter, 1);
    EXPECT_EQ(m().gSelAddr, 7);
    EXPECT_EQ(m().MeterStatusTable.text(2, 1), "");
    EXPECT_EQ(m().MeterStatusTable.text(1, 2), "7");
}

TEST_F(DialogTest, MeterDialogKeepsRowsAfterLineWithoutTab) {
    // Reading on past the line without a TAB: OK writes line 9 back as usable.
    writeCfg("SetEnv.INI", crlf(meterLines({{4, "X"}, {9, "O\tnine"}})));
    zq::frmZQ540_SetUMeter dlg(m(), &hook_, dialogs_, nullptr);
    dlg.btnOK->click();
    EXPECT_EQ(readCfg("SetEnv.INI"), crlf(meterLines({{9, "O\tnine"}})));
    // LoadUsableMeters was not called in this test, so this list comes from OK itself.
    EXPECT_EQ(m().gMeterAddr, std::vector<int>{9});
}

TEST_F(DialogTest, MeterDialogRefusesListWithoutMeter) {
    const std::string file = crlf(meterLines({{5, "O\tfive"}}));
    writeCfg("SetEnv.INI", file);
    zq::LoadUsableMeters(m());
    zq::frmZQ540_SetUMeter dlg(m(), &hook_, dialogs_, nullptr);
    dlg.ListTable.setText(1, 5, "X");
    dlg.btnOK->click();
    EXPECT_EQ(dialogs_.messages(), std::vector<QString>{"Select Usable Meter."});
    // The dialog has not been closed, so there is no outcome to compare with; the check is only
    // that it was not accepted.
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(readCfg("SetEnv.INI"), file);
    EXPECT_EQ(m().gMeterAddr, std::vector<int>{5});
    EXPECT_EQ(m().MeterStatusTable.maxRows(), 1);
}

TEST_F(DialogTest, MeterDialogCancelAndMissingFile) {
    zq::LoadUsableMeters(m());
    // A count that a rebuild of the tables would lose, so finding it again after Cancel shows that
    // nothing was rebuilt.
    m().CommCountTable.setText(1, 1, "4");
    zq::frmZQ540_SetUMeter dlg(m(), &hook_, dialogs_, nullptr);
    // With no file every row shows X, yet the module works with meter 1 as its fallback. The
    // dialog does not show that fallback as a choice made by the user.
    for (const auto& row : dlg.Rows()) EXPECT_EQ(row, (zq::MeterListRow{"X", ""}));
    dlg.ListTable.setText(1, 2, "O");
    dlg.btnCancel->click();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_FALSE(fs::exists(cfg("SetEnv.INI")));
    EXPECT_EQ(m().gMeterAddr, std::vector<int>{1});
    EXPECT_EQ(m().CommCountTable.text(1, 1), "4");
}

// ---- Data Save Setting -------------------------------------------------------------------

class DSaveDialog : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // Only the path is set; the folder is not created here. FieldsFromFileAndExampleLabels
        // relies on this when it checks that the dialog makes it.
        folder_ = (root_ / "logs").string();
    }
    // The eight lines in file order: save on or off, interval, unit, folder, file name, daily
    // flag, hour and minute of the day change. "PLANT" differs from the default name ZQ540, so a
    // test can tell file values from defaults.
    std::vector<std::string> fileLines(const std::string& daily = "1") const {
        return {"Yes", "15", "sec", folder_, "PLANT", daily, "6", "30"};
    }
    std::string folder_;
};

TEST_F(DSaveDialog, FieldsFromFileAndExampleLabels) {
    writeCfg("SaveData.INI", crlf(fileLines("0")));
    zq::frmZQ540_Set_DSave dlg(m(), &hook_, dialogs_);
    EXPECT_EQ(dlg.windowTitle(), "Data Save Setting");
    EXPECT_EQ(dlg.Fields(), (zq::DataSaveFields{"Yes", "15", "sec", folder_, "PLANT", false, "6", "30"}));
    EXPECT_TRUE(fs::is_directory(folder_));  // the folder shown is made
    // Loading does not touch the examples; a click does.
    EXPECT_EQ(dlg.lblMSG->text(), "-. Meter = 1 :  _01_YYYYMMDD.DAT");
    EXPECT_EQ(dlg.lblMSG2->text(), "-. Meter = 99 :  _99_YYYYMMDD.DAT");
    // The file's "0" leaves the box unchecked, so the first click checks it and the date appears
    // in the example. The second click unchecks it and the date goes.
    dlg.chbDSaveF->click();
    EXPECT_TRUE(dlg.chbDSaveF->isChecked());
    EXPECT_EQ(dlg.lblMSG->text(), "-. DEVICE = 1 :  _01_YYYYMMDD.DAT");
    EXPECT_EQ(dlg.lblMSG2->text(), "-. DEVICE = 99 :  _99_YYYYMMDD.DAT");
    dlg.chbDSaveF->click();
    EXPECT_EQ(dlg.lblMSG->text(), "-. DEVICE = 1 :  _01.DAT");
    EXPECT_EQ(dlg.lblMSG2->text(), "-. DEVICE = 99 :  _99.DAT");
}

TEST_F(DSaveDialog, ShortFileShowsSettingsInForce) {
    // Three lines instead of eight: the file is passed over as a whole, not used as far as it
    // goes. The interval shown is therefore 42 from the module, not 15 from the file.
    writeCfg("SaveData.INI", crlf({"Yes", "15", "sec"}));
    m().gDSaveEnable = "Yes";
    m().gDSaveIntv = 42;
    m().gDSaveFolder = folder_;
    m().gDSaveDaily = false;
    m().gDayChgHH = 7;
    zq::frmZQ540_Set_DSave dlg(m(), &hook_, dialogs_);
    EXPECT_EQ(dlg.Fields(), (zq::DataSaveFields{"Yes", "42", "min", folder_, "ZQ540", false, "7", "0"}));
}

TEST_F(DSaveDialog, IntervalHeldToOneToSixty) {
    zq::frmZQ540_Set_DSave dlg(m(), &hook_, dialogs_);
    // Empty, negative and too small values become 1, and anything above 60 becomes 60, including
    // 60.5. The range is the same for both units.
    const std::pair<const char*, const char*> cases[] = {
        {"0", "1"}, {"", "1"}, {"-5", "1"}, {"0.5", "1"}, {"75", "60"}, {"60.5", "60"}, {"30", "30"}, {"60", "60"}, {"1", "1"}};
    for (const char* unit : {"sec", "min"}) {
        dlg.cmbUnit->setCurrentText(unit);
        for (const auto& [typed, held] : cases) {
            // Setting the text from code gets round the filter on typed keys, so values such as
            // "-5" can reach the check, which is then called directly.
            dlg.txtSaveInterval->setText(typed);
            dlg.txtSaveInterval_InputCheck();
            EXPECT_EQ(dlg.txtSaveInterval->text(), held) << typed << " " << unit;
        }
    }
}

TEST_F(DSaveDialog, NumericBoxesTakeDigitsOnly) {
    zq::frmZQ540_Set_DSave dlg(m(), &hook_, dialogs_);
    struct Case {
        QLineEdit* box;
        const char* typed;
        const char* shown;
    };
    // Keys that are not digits are dropped one by one and the rest close up, so "-7.5" becomes 75.
    // The filter sets no upper bound: 24 stays in the hour box. The boxes end with 75, 24 and 30,
    // which the save below uses.
    for (Case c : {Case{dlg.txtSaveInterval, "a1x5 ", "15"}, Case{dlg.txtSaveInterval, "-7.5", "75"},
                   Case{dlg.txtDayHH, "O6h", "6"}, Case{dlg.txtDayMM, "3,0", "30"}, Case{dlg.txtDayHH, "24", "24"}}) {
        c.box->clear();
        QTest::keyClicks(c.box, c.typed);
        EXPECT_EQ(c.box->text().toStdString(), c.shown) << c.typed;
    }
    // The interval typed "75" is held to 60 when OK saves it.
    dlg.lblFolder->setText(QString::fromStdString(folder_));
    dlg.txtFName->setText("ZQ540");
    dlg.btnOK->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(m().gDSaveIntv, 60);
    EXPECT_EQ(m().gDayChgHH, 24);
    EXPECT_EQ(m().gDayChgMM, 30);
}

TEST_F(DSaveDialog, OkRefusesMissingFolderOrName) {
    writeCfg("SaveData.INI", crlf(fileLines()));
    const std::string before = readCfg("SaveData.INI");
    struct Case {
        const char* folder;  // "@" = the good folder
        const char* name;
        const char* msg;
    };
    // The folder is checked before the name, so with both empty only the folder is reported. Names
    // holding a slash or backslash, and "..", are refused like an empty one, since they would lead
    // out of the chosen folder.
    const Case cases[] = {{"", "PLANT", "Select Folder."}, {"", "", "Select Folder."},
                          {"@", "", "Input File Name."},   {"@", "a/b", "Input File Name."},
                          {"@", "..", "Input File Name."}, {"@", "x\\y", "Input File Name."}};
    for (const auto& c : cases) {
        // A fresh recorder for each case, so the list compared below holds this case's messages
        // only.
        zq::ScriptedDialogs dialogs;
        zq::frmZQ540_Set_DSave dlg(m(), &hook_, dialogs);
        dlg.lblFolder->setText(std::string(c.folder) == "@" ? QString::fromStdString(folder_) : QString(c.folder));
        dlg.txtFName->setText(c.name);
        dlg.btnOK->click();
        EXPECT_EQ(dialogs.messages(), std::vector<QString>{c.msg}) << c.folder << "|" << c.name;
        EXPECT_NE(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(readCfg("SaveData.INI"), before);
        // The file says PLANT, but the test never loads it into the module, so the default name
        // must still be there after a refusal.
        EXPECT_EQ(m().gDSaveFName, "ZQ540");
    }
}

TEST_F(DSaveDialog, OkWritesEightLinesAndApplies) {
    writeCfg("SaveData.INI", crlf(fileLines()));
    zq::frmZQ540_Set_DSave dlg(m(), &hook_, dialogs_);
    dlg.cmbSave->setCurrentText("No");
    dlg.txtSaveInterval->setText("2.5");
    dlg.cmbUnit->setCurrentText("min");
    dlg.txtFName->setText("로그");
    dlg.chbDSaveF->click();  // unchecked
    dlg.txtDayHH->setText("25");
    dlg.txtDayMM->setText("99");
    dlg.btnOK->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // The boxes are written as they stand: "2.5" stays in the file although the interval in force
    // is 2, and hour 25 and minute 99 are kept without being limited.
    EXPECT_EQ(readCfg("SaveData.INI"), crlf({"No", "2.5", "min", folder_, "로그", "0", "25", "99"}));
    EXPECT_EQ(m().gDSaveEnable, "No");
    EXPECT_EQ(m().gDSaveIntv, 2);
    EXPECT_EQ(m().gDSaveUnit, "min");
    EXPECT_EQ(m().gDSaveFolder, folder_);
    EXPECT_EQ(m().gDSaveFName, "로그");
    EXPECT_FALSE(m().gDSaveDaily);
    EXPECT_EQ(m().gDayChgHH, 25);
    EXPECT_EQ(m().gDayChgMM, 99);
    EXPECT_EQ(hook_.labels["lblDaySave"], "No");
    EXPECT_EQ(hook_.labels["lblDSave_Enable"], "No");
    EXPECT_EQ(hook_.labels["lblDSave_Intv"], "2");
    EXPECT_EQ(hook_.labels["lblDSave_Unit"], "min");
    // What OK wrote is what start-up reads.
    zq::mdlZQ540 fresh;
    // A new module without a hook: what it holds besides its defaults can come only from the file.
    zq::LoadSaveDataIni(fresh, nullptr);
    EXPECT_EQ(fresh.gDSaveFName, "로그");
    EXPECT_EQ(fresh.gDSaveIntv, 2);
    EXPECT_FALSE(fresh.gDSaveDaily);
}

// The Save and Unit boxes take typed text. Logging tests the exact list
// texts, so a text naming an entry in another case (blanks around it
// dropped) is saved as that entry; any other text is refused with a message
// naming the field: no file written, nothing applied, the dialog stays open
// with the text as typed.
TEST_F(DSaveDialog, TypedSaveAndUnitAreTakenAsTheirEntryOrRefused) {
    writeCfg("SaveData.INI", crlf(fileLines()));
    const std::string before = readCfg("SaveData.INI");
    const char* const saveMsg = "Save: choose Yes or No.";
    const char* const unitMsg = "Unit: choose sec or min.";
    struct Case {
        const char* save;
        const char* unit;
        const char* takenSave;  // nullptr: refused with `msg`
        const char* takenUnit;
        const char* msg;
    };
    // Case is folded and outer blanks are dropped, but nothing more: full-width letters and an
    // accented i do not match. When both fields are wrong, as with "maybe" and "hour", only Save
    // is reported, because it is checked first.
    const Case cases[] = {
        {"yes", "MIN", "Yes", "min", nullptr},     {"NO", "Sec", "No", "sec", nullptr},
        {"No", "sec", "No", "sec", nullptr},       {" yEs ", "\tmin ", "Yes", "min", nullptr},
        {"y", "min", nullptr, nullptr, saveMsg},   {"", "min", nullptr, nullptr, saveMsg},
        {"   ", "sec", nullptr, nullptr, saveMsg}, {"Yes!", "sec", nullptr, nullptr, saveMsg},
        {"ｙｅｓ", "sec", nullptr, nullptr, saveMsg}, {"Yes", "minutes", nullptr, nullptr, unitMsg},
        {"Yes", "", nullptr, nullptr, unitMsg},    {"No", "1 min", nullptr, nullptr, unitMsg},
        {"Yes", "mín", nullptr, nullptr, unitMsg}, {"maybe", "hour", nullptr, nullptr, saveMsg},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.save) + "|" + c.unit);
        // File and settings are put back in each round, because an accepted case rewrites both and
        // the next refused case compares with these starting values.
        writeCfg("SaveData.INI", crlf(fileLines()));
        m().gDSaveEnable = "No";
        m().gDSaveUnit = "min";
        m().gDSaveFName = "ZQ540";
        zq::ScriptedDialogs dialogs;
        zq::frmZQ540_Set_DSave dlg(m(), &hook_, dialogs);
        dlg.cmbSave->setCurrentText(QString::fromUtf8(c.save));
        dlg.cmbUnit->setCurrentText(QString::fromUtf8(c.unit));
        dlg.btnOK->click();
        if (c.takenSave) {
            EXPECT_TRUE(dialogs.messages().empty());
            EXPECT_EQ(dlg.result(), QDialog::Accepted);
            EXPECT_EQ(readCfg("SaveData.INI"), crlf({c.takenSave, "15", c.takenUnit, folder_, "PLANT", "1", "6", "30"}));
            EXPECT_EQ(m().gDSaveEnable, c.takenSave);
            EXPECT_EQ(m().gDSaveUnit, c.takenUnit);
            EXPECT_EQ(hook_.labels["lblDSave_Enable"], c.takenSave);
            EXPECT_EQ(hook_.labels["lblDSave_Unit"], c.takenUnit);
        } else {
            EXPECT_EQ(dialogs.messages(), std::vector<QString>{QString::fromUtf8(c.msg)});
            EXPECT_NE(dlg.result(), QDialog::Accepted);
            EXPECT_EQ(readCfg("SaveData.INI"), before);
            EXPECT_EQ(m().gDSaveEnable, "No");
            EXPECT_EQ(m().gDSaveUnit, "min");
            // The dialog shows PLANT from the file, so ZQ540 here proves that the refusal came
            // before any field was applied, not just Save and Unit.
            EXPECT_EQ(m().gDSaveFName, "ZQ540");
            EXPECT_EQ(dlg.cmbSave->currentText(), QString::fromUtf8(c.save));
            EXPECT_EQ(dlg.cmbUnit->currentText(), QString::fromUtf8(c.unit));
        }
    }
}

TEST_F(DSaveDialog, FolderPickerAndCancel) {
    writeCfg("SaveData.INI", crlf(fileLines()));
    const std::string before = readCfg("SaveData.INI");
    zq::LoadSaveDataIni(m(), &hook_);
    // Taken after the load, which writes to the hook itself. The final comparison then shows that
    // the picker and Cancel wrote nothing.
    const int writes = hook_.writes;
    zq::frmZQ540_Set_DSave dlg(m(), &hook_, dialogs_);
    const QString other = QString::fromStdString((root_ / "other").string());
    // The answers are used in the order given, one for each click; nullopt stands for a picker
    // that was cancelled.
    dialogs_.answerFolder(other);
    dialogs_.answerFolder(std::nullopt);
    dlg.lblFolder_Click();
    EXPECT_EQ(dlg.lblFolder->text(), other);
    dlg.lblFolder_Click();  // cancelled: stays
    EXPECT_EQ(dlg.lblFolder->text(), other);
    const auto asked = dialogs_.calls(zq::ScriptedDialogs::Kind::Folder);
    // The cancelled picker counts too, so two clicks make two calls.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].title, QString::fromUtf8("폴더를 선택하시오"));
    dlg.txtFName->setText("OTHER");
    dlg.btnCancel->click();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(readCfg("SaveData.INI"), before);
    EXPECT_EQ(m().gDSaveFolder, folder_);
    EXPECT_EQ(m().gDSaveFName, "PLANT");
    EXPECT_EQ(hook_.writes, writes);
}

TEST_F(DSaveDialog, FailedWriteIsReportedAndSettingsAct) {
    fs::create_directory(cfg("SaveData.INI"));
    zq::frmZQ540_Set_DSave dlg(m(), &hook_, dialogs_);
    // Without a folder OK would stop at its own check and never reach the write that is meant to
    // fail.
    dlg.lblFolder->setText(QString::fromStdString(folder_));
    dlg.cmbSave->setCurrentText("Yes");
    dlg.btnOK->click();
    ASSERT_EQ(dialogs_.messages().size(), 1u);
    EXPECT_TRUE(dialogs_.messages()[0].startsWith("Cannot save CFG/SaveData.INI"));
    // This folder is empty, unlike the one in the port dialog's test, so a plain remove would
    // succeed on it. It must still be there after the failed save.
    EXPECT_TRUE(fs::is_directory(cfg("SaveData.INI")));
    EXPECT_EQ(m().gDSaveEnable, "Yes");
    EXPECT_EQ(m().gDSaveFolder, folder_);
}

}  // namespace
}  // namespace zqtest
