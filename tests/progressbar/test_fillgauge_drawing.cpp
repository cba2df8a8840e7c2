// Fillmeter drawing: pixel probes on the memory image (text "" wherever pixels
// are checked, so no font is involved), the colour helpers, the window region,
// the text and its placeholders, and the faults that must end in an error.
#include <gtest/gtest.h>

#include <QFontMetrics>

#include <climits>
#include <cstdlib>

#include "FillgaugeTestSupport.h"

namespace zq {
namespace {

using namespace Common_Function;
using test::colourAt;
using test::rgb;

// Probes compare colours exactly, so bar, background and border must differ from one another in
// every test that uses them.
const OleColor kBar = rgb(200, 0, 0);
const OleColor kBack = rgb(255, 255, 255);
const OleColor kBorder = rgb(0, 0, 90);

// A control with a square border in plain colours, ready for probes.
void plain(Fillmeter& f, int w, int h, int style) {
    // A failed ASSERT leaves only this helper, not the test that called it; the test then runs on
    // with a half-configured control. ASSERT also needs a void function, which is why nothing is
    // returned here.
    f.resize(w, h);
    ASSERT_TRUE(f.setBorderStyle(0));
    // Most probe coordinates below follow from this width: a control 100 wide has its inner
    // columns at 3..96, and one 20 high has its inner rows at 3..16.
    ASSERT_TRUE(f.setBorderWidth(3));
    ASSERT_TRUE(f.setBorderColor(kBorder));
    ASSERT_TRUE(f.setBackColor(kBack));
    ASSERT_TRUE(f.setProgressColor1(kBar));
    ASSERT_TRUE(f.setProgressStyle(style));
}

// Returns a copy, so a caller can loop over it while the control goes on changing.
std::vector<FillmeterError> trailOf(const Fillmeter& f) { return f.errorTrail(); }

// Looks for one entry at any depth of the trail; source, text and error number must all match.
bool trailHas(const Fillmeter& f, const QString& source, const QString& description) {
    for (const auto& e : trailOf(f))
        if (e.Source == source && e.Description == description && e.Number == Fillmeter::kErrObject) return true;
    return false;
}

// --- bar end and text ----------------------------------------------------------------

TEST(FillmeterDrawing, BarEndRunsFromTheBorderToTheOtherBorder) {
    // The end is the first column after the bar. With 194 inner columns, value 50 gives 3 + 97 =
    // 100 and value 100 gives 3 + 194 = 197, where the right border starts.
    const struct {
        int value;
        int end;
    } cases[] = {{0, 3}, {50, 100}, {100, 197}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        Fillmeter f;
        plain(f, 200, 20, 0);
        ASSERT_TRUE(f.setValue(c.value));
        const int y = 10;
        // At value 0 the column before the end is 2, which is border and not bar; at value 100 the
        // end column itself is border.
        EXPECT_EQ(colourAt(f, c.end - 1, y), c.end > 3 ? kBar : kBorder);
        EXPECT_EQ(colourAt(f, c.end, y), c.end < 197 ? kBack : kBorder);
        // Setting Value must also bring the finished memory image to the screen image.
        EXPECT_EQ(f.screenImage(), f.memoryImage());
    }
}

TEST(FillmeterDrawing, TextPlaceholdersAreReplacedInOrder) {
    // A percent sign that starts no known placeholder stays as it is: in "(%p%)" the %p becomes 25
    // and the second % is literal. Upper-case %P and %V are not placeholders.
    const struct {
        const char* text;
        int min, max, value;
        const char* drawn;
    } cases[] = {
        {"%pmax", 0, 100, 25, "25max"},
        {"%v/%max (%p%)", 0, 200, 50, "50/200 (25%)"},
        {"%p%", 0, 8, 1, "12%"},  // round(12.5) to even
        {"%p%", 0, 8, 3, "38%"},  // round(37.5) to even
        {"%min..%max %P %V %v", -5, 15, 10, "-5..15 %P %V 10"},
        {"", 0, 100, 10, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Fillmeter f;
        f.resize(120, 20);
        ASSERT_TRUE(f.setMax(c.max));
        ASSERT_TRUE(f.setMin(c.min));
        ASSERT_TRUE(f.setText(QString::fromUtf8(c.text)));
        // Value comes last because DrawnText reports what the latest Value set drew, not the Text
        // property.
        ASSERT_TRUE(f.setValue(c.value));
        EXPECT_EQ(f.DrawnText(), QString::fromUtf8(c.drawn));
    }
}

TEST(FillmeterDrawing, TextAloneChangesNothingUntilValueIsSet) {
    Fillmeter f;
    f.resize(120, 20);
    ASSERT_TRUE(f.setText(QStringLiteral("0%")));
    ASSERT_TRUE(f.setValue(0));
    // A QImage copy keeps its pixels when the control later paints into its own image, so this
    // stays the old picture to compare with.
    const QImage shown = f.screenImage();
    ASSERT_TRUE(f.setText(QStringLiteral("50%")));
    EXPECT_EQ(f.DrawnText(), QStringLiteral("0%"));
    EXPECT_EQ(f.screenImage(), shown);
    ASSERT_TRUE(f.setValue(50));
    EXPECT_EQ(f.DrawnText(), QStringLiteral("50%"));
    EXPECT_NE(f.screenImage(), shown);
}

TEST(FillmeterDrawing, SettingBackColorAfterValueLeavesAnEmptyBar) {
    Fillmeter f;
    plain(f, 100, 20, 0);
    ASSERT_TRUE(f.setValue(50));
    // Makes sure there is a bar to lose: value 50 ends it at column 50, so column 20 is inside it.
    ASSERT_EQ(colourAt(f, 20, 10), kBar);
    const OleColor grey = rgb(90, 90, 90);
    ASSERT_TRUE(f.setBackColor(grey));
    EXPECT_EQ(colourAt(f, 20, 10), grey);
    // The repaint after a colour change draws background and border but no bar; the bar returns
    // with the next Value set.
    EXPECT_EQ(colourAt(f, 0, 0), kBorder);
}

TEST(FillmeterDrawing, RightAlignedTextEndsAtTheMargin) {
    Fillmeter f;
    plain(f, 120, 24, 0);
    ASSERT_TRUE(f.setTextAlign(1));
    ASSERT_TRUE(f.setTextAlignMargin(10));
    // Gives the text a solid red cell. The search then finds the edge of the cell, whose place
    // follows from the margin, and not the edge of a glyph, which would depend on the font.
    ASSERT_TRUE(f.setTextFontBackStyle(0));
    ASSERT_TRUE(f.setTextFontBackColor(rgb(255, 0, 0)));
    ASSERT_TRUE(f.setText(QStringLiteral("88")));
    ASSERT_TRUE(f.setValue(0));
    int rightmost = -1;
    // The loops cover only the inner area, since border pixels also differ from the background.
    // Value 0 keeps the bar out of the search as well.
    for (int y = 3; y < 21; ++y)
        for (int x = 3; x < 117; ++x)
            if (colourAt(f, x, y) != kBack) rightmost = std::max(rightmost, x);
    EXPECT_EQ(rightmost, 106);  // 120 - 3 - 10 = 107, exclusive
}

TEST(FillmeterDrawing, KoreanTextIsDrawnWhole) {
    // Measures the text by counting the columns that hold at least one pixel of the red cell. It
    // uses EXPECT because ASSERT cannot be used in a lambda that returns a value.
    auto cellWidth = [](const QString& text) {
        Fillmeter f;
        plain(f, 300, 30, 0);
        EXPECT_TRUE(f.setTextAlign(0));
        EXPECT_TRUE(f.setTextFontBackStyle(0));
        EXPECT_TRUE(f.setTextFontBackColor(rgb(255, 0, 0)));
        EXPECT_TRUE(f.setText(text));
        EXPECT_TRUE(f.setValue(0));
        int count = 0;
        for (int x = 0; x < 300; ++x)
            for (int y = 0; y < 30; ++y)
                if (colourAt(f, x, y) == rgb(255, 0, 0)) {
                    ++count;
                    // Leaves the column after its first hit, so each column counts once.
                    break;
                }
        return count;
    };
    const int one = cellWidth(QStringLiteral("진"));
    const int all = cellWidth(QStringLiteral("Upload/Download 진행율"));
    // A width of zero would leave the comparisons below with almost nothing to prove.
    ASSERT_GT(one, 0);
    // The full text has 19 characters, three of them Hangul. If one syllable were 10 columns wide,
    // the whole would have to exceed 80, which a text cut short would miss.
    EXPECT_GT(all, 8 * one);
    EXPECT_GT(cellWidth(QStringLiteral("진행율")), 2 * one);
}

// --- box styles ------------------------------------------------------------------

TEST(FillmeterDrawing, FullBoxBarGetsARemainderBoxOnlyWhenRoomIsLeft) {
    // At width 100 the inner area ends at column 96: after the last full box and the gap at 94,
    // column 95 still takes a box one pixel wide. At width 99 the inner area ends at 95, and
    // nothing is drawn there.
    const struct {
        int width;
        bool remainder;
    } cases[] = {{99, false}, {100, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        Fillmeter f;
        plain(f, c.width, 20, 2);
        ASSERT_TRUE(f.setValue(100));
        const int y = 10;
        // 13 boxes of 6 behind one-pixel gaps: the last is 88..93.
        EXPECT_EQ(colourAt(f, 3, y), kBack);
        // Box and gap together take 7 columns: the first box is 4..9, the gap is 10, and box 13
        // starts at 4 + 12 x 7 = 88.
        EXPECT_EQ(colourAt(f, 4, y), kBar);
        EXPECT_EQ(colourAt(f, 10, y), kBack);
        EXPECT_EQ(colourAt(f, 93, y), kBar);
        EXPECT_EQ(colourAt(f, 94, y), kBack);
        EXPECT_EQ(colourAt(f, 95, y), c.remainder ? kBar : kBack);
        EXPECT_EQ(colourAt(f, 96, y), c.width == 100 ? kBack : kBorder);
        // Band margins: one pixel above and below the boxes.
        EXPECT_EQ(colourAt(f, 50, 3), kBack);
        // Column 50 lies inside the box at 46..51, so these four probes test rows only and never
        // hit a gap.
        EXPECT_EQ(colourAt(f, 50, 4), kBar);
        EXPECT_EQ(colourAt(f, 50, 15), kBar);
        EXPECT_EQ(colourAt(f, 50, 16), kBack);
    }
}

TEST(FillmeterDrawing, PartialBoxBarCountsWholeBoxes) {
    Fillmeter f;
    plain(f, 100, 20, 2);
    // o = 40: n = floor((40 x 0.94 + 3) / 7) = 5 boxes, up to x = 38.
    ASSERT_TRUE(f.setValue(40));
    // The fifth box covers 32..37. A sixth would cover 39..44, so the background at column 40
    // shows that a box is left out whole and not drawn in part.
    EXPECT_EQ(colourAt(f, 37, 10), kBar);
    EXPECT_EQ(colourAt(f, 38, 10), kBack);
    EXPECT_EQ(colourAt(f, 40, 10), kBack);
}

// --- gradients -------------------------------------------------------------------

TEST(FillmeterDrawing, GradientFillStepsLineByLine) {
    QImage img(4, 4, QImage::Format_RGB32);
    // The colour difference is divided by the number of lines: 100 / 4 = 25 per row. The last row
    // is therefore 125, and the second colour itself is not reached.
    GradientFill(img, rgb(200, 0, 0), rgb(100, 0, 0), 0, 4, 0, 4, false);
    const int want[] = {200, 175, 150, 125};
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(qRed(img.pixel(0, y)), want[y]) << y;
        EXPECT_EQ(qRed(img.pixel(3, y)), want[y]) << y;
    }
    img.fill(Qt::black);
    GradientFill(img, rgb(200, 0, 0), rgb(100, 0, 0), 0, 4, 0, 4, true);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(qRed(img.pixel(x, 2)), want[x]) << x;
    // A span of 0 or less paints nothing.
    img.fill(Qt::black);
    // Here the row span is empty; in the next call the column span runs backwards from 4 to 0.
    GradientFill(img, rgb(200, 0, 0), rgb(100, 0, 0), 0, 4, 3, 3, false);
    GradientFill(img, rgb(200, 0, 0), rgb(100, 0, 0), 4, 0, 0, 4, true);
    EXPECT_EQ(img.pixel(0, 3), qRgb(0, 0, 0));
}

TEST(FillmeterDrawing, VerticalGradientBarRunsFromColourOneToColourTwo) {
    Fillmeter f;
    plain(f, 50, 10, 1);  // bar rows 3..6
    ASSERT_TRUE(f.setGradientStyle(1));
    ASSERT_TRUE(f.setProgressColor2(rgb(100, 0, 0)));
    ASSERT_TRUE(f.setValue(100));
    // Four inner rows give the same step of 25 as the direct GradientFill test, so the control
    // must pass exactly its inner rows to the gradient.
    const int want[] = {200, 175, 150, 125};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(colourAt(f, 20, 3 + i), rgb(want[i], 0, 0)) << i;
}

TEST(FillmeterDrawing, HorizontalGradientIsMeasuredOverTheWholeWidth) {
    Fillmeter f;
    plain(f, 100, 20, 1);
    ASSERT_TRUE(f.setGradientStyle(3));
    ASSERT_TRUE(f.setProgressColor2(rgb(100, 0, 0)));
    ASSERT_TRUE(f.setValue(50));  // E = 50
    // step 1 per column: column 3 is 200, column 49 is 154.
    EXPECT_EQ(colourAt(f, 3, 10), rgb(200, 0, 0));
    // 46 columns after the first gives 200 - 46 = 154. A gradient fitted to the 47 columns of the
    // bar alone would fall about twice as fast and be near 100 here.
    EXPECT_EQ(colourAt(f, 49, 10), rgb(154, 0, 0));
    EXPECT_EQ(colourAt(f, 50, 10), kBack);
}

TEST(FillmeterDrawing, AnyGradientPositionDrawsWithoutOverflow) {
    // The ends of the int range, and values of half that size: doubling 1 << 30 already leaves the
    // range of int.
    const int positions[] = {INT_MAX, INT_MIN, 1 << 30, -(1 << 30)};
    const struct {
        int progressStyle;
        int gradientStyle;
    } styles[] = {{1, 4}, {1, 5}, {3, 4}, {3, 5}};
    for (const auto& s : styles)
        for (int pos : positions) {
            SCOPED_TRACE(testing::Message() << s.progressStyle << "/" << s.gradientStyle << " at " << pos);
            Fillmeter f;
            plain(f, 60, 20, s.progressStyle);
            ASSERT_TRUE(f.setGradientStyle(s.gradientStyle));
            ASSERT_TRUE(f.setProgressColor2(rgb(0, 0, 200)));
            ASSERT_TRUE(f.setGradientPosition(pos));
            ASSERT_TRUE(f.setValue(100));
            // The split lies far outside, so every visible row is at (about)
            // the colour the far-away gradient starts or ends with: colour 1.
            const OleColor c = colourAt(f, 20, 10);
            // One unit of slack allows for rounding. Colour 2 is pure blue, so a bar that started
            // from the wrong end would fail both checks.
            EXPECT_LE(std::abs(GetRed(c) - 200), 1);
            EXPECT_LE(GetBlue(c), 1);
        }
}

// --- bevels ----------------------------------------------------------------------

TEST(FillmeterDrawing, SoftBevelHoldsChannelsToTheirByte) {
    // From Darken(50) back to the bar colour in three rounded steps: green
    // goes 205, 222, 239, 256; the centre must read 255, not spill into blue.
    Fillmeter f;
    plain(f, 100, 30, 4);
    ASSERT_TRUE(f.setProgressColor1(rgb(128, 255, 128)));
    ASSERT_TRUE(f.setBevelStyle(0));
    ASSERT_TRUE(f.setBevelHeight(3));
    ASSERT_TRUE(f.setValue(100));
    EXPECT_EQ(colourAt(f, 3, 15), rgb(78, 205, 78));     // outer ring
    EXPECT_EQ(colourAt(f, 4, 15), rgb(95, 222, 95));
    // The rounded step is 17, since 50 / 3 = 16.7, and three steps overshoot by one: 78 + 51 = 129
    // where the bar colour has 128. Red and blue keep that overshoot; green is held at 255.
    EXPECT_EQ(colourAt(f, 50, 15), rgb(129, 255, 129));  // centre fill
}

TEST(FillmeterDrawing, HardBevelOnANarrowBarDrawsNoRightLines) {
    // The wide bar is the counter-check: it proves that the search below does find the dark right
    // lines when they are drawn.
    const struct {
        int value;
        bool rightLines;
    } cases[] = {{3, false}, {100, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        Fillmeter f;
        plain(f, 100, 30, 4);
        const OleColor A = rgb(100, 150, 100);
        ASSERT_TRUE(f.setProgressColor1(A));
        ASSERT_TRUE(f.setBevelStyle(1));
        ASSERT_TRUE(f.setBevelHeight(5));
        // The end is 3 + 94 x 0.03 = 5.82, rounded to 6. That leaves three columns for a bevel
        // five deep.
        ASSERT_TRUE(f.setValue(c.value));  // value 3: E = 6, left lines 3..5 only
        const OleColor L2 = LightenColor(50, A), D2 = DarkenColor(80, A);
        bool sawD2 = false;
        // The whole image is searched, because right lines placed wrongly on a narrow bar could
        // land anywhere. With this bar colour D2 is (20, 70, 20), which matches neither border nor
        // background.
        for (int x = 0; x < 100; ++x)
            for (int y = 0; y < 30; ++y) sawD2 = sawD2 || colourAt(f, x, y) == D2;
        EXPECT_EQ(sawD2, c.rightLines);
        EXPECT_EQ(colourAt(f, 3, 15), L2);
        if (!c.rightLines) {
            EXPECT_EQ(colourAt(f, 5, 15), L2);
            // The left lines must stop at the bar end even though the bevel height asks for more.
            EXPECT_EQ(colourAt(f, 6, 15), kBack);
        }
    }
}

// --- picture style ---------------------------------------------------------------

TEST(FillmeterDrawing, PictureStyleSizesTheControlAndShowsThePictureUpToTheBar) {
    Fillmeter f;
    plain(f, 200, 50, 0);
    QImage pic(40, 20, QImage::Format_RGB32);
    // The picture is one flat blue, so the probes tell how far it reaches, not which part of it is
    // shown.
    pic.fill(QColor(0, 0, 255));
    ASSERT_TRUE(f.setProgressImage(pic));
    ASSERT_TRUE(f.setProgressStyle(5));
    // The control takes the picture size plus one border width: 40 + 3 by 20 + 3. That leaves 43 -
    // 6 = 37 inner columns, the 37 in the sum below.
    EXPECT_EQ(f.size(), QSize(43, 23));
    ASSERT_TRUE(f.setValue(50));  // E = round(3 + 37 / 100 x 50) = round(21.5) = 22
    EXPECT_EQ(colourAt(f, 21, 10), rgb(0, 0, 255));
    EXPECT_EQ(colourAt(f, 22, 10), kBack);

    ASSERT_TRUE(f.setPictureStyle(1));  // the picture slides in from the left
    ASSERT_TRUE(f.setValue(50));
    EXPECT_EQ(colourAt(f, 21, 10), rgb(0, 0, 255));
    EXPECT_EQ(colourAt(f, 22, 10), kBack);
}

TEST(FillmeterDrawing, PictureStyleWithoutAPictureFails) {
    Fillmeter f;
    plain(f, 100, 20, 5);
    EXPECT_FALSE(f.setValue(10));
    // lastError holds the outermost report, from Value; the drawing routine that failed is found
    // only in the trail.
    EXPECT_EQ(f.lastError().Source, QStringLiteral("Kelpa.Fillmeter.Value"));
    EXPECT_TRUE(trailHas(f, QStringLiteral("Kelpa.Fillmeter.rfDrawPicture"), QStringLiteral("Fillmeter Error(F11)")));
    EXPECT_EQ(f.Value(), 10);  // stored before the drawing
    // The next repaint turns the style into solid.
    ASSERT_TRUE(f.setBackColor(kBack));
    EXPECT_EQ(f.ProgressStyle(), 0);
}

// --- borders and region ------------------------------------------------------------

TEST(FillmeterDrawing, ColourHelpers) {
    // The last argument is the percentage of the second colour: 70% of 255 is 178.5, expected as
    // 179.
    EXPECT_EQ(BlendColor(rgb(255, 255, 255), rgb(0, 0, 0), 30), rgb(179, 179, 179));
    // Darken and Lighten move each channel by a fixed amount and hold it within 0..255: 10 - 80
    // becomes 0, while 200 - 80 is 120.
    EXPECT_EQ(DarkenColor(80, rgb(10, 200, 90)), rgb(0, 120, 10));
    EXPECT_EQ(LightenColor(100, rgb(200, 100, 0)), rgb(255, 200, 100));
    EXPECT_EQ(ComposeColor(300, -4, 256), rgb(255, 0, 255));
    // Red is the lowest byte and the top byte is ignored, following the 0x00BBGGRR layout.
    EXPECT_EQ(GetRed(0x7F123456), 0x56);
    EXPECT_EQ(GetGreen(0x7F123456), 0x34);
    EXPECT_EQ(GetBlue(0x7F123456), 0x12);
    EXPECT_EQ(TranslateColor(rgb(1, 2, 3)), rgb(1, 2, 3));
    // With the high bit set, the low part is a system colour index and not a colour. An index as
    // far out as 0x1000 must give the same colour as index 0.
    EXPECT_EQ(TranslateColor(static_cast<OleColor>(0x8000000Fu)), rgb(240, 240, 240));
    EXPECT_EQ(TranslateColor(static_cast<OleColor>(0x80001000u)), TranslateColor(static_cast<OleColor>(0x80000000u)));
    // A tie goes to the even neighbour, so 2.5 goes down and 3.5 goes up; the percentages in the
    // text tests depend on this.
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(3.5), 4);
    EXPECT_EQ(RoundHalfEven(-2.5), -2);
}

TEST(FillmeterDrawing, SquareBorderOfWidthZeroDrawsNothing) {
    Fillmeter f;
    plain(f, 40, 20, 0);
    ASSERT_TRUE(f.setBorderWidth(0));
    ASSERT_TRUE(f.setValue(0));
    EXPECT_EQ(colourAt(f, 0, 0), kBack);
    ASSERT_TRUE(f.setBorderWidth(2));
    ASSERT_TRUE(f.setValue(0));
    // A border of width 2 fills pixels 0 and 1, so (1, 1) is its innermost corner and (2, 2) the
    // first pixel inside.
    EXPECT_EQ(colourAt(f, 1, 1), kBorder);
    EXPECT_EQ(colourAt(f, 2, 2), kBack);
}

TEST(FillmeterDrawing, RoundBorderDrawsNestedRings) {
    Fillmeter f;
    plain(f, 40, 20, 0);
    ASSERT_TRUE(f.setBorderStyle(1));
    ASSERT_TRUE(f.setBorderWidth(4));
    ASSERT_TRUE(f.setValue(0));
    // Column 20 is the middle of the control, clear of the rounded corners, so ring i shows its
    // straight top edge in row i.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(colourAt(f, 20, i), kBorder) << i;  // top edges
    EXPECT_EQ(colourAt(f, 20, 4), kBack);
    EXPECT_EQ(colourAt(f, 0, 0), kBack);  // the outer corner pixel stays out of the ring
}

TEST(FillmeterDrawing, SoftRoundBorderFadesIntoBackAndParent) {
    Fillmeter f;
    plain(f, 40, 20, 0);
    ASSERT_TRUE(f.setBorderStyle(2));
    ASSERT_TRUE(f.setValue(0));
    // Only the middle line, row 1, has the full border colour. The lines beside it carry 30% of
    // it, mixed into the background on the inside and into the parent's colour on the outside.
    EXPECT_EQ(colourAt(f, 20, 1), kBorder);
    EXPECT_EQ(colourAt(f, 20, 2), BlendColor(kBack, kBorder, 30));
    EXPECT_EQ(colourAt(f, 20, 0), BlendColor(ParentBackColor(&f), kBorder, 30));
}

TEST(FillmeterDrawing, RoundStylesCutThreePixelsOffEachCorner) {
    const int W = 50, H = 20;
    // Each corner loses its own pixel and the two next to it along the edges. The kept points are
    // the nearest pixels beyond that cut, so a larger cut would fail as well.
    const QPoint cut[] = {{0, 0}, {1, 0}, {0, 1}, {0, H - 1}, {1, H - 1}, {0, H - 2},
                          {W - 1, 0}, {W - 2, 0}, {W - 1, 1}, {W - 1, H - 1}, {W - 2, H - 1}, {W - 1, H - 2}};
    const QPoint kept[] = {{1, 1}, {2, 0}, {0, 2}, {W - 2, 1}, {W - 3, 0}, {W - 2, H - 2}, {1, H - 2}, {25, 10}};
    for (int style : {1, 2}) {
        SCOPED_TRACE(style);
        Fillmeter f;
        f.resize(W, H);
        ASSERT_TRUE(f.setBorderStyle(style));
        // Setting the border style is enough to shape the window; no Value set is needed first.
        const QRegion r = f.mask();
        for (QPoint p : cut) EXPECT_FALSE(r.contains(p)) << p.x() << "," << p.y();
        for (QPoint p : kept) EXPECT_TRUE(r.contains(p)) << p.x() << "," << p.y();
    }
    Fillmeter square;
    square.resize(W, H);
    ASSERT_TRUE(square.setBorderStyle(0));
    EXPECT_TRUE(square.mask().isEmpty());  // no region: the whole rectangle
    // Setting the style gives the plain rectangle back until the next repaint.
    Fillmeter round;
    round.resize(W, H);
    ASSERT_TRUE(round.setBorderStyle(1));
    ASSERT_FALSE(round.mask().isEmpty());
    ASSERT_TRUE(round.setProgressStyle(0));
    EXPECT_TRUE(round.mask().isEmpty());
}

// --- faults that end in the routine's error ----------------------------------------

TEST(FillmeterFaults, ImpossibleLayoutsReportTheRoutinesError) {
    // Each case puts the control into a state where the Value set must fail. The setup lambdas
    // return void, so they may use ASSERT.
    struct Case {
        const char* what;
        std::function<void(Fillmeter&)> setup;
        const char* source;  // innermost routine, "" for the Value set alone
        const char* code;
    };
    const Case cases[] = {
        {"pitch 0",
         [](Fillmeter& f) {
             plain(f, 100, 20, 2);
             // Box width plus margin is the divisor when boxes are counted, so 0 + 0 leaves
             // nothing to divide by.
             ASSERT_TRUE(f.setBoxWidth(0));
             ASSERT_TRUE(f.setBoxWidthMargin(0));
         },
         "rfDrawBox", "F5"},
        {"pitch over a byte",
         [](Fillmeter& f) {
             plain(f, 100, 20, 3);
             // With the default gap of 1 the pitch becomes 255 + 1 = 256, one more than a byte can
             // hold.
             ASSERT_TRUE(f.setBoxWidth(255));
         },
         "rfDrawBox", "F5"},
        {"bevel depth 0 from a bag",
         [](Fillmeter& f) {
             plain(f, 100, 20, 4);
             PropertyBag bag;
             // Writing all properties first makes the bag complete, so reading it back changes
             // only the bevel height.
             ASSERT_TRUE(f.UserControl_WriteProperties(bag));
             bag.write("BevelHeight", std::uint8_t{0});
             ASSERT_TRUE(f.UserControl_ReadProperties(bag));
             ASSERT_EQ(f.BevelHeight(), 0);
         },
         "rfDrawLineRectSoftBevel", "F10"},
        {"Max equal to Min",
         [](Fillmeter& f) {
             plain(f, 100, 20, 0);
             // An empty range gives no bar position at all. Value fails before any drawing routine
             // is entered, so the trail has no inner entry.
             ASSERT_TRUE(f.setMax(0));
         },
         "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fillmeter f;
        c.setup(f);
        EXPECT_FALSE(f.setValue(0));
        EXPECT_EQ(f.lastError().Number, 380);
        EXPECT_EQ(f.lastError().Source, QStringLiteral("Kelpa.Fillmeter.Value"));
        if (*c.source) {
            EXPECT_TRUE(trailHas(f, QStringLiteral("Kelpa.Fillmeter.") + QLatin1String(c.source),
                                 QStringLiteral("Fillmeter Error(%1)").arg(QLatin1String(c.code))));
            // The trail runs from the inside out: the routine that failed comes first and Value
            // adds its own entry later.
            EXPECT_EQ(f.errorTrail().front().Source, QStringLiteral("Kelpa.Fillmeter.") + QLatin1String(c.source));
        } else {
            EXPECT_EQ(f.errorTrail().size(), 1u);
        }
    }
}

// A box bar with no room inside its border: the box arithmetic draws
// nothing, and the Value set is no error.
TEST(FillmeterFaults, BoxStylesNarrowerThanTwoBordersDrawNothing) {
    for (int style : {2, 3}) {
        // Two borders of 3 need 6 columns, so all of these widths leave less than nothing inside;
        // width 5 gives 5 - 6 = -1.
        for (int w : {0, 1, 4, 5}) {
            SCOPED_TRACE(std::to_string(style) + " width " + std::to_string(w));
            Fillmeter f;
            plain(f, w, 20, style);  // border width 3
            // Taken after the setup has painted, so the comparison covers the whole image and
            // would show a single stray box pixel.
            const QImage before = f.memoryImage();
            for (int v : {0, 50, 100}) {
                EXPECT_TRUE(f.setValue(v));
                EXPECT_EQ(f.lastError().Number, 0);
                EXPECT_TRUE(f.errorTrail().empty());
                EXPECT_EQ(f.memoryImage(), before);
            }
        }
    }
}

TEST(FillmeterFaults, UnknownStylesFromABagDrawNoBarAndNoBorder) {
    Fillmeter f;
    plain(f, 60, 20, 0);
    PropertyBag bag;
    ASSERT_TRUE(f.UserControl_WriteProperties(bag));
    // These numbers lie outside the styles used in the other tests. Reading the bag keeps them as
    // they are, and drawing then skips the part whose style it does not know.
    bag.write("ProgressStyle", std::uint8_t{9});
    bag.write("BorderStyle", std::int32_t{7});
    bag.write("TextAlign", std::int32_t{5});
    bag.write("Text", QStringLiteral("x"));
    ASSERT_TRUE(f.UserControl_ReadProperties(bag));
    EXPECT_EQ(f.ProgressStyle(), 9);
    ASSERT_TRUE(f.setValue(100));
    EXPECT_EQ(colourAt(f, 30, 10), kBack);
    EXPECT_EQ(colourAt(f, 0, 0), kBack);
    // The text "x" is set, but an alignment of 5 matches no way of placing it, so nothing counts
    // as drawn.
    EXPECT_EQ(f.DrawnText(), QString());
}

}  // namespace
}  // namespace zq

namespace zq {
namespace {

TEST(FillmeterFaults, AHugeRecordedPictureSizeDoesNotBreakTheControl) {
    Fillmeter f;
    plain(f, 60, 20, 0);
    QImage pic(8, 8, QImage::Format_RGB32);
    pic.fill(Qt::blue);
    ASSERT_TRUE(f.setProgressImage(pic));
    PropertyBag bag;
    ASSERT_TRUE(f.UserControl_WriteProperties(bag));
    // The recorded size no longer fits the 8 x 8 picture. Style 5 makes it count, because that
    // style sizes the control from it.
    bag.write("rImgWidth", std::int32_t{INT_MAX});
    bag.write("rImgHeight", std::int32_t{INT_MAX});
    bag.write("ProgressStyle", std::uint8_t{5});
    ASSERT_TRUE(f.UserControl_ReadProperties(bag));
    // The width must differ from the present 60, since Qt treats a resize to the same size as no
    // change.
    f.resize(61, 20);  // the resize sizes the control to the recorded picture
    EXPECT_TRUE(f.setValue(50));
    EXPECT_EQ(f.width(), QWIDGETSIZE_MAX);
    // The width is held at Qt's widget limit. An image of that size cannot be created and stays
    // null, yet the Value set above must still succeed.
    EXPECT_TRUE(f.memoryImage().isNull());
}

}  // namespace
}  // namespace zq
