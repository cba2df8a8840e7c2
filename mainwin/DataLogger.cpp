#include "DataLogger.h"

#include <cmath>
#include <ctime>

#include "CellTable.h"
#include "Clock.h"
#include "Numbers.h"
#include "TextFile.h"
#include "mdlZQ540.h"

namespace zq {

namespace {

// MonitorTable columns the log reads.
constexpr int kColDP = 4;     // 614 DP-P
constexpr int kColNPV = 5;    // 1 NPV
constexpr int kColNSV = 6;    // 2 NSV
constexpr int kColMVOUT = 7;  // 5 MVOUT
// MeterStatusTable column of the link status.
constexpr int kColLinkStatus = 2;

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Appends a non-negative number zero-padded to `width` digits (a negative
// one gets its sign first).
void appendPadded(std::string& out, std::int64_t v, int width) {
    std::uint64_t mag;
    if (v < 0) {
        out += '-';
        mag = static_cast<std::uint64_t>(-(v + 1)) + 1;
    } else {
        mag = static_cast<std::uint64_t>(v);
    }
    char buf[24];
    int n = 0;
    do {
        buf[n++] = static_cast<char>('0' + mag % 10);
        mag /= 10;
    } while (mag != 0);
    for (int k = n; k < width; ++k) out += '0';
    while (n > 0) out += buf[--n];
}

void appendDate(std::string& out, const LocalTime& t, bool dashes) {
    appendPadded(out, t.year, 4);
    if (dashes) out += '-';
    appendPadded(out, t.month, 2);
    if (dashes) out += '-';
    appendPadded(out, t.day, 2);
}

void appendTime(std::string& out, const LocalTime& t) {
    appendPadded(out, t.hour, 2);
    out += ':';
    appendPadded(out, t.minute, 2);
    out += ':';
    appendPadded(out, t.second, 2);
}

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
std::int64_t daysFromCivil(std::int64_t y, int m, int d) {
    y -= m <= 2;
    const std::int64_t era = floorDiv(y, 400);
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

LocalTime civilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = floorDiv(z, 146097);
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    LocalTime t;
    t.year = static_cast<int>(yoe + era * 400 + (m <= 2));
    t.month = m;
    t.day = d;
    return t;
}

double powerOfTen(std::int64_t e) {
    static constexpr double kExact[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (e >= 0 && e <= 22) return kExact[e];
    if (e > 400) return HUGE_VAL;
    return std::pow(10.0, static_cast<double>(e));
}

// raw / 10^dp for any whole dp; a dp beyond the double range gives 0 (or,
// for a hugely negative dp, a non-finite value that the formatter writes 0).
double scaleDown(double raw, std::int64_t dp) {
    if (dp >= 0) return raw / powerOfTen(dp);
    return raw * powerOfTen(dp == INT64_MIN ? INT64_MAX : -dp);
}

}  // namespace

// ---- local time -----------------------------------------------------------------------

LocalTime LocalTimeOf(std::int64_t wallMs) {
    const std::time_t secs = static_cast<std::time_t>(floorDiv(wallMs, 1000));
    std::tm tm{};
    LocalTime t;
    if (::localtime_r(&secs, &tm) == nullptr) return t;
    t.year = tm.tm_year + 1900;
    t.month = tm.tm_mon + 1;
    t.day = tm.tm_mday;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    t.second = tm.tm_sec;
    return t;
}

std::string LogDateText(const LocalTime& t) {
    std::string s;
    appendDate(s, t, true);
    return s;
}

std::string LogTimeText(const LocalTime& t) {
    std::string s;
    appendTime(s, t);
    return s;
}

std::string FormatTwoDigits(std::int64_t n) {
    std::string s;
    appendPadded(s, n, 2);
    return s;
}

// ---- the line ---------------------------------------------------------------------------

std::optional<LogValues> LogValuesOfRow(const CellTable& monitor, int row) {
    if (row < 1) return std::nullopt;
    const std::string& dpText = monitor.text(kColDP, row);
    const std::string& pvText = monitor.text(kColNPV, row);
    const std::string& svText = monitor.text(kColNSV, row);
    const std::string& mvText = monitor.text(kColMVOUT, row);
    // A meter that answered the scan but was never polled has an empty row:
    // it has no values to log, and zeros would be false ones.
    if (dpText.empty() || pvText.empty() || svText.empty() || mvText.empty()) return std::nullopt;
    const std::int64_t dp = roundHalfEven(readNumber(std::string_view(dpText)));
    LogValues v;
    v.sv = scaleDown(readNumber(std::string_view(svText)), dp);
    v.pv = scaleDown(readNumber(std::string_view(pvText)), dp);
    v.mv = readNumber(std::string_view(mvText)) / 10.0;
    return v;
}

std::string FormatLogLine(const LocalTime& t, const LogValues& v) {
    std::string s;
    s.reserve(48);
    appendDate(s, t, true);
    s += '\t';
    appendTime(s, t);
    s += '\t';
    s += formatNumber(v.sv);
    s += '\t';
    s += formatNumber(v.pv);
    s += '\t';
    s += formatNumber(v.mv);
    return s;
}

// ---- day rule and file names ---------------------------------------------------------------

LocalTime LogDay(const LocalTime& t, int dayChgHH, int dayChgMM) {
    // The two stamps compared as texts, as the day change has always been
    // decided: an hour or minute outside the clock's range takes part as it is.
    std::string change;
    appendDate(change, t, true);
    change += ' ';
    appendPadded(change, dayChgHH, 2);
    change += ':';
    appendPadded(change, dayChgMM, 2);
    change += ":00";
    std::string current;
    appendDate(current, t, true);
    current += ' ';
    appendTime(current, t);

    LocalTime day;
    day.year = t.year;
    day.month = t.month;
    day.day = t.day;
    if (change > current) day = civilFromDays(daysFromCivil(t.year, t.month, t.day) - 1);
    return day;
}

std::string LogDayText(const LocalTime& day) {
    std::string s;
    appendDate(s, day, false);
    return s;
}

std::string LogFileNameSingle(std::string_view folder, std::string_view prefix, int address) {
    std::string s;
    s.reserve(folder.size() + prefix.size() + 12);
    s.append(folder);
    s += '/';
    s.append(prefix);
    s += '_';
    appendPadded(s, address, 2);
    s += ".DAT";
    return s;
}

std::string LogFileNameDaily(std::string_view folder, std::string_view prefix, int address,
                             const LocalTime& logDay) {
    std::string s;
    s.reserve(folder.size() + prefix.size() + 21);
    s.append(folder);
    s += '/';
    s.append(prefix);
    s += '_';
    appendPadded(s, address, 2);
    s += '_';
    appendDate(s, logDay, false);
    s += ".DAT";
    return s;
}

std::string LogFileNameFor(const mdlZQ540& m, int address, const LocalTime& t) {
    if (!m.gDSaveDaily) return LogFileNameSingle(m.gDSaveFolder, m.gDSaveFName, address);
    return LogFileNameDaily(m.gDSaveFolder, m.gDSaveFName, address,
                            LogDay(t, m.gDayChgHH, m.gDayChgMM));
}

// ---- due grid ----------------------------------------------------------------------------------

std::int64_t LogIntervalMs(std::int32_t intv, std::string_view unit) {
    return static_cast<std::int64_t>(intv) * (unit == "min" ? 60000 : 1000);
}

bool DueGrid::Advance(std::int64_t wallMs, std::int64_t monoMs, std::int64_t intervalMs) {
    bool jumped = false;
    if (lastWall_ && lastMono_) {
        const std::int64_t unseen = (wallMs - *lastWall_) - (monoMs - *lastMono_);
        jumped = wallMs < *lastWall_ || unseen > kJumpToleranceMs || unseen < -kJumpToleranceMs;
    }
    lastWall_ = wallMs;
    lastMono_ = monoMs;
    if (!due_ || intervalMs <= 0) {
        due_ = wallMs;
        return true;
    }
    if (jumped) {
        const std::int64_t anchored = *due_ + floorDiv(wallMs - *due_, intervalMs) * intervalMs;
        const bool moved = anchored != *due_;
        due_ = anchored;
        return moved;
    }
    if (wallMs - *due_ < intervalMs) return false;
    *due_ += intervalMs;
    return true;
}

// ---- lines that cannot be written ------------------------------------------------------------------

std::string LogWriteFailureText(std::string_view file, std::string_view reason) {
    std::string s = "Log write failed: ";
    s.append(file);
    s += ": ";
    s.append(reason);
    return s;
}

namespace {

// The system's reason at the end of a file error ("cannot open PATH: Permission denied").
std::string reasonOf(const std::string& error) {
    const auto colon = error.rfind(": ");
    return colon == std::string::npos ? error : error.substr(colon + 2);
}

}  // namespace

// ---- the logging step ----------------------------------------------------------------------------

DataLogger::DataLogger(mdlZQ540& m, Clock& clock) : m_(m), clock_(clock) {}

const DataLogger::Stamp& DataLogger::stampAt(std::int64_t wallMs) {
    const std::int64_t second = floorDiv(wallMs, 1000);
    if (second != stamp_.second) {
        stamp_.second = second;
        stamp_.local = LocalTimeOf(wallMs);
        stamp_.dateTime.clear();
        appendDate(stamp_.dateTime, stamp_.local, true);
        stamp_.dateTime += '\t';
        appendTime(stamp_.dateTime, stamp_.local);
        stamp_.hasLogDay = false;
    }
    return stamp_;
}

std::string DataLogger::LogFileName(int meter, std::int64_t wallMs) {
    const int address = m_.MeterIndexValid(meter) ? m_.gMeterAddr[static_cast<std::size_t>(meter)] : 0;
    stampAt(wallMs);
    if (!m_.gDSaveDaily) return LogFileNameSingle(m_.gDSaveFolder, m_.gDSaveFName, address);
    // The day rule once per second and day-change setting, not once per meter.
    if (!stamp_.hasLogDay || stamp_.dayChgHH != m_.gDayChgHH || stamp_.dayChgMM != m_.gDayChgMM) {
        stamp_.logDay = LogDay(stamp_.local, m_.gDayChgHH, m_.gDayChgMM);
        stamp_.dayChgHH = m_.gDayChgHH;
        stamp_.dayChgMM = m_.gDayChgMM;
        stamp_.hasLogDay = true;
    }
    return LogFileNameDaily(m_.gDSaveFolder, m_.gDSaveFName, address, stamp_.logDay);
}

DataLogger::Append DataLogger::appendAt(const std::string& fileName, int meterRow, std::int64_t wallMs,
                                        std::string* error) {
    const auto values = LogValuesOfRow(m_.MonitorTable, meterRow);
    if (!values) return Append::NoValues;
    const Stamp& stamp = stampAt(wallMs);
    line_.assign(stamp.dateTime);
    line_ += '\t';
    line_ += formatNumber(values->sv);
    line_ += '\t';
    line_ += formatNumber(values->pv);
    line_ += '\t';
    line_ += formatNumber(values->mv);
    // One write of the whole line; a partial one is cut back by appendLine.
    return appendLine(fileName, line_, error) ? Append::Written : Append::Failed;
}

bool DataLogger::AppendLogLine(const std::string& fileName, int meterRow) {
    return appendAt(fileName, meterRow, clock_.wallMs(), nullptr) == Append::Written;
}

int DataLogger::LogStep(bool fixLit, bool prgLit, bool portOpen) {
    if (m_.gDSaveEnable != "Yes") {
        failure_.reset();  // nothing is being saved, so nothing fails
        return 0;
    }
    if (!(fixLit || prgLit)) return 0;
    const std::int64_t now = clock_.wallMs();
    if (!grid_.Advance(now, clock_.monotonicMs(), LogIntervalMs(m_.gDSaveIntv, m_.gDSaveUnit))) return 0;
    if (!portOpen) return 0;  // the due time has moved on all the same

    int written = 0;
    std::optional<LogWriteFailure> failed;
    std::string error;
    for (int i = 0; i <= m_.gLastMeter && m_.MeterIndexValid(i); ++i) {
        if (m_.MeterStatusTable.text(kColLinkStatus, i + 1) != "OK") continue;
        // One clock reading per line: its file (log day) and its date and time.
        const std::int64_t t = clock_.wallMs();
        const std::string file = LogFileName(i, t);
        switch (appendAt(file, i + 1, t, &error)) {
        case Append::Written: ++written; break;
        case Append::Failed:
            // The step goes on with the other meters; the first failure is shown.
            if (!failed) failed = LogWriteFailure{file, reasonOf(error)};
            break;
        case Append::NoValues: break;
        }
    }
    if (failed) {
        failure_ = std::move(failed);
    } else if (written > 0) {
        failure_.reset();
    }
    return written;
}

}  // namespace zq
