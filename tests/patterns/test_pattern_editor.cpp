// The pattern editor window, offscreen on the virtual clock: opening defaults,
// the fields and their store cells, the segment grid, New and Close, the
// transfer buttons and the upload-end poll; and a download and upload through
// the link engine against the meter simulator.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QCoreApplication>
#include <filesystem>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <fstream>
#include <functional>
#include <map>
#include <algorithm>
#include <unistd.h>

#include "Chart.h"
#include "Fillmeter.h"
#include "GridView.h"
#include "LinkEngine.h"
#include "MeterSim.h"
#include "PatternEditorLogic.h"
#include "PatternFiles.h"
#include "PatternForms.h"
#include "QtTestApp.h"
#include "ScriptedDialogs.h"
#include "SimLinkFixture.h"
#include "VirtualClock.h"
#include "frmZQ540_PTN_MLogic.h"
#include "mdlZQ540.h"

using namespace zq;

namespace {

[[maybe_unused]] const auto* const kEnv = zq::test::addQtAppEnvironment("test_pattern_editor");

std::string txt(const QLineEdit* b) { return b->text().toStdString(); }
std::string txt(const QLabel* l) { return l->text().toStdString(); }
std::string txt(const QComboBox* c) { return c->currentText().toStdString(); }

class EditorTest : public zqtest::SimLinkFixture {
protected:
    ScriptedDialogs dialogs;
    bool portOpen = true;
    PatternForms forms{m, clock, dialogs, [this] { return portOpen; }};
    std::vector<int> opened;  // segments the grid asked the segment dialog for

    void SetUp() override {
        m.BuildMeterList({1});
        m.gSelMeter = 0;
        m.gSelAddr = 1;
        monitor("1", "0", "1");
        eng.setPatternEditorHook(&forms);
        forms.setSegmentDialogOpener([this](frmZQ540_PTN&, int n) { opened.push_back(n); });
    }
    void TearDown() override {
        eng.setPatternEditorHook(nullptr);
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }

    // DP-P, TMU and ENDTIME of the selected meter as the poll stores them.
    void monitor(const char* dp, const char* tmu, const char* endtmu) {
        m.MonitorTable.setText(4, 1, dp);
        m.MonitorTable.setText(21, 1, tmu);
        m.MonitorTable.setText(27, 1, endtmu);
    }
    frmZQ540_PTN& ed() { return forms.PTN(); }

    // The user types into a box (replacing its text) and presses Enter.
    static void type(QLineEdit* box, const QString& text) {
        box->clear();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }
    static void choose(QComboBox* box, const QString& item) {
        const int i = box->findText(item, Qt::MatchExactly);
        ASSERT_GE(i, 0) << item.toStdString();
        box->setCurrentIndex(i);
        emit box->activated(i);
    }
    // Every cell of both store tables, for "nothing changed" checks.
    std::vector<std::string> storeCells() const {
        std::vector<std::string> v;
        for (int c = 1; c <= 30; ++c) {
            for (int r = 1; r <= 12; ++r) v.push_back(m.PatternTable.text(c, r));
            for (int r = 1; r <= 2079; ++r) v.push_back(m.SegmentTable.text(c, r));
        }
        return v;
    }
    void expectNewPatternStore() const {
        for (int p = 1; p <= 30; ++p)
            for (int r = 1; r <= 12; ++r)
                EXPECT_EQ(m.PatternTable.text(p, r), (r == kPtnRowREPEAT || r == kPtnRowLINKPT) ? "1" : "")
                    << "pattern " << p << " row " << r;
        for (int p = 1; p <= 30; ++p)
            for (int r = 1; r <= 2079; ++r) ASSERT_EQ(m.SegmentTable.text(p, r), "") << p << "/" << r;
    }
    // A folder of the test's own, empty; TearDown removes it.
    std::filesystem::path tempDir(const char* name) {
        dir_ = std::filesystem::temp_directory_path() / (std::string(name) + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        return dir_;
    }
    // Meter 1 of the simulator answers: the scan has ended and the poll has
    // read its DP-P and time units.
    void meterOnline() {
        sim.addMeter(1);
        openPortAndScan(20000, 50);
        clock.advance(2000);
    }
    // Upload pressed; after two steps the meter stops answering.
    // The meter stops answering in the middle of an upload, for `ms` (long
    // enough by default for the upload to be given up).
    void stallUpload(frmZQ540_PTN& e, int ms = 5000) {
        e.btnUpload->click();
        m.gXferDone = 0;  // the steps of an earlier upload do not count (the engine zeroes it at the counts)
        for (int t = 0; t < 20000 && m.gXferDone < 2; t += 50) clock.advance(50);
        ASSERT_GE(m.gXferDone, 2);
        sim.setFault(1, SimFault::Silent);
        clock.advance(ms);
        ASSERT_TRUE(e.uploadPending());
    }
    // Every pattern of the store is exactly as meter 1 of the simulator holds
    // it: count row, header, its segments and nothing beyond them.
    void expectStoreAsMeter() const {
        for (int p = 1; p <= 30; ++p) {
            const SimPattern sp = sim.pattern(1, p);
            ASSERT_EQ(m.PatternTable.text(p, kPtnRowSegCount), std::to_string(sp.segCount)) << "pattern " << p;
            for (int k = 0; k < 11; ++k)
                EXPECT_EQ(m.PatternTable.text(p, k + 2), std::to_string(sp.header[static_cast<std::size_t>(k)]))
                    << "pattern " << p;
            for (int s = 1; s <= 99; ++s)
                for (int k = 1; k <= 21; ++k)
                    ASSERT_EQ(m.SegmentTable.text(p, SegmentStoreRow(s, k)),
                              s <= sp.segCount ? std::to_string(sp.segments[static_cast<std::size_t>(s - 1)]
                                                                            [static_cast<std::size_t>(k - 1)])
                                               : std::string())
                        << p << "/" << s << "/" << k;
        }
    }
    std::filesystem::path dir_;
    // The texts of the editor's number boxes, WZ to LINK.PT.
    static std::vector<std::string> boxTexts(const frmZQ540_PTN& e) {
        std::vector<std::string> v;
        for (const QLineEdit* b : {e.txtWZ, e.txtWTM[0], e.txtWTM[1], e.txtREPEAT, e.txtSTSV, e.txtENDSEG,
                                   e.txtENDTM[0], e.txtENDTM[1], e.txtLINKPT})
            v.push_back(txt(b));
        return v;
    }
    // Pattern 2: the documented field examples and three segments.
    void fillPattern2() {
        CellTable& t = m.PatternTable;
        const char* rows[] = {"3", "15", "90", "3", "7", "255", "1", "2", "3", "65", "4", "99"};
        for (int r = 1; r <= 12; ++r) t.setText(2, r, rows[r - 1]);
        auto seg = [&](int s, int k, const char* v) { m.SegmentTable.setText(2, SegmentStoreRow(s, k), v); };
        seg(1, 4, "1000"); seg(1, 5, "60");  seg(1, 2, "2"); seg(1, 3, "0"); seg(1, 7, "90");
        seg(2, 4, "1000"); seg(2, 5, "-1");  seg(2, 2, "1"); seg(2, 3, "5");
        seg(3, 4, "300");  seg(3, 5, "65");  seg(3, 3, "");
    }
};

TEST_F(EditorTest, OpeningWritesTheDefaultsAndShowsThem) {
    m.PatternTable.setText(5, kPtnRowWZ, "leftover");  // opening touches only REPEAT and LINK.PT
    frmZQ540_PTN& e = ed();
    EXPECT_FALSE(e.isVisible());
    EXPECT_EQ(e.windowTitle().toStdString(), "Edit Pattern");
    for (int p = 1; p <= 30; ++p) {
        EXPECT_EQ(m.PatternTable.text(p, kPtnRowREPEAT), "1");
        EXPECT_EQ(m.PatternTable.text(p, kPtnRowLINKPT), "1");
    }
    EXPECT_EQ(m.PatternTable.text(5, kPtnRowWZ), "leftover");
    EXPECT_EQ(txt(e.txtPTN), "1");
    EXPECT_EQ(txt(e.txtWZ), "0.0");
    EXPECT_EQ(txt(e.txtWTM[0]), "0");
    EXPECT_EQ(txt(e.txtWTM[1]), "0");
    EXPECT_EQ(txt(e.txtREPEAT), "1");
    EXPECT_EQ(txt(e.cmbTSMD), "NONE");
    EXPECT_EQ(e.cmbTSMD->count(), 11);
    EXPECT_EQ(txt(e.txtSTSV), "0");
    EXPECT_EQ(txt(e.cmbSTMD), "SSV");
    EXPECT_EQ(txt(e.txtENDSEG), "0");
    EXPECT_EQ(txt(e.cmbENDMD), "RESET");
    EXPECT_EQ(e.cmbENDMD->count(), 4);
    EXPECT_EQ(txt(e.txtENDTM[0]), "0");
    EXPECT_EQ(txt(e.txtLINKPT), "1");
    EXPECT_EQ(txt(e.lblMaxSEG), "");
    EXPECT_TRUE(e.btnUpload->isEnabled());
    EXPECT_TRUE(e.btnDownload->isEnabled());
    EXPECT_EQ(e.SegmentDisplayTable.text(0, 0), "SEG");
    for (int r = 1; r <= 19; ++r) EXPECT_EQ(e.SegmentDisplayTable.rowHidden(r), r == 5 || r == 8 || r == 11 || r == 14 || r == 17);
    EXPECT_EQ(e.Chart1->pointCount(), 99);
    EXPECT_EQ(e.Chart1->axisTitle(ChartAxis::X), "Time");
    EXPECT_EQ(e.Chart1->axisTitle(ChartAxis::Y), "Temp");
    EXPECT_EQ(e.Chart1->axisMax(ChartAxis::X), 99);
    EXPECT_EQ(e.Chart1->axisMax(ChartAxis::Y), 100);
    EXPECT_EQ(e.Chart1->seriesColor(0), 0x00C00000u);
    EXPECT_EQ(e.Chart1->lineWidth(), 2);
    for (auto* t : {&e.tmrRefresh(), &e.tmrRefresh2(), &e.tmrDispGraph()}) {
        EXPECT_FALSE(t->enabled());
        EXPECT_EQ(t->interval(), 50);
    }
}

TEST_F(EditorTest, OptionCode9AndAClosedPort) {
    m.gMeterOpt[0] = 9;
    portOpen = false;
    frmZQ540_PTN& e = ed();
    EXPECT_EQ(e.cmbTSMD->count(), 2);
    EXPECT_EQ(txt(e.cmbTSMD), "ON/OFF");
    EXPECT_FALSE(e.btnUpload->isEnabled());
    EXPECT_FALSE(e.btnDownload->isEnabled());
    portOpen = true;  // decided at opening only
    clock.advance(1000);
    EXPECT_FALSE(e.btnUpload->isEnabled());
}

TEST_F(EditorTest, PatternNumberIsHeldTo1To30AndLoadsThePattern) {
    frmZQ540_PTN& e = ed();
    for (int p = 1; p <= 30; ++p) m.PatternTable.setText(p, kPtnRowSegCount, std::to_string(p % 7));
    for (auto [typed, want] : std::vector<std::pair<const char*, const char*>>{
             {"3", "3"}, {"0", "1"}, {"45", "30"}, {"-3", "1"}, {"7", "7"}, {"abc", "1"}}) {
        type(e.txtPTN, QString::fromUtf8(typed));
        EXPECT_EQ(txt(e.txtPTN), want) << typed;
        EXPECT_EQ(txt(e.lblMaxSEG), std::to_string(std::stoi(want) % 7)) << typed;
    }
}

TEST_F(EditorTest, LoadShowsThePatternInTheMetersUnitsAndWritesNothing) {
    frmZQ540_PTN& e = ed();
    fillPattern2();
    const auto before = storeCells();
    type(e.txtPTN, "2");
    EXPECT_EQ(storeCells(), before);
    EXPECT_EQ(txt(e.lblDP), "1");
    EXPECT_EQ(txt(e.lblMaxSEG), "3");
    EXPECT_EQ(txt(e.txtWZ), "1.5");
    EXPECT_EQ(txt(e.txtWTM[0]), "1");
    EXPECT_EQ(txt(e.txtWTM[1]), "30");
    EXPECT_EQ(txt(e.lblTMU[0]), "h");
    EXPECT_EQ(txt(e.lblTMU[1]), "m");
    EXPECT_EQ(txt(e.lblENDTMU[0]), "m");
    EXPECT_EQ(txt(e.lblENDTMU[1]), "s");
    EXPECT_EQ(txt(e.txtREPEAT), "3");
    EXPECT_EQ(txt(e.cmbTSMD), "TIME2");
    EXPECT_EQ(txt(e.txtSTSV), "25.5");
    EXPECT_EQ(txt(e.cmbSTMD), "PV1");
    EXPECT_EQ(txt(e.txtENDSEG), "2");
    EXPECT_EQ(txt(e.cmbENDMD), "LINK");
    EXPECT_EQ(txt(e.txtENDTM[0]), "1");
    EXPECT_EQ(txt(e.txtENDTM[1]), "5");
    EXPECT_EQ(txt(e.txtLINKPT), "4");
    const CellTable& g = e.SegmentDisplayTable;
    EXPECT_EQ(g.text(1, 1), "100.0");
    EXPECT_EQ(g.text(1, 2), "1:00");
    EXPECT_EQ(g.text(1, 3), "2");
    EXPECT_EQ(g.text(1, 4), "OFF");
    EXPECT_EQ(g.text(1, 6), "1:30");
    EXPECT_EQ(g.text(2, 2), "OFF");
    EXPECT_EQ(g.text(2, 4), "5");
    EXPECT_EQ(g.text(3, 1), "30.0");
    EXPECT_EQ(g.text(3, 2), "1:05");
    EXPECT_EQ(g.text(4, 1), "");
    // The graph follows 50 ms later: PV1 starts at 0, the OFF segment adds no time.
    EXPECT_TRUE(e.tmrDispGraph().enabled());
    clock.advance(50);
    EXPECT_FALSE(e.tmrDispGraph().enabled());
    ASSERT_EQ(e.Chart1->pointCount(), 4);
    const double xs[] = {0, 60, 60, 125}, ys[] = {0, 100, 100, 30};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(e.Chart1->xValue(0, i), xs[i]) << i;
        EXPECT_EQ(e.Chart1->value(0, i), ys[i]) << i;
    }
    // Start mode SSV: the graph starts at the start SV.
    choose(e.cmbSTMD, "SSV");
    EXPECT_EQ(m.PatternTable.text(2, kPtnRowSTMD), "0");
    clock.advance(50);
    EXPECT_EQ(e.Chart1->value(0, 0), 25.5);
    // "3D" turns the chart's 3-D view on and off.
    e.chb3D->click();
    EXPECT_TRUE(e.Chart1->view3D());
    e.chb3D->click();
    EXPECT_FALSE(e.Chart1->view3D());
    // A pattern without segments: one point, not drawn.
    type(e.txtPTN, "3");
    clock.advance(50);
    EXPECT_EQ(e.Chart1->pointCount(), 1);
    EXPECT_TRUE(isHiddenValue(e.Chart1->value(0, 0)));
}

TEST_F(EditorTest, CommitsStoreWhatTheUserTyped) {
    frmZQ540_PTN& e = ed();
    m.PatternTable.setText(1, kPtnRowSegCount, "4");
    e.LoadPatternToForm();  // DP and count as stored
    type(e.txtWZ, "2");
    EXPECT_EQ(m.PatternTable.text(1, kPtnRowWZ), "20");
    type(e.txtSTSV, "12.34");
    EXPECT_EQ(m.PatternTable.text(1, kPtnRowSTSV), "123.4");
    EXPECT_TRUE(e.tmrDispGraph().enabled());
    type(e.txtWTM[0], "120");
    EXPECT_EQ(txt(e.txtWTM[0]), "99");
    type(e.txtWTM[1], "75");
    EXPECT_EQ(txt(e.txtWTM[1]), "59");
    EXPECT_EQ(m.PatternTable.text(1, kPtnRowWTM), "5999");
    type(e.txtENDTM[1], "-4");
    EXPECT_EQ(txt(e.txtENDTM[1]), "0");
    type(e.txtENDTM[0], "2");
    EXPECT_EQ(m.PatternTable.text(1, kPtnRowENDTM), "120");
    type(e.txtREPEAT, "-5");
    EXPECT_EQ(m.PatternTable.text(1, kPtnRowREPEAT), "0");
    type(e.txtENDSEG, "6");
    EXPECT_EQ(m.PatternTable.text(1, kPtnRowENDSEG), "4");
    type(e.txtENDSEG, "-2");
    EXPECT_EQ(m.PatternTable.text(1, kPtnRowENDSEG), "0");
    type(e.txtLINKPT, "31");
    EXPECT_EQ(m.PatternTable.text(1, kPtnRowLINKPT), "30");
    choose(e.cmbTSMD, "ON/OFF3");
    EXPECT_EQ(m.PatternTable.text(1, kPtnRowTSMD), "3");
    choose(e.cmbENDMD, "FIX");
    EXPECT_EQ(m.PatternTable.text(1, kPtnRowENDMOD), "2");
    // Text typed into a list's edit part is no choice.
    e.cmbENDMD->setEditText("HOLD");
    EXPECT_EQ(m.PatternTable.text(1, kPtnRowENDMOD), "2");
    // Pattern 5 gets its own cells.
    type(e.txtPTN, "5");
    type(e.txtWZ, "0.75");
    EXPECT_EQ(m.PatternTable.text(5, kPtnRowWZ), "7.5");
    EXPECT_EQ(m.PatternTable.text(1, kPtnRowWZ), "20");
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(EditorTest, ValuesARegisterCannotHoldAreRefused) {
    frmZQ540_PTN& e = ed();
    monitor("2", "1", "1");
    m.PatternTable.setText(1, kPtnRowWZ, "15");
    m.PatternTable.setText(1, kPtnRowSTSV, "1234");
    e.LoadPatternToForm();
    type(e.txtWZ, "5000");
    EXPECT_EQ(m.PatternTable.text(1, kPtnRowWZ), "15");
    EXPECT_EQ(txt(e.txtWZ), "1.5");
    type(e.txtSTSV, "400");  // 40000 at DP 2
    EXPECT_EQ(m.PatternTable.text(1, kPtnRowSTSV), "1234");
    EXPECT_EQ(txt(e.txtSTSV), "12.34");
    ASSERT_EQ(dialogs.messages().size(), 2u);
    EXPECT_EQ(dialogs.messages()[0].toStdString(), "WZ out of range (-3276.8 ~ 3276.7)");
    EXPECT_EQ(dialogs.messages()[1].toStdString(), "ST.SV out of range (-327.68 ~ 327.67)");
    type(e.txtSTSV, "0.575");
    EXPECT_EQ(m.PatternTable.text(1, kPtnRowSTSV), "57.5");
}

// A typed text with no number is refused by every box of a store value,
// taken by Enter or by leaving the box: one message naming the field, the
// store as it was, every box showing the store's value again and nothing
// queued for the meter.
TEST_F(EditorTest, BoxesRefuseATextWithNoNumber) {
    frmZQ540_PTN& e = ed();
    fillPattern2();
    type(e.txtPTN, "2");
    const auto store = storeCells();
    const auto shown = boxTexts(e);
    const int queued = m.gReqCode;
    ASSERT_EQ(shown, (std::vector<std::string>{"1.5", "1", "30", "3", "25.5", "2", "1", "5", "4"}));
    struct Box {
        PtnTextBox* box;
        const char* field;
    };
    const Box boxes[] = {{e.txtWZ, "WZ"},          {e.txtWTM[0], "WTM"},    {e.txtWTM[1], "WTM"},
                         {e.txtREPEAT, "REPEAT"},  {e.txtSTSV, "ST.SV"},    {e.txtENDSEG, "END.SEG"},
                         {e.txtENDTM[0], "END.TM"}, {e.txtENDTM[1], "END.TM"}, {e.txtLINKPT, "LINK.PT"}};
    for (const bool enter : {true, false}) {
        for (const Box& b : boxes) {
            for (const char* typed : {"abc", "", "  ", "-", ".", "１２"}) {
                SCOPED_TRACE(std::string(b.field) + " '" + typed + "'" + (enter ? " Enter" : " leaving"));
                dialogs.clear();
                b.box->setFocus();
                b.box->clear();
                b.box->insert(QString::fromUtf8(typed));  // as typed (keyClicks takes only ASCII)
                if (enter) {
                    QTest::keyClick(b.box, Qt::Key_Return);
                } else {
                    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
                    QCoreApplication::sendEvent(b.box, &out);
                }
                EXPECT_EQ(dialogs.messages(), std::vector<QString>{QString::fromUtf8(b.field) + ": enter a number."});
                EXPECT_EQ(storeCells(), store);
                EXPECT_EQ(boxTexts(e), shown);
                EXPECT_EQ(m.gReqCode, queued);
            }
        }
    }
    // A number is still taken after a refusal.
    dialogs.clear();
    type(e.txtLINKPT, "7");
    EXPECT_EQ(m.PatternTable.text(2, kPtnRowLINKPT), "7");
    EXPECT_TRUE(dialogs.messages().empty());
}

// After a commit the box shows what the store holds, as a load of the
// pattern shows it: a number held by its check, a fraction the field does
// not show, a text after the number, END.SEG held to a count never stored.
TEST_F(EditorTest, AfterACommitTheBoxShowsWhatTheStoreHolds) {
    frmZQ540_PTN& e = ed();
    fillPattern2();  // DP 1, count 3, WTM 1:30, END.TM 1:05
    m.PatternTable.setText(3, kPtnRowENDSEG, "1");  // and no count
    struct Case {
        int pattern;
        PtnTextBox* box;
        const char* typed;
        int row;
        const char* stored;
        const char* shown;
    };
    const Case cases[] = {
        {2, e.txtENDSEG, "6", kPtnRowENDSEG, "3", "3"},
        {2, e.txtLINKPT, "31", kPtnRowLINKPT, "30", "30"},
        {2, e.txtREPEAT, "150", kPtnRowREPEAT, "99", "99"},
        {2, e.txtREPEAT, "12abc", kPtnRowREPEAT, "12", "12"},
        {2, e.txtREPEAT, "1e1", kPtnRowREPEAT, "10", "10"},
        {2, e.txtWZ, "2.55", kPtnRowWZ, "25.5", "2.6"},
        {2, e.txtSTSV, "12.34", kPtnRowSTSV, "123.4", "12.3"},
        {2, e.txtWTM[1], "1.5", kPtnRowWTM, "61.5", "2"},   // 1:01.5, made whole 1:02
        {2, e.txtWTM[0], "120", kPtnRowWTM, "5942", "99"},  // 99 and the 2 shown
        {2, e.txtENDTM[0], "-3", kPtnRowENDTM, "5", "0"},
        {3, e.txtENDSEG, "2", kPtnRowENDSEG, "0", "0"},  // held to the empty count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed));
        if (txt(e.txtPTN) != std::to_string(c.pattern)) type(e.txtPTN, QString::number(c.pattern));
        type(c.box, QString::fromUtf8(c.typed));
        EXPECT_EQ(m.PatternTable.text(c.pattern, c.row), c.stored);
        EXPECT_EQ(txt(c.box), c.shown);
        const auto afterCommit = boxTexts(e);
        e.LoadPatternToForm();
        EXPECT_EQ(boxTexts(e), afterCommit) << "the same store shows the same";
    }
    EXPECT_TRUE(dialogs.messages().empty());
}

// Leaving a box the program filled commits nothing: a stored 15.5 shown as 1.6
// stays 15.5 until the user types. Nor is such a box checked: values a meter
// holds beyond what typing takes (END.SEG above the count, END.TM past 99:59,
// REPEAT 100, LINK.PT 31) stay as they are when the focus passes through.
TEST_F(EditorTest, TextTheProgramSetsIsNoCommit) {
    frmZQ540_PTN& e = ed();
    m.PatternTable.setText(1, kPtnRowWZ, "15.5");
    m.PatternTable.setText(1, kPtnRowSTSV, "12.25");
    m.PatternTable.setText(1, kPtnRowWTM, "61.5");
    m.PatternTable.setText(1, kPtnRowSegCount, "3");
    m.PatternTable.setText(1, kPtnRowENDSEG, "5");
    m.PatternTable.setText(1, kPtnRowENDTM, "6000");
    m.PatternTable.setText(1, kPtnRowREPEAT, "100");
    m.PatternTable.setText(1, kPtnRowLINKPT, "31");
    e.LoadPatternToForm();
    EXPECT_EQ(txt(e.txtWZ), "1.6");
    const auto shown = [&] {
        return std::vector<std::string>{txt(e.txtENDSEG), txt(e.txtENDTM[0]), txt(e.txtENDTM[1]), txt(e.txtREPEAT),
                                        txt(e.txtLINKPT)};
    };
    const std::vector<std::string> shownBefore{"5", "100", "0", "100", "31"};
    ASSERT_EQ(shown(), shownBefore);
    auto leave = [](QWidget* w) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(w, &out);
    };
    for (QWidget* w : std::initializer_list<QWidget*>{e.txtWZ, e.txtSTSV, e.txtWTM[0], e.txtWTM[1], e.txtREPEAT,
                                                      e.txtENDSEG, e.txtENDTM[0], e.txtLINKPT, e.txtPTN})
        leave(w);
    for (QWidget* w : std::initializer_list<QWidget*>{e.txtWZ, e.txtENDSEG, e.txtENDTM[0], e.txtREPEAT, e.txtLINKPT})
        QTest::keyClick(w, Qt::Key_Return);
    EXPECT_EQ(m.PatternTable.text(1, kPtnRowWZ), "15.5");
    EXPECT_EQ(m.PatternTable.text(1, kPtnRowSTSV), "12.25");
    EXPECT_EQ(m.PatternTable.text(1, kPtnRowWTM), "61.5");
    EXPECT_EQ(m.PatternTable.text(1, kPtnRowENDSEG), "5");
    EXPECT_EQ(m.PatternTable.text(1, kPtnRowENDTM), "6000");
    EXPECT_EQ(m.PatternTable.text(1, kPtnRowREPEAT), "100");
    EXPECT_EQ(m.PatternTable.text(1, kPtnRowLINKPT), "31");
    EXPECT_EQ(shown(), shownBefore);
    // A typed END.SEG is held to the count as before.
    type(e.txtENDSEG, "7");
    EXPECT_EQ(m.PatternTable.text(1, kPtnRowENDSEG), "3");
    // Leaving a box the user changed commits it.
    QTest::keyClicks(e.txtWZ, "1");  // "1.61"
    leave(e.txtWZ);
    EXPECT_EQ(m.PatternTable.text(1, kPtnRowWZ), "16.1");
}

TEST_F(EditorTest, SegmentGridClickOpensTheSegmentDialogUpToCountPlusOne) {
    frmZQ540_PTN& e = ed();
    fillPattern2();
    type(e.txtPTN, "2");
    e.sprdSEG_Click(4, 1);
    e.sprdSEG_Click(1, 19);
    e.sprdSEG_Click(5, 1);   // beyond n + 1
    e.sprdSEG_Click(2, 0);   // header row
    e.sprdSEG_Click(0, 2);   // row names
    EXPECT_EQ(opened, (std::vector<int>{4, 1}));
    // The grid's own click event reaches the handler.
    emit e.sprdSEG->click(3, 2);
    EXPECT_EQ(opened.back(), 3);
}

TEST_F(EditorTest, RightClickDeletesASegmentAfterTheQuestion) {
    frmZQ540_PTN& e = ed();
    fillPattern2();
    type(e.txtPTN, "2");
    e.sprdSEG_RightClick(4, 1, 10, 10);
    e.sprdSEG_RightClick(0, 1, 10, 10);
    EXPECT_EQ(e.clickedSegment(), 0);
    EXPECT_FALSE(e.mEdit->isVisible());
    e.sprdSEG_RightClick(2, 1, 10, 10);
    EXPECT_EQ(e.clickedSegment(), 2);
    EXPECT_TRUE(e.mEdit->isVisible());
    e.mEdit->hide();
    const auto before = storeCells();
    dialogs.answerConfirm(false);
    e.mEditDel->trigger();
    EXPECT_EQ(storeCells(), before);
    ASSERT_EQ(dialogs.calls(ScriptedDialogs::Kind::Confirm).size(), 1u);
    EXPECT_EQ(dialogs.calls(ScriptedDialogs::Kind::Confirm)[0].text.toStdString(), "Delete SEG [2]?");
    EXPECT_EQ(dialogs.calls(ScriptedDialogs::Kind::Confirm)[0].title.toStdString(), "Confirm");
    dialogs.answerConfirm(true);
    e.mEditDel->trigger();
    EXPECT_EQ(m.PatternTable.text(2, kPtnRowSegCount), "2");
    EXPECT_EQ(txt(e.lblMaxSEG), "2");
    EXPECT_EQ(m.SegmentTable.text(2, SegmentStoreRow(2, 4)), "300");  // segment 3 moved up
    EXPECT_EQ(m.SegmentTable.text(2, SegmentStoreRow(3, 4)), "");
    EXPECT_EQ(e.SegmentDisplayTable.text(2, 1), "30.0");
    EXPECT_EQ(e.SegmentDisplayTable.text(3, 1), "");
}

TEST_F(EditorTest, NewEmptiesTheStoreAndShowsTheDefaults) {
    frmZQ540_PTN& e = ed();
    fillPattern2();
    m.SegmentTable.setText(30, 2079, "x");
    type(e.txtPTN, "2");
    e.lblFName->setText("/tmp/run1.ZQP");
    e.lblMsg->setText("something");
    e.btnNew->click();
    expectNewPatternStore();
    EXPECT_EQ(txt(e.lblFName), "");
    EXPECT_EQ(txt(e.lblMsg), "");
    EXPECT_EQ(txt(e.txtPTN), "1");
    EXPECT_EQ(txt(e.txtWZ), "0.0");
    EXPECT_EQ(txt(e.cmbENDMD), "RESET");
    EXPECT_EQ(txt(e.lblMaxSEG), "");
    EXPECT_EQ(e.SegmentDisplayTable.text(1, 1), "");
    EXPECT_EQ(e.SegmentDisplayTable.text(0, 0), "SEG");
    EXPECT_EQ(e.SegmentDisplayTable.text(3, 0), "3");
    EXPECT_EQ(e.Chart1->pointCount(), 99);
}

TEST_F(EditorTest, ClosingEmptiesTheStoreAndQueuesTheLineScan) {
    fillPattern2();
    m.gReqCode = 0;
    forms.ShowPTN([&](QDialog& d) {
        EXPECT_EQ(&d, forms.PTNIfLoaded());
        forms.PTN().btnClose->click();
        return 0;
    });
    EXPECT_EQ(forms.PTNIfLoaded(), nullptr);
    EXPECT_EQ(m.gReqCode, ReqWhoScan);
    expectNewPatternStore();
    // Escape or the title bar close the same way.
    fillPattern2();
    m.gReqCode = 0;
    forms.ShowPTN([&](QDialog& d) {
        d.reject();
        return 0;
    });
    EXPECT_EQ(forms.PTNIfLoaded(), nullptr);
    EXPECT_EQ(m.gReqCode, ReqWhoScan);
    expectNewPatternStore();
}

// A box typed into but not yet taken when the window closes (Escape, the
// title bar): closing takes the focus from it, and that must not write into
// the store the closing steps have just emptied.
TEST_F(EditorTest, ClosingWithAnUntakenBoxWritesNothing) {
    forms.ShowPTN([&](QDialog& d) {
        d.show();
        d.activateWindow();
        frmZQ540_PTN& e = forms.PTN();
        e.txtWZ->setFocus();
        e.txtWZ->setText(QStringLiteral("7.5"));
        QCoreApplication::processEvents();
        EXPECT_TRUE(e.txtWZ->hasFocus());
        d.reject();
        return 0;
    });
    EXPECT_EQ(forms.PTNIfLoaded(), nullptr);
    expectNewPatternStore();
}

TEST_F(EditorTest, TheEngineTouchingAClosedEditorCreatesItHidden) {
    ASSERT_EQ(forms.PTNIfLoaded(), nullptr);
    forms.SetProgress("42%", 42);
    ASSERT_NE(forms.PTNIfLoaded(), nullptr);
    frmZQ540_PTN& e = *forms.PTNIfLoaded();
    EXPECT_FALSE(e.isVisible());
    EXPECT_EQ(e.Fillmeter1->Value(), 42);
    EXPECT_EQ(e.Fillmeter1->Text().toStdString(), "42%");
    EXPECT_EQ(m.PatternTable.text(30, kPtnRowLINKPT), "1");  // its opening steps ran
    forms.SetMessage("Pattern Data send complete.");
    EXPECT_EQ(forms.PTNIfLoaded(), &e);
    EXPECT_EQ(txt(e.lblMsg), "Pattern Data send complete.");
    // Another window's reload reaches the hidden editor.
    fillPattern2();
    e.txtPTN->setProgramText("2");
    e.tmrRefresh2().setEnabled(true);
    clock.advance(50);
    EXPECT_EQ(txt(e.lblMaxSEG), "3");
    EXPECT_FALSE(e.tmrRefresh2().enabled());
}

TEST_F(EditorTest, UploadEmptiesTheStoreAndLoadsWhenTheEngineReportsTheEnd) {
    frmZQ540_PTN& e = ed();
    fillPattern2();
    type(e.txtPTN, "2");
    e.Fillmeter1->setText("100%");
    e.Fillmeter1->setValue(100);
    e.btnUpload->click();
    for (int p = 1; p <= 30; ++p)
        for (int r = 1; r <= 12; ++r) ASSERT_EQ(m.PatternTable.text(p, r), "");
    EXPECT_EQ(m.SegmentTable.text(2, SegmentStoreRow(1, 4)), "");
    EXPECT_EQ(e.Fillmeter1->Value(), 0);
    EXPECT_EQ(e.Fillmeter1->Text().toStdString(), "0%");
    EXPECT_EQ(txt(e.lblMsg), "Pattern Data receiving...(from ZQ540)");
    EXPECT_EQ(m.gReqCode, ReqPtnUpCounts);
    EXPECT_EQ(m.gXferPattern, 1);
    EXPECT_EQ(m.gXferSegment, 1);
    EXPECT_TRUE(e.uploadPending());
    // The poll goes on until the message reads exactly the completion text.
    clock.advance(500);
    EXPECT_TRUE(e.tmrRefresh().enabled());
    forms.SetMessage("Pattern Data receive complete. ");
    clock.advance(100);
    EXPECT_TRUE(e.tmrRefresh().enabled());
    EXPECT_EQ(txt(e.lblMaxSEG), "3");  // still what it showed before the upload
    fillPattern2();                    // what the engine stored
    forms.SetMessage("Pattern Data receive complete.");
    clock.advance(50);
    EXPECT_FALSE(e.tmrRefresh().enabled());
    EXPECT_FALSE(e.uploadPending());
    EXPECT_EQ(txt(e.txtSTSV), "25.5");
    EXPECT_EQ(e.SegmentDisplayTable.text(3, 2), "1:05");
}

TEST_F(EditorTest, DownloadCountsTheStepsAndQueuesTheChain) {
    frmZQ540_PTN& e = ed();
    m.PatternTable.setText(1, 1, "3");
    m.PatternTable.setText(3, 1, "5");
    m.gXferDone = 7;
    e.btnDownload->click();
    EXPECT_EQ(m.gXferTotal, 38);
    EXPECT_EQ(m.gXferDone, 0);
    EXPECT_EQ(m.gReqCode, ReqPtnDnPrepare);
    EXPECT_EQ(e.Fillmeter1->Text().toStdString(), "0%");
    EXPECT_EQ(txt(e.lblMsg), "Pattern Data sending...(to ZQ540)");
    EXPECT_FALSE(e.tmrRefresh().enabled());  // the end of a download is not watched
}

TEST_F(EditorTest, TransfersNeedAnOpenPortAndASelectedMeter) {
    frmZQ540_PTN& e = ed();
    fillPattern2();
    const auto before = storeCells();
    portOpen = false;
    e.btnUpload_Click();
    EXPECT_EQ(txt(e.lblMsg), frmZQ540_PTN::kMsgPortClosed);
    e.btnDownload_Click();
    EXPECT_EQ(m.gReqCode, 0);
    portOpen = true;
    for (int addr : {0, 7}) {  // none chosen yet; an address outside the list
        m.gSelAddr = addr;
        e.lblMsg->clear();
        e.btnUpload_Click();
        EXPECT_EQ(txt(e.lblMsg), frmZQ540_PTN::kMsgNoMeter);
        e.btnDownload_Click();
        EXPECT_EQ(m.gReqCode, 0);
    }
    EXPECT_EQ(storeCells(), before);
    EXPECT_FALSE(e.uploadPending());
    EXPECT_FALSE(e.tmrRefresh().enabled());
}

TEST_F(EditorTest, DownloadIsRefusedWhileAnUploadHasNotCompleted) {
    frmZQ540_PTN& e = ed();
    e.btnUpload_Click();
    m.gReqCode = 0;
    fillPattern2();  // half of the meter's patterns have arrived
    e.btnDownload_Click();
    EXPECT_EQ(m.gReqCode, 0);
    EXPECT_EQ(txt(e.lblMsg), frmZQ540_PTN::kMsgUploadPending);
    // Pressing Upload again starts over; its end lets Download through.
    e.btnUpload_Click();
    forms.SetMessage(frmZQ540_PTN::kMsgReceiveComplete);
    clock.advance(50);
    e.btnDownload_Click();
    EXPECT_EQ(m.gReqCode, ReqPtnDnPrepare);
}

// An access key presses its button without taking the focus from the box
// being edited: the box is committed first all the same, so the header sent
// and the file saved carry what the box shows.
TEST_F(EditorTest, AccessKeysCommitTheBoxBeingEdited) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("zq_ptnkeys_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    frmZQ540_PTN& e = ed();
    e.show();
    e.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
    // Types into a box without Enter and presses Alt+key on it.
    auto typeThenKey = [&](QLineEdit* box, const char* text, Qt::Key key) {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QString::fromUtf8(text));
        QTest::keyClick(box, key, Qt::AltModifier);
        QTest::qWait(400);  // the button's animated click ends on a (real) timer
        EXPECT_EQ(QApplication::focusWidget(), box) << "the access key leaves the focus in the box";
    };
    typeThenKey(e.txtWZ, "4.5", Qt::Key_D);
    EXPECT_EQ(m.gReqCode, ReqPtnDnPrepare) << "Alt+D started the download";
    EXPECT_EQ(m.PatternTable.text(1, kPtnRowWZ), "45") << "the header sent carries the box's value";

    const QString file = QString::fromStdString((dir / "keys.ZQP").string());
    dialogs.answerSaveFile(file);
    typeThenKey(e.txtREPEAT, "7", Qt::Key_S);
    ASSERT_EQ(dialogs.calls(ScriptedDialogs::Kind::SaveFile).size(), 1u) << "Alt+S saved";
    typeThenKey(e.txtSTSV, "12.5", Qt::Key_A);  // Save As, answered Cancel
    dialogs.answerSaveFile(file);
    typeThenKey(e.txtLINKPT, "9", Qt::Key_A);
    CellTable pt(m.PatternTable.name(), m.PatternTable.maxCols(), m.PatternTable.maxRows());
    CellTable st(m.SegmentTable.name(), m.SegmentTable.maxCols(), m.SegmentTable.maxRows());
    ASSERT_TRUE(PatternFiles::open(pt, st, file.toStdString()));
    EXPECT_EQ(pt.text(1, kPtnRowREPEAT), "7");
    EXPECT_EQ(pt.text(1, kPtnRowSTSV), "125");
    EXPECT_EQ(pt.text(1, kPtnRowLINKPT), "9");
    EXPECT_EQ(pt.text(1, kPtnRowWZ), "45");
    e.hide();
    fs::remove_all(dir);
}

// Typed text in a list box is no choice: Enter writes nothing and the box
// shows the stored choice again.
TEST_F(EditorTest, TypedTextInAListBoxWritesNothing) {
    frmZQ540_PTN& e = ed();
    e.show();
    e.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
    fillPattern2();
    type(e.txtPTN, "2");
    ASSERT_EQ(txt(e.cmbENDMD), "LINK");
    struct Case {
        QComboBox* box;
        const char* typed;
        int row;
        const char* stored;
        const char* shown;
    };
    for (const Case& c : {Case{e.cmbENDMD, "HOLD", kPtnRowENDMOD, "3", "LINK"},
                          Case{e.cmbSTMD, "SSV", kPtnRowSTMD, "1", "PV1"},
                          Case{e.cmbTSMD, "NONE", kPtnRowTSMD, "7", "TIME2"}}) {
        c.box->setFocus();
        c.box->lineEdit()->selectAll();
        QTest::keyClicks(c.box->lineEdit(), QString::fromUtf8(c.typed));
        QTest::keyClick(c.box->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(m.PatternTable.text(2, c.row), c.stored) << c.typed;
        EXPECT_EQ(txt(c.box), c.shown) << c.typed;
    }
    // A choice from the list still writes.
    choose(e.cmbENDMD, "FIX");
    EXPECT_EQ(m.PatternTable.text(2, kPtnRowENDMOD), "2");
    e.cmbENDMD->setFocus();
    e.cmbENDMD->lineEdit()->selectAll();
    QTest::keyClicks(e.cmbENDMD->lineEdit(), "RESET");
    e.txtWZ->setFocus();  // leaving the box
    EXPECT_EQ(txt(e.cmbENDMD), "FIX");
    EXPECT_EQ(m.PatternTable.text(2, kPtnRowENDMOD), "2");
    e.hide();
}

// Right after the port opened the selected meter has no monitor row yet:
// nothing is shown or scaled in units that are not known.
TEST_F(EditorTest, LoadWaitsForTheMetersUnits) {
    m.MonitorTable.clearRange(1, 1, m.MonitorTable.maxCols(), m.MonitorTable.maxRows(), true);
    frmZQ540_PTN& e = ed();
    fillPattern2();  // ST.SV 255 at DP 1 is 25.5
    type(e.txtPTN, "2");
    EXPECT_EQ(txt(e.lblMsg), frmZQ540_PTN::kMsgNoMeterValues);
    EXPECT_NE(txt(e.txtSTSV), "255");
    EXPECT_EQ(txt(e.lblMaxSEG), "");
    // A start SV typed now is refused, not stored at DP 0.
    type(e.txtSTSV, "25.0");
    EXPECT_EQ(m.PatternTable.text(2, kPtnRowSTSV), "255");
    ASSERT_FALSE(dialogs.messages().empty());
    EXPECT_EQ(dialogs.messages().back().toStdString(), frmZQ540_PTN::kMsgNoMeterValues);
    clock.advance(500);
    EXPECT_EQ(txt(e.lblMaxSEG), "");
    monitor("1", "1", "0");  // the first poll
    clock.advance(50);
    EXPECT_EQ(txt(e.lblMsg), "");
    EXPECT_EQ(txt(e.txtSTSV), "25.5");
    EXPECT_EQ(txt(e.lblTMU[0]), "m");
    EXPECT_EQ(txt(e.lblENDTMU[0]), "h");
    type(e.txtSTSV, "25.0");
    EXPECT_EQ(m.PatternTable.text(2, kPtnRowSTSV), "250");

    // An upload that ends before the first poll is shown once the poll came.
    m.MonitorTable.clearRange(1, 1, m.MonitorTable.maxCols(), m.MonitorTable.maxRows(), true);
    e.btnUpload->click();
    fillPattern2();
    forms.SetMessage(frmZQ540_PTN::kMsgReceiveComplete);
    clock.advance(200);
    EXPECT_TRUE(e.tmrRefresh().enabled());
    EXPECT_EQ(txt(e.lblMsg), frmZQ540_PTN::kMsgReceiveComplete);
    monitor("1", "0", "0");
    clock.advance(50);
    EXPECT_FALSE(e.tmrRefresh().enabled());
    EXPECT_EQ(txt(e.txtSTSV), "25.5");
    EXPECT_EQ(txt(e.lblTMU[0]), "h");
}

// A long input whose stored text rounds past the register's range is refused:
// the check is made on what is stored and sent.
TEST_F(EditorTest, LongInputIsCheckedAsStored) {
    frmZQ540_PTN& e = ed();
    e.LoadPatternToForm();
    type(e.txtSTSV, "3276.7499999999999999");
    EXPECT_EQ(m.PatternTable.text(1, kPtnRowSTSV), "");
    ASSERT_FALSE(dialogs.messages().empty());
    type(e.txtWZ, "3276.7499999999999999");
    EXPECT_EQ(m.PatternTable.text(1, kPtnRowWZ), "");
    type(e.txtSTSV, "3276.7");
    EXPECT_EQ(m.PatternTable.text(1, kPtnRowSTSV), "32767");
}

// Save and Save As while an upload stalls (the meter stopped answering)
// would replace a good file by a half-filled store: both are refused.
TEST_F(EditorTest, SaveIsRefusedWhileAnUploadStalls) {
    namespace fs = std::filesystem;
    const fs::path dir = tempDir("zq_ptnstall");
    meterOnline();
    frmZQ540_PTN& e = ed();
    fillPattern2();
    const QString file = QString::fromStdString((dir / "good.ZQP").string());
    dialogs.answerSaveFile(file);
    e.btnSaveAs_Click();
    const auto readAll = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string zqp = readAll(dir / "good.ZQP"), zqs = readAll(dir / "good.ZQS");
    ASSERT_FALSE(zqs.empty());

    stallUpload(e);
    const QString bar = e.Fillmeter1->Text();
    clock.advance(5000);
    EXPECT_EQ(e.Fillmeter1->Text(), bar) << "the upload stalls";

    e.btnSave->click();
    EXPECT_EQ(txt(e.lblMsg), frmZQ540_PTN::kMsgUploadPendingSave);
    e.btnSaveAs->click();
    EXPECT_EQ(txt(e.lblMsg), frmZQ540_PTN::kMsgUploadPendingSaveAs);
    EXPECT_EQ(dialogs.calls(ScriptedDialogs::Kind::SaveFile).size(), 1u) << "no chooser for the refused Save As";
    EXPECT_EQ(readAll(dir / "good.ZQP"), zqp);
    EXPECT_EQ(readAll(dir / "good.ZQS"), zqs);
    EXPECT_EQ(txt(e.lblFName), file.toStdString());

    // The stalled upload was given up; once an upload has completed, Save
    // goes through.
    sim.clearFaults(1);
    e.btnUpload->click();
    for (int t = 0; t < 600000 && e.uploadPending(); t += 50) clock.advance(50);
    ASSERT_FALSE(e.uploadPending());
    e.btnSave->click();
    EXPECT_NE(readAll(dir / "good.ZQP"), zqp);
}

// Open and New while an upload stalls would replace the store the upload is
// still filling: its further steps would take their segment counts from the
// new store and mix the meter's patterns into it. Both are refused while the
// upload is still trying; once it has been given up they are taken; and once
// the meter answers again an upload completes with the meter's patterns.
TEST_F(EditorTest, OpenAndNewAreRefusedWhileAnUploadStalls) {
    namespace fs = std::filesystem;
    const fs::path dir = tempDir("zq_ptnstallopen");
    meterOnline();
    frmZQ540_PTN& e = ed();
    // A pair of other patterns: pattern 1 with 5 segments.
    m.PatternTable.setText(1, kPtnRowSegCount, "5");
    for (int s = 1; s <= 5; ++s) m.SegmentTable.setText(1, SegmentStoreRow(s, 4), "777");
    const QString file = QString::fromStdString((dir / "other.ZQP").string());
    dialogs.answerSaveFile(file);
    e.btnSaveAs_Click();
    ASSERT_TRUE(fs::exists(dir / "other.ZQS"));

    stallUpload(e, 600);  // one reply missed: the upload is still trying
    const auto stalled = storeCells();

    struct Refused {
        const char* name;
        std::function<void()> press;
        const char* message;
    };
    const Refused refused[] = {
        {"Open", [&] { dialogs.answerOpenFile(file); e.btnOpen->click(); }, "Upload not complete: Open refused."},
        {"New", [&] { e.btnNew->click(); }, "Upload not complete: New refused."},
    };
    for (const Refused& r : refused) {
        e.lblMsg->clear();
        r.press();
        EXPECT_EQ(txt(e.lblMsg), r.message) << r.name;
        EXPECT_EQ(storeCells(), stalled) << r.name << " changed the store";
        EXPECT_EQ(txt(e.lblFName), file.toStdString()) << r.name;
    }
    EXPECT_EQ(dialogs.calls(ScriptedDialogs::Kind::OpenFile).size(), 0u) << "no chooser for the refused Open";
    dialogs.clear();  // the answer the refused Open did not take

    // The upload is given up: nothing fills the store any more. Save stays
    // refused (the store is half filled), Open and New are taken.
    clock.advance(5000);
    ASSERT_TRUE(txt(e.lblMsg).rfind("Upload stopped at", 0) == 0) << txt(e.lblMsg);
    e.btnSave->click();
    EXPECT_EQ(txt(e.lblMsg), frmZQ540_PTN::kMsgUploadPendingSave);
    dialogs.answerOpenFile(file);
    e.btnOpen->click();
    EXPECT_EQ(txt(e.lblMsg), "");
    EXPECT_FALSE(e.uploadPending());
    EXPECT_EQ(m.PatternTable.text(1, kPtnRowSegCount), "5");
    EXPECT_EQ(m.SegmentTable.text(1, SegmentStoreRow(5, 4)), "777");
    e.btnNew->click();
    EXPECT_EQ(m.PatternTable.text(1, kPtnRowSegCount), "");
    EXPECT_EQ(txt(e.lblFName), "");

    // The meter answers again: the stalled upload was given up, a new one
    // completes with the meter's patterns.
    sim.clearFaults(1);
    e.btnUpload->click();
    for (int t = 0; t < 600000 && e.uploadPending(); t += 50) clock.advance(50);
    ASSERT_FALSE(e.uploadPending());
    EXPECT_EQ(txt(e.lblMsg), frmZQ540_PTN::kMsgReceiveComplete);
    expectStoreAsMeter();
    EXPECT_EQ(txt(e.lblMaxSEG), "3");
}


// Open and New taken after an upload or a download was given up replace the
// store the stopped transfer's percentage describes: the bar starts again at
// "0%", as a transfer's start sets it. An Open whose chooser is cancelled
// leaves no trace, and one whose pair fails to load leaves the store, and so
// the stopped transfer's bar, as they were.
TEST_F(EditorTest, OpenAndNewAfterAStoppedTransferStartTheBarAgainAtZero) {
    namespace fs = std::filesystem;
    const fs::path dir = tempDir("zq_ptnstoppedbar");
    meterOnline();
    // Empty patterns on the meter: 30 steps, so the first steps show on the bar.
    for (int p = 1; p <= 30; ++p) ASSERT_TRUE(sim.setPattern(1, p, SimPattern{}));
    frmZQ540_PTN& e = ed();
    m.PatternTable.setText(1, kPtnRowSegCount, "2");
    const QString file = QString::fromStdString((dir / "pair.ZQP").string());
    dialogs.answerSaveFile(file);
    e.btnSaveAs_Click();
    ASSERT_TRUE(fs::exists(dir / "pair.ZQS"));
    const QString missing = QString::fromStdString((dir / "missing.ZQP").string());

    struct Case {
        const char* name;
        std::function<void()> press;
        bool resets;
        const char* message;  // lblMsg afterwards; nullptr: as the stop left it
    };
    const Case cases[] = {
        {"New", [&] { e.btnNew->click(); }, true, ""},
        {"Open", [&] { dialogs.answerOpenFile(file); e.btnOpen->click(); }, true, ""},
        {"Open cancelled", [&] { dialogs.answerOpenFile(std::nullopt); e.btnOpen->click(); }, false, nullptr},
        {"Open of a missing pair", [&] { dialogs.answerOpenFile(missing); e.btnOpen->click(); }, false,
         frmZQ540_PTN::kMsgFileOpenFail},
    };
    for (const bool upload : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(upload ? "upload, " : "download, ") + c.name);
            sim.clearFaults(1);
            clock.advance(2000);
            if (upload) {
                stallUpload(e);  // given up
            } else {
                if (e.uploadPending()) e.btnNew->click();  // a stopped upload's store refuses Download
                e.btnDownload->click();
                m.gXferDone = 0;
                for (int t = 0; t < 20000 && m.gXferDone < 2; t += 50) clock.advance(50);
                ASSERT_GE(m.gXferDone, 2);
                sim.setFault(1, SimFault::Silent);
                clock.advance(5000);  // given up
            }
            const std::string stopMsg = txt(e.lblMsg);
            ASSERT_EQ(stopMsg.rfind(upload ? "Upload stopped at" : "Download stopped at", 0), 0u) << stopMsg;
            const int stoppedAt = e.Fillmeter1->Value();
            const QString stoppedText = e.Fillmeter1->Text();
            ASSERT_GT(stoppedAt, 0);
            ASSERT_EQ(e.Fillmeter1->DrawnText(), stoppedText);
            ASSERT_NE(stoppedText, QStringLiteral("0%"));
            const auto store = storeCells();

            c.press();
            EXPECT_EQ(dialogs.pending(), 0u);
            EXPECT_EQ(txt(e.lblMsg), c.message ? std::string(c.message) : stopMsg);
            if (c.resets) {
                EXPECT_EQ(e.Fillmeter1->Value(), 0);
                EXPECT_EQ(e.Fillmeter1->Text(), QStringLiteral("0%"));
                EXPECT_EQ(e.Fillmeter1->DrawnText(), QStringLiteral("0%"));
                EXPECT_FALSE(e.uploadPending());
            } else {
                EXPECT_EQ(e.Fillmeter1->Value(), stoppedAt);
                EXPECT_EQ(e.Fillmeter1->Text(), stoppedText);
                EXPECT_EQ(e.Fillmeter1->DrawnText(), stoppedText);
                EXPECT_EQ(storeCells(), store);
                // An upload's half-filled store is still the stopped upload's.
                EXPECT_EQ(e.uploadPending(), upload);
            }
        }
    }
}

// Every way the editor changes the store, tried while an upload reads pattern
// 2 (the meter answering, and the meter having missed a reply). The copy and
// delete dialog and the segment grid's dialog and delete work from what the
// editor shows, which the upload is replacing: they are refused. Typing is
// taken, and the upload then overwrites it in every pattern it has not passed.
// Either way the upload ends with the meter's patterns, and a download leaves
// the meter as it was.
TEST_F(EditorTest, StoreChangedDuringAnUploadEndsAsTheMeterHoldsIt) {
    meterOnline();
    frmZQ540_PTN& e = ed();
    // Pattern 1: 2 segments, 2: 4, 3: 3; pattern 20 empty, as are the others.
    auto meterPatterns = [&] {
        const int counts[] = {2, 4, 3};
        for (int p = 1; p <= 30; ++p) {
            SimPattern sp;
            sp.segCount = p <= 3 ? counts[p - 1] : 0;
            for (int k = 0; k < 10; ++k) sp.header[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(p * 10 + k);
            sp.header[2] = 1;  // REPEAT
            for (int s = 0; s < sp.segCount; ++s)
                for (int k = 1; k < 20; ++k)
                    sp.segments[static_cast<std::size_t>(s)][static_cast<std::size_t>(k)] =
                        static_cast<std::int16_t>(p * 100 + s * 20 + k);
            ASSERT_TRUE(sim.setPattern(1, p, sp));
        }
    };
    int copyDeleteShown = 0;
    forms.setCopyDeleteOpener([&](frmZQ540_PTN& editor) {
        ++copyDeleteShown;
        CellTable pb("pb", 1, 12), sb("sb", 1, 2079);
        CopyPattern(m.PatternTable, m.SegmentTable, pb, sb, 1, 20);
        editor.tmrRefresh2().setEnabled(true);
    });

    struct Path {
        const char* name;
        std::function<void()> act;
        const char* refusal;  // null: taken
    };
    const Path paths[] = {
        {"Pattern Management (copy 1 to 20, delete)", [&] { e.btnPTN_M->click(); },
         frmZQ540_PTN::kMsgUploadPendingPTN_M},
        {"segment grid click (segment dialog)", [&] { e.sprdSEG_Click(2, 1); }, frmZQ540_PTN::kMsgUploadPendingSegment},
        {"segment grid: new segment", [&] { e.sprdSEG_Click(3, 1); }, frmZQ540_PTN::kMsgUploadPendingSegment},
        {"segment grid right click (delete)", [&] { e.sprdSEG_RightClick(1, 1, 5, 5); },
         frmZQ540_PTN::kMsgUploadPendingSegDelete},
        {"typing into pattern 20",
         [&] {
             type(e.txtPTN, "20");
             type(e.txtWZ, "9.9");
             type(e.txtREPEAT, "7");
             choose(e.cmbENDMD, "LINK");
         },
         nullptr},
        {"typing into pattern 2, being read",
         [&] {
             type(e.txtPTN, "2");
             type(e.txtENDTM[0], "3");
             type(e.txtLINKPT, "12");
         },
         nullptr},
    };
    for (const bool stalled : {false, true}) {
        for (const Path& path : paths) {
            SCOPED_TRACE(std::string(path.name) + (stalled ? ", meter stalled" : ", meter answering"));
            meterPatterns();
            // Pattern 1 shown with its two segments, as a first upload leaves it.
            type(e.txtPTN, "1");
            e.btnUpload->click();
            for (int t = 0; t < 600000 && e.uploadPending(); t += 50) clock.advance(50);
            ASSERT_EQ(txt(e.lblMaxSEG), "2");
            opened.clear();
            copyDeleteShown = 0;

            e.btnUpload->click();
            for (int t = 0; t < 600000 && !(m.gXferPattern == 2 && m.gXferSegment == 2); t += 10) clock.advance(10);
            ASSERT_EQ(m.gXferPattern, 2);
            if (stalled) {
                sim.setFault(1, SimFault::Silent);
                const int done = m.gXferDone;
                clock.advance(700);  // one reply missed
                ASSERT_EQ(m.gXferDone, done);
            }
            const auto before = storeCells();
            path.act();
            if (path.refusal) {
                EXPECT_EQ(txt(e.lblMsg), path.refusal);
                EXPECT_EQ(storeCells(), before) << "a refused path changes nothing";
            } else {
                EXPECT_EQ(txt(e.lblMsg), frmZQ540_PTN::kMsgReceiving);
                EXPECT_NE(storeCells(), before) << "typing is taken";
            }
            EXPECT_TRUE(opened.empty());
            EXPECT_EQ(copyDeleteShown, 0);
            EXPECT_FALSE(e.mEdit->isVisible());

            sim.clearFaults(1);
            for (int t = 0; t < 600000 && e.uploadPending(); t += 50) clock.advance(50);
            ASSERT_FALSE(e.uploadPending());
            EXPECT_EQ(txt(e.lblMsg), frmZQ540_PTN::kMsgReceiveComplete);
            expectStoreAsMeter();
            EXPECT_EQ(txt(e.lblMaxSEG), std::to_string(sim.pattern(1, e.PatternShown()).segCount));

            std::vector<SimPattern> held;
            for (int p = 1; p <= 30; ++p) held.push_back(sim.pattern(1, p));
            e.btnDownload->click();
            for (int t = 0; t < 600000 && txt(e.lblMsg) != frmZQ540_PTN::kMsgSendComplete; t += 50)
                clock.advance(50);
            ASSERT_EQ(txt(e.lblMsg), frmZQ540_PTN::kMsgSendComplete);
            for (int p = 1; p <= 30; ++p) {
                const SimPattern now = sim.pattern(1, p);
                const SimPattern& was = held[static_cast<std::size_t>(p - 1)];
                EXPECT_EQ(now.segCount, was.segCount) << "pattern " << p;
                EXPECT_EQ(now.header, was.header) << "pattern " << p;
                EXPECT_EQ(now.segments, was.segments) << "pattern " << p;
            }
        }
    }
}

// An action taken after the engine reported the end of an upload but before
// the 50 ms poll saw it is not refused (a refusal text would hide the end
// from the poll for good): the uploaded pattern is shown and the action runs.
TEST_F(EditorTest, AnActionRightAfterTheUploadEndedIsTaken) {
    meterOnline();
    frmZQ540_PTN& e = ed();
    int copyDeleteShown = 0;
    forms.setCopyDeleteOpener([&](frmZQ540_PTN&) { ++copyDeleteShown; });
    struct Action {
        const char* name;
        std::function<void()> press;
        std::function<bool()> taken;
    };
    const Action actions[] = {
        {"New", [&] { e.btnNew->click(); }, [&] { return txt(e.lblMsg).empty() && txt(e.lblMaxSEG).empty(); }},
        {"Download", [&] { e.btnDownload->click(); }, [&] { return m.gReqCode == ReqPtnDnPrepare; }},
        {"Pattern Management", [&] { e.btnPTN_M->click(); }, [&] { return copyDeleteShown == 1; }},
        {"segment grid click", [&] { e.sprdSEG_Click(1, 1); }, [&] { return opened == std::vector<int>{1}; }},
    };
    for (const Action& a : actions) {
        SCOPED_TRACE(a.name);
        for (int t = 0; t < 600000 && m.gRunCode != ReqMonitorPoll; t += 50) clock.advance(50);
        opened.clear();
        copyDeleteShown = 0;
        e.btnUpload->click();
        for (int t = 0; t < 600000 && m.gRunCode != ReqPtnUpReadSegment; t += 10) clock.advance(10);
        for (int t = 0; t < 600000 && txt(e.lblMsg) != frmZQ540_PTN::kMsgReceiveComplete; t += 1) clock.advance(1);
        ASSERT_TRUE(e.uploadPending()) << "the poll has not seen the end yet";
        a.press();
        EXPECT_FALSE(e.uploadPending());
        EXPECT_TRUE(a.taken());
        if (std::string(a.name) != "New") {
            EXPECT_EQ(txt(e.lblMaxSEG), "3") << "the uploaded pattern is shown";
        }
    }
}

// Whatever way the store was filled, Save, New and Open give it back
// unchanged, whichever meter is selected when the pair is opened.
TEST_F(EditorTest, WhatTheEditorSavesOpensAgain) {
    namespace fs = std::filesystem;
    const fs::path dir = tempDir("zq_ptnround");
    meterOnline();

    // The meter reports option code `opt`: the editor is closed, the scan its
    // closing queues reads the code, and the editor opens again with it.
    const auto reopenWith = [&](const char* opt) {
        sim.setWhoOption(1, opt);
        forms.ShowPTN([](QDialog& d) {
            static_cast<frmZQ540_PTN&>(d).btnClose_Click();
            return 0;
        });
        clock.advance(3000);
        ASSERT_TRUE(polling());
        ASSERT_EQ(m.gMeterOpt[0], std::atoi(opt));
        ed();
    };
    // Pattern 2 of the meter is `p`; Upload reads all 30.
    const auto upload = [&](const SimPattern& p) {
        ASSERT_TRUE(sim.setPattern(1, 2, p));
        type(ed().txtPTN, "2");
        ed().btnUpload->click();
        for (int t = 0; t < 600000 && ed().uploadPending(); t += 50) clock.advance(50);
        ASSERT_FALSE(ed().uploadPending());
        ASSERT_EQ(txt(ed().lblMsg), frmZQ540_PTN::kMsgReceiveComplete);
    };
    const auto meterPattern = [](int segCount, std::initializer_list<std::pair<int, int>> regs) {
        SimPattern p;
        p.header[2] = 1;  // REPEAT
        p.header[9] = 1;  // LINK.PT
        p.segCount = segCount;
        for (int s = 0; s < segCount; ++s) {
            p.segments[static_cast<std::size_t>(s)][3] = static_cast<std::int16_t>(100 * (s + 1));  // SV
            p.segments[static_cast<std::size_t>(s)][4] = 30;                                        // TM
        }
        for (auto [reg, value] : regs) {  // 800..809, or 1000 * segment + 820..839
            if (reg < 1000)
                p.header[static_cast<std::size_t>(reg - 800)] = static_cast<std::int16_t>(value);
            else
                p.segments[static_cast<std::size_t>(reg / 1000 - 1)][static_cast<std::size_t>(reg % 1000 - 820)] =
                    static_cast<std::int16_t>(value);
        }
        return p;
    };
    struct Way {
        const char* name;
        std::function<void()> fill;
        const char* openWith;  // option code of the meter at the Open; null: the same
    };
    const Way ways[] = {
        {"upload of END.SEG 3 above 2 segments", [&] { upload(meterPattern(2, {{806, 3}})); }, nullptr},
        {"segment delete under END.SEG",
         [&] {
             type(ed().txtPTN, "3");
             for (int s = 1; s <= 3; ++s)
                 for (int k = 2; k <= 20; ++k) m.SegmentTable.setText(3, SegmentStoreRow(s, k), std::to_string(s + k));
             m.PatternTable.setText(3, kPtnRowSegCount, "3");
             ed().LoadPatternToForm();
             type(ed().txtENDSEG, "3");
             ed().sprdSEG_RightClick(3, 1, 10, 10);
             ed().mEdit->hide();
             dialogs.answerConfirm(true);
             ed().mEditDel->trigger();
             ASSERT_EQ(m.PatternTable.text(3, kPtnRowSegCount), "2");
             ASSERT_EQ(m.PatternTable.text(3, kPtnRowENDSEG), "3");
         },
         nullptr},
        {"times past 99:59",
         [&] { upload(meterPattern(1, {{801, 9999}, {808, 6000}, {1824, 32767}, {1826, 6000}, {1827, 7000}})); },
         nullptr},
        {"OFF times", [&] { upload(meterPattern(2, {{1824, -1}, {2827, -1}, {2833, -5}})); }, nullptr},
        {"TS.MD of the two-entry list, opened with option 0",
         [&] {
             reopenWith("09");
             type(ed().txtPTN, "4");
             choose(ed().cmbTSMD, "TIME");
             ASSERT_EQ(m.PatternTable.text(4, kPtnRowTSMD), "1");
         },
         "00"},
        {"TS.MD of the eleven-entry list, opened with option 9",
         [&] {
             reopenWith("00");
             type(ed().txtPTN, "5");
             choose(ed().cmbTSMD, "TIME5");
             ASSERT_EQ(m.PatternTable.text(5, kPtnRowTSMD), "10");
         },
         "09"},
    };
    int n = 0;
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        way.fill();
        if (testing::Test::HasFatalFailure()) return;
        const auto filled = storeCells();
        const QString file = QString::fromStdString((dir / ("way" + std::to_string(++n) + ".ZQP")).string());
        dialogs.answerSaveFile(file);
        ed().btnSaveAs_Click();
        ASSERT_TRUE(fs::exists(dir / ("way" + std::to_string(n) + ".ZQS")));
        if (way.openWith) reopenWith(way.openWith);
        ed().btnNew->click();
        ASSERT_NE(storeCells(), filled);
        dialogs.answerOpenFile(file);
        ed().btnOpen->click();
        EXPECT_NE(txt(ed().lblMsg), frmZQ540_PTN::kMsgFileOpenFail);
        EXPECT_EQ(txt(ed().lblFName), file.toStdString());
        EXPECT_TRUE(storeCells() == filled) << "the store opened differs from the one saved";
    }
}

// Upload pressed while the line scan still asks meters that do not answer:
// the request waits for the scan's end instead of being overwritten by it, and
// the scan still runs to its last meter.
TEST_F(EditorTest, UploadPressedWhileTheScanRunsStartsWhenItEnds) {
    m.BuildMeterList({1, 2, 3});
    sim.addMeter(1);  // 2 and 3 never answer
    eng.PortToggle();
    ASSERT_TRUE(port.isOpen());
    for (int t = 0; t < 5000 && m.gSelAddr == 0; t += 10) clock.advance(10);
    ASSERT_EQ(m.gSelAddr, 1);
    ASSERT_FALSE(eng.online()) << "the scan still runs";
    frmZQ540_PTN& e = ed();
    e.btnUpload->click();
    EXPECT_EQ(txt(e.lblMsg), frmZQ540_PTN::kMsgReceiving);
    for (int t = 0; t < 600000 && e.tmrRefresh().enabled(); t += 50) clock.advance(50);
    EXPECT_EQ(txt(e.lblMsg), frmZQ540_PTN::kMsgReceiveComplete);
    EXPECT_TRUE(eng.online());
    EXPECT_TRUE(m.gMeterConn[0]);
    EXPECT_FALSE(m.gMeterConn[1]);
    EXPECT_FALSE(m.gMeterConn[2]) << "the scan reached its last meter";
    // The meter's demo program came up: three segments in pattern 1.
    EXPECT_EQ(m.PatternTable.text(1, kPtnRowSegCount), "3");
    EXPECT_EQ(txt(e.lblMaxSEG), "3");
    EXPECT_FALSE(e.uploadPending());
    // Download is no longer refused.
    e.btnDownload->click();
    EXPECT_EQ(m.gReqCode, ReqPtnDnPrepare);
}

// Through the engine against the simulator: a pattern with three segments
// edited in the editor goes to the meter, comes back by an upload, and shows
// the same.
TEST_F(EditorTest, DownloadAndUploadAgainstTheSimulator) {
    sim.addMeter(1);
    portOpen = false;
    eng.PortToggle();
    ASSERT_TRUE(port.isOpen());
    for (int t = 0; t < 20000 && !(eng.online() && m.gRunCode == ReqMonitorPoll); t += 50) clock.advance(50);
    ASSERT_TRUE(eng.online());
    clock.advance(2000);  // the monitor row holds DP-P 1 and the time units
    portOpen = true;
    frmZQ540_PTN& e = ed();
    type(e.txtPTN, "4");
    EXPECT_EQ(txt(e.lblTMU[1]), "s");
    type(e.txtWZ, "1.5");
    type(e.txtWTM[0], "2");
    type(e.txtWTM[1], "5");
    type(e.txtREPEAT, "2");
    choose(e.cmbTSMD, "TIME1");
    type(e.txtSTSV, "-12.35");
    choose(e.cmbSTMD, "SSV");
    choose(e.cmbENDMD, "HOLD");
    type(e.txtLINKPT, "9");
    // Three segments, as the segment dialog writes them.
    const int sv[] = {1000, 1000, 300}, tm[] = {60, -1, 90}, alm[] = {0, 5, 3};
    for (int s = 1; s <= 3; ++s) {
        for (int k = 2; k <= 20; ++k) m.SegmentTable.setText(4, SegmentStoreRow(s, k), std::to_string(s * 10 + k));
        m.SegmentTable.setText(4, SegmentStoreRow(s, 3), std::to_string(alm[s - 1]));
        m.SegmentTable.setText(4, SegmentStoreRow(s, 4), std::to_string(sv[s - 1]));
        m.SegmentTable.setText(4, SegmentStoreRow(s, 5), std::to_string(tm[s - 1]));
    }
    m.PatternTable.setText(4, kPtnRowSegCount, "3");
    e.tmrRefresh2().setEnabled(true);
    clock.advance(100);
    type(e.txtENDSEG, "3");
    std::vector<std::string> shown;
    for (int s = 1; s <= 3; ++s)
        for (int r = 1; r <= 19; ++r) shown.push_back(e.SegmentDisplayTable.text(s, r));
    const std::vector<std::string> fields{txt(e.txtWZ),    txt(e.txtWTM[0]), txt(e.txtWTM[1]),  txt(e.txtREPEAT),
                                          txt(e.cmbTSMD),  txt(e.txtSTSV),   txt(e.cmbSTMD),    txt(e.txtENDSEG),
                                          txt(e.cmbENDMD), txt(e.txtENDTM[0]), txt(e.txtLINKPT)};
    EXPECT_EQ(txt(e.txtSTSV), "-12.4");  // -123.5 stored, sent as -124 (half to even)

    e.btnDownload->click();
    for (int t = 0; t < 600000 && txt(e.lblMsg) != frmZQ540_PTN::kMsgSendComplete; t += 50) clock.advance(50);
    ASSERT_EQ(txt(e.lblMsg), frmZQ540_PTN::kMsgSendComplete);
    EXPECT_EQ(e.Fillmeter1->Value(), 100);
    const SimPattern p4 = sim.pattern(1, 4);
    EXPECT_EQ(p4.segCount, 3);
    const int header[] = {15, 125, 2, 6, -124, 0, 3, 1, 0, 9};
    for (int k = 0; k < 10; ++k) EXPECT_EQ(p4.header[static_cast<std::size_t>(k)], header[k]) << "register " << 800 + k;
    for (int s = 1; s <= 3; ++s)
        for (int k = 2; k <= 20; ++k)
            EXPECT_EQ(p4.segments[static_cast<std::size_t>(s - 1)][static_cast<std::size_t>(k - 1)],
                      CellToRegValue(m.SegmentTable.text(4, SegmentStoreRow(s, k))))
                << "segment " << s << " register " << 819 + k;
    EXPECT_EQ(sim.pattern(1, 1).segCount, 0);  // pattern 1 was sent empty
    EXPECT_EQ(sim.pattern(1, 4).header[2], 2);

    // Upload into an emptied store: the editor shows what it showed before.
    e.btnNew->click();
    type(e.txtPTN, "4");
    e.btnUpload->click();
    for (int t = 0; t < 600000 && e.tmrRefresh().enabled(); t += 50) clock.advance(50);
    ASSERT_EQ(txt(e.lblMsg), frmZQ540_PTN::kMsgReceiveComplete);
    EXPECT_EQ(m.PatternTable.text(4, kPtnRowSegCount), "3");
    EXPECT_EQ(m.PatternTable.text(4, kPtnRowSTSV), "-124");
    const std::vector<std::string> fieldsAfter{txt(e.txtWZ),    txt(e.txtWTM[0]), txt(e.txtWTM[1]),  txt(e.txtREPEAT),
                                               txt(e.cmbTSMD),  txt(e.txtSTSV),   txt(e.cmbSTMD),    txt(e.txtENDSEG),
                                               txt(e.cmbENDMD), txt(e.txtENDTM[0]), txt(e.txtLINKPT)};
    EXPECT_EQ(fieldsAfter, fields);
    std::vector<std::string> shownAfter;
    for (int s = 1; s <= 3; ++s)
        for (int r = 1; r <= 19; ++r) shownAfter.push_back(e.SegmentDisplayTable.text(s, r));
    EXPECT_EQ(shownAfter, shown);
}

}  // namespace

namespace {

// What the editor shows of the pattern in its box: labels, boxes, list texts,
// the first four grid columns and the graph's points (a hidden point as "-").
struct Shown {
    std::vector<std::string> texts;
    std::vector<std::string> grid;  // column-major, 4 x 19
    std::vector<std::string> points;
    bool operator==(const Shown&) const = default;
};
void PrintTo(const Shown& v, std::ostream* os) {
    const auto list = [&](const char* name, const std::vector<std::string>& xs) {
        *os << name << " [";
        for (const std::string& x : xs) *os << '"' << x << "\" ";
        *os << "] ";
    };
    list("texts", v.texts);
    list("grid", v.grid);
    list("points", v.points);
}
Shown shownOf(frmZQ540_PTN& e) {
    Shown v;
    v.texts = {txt(e.lblMaxSEG), txt(e.txtWZ),      txt(e.txtWTM[0]),   txt(e.txtWTM[1]), txt(e.txtREPEAT),
               txt(e.cmbTSMD),   txt(e.txtSTSV),    txt(e.cmbSTMD),     txt(e.txtENDSEG), txt(e.cmbENDMD),
               txt(e.txtENDTM[0]), txt(e.txtENDTM[1]), txt(e.txtLINKPT)};
    for (int c = 1; c <= 4; ++c)
        for (int r = 1; r <= 19; ++r) v.grid.push_back(e.SegmentDisplayTable.text(c, r));
    for (int i = 0; i < e.Chart1->pointCount(); ++i) {
        const double y = e.Chart1->value(0, i);
        v.points.push_back(isHiddenValue(y) ? std::string("-")
                                            : std::to_string(e.Chart1->xValue(0, i)) + "," + std::to_string(y));
    }
    return v;
}

}  // namespace

// An upload that stops shows the pattern in the box again from the store,
// without its number typed again: what the upload read shows as a complete
// upload shows it, what it did not read shows empty (boxes, list texts, grid
// cells, graph points), never 0 or a list's first text. A complete upload
// shows its values without the number typed again too.
TEST_F(EditorTest, StoppedUploadShowsOnlyWhatWasRead) {
    meterOnline();
    // Pattern 1: 2 segments, pattern 2: 3, all others none. Every value is
    // non-zero and not a list's first code, so that no unread 0 passes.
    for (int p = 1; p <= 30; ++p) {
        SimPattern sp;
        sp.segCount = p == 1 ? 2 : p == 2 ? 3 : 0;
        const std::int16_t header[11] = {15, 90, 3, 7, static_cast<std::int16_t>(200 + p), 0, 2, 1, 65, 4, 9};
        for (int k = 0; k < 11; ++k) sp.header[static_cast<std::size_t>(k)] = header[k];
        for (int s = 0; s < sp.segCount; ++s)
            for (int k = 0; k < 21; ++k)
                sp.segments[static_cast<std::size_t>(s)][static_cast<std::size_t>(k)] =
                    static_cast<std::int16_t>(k == 4 ? 30 + s : p * 100 + s * 20 + k + 1);
        ASSERT_TRUE(sim.setPattern(1, p, sp));
    }
    frmZQ540_PTN& e = ed();
    const auto runUpload = [&](int steps) {  // -1: to its end
        e.btnUpload->click();
        if (steps == 0) {
            sim.setFault(1, SimFault::Silent);
        } else {
            m.gXferDone = 0;
            for (int t = 0; t < 120000 && (steps < 0 ? e.uploadPending() : m.gXferDone < steps); t += 50)
                clock.advance(50);
            if (steps > 0) {
                ASSERT_EQ(m.gXferDone, steps);
                sim.setFault(1, SimFault::Silent);
            }
        }
        clock.advance(6000);
        sim.clearFaults(1);
    };

    // The complete upload, pattern 2 in the box: shown at the end as typing
    // its number shows it.
    type(e.txtPTN, "2");
    const Shown before = shownOf(e);
    runUpload(-1);
    ASSERT_EQ(txt(e.lblMsg), frmZQ540_PTN::kMsgReceiveComplete);
    std::map<int, Shown> read;  // patterns 1..3 as the complete upload shows them
    read[2] = shownOf(e);
    EXPECT_NE(read[2], before);
    EXPECT_EQ(read[2].texts[0], "3");
    for (int p : {1, 3, 2}) {
        type(e.txtPTN, QString::number(p));
        clock.advance(50);
        read[p] = shownOf(e);
    }
    EXPECT_EQ(read[2], shownOf(e)) << "typing the number again shows the same";
    for (const std::string& t : read[1].texts) EXPECT_FALSE(t.empty());
    EXPECT_EQ(read[1].points.size(), 3u);
    for (const std::string& pt : read[1].points) EXPECT_NE(pt, "-");

    // Steps of the upload: header 1, its 2 segments, header 2, its 3
    // segments, header 3, ... The meter stops answering after `steps`.
    struct Case {
        int steps;
        int shown;  // the pattern in the box while the upload runs
    };
    const Case cases[] = {{0, 2}, {4, 2}, {5, 2}, {5, 1}, {5, 3}, {2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("stopped after " + std::to_string(c.steps) + " steps, pattern " + std::to_string(c.shown));
        // The screen shows the meter's pattern of a complete upload first.
        runUpload(-1);
        ASSERT_EQ(txt(e.lblMsg), frmZQ540_PTN::kMsgReceiveComplete);
        type(e.txtPTN, QString::number(c.shown));
        clock.advance(50);
        ASSERT_EQ(shownOf(e), read[c.shown]);
        runUpload(c.steps);
        ASSERT_EQ(txt(e.lblMsg).rfind("Upload stopped at", 0), 0u) << txt(e.lblMsg);
        const std::string stopped = txt(e.lblMsg);
        // What a pattern shows: each part as read, or empty.
        const auto expected = [&](int p) {
            const int headerStep = p == 1 ? 1 : p == 2 ? 4 : 7 + (p - 2);
            const int firstSegStep = p == 1 ? 2 : 5;
            const int segCount = p == 1 ? 2 : p == 2 ? 3 : 0;
            const bool countRead = c.steps > 0;
            const bool headerRead = c.steps >= headerStep;
            const int segsRead = std::clamp(c.steps - firstSegStep + 1, 0, segCount);
            const Shown& r = read[p];
            Shown x;
            x.texts = r.texts;
            if (!countRead) x.texts[0] = "";
            for (std::size_t i = 1; i < x.texts.size(); ++i)
                if (!headerRead) x.texts[i] = "";
            x.grid = r.grid;
            for (int s = segsRead + 1; s <= 4; ++s)
                for (int row = 1; row <= 19; ++row) x.grid[static_cast<std::size_t>((s - 1) * 19 + row - 1)] = "";
            if (!countRead) {
                x.points = {"-"};  // no segments known: the one point of an empty pattern
            } else {
                x.points = r.points;
                if (!headerRead && !x.points.empty()) x.points[0] = "-";
                for (int s = segsRead + 1; s < static_cast<int>(x.points.size()); ++s)
                    x.points[static_cast<std::size_t>(s)] = "-";
            }
            return x;
        };
        // Shown again at the stop, the number not typed again.
        clock.advance(50);
        EXPECT_EQ(shownOf(e), expected(c.shown));
        EXPECT_EQ(txt(e.lblMsg), stopped);
        for (int p : {1, 2, 3}) {
            type(e.txtPTN, QString::number(p));
            clock.advance(50);
            EXPECT_EQ(shownOf(e), expected(p)) << "pattern " << p;
        }
        // Still refused: nothing unread leaves the editor.
        e.btnDownload->click();
        EXPECT_EQ(txt(e.lblMsg), frmZQ540_PTN::kMsgUploadPending);
        // A pattern typed into shows what was typed, the rest stays empty.
        if (c.steps == 0) {
            type(e.txtPTN, "3");
            type(e.txtWZ, "2.5");
            EXPECT_EQ(txt(e.txtWZ), "2.5");
            EXPECT_EQ(txt(e.txtSTSV), "");
            EXPECT_EQ(txt(e.cmbENDMD), "");
        }
    }
    // New: the new-pattern state shows its defaults again.
    e.btnNew->click();
    type(e.txtPTN, "2");
    EXPECT_EQ(txt(e.txtWZ), "0.0");
    EXPECT_EQ(txt(e.cmbSTMD), "SSV");
    EXPECT_EQ(txt(e.txtREPEAT), "1");
}

// A stored code that has no item of its list shows no item, not the choice
// of the pattern shown before.
TEST_F(EditorTest, ACodeWithNoItemShowsNoItem) {
    m.gMeterOpt[0] = 9;  // TS.MD "ON/OFF", "TIME"
    frmZQ540_PTN& e = ed();
    m.PatternTable.setText(2, kPtnRowTSMD, "1");
    m.PatternTable.setText(3, kPtnRowTSMD, "7");
    m.PatternTable.setText(3, kPtnRowSTMD, "5");
    type(e.txtPTN, "2");
    EXPECT_EQ(txt(e.cmbTSMD), "TIME");
    EXPECT_EQ(txt(e.cmbSTMD), "SSV");  // the new-pattern state's 0
    type(e.txtPTN, "3");
    EXPECT_EQ(txt(e.cmbTSMD), "");
    EXPECT_EQ(txt(e.cmbSTMD), "");
    EXPECT_EQ(m.PatternTable.text(3, kPtnRowTSMD), "7");  // kept, and sent as read
}

// An editor created hidden (here by the copy and delete dialog's reload) and
// shown later, after the port was opened again or another meter selected:
// nothing stays scaled or listed for the meter it was created for.
TEST_F(EditorTest, HiddenEditorShownForAnotherMeterOrSession) {
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"port opened again", [&] { ++m.gPortSession; }},
        {"another meter", [&] { m.BuildMeterList({1, 2}); m.gSelMeter = 1; m.gSelAddr = 2; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m.BuildMeterList({1});
        m.gSelMeter = 0;
        m.gSelAddr = 1;
        m.gMeterOpt[0] = 0;
        monitor("1", "0", "0");
        frmZQ540_PTN& e = ed();
        fillPattern2();  // ST.SV 255, SV 1000, TS.MD 7
        e.txtPTN->setProgramText("2");
        e.tmrRefresh2().setEnabled(true);
        clock.advance(50);
        ASSERT_EQ(txt(e.txtSTSV), "25.5");
        ASSERT_EQ(txt(e.cmbTSMD), "TIME2");

        c.change();
        const int row = m.gSelMeter + 1;
        m.MonitorTable.clearRange(1, row, m.MonitorTable.maxCols(), row, true);  // not polled yet
        m.gMeterOpt[static_cast<std::size_t>(m.gSelMeter)] = 9;
        forms.ShowPTN([&](QDialog&) {
            EXPECT_EQ(txt(e.txtSTSV), "");
            EXPECT_EQ(txt(e.lblDP), "");
            EXPECT_EQ(e.SegmentDisplayTable.text(1, 1), "");
            EXPECT_EQ(e.cmbTSMD->count(), 2);
            // Neither the segment dialog nor a start SV works in units not known.
            e.sprdSEG_Click(1, 1);
            EXPECT_TRUE(opened.empty());
            EXPECT_EQ(txt(e.lblMsg), frmZQ540_PTN::kMsgNoMeterValues);
            type(e.txtSTSV, "30.0");
            EXPECT_EQ(m.PatternTable.text(2, kPtnRowSTSV), "255");
            // The meter's first poll: DP 2.
            m.MonitorTable.setText(4, row, "2");
            m.MonitorTable.setText(21, row, "1");
            m.MonitorTable.setText(27, row, "1");
            clock.advance(50);
            EXPECT_EQ(txt(e.txtSTSV), "2.55");
            EXPECT_EQ(e.SegmentDisplayTable.text(1, 1), "10.00");
            EXPECT_EQ(txt(e.lblTMU[0]), "m");
            EXPECT_EQ(txt(e.cmbTSMD), "");  // 7 has no item on this meter's list
            e.sprdSEG_Click(1, 1);
            EXPECT_EQ(opened, std::vector<int>{1});
            e.btnClose->click();
            return 0;
        });
        opened.clear();
        dialogs.clear();
    }
}

// A transfer step the meter does not take is tried three times, then the
// transfer stops: the editor names the pattern and segment and never says
// "complete"; the editor stays usable (a later upload runs to its end).
TEST_F(EditorTest, TransferGivenUpIsToldAndTheEditorStaysUsable) {
    meterOnline();
    frmZQ540_PTN& e = ed();
    e.btnUpload_Click();
    for (int t = 0; t < 120000 && txt(e.lblMsg) != frmZQ540_PTN::kMsgReceiveComplete; t += 50) clock.advance(50);
    ASSERT_EQ(txt(e.lblMsg), frmZQ540_PTN::kMsgReceiveComplete);
    clock.advance(100);
    ASSERT_FALSE(e.uploadPending());

    // Pattern 1 segment 3 is the only segment with SV 300 (0x012C).
    sim.refuseWrites(1, 823, 300);
    const std::size_t from = sim.requestLog().size();
    e.btnDownload_Click();
    for (int t = 0; t < 60000 && txt(e.lblMsg) == frmZQ540_PTN::kMsgSending; t += 50) clock.advance(50);
    clock.advance(3000);
    int seg3 = 0, laterPatterns = 0;
    for (std::size_t i = from; i < sim.requestLog().size(); ++i) {
        const std::string& f = sim.requestLog()[i].frame;
        if (f.find("DWS,19,0821,") != std::string::npos && f.find(",012C,") != std::string::npos) ++seg3;
        if (f.find("DWR,03,0700,0002,") != std::string::npos) ++laterPatterns;
    }
    EXPECT_EQ(seg3, 3);
    EXPECT_EQ(laterPatterns, 0);
    EXPECT_EQ(txt(e.lblMsg), "Download stopped at pattern 1 segment 3: meter [1] refused it (3 tries). "
                             "Pattern 1 on the meter may now be incomplete.");
    EXPECT_LT(e.Fillmeter1->Value(), 100);

    // Upload stopped at its first step: the wait for its end is over, the
    // half-filled store still refuses Download.
    sim.setFault(1, SimFault::Silent);
    e.btnUpload_Click();
    clock.advance(6000);
    EXPECT_EQ(txt(e.lblMsg), "Upload stopped at the segment counts: meter [1] did not answer (3 tries). "
                             "Nothing was read.");
    EXPECT_FALSE(e.tmrRefresh().enabled());
    e.btnDownload_Click();
    EXPECT_EQ(txt(e.lblMsg), frmZQ540_PTN::kMsgUploadPending);

    // The meter answers again: Upload runs to its end.
    sim.clearFaults(1);
    e.btnUpload_Click();
    for (int t = 0; t < 120000 && txt(e.lblMsg) != frmZQ540_PTN::kMsgReceiveComplete; t += 50) clock.advance(50);
    EXPECT_EQ(txt(e.lblMsg), frmZQ540_PTN::kMsgReceiveComplete);
}

TEST(PatternGivenUp, MessagesNameThePatternAndSegment) {
    struct Case {
        int code, pattern, segment;
        GivenUpRequest::Why why;
        const char* text;
    };
    const Case cases[] = {
        {ReqPtnDnWriteSegment, 1, 3, GivenUpRequest::Why::Refused,
         "Download stopped at pattern 1 segment 3: meter [4] refused it (3 tries). Pattern 1 on the meter may now "
         "be incomplete."},
        {ReqPtnDnCommitHeader, 12, 0, GivenUpRequest::Why::NoAnswer,
         "Download stopped at pattern 12 header: meter [4] did not answer (3 tries). Pattern 12 on the meter may "
         "now be incomplete."},
        {ReqPtnUpReadSegment, 4, 2, GivenUpRequest::Why::BadReply,
         "Upload stopped at pattern 4 segment 2: meter [4] answered with a bad reply (3 tries). Patterns 4-30 not "
         "read."},
        {ReqPtnUpSelHeader, 30, 0, GivenUpRequest::Why::Refused,
         "Upload stopped at pattern 30 header: meter [4] refused it (3 tries). Pattern 30 not read."},
    };
    for (const Case& c : cases) {
        GivenUpRequest g;
        g.code = c.code;
        g.address = 4;
        g.attempts = 3;
        g.pattern = c.pattern;
        g.segment = c.segment;
        g.why = c.why;
        EXPECT_EQ(PatternGivenUpMessage(g), c.text);
    }
}
