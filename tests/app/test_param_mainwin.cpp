// The parameter setup wired into the main window: the menu item and the
// toolbar button open the map modally, the engine's reports reach it (and
// create it hidden after it was closed), and the lock refuses it.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "Fillmeter.h"
#include "MainWindowFixture.h"
#include "ParameterSetup.h"
#include "frmZQ540_Parameter.h"

using namespace zq;

namespace {

class ParamMain : public zqtest::MainWindowTest {
protected:
    std::unique_ptr<ParameterForms> forms;
    int shown = 0;
    std::function<void(frmZQ540_Parameter&)> whileShown;

    void SetUp() override {
        MainWindowTest::SetUp();
        usableMeters({1});
        ASSERT_TRUE(sim.addMeter(1));
        makeWindow();
        forms = InstallParameterSetup(*win, clock, dialogs);
        forms->setModalRunner([this](QDialog& d) {
            ++shown;
            auto* p = dynamic_cast<frmZQ540_Parameter*>(&d);
            EXPECT_NE(p, nullptr);
            if (p && whileShown) whileShown(*p);
            return 0;
        });
        trigger(MainMenu::mSetPortOpen);
        ASSERT_TRUE(advanceUntil([this] { return win->online() && m->gRunCode == ReqMonitorPoll; }));
    }
    void TearDown() override {
        forms.reset();  // unhooks the engine before the window goes
        MainWindowTest::TearDown();
    }
};

TEST_F(ParamMain, MenuAndToolbarOpenTheMapModally) {
    whileShown = [this](frmZQ540_Parameter& p) {
        EXPECT_EQ(m->gReqCode, ReqReadGroup1);
        EXPECT_EQ(p.lblMC_No->text(), win->lblMC_No->text());
        EXPECT_EQ(p.parentWidget(), win.get());
    };
    trigger(MainMenu::mOnlineParameter);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(forms->ParameterIfExists(), nullptr);  // closed: destroyed
    win->btnMenu[5]->click();                        // "Parameter Setup"
    EXPECT_EQ(shown, 2);

    // The read the map queued still runs: its next report creates the map hidden.
    ASSERT_TRUE(advanceUntil([this] { return forms->ParameterIfExists() != nullptr; }));
    EXPECT_FALSE(forms->ParameterIfExists()->isVisible());
    ASSERT_TRUE(advanceUntil(
        [this] { return forms->ParameterIfExists()->Message() == QStringLiteral("Receive complete."); }));
    EXPECT_EQ(forms->ParameterIfExists()->Fillmeter1->Value(), 100);

    m->gLocked = true;
    trigger(MainMenu::mOnlineParameter);
    EXPECT_EQ(shown, 2);
}

TEST_F(ParamMain, GoingAwayUnhooksTheEngine) {
    m->gReqCode = ReqReadGroup1;
    forms.reset();
    // The read runs with no window to report to.
    advance(3000);
    EXPECT_EQ(m->gRunCode, ReqMonitorPoll);
    trigger(MainMenu::mOnlineParameter);  // no opener: nothing happens
}

}  // namespace
