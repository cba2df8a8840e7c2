// The road of a PID change, in virtual time against the meter simulator: the
// dialog's OK queues 102; the engine writes list 2, then list 1 with its
// 1000 ms pause, then reads the seven groups, and the map shows the values
// the meter now holds. The input dialog reloads itself after the read.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>

#include <cstdio>
#include <string>
#include <vector>

#include "Fillmeter.h"
#include "GroupWindows2.h"
#include "LinkEngine.h"
#include "MeterSim.h"
#include "ParameterForms.h"
#include "QtTestApp.h"
#include "ScriptedDialogs.h"
#include "SimLinkFixture.h"
#include "VirtualClock.h"
#include "frmZQ540_GInput.h"
#include "frmZQ540_GPID.h"
#include "frmZQ540_Parameter.h"
#include "mdlZQ540.h"

using namespace zq;

namespace {

[[maybe_unused]] const auto* const kEnv = zq::test::addQtAppEnvironment("test_groups2_pid_road");

class PidRoad : public zqtest::SimLinkFixture {
protected:
    ScriptedDialogs dialogs;
    std::unique_ptr<ParameterForms> forms;

    void SetUp() override {
        forms = std::make_unique<ParameterForms>(m, clock, dialogs);
        forms->setMeterLabelSource([] { return QStringLiteral("1"); });
        forms->setModalRunner([](QDialog&) { return 0; });
        eng.setParameterWindowHook(forms.get());
        m.BuildMeterList({1});
        ASSERT_TRUE(sim.addMeter(1));
        ASSERT_NO_FATAL_FAILURE(openPortAndScan(20000, 10, [this](std::int64_t ms) { advance(ms); }));
    }
    void TearDown() override {
        eng.setParameterWindowHook(nullptr);
        forms.reset();
    }
    void advance(std::int64_t ms) {
        for (std::int64_t t = 0; t < ms; t += 10) {
            clock.advance(10);
            QCoreApplication::processEvents();
        }
    }
    // Runs until the map has read all groups and refreshed its display.
    void readAll() {
        frmZQ540_Parameter& w = forms->Parameter();
        for (int t = 0; t < 30000; t += 10) {
            advance(10);
            if (w.Message() == QStringLiteral("Receive complete.") && !w.tmrRefresh().enabled() &&
                m.gRunCode == ReqMonitorPoll)
                return;
        }
        FAIL() << "the group read did not complete";
    }
    static bool isGroupRead(const std::string& frame, int group) {
        const auto& regs = ParamGroupRegs(group);
        char head[32];
        std::snprintf(head, sizeof head, "DRR,%02d,%04d", static_cast<int>(regs.size()), regs[0]);
        return frame.find(head) != std::string::npos;
    }
};

TEST_F(PidRoad, ListTwoThenListOneWithItsPauseThenTheSevenReads) {
    sim.setReg(1, 600, 5);  // SCR/SSR: every field enabled
    sim.setReg(1, 104, 1);  // level ON
    readAll();
    frmZQ540_Parameter& w = forms->Parameter();
    ASSERT_EQ(w.DisplayText(310), "10.0");

    frmZQ540_GPID d(*forms);
    d.Form_Load();
    d.field(1, 0)->setText("12.5");   // 1.P
    d.field(2, 8)->setText("-3.4");   // 2.LVL at DP 1
    d.field(3, 0)->setText("7.5");    // 3.P
    d.field(4, 1)->setText("300");    // 4.I
    d.txtARW->setText("120.0");
    const std::size_t mark = sim.requestLog().size();
    ASSERT_EQ(w.Fillmeter1->DrawnText(), QStringLiteral("100%"));
    d.btnOK->click();
    EXPECT_EQ(m.gReqCode, ReqWritePID);
    // The bar shows "0%" at once, not the last read's "100%", and counts up
    // from there with the seven reads.
    EXPECT_EQ(w.Fillmeter1->Value(), 0);
    QStringList drawn{w.Fillmeter1->DrawnText()};

    for (int t = 0; t < 30000; t += 10) {
        advance(10);
        if (w.Fillmeter1->DrawnText() != drawn.back()) drawn.push_back(w.Fillmeter1->DrawnText());
        if (w.Message() == QStringLiteral("Receive complete.") && !w.tmrRefresh().enabled() &&
            m.gRunCode == ReqMonitorPoll)
            break;
    }
    EXPECT_EQ(drawn.join(QLatin1Char(' ')).toStdString(), "0% 15% 32% 48% 59% 74% 87% 100%");
    std::vector<SimRequest> seq;
    const auto& log = sim.requestLog();
    for (std::size_t i = mark; i < log.size(); ++i)
        if (log[i].frame.find("DRR,28,") == std::string::npos) seq.push_back(log[i]);  // monitor polls out
    ASSERT_GE(seq.size(), 9u);
    EXPECT_NE(seq[0].frame.find("DWR,19,0106,04B0,0310,007D"), std::string::npos) << seq[0].frame;
    EXPECT_NE(seq[1].frame.find("DWR,17,0330,004B"), std::string::npos) << seq[1].frame;
    for (int g = 1; g <= 7; ++g) EXPECT_TRUE(isGroupRead(seq[1 + g].frame, g)) << g << ": " << seq[1 + g].frame;
    EXPECT_EQ(seq.size(), 9u);
    EXPECT_GE(seq[2].atMs - seq[1].atMs, LinkEngine::kWriteParamsPauseMs);
    EXPECT_LT(seq[1].atMs - seq[0].atMs, LinkEngine::kWriteParamsPauseMs);

    EXPECT_EQ(sim.reg(1, 106), 1200);
    EXPECT_EQ(sim.reg(1, 310), 125);
    EXPECT_EQ(sim.reg(1, 328), -34);
    EXPECT_EQ(sim.reg(1, 330), 75);
    EXPECT_EQ(sim.reg(1, 341), 300);
    EXPECT_EQ(sim.reg(1, 311), 240);  // unchanged fields go back as they were
    EXPECT_EQ(w.DisplayText(106), "120.0");
    EXPECT_EQ(w.DisplayText(310), "12.5");
    EXPECT_EQ(w.DisplayText(328), "-3.4");
    EXPECT_EQ(w.DisplayText(330), "7.5");
    EXPECT_EQ(w.DisplayText(341), "300");
    EXPECT_EQ(w.Fillmeter1->Value(), 100);
}

// After an input write and its read-back, the hidden input dialog shows what
// the meter now holds.
TEST_F(PidRoad, InputDialogReloadsAfterTheReadBack) {
    readAll();
    frmZQ540_GInput* in = InputDialogIfExists(*forms);
    ASSERT_NE(in, nullptr);
    advance(600);
    EXPECT_EQ(in->txtFRH->text(), QStringLiteral("640.0"));
    in->txtFRH->setText("500.0");
    in->btnOK->click();
    // A box left stale: the reload replaces it, but only once the map reads
    // "Receive complete." again.
    in->txtFRL->setText("junk");
    frmZQ540_Parameter& w = forms->Parameter();
    bool sawStaleWhileReading = false;
    for (int t = 0; t < 30000 && in->txtFRL->text() == QStringLiteral("junk"); t += 10) {
        advance(10);
        if (w.Message() != QStringLiteral("Receive complete.") && in->txtFRL->text() == QStringLiteral("junk"))
            sawStaleWhileReading = true;
    }
    EXPECT_TRUE(sawStaleWhileReading);
    EXPECT_EQ(sim.reg(1, 612), 5000);
    EXPECT_EQ(in->txtFRL->text(), QStringLiteral("-200.0"));
    EXPECT_EQ(in->txtFRH->text(), QStringLiteral("500.0"));
    EXPECT_EQ(w.Message(), QStringLiteral("Receive complete."));
    EXPECT_EQ(w.DisplayText(612), "500.0");
}

}  // namespace
