// The viewer's module state: the loaded samples, the displayed samples, the
// date-time range and the settings the viewer reads at start-up. One object
// per viewer; the program creates it and hands it to its windows, tests make
// their own.
//
// Sizes: the loaded samples are columns (one label key and three doubles
// each, see SampleStore.h). The displayed samples are not a copy: they are
// the positions gFirstShown..gLastShown of the loaded samples, or, after a
// range that keeps samples that are not side by side in the file, the list
// of their positions (gShownIndex). Labels in the chosen X label format are
// made when asked for (gShownLabel).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CellTable.h"
#include "SampleStore.h"

namespace zq {

class GridPrintSource;

inline constexpr const char* kViewerCaption = "ZQ540 Graph Viewer KX2.0.0";

// The X label formats of the menu "X Label Format".
enum class XLabelFormat { DateTime = 0, Time = 1, Elapsed = 2 };

// "H:MM:SS" of whole seconds: hours without leading zeros and without
// wrapping at 24 (27:05:09); a negative span gets a leading "-".
std::string FormatElapsed(std::int64_t seconds);

// The label of one displayed sample in a format: `label` is its loaded label,
// `seconds` that label read as a date, `baseSeconds` the first displayed
// sample's. Elapsed gives "0" for the first displayed sample (`isFirst`) and
// "" when either label cannot be read as a date.
std::string LabelInFormat(XLabelFormat format, const std::string& label, bool isFirst,
                          std::optional<std::int64_t> seconds, std::optional<std::int64_t> baseSeconds);

struct mdlZQ540_Plotta {
    mdlZQ540_Plotta();
    mdlZQ540_Plotta(const mdlZQ540_Plotta&) = delete;
    mdlZQ540_Plotta& operator=(const mdlZQ540_Plotta&) = delete;

    // ---- loaded samples, file order ----------------------------------------------
    std::int32_t gLoadedCount = 0;
    LabelColumn gAllLabel;
    ValueColumn gAllPV, gAllSV, gAllMV;
    // Smallest and largest label in text order; empty while nothing is loaded.
    std::string gFileFirst, gFileLast;
    // The path of the file chosen last ("" before the first).
    std::string gLoadedPath;

    // ---- displayed samples -------------------------------------------------------------
    // 1-based positions of the first and the last displayed sample.
    std::int32_t gFirstShown = 1;
    std::int32_t gLastShown = 0;
    // Empty: every sample gFirstShown..gLastShown is displayed. Otherwise the
    // 0-based positions of the displayed samples, in file order.
    std::vector<std::uint32_t> gShownIndex;
    XLabelFormat gLabelFormat = XLabelFormat::DateTime;
    // The selected date-time range ("YYYY-MM-DD HH:MM:SS").
    std::string gRangeStart, gRangeEnd;

    // ---- settings read at start-up ---------------------------------------------------------
    std::int32_t gYDecimals = 3;    // CFG/YDP.CFG
    std::int32_t gXLabelAngle = 0;  // CFG/XAngle.CFG
    // Hidden settings tables with their design (ViewerSettings.h):
    // scales, graph title, print margins (CFG/HSM.CFG); display flags
    // (CFG/GDisp.CFG); line colours (CFG/GColor.CFG).
    CellTable sprdHSM;
    CellTable sprdDisp;
    CellTable sprdColor;

    // ---- the print job of the data list ------------------------------------------------------
    // The grid to preview and print (the data list's rows; GridPrint.h).
    const GridPrintSource* gPrintGrid = nullptr;
    std::string gPrintKey;
    std::string gPrintDateLine;

    // ---- operations ------------------------------------------------------------------------
    // Replaces the loaded samples with `samples` and displays all of them:
    // range = the file's first..last label, Date/Time labels.
    void TakeSamples(SampleColumns&& samples);
    // Forgets every sample (the displayed ones too) and the range.
    void ClearSamples();

    // Number of displayed samples (M).
    std::size_t ShownCount() const;
    // 0-based position in the loaded samples of displayed sample i (0-based).
    std::size_t ShownPos(std::size_t i) const;
    double gShownPV(std::size_t i) const { return gAllPV[ShownPos(i)]; }
    double gShownSV(std::size_t i) const { return gAllSV[ShownPos(i)]; }
    double gShownMV(std::size_t i) const { return gAllMV[ShownPos(i)]; }
    // The X label of displayed sample i in gLabelFormat.
    std::string gShownLabel(std::size_t i) const;

    // Keeps the loaded samples whose label, read as a date, lies between
    // `start` and `end` (both read as dates; bounds included) as the displayed
    // samples, and makes start/end the range. A range that keeps no sample,
    // or a start or end that is no date, changes nothing: false.
    bool ApplyDateRange(const std::string& start, const std::string& end);
};

}  // namespace zq
