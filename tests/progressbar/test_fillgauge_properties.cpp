// Fillmeter properties: defaults, checks, side effects, the numbered
// interface, errors and the stored property bag.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <climits>
#include <functional>

#include "FillgaugeTestSupport.h"

namespace zq {
namespace {

using test::rgb;
namespace KF = Kelpa_Fillgauge;

// Drives a Fillmeter through its direct setters, its numbered interface, synthetic Qt events and a
// PropertyBag, and checks what is left behind. Each test builds its own widgets, so no value or
// error passes from one to another. A refused set returns false and leaves the reason in
// lastError(), which the tests read before the next call can replace it. The bag tests write one
// widget's properties, in some cases edit the bag or pass it through text, and load it into a
// second widget. Loading takes another path than the setters: it skips their range checks, and it
// can fail for one key while the others are applied.
TEST(FillmeterProperties, NewInstanceHasTheDefaults) {
    Fillmeter f;
    EXPECT_EQ(f.Min(), 0);
    EXPECT_EQ(f.Max(), 100);
    EXPECT_EQ(f.Value(), 0);
    EXPECT_EQ(f.ProgressStyle(), 3);
    EXPECT_EQ(f.GradientStyle(), 4);
    EXPECT_EQ(f.BorderStyle(), 2);
    EXPECT_EQ(f.BorderWidth(), 3);
    EXPECT_EQ(f.BoxWidth(), 6);
    EXPECT_EQ(f.BoxWidthMargin(), 1);
    EXPECT_EQ(f.BoxHeightMargin(), 1);
    EXPECT_EQ(f.BevelHeight(), 1);
    EXPECT_EQ(f.TextAlign(), 2);
    EXPECT_EQ(f.TextFontBackStyle(), 1);
    EXPECT_EQ(f.Text(), QString());
    EXPECT_EQ(f.ProgressColor1(), rgb(128, 255, 128));
    EXPECT_EQ(f.BackColor(), rgb(255, 255, 255));
    // The button face (240) darkened by 80.
    EXPECT_EQ(f.BorderColor(), rgb(160, 160, 160));
    EXPECT_TRUE(f.Enabled());
    EXPECT_EQ(f.lastError().Number, 0);
}

// One refused set: the name expected at the end of the error source, a call that passes a bad
// value, and a getter to compare before and after. The getter's result is converted to int32_t, so
// one signature serves all rows.
struct Refusal {
    const char* property;
    std::function<bool(Fillmeter&)> set;
    std::function<std::int32_t(const Fillmeter&)> get;
};

TEST(FillmeterProperties, RefusedValuesReport380AndKeepTheOldValue) {
    // The bad values sit right at the limits: Value 101 with Max 100, or MouseCursor 15 where 14
    // is still accepted. Min 100 equals Max, so Min must stay below Max and not merely reach it.
    const Refusal cases[] = {
        {"Value", [](Fillmeter& f) { return f.setValue(101); }, [](const Fillmeter& f) { return f.Value(); }},
        {"Value", [](Fillmeter& f) { return f.setValue(-1); }, [](const Fillmeter& f) { return f.Value(); }},
        {"Min", [](Fillmeter& f) { return f.setMin(100); }, [](const Fillmeter& f) { return f.Min(); }},
        {"ProgressStyle", [](Fillmeter& f) { return f.setProgressStyle(6); },
         [](const Fillmeter& f) { return f.ProgressStyle(); }},
        {"ProgressStyle", [](Fillmeter& f) { return f.setProgressStyle(-1); },
         [](const Fillmeter& f) { return f.ProgressStyle(); }},
        {"GradientStyle", [](Fillmeter& f) { return f.setGradientStyle(6); },
         [](const Fillmeter& f) { return f.GradientStyle(); }},
        {"MouseCursor", [](Fillmeter& f) { return f.setMouseCursor(15); },
         [](const Fillmeter& f) { return f.MouseCursor(); }},
        {"TextAlign", [](Fillmeter& f) { return f.setTextAlign(3); }, [](const Fillmeter& f) { return f.TextAlign(); }},
        {"TextFontBackStyle", [](Fillmeter& f) { return f.setTextFontBackStyle(2); },
         [](const Fillmeter& f) { return f.TextFontBackStyle(); }},
        {"PictureStyle", [](Fillmeter& f) { return f.setPictureStyle(2); },
         [](const Fillmeter& f) { return f.PictureStyle(); }},
        {"BevelStyle", [](Fillmeter& f) { return f.setBevelStyle(-1); },
         [](const Fillmeter& f) { return f.BevelStyle(); }},
        {"BorderStyle", [](Fillmeter& f) { return f.setBorderStyle(3); },
         [](const Fillmeter& f) { return f.BorderStyle(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.property);
        // A new widget per row, so that an error left by the row before cannot make this one pass.
        Fillmeter f;
        f.resize(100, 20);
        // Value moves off its default of 0, so a refused set that fell back to the default would
        // show as a change from 40.
        ASSERT_TRUE(f.setValue(40));
        const auto before = c.get(f);
        int notified = 0;
        // Connected only after the set to 40, so the count covers the refused call alone. A
        // refusal must not tell listeners that something changed.
        QObject::connect(&f, &Fillmeter::propertyChanged, [&] { ++notified; });
        EXPECT_FALSE(c.set(f));
        EXPECT_EQ(c.get(f), before);
        EXPECT_EQ(notified, 0);
        EXPECT_EQ(f.lastError().Number, 380);
        // The source carries the property name after a fixed prefix, such as
        // Kelpa.Fillmeter.TextAlign, so a caller can tell which set was refused.
        EXPECT_EQ(f.lastError().Source, QStringLiteral("Kelpa.Fillmeter.") + QLatin1String(c.property));
        EXPECT_EQ(f.lastError().Description, QStringLiteral("Invalid property value"));
    }
}

// Min is checked against Max, but Max is not checked against Min, so the range can become empty.
// The Value already held is not pulled into the new range.
TEST(FillmeterProperties, ValueAtMaxIsAcceptedAndMaxMayGoBelowMin) {
    Fillmeter f;
    f.resize(100, 20);
    EXPECT_TRUE(f.setValue(100));
    EXPECT_EQ(f.Value(), 100);
    ASSERT_TRUE(f.setMin(10));
    EXPECT_TRUE(f.setMax(5));  // stored without a check
    EXPECT_EQ(f.Max(), 5);
    EXPECT_FALSE(f.setValue(7));  // no value lies in 10..5 any more
    EXPECT_EQ(f.lastError().Source, QStringLiteral("Kelpa.Fillmeter.Value"));
    // Still 100, although the limits are now 10 and 5: neither setMax nor the refused set touches
    // it.
    EXPECT_EQ(f.Value(), 100);
}

// Style 2 forces the width to 3, both when the style is chosen and when a width is set later.
// Those sets still return true, so a caller has to read the width back to learn what was stored.
TEST(FillmeterProperties, BorderStyleSoftRoundHoldsTheBorderWidthAtThree) {
    Fillmeter f;
    f.resize(60, 20);
    ASSERT_TRUE(f.setBorderStyle(0));
    ASSERT_TRUE(f.setBorderWidth(5));
    EXPECT_EQ(f.BorderWidth(), 5);
    ASSERT_TRUE(f.setBorderStyle(2));
    EXPECT_EQ(f.BorderWidth(), 3);
    ASSERT_TRUE(f.setBorderWidth(5));
    EXPECT_EQ(f.BorderWidth(), 3);
    // A bevel height of 0 is raised to 1 and reported as a success, unlike the out-of-range values
    // that give error 380.
    ASSERT_TRUE(f.setBevelHeight(0));
    EXPECT_EQ(f.BevelHeight(), 1);
}

// A colour with the top byte 0x80 is an index into the system colours, here 0x0F and 0x05. It is
// resolved at the set, so the getter returns a plain RGB value and the index is gone.
TEST(FillmeterProperties, SystemColoursAreTranslatedWhenSet) {
    Fillmeter f;
    f.resize(60, 20);
    ASSERT_TRUE(f.setBackColor(static_cast<OleColor>(0x8000000Fu)));  // button face
    EXPECT_EQ(f.BackColor(), rgb(240, 240, 240));
    ASSERT_TRUE(f.setTextFontColor(static_cast<OleColor>(0x80000005u)));  // window
    EXPECT_EQ(f.TextFontColor(), rgb(255, 255, 255));
    // A plain RGB value has no system flag and is stored as given.
    ASSERT_TRUE(f.setProgressColor1(rgb(1, 2, 3)));
    EXPECT_EQ(f.ProgressColor1(), rgb(1, 2, 3));
}

TEST(FillmeterProperties, EnabledIsAppliedToTheWidgetBothWays) {
    Fillmeter f;
    ASSERT_TRUE(f.setEnabled(false));
    EXPECT_FALSE(f.isEnabled());
    EXPECT_FALSE(f.Enabled());
    // The cast reaches QWidget's own setEnabled, which the control's method of the same name
    // hides. Enabled() must follow this change too, so it cannot rest on a copy made in the
    // control's setter.
    static_cast<QWidget&>(f).setEnabled(true);
    EXPECT_TRUE(f.Enabled());
}

// Names and numbers map both ways, and the name lookup is case sensitive: "Value" has a number,
// "value" has none. Writes by number go through the same checks as the direct setters and report
// errors under the same source names.
TEST(FillmeterInterface, NumberedPropertiesReachTheSameMembers) {
    EXPECT_STREQ(KF::ProgId, "Kelpa_Fillgauge.Fillmeter");
    EXPECT_STREQ(KF::ClassName, "Fillmeter");
    EXPECT_EQ(Fillmeter::dispidOf(QStringLiteral("Value")), 0x68030000);
    EXPECT_EQ(Fillmeter::dispidOf(QStringLiteral("Text")), 0x68030015);
    EXPECT_EQ(Fillmeter::dispidOf(QStringLiteral("hWnd")), 0x6803001D);
    EXPECT_EQ(Fillmeter::dispidOf(QStringLiteral("value")), std::nullopt);
    EXPECT_EQ(Fillmeter::propertyNameOf(0x68030019), QStringLiteral("BorderStyle"));

    Fillmeter f;
    f.resize(100, 20);
    // The main program's use: Text then Value, by number.
    ASSERT_TRUE(f.setByDispid(KF::DISPID_Text, QStringLiteral("40%")));
    ASSERT_TRUE(f.setByDispid(KF::DISPID_Value, 40));
    EXPECT_EQ(f.Value(), 40);
    EXPECT_EQ(f.getByDispid(KF::DISPID_Text).toString(), QStringLiteral("40%"));
    // This text holds no placeholder, so it is drawn exactly as it was set.
    EXPECT_EQ(f.DrawnText(), QStringLiteral("40%"));

    // 300 does not fit a byte and is refused. Cut to eight bits it would become 44 and look like a
    // valid width.
    EXPECT_FALSE(f.setByDispid(KF::DISPID_BorderWidth, 300));  // not a byte
    EXPECT_EQ(f.lastError().Number, 380);
    EXPECT_EQ(f.lastError().Source, QStringLiteral("Kelpa.Fillmeter.BorderWidth"));
    // Text that cannot be read as a number is refused before it reaches Value, which stays at 40.
    EXPECT_FALSE(f.setByDispid(KF::DISPID_Value, QStringLiteral("many")));
    EXPECT_EQ(f.Value(), 40);
    // hWnd has a number and can be looked up by name, but it cannot be written: error 383. A
    // number that belongs to no property gives 438 instead, and reading one returns an invalid
    // QVariant rather than a default.
    EXPECT_FALSE(f.setByDispid(KF::DISPID_hWnd, 1));
    EXPECT_EQ(f.lastError().Number, 383);
    EXPECT_FALSE(f.setByDispid(0x68030040, 1));
    EXPECT_EQ(f.lastError().Number, 438);
    EXPECT_FALSE(f.getByDispid(0x12345).isValid());
}

// --- events ----------------------------------------------------------------------

TEST(FillmeterEvents, MouseAndKeyEventsCarryTheHostsArguments) {
    Fillmeter f;
    f.resize(100, 20);
    // All handlers append to one list, so the final comparison checks the order across signals as
    // well as their arguments.
    std::vector<QString> seen;
    QObject::connect(&f, &Fillmeter::MouseDown, [&](qint16 b, qint16 s, float x, float y) {
        seen.push_back(QStringLiteral("down %1 %2 %3 %4").arg(b).arg(s).arg(x).arg(y));
    });
    QObject::connect(&f, &Fillmeter::MouseUp, [&](qint16 b, qint16 s, float x, float y) {
        seen.push_back(QStringLiteral("up %1 %2 %3 %4").arg(b).arg(s).arg(x).arg(y));
    });
    QObject::connect(&f, &Fillmeter::Click, [&] { seen.push_back(QStringLiteral("click")); });
    QObject::connect(&f, &Fillmeter::KeyDown, [&](qint16 k, qint16 s) {
        seen.push_back(QStringLiteral("keydown %1 %2").arg(k).arg(s));
    });
    QObject::connect(&f, &Fillmeter::KeyUp, [&](qint16 k, qint16 s) {
        seen.push_back(QStringLiteral("keyup %1 %2").arg(k).arg(s));
    });

    const QPointF at(10, 5);
    // The events are built and sent directly, so no real mouse or focus is needed. The left button
    // arrives as 1 and Shift as 1.
    QMouseEvent press(QEvent::MouseButtonPress, at, f.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::ShiftModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, f.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(&f, &press);
    QCoreApplication::sendEvent(&f, &release);
    // Control arrives as 2. Qt's code for the A key is already 65, but its code for F1 is far
    // above 16 bits, so the control has to translate it to 112.
    QKeyEvent keyA(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    QKeyEvent keyF1(QEvent::KeyRelease, Qt::Key_F1, Qt::NoModifier);
    QCoreApplication::sendEvent(&f, &keyA);
    QCoreApplication::sendEvent(&f, &keyF1);

    // The click comes after the button-up signal, not before it. The coordinates print as "10" and
    // "5" because QString::arg drops trailing zeros of a float.
    const std::vector<QString> want = {
        QStringLiteral("down 1 1 10 5"), QStringLiteral("up 1 0 10 5"), QStringLiteral("click"),
        QStringLiteral("keydown 65 2"), QStringLiteral("keyup 112 0"),
    };
    EXPECT_EQ(seen, want);
}

TEST(FillmeterEvents, MouseMoveSetsTheCursorOfThisControlOnly) {
    QWidget host;
    auto* a = new Fillmeter(&host);
    auto* b = new Fillmeter(&host);
    a->resize(50, 20);
    b->resize(50, 20);
    // Setting the cursor number only stores it; the widget's cursor changes when a mouse move
    // reaches that control.
    ASSERT_TRUE(a->setMouseCursor(2));
    ASSERT_TRUE(b->setMouseCursor(14));
    int moves = 0;
    QObject::connect(a, &Fillmeter::MouseMove, [&] { ++moves; });
    QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), a->mapToGlobal(QPointF(3, 3)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(a, &move);
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(a->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(b->cursor().shape(), Qt::ArrowCursor);  // untouched until the mouse moves over it

    // A custom cursor without an icon is the arrow; with one it is the icon.
    ASSERT_TRUE(a->setMouseCursor(5));
    // The same event object can be sent again, because sendEvent neither takes ownership of it nor
    // changes where it points.
    QCoreApplication::sendEvent(a, &move);
    EXPECT_EQ(a->cursor().shape(), Qt::ArrowCursor);
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    ASSERT_TRUE(a->setMouseIcon(icon));
    QCoreApplication::sendEvent(a, &move);
    EXPECT_EQ(a->cursor().shape(), Qt::BitmapCursor);
}

// --- stored properties ------------------------------------------------------------

TEST(FillmeterBag, WritesEveryKeyInOrderAndNeverValue) {
    Fillmeter f;
    f.resize(100, 20);
    // Value is moved off its default, so its absence from the bag cannot come from skipping
    // unchanged properties.
    ASSERT_TRUE(f.setValue(55));
    PropertyBag bag;
    ASSERT_TRUE(f.UserControl_WriteProperties(bag));
    // The list comparison depends on order, so a key that is added, dropped or moved in the writer
    // fails here.
    const QStringList want = {
        "ProgressImage", "BackColor", "BorderColor", "BorderWidth", "ProgressColor1", "ProgressColor2",
        "ProgressStyle", "Min", "Max", "TextFont", "TextFontColor", "TextFontBackColor", "TextFontBackStyle",
        "TextAlign", "TextAlignMargin", "GradientStyle", "GradientPosition", "BevelStyle", "BevelHeight",
        "PictureStyle", "BoxWidth", "BoxWidthMargin", "BoxHeightMargin", "Text", "BorderStyle", "MouseCursor",
        "MouseIcon", "Enabled", "rImgWidth", "rImgHeight"};
    EXPECT_EQ(bag.keys(), want);
    // Bytes as bytes, Enabled as a Boolean, Text as a string.
    EXPECT_TRUE(std::holds_alternative<std::uint8_t>(*bag.find("BorderWidth")));
    EXPECT_TRUE(std::holds_alternative<std::uint8_t>(*bag.find("ProgressStyle")));
    // The kind is part of the stored form: the bag's text names it as "byte" or "long". Changing
    // the width of a property therefore changes what is written.
    EXPECT_TRUE(std::holds_alternative<std::int32_t>(*bag.find("GradientStyle")));
    EXPECT_TRUE(std::holds_alternative<bool>(*bag.find("Enabled")));
    EXPECT_TRUE(std::holds_alternative<QString>(*bag.find("Text")));
}

TEST(FillmeterBag, RoundTripsThroughItsTextAndLoadsWithoutChecks) {
    Fillmeter a;
    a.resize(120, 24);
    // Max goes first: with Max still at 100, a Min of 150 would be refused.
    ASSERT_TRUE(a.setMax(300));
    ASSERT_TRUE(a.setMin(150));
    ASSERT_TRUE(a.setProgressStyle(1));
    ASSERT_TRUE(a.setGradientStyle(5));
    ASSERT_TRUE(a.setGradientPosition(-7));
    // The style is changed before the width, because the default style 2 would hold the width at 3
    // instead of 4.
    ASSERT_TRUE(a.setBorderStyle(1));
    ASSERT_TRUE(a.setBorderWidth(4));
    ASSERT_TRUE(a.setBackColor(rgb(10, 20, 30)));
    // The text holds a tab, which separates fields in the bag's text form, and a backslash
    // followed by the letter n, which must not come back as a line break. The Korean letters check
    // that characters beyond Latin-1 survive.
    ASSERT_TRUE(a.setText(QStringLiteral("Upload/Download 진행율\t%p%\\n")));
    ASSERT_TRUE(a.setBoxWidth(9));
    ASSERT_TRUE(a.setEnabled(false));
    QImage pic(8, 5, QImage::Format_RGB32);
    pic.fill(QColor(0, 0, 255));
    ASSERT_TRUE(a.setProgressImage(pic));
    ASSERT_TRUE(a.setValue(200));

    PropertyBag bag;
    ASSERT_TRUE(a.UserControl_WriteProperties(bag));
    QString error;
    const auto back = PropertyBag::fromText(bag.toText(), &error);
    ASSERT_TRUE(back) << error.toStdString();
    // The contents and the order of the keys are compared separately, so the round trip has to
    // keep both.
    EXPECT_EQ(*back, bag);
    EXPECT_EQ(back->keys(), bag.keys());

    Fillmeter b;  // Max 100: Min 150 would be refused by the set, but loading skips checks
    b.resize(120, 24);
    ASSERT_TRUE(b.UserControl_ReadProperties(*back));
    EXPECT_EQ(b.Min(), 150);
    EXPECT_EQ(b.Max(), 300);
    EXPECT_EQ(b.ProgressStyle(), 1);
    EXPECT_EQ(b.GradientStyle(), 5);
    EXPECT_EQ(b.GradientPosition(), -7);
    EXPECT_EQ(b.BorderStyle(), 1);
    EXPECT_EQ(b.BorderWidth(), 4);
    EXPECT_EQ(b.BackColor(), rgb(10, 20, 30));
    EXPECT_EQ(b.Text(), a.Text());
    EXPECT_EQ(b.BoxWidth(), 9);
    EXPECT_FALSE(b.Enabled());
    EXPECT_FALSE(b.isEnabled());
    EXPECT_EQ(b.rImgWidth(), 8);
    EXPECT_EQ(b.rImgHeight(), 5);
    EXPECT_EQ(b.ProgressImage().pixelColor(0, 0), QColor(0, 0, 255));
    EXPECT_EQ(b.windowTitle(), QStringLiteral("Fillmeter"));
    EXPECT_EQ(b.Value(), 0);  // never stored
    // 200 is accepted only because the loaded limits are 150 and 300; with the default Max of 100
    // it would be refused.
    EXPECT_TRUE(b.setValue(200));
}

TEST(FillmeterBag, AMissingKeyKeepsTheCurrentValue) {
    Fillmeter source;
    PropertyBag bag;
    ASSERT_TRUE(source.UserControl_WriteProperties(bag));
    ASSERT_TRUE(bag.remove("BoxWidth"));
    // Writing a key that is already there replaces its value. The explicit uint8_t keeps the entry
    // a byte, the kind the loader expects for this property.
    bag.write("BoxHeightMargin", std::uint8_t{4});

    Fillmeter f;
    ASSERT_TRUE(f.setBoxWidth(9));
    ASSERT_TRUE(f.UserControl_ReadProperties(bag));
    // The widget's own 9 stays: a missing key does not reset the property to its default of 6.
    EXPECT_EQ(f.BoxWidth(), 9);
    EXPECT_EQ(f.BoxHeightMargin(), 4);
}

TEST(FillmeterBag, AKeyOfTheWrongKindKeepsItsValueAndReportsTheLoad) {
    Fillmeter source;
    PropertyBag bag;
    ASSERT_TRUE(source.UserControl_WriteProperties(bag));
    bag.write("Text", std::int32_t{5});
    bag.write("Max", std::int32_t{500});

    Fillmeter f;
    ASSERT_TRUE(f.setText(QStringLiteral("kept")));
    // False does not mean that nothing was loaded. The wrong kind leaves Text alone, the load goes
    // on with the other keys, and the error is reported for the load as a whole.
    EXPECT_FALSE(f.UserControl_ReadProperties(bag));
    EXPECT_EQ(f.lastError().Number, Fillmeter::kErrObject);
    EXPECT_EQ(f.lastError().Source, QStringLiteral("Kelpa.Fillmeter.UserControl_ReadProperties"));
    EXPECT_EQ(f.lastError().Description, QStringLiteral("Fillmeter Error(E4)"));
    EXPECT_EQ(f.Text(), QStringLiteral("kept"));
    EXPECT_EQ(f.Max(), 500);  // the other keys are loaded
}

TEST(FillmeterBag, MalformedTextIsRefusedWithAMessage) {
    const struct {
        const char* text;
        const char* mentions;
    } cases[] = {
        {"", "line 1"},
        {"SomethingElse\t1\r\n", "line 1"},
        {"FillgaugeBag\t1\r\nMax\tlong\r\n", "line 2"},
        {"FillgaugeBag\t1\r\nMax\tlong\t12x\r\n", "line 2"},
        {"FillgaugeBag\t1\r\nMax\tlong\t1\r\nBorderWidth\tbyte\t256\r\n", "line 3"},
        {"FillgaugeBag\t1\r\nMax\tlong\t1\r\nMax\tlong\t2\r\n", "line 3"},
        {"FillgaugeBag\t1\r\nText\tstring\tbad\\q\r\n", "line 2"},
        {"FillgaugeBag\t1\r\nProgressImage\tpicture\t!!!\r\n", "line 2"},
        {"FillgaugeBag\t1\r\nX\tcomplex\t1\r\n", "line 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QString error;
        EXPECT_FALSE(PropertyBag::fromText(QString::fromUtf8(c.text), &error));
        EXPECT_TRUE(error.contains(QLatin1String(c.mentions))) << error.toStdString();
    }
    // LF endings and a last line without one are read too.
    const auto ok = PropertyBag::fromText(QStringLiteral("FillgaugeBag\t1\nMax\tlong\t-5\nOn\tbool\t1"));
    ASSERT_TRUE(ok);
    EXPECT_EQ(std::get<std::int32_t>(*ok->find("Max")), -5);
    EXPECT_TRUE(std::get<bool>(*ok->find("On")));
}

}  // namespace
}  // namespace zq
