/*
 * Checks two implementations of the same dialog calls. ScriptedDialogs takes queued answers and
 * keeps a record of the questions, so its tests queue first, ask next and compare the record last.
 * QtDialogs opens real modal dialogs that block the caller, so its tests register an action with
 * whenModal beforehand, and that action closes the dialog from inside its event loop. The filter
 * and colour helpers are tested on plain values.
 */
#include "QtDialogs.h"
#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>

namespace {

using Kind = zq::ScriptedDialogs::Kind;

// Gives the tests one shared QApplication, which Qt needs before a widget can be created.
class DialogsTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!QApplication::instance()) {
            // QApplication keeps referring to argc and argv for its whole life, so they are static
            // like the application itself.
            static int argc = 1;
            static char name[] = "test_dialogs";
            static char* argv[] = {name, nullptr};
            static QApplication app(argc, argv);
        }
        QApplication::setApplicationName(QStringLiteral("ZQ540"));
    }

    // Runs `act` on the modal dialog once it is shown.
    static void whenModal(std::function<void(QWidget*)> act) {
        // The zero timer can't fire until an event loop runs, and here that is the dialog's own
        // loop. whenModal must therefore be called before the blocking dialog call, and whatever
        // act captures by reference must outlive that call.
        QTimer::singleShot(0, [act] {
            QWidget* w = QApplication::activeModalWidget();
            ASSERT_NE(w, nullptr);
            act(w);
        });
    }
};

TEST_F(DialogsTest, ScriptedAnswersInOrderAndRecordsQuestions) {
    zq::ScriptedDialogs d;
    d.answerConfirm(true);
    d.answerConfirm(false);
    d.answerOpenFile(QStringLiteral("/data/a.ZQP"));
    // An empty answer is a scripted cancel. It counts as answered, so unanswered() stays 0 below.
    d.answerSaveFile(std::nullopt);
    d.answerColor(0x00FF8000u);
    d.answerFolder(QStringLiteral("/home/u/ZQ540_DATA"));

    // A message has nothing to answer: it is recorded, but uses up no queued entry and is not
    // counted as unanswered.
    d.messageBox(QStringLiteral("Select Folder."));
    EXPECT_TRUE(d.confirm(QStringLiteral("Quit?")));
    EXPECT_FALSE(d.confirm(QStringLiteral("Quit?")));
    EXPECT_EQ(d.openFile(QStringLiteral("Open"), QStringLiteral("ZQ540 Pattern Data(*.ZQP)|*.ZQP"), {}),
              QStringLiteral("/data/a.ZQP"));
    EXPECT_EQ(d.saveFile(QStringLiteral("Save"), {}, QStringLiteral("/data/a.ZQP")), std::nullopt);
    EXPECT_EQ(d.chooseColor(65280), 0x00FF8000u);
    EXPECT_EQ(d.chooseFolder(QStringLiteral("/home/u"), QStringLiteral("폴더를 선택하시오")),
              QStringLiteral("/home/u/ZQ540_DATA"));

    EXPECT_EQ(d.unanswered(), 0);
    EXPECT_EQ(d.pending(), 0u);
    // One message, two confirms and four choosers, recorded in the order they were asked. ASSERT
    // stops the test here, since the lines below index into the list.
    ASSERT_EQ(d.calls().size(), 7u);
    EXPECT_EQ(d.calls()[0].kind, Kind::Message);
    EXPECT_EQ(d.calls()[0].title, QStringLiteral("ZQ540"));
    EXPECT_EQ(d.calls()[1].title, QStringLiteral("Confirm"));
    EXPECT_EQ(d.calls()[1].text, QStringLiteral("Quit?"));
    EXPECT_EQ(d.calls()[3].filter, QStringLiteral("ZQ540 Pattern Data(*.ZQP)|*.ZQP"));
    EXPECT_EQ(d.calls()[4].initial, QStringLiteral("/data/a.ZQP"));
    EXPECT_EQ(d.calls()[5].initialColor, 65280u);
    EXPECT_EQ(d.calls()[6].title, QStringLiteral("폴더를 선택하시오"));
    EXPECT_EQ(d.messages(), std::vector<QString>{QStringLiteral("Select Folder.")});
    EXPECT_EQ(d.calls(Kind::Confirm).size(), 2u);
}

TEST_F(DialogsTest, ScriptedUnexpectedQuestionIsRefusedAndCounted) {
    zq::ScriptedDialogs d;
    d.answerColor(1);
    EXPECT_FALSE(d.confirm(QStringLiteral("Quit?")));  // the queued answer is for a colour
    EXPECT_EQ(d.openFile({}, {}, {}), std::nullopt);
    EXPECT_EQ(d.unanswered(), 2);
    // The two refused questions did not use up the colour answer.
    EXPECT_EQ(d.chooseColor(0), 1u);  // still there for its own question
    EXPECT_EQ(d.chooseFolder({}), std::nullopt);
    EXPECT_EQ(d.unanswered(), 3);
}

TEST_F(DialogsTest, FilterAndColourConversions) {
    // A description that names its patterns shows them once.
    EXPECT_EQ(zq::qtFileFilter(QStringLiteral("ZQ540 Pattern Data(*.ZQP)|*.ZQP")),
              QStringLiteral("ZQ540 Pattern Data(*.ZQP)"));
    // The input alternates description and patterns, split by "|"; Qt wants the entries joined by
    // ";;".
    EXPECT_EQ(zq::qtFileFilter(QStringLiteral("Data File (*.DAT)|*.DAT|All Files (*.*)|*.*")),
              QStringLiteral("Data File (*.DAT);;All Files (*.*)"));
    // Parentheses that name other patterns are replaced by the real ones.
    EXPECT_EQ(zq::qtFileFilter(QStringLiteral("Text (*.txt)|*.txt;*.TXT")), QStringLiteral("Text (*.txt *.TXT)"));
    // Without parentheses in the description the patterns are added, with ";" turned into a space
    // and "*.*" into "*".
    EXPECT_EQ(zq::qtFileFilter(QStringLiteral("Data|*.DAT;*.TXT|All Files|*.*")),
              QStringLiteral("Data (*.DAT *.TXT);;All Files (*)"));
    // Text already in Qt's form passes through unchanged.
    EXPECT_EQ(zq::qtFileFilter(QStringLiteral("Text (*.txt);;All (*)")),
              QStringLiteral("Text (*.txt);;All (*)"));
    // Red sits in the low byte: 0x00336699 splits into red 0x99, green 0x66 and blue 0x33.
    const QColor c = zq::colorFromBgr(0x00336699u);
    EXPECT_EQ(c, QColor(0x99, 0x66, 0x33));
    for (std::uint32_t v : {0u, 255u, 65280u, 16711680u, 0x00123456u, 0x00FFFFFFu}) {
        EXPECT_EQ(zq::bgrFromColor(zq::colorFromBgr(v)), v);
    }
}

TEST_F(DialogsTest, QtMessageBoxIsOkOnlyWithApplicationTitle) {
    // The display name applies to the whole process, so it is cleared again once the box has
    // closed, or later tests would see it.
    QApplication::setApplicationDisplayName(QStringLiteral("ZQ540_Plotta"));
    QString title, text;
    QList<QAbstractButton*> buttons;
    whenModal([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        // Only the number of buttons is used after the box has closed; the pointers are not
        // followed.
        buttons = box->buttons();
        ASSERT_EQ(box->standardButtons(), QMessageBox::Ok);
        box->button(QMessageBox::Ok)->click();
    });
    zq::QtDialogs d;
    d.messageBox(QStringLiteral("Input SV."));
    QApplication::setApplicationDisplayName(QString());
    EXPECT_EQ(title, QStringLiteral("ZQ540_Plotta"));
    EXPECT_EQ(text, QStringLiteral("Input SV."));
    EXPECT_EQ(buttons.size(), 1);
}

TEST_F(DialogsTest, QtConfirmIsYesNoTitledConfirm) {
    // Both answers are tried, each with a newly queued action, because a single-shot timer serves
    // one dialog only.
    for (const bool yes : {true, false}) {
        QString title;
        whenModal([&, yes](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            ASSERT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
            box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
        });
        zq::QtDialogs d;
        EXPECT_EQ(d.confirm(QStringLiteral("Quit?")), yes);
        EXPECT_EQ(title, QStringLiteral("Confirm"));
    }
}

TEST_F(DialogsTest, QtChoosersGiveNothingOnCancelAndTheChoiceOnOk) {
    zq::QtDialogs d;
    whenModal([](QWidget* w) {
        auto* dlg = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dlg, nullptr);
        dlg->reject();
    });
    EXPECT_EQ(d.openFile(QStringLiteral("Open"), QStringLiteral("Data|*.DAT"), {}), std::nullopt);

    whenModal([](QWidget* w) {
        auto* dlg = qobject_cast<QColorDialog*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->currentColor(), QColor(0, 255, 0));  // preset from 65280
        dlg->setCurrentColor(QColor(0x12, 0x34, 0x56));
        dlg->accept();
    });
    // Red 0x12 ends up in the low byte and blue 0x56 in the third, hence 0x00563412.
    EXPECT_EQ(d.chooseColor(65280), 0x00563412u);

    whenModal([](QWidget* w) {
        auto* dlg = qobject_cast<QColorDialog*>(w);
        ASSERT_NE(dlg, nullptr);
        dlg->reject();
    });
    // A cancel gives no value, not the preset colour, so callers can tell it from choosing the
    // same colour again.
    EXPECT_EQ(d.chooseColor(65280), std::nullopt);
}

}  // namespace
