// The main window's frame: start-up, menus and toolbar, the enable rules of
// the online mode and of the access lock, quitting, the communication view,
// the Helper menu, and timers running under a modal window.
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QElapsedTimer>
#include <QTimer>

#include "GridView.h"
#include "MainWindowFixture.h"
#include "frmZQ540_PassChk.h"
#include "frmZQ540_Set_DSave.h"

namespace zqtest {
namespace {

using zq::MainMenu;

// Both helpers build on the inherited fixture. goOnline needs a usable meter, a simulated meter
// and a window to be in place first, so the tests that call it do that set-up beforehand.
class FrameTest : public MainWindowTest {
protected:
    // Window online with meter 1 answering.
    void goOnline() {
        // mSetPortOpen is a toggle: triggered with the port open it closes it, so this helper may
        // be called only while offline. A failed ASSERT here returns from the helper alone; the
        // calling test carries on.
        trigger(MainMenu::mSetPortOpen);
        ASSERT_TRUE(advanceUntil([&] { return win->online(); }));
    }
    // Separators become "-" and the "&" shortcut marks stay in the text, so one list comparison
    // covers wording, order, dividers and shortcut letters.
    static QStringList menuTexts(QMenu* menu) {
        QStringList out;
        for (QAction* a : menu->actions()) out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    }
};

TEST_F(FrameTest, StartUpReadsTheSettingsAndStaysOffline) {
    // Without this precondition the check after makeWindow would prove nothing, since a folder
    // that was there already would pass it too.
    ASSERT_FALSE(fs::exists(home_ / "CFG"));
    makeWindow();
    EXPECT_TRUE(fs::is_directory(home_ / "CFG")) << "step 1 creates the CFG folder";
    EXPECT_EQ(panel(1), "COM1");
    EXPECT_EQ(panel(2), "9600,N,8,1");
    EXPECT_EQ(panel(5), "STD");
    EXPECT_EQ(win->lblDSave_Enable->text(), "No");
    EXPECT_EQ(win->lblDSave_Intv->text(), "1");
    EXPECT_EQ(win->lblDSave_Unit->text(), "min");
    EXPECT_EQ(win->lblDaySave->text(), "Yes");
    EXPECT_EQ(m->gLastMeter, 0);
    EXPECT_FALSE(win->online());
    EXPECT_TRUE(win->picSingle->isHidden());
    EXPECT_FALSE(win->tmrRefresh().enabled());
    EXPECT_FALSE(win->MSComm1().isOpen());
    // The shared state points at objects inside the window, not at copies. They are therefore
    // valid only while the window lives, and the quitting test expects both to be null again.
    EXPECT_EQ(m->gMSComm, &win->MSComm1());
    EXPECT_EQ(m->gTmrRecvErr, &win->engine().tmrRecvErr());
}

TEST_F(FrameTest, StartUpShowsTheFilesSettings) {
    // The settings are read during start-up, so the files and the meter list must exist before
    // makeWindow. The values checked below differ from those seen without files, so a setting that
    // was not read would show.
    writeCfg("Comm.CFG", {"COM3", "19200", "E", "7", "2", "SUM", "OFF"});
    writeCfg("SaveData.INI", {"Yes", "5", "sec", (root_ / "logs").string(), "LOG", "0", "6", "30"});
    usableMeters({4, 7, 9});
    makeWindow();
    EXPECT_EQ(panel(1), "COM3");
    EXPECT_EQ(panel(2), "19200,E,7,2");
    EXPECT_EQ(panel(5), "SUM");
    EXPECT_EQ(win->lblDSave_Enable->text(), "Yes");
    EXPECT_EQ(win->lblDSave_Intv->text(), "5");
    EXPECT_EQ(win->lblDSave_Unit->text(), "sec");
    EXPECT_EQ(win->lblDaySave->text(), "No");
    EXPECT_TRUE(fs::is_directory(root_ / "logs"));
    // Table cells are addressed as column, then row. With meters 4, 7 and 9, row 2 holds the
    // second list entry, 7: rows follow the position in the list, not the meter number.
    ASSERT_EQ(m->MeterStatusTable.maxRows(), 3);
    EXPECT_EQ(m->MeterStatusTable.text(1, 2), "7");
}

TEST_F(FrameTest, CaptionsMenusAndToolbar) {
    makeWindow();
    win->show();
    // Lets the pending show and layout events run; the y positions compared further down are not
    // settled before that.
    QCoreApplication::processEvents();
    EXPECT_EQ(win->windowTitle(), "ZQ540 KX2.1.4");

    QStringList titles;
    for (QAction* a : win->menuBar()->actions()) titles << a->text();
    EXPECT_EQ(titles, QStringList({"&Configuration", "&Online", "&Program", "&Helper"}));
    EXPECT_EQ(menuTexts(win->mSet),
              QStringList({"Usable &Meter Setup", "&Data Save Setup", "-", "&Lock ON", "Password &Change", "-",
                           "Port &Setup", "&Port Open", "-", "&Quit"}));
    EXPECT_EQ(menuTexts(win->mOnline), QStringList({"Multi &Control", "Multi Monitoring", "-", "&Parameter Setup"}));
    EXPECT_EQ(menuTexts(win->mPrg), QStringList({"Edit &Pattern", "Pattern &Management"}));
    EXPECT_EQ(menuTexts(win->mHelp), QStringList({"&About", "&Help", "-", "ZQ540 &Manual", "-", "&Graph Viewer", "-",
                                                  "Communication Data &View"}));

    // The position in this array is the index into btnMenu, which is not the order on screen:
    // button 12 stands between 4 and 5. One caption is not ASCII, hence the fromUtf8 in the
    // comparison.
    const char* captions[14] = {"Usable Meter", "Data Save",    "Port Setup",  "Port Open",    "Multi Control",
                                "Parameter Setup", "Edit Pattern", "패턴 관리", "About",        "Help",
                                "ZQ540 Manual", "Graph Viewer", "Multi Monitoring", "Comm. Data View"};
    for (int k = 0; k < 14; ++k) {
        EXPECT_EQ(win->btnMenu[k]->text(), QString::fromUtf8(captions[k])) << k;
        // Button 7 exists and has its caption but stays hidden, which is why no group below lists
        // it.
        EXPECT_EQ(win->btnMenu[k]->isHidden(), k == 7) << k;
    }
    // Group titles top to bottom, each above its buttons and below the previous group's.
    const std::vector<std::pair<const char*, std::vector<int>>> groups = {
        {"Configuration", {0, 1, 2, 3}}, {"Online", {4, 12, 5}}, {"Program", {6}}, {"Helper", {8, 9, 10, 11, 13}}};
    // One running value goes through titles and buttons alike, so the "Online" title has to lie
    // below button 3 and above button 4, followed by 12 and then 5. The comparison is strict, so
    // two widgets in the same row fail. Starting at -1 admits a first title at y 0.
    int lastY = -1;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        EXPECT_EQ(win->lblMenu[g]->text(), groups[g].first);
        const int titleY = win->lblMenu[g]->geometry().y();
        EXPECT_GT(titleY, lastY) << groups[g].first;
        lastY = titleY;
        for (int b : groups[g].second) {
            const int y = win->btnMenu[b]->geometry().y();
            EXPECT_GT(y, lastY) << "button " << b;
            lastY = y;
        }
    }

    EXPECT_EQ(win->lblMC_No->toolTip(), QString::fromUtf8("기기번호 선택"));
    // Comparing addresses proves that the grid shows the shared table itself, so changes to that
    // table need no copying into the view.
    EXPECT_EQ(win->sprdStatus->table(), &m->MeterStatusTable);
    EXPECT_EQ(win->btnLock->text(), "Lock ON");
    EXPECT_EQ(win->shpSend->text(), "SEND");
    EXPECT_EQ(win->shpRecv->text(), "RECV");
    for (int k = 0; k < 5; ++k) EXPECT_EQ(win->StatusBar1[k]->parentWidget(), win->statusBar());
    EXPECT_TRUE(win->picComm->isHidden());
    EXPECT_EQ(win->btnDataClear->text(), "Data Clear");
    EXPECT_EQ(win->btnCountClear->text(), "Count Clear");
    EXPECT_EQ(win->btnExitCommView->text(), "Close");
}

// Which items and buttons follow the mode; the lock disables nothing.
TEST_F(FrameTest, EnableMatrixOfflineOnlineLocked) {
    struct Row {
        MainMenu item;
        bool offline, online;
        int button;  // -1: no toolbar button
    };
    // mSetMeter and mSetPort are enabled offline only and the three mOnline items online only; the
    // remaining rows are enabled in both modes.
    const Row rows[] = {
        {MainMenu::mSetMeter, true, false, 0},        {MainMenu::mSetDSave, true, true, 1},
        {MainMenu::mSetLock, true, true, -1},         {MainMenu::mSetPass, true, true, -1},
        {MainMenu::mSetPort, true, false, 2},         {MainMenu::mSetPortOpen, true, true, 3},
        {MainMenu::mSetExit, true, true, -1},         {MainMenu::mOnlineMulti, false, true, 4},
        {MainMenu::mOnlineMulti2, false, true, 12},   {MainMenu::mOnlineParameter, false, true, 5},
        {MainMenu::mPrgMakeP, true, true, 6},         {MainMenu::mPrgManageP, true, true, 7},
        {MainMenu::mHelpAbout, true, true, 8},        {MainMenu::mHelpHelp, true, true, 9},
        {MainMenu::mHelpManual, true, true, 10},      {MainMenu::mHelpPlotta, true, true, 11},
        {MainMenu::mHelpCommDataView, true, true, 13},
    };
    usableMeters({1});
    sim.addMeter(1);
    makeWindow();
    // Item and button are held against the same expected value, so they cannot drift apart. The
    // state text only labels a failure.
    auto check = [&](bool online, const char* state) {
        for (const Row& r : rows) {
            const bool want = online ? r.online : r.offline;
            EXPECT_EQ(action(r.item)->isEnabled(), want) << state << " item " << static_cast<int>(r.item);
            if (r.button >= 0) {
                EXPECT_EQ(win->btnMenu[r.button]->isEnabled(), want) << state << " button " << r.button;
            }
        }
    };
    check(false, "offline");
    win->btnLock_Click();
    ASSERT_TRUE(m->gLocked);
    check(false, "offline locked");
    // The flag is cleared directly because unlocking through the button would open the password
    // dialog. It has to be cleared before goOnline, as the lock refuses mSetPortOpen.
    m->gLocked = false;
    goOnline();
    check(true, "online");
    win->btnLock_Click();
    check(true, "online locked");
}

// Under the lock exactly the marked handlers do nothing, through the menu and
// through the toolbar; unlocked every one of them acts.
TEST_F(FrameTest, LockRefusesExactlyTheMarkedHandlers) {
    struct Row {
        MainMenu item;
        bool refused;
        int button;
    };
    // mSetLock has no row: running it would change the very lock state that the loop below sets
    // for each pass.
    const Row rows[] = {
        {MainMenu::mSetMeter, true, 0},        {MainMenu::mSetDSave, true, 1},
        {MainMenu::mSetPass, false, -1},       {MainMenu::mSetPort, true, 2},
        {MainMenu::mSetPortOpen, true, 3},     {MainMenu::mSetExit, true, -1},
        {MainMenu::mOnlineMulti, true, 4},     {MainMenu::mOnlineMulti2, true, 12},
        {MainMenu::mOnlineParameter, true, 5}, {MainMenu::mPrgMakeP, true, 6},
        {MainMenu::mPrgManageP, false, 7},     {MainMenu::mHelpAbout, false, 8},
        {MainMenu::mHelpHelp, true, 9},        {MainMenu::mHelpManual, false, 10},
        {MainMenu::mHelpPlotta, true, 11},     {MainMenu::mHelpCommDataView, false, 13},
    };
    usableMeters({1});
    makeWindow();
    win->show();
    int openerCalls = 0;
    for (MainMenu item : {MainMenu::mOnlineMulti, MainMenu::mOnlineMulti2, MainMenu::mOnlineParameter,
                          MainMenu::mPrgMakeP, MainMenu::mPrgManageP})
        win->setWindowOpener(item, [&] { ++openerCalls; });
    // Folds the visible results of a handler into one number; only a change matters, not the size.
    // Showing the communication view, for example, moves it from 5 to 1005. Modal windows are not
    // in the sum, so the caller counts them separately.
    auto effects = [&] {
        return openerCalls + static_cast<int>(shell.starts.size() + shell.opened.size() + shell.chooserTargets.size() +
                                              dialogs.calls().size()) +
               port->openCount() + (win->picComm->isHidden() ? 0 : 1000);
    };
    // Runs the item through its menu item when enabled, else through the toolbar.
    auto run = [&](const Row& r, bool viaToolbar) {
        // Offline the three mOnline items are disabled and triggering them would do nothing, lock
        // or no lock, so their handlers are reached through btnMenu_Click. It is called directly
        // because a disabled button ignores a click. The rows with button -1 are enabled in both
        // modes, so -1 is never passed on.
        const int before = effects();
        const int modals = withModalAnswer([&] {
            if (viaToolbar)
                win->btnMenu_Click(r.button);
            else if (action(r.item)->isEnabled())
                trigger(r.item);
            else
                win->btnMenu_Click(r.button);
        });
        // Has to be worked out before the clean-up below, which changes the sum itself: closing
        // the communication view takes its 1000 away again.
        const bool acted = modals > 0 || effects() != before;
        // Back to the state before.
        if (port->isOpen()) {
            // Closing the port uses the same item that the lock refuses, so the lock is lifted for
            // that one call and then put back. A port left open would carry the online mode into
            // the following rows.
            const bool locked = m->gLocked;
            m->gLocked = false;
            trigger(MainMenu::mSetPortOpen);
            m->gLocked = locked;
        }
        if (!win->picComm->isHidden()) win->btnExitCommView_Click();
        return acted;
    };
    // The unlocked pass shows that each handler has an effect that can be measured; only then does
    // "no effect" in the locked pass mean a refusal. mSetMeter, for example, must act in the first
    // pass and not in the second, while mHelpAbout must act in both.
    for (bool locked : {false, true}) {
        m->gLocked = locked;
        for (const Row& r : rows) {
            EXPECT_EQ(run(r, false), !(locked && r.refused))
                << (locked ? "locked" : "unlocked") << " menu item " << static_cast<int>(r.item);
            if (r.button >= 0) {
                EXPECT_EQ(run(r, true), !(locked && r.refused))
                    << (locked ? "locked" : "unlocked") << " button " << r.button;
            }
        }
    }
    // mSetExit ran unlocked in the first pass, so this also shows that the window survived that
    // row.
    EXPECT_TRUE(win->isVisible());
}

TEST_F(FrameTest, LockCaptionsAndColours) {
    makeWindow();
    win->show();
    const QColor red(255, 128, 128), green(192, 255, 192);
    EXPECT_EQ(win->btnLock->palette().color(QPalette::Button), green);

    // Locking asks nothing.
    EXPECT_EQ(withModalAnswer([&] { win->btnLock->click(); }), 0);
    EXPECT_TRUE(m->gLocked);
    // The caption names what the next click will do, not the present state: while locked it reads
    // "Lock OFF". The menu item and the button change together.
    EXPECT_EQ(action(MainMenu::mSetLock)->text(), "&Lock OFF");
    EXPECT_EQ(win->btnLock->text(), "Lock OFF");
    EXPECT_EQ(win->btnLock->palette().color(QPalette::Button), red);

    // Cancelling the password check leaves the lock on.
    EXPECT_EQ(withModalAnswer([&] { trigger(MainMenu::mSetLock); }), 1);
    EXPECT_TRUE(m->gLocked);
    EXPECT_EQ(win->btnLock->text(), "Lock OFF");

    // A wrong password keeps the dialog open; the right one unlocks.
    int step = 0;
    // The callback below runs repeatedly while the dialog is up, and step carries the progress
    // from one call to the next. If the wrong password closed the dialog, step 1 would never run
    // and this flag would stay false.
    bool stayedOpen = false;
    const int shown = withModalAnswer([&] { win->btnLock->click(); }, [&](QWidget* w) {
        auto* d = qobject_cast<zq::frmZQ540_PassChk*>(w);
        // Closes any other modal window, so that an unexpected one ends in a failed check instead
        // of blocking the test.
        if (!d) {
            w->close();
            return;
        }
        if (step == 0) {
            d->txtPass->setText(QStringLiteral("not-it"));
            d->btnOK->click();
            step = 1;
        } else if (step == 1) {
            stayedOpen = d->isVisible() && m->gLocked;
            d->txtPass->setText(QString::fromStdString(settings.initialPassword));
            d->btnOK->click();
            step = 2;
        }
    });
    // Both attempts were made in the same dialog, so one window is counted although the callback
    // ran more than once.
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(stayedOpen);
    EXPECT_FALSE(m->gLocked);
    EXPECT_EQ(action(MainMenu::mSetLock)->text(), "&Lock ON");
    EXPECT_EQ(win->btnLock->text(), "Lock ON");
    EXPECT_EQ(win->btnLock->palette().color(QPalette::Button), green);
}

TEST_F(FrameTest, QuittingWhileLockedDoesNothing) {
    makeWindow();
    win->show();
    win->btnLock_Click();
    dialogs.answerConfirm(true);  // would quit if it were asked
    trigger(MainMenu::mSetExit);
    EXPECT_FALSE(win->close()) << "the close box is refused too";
    QCoreApplication::processEvents();
    EXPECT_TRUE(win->isVisible());
    // No question may have been recorded: the lock has to refuse before asking, otherwise the
    // prepared "yes" would have ended the program.
    EXPECT_TRUE(dialogs.calls(zq::ScriptedDialogs::Kind::Confirm).empty());
    EXPECT_EQ(programEnds, 0);
}

TEST_F(FrameTest, AnsweringNoLeavesPortAndTimers) {
    usableMeters({1});
    sim.addMeter(1);
    makeWindow();
    win->show();
    goOnline();
    // The answer is prepared first because the question is asked, and answered, inside the trigger
    // call.
    dialogs.answerConfirm(false);
    trigger(MainMenu::mSetExit);
    const auto asked = dialogs.calls(zq::ScriptedDialogs::Kind::Confirm);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, "Quit?");
    EXPECT_EQ(asked[0].title, "Confirm");
    EXPECT_TRUE(win->isVisible());
    EXPECT_EQ(programEnds, 0);
    EXPECT_TRUE(port->isOpen());
    EXPECT_TRUE(win->tmrRefresh().enabled());
    // The number of writes is taken after the refusal, so growth during the next second can only
    // come from polling that is still active.
    const std::size_t sent = port->writes().size();
    advance(1000);
    EXPECT_GT(port->writes().size(), sent) << "the poll goes on";
}

TEST_F(FrameTest, AnsweringYesClosesThePortAndEndsTheProgram) {
    usableMeters({1});
    sim.addMeter(1);
    makeWindow();
    win->show();
    goOnline();
    // A window that another part loaded hidden does not keep the program alive.
    auto* hidden = new QDialog(win.get());
    hidden->hide();
    dialogs.answerConfirm(true);
    EXPECT_TRUE(win->close());
    EXPECT_EQ(programEnds, 1);
    EXPECT_FALSE(port->isOpen());
    EXPECT_EQ(panel(3), "CLOSE");
    // Both pointers lead into the window, so they must be cleared on quitting; left set, they
    // would dangle once the window is destroyed.
    EXPECT_EQ(m->gMSComm, nullptr);
    EXPECT_EQ(m->gTmrRecvErr, nullptr);
    const std::size_t sent = port->writes().size();
    advance(1000);
    EXPECT_EQ(port->writes().size(), sent);
}

TEST_F(FrameTest, CommViewShowAndHide) {
    makeWindow();
    win->show();
    EXPECT_TRUE(win->picComm->isHidden());
    trigger(MainMenu::mHelpCommDataView);
    EXPECT_TRUE(win->picComm->isVisible());
    win->btnExitCommView->click();
    EXPECT_TRUE(win->picComm->isHidden());
    win->btnLock_Click();  // the view is not refused by the lock
    win->btnMenu[13]->click();
    EXPECT_TRUE(win->picComm->isVisible());
    // It covers the single-meter panel: same place, on top.
    win->SetOnlineMode(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(win->picSingle->isVisible());
    EXPECT_TRUE(win->picComm->isVisible()) << "the mode does not change the view";
    EXPECT_EQ(win->picComm->geometry(), win->picSingle->geometry());
    const QPoint mid = win->picSingle->geometry().center();
    // childAt returns the topmost visible child at that point, which may be a widget inside the
    // view. The check below therefore accepts the view itself or any descendant of it.
    QWidget* top = win->picSingle->parentWidget()->childAt(mid);
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(top == win->picComm || win->picComm->isAncestorOf(top));
    // The item toggles: the view was opened with the toolbar button, and the same command now
    // hides it, still under the lock.
    trigger(MainMenu::mHelpCommDataView);
    EXPECT_TRUE(win->picComm->isHidden());
}

TEST_F(FrameTest, CountClearAndDataClear) {
    usableMeters({1, 2});
    sim.addMeter(1);
    sim.addMeter(2);
    makeWindow();
    goOnline();
    advance(1000);
    const zq::CellTable& cnt = m->CommCountTable;
    // A count must be there before clearing, or the empty cells expected afterwards would prove
    // nothing.
    ASSERT_FALSE(cnt.text(1, 1).empty());

    win->btnCountClear->click();
    // Clearing keeps the headings, meter numbers in column 0 and result names in row 0. The cells
    // between become empty rather than "0".
    EXPECT_EQ(cnt.text(0, 1), "1");
    EXPECT_EQ(cnt.text(0, 2), "2");
    EXPECT_EQ(cnt.text(1, 0), "OK");
    EXPECT_EQ(cnt.text(4, 0), "CRC Error");
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 4; ++c) EXPECT_EQ(cnt.text(c, r), "") << c << "," << r;
    // The next good reply of a meter counts 1.
    ASSERT_TRUE(advanceUntil([&] { return !cnt.text(1, 1).empty(); }));
    // The wait ends at the first non-empty cell. A higher number here would mean that the old
    // count was still held somewhere and only its text had been blanked.
    EXPECT_EQ(cnt.text(1, 1), "1");

    ASSERT_GT(m->CommLogTable.maxRows(), 1);
    win->btnDataClear->click();
    EXPECT_EQ(m->CommLogTable.maxRows(), 0);
    ASSERT_TRUE(advanceUntil([&] { return m->CommLogTable.maxRows() > 0; }));
    // The clear falls at an arbitrary point of the polling, so the first new entry may be of
    // either direction.
    const std::string label = m->CommLogTable.text(0, 1);
    EXPECT_TRUE(label == "SEND" || label == "RECV") << label;
}

TEST_F(FrameTest, HelperMenuStartsTheInstalledViewerAndOpensFilesOfTheProgramFolder) {
    makeWindow();
    // The install folder is not the program folder (ZQ540_HOME): the viewer
    // is taken from beside the program, never from the program folder.
    const fs::path inst = root_ / "inst";
    fs::create_directories(inst);
    win->setInstallFolder(inst.string());
    const std::string viewer = (inst / "ZQ540_Plotta").string();
    // A runnable file of the same name is put in both folders, so picking the wrong one would not
    // fail by itself; the path compared below tells them apart.
    for (const std::string& v : {viewer, (home_ / "ZQ540_Plotta").string()}) {
        std::ofstream(v) << "#!/bin/sh\nexit 0\n";
        fs::permissions(v, fs::perms::owner_all);
    }
    std::ofstream(home_ / "ZQ540.pdf") << "%PDF-1.4\n";

    trigger(MainMenu::mHelpPlotta);
    ASSERT_EQ(shell.starts.size(), 1u);
    EXPECT_EQ(shell.starts[0].program.toStdString(), viewer);
    EXPECT_TRUE(shell.starts[0].arguments.isEmpty());
    // The two folders play different parts: the viewer comes from the install folder but is
    // started with the program folder as its working directory.
    EXPECT_EQ(shell.starts[0].workingDirectory.toStdString(), home_.string());

    trigger(MainMenu::mHelpManual);
    ASSERT_EQ(shell.opened.size(), 1u);
    EXPECT_EQ(shell.opened[0].toLocalFile().toStdString(), (home_ / "ZQ540.pdf").string());

    // A missing help file reaches the "Open with" dialog with its full path.
    win->btnMenu[9]->click();
    ASSERT_EQ(shell.chooserTargets.size(), 1u);
    // The test never creates a Help folder, so the file is missing. The manual, which does exist,
    // was opened directly instead.
    EXPECT_EQ(shell.chooserTargets[0].toStdString(), (home_ / "Help" / "ZQ540KX.chm").string());
}

// A port that takes every byte and never answers.
class SilentPort : public zq::CommPort {
public:
    bool open(zq::CommError*) override { return open_ = true; }
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }
    void setRTSEnable(bool on) override { rts_ = on; }
    bool rtsEnable() const override { return rts_; }
    bool output(const std::string& bytes) override {
        // Counts the calls whose bytes contain "WHO", so a frame is expected to arrive whole in
        // one call. The test compares this counter at two moments.
        if (bytes.find("WHO") != std::string::npos) ++frames;
        return open_;
    }
    // With no input and a buffer count of 0, a request can only end in a reply time-out, which is
    // what the test below waits for.
    std::string input() override { return {}; }
    int inBufferCount() const override { return 0; }
    void clearInBuffer() override {}
    int frames = 0;

private:
    bool open_ = false, rts_ = false;
};

// The link's Qt timers keep running while a menu's modal window is open.
TEST_F(FrameTest, ModalWindowKeepsTheLinkRunning) {
    usableMeters({1});
    // Real time is needed here: the trigger that opens the dialog does not return until it closes,
    // so the test has no chance to advance a virtual clock meanwhile.
    auto qtClock = zq::makeQtClock();
    SilentPort* silent = nullptr;
    makeWindowWith(*qtClock, [&]() -> std::unique_ptr<zq::CommPort> {
        // Ownership passes to the caller with the returned pointer; silent merely observes the
        // first port made and must not be used after that port is gone.
        auto p = std::make_unique<SilentPort>();
        if (!silent) silent = p.get();
        return p;
    });
    win->show();
    trigger(MainMenu::mSetPortOpen);
    ASSERT_TRUE(silent->isOpen());

    // -1 means "not taken yet". The later ASSERT on framesAtOpen catches a start reading that
    // never happened, which would otherwise falsify the difference.
    int framesAtOpen = -1, framesAtClose = -1;
    QString timeOverAtClose;
    bool wasDataSave = false;
    // The dialog stays open until two reply time-outs have been booked under
    // it (about 1.1 s), or 10 s at most on a loaded machine.
    QElapsedTimer open;
    QTimer watch;
    watch.setInterval(50);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w) return;
        // Column 3 of row 1 is meter 1's time-out count. An empty cell converts to 0, so the
        // dialog also stays open before the first time-out is booked.
        const QString timeOver = QString::fromStdString(m->CommCountTable.text(3, 1));
        if (timeOver.toInt() < 2 && open.elapsed() < 10000) return;
        watch.stop();
        // Type, frame count and time-out count are captured while the dialog is still open, since
        // the checks run only after it has closed. If the 10 s limit ended the wait, those checks
        // fail instead of the test hanging.
        wasDataSave = qobject_cast<zq::frmZQ540_Set_DSave*>(w) != nullptr;
        framesAtClose = silent->frames;
        timeOverAtClose = timeOver;
        if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
    });
    // Queued before the dialog is opened but run only once an event loop turns, which happens
    // inside the modal call. The starting count and the time limit thus begin with the dialog.
    QTimer::singleShot(0, [&] {
        framesAtOpen = silent->frames;
        open.start();
        watch.start();
    });
    trigger(MainMenu::mSetDSave);  // modal until the timer above closes it
    EXPECT_TRUE(wasDataSave);
    ASSERT_GE(framesAtOpen, 0);
    EXPECT_GE(framesAtClose - framesAtOpen, 2) << "WHO frames sent while the dialog was open";
    EXPECT_GE(timeOverAtClose.toInt(), 2) << "reply time-outs booked while the dialog was open";
    // The second trigger closes the port, so polling ends before the local clock goes out of
    // scope.
    trigger(MainMenu::mSetPortOpen);
}

}  // namespace
}  // namespace zqtest
