/*
 * Lays out the viewer's settings tables and turns their cells, and files holding one number, into
 * values for the viewer. Poor input is met in two ways: the reading functions repair it or fall
 * back to a default, while CheckScalePair names the fault so that it can be refused with a text.
 * Functions that fill a table and those that read it must agree on its columns.
 */
#include "ViewerSettings.h"

#include <utility>

#include "GridFile.h"
#include "Numbers.h"
#include "TextFile.h"

namespace zq {

void DesignScaleTable(CellTable& t)
{
    t.setTwoHeaderRows(true);
    const int up = CellTable::kHeaderRowUpper, low = CellTable::kHeaderRowLower;
    t.setText(kHsmY1Min, up, "Scale Y1");
    t.addSpan(kHsmY1Min, up, 2, 1);
    t.setText(kHsmY2Min, up, "Scale Y2");
    t.addSpan(kHsmY2Min, up, 2, 1);
    t.setText(kHsmTitle, up, "Header");
    t.addSpan(kHsmTitle, up, 1, 2);
    t.setText(kHsmMarginTop, up, "P Margin");
    t.addSpan(kHsmMarginTop, up, 4, 1);
    const char* lower[] = {"Min", "Max", "Min", "Max", "", "Top", "Bottom", "Left", "Right"};
    for (int c = 1; c <= 9; ++c)
        if (*lower[c - 1])
            t.setText(c, low, lower[c - 1]);
}

void DesignDisplayTable(CellTable& t)
{
    const char* head[] = {"CH", "PV", "SV", "MV"};
    for (int c = 1; c <= 4; ++c) {
        t.setText(c, 0, head[c - 1]);
        // Row 1 starts with its flags above zero, so SeriesShownByTable shows its three series.
        t.setText(c, 1, "1");
    }
}

void DesignColorTable(CellTable& t)
{
    const char* head[] = {"PV", "SV", "MV"};
    // The chart's own first colours: red, green, blue.
    const Color colors[] = {0x000000FF, 0x00008000, 0x00FF0000};
    for (int c = 1; c <= 3; ++c) {
        t.setText(c, 0, head[c - 1]);
        t.setBackColor(c, 1, colors[c - 1]);
    }
}

std::optional<int> ReadOneLineNumber(const std::string& path)
{
    const auto lines = readLines(path);
    if (!lines || lines->empty())
        return std::nullopt;
    const std::string& line = lines->front();
    if (line.find_first_not_of(" \t") == std::string::npos)
        return std::nullopt;
    const std::int64_t v = roundHalfEven(readNumber(line));
    // The range is tested in 64 bits before narrowing: 3000000000 gives no number instead of a
    // wrapped int.
    if (v < -2147483647 - 1 || v > 2147483647)
        return std::nullopt;
    return static_cast<int>(v);
}

int ReadYDecimals(const std::string& path)
{
    return ReadOneLineNumber(path).value_or(kDefaultYDecimals);
}

int ReadXLabelAngle(const std::string& path)
{
    return ReadOneLineNumber(path).value_or(kDefaultXLabelAngle);
}

bool LoadSettingsTable(CellTable& table, const std::string& path)
{
    return GridFile::load(table, path);
}

ScalePair ScalePairFromTexts(const std::string& minText, const std::string& maxText)
{
    ScalePair p{readNumber(minText), readNumber(maxText)};
    // Swapped first, then widened: 10 and 2 become 2 to 10, while 5 and 5 become 5 to 6, which
    // gives the axis a span.
    if (p.max < p.min)
        std::swap(p.min, p.max);
    if (p.max == p.min)
        p.max = p.min + 1;
    return p;
}

bool ScaleMaxBelowMin(const std::string& minText, const std::string& maxText)
{
    return readNumber(maxText) < readNumber(minText);
}

ScalePairCheck CheckScalePair(const std::string& minText, const std::string& maxText)
{
    if (!hasLeadingNumber(minText))
        return ScalePairCheck::NoMin;
    if (!hasLeadingNumber(maxText))
        return ScalePairCheck::NoMax;
    // Compared only once both texts are known to start with a number. Equal values pass as Good,
    // and ScalePairFromTexts widens them.
    if (ScaleMaxBelowMin(minText, maxText))
        return ScalePairCheck::MaxBelowMin;
    return ScalePairCheck::Good;
}

std::string ScalePairRefusalText(std::string_view axis, ScalePairCheck check)
{
    const std::string name(axis);
    switch (check) {
    case ScalePairCheck::NoMin:
        return noNumberText(name + " Min");
    case ScalePairCheck::NoMax:
        return noNumberText(name + " Max");
    case ScalePairCheck::MaxBelowMin:
        return name + ": Max is below Min.";
    case ScalePairCheck::Good:
        break;
    }
    return {};
}

AxisScales ScalesFromTable(const CellTable& t)
{
    AxisScales s;
    s.title = t.text(kHsmTitle, 1);
    // The Y1 Min cell alone decides: when it is empty the other limits are ignored, but the title
    // has already been taken.
    if (t.text(kHsmY1Min, 1).empty())
        return s;
    s.automatic = false;
    const ScalePair y1 = ScalePairFromTexts(t.text(kHsmY1Min, 1), t.text(kHsmY1Max, 1));
    const ScalePair y2 = ScalePairFromTexts(t.text(kHsmY2Min, 1), t.text(kHsmY2Max, 1));
    s.y1Min = y1.min;
    s.y1Max = y1.max;
    s.y2Min = y2.min;
    s.y2Max = y2.max;
    return s;
}

// Series count from 0, three to a row from column 2: row 2, column 3 gives 3 * 2 + 3 - 5 = 4.
// Column 1 of the row and the series' own cell must both be above zero; a series beyond the last
// row counts as shown.
bool SeriesShownByTable(const CellTable& t, int series)
{
    for (int r = 1; r <= t.maxRows(); ++r)
        for (int c = 2; c <= 4; ++c)
            if (3 * r + c - 5 == series)
                return readNumber(t.text(1, r)) > 0 && readNumber(t.text(c, r)) > 0;
    return true;
}

}  // namespace zq
