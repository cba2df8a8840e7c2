// The live trend of the single-meter panel: the selected meter's SV, PV and
// MV over a rolling window of the most recent samples.
//
// TrendLogic is the pure part: the trend width file, the trend step's gates,
// its due grid and the rolling window, oldest sample first. The Chart1 wiring
// (InitTrendChart, SetTrendChartStyle, UpdateTrendWindow, the "3D" and
// "Scroll Bar" boxes) works on a Chart the panel hands in, and RunTrendStep
// does one refresh tick's trend step from end to end.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "DataLogger.h"

namespace zq {

class Chart;
class Clock;
class mdlZQ540;

// ---- trend width (CFG/GrpMaxX.CFG) ------------------------------------------------------

inline constexpr const char* kGrpMaxXName = "GrpMaxX.CFG";
inline constexpr int kTrendMinWidth = 120;
// A width beyond this would only grow memory and redraw time.
inline constexpr int kTrendMaxWidth = 10000;

// The width a line of the file gives: its leading number rounded half to
// even, held to kTrendMinWidth..kTrendMaxWidth.
int TrendWidthOfLine(std::string_view line);
// Start-up reading: creates CFG when missing; reads the file's first line.
// When the file is missing, empty or unreadable it is written anew with
// "120" and the width is 120 (also when that write fails).
int LoadGrpMaxX();
// Writes the width as the file's one line. False when it cannot be written.
bool SaveGrpMaxX(int width);

// ---- the interval box -------------------------------------------------------------------

// txtGrpInterval's input check: a number below 1 becomes "1", above 60 "60";
// anything else stays as typed.
std::string GrpIntervalInputCheck(std::string_view text);

// ---- the trend step's logic -----------------------------------------------------------------

struct TrendSample {
    double sv = 0, pv = 0, mv = 0;
    std::string label;  // "HH:MM:SS"
};

enum class TrendStepResult {
    None,     // nothing changed
    Cleared,  // FIX and PRG dark: the next sample starts a fresh chart
    Sampled,  // a sample was appended to the window
    Fresh,    // a sample was appended as the first one of a fresh chart
};

class TrendLogic {
public:
    TrendLogic(Clock& clock, int width = kTrendMinWidth);

    // Trend width W (held to kTrendMinWidth..kTrendMaxWidth).
    void SetWidth(int width);
    int width() const { return width_; }

    // One trend step. fixLit/prgLit: the selected meter's FIX and PRG lamps;
    // curMeterOk: the link status of the meter the link talks to (gCurMeter)
    // reads "OK"; intervalText: txtGrpInterval's text (seconds); sv/pv/mv:
    // the texts the panel's SV, PV and MV fields show (an error text gives 0).
    TrendStepResult Step(bool fixLit, bool prgLit, bool curMeterOk, std::string_view intervalText,
                         std::string_view sv, std::string_view pv, std::string_view mv);

    // Going online, a meter chosen: the next sample starts a fresh chart; the
    // due time stays.
    void ResetSamples() { count_ = 0; }
    // The port opened: sample count and due time both forgotten.
    void ResetForPortOpen() {
        count_ = 0;
        grid_.Reset();
    }

    // Samples taken since the last reset (0: the next one starts afresh).
    std::int64_t sampleCount() const { return count_; }
    std::optional<std::int64_t> dueMs() const { return grid_.dueMs(); }

    // The window: min(sample count, W) samples, index 0 the oldest.
    int size() const { return static_cast<int>(ring_.size()); }
    const TrendSample& sample(int i) const;

    // Appends a sample as the next one (frmZQ540_Main_UpdateTrendWindow's
    // bookkeeping; the step calls it).
    void Append(TrendSample s);

private:
    Clock& clock_;
    int width_;
    std::int64_t count_ = 0;
    DueGrid grid_;
    std::vector<TrendSample> ring_;  // at most width_ entries
    std::size_t head_ = 0;           // index of the oldest once the ring is full
};

// Whether the link status (MeterStatusTable column 2) of gCurMeter reads "OK".
bool CurMeterLinkOk(const mdlZQ540& m);

// ---- Chart1 --------------------------------------------------------------------------------------

// Clears the chart to an empty window (3 series x 20 hidden points) with the
// trend's layout: X 0..20, both Y axes 0..100, Y decimals = decPoint (the
// selected meter's DP-P), second Y axis one decimal, button-face background
// and a white plot.
void InitTrendChart(Chart& chart, int decPoint);
// The layout part: legends "SV", "PV", "MV"; MV on the second Y axis; axis
// titles "Time", "Temp.", "MV"; Y decimals = decPoint.
void SetTrendChartStyle(Chart& chart, int decPoint);
// Shows the window of the logic (nothing while it holds no sample).
void UpdateTrendWindow(Chart& chart, const TrendLogic& logic);
// Clicks of "3D" and "Scroll Bar": on when the box's value is 1.
void ApplyTrend3D(Chart& chart, int checkValue);
void ApplyTrendScrollBar(Chart& chart, int checkValue);

// The trend step of one refresh tick, after the display: the gates and the
// due grid, a fresh chart when the sample count was 0, then the new window.
TrendStepResult RunTrendStep(Chart& chart, TrendLogic& logic, const mdlZQ540& m, bool fixLit,
                             bool prgLit, std::string_view intervalText, std::string_view sv,
                             std::string_view pv, std::string_view mv, int decPoint);

}  // namespace zq
