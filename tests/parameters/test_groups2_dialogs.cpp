// The alarm, input, inner signal, output and PID dialogs and the two pickers,
// offscreen: the write lists of an unchanged OK, the enable rules, the
// refusals, the input dialog's defaults and reload, the pickers' lookups.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "Fillmeter.h"
#include "Groups2Fixture.h"
#include "GroupTables.h"
#include "GroupTables2.h"
#include "GroupWindows2.h"
#include "QtTestApp.h"
#include "frmZQ540_AlarmCode.h"
#include "frmZQ540_GAlarm.h"
#include "frmZQ540_GIS.h"
#include "frmZQ540_GInput.h"
#include "frmZQ540_GOutput.h"
#include "frmZQ540_GPID.h"
#include "frmZQ540_INP.h"

using namespace zq;
using zqtest::Groups2Fixture;

namespace {

[[maybe_unused]] const auto* const kEnv = zq::test::addQtAppEnvironment("test_groups2_dialogs");

// A meter as read: DP 1, SSR/SCR pairs, level on, every group filled.
const std::vector<std::pair<int, int>> kRealistic = {
    {614, 1}, {104, 1},
    // alarm
    {400, 1}, {401, 3}, {402, 13}, {403, 0},
    {404, 15}, {405, 20}, {406, -5}, {407, 0}, {408, 1000}, {409, -200}, {410, 55}, {411, 0}, {412, 1},
    // input
    {610, 21}, {611, 0}, {612, 6400}, {613, -2000}, {615, 5000}, {616, -1000}, {617, 2}, {618, -5},
    {619, 1}, {620, 1}, {621, 3},
    // inner signals
    {200, 1}, {201, 1}, {202, 1234}, {203, -50}, {204, 0}, {205, 0}, {206, 0}, {207, 1}, {208, 500},
    {209, 100}, {210, 0}, {211, 7}, {212, 8}, {213, 1}, {214, 32767}, {215, -32768},
    // output
    {600, 5}, {601, 1}, {602, 20}, {603, 10}, {604, 15}, {605, 125}, {606, -1}, {607, 1000}, {608, 0},
    // PID
    {106, 800},
    {310, 100}, {311, 240}, {312, 60}, {313, 500}, {314, 125}, {315, 120}, {316, 30}, {317, 5}, {318, 123},
    {320, 200}, {321, 0}, {322, 0}, {323, 0}, {324, 0}, {325, 0}, {326, 0}, {327, 0}, {328, -45},
    {330, 35}, {331, 1}, {332, 2}, {333, 3}, {334, 4}, {335, 5}, {336, 6}, {337, 7},
    {340, 999}, {341, 9999}, {342, 30000}, {343, -1000}, {344, 10}, {345, 20}, {346, 30}, {347, 40}, {348, 2000},
};

class Groups2 : public Groups2Fixture {
protected:
    void loadRealistic() {
        for (auto [r, v] : kRealistic) setRaw(r, std::to_string(v));
        map();
    }
    Pairs expected(const std::vector<int>& regs) const {
        Pairs p;
        for (int r : regs) p.emplace_back(r, std::stoi(rawText(r)));
        return p;
    }
    template <class D>
    std::unique_ptr<D> open() {
        auto d = std::make_unique<D>(*forms);
        d->Form_Load();
        return d;
    }
    static std::vector<int> range(int a, int b) {
        std::vector<int> v;
        for (int r = a; r <= b; ++r) v.push_back(r);
        return v;
    }
};

// ---- unchanged OK: the raw values go back, in order and count ----------------------

TEST_F(Groups2, UnchangedOkWritesTheRawValuesBack) {
    loadRealistic();
    struct Case {
        const char* name;
        std::function<void()> ok;
        std::vector<int> list1;
    } cases[] = {
        {"alarm", [&] { open<frmZQ540_GAlarm>()->btnOK->click(); }, {404, 405, 406, 407, 408, 409, 410, 411, 412}},
        {"input", [&] { open<frmZQ540_GInput>()->btnOK->click(); },
         {611, 621, 612, 613, 614, 615, 616, 620, 617, 618, 619}},
        {"inner signal", [&] { open<frmZQ540_GIS>()->btnOK->click(); }, range(200, 215)},
        {"output", [&] { open<frmZQ540_GOutput>()->btnOK->click(); }, range(600, 608)},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        forgetWrite();
        c.ok();
        EXPECT_EQ(m.gReqCode, ReqWriteParams);
        EXPECT_EQ(list1(), expected(c.list1));
        EXPECT_EQ(m.gWrCount2, 0);
        EXPECT_EQ(forms->Parameter().Message(), QStringLiteral("Parameter receiving...(from ZQ540)"));
    }
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(Groups2, PidOkFillsBothListsAndQueues102) {
    loadRealistic();
    forms->Parameter().Fillmeter1->setValue(55);
    auto d = open<frmZQ540_GPID>();
    d->btnOK->click();
    std::vector<int> two{106};
    for (int r : range(310, 318)) two.push_back(r);
    for (int r : range(320, 328)) two.push_back(r);
    std::vector<int> one = range(330, 337);
    for (int r : range(340, 348)) one.push_back(r);
    EXPECT_EQ(m.gReqCode, ReqWritePID);
    EXPECT_EQ(m.gWrCount2, 19);
    EXPECT_EQ(m.gWrCount, 17);
    EXPECT_EQ(list2(), expected(two));
    EXPECT_EQ(list1(), expected(one));
    EXPECT_EQ(forms->Parameter().Fillmeter1->Value(), 0);
    EXPECT_EQ(forms->Parameter().Fillmeter1->Text(), QStringLiteral("0%"));
    EXPECT_EQ(d->result(), QDialog::Accepted);
}

TEST_F(Groups2, CancelWritesNothing) {
    loadRealistic();
    forgetWrite();
    open<frmZQ540_GPID>()->btnCancel->click();
    open<frmZQ540_GInput>()->btnCancel->click();
    EXPECT_EQ(m.gReqCode, 0);
    EXPECT_EQ(m.gWrCount, 0);
}

// ---- encodings of typed values -----------------------------------------------------

TEST_F(Groups2, TypedValuesAreScaledAsEachDialogSays) {
    loadRealistic();  // DP 1
    {
        auto a = open<frmZQ540_GAlarm>();
        a->txtALP[0]->setText("100.0");
        a->txtALDB[1]->setText("0.5");
        a->cmbISMD->setEditText("fix");  // no item: 0
        a->btnOK->click();
        EXPECT_EQ(list1()[0], (std::pair{404, 15}));
        EXPECT_EQ(list1()[1], (std::pair{405, 5}));
        EXPECT_EQ(list1()[4], (std::pair{408, 1000}));
        EXPECT_EQ(list1()[8], (std::pair{412, 0}));
    }
    {
        auto is = open<frmZQ540_GIS>();
        is->txtISH[1]->setText("123.4");
        is->txtISL[1]->setText("-5");
        is->btnOK->click();
        EXPECT_EQ(list1()[5], (std::pair{205, 1234}));
        EXPECT_EQ(list1()[6], (std::pair{206, -50}));
    }
    setRaw(614, "2");
    map();
    {
        auto o = open<frmZQ540_GOutput>();
        o->txtHYS->setText("1.5");
        o->txtHEO->setText("12.5");
        o->txtHCT->setText("20.5");  // halves to even
        o->btnOK->click();
        EXPECT_EQ(list1()[4], (std::pair{604, 150}));
        EXPECT_EQ(list1()[5], (std::pair{605, 125}));
        EXPECT_EQ(list1()[2], (std::pair{602, 20}));
    }
    {
        // 1.015 at DP 2: 101 rounded directly (input), 102 via text (PID).
        auto in = open<frmZQ540_GInput>();
        in->txtBIAS->setText("1.015");
        in->btnOK->click();
        EXPECT_EQ(list1()[9], (std::pair{618, 101}));
        auto p = open<frmZQ540_GPID>();
        p->field(1, 8)->setText("1.015");
        p->field(1, 4)->setText("10.0");
        p->btnOK->click();
        EXPECT_EQ(list2()[9], (std::pair{318, 102}));
        EXPECT_EQ(list2()[5], (std::pair{314, 100}));
    }
}

// Changing DP-P and a range in one OK scales the range with the DP in force.
TEST_F(Groups2, InputRangesUseTheDpInForceBeforeTheChange) {
    loadRealistic();  // DP 1
    auto in = open<frmZQ540_GInput>();
    in->cmbDPP->setCurrentText("2");
    in->txtFRH->setText("12.34");
    in->btnOK->click();
    EXPECT_EQ(list1()[2], (std::pair{612, 123}));
    EXPECT_EQ(list1()[4], (std::pair{614, 2}));
}

TEST_F(Groups2, BiasRoundsHalvesToEven) {
    for (int reg = 0; reg < 700; ++reg)
        if (FindRegister(reg)) setRaw(reg, "0");
    map();
    auto in = open<frmZQ540_GInput>();
    for (auto [text, raw] : {std::pair{"2.5", 2}, std::pair{"3.5", 4}, std::pair{"-0.5", 0}}) {
        in->txtBIAS->setText(text);
        auto w = std::get<WriteLists>(in->PendingWrite());
        EXPECT_EQ(w.values[9], raw) << text;
    }
}

// ---- refusals of coded boxes whose text is no item --------------------------------

TEST_F(Groups2, CodedBoxesWithoutASettledValueRefuseATextThatIsNoItem) {
    loadRealistic();
    struct Case {
        const char* name;
        std::function<std::unique_ptr<GroupDialog>()> make;
        const char* control;
        const char* message;
    } cases[] = {
        {"U.UNIT", [&] { return std::unique_ptr<GroupDialog>(open<frmZQ540_GInput>()); }, "cmbUUNIT",
         "User Unit (U.UNIT): choose an item of the list."},
        {"B.OUT", [&] { return std::unique_ptr<GroupDialog>(open<frmZQ540_GInput>()); }, "cmbBOUT",
         "Burn Out Select (B.OUT): choose an item of the list."},
        {"IS3", [&] { return std::unique_ptr<GroupDialog>(open<frmZQ540_GIS>()); }, "cmbIS(2)",
         "Inner Signal 3 (IS3): choose an item of the list."},
        {"OUT", [&] { return std::unique_ptr<GroupDialog>(open<frmZQ540_GOutput>()); }, "cmbOUT",
         "Output Type (OUT): choose an item of the list."},
        {"O.ACT", [&] { return std::unique_ptr<GroupDialog>(open<frmZQ540_GOutput>()); }, "cmbOACT",
         "Output Action (O.ACT): choose an item of the list."},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        forgetWrite();
        dialogs.clear();
        auto d = c.make();
        d->combo(c.control)->setEditText("xyz");
        d->btnOK->click();
        EXPECT_EQ(m.gReqCode, 0);
        EXPECT_EQ(m.gWrCount, 0);
        ASSERT_EQ(dialogs.messages().size(), 1u);
        EXPECT_EQ(dialogs.messages()[0], QString::fromUtf8(c.message));
        EXPECT_EQ(d->result(), 0);  // still open
        // An item written again: accepted.
        d->combo(c.control)->setCurrentIndex(1);
        d->btnOK->click();
        EXPECT_EQ(m.gReqCode, ReqWriteParams);
    }
}

// The boxes whose value the meter settles for any text keep writing it.
TEST_F(Groups2, UnitRjcAndModesWriteZeroForOtherTexts) {
    loadRealistic();
    auto in = open<frmZQ540_GInput>();
    in->cmbUNIT->setEditText("K");
    in->cmbRJC->setEditText("on");
    auto w = std::get<WriteLists>(in->PendingWrite());
    EXPECT_EQ(w.values[0], 0);  // 611
    EXPECT_EQ(w.values[7], 0);  // 620
    auto is = open<frmZQ540_GIS>();
    is->cmbISMD->setEditText("nsv");
    EXPECT_EQ(std::get<WriteLists>(is->PendingWrite()).values[0], 0);
}

// A pair shown on a meter that offers only single outputs is still written
// with its code; an unknown code left unchanged goes back as it was read.
TEST_F(Groups2, OutputPairOnSysdataZeroAndUnknownCodes) {
    loadRealistic();
    m.MeterStatusTable.setText(3, 1, "0");
    auto o = open<frmZQ540_GOutput>();
    EXPECT_EQ(o->cmbOUT->count(), 4);
    EXPECT_EQ(o->cmbOUT->currentText(), QStringLiteral("SCR/SSR"));
    o->btnOK->click();
    EXPECT_EQ(list1()[0], (std::pair{600, 5}));

    m.MeterStatusTable.setText(3, 1, "1");
    setRaw(600, "77");  // the map shows an empty text
    map();
    auto u = open<frmZQ540_GOutput>();
    EXPECT_EQ(u->cmbOUT->count(), 13);
    EXPECT_EQ(u->cmbOUT->currentText(), QString());
    u->btnOK->click();
    EXPECT_EQ(list1()[0], (std::pair{600, 77}));
}

// ---- enable rules ------------------------------------------------------------------

TEST_F(Groups2, OutputEnablesFollowTheType) {
    loadRealistic();
    m.MeterStatusTable.setText(3, 1, "1");
    auto o = open<frmZQ540_GOutput>();
    // SCR/SSR as read
    EXPECT_FALSE(o->cmbOACT->isEnabled());
    EXPECT_FALSE(o->txtHCT->isEnabled());
    EXPECT_TRUE(o->txtCCT->isEnabled());
    EXPECT_TRUE(o->txtHYS->isEnabled());
    EXPECT_TRUE(o->txtCEO->isEnabled());
    EXPECT_TRUE(o->txtHEO->isEnabled());
    o->cmbOUT->setCurrentIndex(0);  // ON/OFF
    emit o->cmbOUT->activated(0);
    EXPECT_TRUE(o->cmbOACT->isEnabled());
    EXPECT_TRUE(o->txtHYS->isEnabled());
    EXPECT_FALSE(o->txtOLH->isEnabled());
    EXPECT_FALSE(o->txtOLL->isEnabled());
    EXPECT_FALSE(o->txtCCT->isEnabled());
    EXPECT_FALSE(o->txtCEO->isEnabled());
    EXPECT_TRUE(o->txtHEO->isEnabled());
    o->cmbOUT->setEditText("typed");
    o->cmbOUT_Click();  // no change for a text that is no type
    EXPECT_FALSE(o->txtOLH->isEnabled());
    EXPECT_TRUE(o->cmbOACT->isEnabled());
}

TEST_F(Groups2, InnerSignalLimitsFollowTheirOnOffBox) {
    loadRealistic();  // IS1 on, IS2 off, IS3 on, IS4 off, IS5 on
    auto is = open<frmZQ540_GIS>();
    const bool on[5] = {true, false, true, false, true};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(is->txtISH[i]->isEnabled(), on[i]) << i;
        EXPECT_EQ(is->txtISL[i]->isEnabled(), on[i]) << i;
    }
    is->cmbIS[1]->setCurrentIndex(1);
    emit is->cmbIS[1]->activated(1);
    EXPECT_TRUE(is->txtISH[1]->isEnabled());
    is->cmbIS[0]->setCurrentIndex(0);
    emit is->cmbIS[0]->activated(0);
    EXPECT_FALSE(is->txtISL[0]->isEnabled());
    is->btnOK->click();  // disabled boxes are written too
    EXPECT_EQ(list1()[2], (std::pair{202, 1234}));
    // The unit captions read °C whatever the meter's unit.
    EXPECT_EQ(is->label("lblUnitIS(9)")->text(), QString::fromUtf8("°C"));
}

TEST_F(Groups2, InputEnablesThermocoupleVersusAnalog) {
    loadRealistic();  // PT100
    auto in = open<frmZQ540_GInput>();
    EXPECT_EQ(in->lblINP->text(), QStringLiteral("PT100"));
    EXPECT_TRUE(in->cmbUNIT->isEnabled());
    EXPECT_FALSE(in->cmbUUNIT->isEnabled());
    EXPECT_FALSE(in->cmbDPP->isEnabled());
    EXPECT_FALSE(in->txtSLH->isEnabled());
    EXPECT_FALSE(in->txtSLL->isEnabled());
    EXPECT_TRUE(in->txtBIAS->isEnabled());
    setRaw(610, "31");
    map();
    in->LoadFromMap();
    EXPECT_EQ(in->lblINP->text(), QStringLiteral("0/10V"));
    EXPECT_FALSE(in->cmbUNIT->isEnabled());
    EXPECT_TRUE(in->cmbUUNIT->isEnabled());
    EXPECT_TRUE(in->cmbDPP->isEnabled());
    EXPECT_TRUE(in->txtSLH->isEnabled());
    EXPECT_TRUE(in->txtSLL->isEnabled());
}

TEST_F(Groups2, PidEnablesByOutputAndLevel) {
    loadRealistic();
    struct Case {
        int out;
        int level;
        bool mr;    // field 3 of every set
        bool lvl;   // field 8 of sets 1, 2, 4
        bool p;     // field 0
        bool arw;
        bool chb;
    } cases[] = {
        {5, 1, true, true, true, true, true},     // SCR/SSR, ON
        {1, 0, false, false, true, true, false},  // SSR, OFF
        {2, 1, false, true, true, true, true},    // SCR, ON
        {0, 1, false, false, false, false, false},  // ON/OFF
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.out) + "/" + std::to_string(c.level));
        setRaw(600, std::to_string(c.out));
        setRaw(104, std::to_string(c.level));
        map();
        auto d = open<frmZQ540_GPID>();
        for (int s = 1; s <= 4; ++s) {
            EXPECT_EQ(d->field(s, 0)->isEnabled(), c.p);
            EXPECT_EQ(d->field(s, 1)->isEnabled(), c.p);
            EXPECT_EQ(d->field(s, 3)->isEnabled(), c.mr);
            EXPECT_EQ(d->field(s, 7)->isEnabled(), c.mr);
            if (s != 3) EXPECT_EQ(d->field(s, 8)->isEnabled(), c.lvl);
        }
        EXPECT_EQ(d->optARW[0]->isEnabled(), c.arw);
        EXPECT_EQ(d->optARW[1]->isEnabled(), c.arw);
        EXPECT_EQ(d->txtARW->isEnabled(), c.arw);
        EXPECT_EQ(d->lblUnitARW->isHidden(), !c.arw);
        EXPECT_EQ(d->chbPID4->isHidden(), !c.chb);
        EXPECT_EQ(d->field(3, 8), nullptr);
    }
}

// The check box enables and disables the set 4 level field only; it stays
// shown and clickable, and the field is written whatever its state.
TEST_F(Groups2, Pid4LevelCheckBoxChangesOnlyItsField) {
    loadRealistic();  // SCR/SSR, level ON
    auto d = open<frmZQ540_GPID>();
    ASSERT_TRUE(d->chbPID4->isChecked());
    d->chbPID4->click();
    EXPECT_FALSE(d->chbPID4->isChecked());
    EXPECT_FALSE(d->field(4, 8)->isEnabled());
    EXPECT_FALSE(d->chbPID4->isHidden());
    EXPECT_TRUE(d->chbPID4->isEnabled());
    d->chbPID4->click();
    EXPECT_TRUE(d->field(4, 8)->isEnabled());
    d->chbPID4->click();
    d->btnOK->click();
    EXPECT_EQ(list1().back(), (std::pair{348, 2000}));
}

TEST_F(Groups2, ArwAutoAndValue) {
    loadRealistic();
    setRaw(106, "0");
    map();
    {
        auto d = open<frmZQ540_GPID>();
        EXPECT_TRUE(d->optARW[0]->isChecked());
        EXPECT_EQ(d->txtARW->text(), QStringLiteral("0"));
        EXPECT_FALSE(d->txtARW->isEnabled());
        d->optARW[1]->click();
        EXPECT_EQ(d->txtARW->text(), QStringLiteral("50.0"));
        EXPECT_TRUE(d->txtARW->isEnabled());
        d->txtARW->setText("150.5");
        d->btnOK->click();
        EXPECT_EQ(list2()[0], (std::pair{106, 1505}));
    }
    setRaw(106, "800");
    map();
    {
        auto d = open<frmZQ540_GPID>();
        EXPECT_EQ(d->txtARW->text(), QStringLiteral("80.0"));
        EXPECT_TRUE(d->txtARW->isEnabled());
        EXPECT_FALSE(d->optARW[0]->isChecked());
        EXPECT_FALSE(d->optARW[1]->isChecked());
        d->optARW[0]->click();
        EXPECT_EQ(d->txtARW->text(), QStringLiteral("0"));
        d->btnOK->click();
        EXPECT_EQ(list2()[0], (std::pair{106, 0}));
    }
}

// ---- input dialog: defaults, hidden instance and reload ---------------------------

TEST_F(Groups2, RecalcDefaultsOnUnitClick) {
    loadRealistic();
    setRaw(610, "1");  // K1
    map();
    auto in = open<frmZQ540_GInput>();
    in->cmbUNIT->setCurrentIndex(1);  // °F
    emit in->cmbUNIT->activated(1);
    EXPECT_EQ(in->txtFRH->text(), QStringLiteral("2500"));
    EXPECT_EQ(in->txtFRL->text(), QStringLiteral("-300"));
    EXPECT_EQ(in->txtSLH->text(), QStringLiteral("2500"));
    EXPECT_EQ(in->txtSLL->text(), QStringLiteral("-300"));
    EXPECT_EQ(in->txtBIAS->text(), QStringLiteral("0"));
    EXPECT_EQ(in->lblUnitFRH->text(), QString::fromUtf8("°F"));
    EXPECT_EQ(in->lblUnitBIAS->text(), QString::fromUtf8("°F"));
    in->cmbUNIT->setCurrentIndex(0);
    emit in->cmbUNIT->activated(0);
    EXPECT_EQ(in->txtFRH->text(), QStringLiteral("1370.0"));
    EXPECT_EQ(in->txtSLL->text(), QStringLiteral("-200.0"));
}

TEST_F(Groups2, MapRefreshCreatesTheInputDialogHiddenAndItReloadsAfterReceiveComplete) {
    EXPECT_EQ(InputDialogIfExists(*forms), nullptr);
    frmZQ540_Parameter& w = forms->Parameter();  // opening steps: one refresh
    frmZQ540_GInput* in = InputDialogIfExists(*forms);
    ASSERT_NE(in, nullptr);
    EXPECT_FALSE(in->isVisible());
    EXPECT_TRUE(in->tmrMyRefresh().enabled());

    setRaw(614, "1");
    setRaw(612, "6400");
    setRaw(610, "21");
    w.RefreshDisplay();
    advance(1000);  // the map still reads "Parameter receiving..."
    EXPECT_TRUE(in->tmrMyRefresh().enabled());
    EXPECT_NE(in->txtFRH->text(), QStringLiteral("640.0"));
    w.SetMessage(QStringLiteral("Receive complete."));
    advance(500);
    EXPECT_FALSE(in->tmrMyRefresh().enabled());
    EXPECT_EQ(in->txtFRH->text(), QStringLiteral("640.0"));
    EXPECT_EQ(in->lblINP->text(), QStringLiteral("PT100"));
    EXPECT_EQ(InputDialogIfExists(*forms), in);  // one instance
}

// The hidden input dialog loaded with meter 1's values: once meter 2 is
// chosen and its read begins, the fields give way to what the map shows of
// meter 2 (nothing yet) at the next tick, without waiting for a read that
// may never complete.
TEST_F(Groups2, HiddenInputDialogDropsAnotherMetersValues) {
    m.BuildMeterList({1, 2});
    m.gSelMeter = 0;
    m.gSelAddr = 1;
    loadRealistic();
    frmZQ540_GInput* in = InputDialogIfExists(*forms);
    ASSERT_NE(in, nullptr);
    forms->Parameter().SetMessage(QStringLiteral("Receive complete."));
    advance(600);
    ASSERT_EQ(in->txtFRH->text(), QStringLiteral("640.0"));
    m.gSelMeter = 1;
    m.gSelAddr = 2;
    m.TakeParamsOf(2);  // meter 2's read begins
    forms->GroupReadStarting(2, true);
    advance(600);
    EXPECT_EQ(in->loadedAddress(), 2);
    for (QLineEdit* box : {in->txtFRH, in->txtFRL, in->txtBIAS}) EXPECT_EQ(box->text(), QString());
    EXPECT_TRUE(in->valuesNotRead());
}

TEST_F(Groups2, OpeningShowsTheHiddenInstanceAndClosingDestroysIt) {
    loadRealistic();
    frmZQ540_GInput* hidden = InputDialogIfExists(*forms);
    ASSERT_NE(hidden, nullptr);
    hidden->txtFILT->setText("9");  // the state of its last load stands
    QString seen;
    QDialog* shown = nullptr;
    onModal["frmZQ540_GInput"] = [&](QDialog& d) {
        seen = static_cast<frmZQ540_GInput&>(d).txtFILT->text();
        shown = &d;
        return 0;
    };
    forms->OpenGroup(GroupWindow::GInput, nullptr);
    EXPECT_EQ(shown, hidden);
    EXPECT_EQ(seen, QStringLiteral("9"));
    EXPECT_EQ(InputDialogIfExists(*forms), nullptr);
    forms->OpenGroup(GroupWindow::GInput, nullptr);  // afresh
    EXPECT_EQ(seen, QStringLiteral("2"));
}

// ---- what was not read is not written -------------------------------------------------

// Every group dialog and picker, opened from its map cell, over a meter whose
// registers were not all read from the selected meter in this port session:
// the written fields show empty, OK says which meter was not read, and
// nothing is queued. With every register read the same OK writes (so the
// refusal is the only cause). Values read before the port was opened again,
// or before another meter's values came, count as not read, also when the
// same address has been read again since: a window loaded with them refuses
// and empties its fields, and a map still showing them hands none on.
TEST_F(Groups2, WhatWasNotReadOfTheSelectedMeterIsNotWritten) {
    m.BuildMeterList({1, 2});
    struct Window {
        const char* cls;
        int col, row;  // the map cell that opens it
        int missing;   // a register it draws on, emptied in the "one missing" case
    } windows[] = {
        {"frmZQ540_GControl", 4, 5, 219},  {"frmZQ540_GAT", 8, 6, 305},     {"frmZQ540_GSV", 8, 1, 614},
        {"frmZQ540_GTrans", 12, 1, 502},   {"frmZQ540_GLock", 12, 21, 526}, {"frmZQ540_GUO", 10, 21, 429},
        {"frmZQ540_GPID", 4, 7, 345},      {"frmZQ540_GIS", 6, 1, 215},     {"frmZQ540_GAlarm", 10, 5, 412},
        {"frmZQ540_GOutput", 14, 1, 614},  {"frmZQ540_GInput", 14, 12, 619}, {"frmZQ540_AlarmCode", 10, 2, 401},
        {"frmZQ540_INP", 14, 11, 610},
    };
    enum class State {
        AllRead,
        NothingRead,
        AnotherMetersValues,
        OneMissing,
        MapOfAnEarlierSession,   // the map decoded before the port was opened again
        NewSessionWhileOpen,     // the port opened again while the window was open, all read again
        OtherMeterWhileOpen,     // meter 2's values came while it was open, then meter 1's again
    };
    const struct {
        State state;
        const char* name;
    } states[] = {{State::AllRead, "all read"},
                  {State::NothingRead, "nothing read"},
                  {State::AnotherMetersValues, "meter 1 read, meter 2 selected"},
                  {State::OneMissing, "one register not read"},
                  {State::MapOfAnEarlierSession, "map of the last session, new session's read begun"},
                  {State::NewSessionWhileOpen, "port opened again while open, all read again"},
                  {State::OtherMeterWhileOpen, "meter 2's values came while open, meter 1 read again"}};
    const auto readAll = [this] {
        for (int reg = 0; reg < 700; ++reg)
            if (FindRegister(reg)) setRaw(reg, "1");
    };
    const auto newSession = [this] {  // as the port's opening does
        m.ForgetParams();
        ++m.gPortSession;
    };
    // What the window shows of the values it would write (a picker: its code).
    const auto shownValues = [](QDialog& d) {
        std::vector<std::string> out;
        if (auto* g = dynamic_cast<GroupDialog*>(&d)) {
            for (int reg : RegistersDrawnOn(g->desc()))
                if (const FieldDesc* f = g->desc().field(reg)) out.push_back(g->fieldText(f->control).toStdString());
        } else if (auto* a = dynamic_cast<frmZQ540_AlarmCode*>(&d)) {
            out.push_back(a->lblACode->text().toStdString());
        } else if (auto* p = dynamic_cast<frmZQ540_INP*>(&d)) {
            out.push_back(p->lblINP->text().toStdString());
        }
        return out;
    };
    for (const auto& st : states) {
        for (const auto& w : windows) {
            SCOPED_TRACE(std::string(st.name) + ": " + w.cls);
            m.gSelMeter = 0;
            m.gSelAddr = 1;
            m.ForgetParams();
            makeForms();  // a fresh map (and hidden input dialog) per case
            if (st.state != State::NothingRead) readAll();
            if (st.state == State::OneMissing) setRaw(w.missing, "");
            frmZQ540_Parameter& map = forms->Parameter();
            map.RefreshDisplay();
            if (st.state == State::AnotherMetersValues) {
                // Chosen a moment ago: the map still shows meter 1's texts.
                m.gSelMeter = 1;
                m.gSelAddr = 2;
            }
            if (st.state == State::MapOfAnEarlierSession) {
                newSession();
                m.TakeParamsOf(1);  // the new session's read of meter 1 has begun; nothing came yet
            }
            const bool changedWhileOpen =
                st.state == State::NewSessionWhileOpen || st.state == State::OtherMeterWhileOpen;
            const bool refused = st.state != State::AllRead;
            std::vector<std::string> shown, afterOk;
            onModal.clear();
            onModal[w.cls] = [&](QDialog& d) {
                shown = shownValues(d);
                if (changedWhileOpen) {
                    for (const std::string& t : shown) EXPECT_NE(t, "");  // loaded with values read
                    if (st.state == State::NewSessionWhileOpen) {
                        newSession();
                    } else {
                        m.TakeParamsOf(2);
                        m.TakeParamsOf(1);
                    }
                    readAll();  // the same address read again
                }
                if (auto* g = dynamic_cast<GroupDialog*>(&d)) {
                    g->btnOK->click();
                } else if (auto* a = dynamic_cast<frmZQ540_AlarmCode*>(&d)) {
                    a->sprdList_Click(1, 3);  // a choice of the user's
                    a->btnOK->click();
                } else if (auto* p = dynamic_cast<frmZQ540_INP*>(&d)) {
                    p->sprdList_Click(1, 3);
                    p->btnOK->click();
                }
                afterOk = shownValues(d);
                return d.result();
            };
            forgetWrite();
            dialogs.clear();
            map.sprdMap_Click(w.col, w.row);
            ASSERT_EQ(modalRuns[w.cls] > 0, true);
            modalRuns.clear();
            if (!refused) {
                EXPECT_NE(m.gReqCode, 0);
                EXPECT_TRUE(dialogs.messages().empty());
                continue;
            }
            EXPECT_EQ(m.gReqCode, 0);
            EXPECT_EQ(m.gWrCount + m.gWrCount2, 0);
            EXPECT_EQ(dialogs.messages(), std::vector<QString>{QString::fromStdString(NotReadMessage(m.gSelAddr))});
            if (st.state == State::NothingRead || st.state == State::MapOfAnEarlierSession)
                for (const std::string& t : shown) EXPECT_EQ(t, "");
            if (changedWhileOpen)
                for (const std::string& t : afterOk) EXPECT_EQ(t, "");
        }
    }
}

// The set value number is held to 1..4 at OK, shown, then written.
TEST_F(Groups2, SetValueNumberIsHeldToOneToFour) {
    for (int reg = 0; reg < 700; ++reg)
        if (FindRegister(reg)) setRaw(reg, "1");
    map();
    const struct {
        const char* typed;
        const char* held;
        int written;
    } cases[] = {{"1e2", "4", 4}, {"0", "1", 1}, {"-3", "1", 1}, {"5", "4", 4}, {"3", "3", 3}, {"2.5", "2.5", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        forgetWrite();
        QString shownAtOk;
        onModal["frmZQ540_GSV"] = [&](QDialog& d) {
            auto& g = static_cast<GroupDialog&>(d);
            g.setFieldText("cmbSVNO", QString::fromLatin1(c.typed));
            g.btnOK->click();
            shownAtOk = g.fieldText("cmbSVNO");
            return d.result();
        };
        forms->OpenGroup(GroupWindow::GSV, nullptr);
        EXPECT_EQ(shownAtOk, QString::fromLatin1(c.held));
        ASSERT_EQ(m.gWrCount, 5);
        EXPECT_EQ(list1()[0], (std::pair{300, c.written}));
    }
}

// ---- pickers -----------------------------------------------------------------------

TEST_F(Groups2, AlarmPickerFromTheMap) {
    loadRealistic();
    frmZQ540_AlarmCode* seen = nullptr;
    QString caption, name, out, wait;
    onModal["frmZQ540_AlarmCode"] = [&](QDialog& d) {
        seen = static_cast<frmZQ540_AlarmCode*>(&d);
        EXPECT_EQ(seen->ListTable.spans().size(), 10u);
        EXPECT_EQ(seen->ListTable.text(0, 0), "Code");
        advance(50);
        caption = d.windowTitle();
        name = seen->lblAName->text();
        out = seen->lblAOut->text();
        wait = seen->lblAWait->text();
        seen->btnOK->click();
        return d.result();
    };
    forgetWrite();
    forms->Parameter().sprdMap_Click(10, 3);  // A3TY, code 13
    EXPECT_EQ(modalRuns["frmZQ540_AlarmCode"], 1);
    EXPECT_EQ(caption, QStringLiteral("Alarm Code Select (A3TY)"));
    EXPECT_EQ(name, QStringLiteral("High Deviation Alarm"));
    EXPECT_EQ(out, QStringLiteral("Normal"));
    EXPECT_EQ(wait, QStringLiteral("Wait"));
    EXPECT_EQ(list1(), (Pairs{{402, 13}}));
    EXPECT_EQ(m.gReqCode, ReqWriteParams);
}

TEST_F(Groups2, AlarmPickerChoicesAndRefusal) {
    loadRealistic();
    frmZQ540_AlarmCode p(*forms);
    p.Form_Load();
    p.lblANo->setText("0");
    p.lblACode->setText("");  // nothing chosen
    advance(50);
    EXPECT_EQ(p.windowTitle(), QStringLiteral("Alarm Code Select (A1TY)"));
    EXPECT_EQ(p.lblAName->text(), QStringLiteral("OFF"));
    forgetWrite();
    p.btnOK->click();
    EXPECT_EQ(dialogs.messages(), std::vector<QString>{QStringLiteral("Select from List.")});
    EXPECT_EQ(m.gReqCode, 0);
    p.sprdList_Click(1, 0);  // header: nothing
    EXPECT_EQ(p.lblACode->text(), QString());
    p.sprdList_Click(2, 8);
    EXPECT_EQ(p.lblACode->text(), QStringLiteral("7"));
    EXPECT_EQ(p.lblAName->text(), QString::fromUtf8("상하한편차경보"));
    p.btnOK->click();
    EXPECT_EQ(list1(), (Pairs{{400, 7}}));

    frmZQ540_AlarmCode q(*forms);
    q.Form_Load();
    q.lblANo->setText("3");
    q.lblACode->setText("42");  // no such row
    q.lblAName->setText("stale");
    advance(50);
    EXPECT_EQ(q.lblAName->text(), QString());
    EXPECT_EQ(q.lblAOut->text(), QString());
    EXPECT_EQ(q.lblAWait->text(), QString());
}

TEST_F(Groups2, AlarmDialogOpensThePickerWithItsLabel) {
    loadRealistic();
    auto a = open<frmZQ540_GAlarm>();
    EXPECT_EQ(a->lblATY[1]->text(), QStringLiteral("3"));
    std::string ano, acode;
    onModal["frmZQ540_AlarmCode"] = [&](QDialog& d) {
        auto& p = static_cast<frmZQ540_AlarmCode&>(d);
        ano = p.lblANo->text().toStdString();
        acode = p.lblACode->text().toStdString();
        return 0;
    };
    a->btnATY[1]->click();
    EXPECT_EQ(ano, "1");
    EXPECT_EQ(acode, "3");

    // The port opened again and meter 1 read again while the dialog stood:
    // its type labels are of the last session, so the picker gets none,
    // and "Select" refuses even a type chosen in the list.
    m.ForgetParams();
    ++m.gPortSession;
    loadRealistic();
    onModal["frmZQ540_AlarmCode"] = [&](QDialog& d) {
        auto& p = static_cast<frmZQ540_AlarmCode&>(d);
        acode = p.lblACode->text().toStdString();
        p.sprdList_Click(1, 5);
        p.btnOK->click();
        return d.result();
    };
    forgetWrite();
    dialogs.clear();
    a->btnATY[1]->click();
    EXPECT_EQ(acode, "");
    EXPECT_EQ(dialogs.messages(), std::vector<QString>{QStringLiteral("Meter 1: its parameters have not been read.")});
    EXPECT_EQ(m.gReqCode, 0);
    EXPECT_EQ(m.gWrCount, 0);
}

TEST_F(Groups2, InputPickerFindsTheRowAndItsOkArmsTheReload) {
    loadRealistic();  // 610 = 21
    frmZQ540_GInput* in = InputDialogIfExists(*forms);
    ASSERT_NE(in, nullptr);
    in->tmrMyRefresh().setEnabled(false);
    QString desc, range;
    onModal["frmZQ540_INP"] = [&](QDialog& d) {
        auto& p = static_cast<frmZQ540_INP&>(d);
        EXPECT_EQ(p.windowTitle(), QStringLiteral("INP"));
        advance(50);
        desc = p.lblINP_Desc->text();
        range = p.lblINP_Range->text();
        p.sprdList_Click(3, 0);  // header: nothing
        p.btnOK->click();
        return d.result();
    };
    forgetWrite();
    in->btnINP->click();
    EXPECT_EQ(desc, QStringLiteral("Pt100"));
    EXPECT_EQ(range, QString::fromUtf8("-200.0∼640.0"));
    EXPECT_EQ(list1(), (Pairs{{610, 21}}));
    EXPECT_EQ(m.gReqCode, ReqWriteParams);
    EXPECT_TRUE(in->tmrMyRefresh().enabled());
}

TEST_F(Groups2, InputPickerRefusesWithoutAChoice) {
    loadRealistic();
    frmZQ540_INP p(*forms, nullptr);
    p.Form_Load();
    p.lblINP->setText("");
    advance(50);
    forgetWrite();
    p.btnOK->click();
    EXPECT_EQ(dialogs.messages(), std::vector<QString>{QStringLiteral("Select INP from List.")});
    EXPECT_EQ(m.gReqCode, 0);
    p.sprdList_Click(1, 17);
    EXPECT_EQ(p.lblINP->text(), QStringLiteral("31"));
    EXPECT_EQ(p.lblINP_Desc->text(), QStringLiteral("0/10V"));
    p.btnOK->click();
    EXPECT_EQ(list1(), (Pairs{{610, 31}}));
}

// The map's clicks reach every dialog of this folder.
TEST_F(Groups2, MapClicksOpenTheDialogs) {
    loadRealistic();
    frmZQ540_Parameter& w = forms->Parameter();
    w.sprdMap_Click(10, 5);   // 404
    w.sprdMap_Click(6, 1);    // 200
    w.sprdMap_Click(14, 1);   // 600
    w.sprdMap_Click(4, 7);    // 106
    w.sprdMap_Click(8, 41);   // 340
    w.sprdMap_Click(14, 12);  // 611
    w.sprdMap_Click(14, 11);  // 610
    EXPECT_EQ(modalRuns["frmZQ540_GAlarm"], 1);
    EXPECT_EQ(modalRuns["frmZQ540_GIS"], 1);
    EXPECT_EQ(modalRuns["frmZQ540_GOutput"], 1);
    EXPECT_EQ(modalRuns["frmZQ540_GPID"], 2);
    EXPECT_EQ(modalRuns["frmZQ540_GInput"], 1);
    EXPECT_EQ(modalRuns["frmZQ540_INP"], 1);
}

TEST_F(Groups2, CaptionsAreExact) {
    EXPECT_EQ(open<frmZQ540_GAlarm>()->windowTitle(), QStringLiteral("Alarm Group"));
    EXPECT_EQ(open<frmZQ540_GInput>()->windowTitle(), QStringLiteral("Input Group"));
    EXPECT_EQ(open<frmZQ540_GIS>()->windowTitle(), QStringLiteral("Inner Signal Group"));
    EXPECT_EQ(open<frmZQ540_GOutput>()->windowTitle(), QStringLiteral("Output Group"));
    EXPECT_EQ(open<frmZQ540_GPID>()->windowTitle(), QStringLiteral("PID Group"));
}

}  // namespace
