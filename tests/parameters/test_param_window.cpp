// The parameter map window and the group dialogs, offscreen: the engine's
// progress reports against the meter simulator on the virtual clock, hidden
// creation by a group read, the click dispatch, and each dialog's OK.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "Fillmeter.h"
#include "GridView.h"
#include "GroupTables.h"
#include "GroupTables2.h"
#include "GroupWindows.h"
#include "GroupWindows2.h"
#include "LinkEngine.h"
#include "MeterSim.h"
#include "ParameterForms.h"
#include "QtTestApp.h"
#include "ScriptedDialogs.h"
#include "SimLinkFixture.h"
#include "VirtualClock.h"
#include "frmZQ540_GInput.h"
#include "frmZQ540_Parameter.h"
#include "mdlZQ540.h"

using namespace zq;

namespace {

[[maybe_unused]] const auto* const kEnv = zq::test::addQtAppEnvironment("test_param_window");

class ParamWindow : public zqtest::SimLinkFixture {
protected:
    ScriptedDialogs dialogs;
    ParameterForms forms{m, clock, dialogs};
    // What the modal runner does with the next window it is given.
    std::function<int(QDialog&)> onModal;
    int modalRuns = 0;
    int refreshes = 0;

    void SetUp() override {
        forms.setMeterLabelSource([] { return QStringLiteral("1"); });
        forms.setModalRunner([this](QDialog& d) {
            ++modalRuns;
            return onModal ? onModal(d) : 0;
        });
        forms.addRefreshListener([this] { ++refreshes; });
        eng.setParameterWindowHook(&forms);
    }
    void TearDown() override { eng.setParameterWindowHook(nullptr); }

    void advance(std::int64_t ms, std::int64_t step = 10) {
        for (std::int64_t t = 0; t < ms; t += step) {
            clock.advance(step);
            QCoreApplication::processEvents();
        }
    }
    void openAndScan() {
        m.BuildMeterList({1});
        ASSERT_TRUE(sim.addMeter(1));
        openPortAndScan(20000, 10, [this](std::int64_t ms) { advance(ms); });
    }
    // The parameter group a frame reads (1..7), 0 for any other frame.
    static int groupRead(const std::string& frame) {
        for (int g = 1; g <= 7; ++g) {
            const auto& regs = ParamGroupRegs(g);
            char head[16];
            std::snprintf(head, sizeof head, "DRR,%02d,%04d", static_cast<int>(regs.size()), regs[0]);
            if (frame.find(head) != std::string::npos) return g;
        }
        return 0;
    }
    // The groups read by the frames sent since `from`, in order.
    std::vector<int> groupReads(std::size_t from = 0) const {
        std::vector<int> out;
        const auto& log = sim.requestLog();
        for (std::size_t i = from; i < log.size(); ++i)
            if (const int g = groupRead(log[i].frame)) out.push_back(g);
        return out;
    }
    // A register value as read from the selected meter (meter 1 unless a
    // scan chose one).
    void setRaw(int reg, const std::string& text) {
        if (m.gSelAddr == 0) m.gSelAddr = 1;
        m.gParamAddr = m.gSelAddr;
        m.RawParamTable.setText(MapValueCol(reg), MapRow(reg), text);
    }
};

TEST_F(ParamWindow, OpeningStepsQueueTheReadAndShowTheLastState) {
    setRaw(614, "1");
    setRaw(1, "1234");
    frmZQ540_Parameter& w = forms.Parameter();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Parameter Setup"));
    EXPECT_EQ(w.lblMC_No->text(), QStringLiteral("1"));
    EXPECT_EQ(w.DisplayText(1), "123.4");
    EXPECT_EQ(w.ParamDisplayTable.spans().size(), 15u);
    EXPECT_TRUE(w.HeaderMergesMade());
    EXPECT_EQ(w.Fillmeter1->Value(), 0);
    EXPECT_EQ(w.Fillmeter1->Text(), QStringLiteral("0%"));
    EXPECT_EQ(w.Fillmeter1->DrawnText(), QStringLiteral("0%"));
    EXPECT_EQ(w.Fillmeter1->toolTip(), QStringLiteral("Upload/Download 진행율"));
    EXPECT_EQ(w.Message(), QStringLiteral("Parameter receiving...(from ZQ540)"));
    EXPECT_EQ(m.gReqCode, ReqReadGroup1);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(&forms.Parameter(), &w);  // one instance
}

TEST_F(ParamWindow, EngineProgressFillsTheBarAndEachGroupIsShownAsItComes) {
    openAndScan();
    sim.setReg(1, 614, 2);
    sim.setReg(1, 404, -1234);
    sim.setReg(1, 425, 25);
    frmZQ540_Parameter& w = forms.Parameter();
    std::vector<int> seen{w.Fillmeter1->Value()};
    int refreshesAt100 = -1;
    for (int t = 0; t < 20000; t += 10) {
        advance(10);
        if (w.Fillmeter1->Value() != seen.back()) seen.push_back(w.Fillmeter1->Value());
        if (seen.back() == 100 && refreshesAt100 < 0) refreshesAt100 = refreshes;
        if (m.gRunCode == ReqMonitorPoll && seen.back() == 100 && t > 500) break;
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 15, 32, 48, 59, 74, 87, 100}));
    EXPECT_EQ(w.Fillmeter1->DrawnText(), QStringLiteral("100%"));
    EXPECT_EQ(w.Message(), QStringLiteral("Receive complete."));
    advance(500);
    // The opening steps', the start of the read (the cells were nobody's),
    // one after each of groups 1..6, and one after group 7.
    EXPECT_EQ(refreshesAt100, 8);
    EXPECT_EQ(refreshes, 9);
    EXPECT_FALSE(w.tmrRefresh().enabled());
    EXPECT_EQ(w.DisplayText(404), "-12.34");
    EXPECT_EQ(w.DisplayText(425), "SOAK");
    EXPECT_EQ(w.DecodedDP(), 2);
}

// A group read while the window is closed (a meter selection queues one)
// creates it hidden at its first progress report. The opening steps queue no
// second read: the one reporting is under way, and each group is read once.
TEST_F(ParamWindow, GroupReadWhileClosedCreatesTheWindowHiddenAndReadsEachGroupOnce) {
    openAndScan();
    ASSERT_EQ(forms.ParameterIfExists(), nullptr);
    const std::size_t from = sim.requestLog().size();
    m.gReqCode = ReqReadGroup1;  // as a meter selection queues it
    for (int t = 0; t < 20000 && !forms.ParameterIfExists(); t += 10) advance(10);
    frmZQ540_Parameter* w = forms.ParameterIfExists();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(m.gReqCode, 0);  // its opening steps queued nothing
    EXPECT_EQ(w->Fillmeter1->Value(), 15);  // group 1's report, after the opening steps' 0
    for (int t = 0; t < 20000 && w->Message() != QStringLiteral("Receive complete."); t += 10) advance(10);
    advance(200);
    EXPECT_EQ(groupReads(from), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(w->Fillmeter1->Value(), 100);
    EXPECT_EQ(refreshes, 8);  // the opening steps', then one as each group comes

    // Shown from the menu it runs its opening steps again: the bar starts at
    // 0 % and the selected meter's groups are read afresh.
    const QSize size = w->Fillmeter1->size();
    m.gReqCode = 0;
    onModal = [&](QDialog& d) {
        d.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(&d, w);
        EXPECT_EQ(m.gReqCode, ReqReadGroup1);
        EXPECT_EQ(w->Fillmeter1->size(), size);
        EXPECT_EQ(w->Fillmeter1->Value(), 0);
        EXPECT_EQ(w->Fillmeter1->Text(), QStringLiteral("0%"));
        EXPECT_EQ(w->Message(), QStringLiteral("Parameter receiving...(from ZQ540)"));
        w->btnClose->click();
        return 0;
    };
    forms.ShowParameter();
    EXPECT_EQ(modalRuns, 1);
    EXPECT_EQ(forms.ParameterIfExists(), nullptr);  // closing destroys it
}

// A line scan whose last meter does not answer ends with the selected
// meter's parameter read: group 1 is read once, then groups 2..7, and the
// map window that the first report made hidden shows the read complete.
TEST_F(ParamWindow, ScanEndingOnASilentMeterReadsGroupOneOnce) {
    m.BuildMeterList({1, 2, 3});
    ASSERT_TRUE(sim.addMeter(1));
    ASSERT_TRUE(sim.addMeter(2));  // meter 3 never answers
    eng.PortToggle();
    ASSERT_TRUE(port.isOpen());
    const auto complete = [this] {
        const frmZQ540_Parameter* w = forms.ParameterIfExists();
        return w && w->Message() == QStringLiteral("Receive complete.");
    };
    for (int t = 0; t < 60000 && !complete(); t += 10) advance(10);
    ASSERT_TRUE(complete());
    advance(1000);
    EXPECT_TRUE(polling());
    EXPECT_EQ(m.gSelAddr, 1);
    const std::vector<int> reads = groupReads();
    EXPECT_EQ(reads, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    // Each read went to the selected meter, after the scan's last WHO.
    std::size_t lastWho = 0, firstRead = 0;
    const auto& log = sim.requestLog();
    for (std::size_t i = 0; i < log.size(); ++i) {
        if (log[i].frame.find("WHO") != std::string::npos) lastWho = i;
        if (!groupRead(log[i].frame)) continue;
        if (!firstRead) firstRead = i;
        EXPECT_EQ(log[i].address, 1) << log[i].frame;
    }
    EXPECT_GT(firstRead, lastWho);
    EXPECT_FALSE(forms.ParameterIfExists()->isVisible());
    EXPECT_EQ(forms.ParameterIfExists()->Fillmeter1->Value(), 100);
}

// After a scan that ends on a silent meter the map exists hidden, naming
// meter 1. Choosing meter 2 names it, empties meter 1's values from the map
// as meter 2's read begins, and fills it as the groups come; a read given up
// leaves the rest empty, and a dialog that draws on it refuses while one
// that draws on what was read writes. Opened from the menu, the map names
// the selected meter and reads its group 1 again.
TEST_F(ParamWindow, TheMapNamesAndShowsOnlyTheMeterBeingRead) {
    m.BuildMeterList({1, 2, 3});
    forms.setMeterLabelSource([this] { return QString::number(m.gSelAddr); });
    ASSERT_TRUE(sim.addMeter(1));
    ASSERT_TRUE(sim.addMeter(2));  // meter 3 never answers
    sim.setReg(1, 300, 2);
    sim.setReg(2, 300, 3);
    sim.setReg(1, 104, 0);
    sim.setReg(2, 104, 1);
    sim.lateReply(2, "DRR,20,0500", 600000, 100);  // meter 2's group 6 is never answered in time
    eng.PortToggle();
    ASSERT_TRUE(port.isOpen());
    const auto message = [this] {
        const frmZQ540_Parameter* w = forms.ParameterIfExists();
        return w ? w->Message() : QString();
    };
    for (int t = 0; t < 60000 && message() != QStringLiteral("Receive complete."); t += 10) advance(10);
    advance(200);
    frmZQ540_Parameter* w = forms.ParameterIfExists();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->lblMC_No->text(), QStringLiteral("1"));
    EXPECT_EQ(w->DisplayText(300), "2");

    const std::size_t from = sim.requestLog().size();
    eng.sprdStatus_Click(1, 2);
    const auto group1Of2Sent = [&] {
        const auto& log = sim.requestLog();
        for (std::size_t i = from; i < log.size(); ++i)
            if (groupRead(log[i].frame) == 1 && log[i].address == 2) return true;
        return false;
    };
    for (int t = 0; t < 5000 && !group1Of2Sent(); t += 10) advance(10);
    ASSERT_TRUE(group1Of2Sent());
    EXPECT_EQ(w->lblMC_No->text(), QStringLiteral("2"));
    for (int reg : {300, 104, 1, 614}) EXPECT_EQ(w->DisplayText(reg), "") << reg;  // none of meter 1's

    for (int t = 0; t < 60000 && !message().contains(QStringLiteral("read stopped at group 6")); t += 10) advance(10);
    ASSERT_TRUE(message().contains(QStringLiteral("read stopped at group 6"))) << message().toStdString();
    advance(200);
    EXPECT_EQ(w->DisplayText(300), "3");
    EXPECT_EQ(w->DisplayText(104), "ON");
    EXPECT_EQ(w->DisplayText(500), "");
    EXPECT_EQ(w->DisplayText(301), "");  // scaled by a DP that was not read

    onModal = [](QDialog& d) {
        if (auto* g = dynamic_cast<GroupDialog*>(&d)) g->btnOK->click();
        return d.result();
    };
    m.gReqCode = 0;
    dialogs.clear();
    w->sprdMap_Click(8, 1);  // Set Value Group: its values need DP-P of group 7
    EXPECT_EQ(m.gReqCode, 0);
    EXPECT_EQ(dialogs.messages(), std::vector<QString>{QStringLiteral("Meter 2: its parameters have not been read.")});
    w->sprdMap_Click(4, 5);  // Control Group: all of group 2, read
    EXPECT_EQ(m.gReqCode, ReqWriteParams);
    ASSERT_EQ(m.gWrCount, 6);
    EXPECT_EQ(m.gWrRegs[0], 104);
    EXPECT_EQ(m.gWrValues[0], 1);  // meter 2's own value
    for (int t = 0; t < 60000 && message() != QStringLiteral("Receive complete.") &&
                    !message().contains(QStringLiteral("stopped"));
         t += 10)
        advance(10);

    // The menu: the label names the selected meter and group 1 is read again.
    m.gReqCode = 0;
    const std::size_t before = sim.requestLog().size();
    onModal = [&](QDialog& d) {
        EXPECT_EQ(&d, w);
        EXPECT_EQ(w->lblMC_No->text(), QStringLiteral("2"));
        EXPECT_EQ(m.gReqCode, ReqReadGroup1);
        EXPECT_EQ(w->Fillmeter1->Value(), 0);
        EXPECT_EQ(w->Message(), QStringLiteral("Parameter receiving...(from ZQ540)"));
        for (int t = 0; t < 3000 && groupReads(before).empty(); t += 10) advance(10);
        w->btnClose->click();
        return 0;
    };
    forms.ShowParameter();
    const std::vector<int> reads = groupReads(before);
    ASSERT_FALSE(reads.empty());
    EXPECT_EQ(reads[0], 1);
    const auto& log = sim.requestLog();
    for (std::size_t i = before; i < log.size(); ++i)
        if (groupRead(log[i].frame)) EXPECT_EQ(log[i].address, 2) << log[i].frame;
}

// Session 1 reads meter 1, and the input dialog, hidden, holds its values.
// The port is closed and opened again (the line may now lead to another
// meter at address 1), and this session's read of group 7 is never
// answered. The input dialog opened from its map cell shows none of session
// 1's values and writes nothing: while the read is queued or running it says
// the meter is being read, once the read is given up that it was not read.
TEST_F(ParamWindow, InputGroupHoldsNothingOfAnEarlierPortSession) {
    openAndScan();
    sim.setReg(1, 614, 1);
    sim.setReg(1, 612, 6400);
    sim.setReg(1, 617, 3);
    sim.setReg(1, 618, 25);
    const std::string beingRead =
        "Meter 1: its parameters are being read; open this window again when the read is complete.";
    const std::string notRead = "Meter 1: its parameters have not been read.";
    struct Seen {
        std::vector<QString> fields;
        std::vector<QString> messages;
        int reqCode = -1;
    };
    std::vector<Seen> seen;
    std::function<void(frmZQ540_Parameter&)> inMap;
    onModal = [&](QDialog& d) {
        if (auto* in = dynamic_cast<frmZQ540_GInput*>(&d)) {
            Seen s;
            s.fields = {in->lblINP->text(), in->cmbUNIT->currentText(), in->txtFRH->text(), in->txtFRL->text(),
                        in->cmbDPP->currentText(), in->txtFILT->text(), in->txtBIAS->text()};
            dialogs.clear();
            const int before = m.gReqCode;
            in->btnOK->click();
            s.messages = dialogs.messages();
            s.reqCode = m.gReqCode == before ? m.gReqCode : -2;  // -2: something was queued
            seen.push_back(s);
            return d.result();
        }
        if (auto* map = dynamic_cast<frmZQ540_Parameter*>(&d)) inMap(*map);
        return 0;
    };
    const auto complete = [](const frmZQ540_Parameter& w) { return w.Message() == QStringLiteral("Receive complete."); };

    // Session 1: Parameter Setup reads meter 1 and is closed.
    inMap = [&](frmZQ540_Parameter& w) {
        for (int t = 0; t < 20000 && !complete(w); t += 10) advance(10);
        advance(1000);  // the input dialog's reload
        w.btnClose->click();
    };
    forms.ShowParameter();
    frmZQ540_GInput* hidden = InputDialogIfExists(forms);
    ASSERT_NE(hidden, nullptr);
    ASSERT_EQ(hidden->txtFRH->text(), QStringLiteral("640.0"));
    ASSERT_EQ(hidden->txtBIAS->text(), QStringLiteral("2.5"));

    // Port Close, Port Open: meter 1 answers the scan, and the poll starts
    // without a parameter read. Its group 7 will never be answered in time.
    eng.PortToggle();
    ASSERT_FALSE(port.isOpen());
    sim.setReg(1, 612, 5000);
    const auto& g7 = ParamGroupRegs(7);
    char head7[16];
    std::snprintf(head7, sizeof head7, "DRR,%02d,%04d", static_cast<int>(g7.size()), g7[0]);
    sim.lateReply(1, head7, 600000, 100);
    openPortAndScan(20000, 10, [this](std::int64_t ms) { advance(ms); });
    ASSERT_EQ(m.gSelAddr, 1);
    const std::size_t from = sim.requestLog().size();
    const auto group7Asked = [&] {
        const auto& log = sim.requestLog();
        for (std::size_t i = from; i < log.size(); ++i)
            if (groupRead(log[i].frame) == 7) return true;
        return false;
    };

    // Session 2: Parameter Setup; the input cell at once (the read queued),
    // while group 7 is asked, and after the read was given up.
    inMap = [&](frmZQ540_Parameter& w) {
        EXPECT_EQ(w.DisplayText(612), "");
        w.sprdMap_Click(14, 13);  // FR-H
        for (int t = 0; t < 20000 && !group7Asked(); t += 10) advance(10);
        EXPECT_TRUE(group7Asked());
        EXPECT_NE(w.DisplayText(300), "");  // group 4 of this session has come
        w.sprdMap_Click(14, 13);
        for (int t = 0; t < 60000 && !w.Message().contains(QStringLiteral("read stopped at group 7")); t += 10)
            advance(10);
        EXPECT_TRUE(w.Message().contains(QStringLiteral("read stopped at group 7"))) << w.Message().toStdString();
        w.sprdMap_Click(14, 13);
        w.btnClose->click();
    };
    forms.ShowParameter();
    ASSERT_EQ(seen.size(), 3u);
    const char* const when[] = {"read queued", "group 7 asked", "read given up"};
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(when[i]);
        for (const QString& f : seen[i].fields) EXPECT_EQ(f, QString());
        EXPECT_EQ(seen[i].messages, std::vector<QString>{QString::fromStdString(i < 2 ? beingRead : notRead)});
        EXPECT_NE(seen[i].reqCode, -2);
    }
    EXPECT_EQ(m.gWrCount, 0);
    EXPECT_EQ(m.gWrCount2, 0);
    for (std::size_t i = from; i < sim.requestLog().size(); ++i)
        EXPECT_EQ(sim.requestLog()[i].frame.find("DWR"), std::string::npos) << sim.requestLog()[i].frame;
    EXPECT_EQ(sim.reg(1, 612), 5000);
}

TEST_F(ParamWindow, BlinkAlternatesBlueAndGreen) {
    frmZQ540_Parameter& w = forms.Parameter();
    EXPECT_EQ(w.MessageColor(), frmZQ540_Parameter::kBlinkBlue);
    advance(1000);
    EXPECT_EQ(w.MessageColor(), frmZQ540_Parameter::kBlinkGreen);
    EXPECT_TRUE(w.lblMsg->styleSheet().contains(QStringLiteral("#00ff00")));
    advance(1000);
    EXPECT_EQ(w.MessageColor(), frmZQ540_Parameter::kBlinkBlue);
}

TEST_F(ParamWindow, ClickDispatch) {
    frmZQ540_Parameter& w = forms.Parameter();
    std::vector<std::pair<GroupWindow, GroupOpenArgs>> opened;
    for (GroupWindow g : {GroupWindow::GControl, GroupWindow::GAlarm, GroupWindow::AlarmCode, GroupWindow::INP})
        forms.setGroupOpener(g, [&opened, g](QWidget*, const GroupOpenArgs& a) { opened.push_back({g, a}); });
    setRaw(610, "21");
    w.RefreshDisplay();  // the display is meter 1's, decoded under the current count
    w.ParamDisplayTable.setText(10, 3, "17");

    w.sprdMap_Click(2, 2);
    EXPECT_EQ(w.Message(), QStringLiteral("Read Only Area."));
    w.sprdMap_Click(10, 3);  // alarm type: the picker, message left
    EXPECT_EQ(w.Message(), QStringLiteral("Read Only Area."));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].first, GroupWindow::AlarmCode);
    EXPECT_EQ(opened[0].second.arg1, "2");
    EXPECT_EQ(opened[0].second.arg2, "17");
    w.sprdMap_Click(14, 11);  // INP: the raw code
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1].second.arg1, "21");
    w.sprdMap_Click(8, 7);
    EXPECT_EQ(w.Message(), QStringLiteral("Only ZQ540"));
    w.sprdMap_Click(4, 5);  // clears, then opens
    EXPECT_EQ(w.Message(), QString());
    EXPECT_EQ(opened.back().first, GroupWindow::GControl);
    w.sprdMap_Click(4, 1);
    EXPECT_EQ(w.Message(), QStringLiteral("Go to Main Screen."));
    w.sprdMap_Click(0, 3);
    EXPECT_EQ(w.Message(), QString());

    // A click through the grid widget arrives as the cell's column and row.
    w.sprdMap->refreshNow();
    emit w.sprdMap->click(12, 17);
    EXPECT_EQ(w.Message(), QStringLiteral("Disable Area."));
}

TEST_F(ParamWindow, InitialisationWritesAskFirst) {
    frmZQ540_Parameter& w = forms.Parameter();
    m.gReqCode = 0;
    dialogs.answerConfirm(false);
    w.sprdMap_Click(12, 28);
    EXPECT_EQ(m.gReqCode, 0);
    dialogs.answerConfirm(true);
    w.sprdMap_Click(11, 28);
    EXPECT_EQ(m.gReqCode, ReqWriteParams);
    EXPECT_EQ(m.gWrCount, 1);
    EXPECT_EQ(m.gWrRegs, (std::vector<std::int32_t>{527}));
    EXPECT_EQ(m.gWrValues, (std::vector<std::int32_t>{1}));
    dialogs.answerConfirm(true);
    w.sprdMap_Click(12, 30);
    EXPECT_EQ(m.gWrCount, 2);
    EXPECT_EQ(m.gWrRegs, (std::vector<std::int32_t>{528, 529}));
    EXPECT_EQ(m.gWrValues, (std::vector<std::int32_t>{1, 1}));
    const auto asked = dialogs.calls(ScriptedDialogs::Kind::Confirm);
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].text, QStringLiteral("Parameter initialize?"));
    EXPECT_EQ(asked[2].text, QStringLiteral("Pattern Data initialize?\r\n(All Pattern Data delete)"));
    EXPECT_EQ(asked[2].title, QStringLiteral("Confirm"));
}

// ---- the group dialogs ------------------------------------------------------------------

class GroupDialogs : public ParamWindow {
protected:
    // A realistic meter: DP 1, every register of the six groups set.
    std::map<int, std::string> raw{
        {614, "1"},   {611, "1"},   {104, "1"},   {105, "0"},   {107, "1"},   {219, "0"},   {108, "1"},
        {109, "1"},   {305, "1"},   {300, "2"},   {301, "1500"}, {302, "-250"}, {303, "32767"}, {304, "-32768"},
        {500, "2"},   {501, "13700"}, {502, "-1999"}, {520, "1"}, {521, "0"}, {522, "1"}, {523, "0"},
        {524, "1"},   {525, "0"},   {526, "1"},   {420, "0"},   {421, "25"},  {422, "17"},  {423, "2"},
        {424, "3"},   {425, "11"},  {426, "16"},  {427, "23"},  {428, "24"},  {429, "31"}};

    void SetUp() override {
        ParamWindow::SetUp();
        for (const auto& [reg, text] : raw) setRaw(reg, text);
        forms.Parameter();
        m.gReqCode = 0;
    }
    // Opens the group with `script` run on the open dialog; the dialog's result.
    int open(GroupWindow g, const std::function<void(GroupDialog&)>& script) {
        int result = -1;
        onModal = [&](QDialog& d) {
            auto* gd = dynamic_cast<GroupDialog*>(&d);
            EXPECT_NE(gd, nullptr);
            if (gd) script(*gd);
            result = d.result();
            return result;
        };
        forms.OpenGroup(g, nullptr);
        return result;
    }
};

TEST_F(GroupDialogs, OkWithoutChangesWritesTheRawValuesBack) {
    struct G {
        GroupWindow w;
        const char* title;
        std::vector<std::int32_t> order;
    };
    const G groups[] = {
        {GroupWindow::GControl, "Control Group", {104, 105, 107, 219, 108, 109}},
        {GroupWindow::GAT, "Auto Tuning Group", {305}},
        {GroupWindow::GSV, "Set Value Group", {300, 301, 302, 303, 304}},
        {GroupWindow::GTrans, "Transfer Group", {500, 501, 502}},
        {GroupWindow::GLock, "Lock Group", {520, 521, 522, 523, 524, 525, 526}},
        {GroupWindow::GUO, "User Output Group", {420, 421, 422, 423, 424, 425, 426, 427, 428, 429}},
    };
    m.MeterStatusTable.setText(4, 1, "2");  // DI may change
    for (const auto& g : groups) {
        m.gReqCode = 0;
        forms.Parameter().SetMessage(QStringLiteral("x"));
        forms.Parameter().Fillmeter1->setValue(50);
        const int result = open(g.w, [&](GroupDialog& d) {
            EXPECT_EQ(d.windowTitle(), QString::fromUtf8(g.title));
            d.btnOK->click();
        });
        EXPECT_EQ(result, QDialog::Accepted) << g.title;
        EXPECT_EQ(m.gReqCode, ReqWriteParams) << g.title;
        EXPECT_EQ(m.gWrCount, static_cast<int>(g.order.size())) << g.title;
        EXPECT_EQ(m.gWrRegs, g.order) << g.title;
        ASSERT_EQ(m.gWrValues.size(), g.order.size());
        for (std::size_t i = 0; i < g.order.size(); ++i)
            EXPECT_EQ(std::to_string(m.gWrValues[i]), raw.at(g.order[i])) << g.title << " reg " << g.order[i];
        EXPECT_EQ(forms.Parameter().Fillmeter1->Value(), 0);
        EXPECT_EQ(forms.Parameter().Fillmeter1->Text(), QStringLiteral("0%"));
        EXPECT_EQ(forms.Parameter().Message(), QStringLiteral("Parameter receiving...(from ZQ540)"));
    }
}

TEST_F(GroupDialogs, CancelWritesNothing) {
    const int result = open(GroupWindow::GLock, [](GroupDialog& d) { d.btnCancel->click(); });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(m.gReqCode, 0);
    EXPECT_EQ(m.gWrCount, 0);
}

TEST_F(GroupDialogs, DiIsEnabledOnlyForOptionData2Or3) {
    const struct {
        const char* opt;
        bool enabled;
    } cases[] = {{"2", true}, {"3", true}, {"", false}, {"9", false}, {"1", false}};
    for (const auto& k : cases) {
        m.MeterStatusTable.setText(4, m.gSelMeter + 1, k.opt);
        open(GroupWindow::GControl, [&](GroupDialog& d) {
            auto& c = dynamic_cast<frmZQ540_GControl&>(d);
            EXPECT_EQ(c.cmbDI->isEnabled(), k.enabled) << "OPTDATA " << k.opt;
            EXPECT_EQ(c.cmbDI->currentText(), QStringLiteral("ON"));
            c.btnOK->click();
        });
        EXPECT_EQ(m.gWrValues[4], 1);  // a disabled box is written with its code too
    }
}

TEST_F(GroupDialogs, UnitLabels) {
    open(GroupWindow::GSV, [](GroupDialog& d) {
        auto& sv = dynamic_cast<frmZQ540_GSV&>(d);
        for (auto* l : sv.lblUnitSV) EXPECT_EQ(l->text(), QStringLiteral("°F"));
        EXPECT_EQ(sv.cmbSVNO->currentText(), QStringLiteral("2"));
        EXPECT_EQ(sv.txtSV[0]->text(), QStringLiteral("150.0"));
        d.btnCancel->click();
    });
    open(GroupWindow::GTrans, [](GroupDialog& d) {
        auto& t = dynamic_cast<frmZQ540_GTrans&>(d);
        EXPECT_EQ(t.lblUnitTRANSH->text(), QStringLiteral("°C"));
        EXPECT_EQ(t.lblUnitTRANSL->text(), QStringLiteral("°C"));
        EXPECT_EQ(t.cmbTRANS->currentText(), QStringLiteral("MV"));
        d.btnCancel->click();
    });
}

TEST_F(GroupDialogs, TypedValuesAndTheRefusalOfOutOfRangeValues) {
    const int result = open(GroupWindow::GSV, [&](GroupDialog& d) {
        auto& sv = dynamic_cast<frmZQ540_GSV&>(d);
        sv.txtSV[1]->setText(QStringLiteral("4000"));  // 40000 at DP 1
        sv.btnOK->click();
        EXPECT_FALSE(sv.isHidden() && sv.result() == QDialog::Accepted);
        EXPECT_EQ(m.gReqCode, 0);
        EXPECT_EQ(forms.Parameter().Message(), QStringLiteral("Parameter receiving...(from ZQ540)"));
        ASSERT_EQ(dialogs.messages().size(), 1u);
        EXPECT_EQ(dialogs.messages()[0], QStringLiteral("Set Value 2 (SV2): value out of range."));
        sv.txtSV[1]->setText(QStringLiteral("150.25"));
        sv.cmbSVNO->setEditText(QStringLiteral("3"));
        sv.btnOK->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(m.gReqCode, ReqWriteParams);
    EXPECT_EQ(m.gWrValues, (std::vector<std::int32_t>{3, 1500, 1502, 32767, -32768}));
}

TEST_F(GroupDialogs, ScalingUsesTheDpTheFieldsWereLoadedWith) {
    open(GroupWindow::GTrans, [&](GroupDialog& d) {
        // A read-back lands under the open dialog with another DP.
        setRaw(614, "2");
        forms.Parameter().RefreshDisplay();
        ASSERT_EQ(forms.Parameter().DecodedDP(), 2);
        dynamic_cast<frmZQ540_GTrans&>(d).txtTRANSH->setText(QStringLiteral("12.3"));
        d.btnOK->click();
    });
    EXPECT_EQ(m.gWrValues, (std::vector<std::int32_t>{2, 123, -1999}));
}

TEST_F(GroupDialogs, UnknownCodesComeBackUnchangedAndTypedTextsWriteZero) {
    open(GroupWindow::GUO, [&](GroupDialog& d) {
        auto& uo = dynamic_cast<frmZQ540_GUO&>(d);
        EXPECT_EQ(uo.cmbUO[9]->currentText(), QStringLiteral("31"));  // shown as its number
        EXPECT_EQ(uo.cmbUO[9]->currentIndex(), -1);
        uo.cmbUO[1]->setEditText(QStringLiteral("soak"));
        uo.cmbUO[2]->setCurrentIndex(20);  // HOLD
        d.btnOK->click();
    });
    EXPECT_EQ(m.gWrValues, (std::vector<std::int32_t>{0, 0, 20, 2, 3, 11, 16, 23, 24, 31}));
}

// Before any read of the selected meter every field shows empty (no "0", no
// code-0 text) and OK writes nothing, naming the meter; typing into the
// fields does not make them read.
TEST_F(GroupDialogs, DialogBeforeAnyReadShowsEmptyFieldsAndWritesNothing) {
    m.ForgetParams();
    forms.Parameter().RefreshDisplay();
    for (GroupWindow g : {GroupWindow::GSV, GroupWindow::GUO, GroupWindow::GControl}) {
        dialogs.clear();
        EXPECT_NE(open(g,
                       [](GroupDialog& d) {
                           for (const FieldDesc& f : d.desc().fields)
                               if (f.encoding != Encoding::None)
                                   EXPECT_EQ(d.fieldText(f.control), QString()) << f.control;
                           d.setFieldText(d.desc().fields[0].control, QStringLiteral("1"));
                           d.btnOK->click();
                       }),
                  QDialog::Accepted);
        EXPECT_EQ(m.gReqCode, 0);
        EXPECT_EQ(m.gWrCount, 0);
        EXPECT_EQ(dialogs.messages(), std::vector<QString>{QStringLiteral("Meter 1: its parameters have not been read.")});
    }
}

}  // namespace

// A write the meter refuses is given up after three tries: the map says which
// meter did not take which registers or which PID list, its progress stops
// short of "Receive complete." and it keeps showing the values read before.
TEST_F(ParamWindow, RefusedWritesAreGivenUpAndTold) {
    struct Case {
        const char* name;
        int refusedReg;
        WriteLists lists;
        int triesOfRefused;  // frames that carried the refused register
        const char* message;
    };
    const Case cases[] = {
        {"set values", 301, {{300, 301, 302, 303, 304}, {1, 700, 1000, 1500, 2000}, {}, {}, ReqWriteParams}, 3,
         "Meter [1] did not take 300-304 (refused, 3 tries)."},
        {"PID list 2", 310, {{330}, {120}, {106, 310}, {0, 150}, ReqWritePID}, 3,
         "Meter [1] did not take ARW, PID #1, #2 (refused, 3 tries)."},
        {"PID list 1", 330, {{330}, {120}, {106, 310}, {0, 150}, ReqWritePID}, 3,
         "Meter [1] took ARW, PID #1, #2, not #3, #4 (refused, 3 tries)."},
    };
    openAndScan();
    sim.setReg(1, 614, 1);
    frmZQ540_Parameter& w = forms.Parameter();
    advance(8000);  // the opening read
    ASSERT_EQ(w.Message(), QStringLiteral("Receive complete."));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.clearRefusals(1);
        sim.refuseWrites(1, c.refusedReg);
        const std::string before = w.DisplayText(301);
        const std::size_t from = sim.requestLog().size();
        forms.StartWrite(c.lists);
        advance(10000);
        int tries = 0;
        char reg[8];
        std::snprintf(reg, sizeof reg, ",%04d,", c.refusedReg);
        for (std::size_t i = from; i < sim.requestLog().size(); ++i)
            if (sim.requestLog()[i].frame.find("DWR") != std::string::npos &&
                sim.requestLog()[i].frame.find(reg) != std::string::npos)
                ++tries;
        EXPECT_EQ(tries, c.triesOfRefused);
        EXPECT_EQ(w.Message().toStdString(), c.message);
        EXPECT_EQ(w.Fillmeter1->Value(), 0);  // no read-back ran
        EXPECT_EQ(w.DisplayText(301), before);
        EXPECT_EQ(groupReads(from), std::vector<int>{});  // nothing read back, nothing retried
        EXPECT_EQ(m.gRunCode, ReqMonitorPoll);
    }
    // The PID list 2 taken in the last case changed register 310 on the meter.
    EXPECT_EQ(sim.reg(1, 310), 150);
    EXPECT_NE(sim.reg(1, 330), 120);
}

// Every give-up message the map is told (a group read, each write list the
// map and its dialogs and pickers send, the PID change's two lists; every
// reason; meters 1..99) stands whole on the message line: the label holds the
// whole text, unwrapped, and it fits the label's text rectangle in the
// label's font, also after the blink has restyled it. The fonts checked are
// the label's own and each sans family the program's default font may
// resolve to on a machine (whichever of them is installed), bold as the label.
TEST_F(ParamWindow, EveryGiveUpMessageFitsTheMessageLine) {
    struct List {
        const char* name;
        int code;
        std::vector<int> regs;
        bool afterPidList2 = false;
    };
    std::vector<List> lists;
    for (int c = ReqReadGroup1; c <= ReqReadGroup7; ++c) lists.push_back({"group read", c, {}});
    for (const GroupDesc* d : {&GControlDesc(), &GATDesc(), &GSVDesc(), &GTransDesc(), &GLockDesc(), &GUODesc(),
                               &GAlarmDesc(), &GInputDesc(), &GISDesc(), &GOutputDesc()}) {
        ASSERT_EQ(d->request, ReqWriteParams) << d->caption;
        lists.push_back({d->caption.c_str(), ReqWriteParams, d->writeOrder});
    }
    for (int a = 0; a < 4; ++a) lists.push_back({"alarm type picker", ReqWriteParams, {400 + a}});
    lists.push_back({"input type picker", ReqWriteParams, {610}});
    for (ClickKind k : {ClickKind::InitParams, ClickKind::InitPattern}) {
        std::vector<int> regs;
        for (const RegWrite& w : InitRegs(k)) regs.push_back(w.reg);
        lists.push_back({"initialisation", ReqWriteParams, regs});
    }
    const GroupDesc& pid = GPIDDesc();
    lists.push_back({"PID list 2", ReqWritePID, pid.writeOrder2});
    lists.push_back({"PID list 1", ReqWriteParams, pid.writeOrder, true});

    frmZQ540_Parameter& w = forms.Parameter();
    w.show();
    QCoreApplication::processEvents();
    QLabel* l = w.lblMsg;
    ASSERT_FALSE(l->wordWrap());
    // Where QLabel draws its text: inside the border and padding, less its margin.
    const QRect textRect = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
    ASSERT_TRUE(l->rect().contains(textRect));
    ASSERT_LT(textRect.width(), l->width()) << "the label's border and padding are not applied";

    std::vector<QFont> fonts{l->font()};
    for (const char* family : {"DejaVu Sans", "Liberation Sans", "Noto Sans CJK KR"}) {
        if (!QFontDatabase::hasFamily(QString::fromLatin1(family))) continue;
        if (QFontInfo(l->font()).family() == QString::fromLatin1(family)) continue;  // measured already
        QFont f = l->font();
        f.setFamily(QString::fromLatin1(family));
        fonts.push_back(f);
    }
    ASSERT_TRUE(l->font().bold());

    int widest = 0, messages = 0;
    QString widestText;
    auto checkFits = [&](const QString& text) {
        for (const QFont& f : fonts) {
            const QFontMetrics fm(f);
            const int width = std::max(fm.horizontalAdvance(text), fm.boundingRect(text).right() + 1);
            if (width > widest) {
                widest = width;
                widestText = text;
            }
            EXPECT_LE(width, textRect.width())
                << text.toStdString() << " in " << QFontInfo(f).family().toStdString() << " "
                << QFontInfo(f).pointSizeF() << "pt";
            EXPECT_LE(fm.height(), textRect.height()) << QFontInfo(f).family().toStdString();
        }
    };
    for (const List& list : lists) {
        for (auto why : {GivenUpRequest::Why::Refused, GivenUpRequest::Why::BadReply, GivenUpRequest::Why::NoAnswer}) {
            for (int address = 1; address <= 99; ++address) {
                GivenUpRequest g;
                g.code = list.code;
                g.address = address;
                g.meter = 0;
                g.why = why;
                g.attempts = 3;
                g.regs = list.regs;
                g.values.assign(list.regs.size(), 1);
                g.afterPidList2 = list.afterPidList2;
                const QString text = QString::fromStdString(ParameterGivenUpMessage(g));
                forms.RequestGivenUp(g);
                ASSERT_EQ(l->text(), text) << list.name;
                ASSERT_FALSE(text.isEmpty());
                checkFits(text);
                ++messages;
                if (HasFailure()) return;
            }
        }
    }
    // The blink restyles the label; the font stays the one measured.
    const QFont before = l->font();
    w.tmrToggleColor_Timer();
    QCoreApplication::processEvents();
    EXPECT_EQ(l->font(), before);
    EXPECT_EQ(l->contentsRect(), textRect.adjusted(-l->margin(), -l->margin(), l->margin(), l->margin()));
    checkFits(widestText);
    RecordProperty("widest_message", widestText.toStdString());
    RecordProperty("widest_px", widest);
    std::printf("%d messages; widest %d of %d px: %s\n", messages, widest, textRect.width(),
                widestText.toStdString().c_str());
}
