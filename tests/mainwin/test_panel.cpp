// The single-meter panel as a widget: its display from MonitorTable, the run
// buttons and edit fields writing write list 1, the tick's order, and the
// whole road against the meter simulator on the virtual clock (link engine
// over a simulated line): the panel shows the simulated meter, RUN/HOLD
// reaches it as a DWR frame, and the lamps follow its new state.
#include "SingleMeterPanel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QLocale>
#include <QPushButton>
#include <QTest>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "GermanLocale.h"
#include "LinkEngine.h"
#include "MeterSim.h"
#include "ScriptedDialogs.h"
#include "SimCommPort.h"
#include "SimLinkFixture.h"
#include "VirtualClock.h"
#include "mdlZQ540.h"

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libX11\nleak:libxcb\nleak:libQt6Gui\nleak:libQt6XcbQpa\n"
           "leak:libdbus\nleak:libglib\nleak:libgobject\nleak:libEGL\nleak:libGLX\n";
}

using namespace zq;

namespace {

namespace fs = std::filesystem;

// German environment: the panel's texts must keep "." all the same.
const bool kGermanEnvironment = [] {
    zq::test::setGermanLocaleEnvironment();
    ::setenv("ZQ540_HOME", ZQ_PICTURE_DIR, 1);
    return true;
}();

QApplication* app() {
    static int argc = 1;
    static char name[] = "test_panel";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return a;
}

std::string text(const QLabel* l) { return l->text().toStdString(); }
bool lit(const QLabel* lamp) { return lamp->autoFillBackground(); }

// ---- the panel over a hand-filled MonitorTable ----------------------------------------

class PanelTest : public ::testing::Test {
protected:
    VirtualClock clock;
    mdlZQ540 m;
    ScriptedDialogs dialogs;
    std::unique_ptr<SingleMeterPanel> panel;

    static void SetUpTestSuite() {
        ASSERT_TRUE(kGermanEnvironment);
        app();
    }
    void SetUp() override {
        ::setenv("ZQ540_HOME", ZQ_PICTURE_DIR, 1);
        m.BuildMeterList({3, 7});
        fill(1, 3, {});
        fill(2, 7, {});
        m.gMeterConn = {true, true};  // both answered the scan
        m.gSelMeter = 1;
        m.gSelAddr = 7;
        panel = std::make_unique<SingleMeterPanel>(m, clock, dialogs);
        panel->show();
    }
    // A polled row in reset at DP-P 1, with changes.
    void fill(int row, int addr, const std::map<int, std::string>& changes) {
        std::map<int, std::string> cells = {
            {MonCol::Addr, std::to_string(addr)}, {MonCol::Status, "OK"}, {MonCol::INP, "21"},
            {MonCol::UNIT, "0"}, {MonCol::DPP, "1"}, {MonCol::NPV, "250"}, {MonCol::NSV, "500"},
            {MonCol::MVOUT, "0"}, {MonCol::ERRSTS, "0"}, {MonCol::NOWSTS, "1"}, {MonCol::TMU, "1"},
            {MonCol::SVNO, "1"}, {23, "500"}, {24, "1000"}, {25, "1500"}, {26, "2000"},
            {MonCol::CPTNO, "0"}, {MonCol::CMPT, "1"}, {MonCol::COMOP, "4"}, {MonCol::PTSTS, "0"}};
        for (const auto& [c, t] : changes) cells[c] = t;
        // A poll reply fills every register column.
        for (int c = MonCol::INP; c <= MonCol::COMOP; ++c) m.MonitorTable.setText(c, row, "0");
        for (const auto& [c, t] : cells) m.MonitorTable.setText(c, row, t);
    }
    void clickOn(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
    void type(QLineEdit* box, const QString& t) {
        box->clear();
        QTest::keyClicks(box, t);
        QTest::keyClick(box, Qt::Key_Return);
    }
};

TEST_F(PanelTest, StartsWithEveryValueFieldEmpty) {
    // Nothing has been read from a meter yet: no "0" and no unit stands for it.
    for (QLabel* l : std::initializer_list<QLabel*>{panel->lblPV, panel->lblSV, panel->lblMV, panel->lblUnit[0],
                                                    panel->lblUnit[1], panel->lblCPTN, panel->lblCSEG,
                                                    panel->lblTime_RUN, panel->lblTime_Rest, panel->lblSVNO,
                                                    panel->lblTSV})
        EXPECT_EQ(text(l), "") << l->objectName().toStdString();
    for (QLabel* l : panel->shpNOW) EXPECT_FALSE(lit(l));
    EXPECT_TRUE(panel->imgUpDn->pixmap().isNull());
    EXPECT_FALSE(panel->tmrRefresh().enabled());
    EXPECT_EQ(panel->tmrRefresh().interval(), 500);
}

TEST_F(PanelTest, NowLampsStandPrgRstFixHldAtManFromTopToBottom) {
    QApplication::processEvents();
    const std::array<int, 6> order = {NowPRG, NowRST, NowFIX, NowHLD, NowAT, NowMAN};
    for (std::size_t i = 1; i < order.size(); ++i)
        EXPECT_LT(panel->shpNOW[static_cast<std::size_t>(order[i - 1])]->y(),
                  panel->shpNOW[static_cast<std::size_t>(order[i])]->y())
            << kNowCaptions[static_cast<std::size_t>(order[i])];
    EXPECT_STREQ(kNowCaptions[NowPRG], "PRG");
    EXPECT_STREQ(kDiCaptions[0], "DI 1");
    EXPECT_STREQ(kUoCaptions[9], "U10");
}

TEST_F(PanelTest, DisplayShowsTheSelectedMetersRowOnly) {
    fill(1, 3, {{MonCol::NPV, "999"}});
    fill(2, 7, {{MonCol::DPP, "2"}, {MonCol::NPV, "12345"}, {MonCol::MVOUT, "1000"}, {MonCol::NOWSTS, "4"},
                {MonCol::COMOP, "1"}, {MonCol::CPTNO, "3"}, {MonCol::RSGTM, "125"}, {MonCol::INP, "31"},
                {MonCol::SVNO, "2"}});
    panel->Display();
    EXPECT_EQ(text(panel->lblPV), "123.45");
    EXPECT_EQ(text(panel->lblSV), "5.00");
    EXPECT_EQ(text(panel->lblMV), "100.0");
    EXPECT_EQ(text(panel->lblUnit[0]), "V");
    EXPECT_EQ(text(panel->lblUnit[1]), "V");
    EXPECT_EQ(text(panel->lblCPTN), "3");
    EXPECT_EQ(text(panel->lblTime_RUN), "2m05s");
    EXPECT_EQ(text(panel->lblSVNO), "2");
    EXPECT_EQ(text(panel->lblTSV), "10.00");
    EXPECT_EQ(panel->gDecPoint, 2);
    EXPECT_TRUE(lit(panel->shpNOW[NowPRG]));
    EXPECT_FALSE(lit(panel->shpNOW[NowRST]));
    EXPECT_TRUE(panel->lamps().prg());

    // The selected meter's last outcome failed: nothing changes.
    m.MonitorTable.setText(MonCol::Status, 2, "NG");
    fill(1, 3, {});
    m.MonitorTable.setText(MonCol::NPV, 2, "1");
    panel->Display();
    EXPECT_EQ(text(panel->lblPV), "123.45");
    EXPECT_TRUE(panel->lamps().prg());
}

// Whenever the panel has no values read from the selected meter in this port
// session (before its first poll reply, after another meter is chosen, after
// the port is opened again, once a later scan dropped it) the value fields
// are empty, no lamp is lit and no pattern picture stands; RUN/HOLD, AUTO/MAN,
// AT and the target SV box, which judge what the meter reported, write
// nothing; RST, FIX and STEP write their fixed command. The next poll reply
// of the meter shows it again.
TEST_F(PanelTest, NothingIsShownOrJudgedThatWasNotReadFromTheMeterNamed) {
    panel->pictureFolder = ZQ_PICTURE_DIR;
    const struct {
        const char* name;
        std::function<void()> make;
    } cases[] = {
        {"before the first poll reply: the scan's OK alone",
         [&] {
             m.MonitorTable.clearRange(1, 2, m.MonitorTable.maxCols(), 2, true);
             m.MonitorTable.setText(MonCol::Status, 2, "OK");
         }},
        {"another meter chosen, its first poll not answered",
         [&] {
             fill(1, 3, {{MonCol::NOWSTS, "64"}});
             m.MonitorTable.setText(MonCol::Status, 1, "");
             m.gSelMeter = 0;
             m.gSelAddr = 3;
         }},
        {"port opened again, the scan not ended",
         [&] {
             m.MonitorTable.clearRange(1, 1, m.MonitorTable.maxCols(), 2, true);
             ++m.gPortSession;
             m.gSelAddr = 0;
         }},
        {"port opened again, the meter's first poll failed",
         [&] {
             ++m.gPortSession;
             m.MonitorTable.setText(MonCol::Status, 2, "NG");
         }},
        {"dropped by a later scan", [&] { m.gMeterConn[1] = false; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m.gSelMeter = 1;
        m.gSelAddr = 7;
        m.gMeterConn = {true, true};
        fill(2, 7, {{MonCol::NOWSTS, std::to_string(4 + 32 + 64)}, {MonCol::PTSTS, "1"}});  // PRG, AT, MAN
        panel->Display();
        ASSERT_EQ(text(panel->lblPV), "25.0");
        ASSERT_TRUE(lit(panel->shpNOW[NowMAN]));
        ASSERT_EQ(panel->pictureShown(), 1);

        c.make();
        panel->Display();
        for (QLabel* l : std::initializer_list<QLabel*>{panel->lblPV, panel->lblSV, panel->lblMV, panel->lblUnit[0],
                                                        panel->lblCPTN, panel->lblCSEG, panel->lblTime_RUN,
                                                        panel->lblTime_Rest, panel->lblSVNO, panel->lblTSV})
            EXPECT_EQ(text(l), "") << l->objectName().toStdString();
        for (auto* row : {&panel->shpNOW, &panel->shpDI})
            for (QLabel* l : *row) EXPECT_FALSE(lit(l));
        for (QLabel* l : panel->shpALM) EXPECT_FALSE(lit(l));
        for (QLabel* l : panel->shpUO) EXPECT_FALSE(lit(l));
        EXPECT_EQ(panel->lamps(), LampState{});
        EXPECT_EQ(panel->pictureShown(), -1);
        EXPECT_TRUE(panel->imgUpDn->pixmap().isNull());

        dialogs.clear();
        m.gReqCode = 0;
        for (QPushButton* b : {panel->btnRun, panel->btnMAN, panel->btnAT}) clickOn(b);
        clickOn(panel->lblTSV);
        type(panel->txtTSV, "25");
        EXPECT_EQ(m.gReqCode, 0);
        EXPECT_EQ(m.gWrCount, 0);
        EXPECT_EQ(dialogs.messages(), std::vector<QString>(4, QStringLiteral("No values of this meter yet.")));
        clickOn(panel->lblCPTN);  // opens empty, not on the start pattern the row may still hold
        EXPECT_EQ(panel->txtPTN->text(), QString());
        panel->txtPTN->hide();
        for (const auto& [button, value] : {std::pair{panel->btnRST, 4}, {panel->btnFIX, 5}, {panel->btnSTP, 3}}) {
            m.gReqCode = 0;
            clickOn(button);
            EXPECT_EQ(m.gReqCode, 100);
            EXPECT_EQ(m.gWrValues, std::vector<std::int32_t>{value});
        }
        m.gWrCount = 0;
        m.gWrValues.clear();
    }
    // The meter's next poll reply shows it, and AUTO/MAN judges its lamp.
    m.gSelMeter = 1;
    m.gSelAddr = 7;
    m.gMeterConn = {true, true};
    fill(2, 7, {{MonCol::NOWSTS, "64"}});
    panel->Display();
    EXPECT_EQ(text(panel->lblPV), "25.0");
    m.gReqCode = 0;
    clickOn(panel->btnMAN);
    EXPECT_EQ(m.gReqCode, 100);
    EXPECT_EQ(m.gWrValues, std::vector<std::int32_t>{0});
}

TEST_F(PanelTest, MissingPictureLeavesTheLastOneAndTheTickGoesOn) {
    const fs::path home = fs::temp_directory_path() / ("zq_panel_pics_" + std::to_string(::getpid()));
    fs::create_directories(home);
    fs::copy_file(fs::path(ZQ_PICTURE_DIR) / "UpDown0.BMP", home / "UpDown0.BMP",
                  fs::copy_options::overwrite_existing);
    panel->pictureFolder = home.string();

    panel->Display();
    EXPECT_EQ(panel->pictureShown(), 0);
    ASSERT_FALSE(panel->imgUpDn->pixmap().isNull());
    const qint64 shown = panel->imgUpDn->pixmap().cacheKey();

    fill(2, 7, {{MonCol::PTSTS, "1"}, {MonCol::NPV, "260"}});  // UpDown1.BMP is missing
    panel->Display();
    EXPECT_EQ(panel->pictureShown(), 0);
    EXPECT_EQ(panel->imgUpDn->pixmap().cacheKey(), shown);
    EXPECT_EQ(text(panel->lblPV), "26.0");

    fill(2, 7, {{MonCol::PTSTS, "3"}});  // no picture for 3
    panel->Display();
    EXPECT_EQ(panel->pictureShown(), 0);

    panel->pictureFolder = ZQ_PICTURE_DIR;  // all four pictures
    fill(2, 7, {{MonCol::PTSTS, "4"}});
    panel->Display();
    EXPECT_EQ(panel->pictureShown(), 3);
    fs::remove_all(home);
}

// The pictures are installed beside the program (the test program stands
// beside them in the build): a program folder elsewhere (ZQ540_HOME, as in a
// read-only install) without pictures still shows them.
TEST_F(PanelTest, PicturesComeFromBesideTheProgramWhateverTheProgramFolder) {
    const fs::path home = fs::temp_directory_path() / ("zq_panel_home_" + std::to_string(::getpid()));
    fs::create_directories(home);
    ::setenv("ZQ540_HOME", home.c_str(), 1);
    SingleMeterPanel fresh(m, clock, dialogs);
    EXPECT_EQ(fs::path(fresh.pictureFolder), fs::path(ZQ_PICTURE_DIR));
    fill(2, 7, {{MonCol::PTSTS, "2"}});
    fresh.Display();
    EXPECT_EQ(fresh.pictureShown(), 2);
    EXPECT_FALSE(fresh.imgUpDn->pixmap().isNull());
    ::setenv("ZQ540_HOME", ZQ_PICTURE_DIR, 1);
    fs::remove_all(home);
}

TEST_F(PanelTest, TickRunsDisplayTrendAndLogInOrderWithoutOverlap) {
    std::vector<std::string> order;
    panel->trendStep = [&] {
        order.push_back("trend:" + text(panel->lblPV));
        EXPECT_FALSE(panel->tmrRefresh().enabled());
    };
    panel->logStep = [&] { order.push_back(std::string("log:") + (panel->lamps().rst() ? "RST" : "-")); };
    panel->SetRefreshEnabled(true);
    clock.advance(500);
    EXPECT_EQ(order, (std::vector<std::string>{"trend:25.0", "log:RST"}));
    EXPECT_TRUE(panel->tmrRefresh().enabled());
    clock.advance(1000);
    EXPECT_EQ(order.size(), 6u);

    // Going offline inside a tick keeps the timer off afterwards.
    panel->logStep = [&] { panel->SetRefreshEnabled(false); };
    clock.advance(500);
    EXPECT_FALSE(panel->tmrRefresh().enabled());
    const std::size_t n = order.size();
    clock.advance(5000);
    EXPECT_EQ(order.size(), n);

    // Empty hooks are skipped.
    panel->trendStep = nullptr;
    panel->logStep = nullptr;
    panel->SetRefreshEnabled(true);
    clock.advance(500);
    EXPECT_TRUE(panel->tmrRefresh().enabled());
}

TEST_F(PanelTest, EachButtonWritesItsRegisterFromTheLampsShown) {
    struct Case {
        QPushButton* SingleMeterPanel::*button;
        const char* nowsts;
        int reg, value;
    };
    const std::vector<Case> cases = {
        {&SingleMeterPanel::btnRun, "4", 101, 1},   // PRG
        {&SingleMeterPanel::btnRun, "8", 101, 2},   // HLD
        {&SingleMeterPanel::btnRun, "12", 101, 1},  // PRG and HLD
        {&SingleMeterPanel::btnRun, "1", 101, 1},   // RST
        {&SingleMeterPanel::btnRST, "4", 101, 4},
        {&SingleMeterPanel::btnFIX, "1", 101, 5},
        {&SingleMeterPanel::btnSTP, "4", 101, 3},
        {&SingleMeterPanel::btnMAN, "66", 102, 0},  // FIX and MAN
        {&SingleMeterPanel::btnMAN, "2", 102, 1},
        {&SingleMeterPanel::btnAT, "34", 306, 0},   // FIX and AT
        {&SingleMeterPanel::btnAT, "2", 306, 1},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        m.gReqCode = 0;
        fill(2, 7, {{MonCol::NOWSTS, c.nowsts}});
        panel->Display();
        clickOn(panel.get()->*c.button);
        EXPECT_EQ(m.gReqCode, 100) << i;
        EXPECT_EQ(m.gWrCount, 1) << i;
        EXPECT_EQ(m.gWrRegs, std::vector<std::int32_t>{c.reg}) << i;
        EXPECT_EQ(m.gWrValues, std::vector<std::int32_t>{c.value}) << i;
    }
    EXPECT_EQ(panel->btnRun->text(), QStringLiteral("&RUN/HOLD"));
    EXPECT_EQ(panel->btnRST->text(), QStringLiteral("RS&T"));
}

TEST_F(PanelTest, PatternBoxPresetsFromTheSelectedRowAndHoldsItsRange) {
    fill(1, 3, {{MonCol::CMPT, "3"}});
    fill(2, 7, {{MonCol::CMPT, "12"}, {MonCol::COMOP, "1"}, {MonCol::CPTNO, "4"}});
    m.gCurMeter = 0;  // the engine polls the other meter
    panel->Display();
    EXPECT_EQ(text(panel->lblCPTN), "4");
    clickOn(panel->lblCPTN);
    EXPECT_TRUE(panel->txtPTN->isVisible());
    EXPECT_EQ(panel->txtPTN->text(), QStringLiteral("12"));

    type(panel->txtPTN, "45");
    EXPECT_EQ(panel->txtPTN->text(), QStringLiteral("30"));
    EXPECT_FALSE(panel->txtPTN->isVisible());
    EXPECT_EQ(m.gWrRegs, std::vector<std::int32_t>{100});
    EXPECT_EQ(m.gWrValues, std::vector<std::int32_t>{30});
    EXPECT_EQ(m.gReqCode, 100);

    // No number: refused by name, nothing queued, the box stays open with its text.
    m.gReqCode = 0;
    clickOn(panel->lblCPTN);
    type(panel->txtPTN, "x");
    EXPECT_EQ(m.gReqCode, 0);
    EXPECT_EQ(m.gWrValues, std::vector<std::int32_t>{30});
    EXPECT_EQ(dialogs.messages(), std::vector<QString>{QStringLiteral("PTN: enter a number.")});
    EXPECT_TRUE(panel->txtPTN->isVisible());
    EXPECT_EQ(panel->txtPTN->text(), QStringLiteral("x"));

    clickOn(panel->lblSVNO);
    EXPECT_EQ(panel->txtSVNO->text(), QStringLiteral("1"));
    type(panel->txtSVNO, "7");
    EXPECT_EQ(m.gWrRegs, std::vector<std::int32_t>{300});
    EXPECT_EQ(m.gWrValues, std::vector<std::int32_t>{4});
}

TEST_F(PanelTest, LosingTheFocusHidesTheBoxAndWritesNothing) {
    panel->Display();
    clickOn(panel->lblSVNO);
    ASSERT_TRUE(panel->txtSVNO->isVisible());
    QTest::keyClicks(panel->txtSVNO, "3");
    QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
    QApplication::sendEvent(panel->txtSVNO, &out);
    EXPECT_FALSE(panel->txtSVNO->isVisible());
    EXPECT_EQ(m.gReqCode, 0);
    EXPECT_EQ(m.gWrCount, 0);
}

TEST_F(PanelTest, TargetSvCommitScalesRefusesAndIgnores) {
    fill(2, 7, {{MonCol::SVNO, "2"}});
    panel->Display();
    EXPECT_EQ(text(panel->lblTSV), "100.0");
    clickOn(panel->lblTSV);
    EXPECT_EQ(panel->txtTSV->text(), QStringLiteral("100.0"));
    type(panel->txtTSV, "25.25");
    EXPECT_EQ(m.gWrRegs, std::vector<std::int32_t>{302});
    EXPECT_EQ(m.gWrValues, std::vector<std::int32_t>{252});
    EXPECT_EQ(m.gReqCode, 100);
    EXPECT_FALSE(panel->txtTSV->isVisible());

    // Out of the register's range: a message, and nothing queued.
    m.gReqCode = 0;
    m.gWrCount = 0;
    m.gWrRegs.clear();
    clickOn(panel->lblTSV);
    type(panel->txtTSV, "4000");
    EXPECT_EQ(m.gReqCode, 0);
    EXPECT_EQ(m.gWrCount, 0);
    EXPECT_TRUE(m.gWrRegs.empty());
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0], QStringLiteral("TSV out of range (-3276.8 ~ 3276.7)"));
    EXPECT_FALSE(panel->txtTSV->isVisible());

    // An SV number above 4: an empty field, and its edit writes nothing.
    fill(2, 7, {{MonCol::SVNO, "5"}});
    panel->Display();
    EXPECT_EQ(text(panel->lblTSV), "");
    clickOn(panel->lblTSV);
    type(panel->txtTSV, "25");
    EXPECT_EQ(m.gReqCode, 0);
    EXPECT_EQ(m.gWrCount, 0);
    EXPECT_EQ(dialogs.messages().size(), 1u);
}

// ---- against the simulator ------------------------------------------------------------

class PanelSimTest : public zqtest::SimLinkFixture {
protected:
    ScriptedDialogs dialogs;
    std::unique_ptr<SingleMeterPanel> panel;

    static void SetUpTestSuite() { app(); }
    void SetUp() override {
        ::setenv("ZQ540_HOME", ZQ_PICTURE_DIR, 1);
        sim.addMeter(5);
        sim.addMeter(8);
        m.BuildMeterList({5, 8});
        panel = std::make_unique<SingleMeterPanel>(m, clock, dialogs);
        panel->show();
        ASSERT_NO_FATAL_FAILURE(openPortAndScan(60000, 50));
        ASSERT_EQ(m.gSelAddr, 5);
        panel->SetRefreshEnabled(true);
        clock.advance(1500);  // both meters polled, the panel refreshed
    }
    // Runs until the DWR to meter 5 has been written; returns its bytes.
    std::string runUntilWrite() {
        for (int i = 0; i < 100; ++i) {
            for (const auto& w : port.writes())
                if (w.bytes.find("05DWR") != std::string::npos) return w.bytes;
            clock.advance(10);
        }
        return {};
    }
    std::string lastDwr;
    void press(QPushButton* b) {
        port.clearWrites();
        QTest::mouseClick(b, Qt::LeftButton);
        lastDwr = runUntilWrite();
        clock.advance(2000);  // polled again and refreshed
    }
};

TEST_F(PanelSimTest, ShowsTheSimulatedMeterAndRunsIt) {
    EXPECT_EQ(text(panel->lblPV), "25.0");
    EXPECT_EQ(text(panel->lblSV), "50.0");
    EXPECT_EQ(text(panel->lblMV), "0.0");
    EXPECT_EQ(panel->lblUnit[0]->text(), QStringLiteral("°C"));
    EXPECT_EQ(text(panel->lblSVNO), "1");
    EXPECT_EQ(text(panel->lblTSV), "50.0");
    EXPECT_EQ(text(panel->lblCPTN), "1");
    EXPECT_EQ(text(panel->lblTime_RUN), "0m00s");
    EXPECT_EQ(panel->pictureShown(), 0);
    EXPECT_TRUE(lit(panel->shpNOW[NowRST]));
    EXPECT_FALSE(lit(panel->shpNOW[NowPRG]));

    // RST lit: RUN/HOLD writes 1 and the program starts.
    press(panel->btnRun);
    EXPECT_EQ(lastDwr, std::string("\x02" "05DWR,01,0101,0001\r\n"));
    EXPECT_EQ(sim.reg(5, 18) & 4, 4);
    EXPECT_TRUE(lit(panel->shpNOW[NowPRG]));
    EXPECT_FALSE(lit(panel->shpNOW[NowRST]));
    EXPECT_EQ(text(panel->lblCPTN), "1");
    EXPECT_EQ(text(panel->lblCSEG), "1");
    EXPECT_EQ(panel->pictureShown(), 1);  // rising
    EXPECT_NE(text(panel->lblSV), "50.0");

    // PRG lit: 1 again holds.
    press(panel->btnRun);
    EXPECT_EQ(lastDwr, std::string("\x02" "05DWR,01,0101,0001\r\n"));
    EXPECT_TRUE(lit(panel->shpNOW[NowHLD]));
    EXPECT_FALSE(lit(panel->shpNOW[NowPRG]));

    // HLD lit: 2 resumes.
    press(panel->btnRun);
    EXPECT_EQ(lastDwr, std::string("\x02" "05DWR,01,0101,0002\r\n"));
    EXPECT_TRUE(lit(panel->shpNOW[NowPRG]));
    EXPECT_FALSE(lit(panel->shpNOW[NowHLD]));

    // RST: back to reset.
    press(panel->btnRST);
    EXPECT_EQ(lastDwr, std::string("\x02" "05DWR,01,0101,0004\r\n"));
    EXPECT_TRUE(lit(panel->shpNOW[NowRST]));

    // The target SV box writes SV1 of the meter, scaled.
    QTest::mouseClick(panel->lblTSV, Qt::LeftButton);
    port.clearWrites();
    panel->txtTSV->clear();
    QTest::keyClicks(panel->txtTSV, "61.5");
    QTest::keyClick(panel->txtTSV, Qt::Key_Return);
    EXPECT_EQ(runUntilWrite(), std::string("\x02" "05DWR,01,0301,0267\r\n"));  // 615
    clock.advance(2000);
    EXPECT_EQ(sim.reg(5, 301), 615);
    EXPECT_EQ(text(panel->lblTSV), "61.5");
    EXPECT_EQ(text(panel->lblSV), "61.5");
}

}  // namespace
