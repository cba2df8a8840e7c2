// Fillmeter: the control itself. Its lifecycle, the properties with their
// checks, the stored properties, the numbered interface and the host's events.
// The bar and its text are drawn in FillmeterDrawing.cpp, the borders, the
// window region and the corners in FillmeterBorders.cpp.
#include "Fillmeter.h"
#include "FillmeterErrors.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>

#include <algorithm>
#include <limits>

namespace zq {

using namespace Common_Function;
using namespace FillmeterErrors;

namespace {

// Property names in number order (DISPID 0x68030000 + index).
constexpr const char* kPropertyNames[] = {
    "Value", "Min", "Max", "TextFontBackStyle", "TextFontBackColor", "TextAlignMargin", "TextAlign",
    "TextFontColor", "TextFont", "ProgressStyle", "ProgressColor1", "ProgressColor2", "BorderWidth",
    "BorderColor", "BackColor", "ProgressImage", "PictureStyle", "BevelHeight", "BevelStyle",
    "GradientStyle", "GradientPosition", "Text", "BoxWidthMargin", "BoxHeightMargin", "BoxWidth",
    "BorderStyle", "MouseCursor", "MouseIcon", "Enabled", "hWnd",
};

// Stored keys in the order they are written.
constexpr const char* kStoredKeys[] = {
    "ProgressImage", "BackColor", "BorderColor", "BorderWidth", "ProgressColor1", "ProgressColor2",
    "ProgressStyle", "Min", "Max", "TextFont", "TextFontColor", "TextFontBackColor", "TextFontBackStyle",
    "TextAlign", "TextAlignMargin", "GradientStyle", "GradientPosition", "BevelStyle", "BevelHeight",
    "PictureStyle", "BoxWidth", "BoxWidthMargin", "BoxHeightMargin", "Text", "BorderStyle", "MouseCursor",
    "MouseIcon", "Enabled", "rImgWidth", "rImgHeight",
};

// Cast from an unsigned literal because the top bit makes the value negative, which marks a system
// colour; the low byte 0x0F selects index 15. TranslateColor has to resolve it before any channel
// arithmetic.
constexpr OleColor kSysButtonFace = static_cast<OleColor>(0x8000000Fu);

// The codes add up as bits, so left and middle held together give 1 + 4 = 5. Press and release
// pass the single button that changed, mouse move passes the set being held; other buttons add
// nothing and may leave 0.
qint16 buttonCode(Qt::MouseButtons b) {
    qint16 code = 0;
    if (b & Qt::LeftButton) code |= 1;
    if (b & Qt::RightButton) code |= 2;
    if (b & Qt::MiddleButton) code |= 4;
    return code;
}

// Built as a bit sum like buttonCode: Shift with Alt gives 1 + 4 = 5. Modifiers other than these
// three, such as the keypad flag, are dropped.
qint16 shiftCode(Qt::KeyboardModifiers m) {
    qint16 code = 0;
    if (m & Qt::ShiftModifier) code |= 1;
    if (m & Qt::ControlModifier) code |= 2;
    if (m & Qt::AltModifier) code |= 4;
    return code;
}

// The host's key codes (virtual key numbers) for the keys a host can meet.
qint16 keyCode(const QKeyEvent* e) {
    const int k = e->key();
    // Qt gives the same key value for a digit or sign on the main keys and on the keypad; only
    // this modifier tells them apart, and the host expects different codes.
    const bool keypad = e->modifiers() & Qt::KeypadModifier;
    // Has to come before the plain digit test, which would also match. Keypad 5 gives 0x60 + 5 =
    // 101, while the 5 of the main row falls through and gives 53.
    if (keypad && k >= Qt::Key_0 && k <= Qt::Key_9) return qint16(0x60 + (k - Qt::Key_0));
    // Qt numbers letters and digits by their upper-case ASCII value, which is also the virtual key
    // number, so the value passes through unchanged: Key_A is 65 in both.
    if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9)) return qint16(k);
    // Both numberings run without gaps from F1, so an offset is enough: F5 gives 0x70 + 4 = 116.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return qint16(0x70 + (k - Qt::Key_F1));
    switch (k) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a key of its own. The host gets the same code as for Tab and learns
    // about Shift from shiftCode.
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    // The sign keys are reported only from the keypad. The same character typed on the main keys
    // gives 0, because its virtual key depends on the keyboard layout.
    case Qt::Key_Asterisk: return keypad ? 106 : 0;
    case Qt::Key_Plus: return keypad ? 107 : 0;
    case Qt::Key_Minus: return keypad ? 109 : 0;
    case Qt::Key_Period: return keypad ? 110 : 0;
    case Qt::Key_Slash: return keypad ? 111 : 0;
    case Qt::Key_NumLock: return 144;
    case Qt::Key_ScrollLock: return 145;
    // Zero means that the key has no code here; keyPressEvent and keyReleaseEvent still emit their
    // signal with it.
    default: return 0;
    }
}

// The size of a picture-style control: the picture plus the border width,
// held to what a widget can be (the recorded size may come from a bag).
QSize pictureControlSize(std::int32_t pw, std::int32_t ph, std::uint8_t bw) {
    // The sum is formed in 64 bits so that a recorded size near the 32-bit limit cannot overflow
    // before it is clamped. The border width is added once per side length, not twice: 200 with a
    // border of 3 gives 203, and -10 gives 0.
    auto side = [bw](std::int32_t p) {
        return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{p} + bw, 0, QWIDGETSIZE_MAX));
    };
    return {side(pw), side(ph)};
}

}  // namespace

// Takes over a whole error chain and makes its last entry the current error. An empty chain is
// ignored, so an earlier error stays readable.
void Fillmeter::report(std::vector<FillmeterError> chain) {
    if (chain.empty()) return;
    errorTrail_ = std::move(chain);
    // Read from the member, since the parameter has just been moved from.
    lastError_ = errorTrail_.back();
}

// Both members are reset together so that the last error never outlives the trail it was taken
// from.
void Fillmeter::clearError() {
    lastError_ = {};
    errorTrail_.clear();
}

// The signal is emitted synchronously, so a directly connected slot runs inside the setter. It
// sees the new member value, but anything the setter does after this call has not happened yet.
void Fillmeter::notify(const char* prop) { emit propertyChanged(QString::fromLatin1(prop)); }

// --- lifecycle -------------------------------------------------------------------

Fillmeter::Fillmeter(QWidget* parent) : QWidget(parent) {
    // A failure here is recorded rather than thrown, so the object is still constructed and the
    // property defaults below are set in either case.
    try {
        UserControl_Initialize();
    } catch (Failure& f) {
        report(std::move(f.chain));
    }
    UserControl_InitProperties();
}

Fillmeter::~Fillmeter() = default;

void Fillmeter::UserControl_Initialize() {
    routine("UserControl_Initialize", "E1", [&] {
        // The widget paints every pixel itself from its image: no erase first.
        setAttribute(Qt::WA_OpaquePaintEvent);
        // Without tracking, Qt sends move events only while a button is held; hovering would then
        // neither emit MouseMove nor apply the cursor in UserControl_MouseMove.
        setMouseTracking(true);
        // The widget takes the keyboard focus on a click but not by tabbing, so key events
        // normally arrive only after it has been clicked.
        setFocusPolicy(Qt::ClickFocus);
        mem_ = QImage();
        // While this is false, the next resize event runs UserControl_Resize even if the recorded
        // size already matches.
        surfaceReady_ = false;
    });
}

// Assigns the members directly instead of calling the setters, so setting the defaults emits no
// propertyChanged and draws nothing. A failure is recorded and shows up as a false result.
bool Fillmeter::UserControl_InitProperties() {
    try {
        routine("UserControl_InitProperties", "E2", [&] {
            Value_ = 0;
            Min_ = 0;
            Max_ = 100;
            TextFontBackStyle_ = 1;
            TextFontBackColor_ = 0;
            TextAlignMargin_ = 0;
            TextAlign_ = 2;
            TextFontColor_ = 0;
            TextFont_ = font();  // the container's font
            ProgressStyle_ = 3;
            ProgressColor1_ = ComposeColor(128, 255, 128);
            ProgressColor2_ = ComposeColor(128, 255, 128);
            // Belongs with the default BorderStyle_ of 2 below: the setters hold the width at 3
            // for that style, so the two defaults should change together.
            BorderWidth_ = 3;
            // The system colour is translated first because DarkenColor works on real channels;
            // untranslated, the low byte would be an index and not red. Each channel then loses 80
            // and stops at 0, so 240 becomes 160 and 60 becomes 0.
            BorderColor_ = DarkenColor(80, TranslateColor(kSysButtonFace));
            BackColor_ = ComposeColor(255, 255, 255);
            ProgressImage_ = QImage();
            PictureStyle_ = 0;
            BevelHeight_ = 1;
            BevelStyle_ = 0;
            GradientStyle_ = 4;
            GradientPosition_ = 0;
            Text_.clear();
            BoxWidthMargin_ = 1;
            BoxHeightMargin_ = 1;
            BoxWidth_ = 6;
            BorderStyle_ = 2;
            MouseCursor_ = 0;
            MouseIcon_ = QImage();
            Enabled_ = true;
            rImgWidth_ = 0;
            rImgHeight_ = 0;
        });
        return true;
    } catch (Failure& f) {
        report(std::move(f.chain));
        return false;
    }
}

// Gives the keys in the order UserControl_WriteProperties writes them. The table and that routine
// are separate lists, so a new stored property has to be added to both and to
// UserControl_ReadProperties.
QStringList Fillmeter::storedKeys() {
    QStringList out;
    for (const char* k : kStoredKeys) out << QString::fromLatin1(k);
    return out;
}

// Saves the settings but not Value_, which is therefore not restored by a load. The key spellings
// must match those in UserControl_ReadProperties, because a key that is not found there is passed
// over silently.
bool Fillmeter::UserControl_WriteProperties(PropertyBag& bag) {
    try {
        routine("UserControl_WriteProperties", "E5", [&] {
            // Wrapped in Picture because the reader looks for exactly that kind; a bare image
            // would not match its test.
            bag.write(QStringLiteral("ProgressImage"), PropertyBag::Picture{ProgressImage_});
            bag.write(QStringLiteral("BackColor"), BackColor_);
            bag.write(QStringLiteral("BorderColor"), BorderColor_);
            bag.write(QStringLiteral("BorderWidth"), BorderWidth_);
            bag.write(QStringLiteral("ProgressColor1"), ProgressColor1_);
            bag.write(QStringLiteral("ProgressColor2"), ProgressColor2_);
            bag.write(QStringLiteral("ProgressStyle"), ProgressStyle_);
            bag.write(QStringLiteral("Min"), Min_);
            bag.write(QStringLiteral("Max"), Max_);
            bag.write(QStringLiteral("TextFont"), TextFont_);
            bag.write(QStringLiteral("TextFontColor"), TextFontColor_);
            bag.write(QStringLiteral("TextFontBackColor"), TextFontBackColor_);
            bag.write(QStringLiteral("TextFontBackStyle"), TextFontBackStyle_);
            bag.write(QStringLiteral("TextAlign"), TextAlign_);
            bag.write(QStringLiteral("TextAlignMargin"), TextAlignMargin_);
            bag.write(QStringLiteral("GradientStyle"), GradientStyle_);
            bag.write(QStringLiteral("GradientPosition"), GradientPosition_);
            bag.write(QStringLiteral("BevelStyle"), BevelStyle_);
            bag.write(QStringLiteral("BevelHeight"), BevelHeight_);
            bag.write(QStringLiteral("PictureStyle"), PictureStyle_);
            bag.write(QStringLiteral("BoxWidth"), BoxWidth_);
            bag.write(QStringLiteral("BoxWidthMargin"), BoxWidthMargin_);
            bag.write(QStringLiteral("BoxHeightMargin"), BoxHeightMargin_);
            bag.write(QStringLiteral("Text"), Text_);
            bag.write(QStringLiteral("BorderStyle"), BorderStyle_);
            bag.write(QStringLiteral("MouseCursor"), MouseCursor_);
            bag.write(QStringLiteral("MouseIcon"), PropertyBag::Picture{MouseIcon_});
            bag.write(QStringLiteral("Enabled"), Enabled_);
            // The recorded picture size is stored apart from the picture, since pictureControlSize
            // works from these two numbers and not from the image.
            bag.write(QStringLiteral("rImgWidth"), rImgWidth_);
            bag.write(QStringLiteral("rImgHeight"), rImgHeight_);
        });
        return true;
    } catch (Failure& f) {
        report(std::move(f.chain));
        return false;
    }
}

// Loads over the current members: a key missing from the bag leaves its member alone, so after
// construction the defaults stand in for it. Members are assigned directly, without
// propertyChanged for each key, and the control is painted once when all of them are in.
bool Fillmeter::UserControl_ReadProperties(const PropertyBag& bag) {
    // A key of the wrong kind keeps the member as it is; the load goes on and
    // reports the routine's error at the end.
    bool mismatch = false;
    // Accepts a stored byte as well, since widening it to 32 bits loses nothing.
    auto readLong = [&](const char* key, std::int32_t& m) {
        const auto* v = bag.find(QString::fromLatin1(key));
        if (!v) return;
        if (const auto* x = std::get_if<std::int32_t>(v)) m = *x;
        else if (const auto* b = std::get_if<std::uint8_t>(v)) m = *b;
        else mismatch = true;
    };
    // Accepts a stored 32-bit number if it fits in a byte: 200 is taken, while 300 or -1 counts as
    // a mismatch and keeps the old value instead of being cut down.
    auto readByte = [&](const char* key, std::uint8_t& m) {
        const auto* v = bag.find(QString::fromLatin1(key));
        if (!v) return;
        if (const auto* b = std::get_if<std::uint8_t>(v)) m = *b;
        else if (const auto* x = std::get_if<std::int32_t>(v); x && *x >= 0 && *x <= 255) m = std::uint8_t(*x);
        else mismatch = true;
    };
    // Strict about the kind: a stored number is not taken as true or false but counts as a
    // mismatch.
    auto readBool = [&](const char* key, bool& m) {
        const auto* v = bag.find(QString::fromLatin1(key));
        if (!v) return;
        if (const auto* b = std::get_if<bool>(v)) m = *b;
        else mismatch = true;
    };
    auto readString = [&](const char* key, QString& m) {
        const auto* v = bag.find(QString::fromLatin1(key));
        if (!v) return;
        if (const auto* s = std::get_if<QString>(v)) m = *s;
        else mismatch = true;
    };
    auto readFont = [&](const char* key, QFont& m) {
        const auto* v = bag.find(QString::fromLatin1(key));
        if (!v) return;
        if (const auto* f = std::get_if<QFont>(v)) m = *f;
        else mismatch = true;
    };
    auto readPicture = [&](const char* key, QImage& m) {
        const auto* v = bag.find(QString::fromLatin1(key));
        if (!v) return;
        if (const auto* p = std::get_if<PropertyBag::Picture>(v)) m = p->image;
        else mismatch = true;
    };
    try {
        routine("UserControl_ReadProperties", "E4", [&] {
            readPicture("ProgressImage", ProgressImage_);
            readLong("BackColor", BackColor_);
            readLong("BorderColor", BorderColor_);
            readByte("BorderWidth", BorderWidth_);
            readLong("ProgressColor1", ProgressColor1_);
            readLong("ProgressColor2", ProgressColor2_);
            readByte("ProgressStyle", ProgressStyle_);
            readLong("Max", Max_);  // Max before Min
            readLong("Min", Min_);
            readFont("TextFont", TextFont_);
            readLong("TextFontColor", TextFontColor_);
            readLong("TextFontBackColor", TextFontBackColor_);
            readLong("TextFontBackStyle", TextFontBackStyle_);
            readLong("TextAlign", TextAlign_);
            readLong("TextAlignMargin", TextAlignMargin_);
            readLong("GradientStyle", GradientStyle_);
            readLong("GradientPosition", GradientPosition_);
            readLong("BevelStyle", BevelStyle_);
            readByte("BevelHeight", BevelHeight_);
            readLong("PictureStyle", PictureStyle_);
            readByte("BoxWidth", BoxWidth_);
            readByte("BoxWidthMargin", BoxWidthMargin_);
            readByte("BoxHeightMargin", BoxHeightMargin_);
            readString("Text", Text_);
            readLong("BorderStyle", BorderStyle_);
            readLong("MouseCursor", MouseCursor_);
            readPicture("MouseIcon", MouseIcon_);
            readBool("Enabled", Enabled_);
            readLong("rImgWidth", rImgWidth_);
            readLong("rImgHeight", rImgHeight_);
            setWindowTitle(QStringLiteral("Fillmeter"));
            // Runs after all the reads so that the picture is drawn from the complete set of
            // loaded values.
            rfAllPaint();
            // QWidget::setEnabled delivers EnabledChange to changeEvent before it returns. The
            // flag tells changeEvent that the change comes from the property itself, so it does
            // not write Enabled_ back.
            syncingEnabled_ = true;
            QWidget::setEnabled(Enabled_);
            syncingEnabled_ = false;
            // Thrown last on purpose: every usable key has been applied and the control painted by
            // now, so a false result does not mean that nothing was loaded.
            if (mismatch) throw Fault{};
        });
        return true;
    } catch (Failure& f) {
        // An exception may have left the block while the flag was set; if it stayed set,
        // changeEvent would ignore later enable changes made from outside.
        syncingEnabled_ = false;
        report(std::move(f.chain));
        return false;
    }
}

// --- properties ------------------------------------------------------------------

bool Fillmeter::setValue(std::int32_t v) {
    return checkedSet("Value", [&] {
        // Both ends are allowed: with 0 and 100 as limits, 100 is accepted and 101 refused. The
        // test comes before the assignment, so a refused number leaves the old value in place.
        if (v < Min_ || v > Max_) throw Fault{};
        Value_ = v;  // kept even when the drawing fails
        // Drawn before the notification, so if the drawing throws, the new value stays but
        // propertyChanged is not emitted.
        drawValue(v);
        notify("Value");
    });
}

bool Fillmeter::setMin(std::int32_t v) {
    return checkedSet("Min", [&] {
        // The minimum must stay strictly below the current maximum, so the order of calls matters
        // when a range moves up. Going from 0..100 to 200..300, setMin(200) is refused until
        // setMax(300) has been called.
        if (v >= Max_) throw Fault{};
        Min_ = v;
        notify("Min");
    });
}

bool Fillmeter::setMax(std::int32_t v) {
    return plainSet([&] {
        Max_ = v;
        notify("Max");
    });
}

bool Fillmeter::setTextFontBackStyle(std::int32_t v) {
    return checkedSet("TextFontBackStyle", [&] {
        if (v < 0 || v > 1) throw Fault{};
        TextFontBackStyle_ = v;
        notify("TextFontBackStyle");
    });
}

bool Fillmeter::setTextFontBackColor(OleColor c) {
    return plainSet([&] {
        // Translated on the way in, so the member holds a real colour: a host that sets a system
        // colour reads back the looked-up value and not the negative index. The other colour
        // setters do the same.
        TextFontBackColor_ = TranslateColor(c);
        notify("TextFontBackColor");
    });
}

bool Fillmeter::setTextAlignMargin(std::int32_t v) {
    return plainSet([&] {
        TextAlignMargin_ = v;
        notify("TextAlignMargin");
    });
}

bool Fillmeter::setTextAlign(std::int32_t v) {
    return checkedSet("TextAlign", [&] {
        if (v < 0 || v > 2) throw Fault{};
        TextAlign_ = v;
        notify("TextAlign");
    });
}

bool Fillmeter::setTextFontColor(OleColor c) {
    return plainSet([&] {
        TextFontColor_ = TranslateColor(c);
        notify("TextFontColor");
    });
}

bool Fillmeter::setTextFont(const QFont& f) {
    return plainSet([&] {
        TextFont_ = f;
        notify("TextFont");
    });
}

bool Fillmeter::setProgressStyle(std::int32_t v) {
    return checkedSet("ProgressStyle", [&] {
        // Checked as a 32-bit number before the narrowing below; after the cast, 256 would have
        // become 0 and passed as a valid style.
        if (v < 0 || v > 5) throw Fault{};
        ProgressStyle_ = static_cast<std::uint8_t>(v);
        notify("ProgressStyle");
        rfDelRoundCorners();
        // Only picture style with a picture present dictates the control's size; the other styles
        // leave the size as it is.
        if (!ProgressImage_.isNull() && v == 5) {
            // On a visible widget this already leads through resizeEvent to UserControl_Resize.
            // The test that follows calls it directly only if the surface still does not match,
            // which also covers a hidden widget.
            resize(pictureControlSize(rImgWidth_, rImgHeight_, BorderWidth_));
            // A hidden widget gets its resize event only when shown.
            if (!surfaceReady_ || QSize(W_, H_) != size()) UserControl_Resize();
        }
    });
}

bool Fillmeter::setProgressColor1(OleColor c) {
    return plainSet([&] {
        ProgressColor1_ = TranslateColor(c);
        notify("ProgressColor1");
    });
}

bool Fillmeter::setProgressColor2(OleColor c) {
    return plainSet([&] {
        ProgressColor2_ = TranslateColor(c);
        notify("ProgressColor2");
    });
}

bool Fillmeter::setBorderWidth(std::uint8_t v) {
    return plainSet([&] {
        BorderWidth_ = v;
        // Border style 2 has a fixed width: setBorderWidth(10) then stores 3, still notifies, and
        // reads back as 3.
        if (BorderStyle_ == 2) BorderWidth_ = 3;
        notify("BorderWidth");
        rfAllPaint();
    });
}

bool Fillmeter::setBorderColor(OleColor c) {
    return plainSet([&] {
        BorderColor_ = TranslateColor(c);
        notify("BorderColor");
        rfAllPaint();
    });
}

bool Fillmeter::setBackColor(OleColor c) {
    return plainSet([&] {
        BackColor_ = TranslateColor(c);
        notify("BackColor");
        rfAllPaint();
    });
}

bool Fillmeter::setProgressImage(const QImage& img) {
    return plainSet([&] {
        ProgressImage_ = img;
        // Clearing the picture keeps the last recorded size. The size is only noted here;
        // setProgressStyle and UserControl_Resize are what apply it to the control.
        if (!img.isNull()) {
            rImgWidth_ = img.width();
            rImgHeight_ = img.height();
        }
        notify("ProgressImage");
    });
}

bool Fillmeter::setPictureStyle(std::int32_t v) {
    return checkedSet("PictureStyle", [&] {
        if (v < 0 || v > 1) throw Fault{};
        PictureStyle_ = v;
        notify("PictureStyle");
    });
}

bool Fillmeter::setBevelHeight(std::uint8_t v) {
    return plainSet([&] {
        // Zero is raised to 1 instead of being refused, so the caller gets no error but reads back
        // 1.
        BevelHeight_ = v == 0 ? 1 : v;
        notify("BevelHeight");
    });
}

bool Fillmeter::setBevelStyle(std::int32_t v) {
    return checkedSet("BevelStyle", [&] {
        if (v < 0 || v > 1) throw Fault{};
        BevelStyle_ = v;
        notify("BevelStyle");
    });
}

bool Fillmeter::setGradientStyle(std::int32_t v) {
    return checkedSet("GradientStyle", [&] {
        if (v < 0 || v > 5) throw Fault{};
        GradientStyle_ = v;
        notify("GradientStyle");
    });
}

bool Fillmeter::setGradientPosition(std::int32_t v) {
    return plainSet([&] {
        GradientPosition_ = v;
        notify("GradientPosition");
    });
}

bool Fillmeter::setText(const QString& t) {
    return plainSet([&] {
        Text_ = t;
        notify("Text");
    });
}

bool Fillmeter::setBoxWidthMargin(std::uint8_t v) {
    return plainSet([&] {
        BoxWidthMargin_ = v;
        notify("BoxWidthMargin");
    });
}

bool Fillmeter::setBoxHeightMargin(std::uint8_t v) {
    return plainSet([&] {
        BoxHeightMargin_ = v;
        notify("BoxHeightMargin");
    });
}

bool Fillmeter::setBoxWidth(std::uint8_t v) {
    return plainSet([&] {
        BoxWidth_ = v;
        notify("BoxWidth");
    });
}

bool Fillmeter::setBorderStyle(std::int32_t v) {
    return checkedSet("BorderStyle", [&] {
        if (v < 0 || v > 2) throw Fault{};
        BorderStyle_ = v;
        // The earlier width is not remembered: after switching from style 2 to another style the
        // width stays 3 until setBorderWidth is called.
        if (v == 2) BorderWidth_ = 3;
        notify("BorderStyle");
        rfAllPaint();
    });
}

bool Fillmeter::setMouseCursor(std::int32_t v) {
    return checkedSet("MouseCursor", [&] {
        // The range matches the indexes CursorFor accepts. The new cursor is not applied here but
        // on the next mouse move over the control, and the same goes for a new MouseIcon.
        if (v < 0 || v > 14) throw Fault{};
        MouseCursor_ = v;
        notify("MouseCursor");
    });
}

bool Fillmeter::setMouseIcon(const QImage& img) {
    return plainSet([&] {
        MouseIcon_ = img;
        notify("MouseIcon");
    });
}

bool Fillmeter::setEnabled(bool on) {
    return plainSet([&] {
        Enabled_ = on;
        // Guards Enabled_ against changeEvent, which runs inside the next call; see the same
        // sequence in UserControl_ReadProperties.
        syncingEnabled_ = true;
        QWidget::setEnabled(on);
        syncingEnabled_ = false;
        notify("Enabled");
    });
}

// Asking for the window id makes Qt create a native window if the widget has none yet, so this is
// more than a plain read.
qint64 Fillmeter::hWnd() { return static_cast<qint64>(winId()); }

// --- numbered interface --------------------------------------------------------------

std::optional<std::int32_t> Fillmeter::dispidOf(const QString& propertyName) {
    // The position in the table is the offset from DISPID_Value, so "Max" at index 2 gives
    // DISPID_Value + 2. Reordering the table would renumber the interface. The match is exact,
    // including case.
    for (std::size_t i = 0; i < std::size(kPropertyNames); ++i)
        if (propertyName == QLatin1String(kPropertyNames[i]))
            return Kelpa_Fillgauge::DISPID_Value + static_cast<std::int32_t>(i);
    return std::nullopt;
}

QString Fillmeter::propertyNameOf(std::int32_t dispid) {
    // Needs more than 32 bits: subtracting the base from a strongly negative number would overflow
    // and could land on a valid index.
    const std::int64_t i = wide(dispid) - Kelpa_Fillgauge::DISPID_Value;
    // An empty name is the sign for an unknown number, and setByDispid relies on it.
    if (i < 0 || i >= static_cast<std::int64_t>(std::size(kPropertyNames))) return {};
    return QString::fromLatin1(kPropertyNames[i]);
}

// Turns the variant into the property's own type and hands it to the typed setter, so checks and
// notifications are the same as for a direct call. A value that cannot be converted is recorded as
// an invalid value for that property, and the setter is not called.
bool Fillmeter::setByDispid(std::int32_t dispid, const QVariant& value) {
    using namespace Kelpa_Fillgauge;
    const QString name = propertyNameOf(dispid);
    if (name.isEmpty()) {
        report({{kErrNoSuchProperty, QStringLiteral("Kelpa.Fillmeter"),
                 QStringLiteral("Object doesn't support this property or method")}});
        return false;
    }
    // Kept in a local because refuse passes on a pointer into it; the array has to live as long as
    // the lambda may be called.
    const QByteArray nameLatin = name.toLatin1();
    auto refuse = [&] {
        report({invalidValue(nameLatin.constData())});
        return false;
    };
    // Converts through 64 bits so that a number too large is noticed: 3000000000 is refused
    // instead of wrapping to a negative one. The target is written only on success.
    auto asLong = [&](std::int32_t* out) {
        bool ok = false;
        const qlonglong x = value.toLongLong(&ok);
        if (!ok || x < std::numeric_limits<std::int32_t>::min() || x > std::numeric_limits<std::int32_t>::max())
            return false;
        *out = static_cast<std::int32_t>(x);
        return true;
    };
    // Refuses what a byte cannot hold, so 256 becomes an error and not a silent 0. It serves the
    // setters whose parameter is already a byte and could no longer tell.
    auto asByte = [&](std::uint8_t* out) {
        std::int32_t x = 0;
        if (!asLong(&x) || x < 0 || x > 255) return false;
        *out = static_cast<std::uint8_t>(x);
        return true;
    };
    auto asPicture = [&](QImage* out) {
        // An empty variant is the way to remove a picture: it succeeds with a null image. A value
        // of another type, such as a string, is refused.
        if (!value.isValid()) { *out = QImage(); return true; }
        if (value.typeId() == QMetaType::QImage) { *out = value.value<QImage>(); return true; }
        if (value.typeId() == QMetaType::QPixmap) { *out = value.value<QPixmap>().toImage(); return true; }
        return false;
    };

    std::int32_t l = 0;
    std::uint8_t b = 0;
    QImage img;
    switch (dispid) {
    case DISPID_Value: return asLong(&l) ? setValue(l) : refuse();
    case DISPID_Min: return asLong(&l) ? setMin(l) : refuse();
    case DISPID_Max: return asLong(&l) ? setMax(l) : refuse();
    case DISPID_TextFontBackStyle: return asLong(&l) ? setTextFontBackStyle(l) : refuse();
    case DISPID_TextFontBackColor: return asLong(&l) ? setTextFontBackColor(l) : refuse();
    case DISPID_TextAlignMargin: return asLong(&l) ? setTextAlignMargin(l) : refuse();
    case DISPID_TextAlign: return asLong(&l) ? setTextAlign(l) : refuse();
    case DISPID_TextFontColor: return asLong(&l) ? setTextFontColor(l) : refuse();
    case DISPID_TextFont:
        // Needs an actual font; a string with a font description is not converted.
        return value.typeId() == QMetaType::QFont ? setTextFont(value.value<QFont>()) : refuse();
    case DISPID_ProgressStyle: return asLong(&l) ? setProgressStyle(l) : refuse();
    case DISPID_ProgressColor1: return asLong(&l) ? setProgressColor1(l) : refuse();
    case DISPID_ProgressColor2: return asLong(&l) ? setProgressColor2(l) : refuse();
    case DISPID_BorderWidth: return asByte(&b) ? setBorderWidth(b) : refuse();
    case DISPID_BorderColor: return asLong(&l) ? setBorderColor(l) : refuse();
    case DISPID_BackColor: return asLong(&l) ? setBackColor(l) : refuse();
    case DISPID_ProgressImage: return asPicture(&img) ? setProgressImage(img) : refuse();
    case DISPID_PictureStyle: return asLong(&l) ? setPictureStyle(l) : refuse();
    case DISPID_BevelHeight: return asByte(&b) ? setBevelHeight(b) : refuse();
    case DISPID_BevelStyle: return asLong(&l) ? setBevelStyle(l) : refuse();
    case DISPID_GradientStyle: return asLong(&l) ? setGradientStyle(l) : refuse();
    case DISPID_GradientPosition: return asLong(&l) ? setGradientPosition(l) : refuse();
    // Anything that Qt can turn into a string is accepted, so a number becomes its text.
    case DISPID_Text: return value.canConvert<QString>() ? setText(value.toString()) : refuse();
    case DISPID_BoxWidthMargin: return asByte(&b) ? setBoxWidthMargin(b) : refuse();
    case DISPID_BoxHeightMargin: return asByte(&b) ? setBoxHeightMargin(b) : refuse();
    case DISPID_BoxWidth: return asByte(&b) ? setBoxWidth(b) : refuse();
    case DISPID_BorderStyle: return asLong(&l) ? setBorderStyle(l) : refuse();
    case DISPID_MouseCursor: return asLong(&l) ? setMouseCursor(l) : refuse();
    case DISPID_MouseIcon: return asPicture(&img) ? setMouseIcon(img) : refuse();
    case DISPID_Enabled: return value.canConvert<bool>() ? setEnabled(value.toBool()) : refuse();
    case DISPID_hWnd:
        // Has an error of its own, so a host can tell a read-only property from a bad value.
        report({{kErrReadOnly, QStringLiteral("Kelpa.Fillmeter.hWnd"), QStringLiteral("Property is read-only")}});
        return false;
    // Numbers outside the name table have already returned above; this is left for a table entry
    // that gets no case here.
    default: return refuse();
    }
}

// Reads the members as they are stored, after any adjustment by the setters. An unknown number
// records an error and gives an invalid variant, whereas an unset picture gives a valid variant
// holding a null image, which setByDispid accepts back.
QVariant Fillmeter::getByDispid(std::int32_t dispid) {
    using namespace Kelpa_Fillgauge;
    switch (dispid) {
    case DISPID_Value: return Value_;
    case DISPID_Min: return Min_;
    case DISPID_Max: return Max_;
    case DISPID_TextFontBackStyle: return TextFontBackStyle_;
    case DISPID_TextFontBackColor: return TextFontBackColor_;
    case DISPID_TextAlignMargin: return TextAlignMargin_;
    case DISPID_TextAlign: return TextAlign_;
    case DISPID_TextFontColor: return TextFontColor_;
    case DISPID_TextFont: return TextFont_;
    // Byte members go out as int so that a host meets the same kind of number as for the 32-bit
    // properties.
    case DISPID_ProgressStyle: return int{ProgressStyle_};
    case DISPID_ProgressColor1: return ProgressColor1_;
    case DISPID_ProgressColor2: return ProgressColor2_;
    case DISPID_BorderWidth: return int{BorderWidth_};
    case DISPID_BorderColor: return BorderColor_;
    case DISPID_BackColor: return BackColor_;
    case DISPID_ProgressImage: return ProgressImage_;
    case DISPID_PictureStyle: return PictureStyle_;
    case DISPID_BevelHeight: return int{BevelHeight_};
    case DISPID_BevelStyle: return BevelStyle_;
    case DISPID_GradientStyle: return GradientStyle_;
    case DISPID_GradientPosition: return GradientPosition_;
    case DISPID_Text: return Text_;
    case DISPID_BoxWidthMargin: return int{BoxWidthMargin_};
    case DISPID_BoxHeightMargin: return int{BoxHeightMargin_};
    case DISPID_BoxWidth: return int{BoxWidth_};
    case DISPID_BorderStyle: return BorderStyle_;
    case DISPID_MouseCursor: return MouseCursor_;
    case DISPID_MouseIcon: return MouseIcon_;
    case DISPID_Enabled: return Enabled_;
    case DISPID_hWnd: return hWnd();
    default:
        report({{kErrNoSuchProperty, QStringLiteral("Kelpa.Fillmeter"),
                 QStringLiteral("Object doesn't support this property or method")}});
        return {};
    }
}

// --- events --------------------------------------------------------------------------

void Fillmeter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Painting only copies the finished picture, so a changed property shows up only after the
    // drawing routines have renewed it. Until there is a picture, nothing is drawn.
    if (!screen_.isNull()) p.drawImage(0, 0, screen_);
}

void Fillmeter::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Skips the work when the surface already has this size, for instance when UserControl_Resize
    // was called directly before the widget was shown.
    if (!surfaceReady_ || QSize(W_, H_) != e->size()) UserControl_Resize();
}

void Fillmeter::UserControl_Resize() {
    // A resize ignores every error.
    try {
        // The surface has to be brought up to the current size before rfAllPaint draws.
        ensureSurface();
        // In picture style the control follows the picture, so a size given by a layout or the
        // host is overridden: a 100 x 20 picture with a border of 3 always asks for 103 x 23.
        if (ProgressStyle_ == 5 && !ProgressImage_.isNull()) {
            const QSize want = pictureControlSize(rImgWidth_, rImgHeight_, BorderWidth_);
            // Also ends the recursion: resize can come back here through resizeEvent, and that
            // inner call finds the size already right and goes straight on to painting.
            if (size() != want) {
                resize(want);
                // Repeated because the size has changed since the first call.
                ensureSurface();
            }
        }
        rfAllPaint();
    } catch (...) {
    }
}

// The base class handler is not called. It would ignore the event and pass it on to the parent;
// this way the press ends at the control.
void Fillmeter::mousePressEvent(QMouseEvent* e) {
    // Only the left button arms a click; mouseReleaseEvent checks and clears the flag.
    if (e->button() == Qt::LeftButton) pressed_ = true;
    // An exception from a directly connected slot stops here, since it must not travel through
    // Qt's event delivery.
    try {
        emit MouseDown(buttonCode(e->button()), shiftCode(e->modifiers()), float(e->position().x()),
                       float(e->position().y()));
    } catch (...) {
    }
}

void Fillmeter::mouseReleaseEvent(QMouseEvent* e) {
    // Worked out before the flag is cleared below. A click needs a left press and a left release
    // inside the control; dragging out and letting go there gives MouseUp without Click.
    const bool click = pressed_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    if (e->button() == Qt::LeftButton) pressed_ = false;
    try {
        emit MouseUp(buttonCode(e->button()), shiftCode(e->modifiers()), float(e->position().x()),
                     float(e->position().y()));
        // Comes after MouseUp, so hosts see down, up, click in that order. If a MouseUp slot
        // throws, Click is skipped.
        if (click) emit Click();
    } catch (...) {
    }
}

void Fillmeter::mouseMoveEvent(QMouseEvent* e) { UserControl_MouseMove(e); }

void Fillmeter::UserControl_MouseMove(QMouseEvent* e) {
    try {
        routine("UserControl_MouseMove", "E3", [&] {
            // A move event has no button that changed, so this passes the set held down, unlike
            // press and release: left and right together give 3.
            emit MouseMove(buttonCode(e->buttons()), shiftCode(e->modifiers()), float(e->position().x()),
                           float(e->position().y()));
            // The cursor of this control only.
            ControlCursor(this, MouseCursor_, MouseIcon_);
        });
    } catch (Failure& f) {
        // Unlike the other mouse handlers, a failure here is recorded for the host instead of
        // being dropped.
        report(std::move(f.chain));
    }
}

// Emits for every key press that arrives, automatic repeats included, with code 0 for a key
// keyCode does not know. As with the mouse, the base class is not called, so the key is not passed
// on to the parent.
void Fillmeter::keyPressEvent(QKeyEvent* e) {
    try {
        emit KeyDown(keyCode(e), shiftCode(e->modifiers()));
    } catch (...) {
    }
}

void Fillmeter::keyReleaseEvent(QKeyEvent* e) {
    try {
        emit KeyUp(keyCode(e), shiftCode(e->modifiers()));
    } catch (...) {
    }
}

void Fillmeter::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    // Picks up changes made through QWidget::setEnabled from outside. WA_ForceDisabled is set only
    // when this widget itself was disabled, not when a parent was, so a disabled parent leaves
    // Enabled_ true and that state is not saved as the control's own.
    if (e->type() == QEvent::EnabledChange && !syncingEnabled_)
        Enabled_ = !testAttribute(Qt::WA_ForceDisabled);
}

}  // namespace zq
