/*
 * Converts between the texts kept in the pattern and segment tables and the texts shown in the
 * editor, and checks, edits and counts what those tables hold. Cells are texts throughout;
 * WholeValue gives the whole number that a cell stands for, and most range checks and code lookups
 * build on it. Grid rows and stored rows are numbered differently, so a segment cell is reached
 * through SegmentGridBlockRow and then SegmentStoreRow. The functions keep no state of their own:
 * DeleteSegment and WritePatternDefaults change the tables passed in, the rest only return
 * results.
 */
#include "PatternEditorLogic.h"

#include <algorithm>
#include <array>

#include "CellTable.h"
#include "LinkEngine.h"
#include "Numbers.h"

namespace zq {

namespace {

// The range of a signed 16-bit register, kept in 64 bits so that larger values can be compared
// before they are refused.
constexpr std::int64_t kRegMin = -32768;
constexpr std::int64_t kRegMax = 32767;

// blockRow is the cell's place inside a stored segment block, which is not the grid order: SV is
// shown first but stored fourth.
struct GridRowSpec {
    int blockRow;
    const char* name;
};
// Grid rows 1..19: SV, TM, PID, ALM, then per time signal its switch (hidden),
// ON time and OFF time.
constexpr std::array<GridRowSpec, kSegGridRows> kGridRows{{
    {4, "SV"},       {5, "TM"},       {2, "PID"},      {3, "ALM"},
    {6, "TS1"},      {7, "TS1 ON"},   {8, "TS1 OFF"},
    {9, "TS2"},      {10, "TS2 ON"},  {11, "TS2 OFF"},
    {12, "TS3"},     {13, "TS3 ON"},  {14, "TS3 OFF"},
    {15, "TS4"},     {16, "TS4 ON"},  {17, "TS4 OFF"},
    {18, "TS5"},     {19, "TS5 ON"},  {20, "TS5 OFF"},
}};

// Pads single digits only; negative numbers pass through without padding.
std::string twoDigits(std::int64_t b) {
    if (b >= 0 && b < 10) return "0" + std::to_string(b);
    return std::to_string(b);
}

}  // namespace

// Returns 0 for a row outside the grid, which is no block row, so callers have to test the row or
// the result.
int SegmentGridBlockRow(int gridRow) {
    if (gridRow < 1 || gridRow > kSegGridRows) return 0;
    return kGridRows[static_cast<std::size_t>(gridRow - 1)].blockRow;
}

const char* SegmentGridRowName(int gridRow) {
    if (gridRow < 1 || gridRow > kSegGridRows) return "";
    return kGridRows[static_cast<std::size_t>(gridRow - 1)].name;
}

// The five switch rows, TS1 to TS5. They are hidden from view but still belong to the grid, so
// StoreRangeFault checks them as well.
bool SegmentGridRowHidden(int gridRow) {
    return gridRow == 5 || gridRow == 8 || gridRow == 11 || gridRow == 14 || gridRow == 17;
}

// Halves go to the even neighbour: "2.5" gives 2 and "3.5" gives 4.
std::int64_t WholeValue(const std::string& text) { return roundHalfEven(readNumber(text)); }

int PatternDecPoint(const std::string& monitorText) {
    return static_cast<int>(std::clamp<std::int64_t>(WholeValue(monitorText), 0, 3));
}

// Divides by ten once per decimal: "1234" with dp 2 becomes "12.34".
std::string ScaledText(const std::string& storeText, int dp) {
    dp = std::clamp(dp, 0, 3);
    double v = readNumber(storeText);
    for (int i = 0; i < dp; ++i) v /= 10.0;
    return formatFixed(v, dp);
}

// The inverse of ScaledText, with a range check: at dp 1 "3276.7" is kept as 32767, while "3276.8"
// would be 32768 and gives nullopt.
std::optional<std::string> ScaleTypedToStore(const std::string& typed, int dp) {
    dp = std::clamp(dp, 0, 3);
    const auto whole = scaleDecimal(typed, dp);
    if (!whole || *whole < kRegMin || *whole > kRegMax) return std::nullopt;
    // The text kept has at most 15 significant digits, so a long input may be
    // stored rounded ("3276.7499999999999999" at DP 1 keeps "32767.5"): what
    // is checked is the value the download makes of the stored text.
    std::string stored = scaleDecimalText(typed, dp);
    if (!StoreValueFits(stored)) return std::nullopt;
    return stored;
}

// The limit applies after rounding, so "32767.4" fits, but "32767.5" rounds to 32768 and does not.
bool StoreValueFits(const std::string& storeText) {
    const std::int64_t v = WholeValue(storeText);
    return v >= kRegMin && v <= kRegMax;
}

// Scales the register limits as the field itself is scaled: dp 1 gives "-3276.8 ~ 3276.7".
std::string ScaledRangeMessage(const char* field, int dp) {
    dp = std::clamp(dp, 0, 3);
    return std::string(field) + " out of range (" + ScaledText(std::to_string(kRegMin), dp) + " ~ " +
           ScaledText(std::to_string(kRegMax), dp) + ")";
}

// A text inside the limits comes back exactly as typed, not reformatted; only a value outside is
// replaced by the limit.
std::string ClampText(const std::string& text, std::int64_t lo, std::int64_t hi) {
    const double v = readNumber(text);
    if (v < static_cast<double>(lo)) return std::to_string(lo);
    if (v > static_cast<double>(hi)) return std::to_string(hi);
    return text;
}

std::string RepeatCheck(const std::string& text) {
    const double v = readNumber(text);
    if (v <= 0) return "0";
    if (v > 99) return "99";
    return text;
}

// An empty text reads as 0 and is returned empty. Above the maximum, the maximum's own text is
// returned, so it looks as the caller wrote it.
std::string EndSegCheck(const std::string& text, const std::string& maxSegText) {
    const double v = readNumber(text);
    if (v < 0) return "0";
    if (v > readNumber(maxSegText)) return maxSegText;
    return text;
}

std::string StoredNumberText(const std::string& text) { return formatNumber(readNumber(text)); }

// Works for either unit pair, since both step by 60: "125" splits into 2 and 5. Division truncates
// toward zero, so "-5" gives 0 and -5.
TimeParts SplitTime(const std::string& storeText) {
    const std::int64_t v = WholeValue(storeText);
    return {v / 60, v % 60};
}

// Reverses SplitTime: "2" and "5" give "125". The second box is not limited to 59, so "2" and "90"
// give "210", which splits back into 3 and 30.
std::string JoinTime(const std::string& box0, const std::string& box1) {
    return formatNumber(readNumber(box0) * 60 + readNumber(box1));
}

TimeUnitCaptions TimeUnits(const std::string& unitText) {
    if (WholeValue(unitText) < 1) return {"h", "m"};
    return {"m", "s"};
}

// With offAllowed a negative time means switched off; otherwise "125" reads "2:05".
std::string SegmentTimeText(const std::string& storeText, bool offAllowed) {
    if (offAllowed && readNumber(storeText) < 0) return "OFF";
    const TimeParts t = SplitTime(storeText);
    return std::to_string(t.a) + ":" + twoDigits(t.b);
}

// Reads back what SegmentTimeText wrote: "2:05" gives 125. "OFF" and texts under three characters,
// too short for a digit on each side of a colon, count as 0.
std::int64_t GridTimeValue(const std::string& gridText) {
    if (gridText == "OFF" || gridText.size() < 3) return 0;
    const auto colon = gridText.find(':');
    const std::string a = gridText.substr(0, colon);
    const std::string b = colon == std::string::npos ? std::string() : gridText.substr(colon + 1);
    return roundHalfEven(readNumber(a) * 60 + readNumber(b));
}

// The position in the list is the stored code, so reordering items would change the meaning of
// saved patterns. Option code 9 selects the short list, any other the long one.
const std::vector<std::string>& TsmdItems(int optionCode) {
    static const std::vector<std::string> two{"ON/OFF", "TIME"};
    static const std::vector<std::string> eleven{"NONE",    "ON/OFF1", "ON/OFF2", "ON/OFF3",
                                                 "ON/OFF4", "ON/OFF5", "TIME1",   "TIME2",
                                                 "TIME3",   "TIME4",   "TIME5"};
    return optionCode == 9 ? two : eleven;
}

const std::vector<std::string>& StmdItems() {
    static const std::vector<std::string> items{"SSV", "PV1", "PV2"};
    return items;
}

const std::vector<std::string>& EndmdItems() {
    static const std::vector<std::string> items{"RESET", "HOLD", "FIX", "LINK"};
    return items;
}

// An empty text reads as code 0 and so gives the first item. A code past the end gives nullopt,
// not the nearest item.
std::optional<std::string> CodeToItem(const std::vector<std::string>& items, const std::string& storeText) {
    const std::int64_t code = WholeValue(storeText);
    if (code < 0 || code >= static_cast<std::int64_t>(items.size())) return std::nullopt;
    return items[static_cast<std::size_t>(code)];
}

std::optional<int> ItemToCode(const std::vector<std::string>& items, const std::string& text) {
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i] == text) return static_cast<int>(i);
    return std::nullopt;
}

// Chooses the display form by row: scaled value, time, plain text, or "OFF" for an alarm of 0 or
// less. Hidden switch rows keep their stored text unformatted.
std::string SegmentCellText(int gridRow, const std::string& storeText, int dp) {
    switch (gridRow) {
    case 1: return ScaledText(storeText, dp);
    case 2: return SegmentTimeText(storeText, true);
    case 3: return storeText;
    case 4: return readNumber(storeText) <= 0 ? std::string("OFF") : storeText;
    default: break;
    }
    if (gridRow < 1 || gridRow > kSegGridRows) return std::string();
    if (SegmentGridRowHidden(gridRow)) return storeText;
    // ON times never read "OFF"; an OFF time below 0 does, as TM does.
    return SegmentTimeText(storeText, SegmentGridOffTimeRow(gridRow));
}

// Matches rows 7, 10, 13, 16 and 19. The lower bound is needed because rows 1 and 4 also leave a
// remainder of 0 when 7 is subtracted.
bool SegmentGridOffTimeRow(int gridRow) { return gridRow >= 7 && gridRow <= kSegGridRows && (gridRow - 7) % 3 == 0; }

namespace {

// Whether a stored cell, made whole as a download makes it, lies in lo..hi.
// An empty cell (a field never set) reads 0, as the download reads it; a text
// with no number is refused: it would be shown as it stands and sent as 0.
bool inRange(const std::string& text, std::int64_t lo, std::int64_t hi) {
    if (!text.empty() && !hasLeadingNumber(text)) return false;
    const double v = readNumber(text);
    // Limits the value before it is converted to an integer, which a huge number would not fit.
    // The half unit lets through values that rounding brings back: -32768.5 becomes -32768.
    // Written as a negated test, it also refuses NaN.
    if (!(v >= static_cast<double>(kRegMin) - 0.5 && v <= static_cast<double>(kRegMax) + 0.5)) return false;
    const std::int64_t w = roundHalfEven(v);
    return w >= lo && w <= hi;
}

// A segment count as the store holds one: empty (no segments) or 0..99 in
// decimal digits. "3.5" or "3abc" would be shown as it stands and sent as
// another count.
bool countFits(const std::string& text) {
    if (text.size() > 2) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

// Stops at the first fault and returns where it lies, such as "PTN 3 SEG 2 SV"; nullopt means none
// was found. For each pattern the count comes first, then the header rows, then the segments.
std::optional<std::string> StoreRangeFault(const CellTable& patternTable, const CellTable& segmentTable) {
    // Header rows 2..12 with the highest code of a coded field (-1: any
    // register value). TS.MD takes a code of either variant of its list: the
    // pair may have been saved with a meter of the other option code.
    struct HeaderRow {
        int row;
        const char* name;
        std::int64_t maxCode;
    };
    // The longer list has 11 items, so the highest accepted code is 10.
    const std::int64_t tsmdMax =
        static_cast<std::int64_t>(std::max(TsmdItems(0).size(), TsmdItems(9).size())) - 1;
    const HeaderRow header[] = {
        {kPtnRowWZ, "WZ", -1},
        {kPtnRowWTM, "WTM", -1},
        {kPtnRowREPEAT, "REPEAT", -1},
        {kPtnRowTSMD, "TS.MD", tsmdMax},
        {kPtnRowSTSV, "ST.SV", -1},
        {kPtnRowSTMD, "ST.MD", static_cast<std::int64_t>(StmdItems().size()) - 1},
        {kPtnRowENDSEG, "END.SEG", -1},
        {kPtnRowENDMOD, "END.MD", static_cast<std::int64_t>(EndmdItems().size()) - 1},
        {kPtnRowENDTM, "END.TM", -1},
        {kPtnRowLINKPT, "LINK.PT", -1},
        {kPtnRowPTFSUM, "PTFSUM", -1},
    };
    for (int p = 1; p <= kPatternCount && p <= patternTable.maxCols(); ++p) {
        const std::string where = "PTN " + std::to_string(p) + " ";
        const std::string count = patternTable.text(p, kPtnRowSegCount);
        // Must pass before the count is used below: it keeps the segment loop within 0 to 99
        // passes.
        if (!countFits(count)) return where + "SEG count";
        for (const HeaderRow& h : header) {
            const std::string text = patternTable.text(p, h.row);
            if (!(h.maxCode < 0 ? inRange(text, kRegMin, kRegMax) : inRange(text, 0, h.maxCode)))
                return where + h.name;
        }
        const std::int64_t n = WholeValue(count);
        for (int s = 1; s <= n; ++s) {
            // Hidden switch rows are included. Segments beyond the count are not looked at, so
            // leftovers there raise no fault.
            for (int r = 1; r <= kSegGridRows; ++r) {
                if (!inRange(segmentTable.text(p, SegmentStoreRow(s, SegmentGridBlockRow(r))), kRegMin, kRegMax))
                    return where + "SEG " + std::to_string(s) + " " + SegmentGridRowName(r);
            }
        }
    }
    return std::nullopt;
}

void WritePatternDefaults(CellTable& patternTable) {
    for (int p = 1; p <= kPatternCount; ++p) {
        patternTable.setText(p, kPtnRowREPEAT, "1");
        patternTable.setText(p, kPtnRowLINKPT, "1");
    }
}

// Closes the gap by moving later segments down one place. With 5 segments, deleting 2 copies 3, 4
// and 5 onto 2, 3 and 4, clears 5 and stores a count of 4. A pattern or segment out of range
// returns false with both tables unchanged.
bool DeleteSegment(CellTable& patternTable, CellTable& segmentTable, int pattern, int c) {
    if (pattern < 1 || pattern > kPatternCount) return false;
    const int n = SegCountFromCell(patternTable.text(pattern, kPtnRowSegCount));
    if (c < 1 || c > n) return false;
    // Runs upward so that each block is read before it is overwritten. For the last segment the
    // loop does nothing and only the clearing below applies.
    for (int s = c; s < n; ++s)
        for (int k = 1; k <= kSegBlock; ++k)
            segmentTable.setText(pattern, SegmentStoreRow(s, k), segmentTable.text(pattern, SegmentStoreRow(s + 1, k)));
    segmentTable.clearRange(pattern, SegmentStoreRow(n, 1), pattern, SegmentStoreRow(n, kSegBlock), true);
    patternTable.setText(pattern, kPtnRowSegCount, std::to_string(n - 1));
    return true;
}

// One step for each pattern's header and one for each segment: two patterns with 3 and 2 segments,
// the rest empty, give kPatternCount + 5.
int DownloadTotal(const CellTable& patternTable) {
    int total = kPatternCount;
    for (int p = 1; p <= kPatternCount; ++p) total += SegCountFromCell(patternTable.text(p, kPtnRowSegCount));
    return total;
}

// Returns the start point and then one point per segment, placed at the running sum of times. A
// start of "20" in mode SSV, then "1:00" to 100 and "0:30" to 50, gives (0, 20), (60, 100) and
// (90, 50). Without segments there is no start point either.
std::vector<GraphPoint> PatternGraphPoints(const std::string& startSvText, const std::string& startModeText,
                                           const std::vector<GraphSegment>& segments) {
    std::vector<GraphPoint> points;
    if (segments.empty()) return points;
    points.reserve(segments.size() + 1);
    GraphPoint start{0, 0};
    if (startModeText == "SSV") {
        start.y = readNumber(startSvText);
        start.hidden = !hasLeadingNumber(startSvText);
    } else {
        // With PV1 or PV2 the start is drawn at 0, as no start value is taken from the text; any
        // other mode hides it.
        start.hidden = startModeText != "PV1" && startModeText != "PV2";
    }
    points.push_back(start);
    std::int64_t t = 0;
    bool timeKnown = true;
    for (const GraphSegment& s : segments) {
        // One empty time hides its own point and those after it, since their X positions depend on
        // it. "OFF" is not empty: it adds 0 and the points stay visible.
        if (s.tm.empty()) timeKnown = false;
        t += GridTimeValue(s.tm);
        points.push_back({static_cast<double>(t), readNumber(s.sv), !timeKnown || !hasLeadingNumber(s.sv)});
    }
    return points;
}

// The request code tells an upload from a download, as the two leave different things unfinished:
// an upload names the patterns not read, a download the pattern on the meter that may be
// incomplete.
std::string PatternGivenUpMessage(const GivenUpRequest& g) {
    const bool upload = g.code >= ReqPtnUpCounts && g.code <= ReqPtnUpReadSegment;
    std::string why;
    switch (g.why) {
    case GivenUpRequest::Why::Refused: why = "refused it"; break;
    case GivenUpRequest::Why::BadReply: why = "answered with a bad reply"; break;
    case GivenUpRequest::Why::NoAnswer: why = "did not answer"; break;
    }
    const std::string meter =
        "meter [" + std::to_string(g.address) + "] " + why + " (" + std::to_string(g.attempts) + " tries).";
    // Without a pattern number an upload failed while reading the counts, before any pattern was
    // fetched.
    if (upload && g.pattern <= 0) return "Upload stopped at the segment counts: " + meter + " Nothing was read.";
    const std::string p = std::to_string(g.pattern);
    const std::string where =
        "pattern " + p + (g.segment > 0 ? " segment " + std::to_string(g.segment) : std::string(" header"));
    if (upload) {
        // Counts the failing pattern itself as unread, along with those after it. For the last
        // pattern the range would name one number twice, so the singular form is used.
        const std::string rest = g.pattern < kPatternCount ? "Patterns " + p + "-" + std::to_string(kPatternCount)
                                                          : "Pattern " + p;
        return "Upload stopped at " + where + ": " + meter + " " + rest + " not read.";
    }
    return "Download stopped at " + where + ": " + meter + " Pattern " + p + " on the meter may now be incomplete.";
}

}  // namespace zq
