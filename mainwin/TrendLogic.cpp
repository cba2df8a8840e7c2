/*
 * Keeps a rolling window of SV, PV and MV samples and draws it on a chart. RunTrendStep drives the
 * work: Step passes the lamp, link and due-time gates, stores a sample through Append and reports
 * what happened, and the chart functions act on that result. A sample count of 0 marks a fresh
 * chart, so a reset need only zero the count; the old samples go with the next Append. The width
 * read from the settings file caps the ring.
 */
#include "TrendLogic.h"

#include <algorithm>

#include <QColor>
#include <QPalette>

#include "Chart.h"
#include "Clock.h"
#include "DataLogger.h"
#include "Numbers.h"
#include "ProgramFolder.h"
#include "TextFile.h"
#include "mdlZQ540.h"

namespace zq {

namespace {

constexpr int kEmptyPoints = 20;
// Longest interval the step takes, so that due-time arithmetic cannot overflow.
constexpr std::int64_t kMaxIntervalMs = 1'000'000'000'000LL;

std::int64_t intervalMsOf(std::string_view text) {
    // Seconds become whole milliseconds, so "2.5" gives 2500. A negative number ends as -1: "-3"
    // gives -3000, which the clamp lifts.
    const std::int64_t ms = roundHalfEven(readNumber(text) * 1000.0);
    return std::clamp<std::int64_t>(ms, -1, kMaxIntervalMs);
}

Color bgrOf(const QColor& c) {
    // Red goes into the low byte: red 200 with green and blue 0 gives 0x0000C8.
    return static_cast<Color>(c.red()) | (static_cast<Color>(c.green()) << 8) |
           (static_cast<Color>(c.blue()) << 16);
}

}  // namespace

// ---- trend width ----------------------------------------------------------------------------

int TrendWidthOfLine(std::string_view line) {
    // The clamp works on 64 bits before the cast, so a huge number cannot overflow int. "90" gives
    // 120 and "20000" gives 10000.
    const std::int64_t w = roundHalfEven(readNumber(line));
    return static_cast<int>(std::clamp<std::int64_t>(w, kTrendMinWidth, kTrendMaxWidth));
}

int LoadGrpMaxX() {
    ensureFolder(cfgFolder());
    const auto lines = readLines(cfgPath(kGrpMaxXName));
    // A width out of range is corrected in memory only: with "90" in the file the width is 120 and
    // the file keeps "90".
    if (lines && !lines->empty()) return TrendWidthOfLine(lines->front());
    // Missing, empty or unreadable: the default, written anew. Start-up goes
    // on with it when the folder is read-only.
    SaveGrpMaxX(kTrendMinWidth);
    return kTrendMinWidth;
}

bool SaveGrpMaxX(int width) {
    return writeLinesAtomic(cfgPath(kGrpMaxXName), {std::to_string(width)});
}

// ---- the interval box ----------------------------------------------------------------------------

std::string GrpIntervalInputCheck(std::string_view text) {
    const double v = readNumber(text);
    if (v < 1) return "1";
    if (v > 60) return "60";
    // The typed text itself goes back, so "2.5" keeps its form and Step later takes it as 2500 ms.
    return std::string(text);
}

// ---- the trend step's logic ----------------------------------------------------------------------

TrendLogic::TrendLogic(Clock& clock, int width) : clock_(clock), width_(kTrendMinWidth) {
    SetWidth(width);
}

void TrendLogic::SetWidth(int width) {
    // Ring, head and count are reset together, because the index arithmetic in sample() and Append
    // only holds for a ring filled from slot 0 under the current width.
    width_ = std::clamp(width, kTrendMinWidth, kTrendMaxWidth);
    ring_.clear();
    ring_.reserve(static_cast<std::size_t>(width_));
    head_ = 0;
    count_ = 0;
}

const TrendSample& TrendLogic::sample(int i) const {
    // The ring must hold a sample, since n is the divisor. With 120 slots and head_ at 1, i = 0
    // reads slot 1 and i = 119 reads slot 0.
    const std::size_t n = ring_.size();
    return ring_[(head_ + static_cast<std::size_t>(i)) % n];
}

void TrendLogic::Append(TrendSample s) {
    if (count_ == 0) {
        // A fresh chart: the window starts again from this sample.
        ring_.clear();
        head_ = 0;
    }
    ++count_;
    if (ring_.size() < static_cast<std::size_t>(width_)) {
        ring_.push_back(std::move(s));
    } else {
        // Rolling: the oldest sample gives way.
        ring_[head_] = std::move(s);
        // With width 120 the 121st sample lands in slot 0 and head_ becomes 1, the slot that is
        // now the oldest.
        head_ = (head_ + 1) % ring_.size();
    }
}

TrendStepResult TrendLogic::Step(bool fixLit, bool prgLit, bool curMeterOk,
                                 std::string_view intervalText, std::string_view sv,
                                 std::string_view pv, std::string_view mv) {
    // The lamps are tested before the link, so dark lamps reset the count even while the meter's
    // link is not "OK".
    if (!fixLit && !prgLit) {
        count_ = 0;
        return TrendStepResult::Cleared;
    }
    // This gate returns before Advance, so a bad link leaves the due grid untouched.
    if (!curMeterOk) return TrendStepResult::None;
    const std::int64_t now = clock_.wallMs();
    if (!grid_.Advance(now, clock_.monotonicMs(), intervalMsOf(intervalText))) return TrendStepResult::None;
    // Taken before Append, which raises the count.
    const bool fresh = count_ == 0;
    TrendSample s;
    s.sv = readNumber(sv);
    s.pv = readNumber(pv);
    s.mv = readNumber(mv);
    s.label = LogTimeText(LocalTimeOf(now));
    Append(std::move(s));
    return fresh ? TrendStepResult::Fresh : TrendStepResult::Sampled;
}

bool CurMeterLinkOk(const mdlZQ540& m) {
    // The index is checked first, so the table is not read for an invalid one. Index 0 has its
    // status in row 1.
    return m.MeterIndexValid(m.gCurMeter) && m.MeterStatusTable.text(2, m.gCurMeter + 1) == "OK";
}

// ---- Chart1 ----------------------------------------------------------------------------------------

void InitTrendChart(Chart& chart, int decPoint) {
    chart.setBackColor(bgrOf(chart.palette().color(QPalette::Button)));
    chart.setInnerColor(0x00FFFFFF);
    chart.setAxisMin(ChartAxis::X, 0);
    chart.setAxisMax(ChartAxis::X, kEmptyPoints);
    chart.setAxisMin(ChartAxis::Y, 0);
    chart.setAxisMax(ChartAxis::Y, 100);
    chart.setAxisMin(ChartAxis::Y2, 0);
    chart.setAxisMax(ChartAxis::Y2, 100);
    chart.setAxisDecimals(ChartAxis::Y, decPoint);
    chart.setAxisDecimals(ChartAxis::Y2, 1);

    chart.openData(ChartData::Values, 3, kEmptyPoints);
    for (int s = 0; s < 3; ++s)
        for (int i = 0; i < kEmptyPoints; ++i) chart.setValue(s, i, kHiddenPoint);
    for (int i = 0; i < kEmptyPoints; ++i) chart.setPointLabel(i, std::string());
    chart.closeData(ChartData::Values);

    SetTrendChartStyle(chart, decPoint);
}

void SetTrendChartStyle(Chart& chart, int decPoint) {
    chart.setLegend(0, "SV");
    chart.setLegend(1, "PV");
    chart.setLegend(2, "MV");
    chart.setOnSecondAxis(0, false);
    chart.setOnSecondAxis(1, false);
    chart.setOnSecondAxis(2, true);
    chart.setAxisTitle(ChartAxis::X, "Time");
    chart.setAxisTitle(ChartAxis::Y, "Temp.");
    chart.setAxisTitle(ChartAxis::Y2, "MV");
    chart.setAxisDecimals(ChartAxis::Y, decPoint);
}

void UpdateTrendWindow(Chart& chart, const TrendLogic& logic) {
    const int n = logic.size();
    // After a reset the ring still holds the old samples, so size() alone would let them be drawn
    // again.
    if (logic.sampleCount() < 1 || n < 1) return;
    chart.openData(ChartData::Values, 3, n);
    for (int i = 0; i < n; ++i) {
        const TrendSample& s = logic.sample(i);
        chart.setValue(0, i, s.sv);
        chart.setValue(1, i, s.pv);
        chart.setValue(2, i, s.mv);
        chart.setPointLabel(i, s.label);
    }
    chart.closeData(ChartData::Values);
}

void ApplyTrend3D(Chart& chart, int checkValue) { chart.setView3D(checkValue == 1); }

void ApplyTrendScrollBar(Chart& chart, int checkValue) { chart.setScrollBar(checkValue == 1); }

TrendStepResult RunTrendStep(Chart& chart, TrendLogic& logic, const mdlZQ540& m, bool fixLit,
                             bool prgLit, std::string_view intervalText, std::string_view sv,
                             std::string_view pv, std::string_view mv, int decPoint) {
    const TrendStepResult r =
        logic.Step(fixLit, prgLit, CurMeterLinkOk(m), intervalText, sv, pv, mv);
    // Cleared touches nothing on the chart: the last curves stay in view until a Fresh step
    // empties it.
    if (r == TrendStepResult::Fresh) InitTrendChart(chart, decPoint);
    if (r == TrendStepResult::Fresh || r == TrendStepResult::Sampled) UpdateTrendWindow(chart, logic);
    return r;
}

}  // namespace zq
