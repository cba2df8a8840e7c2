// Port toggle, line scan and meter selection of the main window, against the
// meter simulator in virtual time.
#include <gtest/gtest.h>

#include <algorithm>

#include <pty.h>
#include <unistd.h>

#include <QAction>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "GridPixels.h"
#include "GridView.h"
#include "MainWindowFixture.h"

namespace zqtest {
namespace {

using zq::MainMenu;

class ScanTest : public MainWindowTest {
protected:
    // Index of the first frame at or after `from` matching `pred`; -1 if none.
    static int findFrame(const std::vector<std::string>& f, std::size_t from,
                         const std::function<bool(const std::string&)>& pred) {
        for (std::size_t k = from; k < f.size(); ++k)
            if (pred(f[k])) return static_cast<int>(k);
        return -1;
    }
    static int lastWho(const std::vector<std::string>& f) {
        for (int k = static_cast<int>(f.size()) - 1; k >= 0; --k)
            if (isWho(f[static_cast<std::size_t>(k)])) return k;
        return -1;
    }
    void clickStatusCell(int col, int row) {
        win->show();
        win->sprdStatus->refreshNow();
        QCoreApplication::processEvents();
        const QRect r = win->sprdStatus->cellRect(col, row);
        ASSERT_FALSE(r.isEmpty()) << "cell " << col << "," << row << " not on screen";
        QTableView* tv = win->sprdStatus->tableView();
        // cellRect is in GridView coordinates; find the widget under the point.
        const QPoint global = win->sprdStatus->mapToGlobal(r.center());
        QWidget* target = QApplication::widgetAt(global);
        if (!target) target = tv->viewport();
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFromGlobal(global));
        QCoreApplication::processEvents();
    }
};

// Usable 1, 2, 3; only 2 answers.
TEST_F(ScanTest, OnlyTheMiddleMeterAnswers) {
    usableMeters({1, 2, 3});
    sim.addMeter(2);
    makeWindow();
    trigger(MainMenu::mSetPortOpen);
    EXPECT_EQ(action(MainMenu::mSetPortOpen)->text().toStdString(), "&Port Close");
    EXPECT_EQ(win->btnMenu[3]->text().toStdString(), "Port Close");
    EXPECT_EQ(panel(3), "OPEN");
    EXPECT_TRUE(win->PortOpen());

    // While meters 2 and 3 are asked, panel 4 names meter 1.
    std::vector<std::string> panelAtWho;
    std::size_t seen = 0;
    const bool polled = advanceUntil([&] {
        const auto f = frames();
        for (; seen < f.size(); ++seen)
            if (f[seen] == "02WHO" || f[seen] == "03WHO") panelAtWho.push_back(panel(4));
        return std::any_of(f.begin(), f.end(), isMonitorPoll);
    });
    ASSERT_TRUE(polled);
    ASSERT_FALSE(panelAtWho.empty());
    for (const auto& p : panelAtWho) EXPECT_EQ(p, "Meter [1] ==> Connect NG");

    const auto f = frames();
    // Three WHO to meter 1, one to 2, three to 3, in that order.
    std::vector<std::string> whos;
    for (const auto& x : f)
        if (isWho(x)) whos.push_back(x);
    EXPECT_EQ(whos, (std::vector<std::string>{"01WHO", "01WHO", "01WHO", "02WHO", "03WHO", "03WHO", "03WHO"}));
    // The selected meter's parameter groups are read before the first poll.
    const int lw = lastWho(f);
    const int firstPoll = findFrame(f, 0, isMonitorPoll);
    ASSERT_GT(firstPoll, lw);
    EXPECT_EQ(firstPoll - lw - 1, 7) << "seven group reads between the scan and the poll";
    for (int k = lw + 1; k < firstPoll; ++k) EXPECT_EQ(f[static_cast<std::size_t>(k)].substr(0, 5), "02DRR");
    EXPECT_EQ(f[static_cast<std::size_t>(firstPoll)].substr(0, 2), "02");

    EXPECT_EQ(panel(4), "");
    EXPECT_TRUE(win->online());
    EXPECT_FALSE(win->picSingle->isHidden());
    EXPECT_TRUE(win->tmrRefresh().enabled());
    EXPECT_EQ(win->lblMC_No->text().toStdString(), "2");
    EXPECT_EQ(m->gSelAddr, 2);
    EXPECT_EQ(m->gSelMeter, 1);
    EXPECT_TRUE(action(MainMenu::mOnlineMulti)->isEnabled());
    EXPECT_FALSE(action(MainMenu::mSetMeter)->isEnabled());
}

// Usable 1 and 2, both answer: meter 1 is selected, polling follows at once.
TEST_F(ScanTest, BothAnswerPollingStartsRightAway) {
    usableMeters({1, 2});
    sim.addMeter(1);
    sim.addMeter(2);
    makeWindow();
    trigger(MainMenu::mSetPortOpen);
    bool sendLit = false, recvLit = false;  // the activity lamps flash
    ASSERT_TRUE(advanceUntil([&] {
        sendLit |= win->shpSend->palette().color(QPalette::Window) == QColor(255, 0, 0);
        recvLit |= win->shpRecv->palette().color(QPalette::Window) == QColor(0, 255, 0);
        const auto f = frames();
        return std::count_if(f.begin(), f.end(), isMonitorPoll) >= 2;
    }));
    EXPECT_TRUE(sendLit);
    EXPECT_TRUE(recvLit);
    const auto f = frames();
    ASSERT_GE(f.size(), 4u);
    EXPECT_EQ(f[0], "01WHO");
    EXPECT_EQ(f[1], "02WHO");
    EXPECT_TRUE(isMonitorPoll(f[2])) << f[2];
    EXPECT_EQ(f[2].substr(0, 2), "01");
    EXPECT_EQ(f[3].substr(0, 2), "02");
    EXPECT_EQ(win->lblMC_No->text().toStdString(), "1");
    EXPECT_EQ(m->gSelAddr, 1);
    EXPECT_TRUE(win->online());
}

// No meter answers: the port is closed again and the window stays offline.
TEST_F(ScanTest, NoneAnswersPortClosesAgain) {
    usableMeters({1, 2});
    sim.addMeter(9);
    makeWindow();
    trigger(MainMenu::mSetPortOpen);
    ASSERT_TRUE(port->isOpen());
    ASSERT_TRUE(advanceUntil([&] { return !port->isOpen(); }));
    advance(200);
    EXPECT_FALSE(win->PortOpen());
    EXPECT_EQ(action(MainMenu::mSetPortOpen)->text().toStdString(), "&Port Open");
    EXPECT_EQ(win->btnMenu[3]->text().toStdString(), "Port Open");
    EXPECT_EQ(panel(3), "CLOSE");
    EXPECT_EQ(panel(4), "");
    EXPECT_FALSE(win->online());
    EXPECT_TRUE(win->picSingle->isHidden());
    EXPECT_TRUE(action(MainMenu::mSetMeter)->isEnabled());
    EXPECT_FALSE(action(MainMenu::mOnlineParameter)->isEnabled());
    const std::size_t sent = port->writes().size();
    advance(2000);
    EXPECT_EQ(port->writes().size(), sent) << "nothing is sent after the scan gave up";
}

// A port that cannot be opened: its error text in a message box, nothing sent.
TEST_F(ScanTest, PortThatCannotBeOpenedShowsTheErrorAndSendsNothing) {
    usableMeters({1});
    sim.addMeter(1);
    makeWindow();
    port->setOpenError(zq::kCommErrInvalidPort);
    trigger(MainMenu::mSetPortOpen);
    advance(1500);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].toStdString(), zq::kCommTextInvalidPort);
    EXPECT_TRUE(port->writes().empty());
    EXPECT_EQ(win->btnMenu[3]->text().toStdString(), "Port Open");
    EXPECT_EQ(action(MainMenu::mSetPortOpen)->text().toStdString(), "&Port Open");
    EXPECT_FALSE(win->PortOpen());
    EXPECT_FALSE(win->online());
}

// The same with the real tty port: a device that does not exist.
TEST_F(ScanTest, MissingTtyDeviceShowsItsErrorText) {
    usableMeters({1});
    writeCfg("SerialPorts.CFG", {"COM1\t" + (root_ / "no-such-tty").string()});
    makeWindowWith(clock, [] { return zq::makeTtyCommPort(); });
    trigger(MainMenu::mSetPortOpen);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].toStdString(),
              std::string(zq::kCommTextInvalidPort) + ": COM1 (" + (root_ / "no-such-tty").string() + " does not exist)");
    EXPECT_FALSE(win->MSComm1().isOpen());
    EXPECT_EQ(win->btnMenu[3]->text().toStdString(), "Port Open");
    EXPECT_EQ(panel(3), "");
}

// Settings the device does not hold: a pseudo-terminal runs without parity
// whatever it is asked, so Port Open with parity E is refused by name and the
// port stays closed rather than run a line other than the status bar shows.
TEST_F(ScanTest, ParityThePseudoTerminalCannotHoldIsRefusedByName) {
    int master = -1, slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    const std::string device = ::ttyname(slave);
    usableMeters({1});
    writeCfg("SerialPorts.CFG", {"COM1\t" + device});
    writeCfg("Comm.CFG", {"COM1", "9600", "E", "8", "1", "STD", "OFF"});
    makeWindowWith(clock, [] { return zq::makeTtyCommPort(); });
    EXPECT_EQ(panel(2), "9600,E,8,1");
    trigger(MainMenu::mSetPortOpen);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].toStdString(),
              "Cannot set COM1 (" + device + ") to 9600,E,8,1: the device did not take parity E");
    EXPECT_FALSE(win->MSComm1().isOpen());
    EXPECT_EQ(win->btnMenu[3]->text().toStdString(), "Port Open");
    EXPECT_EQ(action(MainMenu::mSetPortOpen)->text().toStdString(), "&Port Open");
    EXPECT_NE(panel(3), "OPEN");
    ::close(master);
    ::close(slave);
}

// Clicks on the header row and on a meter that never answered change nothing;
// a click on an answering meter selects it and reads its parameters.
TEST_F(ScanTest, MeterSelectionByClick) {
    usableMeters({1, 2, 3});
    sim.addMeter(1);
    sim.addMeter(3);
    makeWindow();
    trigger(MainMenu::mSetPortOpen);
    ASSERT_TRUE(advanceUntil([&] { return win->online() && m->gRunCode == zq::ReqMonitorPoll; }));
    advance(300);
    ASSERT_EQ(m->gSelAddr, 1);

    for (auto [col, row] : {std::pair{1, 0}, std::pair{2, 0}, std::pair{1, 2}}) {
        clickStatusCell(col, row);
        EXPECT_EQ(m->gSelAddr, 1) << col << "," << row;
        EXPECT_EQ(m->gSelMeter, 0);
        EXPECT_EQ(m->gReqCode, 0);
        EXPECT_EQ(win->lblMC_No->text().toStdString(), "1");
    }

    clickStatusCell(1, 3);
    EXPECT_EQ(m->gSelAddr, 3);
    EXPECT_EQ(m->gSelMeter, 2);
    EXPECT_EQ(win->lblMC_No->text().toStdString(), "3");
    const std::size_t before = frames().size();
    advance(300);
    const auto f = frames();
    ASSERT_GT(f.size(), before);
    EXPECT_EQ(f[before].substr(0, 5), "03DRR");
    EXPECT_FALSE(isMonitorPoll(f[before])) << "the group read comes first";
}

// A meter that does not answer stays "NG" on its black cell, in white so
// that it reads; "OK" stays black on green. The meter table shows so beside
// the single-meter panel and beside the communication view alike.
TEST_F(ScanTest, NgStatusCellReadsWhiteOnBlack) {
    usableMeters({1, 2});
    sim.addMeter(1);  // meter 2 never answers
    makeWindow();
    win->show();
    trigger(MainMenu::mSetPortOpen);
    ASSERT_TRUE(advanceUntil([&] { return win->online() && m->gRunCode == zq::ReqMonitorPoll; }));
    advance(300);
    const zq::CellTable& t = m->MeterStatusTable;
    ASSERT_EQ(t.text(2, 2), "NG");
    EXPECT_EQ(t.backColor(2, 2), zq::kLinkBlack);
    EXPECT_EQ(t.foreColor(2, 2), zq::kWhite);
    ASSERT_EQ(t.text(2, 1), "OK");
    EXPECT_EQ(t.foreColor(2, 1), zq::kBlack);
    for (const bool commView : {false, true}) {
        SCOPED_TRACE(commView ? "beside the communication view" : "beside the single-meter panel");
        if (commView) trigger(MainMenu::mHelpCommDataView);
        ASSERT_EQ(win->picComm->isVisible(), commView);
        EXPECT_GE(zq::test::contrastingPixels(*win->sprdStatus, 2, 2, Qt::black), 10);
        EXPECT_GE(zq::test::contrastingPixels(*win->sprdStatus, 2, 1, QColor(0, 255, 0)), 10);
    }
}

// The port toggle while online closes the port and goes offline; the flag
// follows the port, and a second opening scans again.
TEST_F(ScanTest, ToggleClosesAndReopens) {
    usableMeters({1});
    sim.addMeter(1);
    makeWindow();
    trigger(MainMenu::mSetPortOpen);
    ASSERT_TRUE(advanceUntil([&] { return win->online(); }));
    trigger(MainMenu::mSetPortOpen);
    EXPECT_FALSE(port->isOpen());
    EXPECT_FALSE(win->PortOpen());
    EXPECT_FALSE(win->online());
    EXPECT_EQ(panel(3), "CLOSE");
    EXPECT_EQ(win->btnMenu[3]->text().toStdString(), "Port Open");
    EXPECT_TRUE(win->picSingle->isHidden());
    advance(1000);

    port->clearWrites();
    win->btnMenu[3]->click();  // the toolbar runs the same toggle
    EXPECT_TRUE(win->PortOpen());
    ASSERT_TRUE(advanceUntil([&] { return win->online(); }));
    ASSERT_FALSE(frames().empty());
    EXPECT_EQ(frames()[0], "01WHO");
}

}  // namespace
}  // namespace zqtest
