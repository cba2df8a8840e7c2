#include "Fillmeter.h"

#include <QFontInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zq {

using namespace Common_Function;

namespace {

// A step that cannot go on (a check refused, a division by zero, no picture).
struct Fault {};

constexpr const char* kSourcePrefix = "Kelpa.Fillmeter.";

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

constexpr std::int64_t kMaxSurfacePixels = std::int64_t{1} << 26;

constexpr OleColor kSysButtonFace = static_cast<OleColor>(0x8000000Fu);

FillmeterError objectError(const char* routine, const char* code) {
    return {Fillmeter::kErrObject, QString::fromLatin1(kSourcePrefix) + QString::fromLatin1(routine),
            QStringLiteral("Fillmeter Error(%1)").arg(QString::fromLatin1(code))};
}

FillmeterError invalidValue(const char* prop) {
    return {Fillmeter::kErrInvalidPropertyValue, QString::fromLatin1(kSourcePrefix) + QString::fromLatin1(prop),
            QStringLiteral("Invalid property value")};
}

std::int64_t wide(std::int32_t v) { return v; }

// The one-pixel frame of left..right x top..bottom (right and bottom excluded).
void outline(QImage& img, OleColor c, std::int64_t left, std::int64_t top, std::int64_t right,
             std::int64_t bottom) {
    FillRectColor(img, c, left, right, top, top + 1);
    FillRectColor(img, c, left, right, bottom - 1, bottom);
    FillRectColor(img, c, left, left + 1, top, bottom);
    FillRectColor(img, c, right - 1, right, top, bottom);
}

// Plain copy of w x h pixels of src from (sx, sy) to (dx, dy) of dst; only
// the part that lies inside both images is copied.
void blit(QImage& dst, std::int64_t dx, std::int64_t dy, const QImage& src, std::int64_t sx,
          std::int64_t sy, std::int64_t w, std::int64_t h) {
    if (dst.isNull() || src.isNull() || w <= 0 || h <= 0) return;
    // Clip against the source.
    if (sx < 0) { dx -= sx; w += sx; sx = 0; }
    if (sy < 0) { dy -= sy; h += sy; sy = 0; }
    w = std::min<std::int64_t>(w, src.width() - sx);
    h = std::min<std::int64_t>(h, src.height() - sy);
    // Clip against the destination.
    if (dx < 0) { sx -= dx; w += dx; dx = 0; }
    if (dy < 0) { sy -= dy; h += dy; dy = 0; }
    w = std::min<std::int64_t>(w, dst.width() - dx);
    h = std::min<std::int64_t>(h, dst.height() - dy);
    if (w <= 0 || h <= 0) return;
    for (std::int64_t row = 0; row < h; ++row) {
        const auto* s = reinterpret_cast<const QRgb*>(src.constScanLine(int(sy + row))) + sx;
        auto* d = reinterpret_cast<QRgb*>(dst.scanLine(int(dy + row))) + dx;
        std::copy(s, s + w, d);
    }
}

qint16 buttonCode(Qt::MouseButtons b) {
    qint16 code = 0;
    if (b & Qt::LeftButton) code |= 1;
    if (b & Qt::RightButton) code |= 2;
    if (b & Qt::MiddleButton) code |= 4;
    return code;
}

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
    const bool keypad = e->modifiers() & Qt::KeypadModifier;
    if (keypad && k >= Qt::Key_0 && k <= Qt::Key_9) return qint16(0x60 + (k - Qt::Key_0));
    if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9)) return qint16(k);
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return qint16(0x70 + (k - Qt::Key_F1));
    switch (k) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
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
    case Qt::Key_Asterisk: return keypad ? 106 : 0;
    case Qt::Key_Plus: return keypad ? 107 : 0;
    case Qt::Key_Minus: return keypad ? 109 : 0;
    case Qt::Key_Period: return keypad ? 110 : 0;
    case Qt::Key_Slash: return keypad ? 111 : 0;
    case Qt::Key_NumLock: return 144;
    case Qt::Key_ScrollLock: return 145;
    default: return 0;
    }
}

// The size of a picture-style control: the picture plus the border width,
// held to what a widget can be (the recorded size may come from a bag).
QSize pictureControlSize(std::int32_t pw, std::int32_t ph, std::uint8_t bw) {
    auto side = [bw](std::int32_t p) {
        return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{p} + bw, 0, QWIDGETSIZE_MAX));
    };
    return {side(pw), side(ph)};
}

int toInt(std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, -(1 << 24), 1 << 24));
}

}  // namespace

struct Fillmeter::Failure {
    std::vector<FillmeterError> chain;
};

template <class F>
void Fillmeter::routine(const char* name, const char* code, F&& body) {
    try {
        body();
    } catch (Failure& f) {
        f.chain.push_back(objectError(name, code));
        throw;
    } catch (...) {
        throw Failure{{objectError(name, code)}};
    }
}

template <class F>
bool Fillmeter::checkedSet(const char* prop, F&& body) {
    try {
        body();
        return true;
    } catch (Failure& f) {
        auto chain = std::move(f.chain);
        chain.push_back(invalidValue(prop));
        report(std::move(chain));
    } catch (...) {
        report({invalidValue(prop)});
    }
    return false;
}

template <class F>
bool Fillmeter::plainSet(F&& body) {
    try {
        body();
        return true;
    } catch (Failure& f) {
        report(std::move(f.chain));
    } catch (...) {
        report({{kErrObject, QStringLiteral("Kelpa.Fillmeter"), QStringLiteral("Fillmeter Error")}});
    }
    return false;
}

void Fillmeter::report(std::vector<FillmeterError> chain) {
    if (chain.empty()) return;
    errorTrail_ = std::move(chain);
    lastError_ = errorTrail_.back();
}

void Fillmeter::clearError() {
    lastError_ = {};
    errorTrail_.clear();
}

void Fillmeter::notify(const char* prop) { emit propertyChanged(QString::fromLatin1(prop)); }

// --- lifecycle -------------------------------------------------------------------

Fillmeter::Fillmeter(QWidget* parent) : QWidget(parent) {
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
        setMouseTracking(true);
        setFocusPolicy(Qt::ClickFocus);
        mem_ = QImage();
        surfaceReady_ = false;
    });
}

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
            BorderWidth_ = 3;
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

QStringList Fillmeter::storedKeys() {
    QStringList out;
    for (const char* k : kStoredKeys) out << QString::fromLatin1(k);
    return out;
}

bool Fillmeter::UserControl_WriteProperties(PropertyBag& bag) {
    try {
        routine("UserControl_WriteProperties", "E5", [&] {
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
            bag.write(QStringLiteral("rImgWidth"), rImgWidth_);
            bag.write(QStringLiteral("rImgHeight"), rImgHeight_);
        });
        return true;
    } catch (Failure& f) {
        report(std::move(f.chain));
        return false;
    }
}

bool Fillmeter::UserControl_ReadProperties(const PropertyBag& bag) {
    // A key of the wrong kind keeps the member as it is; the load goes on and
    // reports the routine's error at the end.
    bool mismatch = false;
    auto readLong = [&](const char* key, std::int32_t& m) {
        const auto* v = bag.find(QString::fromLatin1(key));
        if (!v) return;
        if (const auto* x = std::get_if<std::int32_t>(v)) m = *x;
        else if (const auto* b = std::get_if<std::uint8_t>(v)) m = *b;
        else mismatch = true;
    };
    auto readByte = [&](const char* key, std::uint8_t& m) {
        const auto* v = bag.find(QString::fromLatin1(key));
        if (!v) return;
        if (const auto* b = std::get_if<std::uint8_t>(v)) m = *b;
        else if (const auto* x = std::get_if<std::int32_t>(v); x && *x >= 0 && *x <= 255) m = std::uint8_t(*x);
        else mismatch = true;
    };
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
            rfAllPaint();
            syncingEnabled_ = true;
            QWidget::setEnabled(Enabled_);
            syncingEnabled_ = false;
            if (mismatch) throw Fault{};
        });
        return true;
    } catch (Failure& f) {
        syncingEnabled_ = false;
        report(std::move(f.chain));
        return false;
    }
}

// --- properties ------------------------------------------------------------------

bool Fillmeter::setValue(std::int32_t v) {
    return checkedSet("Value", [&] {
        if (v < Min_ || v > Max_) throw Fault{};
        Value_ = v;  // kept even when the drawing fails
        drawValue(v);
        notify("Value");
    });
}

bool Fillmeter::setMin(std::int32_t v) {
    return checkedSet("Min", [&] {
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
        if (v < 0 || v > 5) throw Fault{};
        ProgressStyle_ = static_cast<std::uint8_t>(v);
        notify("ProgressStyle");
        rfDelRoundCorners();
        if (!ProgressImage_.isNull() && v == 5) {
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
        if (v == 2) BorderWidth_ = 3;
        notify("BorderStyle");
        rfAllPaint();
    });
}

bool Fillmeter::setMouseCursor(std::int32_t v) {
    return checkedSet("MouseCursor", [&] {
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
        syncingEnabled_ = true;
        QWidget::setEnabled(on);
        syncingEnabled_ = false;
        notify("Enabled");
    });
}

qint64 Fillmeter::hWnd() { return static_cast<qint64>(winId()); }

// --- numbered interface --------------------------------------------------------------

std::optional<std::int32_t> Fillmeter::dispidOf(const QString& propertyName) {
    for (std::size_t i = 0; i < std::size(kPropertyNames); ++i)
        if (propertyName == QLatin1String(kPropertyNames[i]))
            return Kelpa_Fillgauge::DISPID_Value + static_cast<std::int32_t>(i);
    return std::nullopt;
}

QString Fillmeter::propertyNameOf(std::int32_t dispid) {
    const std::int64_t i = wide(dispid) - Kelpa_Fillgauge::DISPID_Value;
    if (i < 0 || i >= static_cast<std::int64_t>(std::size(kPropertyNames))) return {};
    return QString::fromLatin1(kPropertyNames[i]);
}

bool Fillmeter::setByDispid(std::int32_t dispid, const QVariant& value) {
    using namespace Kelpa_Fillgauge;
    const QString name = propertyNameOf(dispid);
    if (name.isEmpty()) {
        report({{kErrNoSuchProperty, QStringLiteral("Kelpa.Fillmeter"),
                 QStringLiteral("Object doesn't support this property or method")}});
        return false;
    }
    const QByteArray nameLatin = name.toLatin1();
    auto refuse = [&] {
        report({invalidValue(nameLatin.constData())});
        return false;
    };
    auto asLong = [&](std::int32_t* out) {
        bool ok = false;
        const qlonglong x = value.toLongLong(&ok);
        if (!ok || x < std::numeric_limits<std::int32_t>::min() || x > std::numeric_limits<std::int32_t>::max())
            return false;
        *out = static_cast<std::int32_t>(x);
        return true;
    };
    auto asByte = [&](std::uint8_t* out) {
        std::int32_t x = 0;
        if (!asLong(&x) || x < 0 || x > 255) return false;
        *out = static_cast<std::uint8_t>(x);
        return true;
    };
    auto asPicture = [&](QImage* out) {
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
    case DISPID_Text: return value.canConvert<QString>() ? setText(value.toString()) : refuse();
    case DISPID_BoxWidthMargin: return asByte(&b) ? setBoxWidthMargin(b) : refuse();
    case DISPID_BoxHeightMargin: return asByte(&b) ? setBoxHeightMargin(b) : refuse();
    case DISPID_BoxWidth: return asByte(&b) ? setBoxWidth(b) : refuse();
    case DISPID_BorderStyle: return asLong(&l) ? setBorderStyle(l) : refuse();
    case DISPID_MouseCursor: return asLong(&l) ? setMouseCursor(l) : refuse();
    case DISPID_MouseIcon: return asPicture(&img) ? setMouseIcon(img) : refuse();
    case DISPID_Enabled: return value.canConvert<bool>() ? setEnabled(value.toBool()) : refuse();
    case DISPID_hWnd:
        report({{kErrReadOnly, QStringLiteral("Kelpa.Fillmeter.hWnd"), QStringLiteral("Property is read-only")}});
        return false;
    default: return refuse();
    }
}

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

// --- text helpers ----------------------------------------------------------------

std::optional<std::int64_t> Fillmeter::TextPercent(std::int32_t v, std::int32_t min, std::int32_t max) {
    const std::int64_t range = wide(max) - min;
    if (range == 0) return std::nullopt;
    return RoundHalfEven(static_cast<double>(wide(v) - min) / static_cast<double>(range) * 100.0);
}

QString Fillmeter::ExpandPlaceholders(QString text, std::int64_t p, std::int32_t max, std::int32_t min,
                                      std::int32_t value) {
    text.replace(QStringLiteral("%p"), QString::number(p), Qt::CaseSensitive);
    text.replace(QStringLiteral("%max"), QString::number(max), Qt::CaseSensitive);
    text.replace(QStringLiteral("%min"), QString::number(min), Qt::CaseSensitive);
    text.replace(QStringLiteral("%v"), QString::number(value), Qt::CaseSensitive);
    return text;
}

// --- events --------------------------------------------------------------------------

void Fillmeter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!screen_.isNull()) p.drawImage(0, 0, screen_);
}

void Fillmeter::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (!surfaceReady_ || QSize(W_, H_) != e->size()) UserControl_Resize();
}

void Fillmeter::UserControl_Resize() {
    // A resize ignores every error.
    try {
        ensureSurface();
        if (ProgressStyle_ == 5 && !ProgressImage_.isNull()) {
            const QSize want = pictureControlSize(rImgWidth_, rImgHeight_, BorderWidth_);
            if (size() != want) {
                resize(want);
                ensureSurface();
            }
        }
        rfAllPaint();
    } catch (...) {
    }
}

void Fillmeter::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) pressed_ = true;
    try {
        emit MouseDown(buttonCode(e->button()), shiftCode(e->modifiers()), float(e->position().x()),
                       float(e->position().y()));
    } catch (...) {
    }
}

void Fillmeter::mouseReleaseEvent(QMouseEvent* e) {
    const bool click = pressed_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    if (e->button() == Qt::LeftButton) pressed_ = false;
    try {
        emit MouseUp(buttonCode(e->button()), shiftCode(e->modifiers()), float(e->position().x()),
                     float(e->position().y()));
        if (click) emit Click();
    } catch (...) {
    }
}

void Fillmeter::mouseMoveEvent(QMouseEvent* e) { UserControl_MouseMove(e); }

void Fillmeter::UserControl_MouseMove(QMouseEvent* e) {
    try {
        routine("UserControl_MouseMove", "E3", [&] {
            emit MouseMove(buttonCode(e->buttons()), shiftCode(e->modifiers()), float(e->position().x()),
                           float(e->position().y()));
            // The cursor of this control only.
            ControlCursor(this, MouseCursor_, MouseIcon_);
        });
    } catch (Failure& f) {
        report(std::move(f.chain));
    }
}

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
    if (e->type() == QEvent::EnabledChange && !syncingEnabled_)
        Enabled_ = !testAttribute(Qt::WA_ForceDisabled);
}

// --- drawing -----------------------------------------------------------------------

bool Fillmeter::ensureSurface() {
    const QSize s = size();
    if (surfaceReady_ && QSize(W_, H_) == s) return false;
    W_ = s.width();
    H_ = s.height();
    // A widget stretched beyond any screen (a picture size from a damaged bag)
    // gets no memory picture rather than an allocation that cannot succeed;
    // drawing then paints nothing.
    const bool tooLarge = std::int64_t{W_} * H_ > kMaxSurfacePixels;
    mem_ = (s.isEmpty() || tooLarge) ? QImage() : QImage(s, QImage::Format_RGB32);
    if (!mem_.isNull()) mem_.fill(Qt::black);
    surfaceReady_ = true;
    return true;
}

void Fillmeter::copyToScreen() {
    screen_ = mem_;
    update();
}

void Fillmeter::drawValue(std::int32_t v) {
    if (!surfaceReady_ || QSize(W_, H_) != size()) UserControl_Resize();
    const std::int64_t range = wide(Max_) - Min_;
    if (range == 0) throw Fault{};
    const std::int64_t W = W_, H = H_, bw = BorderWidth_;
    const std::int64_t E = RoundHalfEven(static_cast<double>(bw) + static_cast<double>(W - 2 * bw) /
                                                                       static_cast<double>(range) *
                                                                       static_cast<double>(wide(v) - Min_));
    const OleColor C1 = ProgressColor1_;
    FillRectColor(mem_, BackColor_, 0, W, 0, H);
    switch (ProgressStyle_) {
    case 0: FillRectColor(mem_, C1, bw, E, bw, H - bw); break;
    case 1: rfGradientStylePaint(E); break;
    case 2: rfDrawBox(wide(v) - Min_, false); break;
    case 3: rfDrawBox(wide(v) - Min_, true); break;
    case 4:
        FillRectColor(mem_, C1, bw, E, bw, H - bw);
        if (BevelStyle_ == 1)
            rfDrawHardBevel(C1, BevelHeight_, E - 1, bw);
        else if (BevelStyle_ == 0)
            rfDrawLineRectSoftBevel(C1, DarkenColor(50, C1), E);
        break;
    case 5: rfDrawPicture(E); break;
    default: break;  // only reachable from stored properties: no bar
    }
    rfDrawBorder();
    rfDrawItemCount(v);
    copyToScreen();
}

void Fillmeter::rfAllPaint() {
    routine("rfAllPaint", "F1", [&] {
        ensureSurface();
        if (ProgressImage_.isNull() && ProgressStyle_ == 5) ProgressStyle_ = 0;
        rfSelectCorner();
        double points = TextFont_.pointSizeF();
        if (points <= 0) points = QFontInfo(TextFont_).pointSizeF();
        selectedFont_ = SelectFont(TextFont_.family(), static_cast<int>(RoundHalfEven(points)), TextFont_.italic(),
                                   TextFont_.strikeOut(), TextFont_.underline(), TextFont_.bold());
        FillRectColor(mem_, BackColor_, 0, W_, 0, H_);
        rfDrawBorder();
        copyToScreen();
    });
}

void Fillmeter::rfSelectCorner() {
    routine("rfSelectCorner", "F15", [&] {
        switch (BorderStyle_) {
        case 0: rfDelRoundCorners(); break;
        case 1:
        case 2: rfCreateRoundCorners(); break;
        default: break;
        }
    });
}

void Fillmeter::rfCreateRoundCorners() {
    routine("rfCreateRoundCorners", "F2", [&] {
        const int W = W_, H = H_;
        QRegion r(0, 0, W, H);
        // Three pixels off each corner.
        r -= QRegion(0, 0, 2, 1);
        r -= QRegion(0, 1, 1, 1);
        r -= QRegion(0, H - 1, 2, 1);
        r -= QRegion(0, H - 2, 1, 1);
        r -= QRegion(W - 2, 0, 2, 1);
        r -= QRegion(W - 1, 1, 1, 1);
        r -= QRegion(W - 2, H - 1, 2, 1);
        r -= QRegion(W - 1, H - 2, 1, 1);
        setMask(r);
        update();
    });
}

void Fillmeter::rfDelRoundCorners() {
    routine("rfDelRoundCorners", "F3", [&] {
        clearMask();
        update();
    });
}

void Fillmeter::rfDrawBorder() {
    routine("rfDrawBorder", "F4", [&] {
        const int bw = BorderWidth_;
        switch (BorderStyle_) {
        case 0:
            for (int i = 0; i < bw; ++i) rfDrawLineRect(i, BorderColor_);
            break;
        case 1:
            for (int i = 0; i < bw; ++i) rfDrawRoundRect(i, BorderColor_);
            break;
        case 2: {
            const OleColor parent = ParentBackColor(this);
            rfDrawRoundRect(1, BorderColor_);
            rfDrawRoundRect(0, BlendColor(parent, BorderColor_, 30));
            rfDrawRoundRect(2, BlendColor(BackColor_, BorderColor_, 30));
            break;
        }
        default: break;
        }
    });
}

void Fillmeter::rfDrawLineRect(std::int64_t i, OleColor c) {
    routine("rfDrawLineRect", "F9", [&] {
        const std::int64_t W = W_, H = H_;
        FillRectColor(mem_, c, i, i + 1, i, H - i);
        FillRectColor(mem_, c, W - i - 1, W - i, i, H - i);
        FillRectColor(mem_, c, i, W - i, i, i + 1);
        FillRectColor(mem_, c, i, W - i, H - i - 1, H - i);
    });
}

void Fillmeter::rfDrawRoundRect(std::int64_t i, OleColor c) {
    routine("rfDrawRoundRect", "F12", [&] {
        const std::int64_t W = W_, H = H_;
        // Rounded outline of (i, i)..(W - i, H - i) with 5 x 5 corner ellipses:
        // straight edges stop two pixels short of each corner, one diagonal
        // pixel turns the corner.
        const std::int64_t x0 = i, y0 = i, x1 = W - i - 1, y1 = H - i - 1;
        if (x1 < x0 || y1 < y0) return;
        auto px = [&](std::int64_t x, std::int64_t y) { FillRectColor(mem_, c, x, x + 1, y, y + 1); };
        FillRectColor(mem_, c, x0 + 2, x1 - 1, y0, y0 + 1);
        FillRectColor(mem_, c, x0 + 2, x1 - 1, y1, y1 + 1);
        FillRectColor(mem_, c, x0, x0 + 1, y0 + 2, y1 - 1);
        FillRectColor(mem_, c, x1, x1 + 1, y0 + 2, y1 - 1);
        px(x0 + 1, y0 + 1);
        px(x1 - 1, y0 + 1);
        px(x0 + 1, y1 - 1);
        px(x1 - 1, y1 - 1);
        // The eight pixels that fill the rounded corners out.
        for (std::int64_t j = 0; j <= 1; ++j) {
            px(W - i - 2 + j, i + j);
            px(W - i - 1 - j, H - i - 2 + j);
            px(i + 1 - j, i + j);
            px(i + j, H - i - 2 + j);
        }
    });
}

void Fillmeter::rfDrawBox(std::int64_t o, bool gradient) {
    routine("rfDrawBox", "F5", [&] {
        const std::int64_t W = W_, H = H_, bw = BorderWidth_;
        const std::int64_t bwm = BoxWidthMargin_, bhm = BoxHeightMargin_;
        const std::int64_t P = BoxWidth_ + bwm;
        if (P > 255 || P == 0) throw Fault{};  // the pitch is a byte; 0 would divide by zero
        const std::int64_t I = W - 2 * bw;
        // No room inside the border: the box arithmetic gives no box and no
        // remainder, so nothing is drawn (and nothing is wrong).
        if (I < 0) return;
        const std::int64_t N = I / P;
        const std::int64_t R = I % P;
        const std::int64_t range = wide(Max_) - Min_;
        if (range == 0) throw Fault{};
        const double k = static_cast<double>(I) / static_cast<double>(range);
        const auto n = std::min<std::int64_t>(
            static_cast<std::int64_t>(std::floor((static_cast<double>(o) * k + static_cast<double>(R)) / P)), N);
        const std::int64_t X = bw + n * P;
        const std::int64_t top = bw + bhm, bottom = H - bw - bhm;
        const bool remainder = o == range && R > 2 * bwm;
        const OleColor C1 = ProgressColor1_;

        if (!gradient) {
            FillRectColor(mem_, C1, bw, X, top, bottom);
            if (remainder) FillRectColor(mem_, C1, W - bw - R + bwm, W - bw - bwm, top, bottom);
        } else {
            const int gs = GradientStyle_;
            if (gs >= 0 && gs <= 5) {
                const OleColor G = (gs % 2 == 0) ? DarkenColor(60, C1) : ProgressColor2_;
                if (gs <= 1) {
                    GradientFill(mem_, C1, G, bw, X, top, bottom, false);
                    if (remainder) GradientFill(mem_, C1, G, W - bwm - R, W - 2 * bwm, top, bottom, false);
                } else if (gs <= 3) {
                    rfDrawGDHorizontal(C1, G, bw, X, top, bottom, W);
                    if (remainder) FillRectColor(mem_, G, W - bwm - R, W - 2 * bwm, top, H - 2 * bhm);
                } else {
                    const std::int64_t d = H - 2 * (bw + bhm);
                    const std::int64_t odd = d % 2;
                    const std::int64_t half = RoundHalfEven(static_cast<double>(d) / 2.0);
                    const std::int64_t S = top + half - odd - wide(GradientPosition_);
                    const std::int64_t end = H - bw - bhm + odd;
                    GradientFill(mem_, C1, G, bw, X, top, S, false);
                    GradientFill(mem_, G, C1, bw, X, S, end, false);
                    if (remainder) {
                        const std::int64_t l = W - bw - R + bwm, r = W - bw - bwm;
                        GradientFill(mem_, C1, G, l, r, top, S, false);
                        GradientFill(mem_, G, C1, l, r, S, end, false);
                    }
                }
            }
        }
        rfEraseExcepBox(BoxWidth_, static_cast<int>(bwm), static_cast<int>(bhm));
    });
}

void Fillmeter::rfEraseExcepBox(int boxWidth, int bwm, int bhm) {
    routine("rfEraseExcepBox", "F13", [&] {
        const std::int64_t W = W_, H = H_, bw = BorderWidth_;
        const std::int64_t P = std::int64_t{boxWidth} + bwm;
        if (P > 255 || P == 0) throw Fault{};
        const std::int64_t I = W - 2 * bw;
        const std::int64_t m = RoundHalfEven(static_cast<double>(I) / static_cast<double>(P));
        for (std::int64_t x = bw; x <= P * m; x += P)
            FillRectColor(mem_, BackColor_, x, std::min(x + bwm, W - bw - 1), bw + bhm, H - bw - bhm);
        FillRectColor(mem_, BackColor_, bw, W - bw, H - bw - bhm, H - bw);
        FillRectColor(mem_, BackColor_, W - bw - bwm, W - bw, bw + bhm, H - bw);
    });
}

void Fillmeter::rfGradientStylePaint(std::int64_t E) {
    routine("rfGradientStylePaint", "F14", [&] {
        const std::int64_t W = W_, H = H_, bw = BorderWidth_;
        const OleColor C1 = ProgressColor1_, C2 = ProgressColor2_, D = DarkenColor(60, C1);
        const std::int64_t half = RoundHalfEven(static_cast<double>(H - 2 * bw) / 2.0);
        switch (GradientStyle_) {
        case 0: GradientFill(mem_, C1, D, bw, E, bw, H - bw, false); break;
        case 1: GradientFill(mem_, C1, C2, bw, E, bw, H - bw, false); break;
        case 2: rfDrawGDHorizontal(C1, D, bw, E, bw, H - bw, W); break;
        case 3: rfDrawGDHorizontal(C1, C2, bw, E, bw, H - bw, W); break;
        case 4: {
            const std::int64_t S = bw + half - wide(GradientPosition_);
            GradientFill(mem_, C1, D, bw, E, bw, S, false);
            GradientFill(mem_, D, C1, bw, E, S, H - bw, false);
            break;
        }
        case 5: {
            const std::int64_t S = bw + half + wide(GradientPosition_);
            GradientFill(mem_, C1, C2, bw, E, bw, S, false);
            GradientFill(mem_, C2, C1, bw, E, S, H - bw, false);
            break;
        }
        default: break;
        }
    });
}

void Fillmeter::rfDrawGDHorizontal(OleColor a, OleColor b, std::int64_t left, std::int64_t right,
                                   std::int64_t top, std::int64_t bottom, std::int64_t span) {
    routine("rfDrawGDHorizontal", "F6", [&] {
        if (span == 0) throw Fault{};
        const double sr = (GetRed(a) - GetRed(b)) / static_cast<double>(span);
        const double sg = (GetGreen(a) - GetGreen(b)) / static_cast<double>(span);
        const double sb = (GetBlue(a) - GetBlue(b)) / static_cast<double>(span);
        const std::int64_t from = std::max<std::int64_t>(left, 0);
        const std::int64_t to = std::min<std::int64_t>(right, W_);
        for (std::int64_t x = from; x < to; ++x) {
            const double j = static_cast<double>(x - left);
            auto channel = [j](int start, double step) { return RoundHalfEven(std::max(0.0, start - j * step)); };
            FillRectColor(mem_, ComposeColor(channel(GetRed(a), sr), channel(GetGreen(a), sg), channel(GetBlue(a), sb)),
                          x, x + 1, top, bottom);
        }
    });
}

void Fillmeter::rfDrawHardBevel(OleColor a, int n, std::int64_t c, std::int64_t d) {
    routine("rfDrawHardBevel", "F7", [&] {
        const OleColor L1 = LightenColor(100, a), D1 = DarkenColor(100, a);
        const OleColor L2 = LightenColor(50, a), D2 = DarkenColor(80, a);
        const std::int64_t Hp = H_;
        auto colour = [&](std::int64_t i, OleColor k) { return i == n ? a : k; };
        for (std::int64_t i = 0; i <= n; ++i)
            FillRectColor(mem_, colour(i, L1), d + i, std::max(c - i, d + i), d + i, d + i + 1);
        for (std::int64_t i = 0; i <= n; ++i) {
            const std::int64_t r = Hp - d - 1 - i;
            FillRectColor(mem_, colour(i, D1), d + i, std::max(c - i, d + i), r, r + 1);
        }
        const std::int64_t lastLeft = c < n + d ? c - d : n;
        for (std::int64_t i = 0; i <= lastLeft; ++i)
            FillRectColor(mem_, colour(i, L2), d + i, d + i + 1, d + i + 1, Hp - d - i - 1);
        if (d + 2 * std::int64_t{n} < c)
            for (std::int64_t i = 0; i <= n; ++i)
                FillRectColor(mem_, colour(i, D2), c - i, c - i + 1, d + i, Hp - d - i);
    });
}

void Fillmeter::rfDrawLineRectSoftBevel(OleColor a, OleColor b, std::int64_t E) {
    routine("rfDrawLineRectSoftBevel", "F10", [&] {
        const std::int64_t n = BevelHeight_, bw = BorderWidth_, H = H_;
        if (n == 0) throw Fault{};  // a depth of 0 (only from stored properties) has no step
        const double sr = (GetRed(a) - GetRed(b)) / static_cast<double>(n);
        const double sg = (GetGreen(a) - GetGreen(b)) / static_cast<double>(n);
        const double sb = (GetBlue(a) - GetBlue(b)) / static_cast<double>(n);
        // The running colour is kept in whole channels, rounded after each ring;
        // the rounding can carry a channel past 255, which ComposeColor holds.
        std::int64_t r = GetRed(b), g = GetGreen(b), bl = GetBlue(b);
        for (std::int64_t i = 0; i <= n; ++i) {
            if (E - i < i + bw) break;
            const OleColor cur = ComposeColor(r, g, bl);
            if (i < n)
                outline(mem_, cur, i + bw, i + bw, E - i, H - i - bw);
            else
                FillRectColor(mem_, cur, n + bw, E - n, n + bw, H - n - bw);
            r = RoundHalfEven(static_cast<double>(r) + sr);
            g = RoundHalfEven(static_cast<double>(g) + sg);
            bl = RoundHalfEven(static_cast<double>(bl) + sb);
        }
    });
}

void Fillmeter::rfDrawPicture(std::int64_t E) {
    routine("rfDrawPicture", "F11", [&] {
        if (ProgressImage_.isNull()) throw Fault{};
        const QImage src = ProgressImage_.convertToFormat(QImage::Format_RGB32);
        const std::int64_t bw = BorderWidth_, pw = rImgWidth_, ph = rImgHeight_;
        if (PictureStyle_ == 1) {
            blit(mem_, E - pw + bw, bw, src, bw, bw, pw, ph);
        } else {
            blit(mem_, bw, bw, src, bw, bw, pw, ph);
            FillRectColor(mem_, BackColor_, E, W_ - bw, bw, H_ - bw);
        }
    });
}

void Fillmeter::rfDrawItemCount(std::int32_t v) {
    routine("rfDrawItemCount", "F8", [&] {
        const auto p = TextPercent(v, Min_, Max_);
        if (!p) throw Fault{};
        const QString text = ExpandPlaceholders(Text_, *p, Max_, Min_, Value_);
        const std::int64_t W = W_, H = H_, bw = BorderWidth_, margin = TextAlignMargin_;
        std::int64_t left = 0, right = W;
        int align = 0;
        switch (TextAlign_) {
        case 0: left = bw + margin; right = W; align = Qt::AlignLeft; break;
        case 1: left = bw; right = W - bw - margin; align = Qt::AlignRight; break;
        case 2: left = 0; right = W; align = Qt::AlignHCenter; break;
        default: DrawnText_.clear(); return;
        }
        DrawnText_ = text;
        if (right <= left) return;
        const QRect rect(toInt(left), 0, toInt(right - left), toInt(H));
        DrawTextRect(mem_, selectedFont_, TextFontColor_, rect, text, TextFontBackColor_, TextFontBackStyle_ == 0,
                     Qt::TextSingleLine | Qt::AlignVCenter | align);
    });
}

}  // namespace zq
