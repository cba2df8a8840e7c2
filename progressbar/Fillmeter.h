// Fillmeter: a progress bar widget. Shows a value between Min and Max as a bar
// in one of six styles (solid, gradient, boxes, gradient boxes, bevel,
// picture) with a text drawn over it, inside a square, round or soft round
// border.
//
// Every drawing goes into a memory image of the control's size and reaches the
// screen in one copy. The bar and its text are drawn only when Value is set;
// a repaint of the background and border (after a resize, a colour or border
// change, loading the stored properties) leaves an empty bar.
//
// Errors never leave as exceptions. A setter that fails returns false and the
// error stays readable from the control: number, source and description.
// Refused property values are error 380 with source "Kelpa.Fillmeter.<name>";
// a failing drawing routine reports 0x80040064 "Fillmeter Error(<code>)" with
// source "Kelpa.Fillmeter.<routine>", and its caller reports again under its
// own name, so errorTrail() lists the chain from the innermost routine out.
#pragma once

#include <QFont>
#include <QImage>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

#include "Common_Function.h"
#include "PropertyBag.h"
#include "fillgauge_export.h"

namespace zq {

// Names and identifiers of the control's type library.
namespace Kelpa_Fillgauge {

inline constexpr const char* TypeLibraryName = "Kelpa_Fillgauge";
inline constexpr const char* ClassName = "Fillmeter";
inline constexpr const char* ProgId = "Kelpa_Fillgauge.Fillmeter";
inline constexpr const char* DefaultInterfaceName = "_Fillmeter";
inline constexpr const char* EventInterfaceName = "__Fillmeter";
inline constexpr const char* TypeLibraryId = "{D10AE3CD-522C-4EB1-81B4-8352B22CEB1A}";
inline constexpr const char* ClassId = "{D5F27E3A-C7E7-4528-9DB9-F2CD89334E38}";
inline constexpr const char* DefaultInterfaceId = "{EFF27BD8-6524-4EDF-AF4B-B5A6CA2CBC76}";
inline constexpr const char* EventInterfaceId = "{6D611279-4B07-4FE7-8C00-A6116B9B1E54}";
inline constexpr int VersionMajor = 2;
inline constexpr int VersionMinor = 0;
inline constexpr int Locale = 0x409;

enum class lProStyle_QV : std::int32_t {
    DEFAULT_QV = 0, GRADIENTDEFAULT_QV = 1, BOX_QV = 2, GRADIENTBOX_QV = 3, BEVEL_QV = 4, PICTURE_QV = 5
};
enum class Enum_GradientStyle_QV : std::int32_t {
    VERTICAL_AT_QV = 0, VERTICAL_QV = 1, HORIZONTAL_AT_QV = 2, HORIZONTAL_QV = 3, MIDDLE_AT_QV = 4, MIDDLE_QV = 5
};
enum class Enum_TextFontBackStyle_QV : std::int32_t { DEFAULT_QV = 0, TRANSPARENT_QV = 1 };
enum class Enum_BevelStyle_QV : std::int32_t { SOFT_QV = 0, HARD_QV = 1 };
enum class Enum_PictureStyle_QV : std::int32_t { SHOW_QV = 0, MOVE_QV = 1 };
enum class Enum_BorderStyle_QV : std::int32_t { DEFAULT_QV = 0, ROUND_QV = 1, SOFTROUND_QV = 2 };
enum class Enum_MouseCursor : std::int32_t {
    MC_ARROW_QV = 0, MC_CROSS_QV, MC_HAND_QV, MC_HELP_QV, MC_IBEAM_QV, MC_ICON_QV, MC_NO_QV, MC_SIZE_QV,
    MC_SIZEALL_QV, MC_SIZENESW_QV, MC_SIZENS_QV, MC_SIZENWSE_QV, MC_SIZEWE_QV, MC_UPARROW_QV, MC_WAIT_QV
};
enum class PAlignMargin_QV : std::int32_t { AUTO_QV = 0, CUSTOM_QV = 1 };
enum class Enum_TextBackStyle : std::int32_t { TB_DEFAULT_QV = 0, TB_TRANSPARENCY_QV = 1 };
enum class Enum_ToolTipStyle : std::int32_t {
    STANDARD_ACTIVE_QV = 0, STANDARD_ALWAY_QV = 1, BALLOON_ACTIVE_QV = 2, BALLOON_ALWAY_QV = 3
};
enum class Enum_ToolTipIcon : std::int32_t { TI_NONE_QV = 0, TI_INFO_QV = 1, TI_WARNING_QV = 2, TI_ERROR_QV = 3 };

// Property numbers of the default interface.
enum Dispid : std::int32_t {
    DISPID_Value = 0x68030000,
    DISPID_Min,
    DISPID_Max,
    DISPID_TextFontBackStyle,
    DISPID_TextFontBackColor,
    DISPID_TextAlignMargin,
    DISPID_TextAlign,
    DISPID_TextFontColor,
    DISPID_TextFont,
    DISPID_ProgressStyle,
    DISPID_ProgressColor1,
    DISPID_ProgressColor2,
    DISPID_BorderWidth,
    DISPID_BorderColor,
    DISPID_BackColor,
    DISPID_ProgressImage,
    DISPID_PictureStyle,
    DISPID_BevelHeight,
    DISPID_BevelStyle,
    DISPID_GradientStyle,
    DISPID_GradientPosition,
    DISPID_Text,
    DISPID_BoxWidthMargin,
    DISPID_BoxHeightMargin,
    DISPID_BoxWidth,
    DISPID_BorderStyle,
    DISPID_MouseCursor,
    DISPID_MouseIcon,
    DISPID_Enabled,
    DISPID_hWnd,  // 0x6803001D
};

// Event numbers of the event interface.
enum EventDispid : std::int32_t {
    DISPID_Click = 1, DISPID_MouseDown, DISPID_MouseUp, DISPID_MouseMove, DISPID_KeyDown, DISPID_KeyUp
};

}  // namespace Kelpa_Fillgauge

// One error as the host's error object carries it.
struct FILLGAUGE_EXPORT FillmeterError {
    std::int32_t Number = 0;
    QString Source;
    QString Description;
    bool operator==(const FillmeterError&) const = default;
};

class FILLGAUGE_EXPORT Fillmeter : public QWidget {
    Q_OBJECT

public:
    static constexpr std::int32_t kErrInvalidPropertyValue = 380;
    static constexpr std::int32_t kErrReadOnly = 383;
    static constexpr std::int32_t kErrNoSuchProperty = 438;
    static constexpr std::int32_t kErrObject = static_cast<std::int32_t>(0x80040064u);

    // A new instance with the defaults of a control placed on a window.
    explicit Fillmeter(QWidget* parent = nullptr);
    ~Fillmeter() override;

    // --- properties (getters return the member as stored) -------------------
    std::int32_t Value() const { return Value_; }
    bool setValue(std::int32_t v);  // Min..Max; draws the bar and the text
    std::int32_t Min() const { return Min_; }
    bool setMin(std::int32_t v);  // must be below Max
    std::int32_t Max() const { return Max_; }
    bool setMax(std::int32_t v);  // no check
    std::int32_t TextFontBackStyle() const { return TextFontBackStyle_; }
    bool setTextFontBackStyle(std::int32_t v);
    OleColor TextFontBackColor() const { return TextFontBackColor_; }
    bool setTextFontBackColor(OleColor c);
    std::int32_t TextAlignMargin() const { return TextAlignMargin_; }
    bool setTextAlignMargin(std::int32_t v);
    std::int32_t TextAlign() const { return TextAlign_; }
    bool setTextAlign(std::int32_t v);
    OleColor TextFontColor() const { return TextFontColor_; }
    bool setTextFontColor(OleColor c);
    QFont TextFont() const { return TextFont_; }
    bool setTextFont(const QFont& f);  // takes effect at the next repaint
    std::int32_t ProgressStyle() const { return ProgressStyle_; }
    bool setProgressStyle(std::int32_t v);
    OleColor ProgressColor1() const { return ProgressColor1_; }
    bool setProgressColor1(OleColor c);
    OleColor ProgressColor2() const { return ProgressColor2_; }
    bool setProgressColor2(OleColor c);
    std::uint8_t BorderWidth() const { return BorderWidth_; }
    bool setBorderWidth(std::uint8_t v);
    OleColor BorderColor() const { return BorderColor_; }
    bool setBorderColor(OleColor c);
    OleColor BackColor() const { return BackColor_; }
    bool setBackColor(OleColor c);
    QImage ProgressImage() const { return ProgressImage_; }
    bool setProgressImage(const QImage& img);
    std::int32_t PictureStyle() const { return PictureStyle_; }
    bool setPictureStyle(std::int32_t v);
    std::uint8_t BevelHeight() const { return BevelHeight_; }
    bool setBevelHeight(std::uint8_t v);  // 0 is stored as 1
    std::int32_t BevelStyle() const { return BevelStyle_; }
    bool setBevelStyle(std::int32_t v);
    std::int32_t GradientStyle() const { return GradientStyle_; }
    bool setGradientStyle(std::int32_t v);
    std::int32_t GradientPosition() const { return GradientPosition_; }
    bool setGradientPosition(std::int32_t v);
    QString Text() const { return Text_; }
    bool setText(const QString& t);  // shown at the next Value setting
    std::uint8_t BoxWidthMargin() const { return BoxWidthMargin_; }
    bool setBoxWidthMargin(std::uint8_t v);
    std::uint8_t BoxHeightMargin() const { return BoxHeightMargin_; }
    bool setBoxHeightMargin(std::uint8_t v);
    std::uint8_t BoxWidth() const { return BoxWidth_; }
    bool setBoxWidth(std::uint8_t v);
    std::int32_t BorderStyle() const { return BorderStyle_; }
    bool setBorderStyle(std::int32_t v);
    std::int32_t MouseCursor() const { return MouseCursor_; }
    bool setMouseCursor(std::int32_t v);
    QImage MouseIcon() const { return MouseIcon_; }
    bool setMouseIcon(const QImage& img);
    bool Enabled() const { return Enabled_; }
    // Stores the flag and applies it to the widget. QWidget::setEnabled called
    // directly keeps the property in step too.
    bool setEnabled(bool on);
    // The native window handle of the control (makes the widget native).
    qint64 hWnd();
    // Size of the stored picture in pixels, as recorded or loaded.
    std::int32_t rImgWidth() const { return rImgWidth_; }
    std::int32_t rImgHeight() const { return rImgHeight_; }

    // --- numbered interface ----------------------------------------------------
    static std::optional<std::int32_t> dispidOf(const QString& propertyName);
    static QString propertyNameOf(std::int32_t dispid);
    // Sets or reads a property by its number. Unknown numbers report error 438,
    // a value of the wrong kind or range 380, hWnd set 383.
    bool setByDispid(std::int32_t dispid, const QVariant& value);
    QVariant getByDispid(std::int32_t dispid);

    // --- stored properties -----------------------------------------------------
    bool UserControl_InitProperties();
    bool UserControl_ReadProperties(const PropertyBag& bag);
    bool UserControl_WriteProperties(PropertyBag& bag);
    // The stored keys in the order they are written.
    static QStringList storedKeys();

    // --- errors ----------------------------------------------------------------
    // The last error reported by the control (Number 0 when none yet).
    const FillmeterError& lastError() const { return lastError_; }
    // The whole chain of the last failure, innermost routine first.
    const std::vector<FillmeterError>& errorTrail() const { return errorTrail_; }
    void clearError();

    // --- drawing results -------------------------------------------------------
    // The memory picture every routine paints into, and the image the screen
    // shows (the memory picture as of its last copy).
    const QImage& memoryImage() const { return mem_; }
    const QImage& screenImage() const { return screen_; }
    // The text as drawn by the last Value setting (placeholders replaced).
    QString DrawnText() const { return DrawnText_; }

    // Text percentage round((v - Min) / (Max - Min) x 100); nothing when Max
    // equals Min.
    static std::optional<std::int64_t> TextPercent(std::int32_t v, std::int32_t min, std::int32_t max);
    // Replaces "%p", "%max", "%min" and "%v" in that order, case-sensitively.
    static QString ExpandPlaceholders(QString text, std::int64_t p, std::int32_t max, std::int32_t min,
                                      std::int32_t value);

signals:
    void Click();
    void MouseDown(qint16 Button, qint16 Shift, float X, float Y);
    void MouseUp(qint16 Button, qint16 Shift, float X, float Y);
    void MouseMove(qint16 Button, qint16 Shift, float X, float Y);
    void KeyDown(qint16 KeyCode, qint16 Shift);
    void KeyUp(qint16 KeyCode, qint16 Shift);
    // A property was set successfully; the host stores its bag again.
    void propertyChanged(const QString& name);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    struct Failure;  // a routine's error on its way out, with its chain

    // Runs body as the named routine: any failure inside is reported again as
    // error 0x80040064 under this routine's name and code.
    template <class F>
    void routine(const char* name, const char* code, F&& body);
    // Runs the body of a property set: any failure becomes error 380 of prop.
    template <class F>
    bool checkedSet(const char* prop, F&& body);
    // Runs a set without a handler of its own: a routine's failure is
    // reported as it comes.
    template <class F>
    bool plainSet(F&& body);
    void report(std::vector<FillmeterError> chain);
    void notify(const char* prop);

    void UserControl_Initialize();
    void UserControl_Resize();
    void UserControl_MouseMove(QMouseEvent* e);
    bool ensureSurface();
    void copyToScreen();
    void drawValue(std::int32_t v);

    void rfAllPaint();
    void rfCreateRoundCorners();
    void rfDelRoundCorners();
    void rfSelectCorner();
    void rfDrawBorder();
    void rfDrawLineRect(std::int64_t inset, OleColor c);
    void rfDrawRoundRect(std::int64_t inset, OleColor c);
    void rfDrawBox(std::int64_t o, bool gradient);
    void rfEraseExcepBox(int boxWidth, int bwm, int bhm);
    void rfGradientStylePaint(std::int64_t E);
    void rfDrawGDHorizontal(OleColor a, OleColor b, std::int64_t left, std::int64_t right,
                            std::int64_t top, std::int64_t bottom, std::int64_t span);
    void rfDrawHardBevel(OleColor a, int n, std::int64_t c, std::int64_t d);
    void rfDrawLineRectSoftBevel(OleColor a, OleColor b, std::int64_t E);
    void rfDrawPicture(std::int64_t E);
    void rfDrawItemCount(std::int32_t v);

    // Properties.
    std::int32_t Value_ = 0;
    std::int32_t Min_ = 0;
    std::int32_t Max_ = 100;
    std::int32_t TextFontBackStyle_ = 1;
    OleColor TextFontBackColor_ = 0;
    std::int32_t TextAlignMargin_ = 0;
    std::int32_t TextAlign_ = 2;
    OleColor TextFontColor_ = 0;
    QFont TextFont_;
    std::uint8_t ProgressStyle_ = 3;
    OleColor ProgressColor1_ = 0;
    OleColor ProgressColor2_ = 0;
    std::uint8_t BorderWidth_ = 3;
    OleColor BorderColor_ = 0;
    OleColor BackColor_ = 0;
    QImage ProgressImage_;
    std::int32_t PictureStyle_ = 0;
    std::uint8_t BevelHeight_ = 1;
    std::int32_t BevelStyle_ = 0;
    std::int32_t GradientStyle_ = 4;
    std::int32_t GradientPosition_ = 0;
    QString Text_;
    std::uint8_t BoxWidthMargin_ = 1;
    std::uint8_t BoxHeightMargin_ = 1;
    std::uint8_t BoxWidth_ = 6;
    std::int32_t BorderStyle_ = 2;
    std::int32_t MouseCursor_ = 0;
    QImage MouseIcon_;
    bool Enabled_ = true;
    std::int32_t rImgWidth_ = 0;
    std::int32_t rImgHeight_ = 0;

    // Drawing state.
    int W_ = 0;
    int H_ = 0;
    QImage mem_;
    QImage screen_;
    QFont selectedFont_;
    QString DrawnText_;
    bool surfaceReady_ = false;
    bool pressed_ = false;
    bool syncingEnabled_ = false;

    FillmeterError lastError_;
    std::vector<FillmeterError> errorTrail_;
};

}  // namespace zq
