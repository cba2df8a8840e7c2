// The link engine: one request in flight on the serial line. The send timer
// (tmrSend) takes the queued request code and sends one frame; the receive
// event (MSComm1_OnComm) assembles and judges the reply, books its outcome,
// stores its values and sets the next code; the reply time-out (tmrRecvErr)
// books a missing reply. Either of the two re-arms tmrSend.
//
// The main window creates one engine over the module object, its serial port
// and the clock, and wires the hooks; the windows only store request codes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Clock.h"
#include "CommPort.h"
#include "LinkHooks.h"
#include "mdlZQ540.h"

namespace zq {

enum class ReplyOutcome {
    OutcomeOk,
    OutcomeNg,          // complete reply without "OK" (or too short for its values)
    OutcomeNgRefusal,   // "NG" before LF, or a reply past 512 bytes
    OutcomeCrcError,
    OutcomeTimeOver,
};

// The 28 monitor registers in request order (MonitorTable columns 2..29).
extern const std::array<std::int32_t, 28> MonitorRegs;
// The seven parameter groups (codes 21..27), 156 registers in all.
const std::vector<std::int32_t>& ParamGroupRegs(int group);  // group 1..7; empty otherwise
constexpr int ParamRegTotal = 156;
constexpr int kSegmentBlockRows = 21;
constexpr int kMaxSegments = 99;

// Pure helpers used by the engine and by tests.
// Cell text to a register value for block writes: leading decimal number,
// half-even rounding, empty = 0, held to -32768..65535.
std::int32_t CellToRegValue(const std::string& text);
// Percent for a progress bar, held to 0..100 (0 when total is 0).
int ProgressPercent(std::int64_t done, std::int64_t total);
// Unsigned low byte of a four-digit hex value, held to 0..99 (a segment count).
int SegCountFromHex(std::string_view fourHex);
// A segment count cell read as a whole number held to 0..99.
int SegCountFromCell(const std::string& text);
// Requests to the selected meter (parameter reads and writes, pattern
// transfers): queued while the line scan runs, they wait for its end.
bool HeldDuringScan(int code);

// The request on the line: the code it was sent for, the meter it went to and
// what its reply must carry. Set anew by each send tick; `active` tells that
// the frame went on the line (false with the port closed or nothing sent).
struct RequestInFlight {
    int code = 0;
    int meter = -1;      // meter index it went to (-1: none)
    int address = 0;
    std::string command;  // "WHO", "DRS", "DRR", "DWS", "DWR"
    int readCount = 0;   // values a read reply must hold (0: WHO and writes)
    // The frame went on the line and its reply is still awaited: cleared when
    // a reply has been judged or the reply time-out has fired.
    bool active = false;
};

// Whether a received frame (STX first, as far as it has arrived) is the reply
// to the request in flight: its address digits and command letters must be
// those of the request. Pending until the six bytes that carry them are in;
// Foreign for any frame when no request awaits its reply.
enum class ReplyMatch { Pending, Answers, Foreign };
ReplyMatch ReplyAnswers(const RequestInFlight& req, std::string_view frame);
// Whether a complete reply (ending with LF; sumLen 0 or 2 sum digits before
// CR LF) holds as many values as its read asked for: 5n + 11 + sumLen bytes.
// Always true for WHO and writes, whose replies carry no values the link reads.
bool ReplyHasCount(const RequestInFlight& req, std::string_view frame, int sumLen);

// A request whose attempt got no reply may still be answered late. Its reply
// looks like the reply to any request with the same address and command
// letters (and, for a read, the same count): the protocol cannot tell them
// apart. So for a window after such an attempt was written, a different
// request of that look is not written; the same request again is.
// The window lets a reply come up to kLateReplyMs after its request, plus the
// time the request and its reply take on the line at the port's settings
// ("9600,N,8,1"; an unreadable text counts as 9600,N,8,1) and a margin for
// the driver's delivery.
constexpr int kLateReplyMs = 3000;
constexpr int kLateReplyMarginMs = 250;
// Milliseconds that `bytes` take on a line of these settings, rounded up.
std::int64_t LineTimeMs(std::string_view settings, std::size_t bytes);
// Bytes of the reply a request frame asks for ("OK" reply, sum included).
std::size_t ReplyBytesFor(std::string_view request, int sumLen);
std::int64_t LateReplyWindowMs(std::string_view settings, std::string_view request, int sumLen);

class LinkEngine {
public:
    static constexpr int kSendMs = 50;
    static constexpr int kRecvErrMs = 500;
    static constexpr int kLampMs = 250;
    static constexpr int kRxSettleDelayMs = 200;
    static constexpr int kWriteParamsPauseMs = 1000;
    static constexpr int kMaxReply = 512;
    // Failures in a row (refusals, bad replies, time-outs) after which a
    // request is given up.
    static constexpr int kAttempts = 3;

    LinkEngine(mdlZQ540& m, CommPort& port, Clock& clock);
    ~LinkEngine();
    LinkEngine(const LinkEngine&) = delete;
    LinkEngine& operator=(const LinkEngine&) = delete;

    void setParameterWindowHook(ParameterWindowHook* h) { paramHook_ = h; }
    void setPatternEditorHook(PatternEditorHook* h) { ptnHook_ = h; }
    void setMainWindowHook(MainWindowHook* h) { mainHook_ = h; }
    void setMultiControlHook(MultiControlHook* h) { multiHook_ = h; }

    // ---- handlers -----------------------------------------------------------
    void tmrSend_Timer();
    void MSComm1_OnComm(int eventCode);
    void tmrRecvErr_Timer();
    void tmrBall_Send_Timer();
    void tmrBall_Recv_Timer();

    // ---- meter list walking -------------------------------------------------
    int GetNextMeterIndex() const;
    int FindActiveMeter(int start) const;

    // ---- port control -------------------------------------------------------
    bool OpenPort();
    void ClosePort();
    void SetOnlineMode(bool online);
    // The port toggle (menu mSetPortOpen / toolbar button 3); nothing while locked.
    void PortToggle();
    // Starts the line scan again from the first meter of a rebuilt meter list
    // (the port stays open). A request still in flight went to a meter of the
    // old list: its reply or time-out is booked nowhere and moves nothing on.
    // Time-outs counted on the old list do not count towards the new one.
    void RestartScan();
    // A click on MeterStatusTable (sprdStatus) row `row`.
    void sprdStatus_Click(int col, int row);

    // ---- decoders (reply = the assembled frame) -----------------------------
    void DecodeMonitorBlock(int meter, std::string_view reply);
    void DecodeParamGroup(int group, std::string_view reply);
    void DecodePatternList(std::string_view reply);
    void DecodePatternHeader(int pattern, std::string_view reply);
    void DecodeSegmentBlock(int pattern, int segment, std::string_view reply);

    // ---- state the windows and tests read -----------------------------------
    Timer& tmrSend() { return *tmrSend_; }
    // Runs the send tick once a held look-alike request may go (see
    // LateReplyWindowMs); off while nothing is held.
    Timer& tmrLateReply() { return *tmrLateReply_; }
    Timer& tmrRecvErr() { return *tmrRecvErr_; }
    Timer& tmrBall_Send() { return *tmrBallSend_; }
    Timer& tmrBall_Recv() { return *tmrBallRecv_; }
    Color shpSend() const { return shpSend_; }
    Color shpRecv() const { return shpRecv_; }
    bool online() const { return online_; }
    const std::string& portMenuCaption() const { return portMenuCaption_; }
    const std::string& portButtonCaption() const { return portButtonCaption_; }
    // Failures in a row of the request on the line (its attempts that failed).
    int failRun() const { return failRun_; }
    const std::string& rxFrame() const { return rxFrame_; }
    const RequestInFlight& inFlight() const { return inFlight_; }

    // Booking of one outcome on the row of the meter the request on the line
    // went to (cells and counters); none when nothing went to a listed meter.
    void BookOutcome(ReplyOutcome o);

private:
    // A failed outcome of the request on the line: booked, and counted once
    // per attempt; the third attempt in a row that fails gives it up.
    void requestFailed(ReplyOutcome o);
    // A good reply: the request's failures in a row start again from 0.
    void requestAnswered();
    // The request on the line failed kAttempts times in a row: the scan drops
    // the meter, the poll moves on to the next meter, anything else is
    // dropped, told to the window that asked, and the poll of the next meter
    // follows.
    void giveUp(ReplyOutcome last);
    void reportGivenUp(ReplyOutcome last);
    // The poll goes on with the next connected meter after the current one.
    void pollNextMeter();
    // MeterStatusTable column 2 of `row`: "OK" on green or "NG" on black.
    void setLinkStatus(int row, bool ok);
    void shutdownLink();
    void armSend();
    void sendRequest();
    // What tells one request from another of the same look: its code, its
    // frame and, in a transfer, the pattern and segment it is for (a header
    // or segment read is the same frame for every pattern).
    std::string requestIdentity(int code, const std::string& frame) const;
    // Milliseconds the request must wait before it is written: > 0 while a
    // different request of its look may still be answered late.
    std::int64_t lateReplyWait(const std::string& frame, const std::string& identity);
    // A frame the line took whole: one more reply of its look may come.
    void noteWritten(const std::string& frame, const std::string& identity);
    // A reply of the look of the request in flight has come.
    void noteReplyCame();
    void dispatch(const std::string& reply);
    void scanStepGood(const std::string& reply);
    void scanStepTimeout();
    // A request queued while the scan runs is held until the scan has ended.
    void holdQueuedDuringScan();
    // The held request, if any, becomes the queued one (the scan has ended).
    bool releaseHeld();
    // After a good reply to `finished`: when the sequence has returned to the
    // monitor poll and a held request ran in place of the parameter read of a
    // scan ended by a time-out, the parameter read runs now (true).
    bool readParamsAfterSequence(int finished);
    void transferStep(const std::string& reply);
    void nextPatternUp();
    // The pattern the upload has just read ends as the meter holds it: its
    // count row, header and segments as replied, the rows beyond its count
    // empty, whatever was edited in its column meanwhile.
    void finishPatternUp();
    void nextPatternDn();
    void xferProgress();
    void ptnProgress(int pct);
    // gPendingMeter as the engine sets it: a queued write to the current meter
    // keeps the target it was queued with.
    void setPendingByEngine(int index);
    void setLamp(Color& lamp, Color c);
    void setPanel(int panel, const std::string& text);
    std::vector<std::int32_t>& scratchRegs(std::size_t n);

    mdlZQ540& m_;
    CommPort& port_;
    Clock& clock_;
    std::unique_ptr<Timer> tmrSend_, tmrRecvErr_, tmrBallSend_, tmrBallRecv_, tmrLateReply_;
    ParameterWindowHook* paramHook_ = nullptr;
    PatternEditorHook* ptnHook_ = nullptr;
    MainWindowHook* mainHook_ = nullptr;
    MultiControlHook* multiHook_ = nullptr;

    RequestInFlight inFlight_;
    // Per look of reply (address, command, count), the request last written
    // with that look (its identity), how many of its attempts have not had their reply yet,
    // and when the last of them was written. Every attempt still unanswered
    // is one that timed out (or whose reply was not its own), and so one
    // whose reply may still come; all of them are the same request, since a
    // different one of that look waits until they can no longer be answered.
    struct LateReplyGuard {
        mdlZQ540::SentFrame look;
        std::string identity;
        int unanswered = 0;
        std::int64_t lastWriteMs = 0;
        std::int64_t windowMs = 0;
    };
    std::vector<LateReplyGuard> lateGuards_;
    std::string rxFrame_;  // RxFrame; its size is RxCount
    // Where the receive loop stands in the byte stream: skipping bytes that
    // belong to no awaited reply (before an STX, or a frame of another meter,
    // command or request), reading a frame whose header is not yet in, or
    // reading the reply to the request in flight.
    enum class RxState { Skip, Header, Reply };
    RxState rxState_ = RxState::Skip;
    bool rxHasOK_ = false;
    bool rxHasNG_ = false;
    // Failures in a row of one request (code and meter); a request sent to
    // another code or meter starts its own count. One failure is counted per
    // attempt (a reply handled after its own time-out counts no more).
    int failRun_ = 0;
    int failCode_ = 0;
    int failMeter_ = -1;
    bool attemptFailed_ = false;
    // The list a list write sent (for telling a given-up write).
    std::vector<std::int32_t> sentRegs_, sentValues_;
    // Code 101 runs as the PID change's second write (its list 2 was taken).
    bool pidList2Taken_ = false;
    bool scanning_ = false;  // the running request is the line scan
    // A held request ran in place of the scan's parameter read, which is
    // still owed.
    bool readParamsAfterHeld_ = false;
    // The values of the pattern being uploaded as the meter replied them:
    // header rows 2..12 of PatternTable, then the segment blocks read so far.
    std::vector<std::string> xferHeader_;
    std::vector<std::string> xferSegments_;
    Color shpSend_ = kLinkBlack;
    Color shpRecv_ = kLinkBlack;
    bool online_ = false;
    std::string portMenuCaption_ = "&Port Open";
    std::string portButtonCaption_ = "Port Open";
};

}  // namespace zq
