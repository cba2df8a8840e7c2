// The main program's module state: the link's request codes and meter list,
// the write lists, the serial and data-save settings, the transfer counters
// and the hidden meter tables. The program creates one object and hands it to
// its windows; every test builds a fresh one.
//
// The frame codec lives here too (SendWHO .. LogCommFrame): it builds a frame,
// logs it into CommLogTable and writes it through gMSComm, arming gTmrRecvErr.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "CellTable.h"

namespace zq {

class CommPort;
class Timer;

// Request codes of the link engine (gReqCode queued, gRunCode running).
enum LinkRequest : std::int32_t {
    ReqNone = 0,
    ReqWhoScan = 1,
    ReqMonitorPoll = 11,
    ReqReadGroup1 = 21,
    ReqReadGroup2 = 22,
    ReqReadGroup3 = 23,
    ReqReadGroup4 = 24,
    ReqReadGroup5 = 25,
    ReqReadGroup6 = 26,
    ReqReadGroup7 = 27,
    ReqPtnUpCounts = 30,
    ReqPtnUpSelHeader = 31,
    ReqPtnUpPollHeader = 32,
    ReqPtnUpReadHeader = 33,
    ReqPtnUpSelSegment = 34,
    ReqPtnUpPollSegment = 35,
    ReqPtnUpReadSegment = 36,
    ReqWriteSel = 100,
    ReqWriteParams = 101,
    ReqWritePID = 102,
    ReqPtnDnPrepare = 200,
    ReqPtnDnPollPrepare = 201,
    ReqPtnDnSelHeader = 202,
    ReqPtnDnWriteHeader = 203,
    ReqPtnDnCommitHeader = 204,
    ReqPtnDnPollHeader = 205,
    ReqPtnDnSelSegment = 206,
    ReqPtnDnWriteSegment = 207,
    ReqPtnDnCommitSegment = 208,
    ReqPtnDnPollSegment = 209,
    ReqWriteMeter = 300,
    ReqMeterCommand = 1100,
};

// Value cell of register p in RawParamTable: column 2*(p/100)+2, row p%100+1.
constexpr int ParamCellCol(int p) { return 2 * (p / 100) + 2; }
constexpr int ParamCellRow(int p) { return p % 100 + 1; }

// Colours the link writes (0x00BBGGRR).
constexpr Color kLinkGreen = 65280;  // RGB 0,255,0
constexpr Color kLinkRed = 255;      // RGB 255,0,0
constexpr Color kLinkBlack = 0;

class mdlZQ540 {
public:
    mdlZQ540();
    mdlZQ540(const mdlZQ540&) = delete;
    mdlZQ540& operator=(const mdlZQ540&) = delete;

    // ---- link engine state ------------------------------------------------
    std::int32_t gReqCode = 0;        // queued request (0 = none)
    std::int32_t gRunCode = 0;        // running request
    std::int32_t gCurMeter = 0;       // meter index the engine talks to / books on
    std::int32_t gPendingMeter = -1;  // index to make current at the next tick
    bool gCommStopped = false;        // set by closing the port
    // Counts the port openings. Whatever a window holds of a meter was read
    // in the session it was read in; a new session makes it unread.
    std::uint32_t gPortSession = 0;
    // A request to the selected meter queued while the line scan ran: the
    // engine keeps it here and queues it once the scan has ended, so the
    // scan neither loses it nor is cut short by it. Whoever queues the scan
    // again (the pattern editor's closing) drops it.
    std::int32_t gHeldReqCode = 0;

    // ---- meter list (indexes 0..gLastMeter) -------------------------------
    std::vector<std::int32_t> gMeterAddr;
    std::vector<bool> gMeterConn;
    std::vector<std::int16_t> gMeterOpt;
    std::int32_t gLastMeter = -1;
    std::int32_t gSelMeter = 0;     // selected meter index
    std::int32_t gSelAddr = 0;      // its address; 0 = none chosen yet
    bool gDevAutoSelected = false;  // the scan chose the selected meter

    // ---- write lists ------------------------------------------------------
    std::int32_t gWrCount = 0;
    std::vector<std::int32_t> gWrRegs;
    std::vector<std::int32_t> gWrValues;
    std::int32_t gWrCount2 = 0;
    std::vector<std::int32_t> gWrRegs2;
    std::vector<std::int32_t> gWrValues2;

    // ---- pattern transfer counters -----------------------------------------
    std::int32_t gXferPattern = 1;
    std::int32_t gXferSegment = 1;
    std::int32_t gXferSegCount = 0;
    // The segment counts of patterns 1..30 (index = pattern) as the meter
    // replied them at the start of the running upload. The upload takes every
    // count from here, never from PatternTable row 1, which the user may
    // edit while it runs.
    std::array<std::int32_t, 31> gXferCounts{};
    std::int32_t gXferTotal = 0;
    std::int32_t gXferDone = 0;

    // ---- serial settings (CFG/Comm.CFG) ------------------------------------
    std::string gCommPort = "COM1";
    std::string gCommBaud = "9600";
    std::string gCommParity = "N";
    std::string gCommDataBits = "8";
    std::string gCommStopBits = "1";
    std::string gCommProtocol = "STD";
    std::string gCommRTS = "OFF";
    std::int32_t gChecksumLen = 0;  // 0 for "STD", else 2

    // ---- data-save settings (CFG/SaveData.INI) -----------------------------
    std::string gDSaveEnable = "No";
    std::int32_t gDSaveIntv = 1;
    std::string gDSaveUnit = "min";
    std::string gDSaveFolder;  // default: ZQ540_DATA in the user's home folder
    std::string gDSaveFName = "ZQ540";
    bool gDSaveDaily = true;
    std::int32_t gDayChgHH = 0;
    std::int32_t gDayChgMM = 0;

    // ---- access lock -------------------------------------------------------
    bool gLocked = false;

    // The last request frame the senders built: the meter address and the
    // command letters its reply must carry and, for a read, the number of
    // values asked for (0 for WHO and writes). `written` is true only when
    // the line took the frame whole: false when the port was closed or the
    // write was given up on a line that takes nothing.
    struct SentFrame {
        int address = 0;
        std::string command;
        int readCount = 0;
        bool written = false;
    };
    SentFrame gLastSent;
    // What a request frame's reply must carry: its address, command letters
    // and, for DRS and DRR, the count at bytes 7 and 8 (`written` false).
    static SentFrame DescribeFrame(std::string_view frame);

    // ---- whose parameters RawParamTable holds -------------------------------
    // The address of the meter whose parameter values the raw cells hold (0:
    // none). Within it, an empty cell is a register not read from that meter.
    std::int32_t gParamAddr = 0;
    // Counts the changes of whose values the raw cells hold (every
    // ForgetParams, so every TakeParamsOf another meter and every port
    // opening). A window that took its fields from the cells under another
    // count holds values that are no longer read.
    std::uint32_t gParamGen = 0;
    // Empties every parameter value cell and forgets whose they were.
    void ForgetParams();
    // The raw cells are to hold `address`'s values: another meter's are
    // emptied first. True when they were emptied.
    bool TakeParamsOf(int address);
    // Whether the raw cells are the selected meter's.
    bool ParamsAreSelected() const { return gSelAddr > 0 && gParamAddr == gSelAddr; }
    // The raw text of register `reg` as read from the selected meter; empty
    // when it was not read from it.
    std::string SelectedParamText(int reg) const;
    bool SelectedParamRead(int reg) const { return !SelectedParamText(reg).empty(); }

    // ---- bound by the link engine at start --------------------------------
    CommPort* gMSComm = nullptr;    // the serial control
    Timer* gTmrRecvErr = nullptr;   // the reply time-out timer

    // ---- the meter tables ---------------------------------------------------
    CellTable MonitorTable;      // sprdMonitoring: row = meter index + 1
    CellTable RawParamTable;     // sprdMap: ParamCell rule
    CellTable PatternTable;      // sprdPTN: column = pattern, row 1 count, 2..12 regs 800..810
    CellTable SegmentTable;      // sprdSEG: 21 rows per segment
    CellTable MeterStatusTable;  // sprdStatus: 1 "M No", 2 "STS", 3 "SYSDATA", 4 "OPTDATA"
    CellTable CommCountTable;    // sprdCommCNT: 1 "OK", 2 "NG", 3 "Time Over", 4 "CRC Error"
    CellTable CommLogTable;      // sprdCommD: one row per frame sent / chunk received
    CellTable& gSprdCommD = CommLogTable;

    // Rebuilds the meter list and one row per meter in MeterStatusTable,
    // CommCountTable and MonitorTable (every other cell of those rows empty,
    // no meter connected). Option codes keep their values by position. An
    // empty list gives meter 1 alone, so the list always holds a meter.
    void BuildMeterList(const std::vector<int>& addresses);
    // Index of the meter with this address, -1 when it is not in the list.
    int MeterIndexOf(int address) const;
    bool MeterIndexValid(int index) const {
        return index >= 0 && index <= gLastMeter && index < static_cast<int>(gMeterAddr.size()) &&
               index < static_cast<int>(gMeterConn.size()) && index < static_cast<int>(gMeterOpt.size());
    }

    // ---- frame codec --------------------------------------------------------
    void SendWHO(int address);
    void SendDRS(int address, int count, int startReg);
    void SendDRR(int address, int count, const std::vector<std::int32_t>& regs);
    void SendDWS(int address, int count, int startReg, const std::vector<std::int32_t>& values);
    void SendDWR(int address, int count, const std::vector<std::int32_t>& regs,
                 const std::vector<std::int32_t>& values);
    // Logs and sends a frame built by one of the Build functions below, with
    // the receive threshold and the trailing 00 byte of its command.
    void SendFrame(const std::string& frame);
    // Writes the two sum digits into the two bytes before CR LF (frame >= 5 bytes).
    static void SetSendSum(std::string& frame);
    // Checksum test of an assembled reply that ends with LF.
    bool CheckRecvSum(std::string_view reply) const;
    static std::int32_t HexToLong(std::string_view text);
    static std::string HexPad(std::int64_t value, int width);
    static std::string HexToSignedStr(std::string_view text);
    void LogCommFrame(std::string_view bytes, std::string_view label);

    // Frame bytes without the trailing 00 byte, as the senders build them.
    std::string BuildWHO(int address) const;
    std::string BuildDRS(int address, int count, int startReg) const;
    std::string BuildDRR(int address, int count, const std::vector<std::int32_t>& regs) const;
    std::string BuildDWS(int address, int count, int startReg,
                         const std::vector<std::int32_t>& values) const;
    std::string BuildDWR(int address, int count, const std::vector<std::int32_t>& regs,
                         const std::vector<std::int32_t>& values) const;

    // How a byte is spelled in the frame log ("STX", "CR", "LF" or the character).
    static std::string LogByteText(unsigned char b);
    // Value range of a register on the wire.
    static constexpr std::int64_t kRegValueMin = -32768;
    static constexpr std::int64_t kRegValueMax = 65535;
    static constexpr int kLogRows = 500;
    static constexpr int kSegmentRows = 2079;  // 99 segments of 21 rows
    static constexpr int kLogByteCols = 512;

private:
    void sendFrame(const std::string& frame, int threshold, bool nulAlways);
};

}  // namespace zq
