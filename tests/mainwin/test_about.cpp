// The About box: its texts and picture, the link label and Close.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>

#include "AppSettings.h"
#include "QtTestApp.h"
#include "ShellLauncher.h"
#include "frmZQ540_About.h"

namespace {

// Drives the About dialog through its widgets, with the shell replaced by a recorder so that a
// link click starts nothing real. This initializer registers the Qt environment before the tests
// run. Each test then builds its own dialog from settings_, acts on it and compares the widgets or
// the calls kept in shell_.
[[maybe_unused]] const auto* const kEnv = zq::test::addQtAppEnvironment("test_about");

class AboutTest : public testing::Test {
protected:
    void SetUp() override { zq::setShellBackend(&shell_); }
    // The backend is a member of the fixture, so it is taken out before that member is destroyed.
    void TearDown() override { zq::setShellBackend(nullptr); }

    // A left click on `w`, as the mouse gives it.
    static void click(QWidget* w, Qt::MouseButton button = Qt::LeftButton) {
        const QPointF at(w->width() / 2.0, w->height() / 2.0);
        const QPointF global = w->mapToGlobal(at);
        QMouseEvent press(QEvent::MouseButtonPress, at, global, button, button, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        // By the time of a release the button is already up, so the set of held buttons is empty,
        // unlike in the press.
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, button, Qt::NoButton,
                            Qt::NoModifier);
        // sendEvent delivers synchronously, so the effects can be checked as soon as click
        // returns.
        QApplication::sendEvent(w, &release);
    }

    zq::RecordingShellBackend shell_;
    zq::AppSettings settings_;
};

TEST_F(AboutTest, ShowsNameVersionPictureAndAddress) {
    settings_.homePage = "www.maker.example";
    zq::frmZQ540_About dlg(settings_);
    EXPECT_EQ(dlg.windowTitle(), "About");
    EXPECT_EQ(dlg.Label1->text(), "ZQ540 KX2.1.4");
    EXPECT_EQ(dlg.lblHomePage->text(), "www.maker.example");
    EXPECT_EQ(dlg.btnClose->text(), "&Close");
    const QPixmap pix = dlg.Image1->pixmap();
    ASSERT_FALSE(pix.isNull());
    // A picture, not an empty square.
    const QImage img = pix.toImage();
    // A plain fill would give the same colour at the centre and in the corner.
    EXPECT_NE(img.pixelColor(img.width() / 2, img.height() / 2), img.pixelColor(0, 0));
}

TEST_F(AboutTest, LinkClickOpensTheAddress) {
    const struct {
        std::string address;
        QUrl expected;
    } cases[] = {
        {"www.example.com", QUrl("http://www.example.com")},
        {"https://maker.example/ko/", QUrl("https://maker.example/ko/")},
    };
    for (const auto& c : cases) {
        // The recorder outlives each round's dialog, so without this the second round would count
        // two openings.
        shell_.opened.clear();
        settings_.homePage = c.address;
        zq::frmZQ540_About dlg(settings_);
        dlg.show();
        click(dlg.lblHomePage);
        // Stops here on a wrong count, because the next line reads element 0.
        ASSERT_EQ(shell_.opened.size(), 1u) << c.address;
        EXPECT_EQ(shell_.opened[0], c.expected);
        EXPECT_TRUE(shell_.starts.empty());
        EXPECT_TRUE(shell_.chooserTargets.empty()) << "no fallback for the web address";
        EXPECT_TRUE(dlg.isVisible());
    }
}

TEST_F(AboutTest, FailureToOpenIsIgnoredAndOtherButtonsDoNothing) {
    shell_.openResult = false;
    zq::frmZQ540_About dlg(settings_);
    dlg.show();
    // The right click comes first, so the single opening counted later can only stem from the left
    // click.
    click(dlg.lblHomePage, Qt::RightButton);
    EXPECT_TRUE(shell_.opened.empty());
    click(dlg.lblHomePage);
    EXPECT_EQ(shell_.opened.size(), 1u);
    EXPECT_TRUE(shell_.chooserTargets.empty());
    EXPECT_TRUE(dlg.isVisible());
}

TEST_F(AboutTest, CloseClosesTheBox) {
    zq::frmZQ540_About dlg(settings_);
    dlg.show();
    dlg.btnClose->click();
    // Closing only hides the dialog, which lives on the stack and can still be queried.
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(shell_.opened.empty());
}

}  // namespace
