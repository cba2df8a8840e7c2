/*
 * Converts the CFG files' text lines to settings and back, and carries the results into the
 * module's shared state and the window's labels. It covers the serial settings, the meter list and
 * the data-save settings. On loading, lines are parsed into an optional value that is empty when
 * the file is unusable; the value or a default is then applied, and the returned bool tells
 * whether the file was used. A changed meter list is rebuilt first, then the indexes into it are
 * repaired, and a running line scan is restarted last.
 */
#include "frmZQ540_MainLogic.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include <QDir>
#include <QFileInfo>

#include "Clock.h"
#include "CommPort.h"
#include "Dialogs.h"
#include "LinkEngine.h"
#include "Numbers.h"
#include "ProgramFolder.h"
#include "TextFile.h"

namespace zq {

namespace {

// A null hook only skips the display, so callers can load and apply settings without a window.
void setPanel(MainWindowHook* hook, int panel, const std::string& text) {
    if (hook) hook->SetStatusPanel(panel, text);
}

void setLabel(MainWindowHook* hook, const char* label, const std::string& text) {
    if (hook) hook->SetLabelCaption(label, text);
}

// Saturates instead of wrapping: 3000000000 becomes 2147483647, not a negative number.
std::int32_t clampTo32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

// ---- serial settings ------------------------------------------------------------------

std::optional<CommCfg> ParseCommCfg(const std::vector<std::string>& lines) {
    // The lines are positional, so a shorter file is refused whole. Lines after the seventh are
    // ignored, and the texts themselves are not checked here.
    if (lines.size() < 7) return std::nullopt;
    CommCfg c;
    c.port = lines[0];
    c.baud = lines[1];
    c.parity = lines[2];
    c.dataBits = lines[3];
    c.stopBits = lines[4];
    c.protocol = lines[5];
    c.rts = lines[6];
    return c;
}

// The order must stay that of ParseCommCfg, which assigns the fields by position.
std::vector<std::string> CommCfgLines(const CommCfg& c) {
    return {c.port, c.baud, c.parity, c.dataBits, c.stopBits, c.protocol, c.rts};
}

// For example "9600", "N", "8" and "1" give "9600,N,8,1".
std::string CommSettingsText(const CommCfg& c) {
    return c.baud + "," + c.parity + "," + c.dataBits + "," + c.stopBits;
}

// The comparison is exact and case-sensitive: every protocol text other than "STD" gets length 2.
std::int32_t ChecksumLenFor(std::string_view protocol) { return protocol == "STD" ? 0 : 2; }

std::optional<std::int16_t> PortNumberOfText(const QString& portText) {
    // The first three characters are skipped without a check, so at least one must follow them:
    // "COM12" gives 12, while "COM" gives no number.
    if (portText.size() < 4) return std::nullopt;
    const std::int64_t n = roundHalfEven(readNumber(portText.mid(3)));
    // Clamping before the cast keeps a large number from wrapping to another port: "COM40000"
    // gives 32767.
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(n, INT16_MIN, INT16_MAX));
}

CommCfg CommCfgOf(const mdlZQ540& m) {
    CommCfg c;
    c.port = m.gCommPort;
    c.baud = m.gCommBaud;
    c.parity = m.gCommParity;
    c.dataBits = m.gCommDataBits;
    c.stopBits = m.gCommStopBits;
    c.protocol = m.gCommProtocol;
    c.rts = m.gCommRTS;
    return c;
}

// The checksum length is derived here, together with the protocol, so the two cannot drift apart.
// Only module fields and status panels change; the port itself is not touched.
void ApplyCommCfg(mdlZQ540& m, MainWindowHook* hook, const CommCfg& c) {
    m.gCommPort = c.port;
    m.gCommBaud = c.baud;
    m.gCommParity = c.parity;
    m.gCommDataBits = c.dataBits;
    m.gCommStopBits = c.stopBits;
    m.gCommProtocol = c.protocol;
    m.gCommRTS = c.rts;
    m.gChecksumLen = ChecksumLenFor(c.protocol);
    setPanel(hook, 1, c.port);
    setPanel(hook, 2, CommSettingsText(c));
    setPanel(hook, 5, c.protocol);
}

bool LoadCommCfg(mdlZQ540& m, MainWindowHook* hook) {
    std::optional<CommCfg> c;
    if (const auto lines = readLines(cfgPath(kCommCfgName))) c = ParseCommCfg(*lines);
    // A missing or short file still overwrites every field and panel, with the values of a default
    // CommCfg, so nothing of the previous settings remains.
    ApplyCommCfg(m, hook, c.value_or(CommCfg{}));
    return c.has_value();
}

// ---- usable meters ----------------------------------------------------------------------

std::optional<std::vector<int>> ParseUsableMeters(const std::vector<std::string>& lines) {
    std::vector<int> addresses;
    const std::size_t n = std::min<std::size_t>(lines.size(), kMeterAddrCount);
    for (std::size_t i = 0; i < n; ++i) {
        const std::string& line = lines[i];
        if (line.empty()) return std::nullopt;  // a line with no field at all
        // Without a tab, find returns npos and substr takes the whole line as the mark.
        if (line.substr(0, line.find('\t')) == "O") addresses.push_back(static_cast<int>(i) + 1);
    }
    return addresses;
}

// More lenient than ParseUsableMeters: the result has kMeterAddrCount rows whatever the file
// holds, and rows without a line keep their default values.
std::vector<MeterListRow> ParseMeterListRows(const std::vector<std::string>& lines) {
    std::vector<MeterListRow> rows(kMeterAddrCount);
    const std::size_t n = std::min<std::size_t>(lines.size(), kMeterAddrCount);
    for (std::size_t i = 0; i < n; ++i) {
        const std::string& line = lines[i];
        const std::size_t tab = line.find('\t');
        rows[i].mark = line.substr(0, tab);
        if (tab == std::string::npos) {
            rows[i].description.clear();
        } else {
            const std::size_t tab2 = line.find('\t', tab + 1);
            // Only the second field is kept: "O", tab, "Pump", tab, "x" gives the description
            // "Pump".
            rows[i].description =
                line.substr(tab + 1, tab2 == std::string::npos ? std::string::npos : tab2 - tab - 1);
        }
    }
    return rows;
}

namespace {

// A tab inside a field would start another field when read back, and a line break would shift the
// addresses of all later meters.
std::string oneLineField(std::string s) {
    for (char& c : s)
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    return s;
}

}  // namespace

// Writes exactly kMeterAddrCount lines, padding missing rows. The tab is written even for a blank
// row, so no line is empty and ParseUsableMeters accepts the result.
std::vector<std::string> MeterListLines(const std::vector<MeterListRow>& rows) {
    std::vector<std::string> lines;
    lines.reserve(kMeterAddrCount);
    for (int i = 0; i < kMeterAddrCount; ++i) {
        const MeterListRow row = i < static_cast<int>(rows.size()) ? rows[i] : MeterListRow{};
        lines.push_back(oneLineField(row.mark) + "\t" + oneLineField(row.description));
    }
    return lines;
}

std::vector<int> UsableAddresses(const std::vector<MeterListRow>& rows) {
    std::vector<int> a;
    for (std::size_t i = 0; i < rows.size() && i < kMeterAddrCount; ++i)
        if (rows[i].mark == "O") a.push_back(static_cast<int>(i) + 1);
    return a;
}

bool LoadUsableMeters(mdlZQ540& m) {
    ensureFolder(cfgFolder());
    std::optional<std::vector<int>> addresses;
    if (const auto lines = readLines(cfgPath(kSetEnvName))) addresses = ParseUsableMeters(*lines);
    // No file, an empty line, or no usable meter at all: meter 1 alone, since
    // the link needs at least one meter.
    const bool fromFile = addresses && !addresses->empty();
    m.BuildMeterList(fromFile ? *addresses : std::vector<int>{1});
    return fromFile;
}

// The selection follows the address, not the index. With address 3 selected, a change of the list
// from 1, 3, 5 to 3, 5 moves gSelMeter from 1 to 0. If the address is gone or is 0, the first
// meter is selected; an empty list gives address 0.
void FixSelectedMeter(mdlZQ540& m) {
    const int k = m.gSelAddr != 0 ? m.MeterIndexOf(m.gSelAddr) : -1;
    if (k >= 0) {
        m.gSelMeter = k;
    } else {
        m.gSelAddr = m.gMeterAddr.empty() ? 0 : m.gMeterAddr[0];
        m.gSelMeter = 0;
    }
}

void RestartLineScan(mdlZQ540& m, LinkEngine* engine) {
    if (engine) {
        engine->RestartScan();
        return;
    }
    // No engine to drive (tests of the list alone): only the module state.
    m.gCurMeter = 0;
    m.gPendingMeter = 0;
    m.gReqCode = ReqWhoScan;
    m.gSelAddr = 0;
}

void RebuildMeterList(mdlZQ540& m, const std::vector<int>& addresses) {
    m.BuildMeterList(addresses);
    if (!m.MeterIndexValid(m.gCurMeter)) m.gCurMeter = 0;
    // A pending index of -1 is let through unchanged, although it is no list position; other
    // indexes outside the new list go back to 0.
    if (m.gPendingMeter != -1 && !m.MeterIndexValid(m.gPendingMeter)) m.gPendingMeter = 0;
}

bool LineScanRunning(const mdlZQ540& m) { return m.gMSComm && m.gMSComm->isOpen() && !m.gCommStopped; }

// The list must be rebuilt before the selection is fixed, because the selected address is looked
// up in the new list.
void ApplyMeterList(mdlZQ540& m, const std::vector<int>& addresses, LinkEngine* engine) {
    RebuildMeterList(m, addresses);
    FixSelectedMeter(m);
    if (LineScanRunning(m)) RestartLineScan(m, engine);
}

// ---- data-save settings ----------------------------------------------------------------

std::string DefaultDataFolder() {
    const char* home = std::getenv("HOME");
    // With HOME unset or empty the folder is relative, so it depends on the directory the program
    // runs in.
    if (home && *home) return std::string(home) + "/ZQ540_DATA";
    return "ZQ540_DATA";
}

DataSaveSettings DefaultDataSave() {
    DataSaveSettings s;
    s.folder = DefaultDataFolder();
    return s;
}

bool IsBadFilePrefix(std::string_view prefix) {
    if (prefix == "." || prefix == "..") return true;
    for (const char ch : prefix) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and fall under the 0x20
        // test, refusing accented names.
        const auto c = static_cast<unsigned char>(ch);
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) return true;
    }
    return false;
}

// Ignores surrounding blanks and ASCII case, and returns the list's own spelling: " MIN " matches
// an entry "min" and yields "min".
std::optional<std::string> TypedListEntry(std::string_view typed, const std::vector<std::string>& entries) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!typed.empty() && blank(typed.front())) typed.remove_prefix(1);
    while (!typed.empty() && blank(typed.back())) typed.remove_suffix(1);
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (const std::string& e : entries)
        if (e.size() == typed.size() && std::equal(e.begin(), e.end(), typed.begin(),
                                                   [&](char a, char b) { return lower(a) == lower(b); }))
            return e;
    return std::nullopt;
}

std::optional<std::int32_t> WholeNumber32(std::string_view text) {
    const double v = readNumber(text);
    // The negated test also refuses NaN, and it bounds the value before rounding. The exact 32-bit
    // limits are checked afterwards: 3000000000 passes here but fails there.
    if (!(std::fabs(v) < 4.0e9)) return std::nullopt;
    const std::int64_t r = roundHalfEven(v);
    if (r < INT32_MIN || r > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(r);
}

std::optional<DataSaveSettings> ParseSaveDataIni(const std::vector<std::string>& lines) {
    if (lines.size() < 8) return std::nullopt;
    DataSaveSettings s;
    s.enable = lines[0];
    const auto intv = WholeNumber32(lines[1]);
    s.unit = lines[2];
    s.folder = lines[3];
    s.fname = lines[4];
    s.daily = readNumber(lines[5]) == 1.0;
    const auto hh = WholeNumber32(lines[6]);
    const auto mm = WholeNumber32(lines[7]);
    // One unreadable number or bad prefix refuses the whole file, so settings from the file are
    // never mixed with defaults.
    if (!intv || !hh || !mm || IsBadFilePrefix(s.fname)) return std::nullopt;
    s.intv = *intv;
    s.dayHH = *hh;
    s.dayMM = *mm;
    return s;
}

// The eight lines must keep the order that ParseSaveDataIni and ParseDataSaveFields read by
// position.
std::vector<std::string> DataSaveLines(const DataSaveFields& f) {
    return {f.save, f.interval, f.unit, f.folder, f.fname, f.daily ? "1" : "0", f.dayHH, f.dayMM};
}

// Interval, hour and minute stay as text here; DataSaveFromFields turns them into numbers later.
std::optional<DataSaveFields> ParseDataSaveFields(const std::vector<std::string>& lines) {
    if (lines.size() < 8) return std::nullopt;
    DataSaveFields f;
    f.save = lines[0];
    f.interval = lines[1];
    f.unit = lines[2];
    f.folder = lines[3];
    f.fname = lines[4];
    f.daily = roundHalfEven(readNumber(lines[5])) == 1;
    f.dayHH = lines[6];
    f.dayMM = lines[7];
    return f;
}

DataSaveFields DataSaveFieldsOf(const mdlZQ540& m) {
    DataSaveFields f;
    f.save = m.gDSaveEnable;
    f.interval = std::to_string(m.gDSaveIntv);
    f.unit = m.gDSaveUnit;
    f.folder = m.gDSaveFolder;
    f.fname = m.gDSaveFName;
    f.daily = m.gDSaveDaily;
    f.dayHH = std::to_string(m.gDayChgHH);
    f.dayMM = std::to_string(m.gDayChgMM);
    return f;
}

// Unlike ParseSaveDataIni this refuses nothing: numbers are rounded, with halves going to the even
// neighbour, and limited to 32 bits, so an interval of "2.5" becomes 2.
DataSaveSettings DataSaveFromFields(const DataSaveFields& f) {
    DataSaveSettings s;
    s.enable = f.save;
    s.intv = clampTo32(roundHalfEven(readNumber(f.interval)));
    s.unit = f.unit;
    s.folder = f.folder;
    s.fname = f.fname;
    s.daily = f.daily;
    s.dayHH = clampTo32(roundHalfEven(readNumber(f.dayHH)));
    s.dayMM = clampTo32(roundHalfEven(readNumber(f.dayMM)));
    return s;
}

// Of the labels only lblDaySave is updated here; ShowDataSaveLabels sets the other three from the
// module, so it must run after this to show new values.
void ApplyDataSave(mdlZQ540& m, MainWindowHook* hook, const DataSaveSettings& s) {
    m.gDSaveEnable = s.enable;
    m.gDSaveIntv = s.intv;
    m.gDSaveUnit = s.unit;
    m.gDSaveFolder = s.folder;
    m.gDSaveFName = s.fname;
    m.gDSaveDaily = s.daily;
    m.gDayChgHH = s.dayHH;
    m.gDayChgMM = s.dayMM;
    setLabel(hook, "lblDaySave", s.daily ? "Yes" : "No");
}

void ShowDataSaveLabels(const mdlZQ540& m, MainWindowHook* hook) {
    setLabel(hook, "lblDSave_Enable", m.gDSaveEnable);
    setLabel(hook, "lblDSave_Intv", std::to_string(m.gDSaveIntv));
    setLabel(hook, "lblDSave_Unit", m.gDSaveUnit);
}

bool CreateFolderOneLevel(const std::string& path) {
    if (path.empty()) return false;
    const QString p = QString::fromStdString(path);
    if (QFileInfo(p).isDir()) return true;
    // mkdir makes only the last level, so a missing parent folder means failure. It also fails for
    // a folder that already exists, which is why that case is answered first.
    return QDir().mkdir(p) && QFileInfo(p).isDir();
}

bool LoadSaveDataIni(mdlZQ540& m, MainWindowHook* hook) {
    ensureFolder(cfgFolder());
    std::optional<DataSaveSettings> s;
    if (const auto lines = readLines(cfgPath(kSaveDataName))) s = ParseSaveDataIni(*lines);
    // A folder that cannot be made discards everything read from the file, including the enable
    // mark and interval, and the defaults apply instead.
    if (s && !CreateFolderOneLevel(s->folder)) s.reset();
    if (s) {
        ApplyDataSave(m, hook, *s);
        return true;
    }
    const DataSaveSettings d = DefaultDataSave();
    ApplyDataSave(m, hook, d);
    // When even the default folder cannot be made the program still starts;
    // the data logging then reports its own failures.
    ensureFolder(d.folder);
    return false;
}

// ---- shared --------------------------------------------------------------------------------

bool SaveSettingsFile(const char* name, const std::vector<std::string>& lines, Dialogs& dialogs) {
    std::string error;
    if (ensureFolder(cfgFolder()) && writeLinesAtomic(cfgPath(name), lines, &error)) return true;
    // If the folder step fails, the write is never tried and leaves no error text, so one is
    // supplied for the message.
    if (error.empty()) error = "cannot create " + cfgFolder();
    dialogs.messageBox(QStringLiteral("Cannot save CFG/%1.\n%2")
                           .arg(QString::fromUtf8(name), QString::fromStdString(error)));
    return false;
}

}  // namespace zq
