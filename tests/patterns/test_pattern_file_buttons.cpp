// The editor's Open, Save and Save As on the pattern file pair, and the
// dialogs wired to the editor: a grid click opens the real segment dialog, and
// the copy and delete dialog opened while the editor is closed creates it
// hidden.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include "GridFile.h"
#include "PatternFiles.h"
#include "PatternDialogWiring.h"
#include "PatternForms.h"
#include "QtTestApp.h"
#include "ScriptedDialogs.h"
#include "VirtualClock.h"
#include "frmZQ540_PTN.h"
#include "frmZQ540_PTN_M.h"
#include "frmZQ540_PTN_SEG.h"
#include "mdlZQ540.h"

namespace fs = std::filesystem;
using namespace zq;

namespace {

[[maybe_unused]] const auto* const kEnv = zq::test::addQtAppEnvironment("test_pattern_file_buttons");

class FileButtonsTest : public testing::Test {
protected:
    void SetUp() override {
        m.BuildMeterList({1});
        m.gSelMeter = 0;
        m.MonitorTable.setText(4, 1, "1");
        dir = fs::temp_directory_path() / ("zq_ptnbtn_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    QString path(const char* name) const { return QString::fromStdString((dir / name).string()); }
    std::string store() const {
        return GridFile::serialize(m.PatternTable, false) + GridFile::serialize(m.SegmentTable, false);
    }

    VirtualClock clock;
    mdlZQ540 m;
    ScriptedDialogs dialogs;
    PatternForms forms{m, clock, dialogs, [] { return false; }};
    fs::path dir;
};

TEST_F(FileButtonsTest, SaveAskedOnceThenOpenGivesTheStoreBack) {
    frmZQ540_PTN& ed = forms.PTN();
    m.PatternTable.setText(1, 1, "2");
    m.PatternTable.setText(1, 6, "255");
    m.SegmentTable.setText(1, 4, "300");
    dialogs.answerSaveFile(path("run1.ZQP"));
    ed.btnSave_Click();
    EXPECT_EQ(ed.lblFName->text(), path("run1.ZQP"));
    ASSERT_TRUE(fs::exists(dir / "run1.ZQS"));

    m.PatternTable.setText(1, 6, "999");
    ed.btnSave_Click();  // no dialog this time
    EXPECT_EQ(dialogs.calls(ScriptedDialogs::Kind::SaveFile).size(), 1u);
    EXPECT_EQ(dialogs.unanswered(), 0);

    ed.btnNew_Click();
    EXPECT_EQ(ed.lblFName->text(), "");
    dialogs.answerOpenFile(path("run1.zqp"));
    ed.btnOpen_Click();
    EXPECT_EQ(m.PatternTable.text(1, 6), "999") << "the second save";
    EXPECT_EQ(m.SegmentTable.text(1, 4), "300");
    EXPECT_EQ(ed.lblFName->text(), path("run1.ZQP")) << "the file read, whatever case was chosen";
    EXPECT_EQ(ed.txtSTSV->text(), "99.9") << "the pattern shown is reloaded";
}

TEST_F(FileButtonsTest, FailedOpenChangesNothingLblFNameIncluded) {
    frmZQ540_PTN& ed = forms.PTN();
    dialogs.answerSaveFile(path("keep"));
    ed.btnSaveAs_Click();
    ASSERT_EQ(ed.lblFName->text(), path("keep.ZQP")) << "the file written";
    m.PatternTable.setText(2, 1, "5");
    const std::string before = store();

    std::ofstream(dir / "bad.ZQP") << "not a grid file\r\n";
    dialogs.answerOpenFile(path("bad.ZQP"));
    ed.btnOpen_Click();
    EXPECT_EQ(ed.lblMsg->text(), "File Open fail.");
    EXPECT_EQ(ed.lblFName->text(), path("keep.ZQP"));
    EXPECT_EQ(store(), before);

    // Cancelled dialogs change nothing.
    dialogs.answerOpenFile(std::nullopt);
    ed.btnOpen_Click();
    dialogs.answerSaveFile(std::nullopt);
    ed.btnSaveAs_Click();
    EXPECT_EQ(ed.lblFName->text(), path("keep.ZQP"));
    EXPECT_EQ(store(), before);
}

// A good Open replaces the store: a message about what was there before (a
// refused pair, the end of a transfer) no longer holds and is cleared. A
// cancelled Open leaves the message.
TEST_F(FileButtonsTest, GoodOpenClearsTheMessageLine) {
    frmZQ540_PTN& ed = forms.PTN();
    m.PatternTable.setText(1, 1, "1");
    m.SegmentTable.setText(1, 4, "250");
    dialogs.answerSaveFile(path("good.ZQP"));
    ed.btnSaveAs_Click();
    std::ofstream(dir / "bad.ZQP") << "not a grid file\r\n";

    struct Before {
        const char* name;
        std::function<void()> leave;  // leaves a message in lblMsg
        std::string message;
    };
    const Before cases[] = {
        {"refused pair", [&] { dialogs.answerOpenFile(path("bad.ZQP")); ed.btnOpen_Click(); }, "File Open fail."},
        {"missing pair", [&] { dialogs.answerOpenFile(path("none.ZQP")); ed.btnOpen_Click(); }, "File Open fail."},
        {"end of an upload", [&] { forms.SetMessage("Pattern Data receive complete."); },
         "Pattern Data receive complete."},
        {"end of a download", [&] { forms.SetMessage("Pattern Data send complete."); }, "Pattern Data send complete."},
    };
    for (const Before& c : cases) {
        SCOPED_TRACE(c.name);
        c.leave();
        ASSERT_EQ(ed.lblMsg->text().toStdString(), c.message);
        dialogs.answerOpenFile(std::nullopt);
        ed.btnOpen_Click();
        EXPECT_EQ(ed.lblMsg->text().toStdString(), c.message) << "a cancelled Open changes nothing";
        m.SegmentTable.setText(1, 4, "999");
        dialogs.answerOpenFile(path("good.ZQP"));
        ed.btnOpen_Click();
        EXPECT_EQ(ed.lblMsg->text(), "");
        EXPECT_EQ(m.SegmentTable.text(1, 4), "250") << "the pair was opened";
        EXPECT_EQ(ed.SegmentDisplayTable.text(1, 1), "25.0") << "and shown";
    }
}

TEST_F(FileButtonsTest, FailedSaveIsReported) {
    frmZQ540_PTN& ed = forms.PTN();
    dialogs.answerSaveFile(path("nowhere/x.ZQP"));
    ed.btnSave_Click();
    EXPECT_EQ(ed.lblMsg->text(), "File Save fail.");
    EXPECT_FALSE(fs::exists(dir / "nowhere"));
}

// A well-formed pair holding a value the editor cannot hold and show as it
// is (it would be shown as one number and sent as another, or shown as a text
// and sent as 0) is refused like an unreadable one: "File Open fail.",
// nothing changes.
TEST_F(FileButtonsTest, OpenRefusesValuesOutOfRange) {
    frmZQ540_PTN& ed = forms.PTN();
    m.PatternTable.setText(3, 1, "1");
    m.SegmentTable.setText(3, 5, "90");
    dialogs.answerSaveFile(path("good.ZQP"));
    ed.btnSaveAs_Click();
    ASSERT_EQ(ed.lblMsg->text(), "");

    struct Bad {
        int row;  // PatternTable row of pattern 3, or -k for SegmentTable row k
        const char* text;
    };
    // A text with no number (END.SEG, LINK.PT or a PID as earlier versions
    // stored them) would be shown as it stands and sent as 0.
    for (const Bad& bad : {Bad{2, "40000"}, Bad{6, "-32769"}, Bad{7, "3"}, Bad{5, "11"}, Bad{9, "-1"},
                           Bad{-4, "32768"}, Bad{1, "100"}, Bad{1, "0.5"}, Bad{8, "abc"}, Bad{11, "abc"},
                           Bad{-2, "abc"}}) {
        CellTable pt(m.PatternTable.name(), m.PatternTable.maxCols(), m.PatternTable.maxRows());
        CellTable st(m.SegmentTable.name(), m.SegmentTable.maxCols(), m.SegmentTable.maxRows());
        ASSERT_TRUE(PatternFiles::open(pt, st, (dir / "good.ZQP").string()));
        (bad.row > 0 ? pt : st).setText(3, bad.row > 0 ? bad.row : -bad.row, bad.text);
        ASSERT_TRUE(PatternFiles::save(pt, st, (dir / "bad.ZQP").string()));

        ed.btnNew_Click();
        m.PatternTable.setText(7, 2, "12");
        const std::string before = store();
        dialogs.answerOpenFile(path("bad.ZQP"));
        ed.btnOpen_Click();
        EXPECT_EQ(ed.lblMsg->text(), "File Open fail.") << bad.row << " " << bad.text;
        EXPECT_TRUE(store() == before) << bad.row << " " << bad.text;
        EXPECT_EQ(ed.lblFName->text(), "");
    }
    // The good pair opens.
    dialogs.answerOpenFile(path("good.ZQP"));
    ed.btnOpen_Click();
    EXPECT_EQ(m.SegmentTable.text(3, 5), "90");
}

// A pair written by another program with its endings in two cases opens by
// either name, and Save writes that pair: the folder holds the same two files
// afterwards, with the new content, and no third file beside them. Save As
// onto the pair in yet another case does the same.
TEST_F(FileButtonsTest, LowerCasePairOpensAndSavesUnderItsName) {
    frmZQ540_PTN& ed = forms.PTN();
    m.PatternTable.setText(1, 6, "123");
    m.SegmentTable.setText(1, 4, "77");
    ASSERT_TRUE(PatternFiles::save(m.PatternTable, m.SegmentTable, (dir / "low.zqp").string()));
    ASSERT_TRUE(fs::exists(dir / "low.zqp"));
    ASSERT_TRUE(fs::exists(dir / "low.zqs"));
    fs::rename(dir / "low.zqs", dir / "low.ZQS");  // the partner in the other case
    const auto files = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> pair{"low.ZQS", "low.zqp"};
    ASSERT_EQ(files(), pair);
    ed.btnNew_Click();
    dialogs.answerOpenFile(path("low.zqp"));
    ed.btnOpen_Click();
    EXPECT_EQ(ed.lblMsg->text(), "");
    EXPECT_EQ(m.PatternTable.text(1, 6), "123");
    EXPECT_EQ(m.SegmentTable.text(1, 4), "77");
    EXPECT_EQ(ed.lblFName->text(), path("low.zqp"));

    // Save: both files of the pair opened take the new content.
    m.PatternTable.setText(1, 6, "456");
    m.SegmentTable.setText(1, 4, "88");
    ed.btnSave_Click();
    EXPECT_EQ(dialogs.calls(ScriptedDialogs::Kind::SaveFile).size(), 0u);
    EXPECT_EQ(files(), pair);
    EXPECT_EQ(ed.lblFName->text(), path("low.zqp"));
    EXPECT_EQ(ed.lblMsg->text(), "");
    const auto reopen = [&](const char* name) {
        ed.btnNew_Click();
        dialogs.answerOpenFile(path(name));
        ed.btnOpen_Click();
        return std::make_pair(m.PatternTable.text(1, 6), m.SegmentTable.text(1, 4));
    };
    EXPECT_EQ(reopen("low.ZQS"), std::make_pair(std::string("456"), std::string("88")))
        << "opened through the segment file, the pair is the one saved";

    // Save As onto the pair named in upper case: the same two files again.
    m.PatternTable.setText(1, 6, "789");
    m.SegmentTable.setText(1, 4, "99");
    dialogs.answerSaveFile(path("low.ZQP"));
    ed.btnSaveAs_Click();
    EXPECT_EQ(files(), pair);
    EXPECT_EQ(ed.lblFName->text(), path("low.zqp")) << "the pattern file written";
    EXPECT_EQ(reopen("low.zqp"), std::make_pair(std::string("789"), std::string("99")));

    // A new name keeps the case typed.
    dialogs.answerSaveFile(path("typed"));
    ed.btnSaveAs_Click();
    EXPECT_EQ(ed.lblFName->text(), path("typed.ZQP"));
    EXPECT_TRUE(fs::exists(dir / "typed.ZQP"));
    EXPECT_TRUE(fs::exists(dir / "typed.ZQS"));
}

// The wiring: the grid click shows the real segment dialog, whose OK changes
// the store and reloads the editor; the copy and delete dialog opened from
// the menu creates the editor hidden on its copy.
TEST_F(FileButtonsTest, DialogsWiredToTheEditor) {
    std::vector<QString> shown;
    PatternDialogWiring wiring(forms, m, clock, dialogs, [&](QDialog& d) {
        shown.push_back(d.windowTitle());
        if (auto* seg = qobject_cast<frmZQ540_PTN_SEG*>(&d)) {
            clock.advance(50);
            EXPECT_EQ(seg->lblSEG_NO->text(), "1");
            seg->txtSV->setText(QStringLiteral("12.5"));
            EXPECT_TRUE(seg->btnOK_Click());
        } else if (auto* copy = qobject_cast<frmZQ540_PTN_M*>(&d)) {
            copy->txtPTN_S->setText(QStringLiteral("1"));
            copy->txtPTN_T->setText(QStringLiteral("4"));
            copy->btnCopy_Click();
        }
        return 1;
    });
    m.PatternTable.setText(1, 1, "7");
    wiring.ShowCopyDelete(nullptr);
    ASSERT_NE(forms.PTNIfLoaded(), nullptr) << "the copy created the editor hidden";
    EXPECT_FALSE(forms.PTNIfLoaded()->isVisible());
    // The editor's opening steps ran on the new-pattern state before the copy.
    EXPECT_EQ(m.PatternTable.text(4, 1), "7");

    frmZQ540_PTN& ed = forms.PTN();
    ed.LoadPatternToForm();
    m.PatternTable.setText(1, 1, "0");
    ed.LoadPatternToForm();
    ed.sprdSEG_Click(1, 1);
    clock.advance(50);  // the editor's reload
    EXPECT_EQ(m.PatternTable.text(1, 1), "1");
    EXPECT_EQ(m.SegmentTable.text(1, 4), "125");
    EXPECT_EQ(ed.SegmentDisplayTable.text(1, 1), "12.5");
    EXPECT_EQ(shown, (std::vector<QString>{"Pattern Copy & Delete", "SEG Data"}));
}

}  // namespace
