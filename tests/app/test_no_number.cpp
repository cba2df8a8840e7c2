// A text with no number is never written to a meter: one table over every
// kind of box that turns its text into a register value — the single-meter
// panel's three click-to-edit boxes, the multi control's start-pattern and
// target-SV dialogs, and number fields of the parameter group dialogs (scaled
// by 10^DP, tenths, whole numbers, numeric drop-downs, both PID lists). Each
// no-number text queues nothing, leaves the box or dialog open with its text
// and shows one message naming the field; a text with a leading number
// beside it still writes the right raw value.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "GermanLocale.h"
#include "Groups2Fixture.h"
#include "GroupWindows.h"
#include "ParamRegisters.h"
#include "QtTestApp.h"
#include "SingleMeterPanel.h"
#include "frmZQ540_GAlarm.h"
#include "frmZQ540_GInput.h"
#include "frmZQ540_GOutput.h"
#include "frmZQ540_GPID.h"
#include "frmZQ540_Multi_PTN.h"
#include "frmZQ540_Multi_SV.h"

using namespace zq;

namespace {

namespace fs = std::filesystem;

// A German environment ("," decimal separator) and a program folder of the
// test's own.
const fs::path kHome = [] {
    zq::test::setGermanLocaleEnvironment();
    const fs::path home = fs::temp_directory_path() / ("zq_no_number_" + std::to_string(::getpid()));
    fs::create_directories(home);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("ZQ540_HOME", home.c_str(), 1);
    return home;
}();
[[maybe_unused]] const auto* const kEnv = zq::test::addQtAppEnvironment("test_no_number");

class RemoveHome : public ::testing::Environment {
public:
    void TearDown() override { fs::remove_all(kHome); }
};
[[maybe_unused]] const auto* const kRemoveHome = ::testing::AddGlobalTestEnvironment(new RemoveHome);

// What one attempt left behind.
struct Outcome {
    int reqCode = 0;
    std::vector<std::pair<int, int>> written;  // list 2, then list 1
    std::vector<QString> messages;
    bool open = false;  // the box is still shown, the dialog not accepted
    QString text;       // the box's text afterwards
};

struct Path {
    const char* name;
    const char* message;  // the refusal, naming the field
    int reg;              // the register the box writes
    int raw12_5;          // what "12.5" writes
    int raw12abc;         // what "12abc" writes
    std::function<Outcome(const QString&)> enter;  // types the text and commits it
};

// The parameter setup's fixture (map window, forms, scripted dialogs, the
// write-list helpers) with the single-meter panel beside it.
class NoNumber : public zqtest::Groups2Fixture {
protected:
    std::unique_ptr<SingleMeterPanel> panel;

    void SetUp() override {
        ASSERT_FALSE(kHome.empty());
        Groups2Fixture::SetUp();
        // The selected meter connected and polled: DP-P 1, SV number 2, start
        // pattern 7.
        m.gMeterConn.at(0) = true;
        for (int c = 2; c <= 29; ++c) m.MonitorTable.setText(c, 1, "0");
        m.MonitorTable.setText(MonCol::Addr, 1, "1");
        m.MonitorTable.setText(MonCol::Status, 1, "OK");
        m.MonitorTable.setText(MonCol::INP, 1, "21");
        m.MonitorTable.setText(MonCol::DPP, 1, "1");
        m.MonitorTable.setText(MonCol::SVNO, 1, "2");
        m.MonitorTable.setText(MonCol::CMPT, 1, "7");
        // Every parameter read as 1, DP-P 1: every field shows a number.
        for (int reg = 0; reg < 700; ++reg)
            if (FindRegister(reg)) setRaw(reg, "1");
        map();
        panel = std::make_unique<SingleMeterPanel>(m, clock, dialogs);
        panel->show();
        panel->Display();
    }
    void TearDown() override {
        panel.reset();
        Groups2Fixture::TearDown();
    }

    // Clears what an attempt leaves, so that the next one is seen alone.
    void forget() {
        forgetWrite();
        m.gPendingMeter = -1;
        dialogs.clear();
    }
    Outcome outcome(bool open, const QString& text) const {
        Outcome o;
        o.reqCode = m.gReqCode;
        for (int i = 0; i < m.gWrCount2; ++i) o.written.emplace_back(m.gWrRegs2[i], m.gWrValues2[i]);
        for (int i = 0; i < m.gWrCount; ++i) o.written.emplace_back(m.gWrRegs[i], m.gWrValues[i]);
        o.messages = dialogs.messages();
        o.open = open;
        o.text = text;
        return o;
    }

    // A panel field: click it, type over its box, press Enter.
    std::function<Outcome(const QString&)> panelBox(ClickLabel* SingleMeterPanel::*field, MyText* SingleMeterPanel::*box) {
        return [this, field, box](const QString& text) {
            QTest::mouseClick(panel.get()->*field, Qt::LeftButton);
            MyText* b = panel.get()->*box;
            b->setText(text);
            QTest::keyClick(b, Qt::Key_Return);
            const Outcome o = outcome(b->isVisible(), b->text());
            b->hide();
            return o;
        };
    }
    // A multi control dialog for row 1, after its loader.
    template <class D>
    std::function<Outcome(const QString&)> multiDialog(std::function<void(D&, const QString&)> set,
                                                       std::function<QString(D&)> get) {
        return [this, set, get](const QString& text) {
            D d(m, clock, dialogs);
            d.lblRow->setText(QStringLiteral("1"));
            clock.advance(50);
            QCoreApplication::processEvents();
            set(d, text);
            d.btnOK_Click();
            return outcome(d.result() != QDialog::Accepted, get(d));
        };
    }
    // A parameter group dialog loaded from the map; one field typed over, OK.
    template <class D>
    std::function<Outcome(const QString&)> groupDialog(const std::string& control) {
        return [this, control](const QString& text) {
            D d(*forms);
            d.Form_Load();
            d.setFieldText(control, text);
            d.btnOK->click();
            return outcome(d.result() != QDialog::Accepted, d.fieldText(control));
        };
    }

    std::vector<Path> paths() {
        using PTN = frmZQ540_Multi_PTN;
        using SV = frmZQ540_Multi_SV;
        return {
            // The panel: DP-P 1, SV number 2 shown; PTN and SV NO clamp.
            {"panel PTN", "PTN: enter a number.", 100, 12, 12,
             panelBox(&SingleMeterPanel::lblCPTN, &SingleMeterPanel::txtPTN)},
            {"panel SV NO", "SV NO: enter a number.", 300, 4, 4,
             panelBox(&SingleMeterPanel::lblSVNO, &SingleMeterPanel::txtSVNO)},
            {"panel TSV", "TSV: enter a number.", 302, 125, 120,
             panelBox(&SingleMeterPanel::lblTSV, &SingleMeterPanel::txtTSV)},
            // The multi control dialogs.
            {"multi start pattern", "Pattern Number (CMPT): enter a number.", 100, 12, 12,
             multiDialog<PTN>([](PTN& d, const QString& t) { d.txtPTN->setText(t); },
                              [](PTN& d) { return d.txtPTN->text(); })},
            {"multi SV NO", "SV No. Select (SVNO): enter a number.", 300, 4, 4,
             multiDialog<SV>([](SV& d, const QString& t) { d.cmbSVNO->setEditText(t); },
                             [](SV& d) { return d.cmbSVNO->currentText(); })},
            {"multi SV2", "Set Value 2 (SV2): enter a number.", 302, 125, 120,
             multiDialog<SV>([](SV& d, const QString& t) { d.txtSV[1]->setText(t); },
                             [](SV& d) { return d.txtSV[1]->text(); })},
            // Group dialogs at DP 1: scaled via text and direct, tenths, whole
            // numbers, numeric drop-downs, PID list 2 and list 1.
            {"set value SV1", "Set Value 1 (SV1): enter a number.", 301, 125, 120,
             groupDialog<frmZQ540_GSV>("txtSV(0)")},
            {"set value SVNO", "SV No. Select (SVNO): enter a number.", 300, 4, 4,  // held to 1..4
             groupDialog<frmZQ540_GSV>("cmbSVNO")},
            {"alarm point", "Alarm 1 Point (AL-1): enter a number.", 408, 125, 120,
             groupDialog<frmZQ540_GAlarm>("txtALP(0)")},
            {"output HCT", "Heat Cycle Time (HCT): enter a number.", 602, 12, 12,
             groupDialog<frmZQ540_GOutput>("txtHCT")},
            {"output HEO", "Heat Emergency Output (HEO): enter a number.", 605, 125, 120,
             groupDialog<frmZQ540_GOutput>("txtHEO")},
            {"input DP-P", "Dot Point Position (DP-P): enter a number.", 614, 12, 12,
             groupDialog<frmZQ540_GInput>("cmbDPP")},
            {"PID 1.P", "Proportional Band (1.P): enter a number.", 310, 125, 120,
             groupDialog<frmZQ540_GPID>("txtPID1_V(0)")},
            {"PID 3.I", "Integral Time (3.I): enter a number.", 331, 12, 12,
             groupDialog<frmZQ540_GPID>("txtPID3_V(1)")},
        };
    }
};

int valueOf(const Outcome& o, int reg) {
    for (const auto& [r, v] : o.written)
        if (r == reg) return v;
    return -99999;
}

TEST_F(NoNumber, EveryWritePathRefusesATextWithoutANumber) {
    // Arabic-Indic "١٢" and fullwidth "１２": digits, but not decimal ones.
    const QString noNumber[] = {QString(),         QStringLiteral("  "), QStringLiteral("abc"),
                                QStringLiteral("-"), QStringLiteral("."), QStringLiteral("+."),
                                QString::fromUtf8("\u0661\u0662"), QString::fromUtf8("\uFF11\uFF12")};
    for (const Path& p : paths()) {
        SCOPED_TRACE(p.name);
        for (const QString& text : noNumber) {
            SCOPED_TRACE(text.toStdString());
            forget();
            const Outcome o = p.enter(text);
            EXPECT_EQ(o.reqCode, 0);
            EXPECT_TRUE(o.written.empty());
            EXPECT_EQ(m.gPendingMeter, -1);
            EXPECT_EQ(o.messages, std::vector<QString>{QString::fromUtf8(p.message)});
            EXPECT_TRUE(o.open);
            EXPECT_EQ(o.text, text);
        }
        // A number beside them keeps today's rules: leading number, clamp, half-even.
        for (const auto& [text, raw] : {std::pair{"12.5", p.raw12_5}, std::pair{"12abc", p.raw12abc}}) {
            SCOPED_TRACE(text);
            forget();
            const Outcome o = p.enter(QString::fromLatin1(text));
            EXPECT_NE(o.reqCode, 0);
            EXPECT_EQ(valueOf(o, p.reg), raw);
            EXPECT_TRUE(o.messages.empty());
            EXPECT_FALSE(o.open);
        }
    }
}

}  // namespace
