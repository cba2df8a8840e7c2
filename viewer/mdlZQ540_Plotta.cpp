/*
 * Holds one set of loaded sample columns and describes what is displayed as positions in them, so
 * narrowing the range copies no sample. TakeSamples resets that view to the whole file,
 * ApplyDateRange replaces it, and gShownLabel reads through it, building label text on request. A
 * non-empty gShownIndex takes precedence over the span gFirstShown..gLastShown, so both must be
 * updated together.
 */
#include "mdlZQ540_Plotta.h"

#include "ViewerSettings.h"

namespace zq {

std::string FormatElapsed(std::int64_t s)
{
    std::string sign;
    // The sign is taken off first because division and remainder of a negative number would put a
    // minus in several fields: -3725 becomes 3725, then 1, 62 % 60 = 2 and 5, giving "-1:02:05".
    if (s < 0) {
        sign = "-";
        s = -s;
    }
    char buf[48];
    std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                  static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
    return sign + buf;
}

std::string LabelInFormat(XLabelFormat format, const std::string& label, bool isFirst,
                          std::optional<std::int64_t> seconds, std::optional<std::int64_t> baseSeconds)
{
    switch (format) {
    case XLabelFormat::DateTime:
        return label;
    case XLabelFormat::Time:
        // The time starts at index 11, after "YYYY-MM-DD "; the size check keeps substr from
        // throwing on a shorter label.
        return label.size() > 11 ? label.substr(11) : std::string();
    case XLabelFormat::Elapsed:
        if (isFirst)
            return "0";
        if (!seconds || !baseSeconds)
            return {};
        return FormatElapsed(*seconds - *baseSeconds);
    }
    return label;
}

mdlZQ540_Plotta::mdlZQ540_Plotta()
    : sprdHSM("sprdHSM", 9, 1), sprdDisp("sprdDisp", 4, 1), sprdColor("sprdColor", 3, 1)
{
    DesignScaleTable(sprdHSM);
    DesignDisplayTable(sprdDisp);
    DesignColorTable(sprdColor);
}

void mdlZQ540_Plotta::TakeSamples(SampleColumns&& s)
{
    gAllLabel = std::move(s.label);
    gAllSV = ValueColumn(std::move(s.sv));
    gAllPV = ValueColumn(std::move(s.pv));
    gAllMV = ValueColumn(std::move(s.mv));
    gLoadedCount = static_cast<std::int32_t>(gAllLabel.size());
    gFileFirst = std::move(s.first);
    gFileLast = std::move(s.last);
    gFirstShown = 1;
    gLastShown = gLoadedCount;
    // Swapping with a temporary releases the memory, which clear() would keep, and the empty list
    // makes the span count again.
    std::vector<std::uint32_t>().swap(gShownIndex);
    gRangeStart = gFileFirst;
    gRangeEnd = gFileLast;
    gLabelFormat = XLabelFormat::DateTime;
}

void mdlZQ540_Plotta::ClearSamples()
{
    TakeSamples(SampleColumns{});
}

std::size_t mdlZQ540_Plotta::ShownCount() const
{
    if (!gShownIndex.empty())
        return gShownIndex.size();
    if (gLastShown < gFirstShown || gFirstShown < 1)
        return 0;
    return static_cast<std::size_t>(gLastShown - gFirstShown + 1);
}

std::size_t mdlZQ540_Plotta::ShownPos(std::size_t i) const
{
    // The index is not checked here: callers must keep i below ShownCount().
    if (!gShownIndex.empty())
        return gShownIndex[i];
    return static_cast<std::size_t>(gFirstShown - 1) + i;
}

std::string mdlZQ540_Plotta::gShownLabel(std::size_t i) const
{
    const std::size_t pos = ShownPos(i);
    switch (gLabelFormat) {
    case XLabelFormat::DateTime:
        return gAllLabel.text(pos);
    case XLabelFormat::Time:
        return LabelInFormat(gLabelFormat, gAllLabel.text(pos), i == 0, std::nullopt, std::nullopt);
    case XLabelFormat::Elapsed:
        if (i == 0)
            return "0";
        // The base is the first displayed sample, not the first loaded one, so elapsed time
        // restarts at "0" after a new range.
        return LabelInFormat(gLabelFormat, std::string(), false, gAllLabel.seconds(pos),
                             gAllLabel.seconds(ShownPos(0)));
    }
    return {};
}

bool mdlZQ540_Plotta::ApplyDateRange(const std::string& start, const std::string& end)
{
    const auto lo = parseDateTime(start);
    const auto hi = parseDateTime(end);
    if (!lo || !hi || gLoadedCount <= 0)
        return false;
    std::vector<std::uint32_t> kept;
    std::size_t first = 0, last = 0, count = 0;
    bool contiguous = true;
    const std::size_t n = static_cast<std::size_t>(gLoadedCount);
    // Scans all loaded samples, not the displayed ones, so a new range can also widen an earlier
    // one.
    for (std::size_t i = 0; i < n; ++i) {
        const auto s = gAllLabel.seconds(i);
        if (!s || *s < *lo || *s > *hi)
            continue;
        if (count == 0)
            first = i;
        else if (i != last + 1)
            contiguous = false;
        // Runs once, at the first gap: with matches at 0, 1 and 4, i = 4 finds last = 1, lists 0
        // and 1, and then 4 is appended below.
        if (!contiguous && kept.empty()) {
            // The samples so far were side by side; list them from here on.
            kept.reserve(count + 1024);
            for (std::size_t k = first; k <= last; ++k)
                kept.push_back(static_cast<std::uint32_t>(k));
        }
        if (!contiguous)
            kept.push_back(static_cast<std::uint32_t>(i));
        last = i;
        ++count;
    }
    // No member has been changed up to here, so a failed call keeps the old view.
    if (count == 0)
        return false;
    gRangeStart = start;
    gRangeEnd = end;
    gFirstShown = static_cast<std::int32_t>(first + 1);
    gLastShown = static_cast<std::int32_t>(last + 1);
    if (contiguous)
        std::vector<std::uint32_t>().swap(gShownIndex);
    else
        gShownIndex = std::move(kept);
    return true;
}

}  // namespace zq
