// Data logging: the SV, PV and MV of every meter whose link status reads "OK"
// appended, on a fixed grid of the save interval, to a data log file per
// meter (and per log day with daily files), which the graph viewer reads.
//
// Local time, the line, the day rule, the file names, the values of a monitor
// row and the due grid are pure free functions; DataLogger keeps the due time
// and runs the logging step of the main window's refresh tick.
//
// Line format: YYYY-MM-DD TAB HH:MM:SS TAB SV TAB PV TAB MV CR LF, the numbers
// in plain decimal notation with "." whatever the locale, no trailing zeros.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace zq {

class CellTable;
class Clock;
class mdlZQ540;

// ---- local time of the wall clock -----------------------------------------------

struct LocalTime {
    int year = 1970, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;
    bool operator==(const LocalTime&) const = default;
};

// The wall clock reading (ms since 1970 UTC) in the process's time zone.
LocalTime LocalTimeOf(std::int64_t wallMs);
// "YYYY-MM-DD" and "HH:MM:SS".
std::string LogDateText(const LocalTime& t);
std::string LogTimeText(const LocalTime& t);
// A whole number with at least two digits, a negative one as "-" and at least
// two digits of its magnitude (5 -> "05", 123 -> "123", -5 -> "-05").
std::string FormatTwoDigits(std::int64_t n);

// ---- the line ----------------------------------------------------------------------

struct LogValues {
    double sv = 0, pv = 0, mv = 0;
};

// The values a meter's MonitorTable row gives: DP = whole number of column 4
// (DP-P), SV = column 6 (NSV) / 10^DP, PV = column 5 (NPV) / 10^DP, MV =
// column 7 (MVOUT) / 10; a non-numeric text counts 0. Nothing when the row has
// never been filled by a monitor reply (one of those cells is empty).
std::optional<LogValues> LogValuesOfRow(const CellTable& monitor, int row);

// The line without its CR LF: date, time, SV, PV, MV joined by TABs.
std::string FormatLogLine(const LocalTime& t, const LogValues& v);

// ---- day rule and file names ---------------------------------------------------------

// The log day of a moment: yesterday when today's day-change stamp
// "YYYY-MM-DD HH:MM:00" (hour and minute as FormatTwoDigits gives them, taken
// as they are, even outside the clock's range) sorts after the moment's stamp
// "YYYY-MM-DD HH:MM:SS"; otherwise today. Only year, month and day are set.
LocalTime LogDay(const LocalTime& t, int dayChgHH, int dayChgMM);
// "YYYYMMDD"
std::string LogDayText(const LocalTime& day);

// folder "/" prefix "_" NN ".DAT"
std::string LogFileNameSingle(std::string_view folder, std::string_view prefix, int address);
// folder "/" prefix "_" NN "_" YYYYMMDD ".DAT"
std::string LogFileNameDaily(std::string_view folder, std::string_view prefix, int address,
                             const LocalTime& logDay);
// The file of a meter address at a moment under the module's data-save settings.
std::string LogFileNameFor(const mdlZQ540& m, int address, const LocalTime& t);

// ---- due grid --------------------------------------------------------------------------

// The save interval in whole milliseconds: gDSaveIntv minutes when the unit
// is exactly "min", else seconds.
std::int64_t LogIntervalMs(std::int32_t intv, std::string_view unit);

// A due grid of a fixed interval: the moments at which a sample (a set of
// log lines, a trend point) falls due, on a grid that does not drift.
// - No due time yet: the step falls due at once and the grid starts there.
// - Otherwise a step falls due when now is at least one interval past the
//   due time, which then moves on by exactly one interval. After late ticks
//   or a pause the step thus falls due at every tick until the grid has
//   caught up with the clock (a catch-up run, one sample per tick).
// - A jump of the wall clock is told from a pause by comparing the wall
//   clock's step since the last step with the monotonic clock's: a backward
//   step, or a difference of more than kJumpToleranceMs, re-anchors the grid
//   at its last point at or before now. That point falls due at once unless
//   it is the due time already (no burst, no stall as long as the jump).
// - An interval of 0 or less: every step falls due, at now.
class DueGrid {
public:
    static constexpr std::int64_t kJumpToleranceMs = 1000;

    bool Advance(std::int64_t wallMs, std::int64_t monoMs, std::int64_t intervalMs);
    void Reset() { due_.reset(); }
    std::optional<std::int64_t> dueMs() const { return due_; }

private:
    std::optional<std::int64_t> due_;
    // The clocks as the last step read them.
    std::optional<std::int64_t> lastWall_, lastMono_;
};

// ---- lines that cannot be written ---------------------------------------------------------

// A data log line that could not be written: its file and the system's
// reason ("Permission denied", "No space left on device", ...).
struct LogWriteFailure {
    std::string file;
    std::string reason;
    bool operator==(const LogWriteFailure&) const = default;
};

// "Log write failed: <file>: <reason>"
std::string LogWriteFailureText(std::string_view file, std::string_view reason);

// ---- the logging step ---------------------------------------------------------------------

class DataLogger {
public:
    DataLogger(mdlZQ540& m, Clock& clock);

    // The logging step of the refresh tick, run after the display and the
    // trend step. fixLit and prgLit are the selected meter's FIX (NOW lamp 1)
    // and PRG (NOW lamp 2) lamps as the display of this tick left them;
    // portOpen is the main window's port state. Returns the lines written.
    int LogStep(bool fixLit, bool prgLit, bool portOpen);

    // The failure of the last due step that could not write a line, for the
    // window to show: set by every such step (its first failure), cleared by
    // a step that wrote every line it tried, and when data saving is off. A
    // step that tries no line (gate shut, port closed, no meter "OK") leaves
    // it as it is. Lost lines are not retried; the next due line is.
    const std::optional<LogWriteFailure>& writeFailure() const { return failure_; }

    // The port has been opened: the due time is forgotten, so the grid
    // starts again at the first tick that passes the gates.
    void ResetDue() { grid_.Reset(); }

    // Appends one line for the meter in MonitorTable row `meterRow` (meter
    // index + 1) to `fileName`, with the date and time of one clock reading.
    // False, writing nothing, when the row was never filled or the file
    // cannot be written (missing folder, full disk: a partial line is undone).
    bool AppendLogLine(const std::string& fileName, int meterRow);

    // The file of meter index `meter` at wall time `wallMs`.
    std::string LogFileName(int meter, std::int64_t wallMs);

    std::optional<std::int64_t> dueMs() const { return grid_.dueMs(); }

private:
    // The cached local time and its stamp for one wall-clock second.
    struct Stamp {
        std::int64_t second = std::numeric_limits<std::int64_t>::min();
        LocalTime local;
        std::string dateTime;  // "YYYY-MM-DD\tHH:MM:SS"
        // The log day under the day-change hour and minute it was made for.
        int dayChgHH = 0, dayChgMM = 0;
        bool hasLogDay = false;
        LocalTime logDay;
    };
    enum class Append { Written, NoValues, Failed };
    const Stamp& stampAt(std::int64_t wallMs);
    // `error` gets the failure's text when the line could not be written.
    Append appendAt(const std::string& fileName, int meterRow, std::int64_t wallMs, std::string* error);

    mdlZQ540& m_;
    Clock& clock_;
    DueGrid grid_;
    Stamp stamp_;
    std::string line_;
    std::optional<LogWriteFailure> failure_;
};

}  // namespace zq
