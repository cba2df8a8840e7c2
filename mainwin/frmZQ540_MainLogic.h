// The main program's three settings files and what the main window does with
// them: the serial settings (CFG/Comm.CFG), the usable meters (CFG/SetEnv.INI)
// and the data-save settings (CFG/SaveData.INI).
//
// The parsers and line builders are pure functions. The loaders read a file,
// fall back to the built-in settings on any error, write the module state and
// report status-bar texts and labels through the main window's hook. The main
// window's load handler calls, in this order:
//   LoadSaveDataIni, ShowDataSaveLabels, LoadCommCfg, (bind gMSComm ...),
//   LoadUsableMeters.
// The settings dialogs share the apply steps below with the loaders.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QString>

#include "LinkHooks.h"
#include "mdlZQ540.h"

namespace zq {

class Dialogs;
class LinkEngine;

// ---- serial settings (CFG/Comm.CFG) --------------------------------------------

// The seven lines of the file, in file order, as typed.
struct CommCfg {
    std::string port = "COM1";
    std::string baud = "9600";
    std::string parity = "N";
    std::string dataBits = "8";
    std::string stopBits = "1";
    std::string protocol = "STD";
    std::string rts = "OFF";
    bool operator==(const CommCfg&) const = default;
};

inline constexpr const char* kCommCfgName = "Comm.CFG";

// The first seven lines taken as they stand; nothing when there are fewer.
std::optional<CommCfg> ParseCommCfg(const std::vector<std::string>& lines);
std::vector<std::string> CommCfgLines(const CommCfg& c);
// "9600,N,8,1": baud, parity, data bits and stop bits joined by ",".
std::string CommSettingsText(const CommCfg& c);
// 0 for the protocol text "STD" exactly (case-sensitive), else 2.
std::int32_t ChecksumLenFor(std::string_view protocol);
// The port number a port text names: the numeric value of the text from its
// fourth character on, rounded and held to the 16-bit range. Nothing for a
// text shorter than four characters.
std::optional<std::int16_t> PortNumberOfText(const QString& portText);
// The settings in force.
CommCfg CommCfgOf(const mdlZQ540& m);
// Writes the seven variables and gChecksumLen, and status panels 1, 2 and 5.
void ApplyCommCfg(mdlZQ540& m, MainWindowHook* hook, const CommCfg& c);
// Start-up loader (frmZQ540_Main_LoadCommCfg): the file, or every default when
// it is missing or short. True when the file was used.
bool LoadCommCfg(mdlZQ540& m, MainWindowHook* hook);

// ---- usable meters (CFG/SetEnv.INI) ------------------------------------------------

inline constexpr const char* kSetEnvName = "SetEnv.INI";
constexpr int kMeterAddrCount = 99;  // addresses 1..99, one line each

// One row of the usable-meter dialog: the "Usable" mark and the description.
struct MeterListRow {
    std::string mark = "X";
    std::string description;
    bool operator==(const MeterListRow&) const = default;
};

// Start-up reading: the addresses whose line's text before the first TAB is
// exactly "O". Nothing (an error) for an empty line among the first 99.
// Lines after the 99th are ignored.
std::optional<std::vector<int>> ParseUsableMeters(const std::vector<std::string>& lines);
// Dialog reading: 99 rows, "X" and no description where the file has no line.
// A line without a TAB is a mark with an empty description.
std::vector<MeterListRow> ParseMeterListRows(const std::vector<std::string>& lines);
// The 99 file lines: mark, TAB, description; a TAB, CR or LF inside a field
// is written as a blank so that each row stays one line of two fields.
std::vector<std::string> MeterListLines(const std::vector<MeterListRow>& rows);
// Addresses (row numbers) of the rows marked exactly "O".
std::vector<int> UsableAddresses(const std::vector<MeterListRow>& rows);

// Start-up loader (frmZQ540_Main_LoadUsableMeters): the list from the file,
// or meter 1 alone when the file is missing, holds an empty line or marks no
// meter usable. True when the file gave the list.
bool LoadUsableMeters(mdlZQ540& m);
// Keeps the selected meter on a meter of the list (frmZQ540_SetUMeter_
// FixSelectedMeter): its new index when its address is still usable, else the
// first meter (also when none was selected yet).
void FixSelectedMeter(mdlZQ540& m);
// Rebuilds the list from these addresses (meter 1 alone when empty) with
// empty table rows and no meter connected; gCurMeter and gPendingMeter are
// held inside the new list.
void RebuildMeterList(mdlZQ540& m, const std::vector<int>& addresses);
// Whether a line scan may be running: the port is open and not being stopped.
bool LineScanRunning(const mdlZQ540& m);
// Starts the line scan again at meter index 0 of the (new) list, as opening
// the port starts it: the scan chooses the selected meter again. A request
// still in flight ends without being booked: until the next send tick
// gCurMeter is -1 (no meter), then it is 0. The engine (may be null) is
// switched offline when the scan had already ended.
void RestartLineScan(mdlZQ540& m, LinkEngine* engine);
// The usable-meter dialog's apply steps in order: rebuild, keep the selected
// meter, and restart a running line scan.
void ApplyMeterList(mdlZQ540& m, const std::vector<int>& addresses, LinkEngine* engine);

// ---- data-save settings (CFG/SaveData.INI) --------------------------------------

inline constexpr const char* kSaveDataName = "SaveData.INI";

struct DataSaveSettings {
    std::string enable = "No";
    std::int32_t intv = 1;
    std::string unit = "min";
    std::string folder;  // default: DefaultDataFolder()
    std::string fname = "ZQ540";
    bool daily = true;
    std::int32_t dayHH = 0;
    std::int32_t dayMM = 0;
    bool operator==(const DataSaveSettings&) const = default;
};

// ZQ540_DATA in the user's home folder.
std::string DefaultDataFolder();
DataSaveSettings DefaultDataSave();
// A file-name prefix that cannot name a data log beside others: one holding
// "/", "\" or a control character, or one that is "." or "..".
bool IsBadFilePrefix(std::string_view prefix);
// A drop-down's typed text taken as the list entry it names: the entry it
// equals once surrounding blanks (spaces, tabs) are dropped and ASCII letters
// compared without case ("yes" and " YES " name "Yes"). Nothing when it
// names no entry.
std::optional<std::string> TypedListEntry(std::string_view typed, const std::vector<std::string>& entries);
// A whole number from a text: leading number, halves to even. Nothing when it
// does not fit in 32 bits.
std::optional<std::int32_t> WholeNumber32(std::string_view text);
// Start-up reading of the eight lines: 1, 3, 4, 5 as they stand, 2, 7, 8 by
// their numeric value, 6 daily exactly when its numeric value is 1. Nothing
// (an error) when there are fewer than eight lines, a number does not fit in
// 32 bits or the prefix is bad.
std::optional<DataSaveSettings> ParseSaveDataIni(const std::vector<std::string>& lines);
// The eight lines as the dialog writes them from its field texts.
struct DataSaveFields {
    std::string save, interval, unit, folder, fname;
    bool daily = true;
    std::string dayHH, dayMM;
    bool operator==(const DataSaveFields&) const = default;
};
std::vector<std::string> DataSaveLines(const DataSaveFields& f);
// The dialog's reading of the file: the eight lines as field texts (line 6
// checked when its value rounds to 1). Nothing when there are fewer.
std::optional<DataSaveFields> ParseDataSaveFields(const std::vector<std::string>& lines);
// The fields that show the settings in force.
DataSaveFields DataSaveFieldsOf(const mdlZQ540& m);
// The settings the fields stand for: texts as they are, numbers rounded (held
// to the 32-bit range).
DataSaveSettings DataSaveFromFields(const DataSaveFields& f);
// Writes the eight variables and the lblDaySave label.
void ApplyDataSave(mdlZQ540& m, MainWindowHook* hook, const DataSaveSettings& s);
// The main window's "Data Save" labels lblDSave_Enable, lblDSave_Intv and
// lblDSave_Unit from the variables.
void ShowDataSaveLabels(const mdlZQ540& m, MainWindowHook* hook);
// Creates a missing folder, one level (its parent must exist). True when the
// folder exists afterwards.
bool CreateFolderOneLevel(const std::string& path);
// Start-up loader (frmZQ540_Main_LoadSaveDataIni): the file (its folder
// created when missing), or every default with the default folder created.
// True when the file was used.
bool LoadSaveDataIni(mdlZQ540& m, MainWindowHook* hook);

// ---- shared by the dialogs ----------------------------------------------------------

// Writes a settings file below CFG whole (atomically). On failure a short
// message box names the file and the reason, and the old file stays as it was.
bool SaveSettingsFile(const char* name, const std::vector<std::string>& lines, Dialogs& dialogs);

}  // namespace zq
