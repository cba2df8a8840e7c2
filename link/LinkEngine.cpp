/*
 * Runs the link to the listed meters as a state machine with one request under way at a time. The
 * send tick moves a queued gReqCode into gRunCode, sendRequest builds and writes its frame,
 * MSComm1_OnComm gathers the reply, and dispatch files the values, picks the next code and arms
 * the tick again. A failed attempt leaves gRunCode as it is, so the next tick repeats it until
 * giveUp drops it. Opening the port starts a WHO scan, which leads to the monitor poll; parameter
 * reads, writes and pattern transfers return to that poll when they end. The queue, the tables and
 * the write lists are shared with the rest of the program through m_, so a request's list must be
 * in place before its tick runs.
 */
#include "LinkEngine.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>

#include "Numbers.h"

namespace zq {

// The order is also the column order of MonitorTable: DecodeMonitorBlock puts value k into column
// k + 1, so 610 lands in column 2 and 101 in column 29. Inserting or moving a register shifts the
// columns after it, and the 28 is repeated in the decoder.
const std::array<std::int32_t, 28> MonitorRegs = {610, 611, 614, 1,   2,   5,   8,   13,  14,  15,
                                                  17,  18,  20,  21,  22,  23,  24,  25,  29,  107,
                                                  300, 301, 302, 303, 304, 219, 100, 101};

namespace {

// Both ends are included: 17 to 29 adds 13 registers.
void appendRange(std::vector<std::int32_t>& v, int from, int to) {
    for (int r = from; r <= to; ++r) v.push_back(r);
}

// Entry 0 stays empty so that groups are indexed by their number, 1 to 7. The order inside a group
// is the order asked for on the line, and DecodeParamGroup pairs the k-th value with the k-th
// register, so request and decoding both follow from this one list.
std::vector<std::vector<std::int32_t>> makeGroups() {
    std::vector<std::vector<std::int32_t>> g(8);
    g[1] = {1, 2, 4, 5, 6, 7, 8, 13, 14, 15};
    appendRange(g[1], 17, 29);
    appendRange(g[2], 100, 109);
    appendRange(g[2], 200, 215);
    g[2].push_back(219);
    appendRange(g[3], 300, 306);
    appendRange(g[3], 310, 318);
    appendRange(g[3], 320, 328);
    appendRange(g[4], 330, 337);
    appendRange(g[4], 340, 348);
    appendRange(g[5], 400, 412);
    appendRange(g[5], 420, 429);
    appendRange(g[6], 500, 502);
    appendRange(g[6], 510, 516);
    appendRange(g[6], 520, 529);
    appendRange(g[7], 600, 608);
    appendRange(g[7], 610, 621);
    return g;
}

// Built at the first call and kept until the program ends, which is why ParamGroupRegs can hand
// out references into it.
const std::vector<std::vector<std::int32_t>>& groups() {
    static const std::vector<std::vector<std::int32_t>> g = makeGroups();
    return g;
}

// Registers read after each group, for the progress count.
int groupsReadThrough(int group) {
    // Group 1 has 23 registers and group 2 has 27, so the result after group 2 is 50.
    int n = 0;
    for (int g = 1; g <= group && g <= 7; ++g) n += static_cast<int>(groups()[g].size());
    return n;
}

// Length a read reply needs so that value n (1-based) can be read:
// value k sits at bytes 10 + 5(k-1) .. 13 + 5(k-1).
std::size_t replyLengthFor(int values) { return values > 0 ? static_cast<std::size_t>(5 * values + 9) : 0; }

// Counted from 1: value 1 starts at byte 10, value 2 at byte 15. substr throws when the start lies
// beyond the end of the reply, so callers need a reply whose length has been checked, by
// replyLengthFor or by ReplyHasCount.
std::string valueText(std::string_view reply, int k) {
    return mdlZQ540::HexToSignedStr(reply.substr(10 + 5 * (k - 1), 4));
}

// A reply read as text, bytes above 7F kept as the character of their code.
std::string replyText(std::string_view bytes) {
    std::string s;
    for (unsigned char b : bytes) {
        if (b < 0x80) {
            s += static_cast<char>(b);
        } else {
            // The two bytes are the UTF-8 form of a code from 80 to FF: B0 becomes C2 B0. Stored
            // as a single byte it would not be valid UTF-8.
            s += static_cast<char>(0xC0 | (b >> 6));
            s += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return s;
}

std::string mid(std::string_view s, std::size_t start0, std::size_t len) {
    // substr would throw for a start beyond the end. A text that ends early gives just the part
    // that is there.
    if (start0 >= s.size()) return {};
    return std::string(s.substr(start0, len));
}

}  // namespace

// A number outside 1 to 7 gets the empty list, which DecodeParamGroup takes as nothing to decode.
const std::vector<std::int32_t>& ParamGroupRegs(int group) {
    static const std::vector<std::int32_t> none;
    if (group < 1 || group > 7) return none;
    return groups()[group];
}

// Follows readNumber's grammar and rounds halves to even before holding the result to the register
// limits: "2.5" gives 2, "12abc" gives 12 and an empty cell gives 0.
std::int32_t CellToRegValue(const std::string& text) {
    const std::int64_t r = roundHalfEven(readNumber(text));
    return static_cast<std::int32_t>(std::clamp(r, mdlZQ540::kRegValueMin, mdlZQ540::kRegValueMax));
}

int ProgressPercent(std::int64_t done, std::int64_t total) {
    // Without this an empty job would divide by zero. Otherwise 50 of 200 gives 25, and a done
    // count beyond the total stays at 100.
    if (total == 0) return 0;
    const double p = static_cast<double>(done) / static_cast<double>(total) * 100.0;
    return static_cast<int>(std::clamp<std::int64_t>(roundHalfEven(p), 0, 100));
}

int SegCountFromHex(std::string_view fourHex) {
    // Only the last two hex digits count: "0105" gives 5, not 261. The cap keeps a larger byte
    // from addressing rows beyond the last segment block.
    const std::string_view low = fourHex.size() >= 2 ? fourHex.substr(fourHex.size() - 2) : fourHex;
    return std::min(mdlZQ540::HexToLong(low), static_cast<std::int32_t>(kMaxSegments));
}

// Names the parameter and pattern requests that have to wait for the end of a scan. A write or
// command to one meter is not among them. The tests compare ranges, so a new code placed between
// two of these bounds is held as well.
bool HeldDuringScan(int code) {
    return (code >= ReqReadGroup1 && code <= ReqPtnUpReadSegment) || (code >= ReqWriteSel && code <= ReqWritePID) ||
           (code >= ReqPtnDnPrepare && code <= ReqPtnDnPollSegment);
}

const char* GivenUpWhyText(GivenUpRequest::Why why) {
    switch (why) {
    case GivenUpRequest::Why::Refused: return "refused";
    case GivenUpRequest::Why::BadReply: return "bad reply";
    case GivenUpRequest::Why::NoAnswer: break;
    }
    return "no answer";
}

// Counterpart of SegCountFromHex for a count that stands in a table cell: a negative number gives
// 0, and a number above kMaxSegments gives kMaxSegments.
int SegCountFromCell(const std::string& text) {
    return static_cast<int>(std::clamp<std::int64_t>(roundHalfEven(readNumber(text)), 0, kMaxSegments));
}

ReplyMatch ReplyAnswers(const RequestInFlight& req, std::string_view frame) {
    // Without an active request no frame can be an answer. The address must fit the two digits of
    // the header built below.
    if (!req.active || req.command.size() != 3 || req.address < 0 || req.address > 99) return ReplyMatch::Foreign;
    // STX, the two address digits (tens first) and the command letters.
    const char header[6] = {'\x02', static_cast<char>('0' + req.address / 10), static_cast<char>('0' + req.address % 10),
                            req.command[0], req.command[1], req.command[2]};
    // Only the bytes received so far are compared, so the caller can ask after each byte. For
    // address 7 and WHO the header is STX, "07", "WHO": STX and "0" alone are Pending, a "1" after
    // them is Foreign, and all six bytes make it Answers.
    const std::size_t n = std::min<std::size_t>(frame.size(), 6);
    for (std::size_t i = 0; i < n; ++i)
        if (frame[i] != header[i]) return ReplyMatch::Foreign;
    return n == 6 ? ReplyMatch::Answers : ReplyMatch::Pending;
}

bool ReplyHasCount(const RequestInFlight& req, std::string_view frame, int sumLen) {
    // Requests without a value count, such as WHO and writes, pass at any length. A read must
    // match exactly: 28 values take 5 * 28 + 11 = 151 bytes, or 153 with a two-character sum.
    if (req.readCount <= 0) return true;
    return frame.size() == static_cast<std::size_t>(5 * req.readCount + 11 + sumLen);
}

std::int64_t LineTimeMs(std::string_view settings, std::size_t bytes) {
    // Fields: baud, parity, data bits, stop bits.
    std::vector<std::string_view> f;
    // Splitting yields at least one field even for an empty text, so f[0] below exists. The later
    // fields may be missing and are tested for.
    for (std::size_t start = 0;;) {
        const std::size_t comma = settings.find(',', start);
        f.push_back(settings.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    const double baud = readNumber(f[0]);
    // A missing or empty parity field counts as none; any other text than "N" or "n" adds one bit
    // to each byte.
    const bool parity = f.size() > 1 && !f[1].empty() && f[1] != "N" && f[1] != "n";
    const double data = f.size() > 2 ? readNumber(f[2]) : 0;
    const double stop = f.size() > 3 ? readNumber(f[3]) : 0;
    const bool readable = baud >= 1 && data >= 5 && data <= 8 && stop >= 1 && stop <= 2;
    // The 1 is the start bit, so "9600,N,8,1" gives 10 bits. Settings that cannot be read as a
    // whole fall back to 10 bits at 9600 baud, which also keeps the division below from meeting a
    // zero rate.
    const double bitsPerByte = readable ? 1 + data + (parity ? 1 : 0) + stop : 10;
    const double perSecond = readable ? baud : 9600;
    // Rounded up so that the estimate is not shorter than the time on the line: 100 bytes of 10
    // bits at 9600 baud take 104.17 ms and give 105.
    return static_cast<std::int64_t>(std::ceil(static_cast<double>(bytes) * bitsPerByte * 1000.0 / perSecond));
}

// Expected length of the whole reply, used only to estimate its time. For reads it is the same sum
// that ReplyHasCount demands; for writes the count term is 0, which leaves 11 bytes and the check
// sum.
std::size_t ReplyBytesFor(std::string_view request, int sumLen) {
    const mdlZQ540::SentFrame d = mdlZQ540::DescribeFrame(request);
    const auto cs = static_cast<std::size_t>(std::max(sumLen, 0));
    if (d.command == "WHO") return 26 + cs;
    return 5 * static_cast<std::size_t>(std::max(d.readCount, 0)) + 11 + cs;
}

std::int64_t LateReplyWindowMs(std::string_view settings, std::string_view request, int sumLen) {
    // Counted from the moment of writing, so the line time covers the request going out as well as
    // the reply coming back.
    return kLateReplyMs + LineTimeMs(settings, request.size() + ReplyBytesFor(request, sumLen)) + kLateReplyMarginMs;
}

// ---- construction -------------------------------------------------------------

LinkEngine::LinkEngine(mdlZQ540& m, CommPort& port, Clock& clock) : m_(m), port_(port), clock_(clock) {
    tmrSend_ = clock_.createTimer();
    tmrRecvErr_ = clock_.createTimer();
    tmrBallSend_ = clock_.createTimer();
    tmrBallRecv_ = clock_.createTimer();
    tmrLateReply_ = clock_.createTimer();
    tmrSend_->setInterval(kSendMs);
    tmrRecvErr_->setInterval(kRecvErrMs);
    tmrBallSend_->setInterval(kLampMs);
    tmrBallRecv_->setInterval(kLampMs);
    tmrSend_->setHandler([this] { tmrSend_Timer(); });
    tmrRecvErr_->setHandler([this] { tmrRecvErr_Timer(); });
    tmrBallSend_->setHandler([this] { tmrBall_Send_Timer(); });
    tmrBallRecv_->setHandler([this] { tmrBall_Recv_Timer(); });
    // Runs the same tick as the send timer: a request that was held back is built and judged again
    // from the state of that moment, not sent from a stored frame.
    tmrLateReply_->setHandler([this] { tmrSend_Timer(); });
    // m_ receives plain pointers to the port and to a timer that this object owns. The destructor
    // takes them back.
    m_.gMSComm = &port_;
    m_.gTmrRecvErr = tmrRecvErr_.get();
    port_.setOnComm([this](int code) { MSComm1_OnComm(code); });
}

LinkEngine::~LinkEngine() {
    // The port is only referenced here and can outlive the engine, while its callback holds this
    // object's address. It has to be removed before the members go.
    port_.setOnComm(nullptr);
    // Each pointer is cleared only if it still names this engine's own object, so that another
    // engine that has since registered itself with the same m_ keeps its registration.
    if (m_.gMSComm == &port_) m_.gMSComm = nullptr;
    if (m_.gTmrRecvErr == tmrRecvErr_.get()) m_.gTmrRecvErr = nullptr;
}

// ---- small helpers --------------------------------------------------------------

void LinkEngine::armSend() {
    // The tick that follows decides anew whether a request must wait.
    tmrLateReply_->setEnabled(false);
    tmrSend_->setEnabled(true);
}

void LinkEngine::setLamp(Color& lamp, Color c) {
    lamp = c;
    if (mainHook_) mainHook_->LampsChanged(shpSend_, shpRecv_);
}

void LinkEngine::setPanel(int panel, const std::string& text) {
    if (mainHook_) mainHook_->SetStatusPanel(panel, text);
}

void LinkEngine::setPendingByEngine(int index) {
    // A queued meter write or command finds its target in gPendingMeter. If the poll put its next
    // meter there, the write would go to the wrong one, so the poll gives way.
    const bool writeQueued = m_.gReqCode == ReqWriteMeter || m_.gReqCode == ReqMeterCommand;
    if (writeQueued && m_.gPendingMeter >= 0) return;
    m_.gPendingMeter = index;
}

std::vector<std::int32_t>& LinkEngine::scratchRegs(std::size_t n) {
    // This is the shared write list itself, not a private buffer: a read request built through it
    // replaces the registers that stood there.
    m_.gWrRegs.assign(n, 0);
    return m_.gWrRegs;
}

// The result 0 stands for the end of the list: with a last index of 3, meter 2 gives 3 and meter 3
// gives 0. The scan steps end the scan on it.
int LinkEngine::GetNextMeterIndex() const {
    const int next = m_.gCurMeter + 1;
    return next > m_.gLastMeter ? 0 : next;
}

// Searches from start to the end of the list without wrapping in between. A start beyond the last
// meter begins again at 0, but -1 can also mean that the connected meters all lie before start, so
// a caller going round the list has to ask again from 0. A connection list shorter than the meter
// list is not read past its end.
int LinkEngine::FindActiveMeter(int start) const {
    const int last = std::min<int>(m_.gLastMeter, static_cast<int>(m_.gMeterConn.size()) - 1);
    if (start > m_.gLastMeter) start = 0;
    for (int k = std::max(start, 0); k <= last; ++k)
        if (m_.gMeterConn[k]) return k;
    return -1;
}

// ---- send tick ------------------------------------------------------------------

void LinkEngine::shutdownLink() {
    if (port_.isOpen()) port_.close();
    // PortToggle reads this caption to choose between opening and closing, so it has to change
    // together with the port.
    portMenuCaption_ = "&Port Open";
    portButtonCaption_ = "Port Open";
    if (mainHook_) {
        mainHook_->SetPortMenuCaption(portMenuCaption_);
        mainHook_->SetPortButtonCaption(portButtonCaption_);
    }
    setPanel(3, "CLOSE");
    SetOnlineMode(false);
    setPanel(4, "");
}

void LinkEngine::tmrSend_Timer() {
    // The tick is a one-shot. Whatever ends the request, a reply, a failure or a time-out, arms it
    // again, which keeps two requests from overlapping.
    tmrSend_->setEnabled(false);
    tmrLateReply_->setEnabled(false);
    if (m_.gCommStopped) {
        shutdownLink();
        return;
    }
    // Taken over before the request is built, because poll, scan and meter writes address
    // gCurMeter. The index is used once and then cleared.
    if (m_.gPendingMeter > -1) {
        m_.gCurMeter = m_.gPendingMeter;
        m_.gPendingMeter = -1;
    }
    rxFrame_.clear();
    rxHasOK_ = rxHasNG_ = false;
    rxState_ = RxState::Skip;
    // scanning_ still tells what the previous tick sent. A parameter or pattern request that was
    // queued meanwhile is set aside and the scan goes on with gRunCode; one code can be held, so a
    // later one replaces it.
    if (scanning_ && HeldDuringScan(m_.gReqCode)) {
        m_.gHeldReqCode = m_.gReqCode;
        m_.gReqCode = 0;
    }
    // A queued request takes the place of the running sequence. With nothing queued, gRunCode
    // stays and is sent again, which is how both the next step of a sequence and the repeat of a
    // failed attempt come about.
    if (m_.gReqCode > 0) {
        m_.gRunCode = m_.gReqCode;
        m_.gReqCode = 0;
        pidList2Taken_ = false;
    }
    scanning_ = m_.gRunCode == ReqWhoScan;
    if (scanning_) readParamsAfterHeld_ = false;  // the scan's end decides anew
    sendRequest();
}

void LinkEngine::sendRequest() {
    // Cleared first so that on each early return below nothing counts as in flight, and bytes that
    // arrive match no request.
    inFlight_ = RequestInFlight{};
    m_.gLastSent = mdlZQ540::SentFrame{};
    auto lightSendLamp = [this] {
        setLamp(shpSend_, kLinkRed);
        tmrBallSend_->setEnabled(true);
    };
    if (m_.gLastMeter < 0 || m_.gMeterAddr.empty()) {  // no meter list: stay idle
        lightSendLamp();
        return;
    }

    // Only meters of the list are ever addressed. A request whose meter is not
    // in the list is not sent: a scan restarts from the first meter, a poll
    // with no connected meter becomes a new scan, anything else returns to
    // the monitor poll.
    for (int redirect = 0; redirect < 4; ++redirect) {
        // Each pass judges the code that the previous one left. The longest way is a request
        // without a valid meter, turned into a poll, then into a scan from meter 0 when no meter
        // is connected, which the third pass accepts.
        const int code = m_.gRunCode;
        const bool toCurrent =
            code == ReqWhoScan || code == ReqMonitorPoll || code == ReqWriteMeter || code == ReqMeterCommand;
        if (toCurrent && !m_.MeterIndexValid(m_.gCurMeter)) {
            if (code == ReqWhoScan) {
                m_.gCurMeter = 0;
            } else if (code == ReqMonitorPoll) {
                const int a = FindActiveMeter(0);
                if (a < 0) {
                    m_.gRunCode = ReqWhoScan;
                    m_.gCurMeter = 0;
                } else {
                    m_.gCurMeter = a;
                }
            } else {
                m_.gRunCode = ReqMonitorPoll;
            }
            continue;
        }
        // These codes go to the selected meter, by its address gSelAddr and not by its place in
        // the list. The address is looked up anew each time, since the meter may have left the
        // list.
        const bool toSelected = !toCurrent && ((code >= 21 && code <= 36) || (code >= 100 && code <= 102) ||
                                               (code >= 200 && code <= 209));
        if (toSelected && m_.MeterIndexOf(m_.gSelAddr) < 0) {
            m_.gRunCode = ReqMonitorPoll;
            continue;
        }
        break;
    }

    const int code = m_.gRunCode;
    const int cur = m_.MeterIndexValid(m_.gCurMeter) ? m_.gMeterAddr[m_.gCurMeter] : -1;
    const int sel = m_.gSelAddr;
    // The frame of the request; empty when the code sends nothing.
    std::string frame;
    // Fills the shared write list with register and value pairs and builds one write from it. For
    // {700, pattern}, {702, 0} the list holds 700 and 702, the values hold the pattern number and
    // 0, and the count is 2.
    auto handshake = [&](std::initializer_list<std::pair<int, int>> pairs) {
        m_.gWrRegs.clear();
        m_.gWrValues.clear();
        for (auto [r, v] : pairs) {
            m_.gWrRegs.push_back(r);
            m_.gWrValues.push_back(v);
        }
        frame = m_.BuildDWR(sel, static_cast<int>(pairs.size()), m_.gWrRegs, m_.gWrValues);
    };
    auto poll704 = [&] {
        scratchRegs(1)[0] = 704;
        frame = m_.BuildDRR(sel, 1, m_.gWrRegs);
    };
    // Copies count cells of one column, going down from firstRow, as register values. A cell
    // without a number is sent as 0.
    auto blockValues = [&](const CellTable& t, int col, int firstRow, int count) {
        m_.gWrValues.assign(count, 0);
        for (int i = 0; i < count; ++i) m_.gWrValues[i] = CellToRegValue(t.text(col, firstRow + i));
    };

    switch (code) {
    case ReqWhoScan:
        if (cur > 0) frame = m_.BuildWHO(cur);
        break;
    case ReqMonitorPoll:
        if (cur > 0) {
            auto& r = scratchRegs(MonitorRegs.size());
            std::copy(MonitorRegs.begin(), MonitorRegs.end(), r.begin());
            frame = m_.BuildDRR(cur, static_cast<int>(r.size()), r);
        }
        break;
    case ReqReadGroup1: case ReqReadGroup2: case ReqReadGroup3: case ReqReadGroup4:
    case ReqReadGroup5: case ReqReadGroup6: case ReqReadGroup7: {
        // The raw cells hold one meter's values: another meter's go before
        // the first group of this one comes.
        const bool emptied = m_.TakeParamsOf(sel);
        // Told at the start of a read, and again in mid-read if a change of the selected meter has
        // just emptied the cells.
        if (paramHook_ && (code == ReqReadGroup1 || emptied)) paramHook_->GroupReadStarting(sel, emptied);
        // The codes of the seven group reads follow one another from 21, so code 23 reads group 3.
        const auto& g = ParamGroupRegs(code - 20);
        m_.gWrRegs = g;
        frame = m_.BuildDRR(sel, static_cast<int>(g.size()), m_.gWrRegs);
        break;
    }
    // The 30 values asked for here, and the 11 and 21 of the two block reads below, are what the
    // matching decoders require. A smaller count would make them return without storing anything.
    case ReqPtnUpCounts: frame = m_.BuildDRS(sel, 30, 901); break;
    case ReqPtnUpSelHeader: handshake({{700, m_.gXferPattern}, {702, 0}, {703, 2}}); break;
    case ReqPtnUpPollHeader: poll704(); break;
    case ReqPtnUpReadHeader: frame = m_.BuildDRS(sel, 11, 800); break;
    case ReqPtnUpSelSegment: handshake({{700, m_.gXferPattern}, {702, m_.gXferSegment}, {703, 2}}); break;
    case ReqPtnUpPollSegment: poll704(); break;
    case ReqPtnUpReadSegment: frame = m_.BuildDRS(sel, 21, 820); break;
    case ReqWriteSel:
    case ReqWriteParams: frame = m_.BuildDWR(sel, m_.gWrCount, m_.gWrRegs, m_.gWrValues); break;
    // Uses a second list because ReqWriteParams follows it in the same sequence: its registers in
    // gWrRegs must still be there when this write has been answered.
    case ReqWritePID: frame = m_.BuildDWR(sel, m_.gWrCount2, m_.gWrRegs2, m_.gWrValues2); break;
    case ReqPtnDnPrepare: handshake({{700, m_.gXferPattern}, {702, 0}, {703, 5}}); break;
    case ReqPtnDnPollPrepare: poll704(); break;
    case ReqPtnDnSelHeader: handshake({{700, m_.gXferPattern}, {702, 0}}); break;
    case ReqPtnDnWriteHeader:
        // Rows 2 to 11 go to the registers from 800 on, matching the upload, which stores register
        // 800 in row 2. Row 1 holds the segment count and is not part of this block.
        blockValues(m_.PatternTable, m_.gXferPattern, 2, 10);
        frame = m_.BuildDWS(sel, 10, 800, m_.gWrValues);
        break;
    case ReqPtnDnCommitHeader: handshake({{703, 3}}); break;
    case ReqPtnDnPollHeader: poll704(); break;
    case ReqPtnDnSelSegment: handshake({{700, m_.gXferPattern}, {702, m_.gXferSegment}}); break;
    case ReqPtnDnWriteSegment:
        // The upload stores register 820 in the first row of a segment's block, so 821 belongs to
        // the second, hence the + 2. Segment 1 starts at row 2 and segment 2 at row
        // kSegmentBlockRows + 2.
        blockValues(m_.SegmentTable, m_.gXferPattern, (m_.gXferSegment - 1) * kSegmentBlockRows + 2, 19);
        frame = m_.BuildDWS(sel, 19, 821, m_.gWrValues);
        break;
    case ReqPtnDnCommitSegment: handshake({{703, 3}}); break;
    case ReqPtnDnPollSegment: poll704(); break;
    case ReqWriteMeter:
    case ReqMeterCommand:
        if (cur > 0) frame = m_.BuildDWR(cur, m_.gWrCount, m_.gWrRegs, m_.gWrValues);
        break;
    default: break;  // any other code sends nothing
    }
    // A different request that looks like one still unanswered waits until
    // that one's late reply can no longer come; the tick runs again then.
    const std::string identity = requestIdentity(code, frame);
    if (!frame.empty() && port_.isOpen()) {
        const std::int64_t wait = lateReplyWait(frame, identity);
        if (wait > 0) {
            tmrLateReply_->setInterval(static_cast<int>(std::min<std::int64_t>(wait, INT_MAX)));
            tmrLateReply_->setEnabled(true);
            // gRunCode is kept, so the late-reply tick builds the same request again unless
            // another one has been queued. inFlight_ is still empty, so the awaited late reply is
            // taken for no answer.
            return;
        }
    }
    lightSendLamp();
    // Whatever waits now came before this request was written: a late or
    // repeated answer to an earlier one.
    if (port_.isOpen()) port_.clearInBuffer();
    if (!frame.empty()) {
        m_.SendFrame(frame);
        // Only a frame that was really written can bring a reply, so only such a frame is counted
        // as unanswered.
        if (m_.gLastSent.written) noteWritten(frame, identity);
        if (code == ReqWriteParams) {
            clock_.sleep(kWriteParamsPauseMs);
            // No reply can be read during the pause: its time-out starts after
            // it, so that the reply waiting by then is still awaited.
            if (tmrRecvErr_->enabled()) tmrRecvErr_->setEnabled(true);
        }
    }
    if (!m_.gLastSent.command.empty()) {
        inFlight_.code = code;
        inFlight_.address = m_.gLastSent.address;
        // Found by the address in the frame. The outcome is booked on the meter that was asked,
        // even if gCurMeter has moved on by then.
        inFlight_.meter = m_.MeterIndexOf(m_.gLastSent.address);
        inFlight_.command = m_.gLastSent.command;
        inFlight_.readCount = m_.gLastSent.readCount;
        inFlight_.active = m_.gLastSent.written;
    }
    // The list a list write sent, kept for telling it if it is given up.
    auto keep = [](std::vector<std::int32_t>& to, const std::vector<std::int32_t>& from, int count) {
        // The count is kept apart from the list and is held to its size, so that a count that is
        // too large does not read past the end.
        to.assign(from.begin(), from.begin() + std::clamp<std::ptrdiff_t>(count, 0, static_cast<std::ptrdiff_t>(from.size())));
    };
    // Emptied for each request, so that a read that is given up does not report the list of an
    // earlier write.
    sentRegs_.clear();
    sentValues_.clear();
    if (code == ReqWritePID) {
        keep(sentRegs_, m_.gWrRegs2, m_.gWrCount2);
        keep(sentValues_, m_.gWrValues2, m_.gWrCount2);
    } else if (code == ReqWriteSel || code == ReqWriteParams || code == ReqWriteMeter || code == ReqMeterCommand) {
        keep(sentRegs_, m_.gWrRegs, m_.gWrCount);
        keep(sentValues_, m_.gWrValues, m_.gWrCount);
    }
    // Another request (code or meter) starts its own count of failures.
    if (inFlight_.code != failCode_ || inFlight_.meter != failMeter_) {
        failRun_ = 0;
        failCode_ = inFlight_.code;
        failMeter_ = inFlight_.meter;
    }
    // Each pass through here is a new attempt, which requestFailed may count once.
    attemptFailed_ = false;
}

// ---- late replies ---------------------------------------------------------------

namespace {
// Compares what a reply shows of its request. Two reads of the same meter with equal counts but
// different start registers look the same, and their replies cannot be told apart.
bool sameLook(const mdlZQ540::SentFrame& a, const mdlZQ540::SentFrame& b) {
    return a.address == b.address && a.command == b.command && a.readCount == b.readCount;
}
}  // namespace

std::string LinkEngine::requestIdentity(int code, const std::string& frame) const {
    std::string id = std::to_string(code) + '|' + frame;
    const bool transfer = (code >= ReqPtnUpCounts && code <= ReqPtnUpReadSegment) ||
                          (code >= ReqPtnDnPrepare && code <= ReqPtnDnPollSegment);
    // The frame alone does not name the transfer step: reading segment 1 and reading segment 2
    // send the same bytes, because the segment was chosen by an earlier write. Without these
    // numbers a late reply for segment 1 could be stored as segment 2.
    if (transfer) id += '|' + std::to_string(m_.gXferPattern) + '|' + std::to_string(m_.gXferSegment);
    return id;
}

std::int64_t LinkEngine::lateReplyWait(const std::string& frame, const std::string& identity) {
    const std::int64_t now = clock_.monotonicMs();
    const mdlZQ540::SentFrame look = mdlZQ540::DescribeFrame(frame);
    for (const LateReplyGuard& g : lateGuards_) {
        // Repeating the same request need not wait, since a late reply to the first attempt
        // carries the values wanted. Only a different request of the same look is held back.
        if (!sameLook(g.look, look) || g.unanswered <= 0 || g.identity == identity) continue;
        const std::int64_t until = g.lastWriteMs + g.windowMs;
        // The wait is what is left of the window: written at 1000 with a window of 700, a call at
        // 1300 returns 400.
        if (now < until) return until - now;
    }
    return 0;
}

void LinkEngine::noteWritten(const std::string& frame, const std::string& identity) {
    const std::int64_t now = clock_.monotonicMs();
    // Guards whose every late reply would have come by now are done with.
    std::erase_if(lateGuards_, [&](const LateReplyGuard& g) {
        return g.unanswered <= 0 || now >= g.lastWriteMs + g.windowMs;
    });
    const mdlZQ540::SentFrame look = mdlZQ540::DescribeFrame(frame);
    const std::int64_t window = LateReplyWindowMs(port_.settings(), frame, m_.gChecksumLen > 0 ? 2 : 0);
    // There is one guard for each look. A repeat raises its count and restarts its window, so
    // after three writes without an answer three replies may still come.
    for (LateReplyGuard& g : lateGuards_) {
        if (!sameLook(g.look, look)) continue;
        if (g.identity != identity) {  // its window has passed: the new request takes its place
            g.identity = identity;
            g.unanswered = 0;
        }
        ++g.unanswered;
        g.lastWriteMs = now;
        g.windowMs = window;
        return;
    }
    lateGuards_.push_back(LateReplyGuard{look, identity, 1, now, window});
}

void LinkEngine::noteReplyCame() {
    // The last field is the written flag, which sameLook does not compare. The guard is found by
    // address, command and count alone.
    const mdlZQ540::SentFrame look{inFlight_.address, inFlight_.command, inFlight_.readCount, false};
    for (LateReplyGuard& g : lateGuards_)
        if (sameLook(g.look, look) && g.unanswered > 0) --g.unanswered;
}

// ---- reply path -------------------------------------------------------------------

void LinkEngine::BookOutcome(ReplyOutcome o) {
    if (!m_.MeterIndexValid(inFlight_.meter)) return;  // no row to book on
    // Meters count from 0 and table rows from 1.
    const int r = inFlight_.meter + 1;
    auto count = [&](int col) {
        // The cell itself is the counter: its number is read, raised by one and written back, and
        // an empty cell starts from 0. Column 1 counts good replies, 2 refused or unusable ones, 3
        // time-outs and 4 check sum errors.
        const double v = readNumber(m_.CommCountTable.text(col, r));
        m_.CommCountTable.setText(col, r, formatNumber(v + 1));
    };
    auto status = [&](bool ok) { setLinkStatus(r, ok); };
    switch (o) {
    case ReplyOutcome::OutcomeOk:
        status(true);
        count(1);
        m_.MonitorTable.setText(1, r, "OK");
        break;
    case ReplyOutcome::OutcomeNg:
        status(false);
        count(2);
        m_.MonitorTable.setText(1, r, "NG");
        break;
    // The link status is left as it was, unlike the other failures. If a monitor poll is finally
    // dropped after refusals, giveUp sets it.
    case ReplyOutcome::OutcomeNgRefusal:
        count(2);
        m_.MonitorTable.setText(1, r, "NG");
        break;
    case ReplyOutcome::OutcomeCrcError:
        status(false);
        count(4);
        m_.MonitorTable.setText(1, r, "NG");
        break;
    case ReplyOutcome::OutcomeTimeOver:
        status(false);
        count(3);
        m_.MonitorTable.setText(1, r, "NG");
        break;
    }
}

void LinkEngine::setLinkStatus(int row, bool ok) {
    m_.MeterStatusTable.setText(2, row, ok ? "OK" : "NG");
    // The colour is more than display: scanStepTimeout counts the green cells to learn whether a
    // meter has answered.
    m_.MeterStatusTable.setBackColor(2, row, ok ? kLinkGreen : kLinkBlack);
    // "NG" in white, so that it reads on its black cell.
    m_.MeterStatusTable.setForeColor(2, row, ok ? kBlack : kWhite);
}

void LinkEngine::MSComm1_OnComm(int eventCode) {
    try {
        if (!port_.isOpen()) {
            port_.clearInBuffer();
            return;
        }
        if (eventCode != kCommEvReceive) return;
        setLamp(shpRecv_, kLinkGreen);
        tmrBallRecv_->setEnabled(true);
        // Gives the rest of the reply time to arrive, so that it is mostly read in one piece.
        // Nothing depends on that: rxFrame_ and rxState_ last between calls, and a frame may come
        // in several chunks.
        clock_.sleep(kRxSettleDelayMs);
        const std::string chunk = port_.input();
        m_.LogCommFrame(chunk, "RECV");
        if (m_.gCommStopped) {
            shutdownLink();
            return;
        }
        // A frame that began before the request ended is no longer awaited.
        if (!inFlight_.active) rxState_ = RxState::Skip;
        const int sumLen = m_.gChecksumLen > 0 ? 2 : 0;
        // The request has its answer (or its failure): nothing else in this
        // chunk is taken for it or for the next one.
        auto endRequest = [&] {
            inFlight_.active = false;
            rxState_ = RxState::Skip;
            port_.clearInBuffer();
        };
        for (const char ch : chunk) {
            const auto b = static_cast<unsigned char>(ch);
            // A start byte begins a new frame wherever it stands, so a frame that broke off is
            // dropped as soon as the next one starts. This one byte can only be Pending, or
            // Foreign when no request is active.
            if (b == 0x02) {
                rxFrame_.assign(1, ch);
                rxHasOK_ = rxHasNG_ = false;
                rxState_ = ReplyAnswers(inFlight_, rxFrame_) == ReplyMatch::Foreign ? RxState::Skip : RxState::Header;
                continue;
            }
            // Bytes without an STX before them and frames of another meter,
            // command or request are shown in the log only.
            if (rxState_ == RxState::Skip) continue;
            rxFrame_.push_back(ch);
            if (rxState_ == RxState::Header) {
                const ReplyMatch match = ReplyAnswers(inFlight_, rxFrame_);
                if (match == ReplyMatch::Pending) continue;
                if (match == ReplyMatch::Foreign) {
                    rxState_ = RxState::Skip;
                    rxFrame_.clear();
                    continue;
                }
                rxState_ = RxState::Reply;
            }
            if (b == 0x0A) {
                // The time-out is stopped only once a frame with the right header is complete.
                // Foreign frames leave it running, so traffic of other meters cannot keep a silent
                // meter waiting for ever.
                tmrRecvErr_->setEnabled(false);
                // A whole reply of this look (a read's with its count) answers
                // one attempt of it, whatever it holds.
                if (ReplyHasCount(inFlight_, rxFrame_, sumLen)) noteReplyCame();
                if (!m_.CheckRecvSum(rxFrame_)) {
                    endRequest();
                    requestFailed(ReplyOutcome::OutcomeCrcError);
                    armSend();
                    return;
                }
                // A read reply must hold the values asked for: one with more or
                // fewer is refused like a reply without "OK" and asked again.
                if (rxHasOK_ && ReplyHasCount(inFlight_, rxFrame_, sumLen)) {
                    // Ended and booked before dispatch, which may change gRunCode and gCurMeter
                    // for the next request.
                    endRequest();
                    BookOutcome(ReplyOutcome::OutcomeOk);
                    requestAnswered();
                    const std::string reply = rxFrame_;
                    dispatch(reply);
                    if (m_.gRunCode > 0) armSend();
                    return;
                }
                endRequest();
                requestFailed(ReplyOutcome::OutcomeNg);
                armSend();
                return;
            }
            // "OK" / "NG" anywhere in the text so far: only a pair ending at
            // the new byte can be new.
            const std::size_t n = rxFrame_.size();
            // Looking at the last two bytes of the gathered frame also finds a pair whose letters
            // came in different chunks.
            if (n >= 2) {
                const char a = rxFrame_[n - 2];
                if (a == 'O' && ch == 'K') rxHasOK_ = true;
                if (a == 'N' && ch == 'G') rxHasNG_ = true;
            }
            // A refusal counts as soon as "NG" is seen, without waiting for the line end or the
            // check sum. The length limit ends a frame whose line end does not come, before it can
            // grow without bound.
            if (rxHasNG_ || n > static_cast<std::size_t>(kMaxReply)) {
                // A refusal carries no count: only for WHO and writes, whose
                // look has none, is it surely the reply of this look.
                if (rxHasNG_ && inFlight_.readCount <= 0) noteReplyCame();
                endRequest();
                requestFailed(ReplyOutcome::OutcomeNgRefusal);
                tmrRecvErr_->setEnabled(false);
                armSend();
                return;
            }
        }
    } catch (const std::exception&) {
        // An exception from a decoder or a hook must not leave the port's callback. The inner
        // block covers a failure of the clearing itself, so that the tick below is still armed and
        // the link goes on.
        try {
            port_.clearInBuffer();
        } catch (...) {
        }
        if (m_.gRunCode > 0) armSend();
    }
}

void LinkEngine::dispatch(const std::string& reply) {
    const int code = m_.gRunCode;
    if (code == ReqWhoScan) {
        scanStepGood(reply);
    } else if (code == ReqMonitorPoll) {
        DecodeMonitorBlock(m_.gCurMeter, reply);
        // The round continues behind the meter just read and then starts again from the first. If
        // no meter is connected the result is -1, and sendRequest turns the poll into a new scan.
        int next = FindActiveMeter(m_.gCurMeter + 1);
        if (next == -1) next = FindActiveMeter(0);
        m_.gCurMeter = next;
    } else if (code >= ReqReadGroup1 && code <= ReqReadGroup7) {
        // The values are filed under the meter that was asked.
        if (inFlight_.address > 0) m_.TakeParamsOf(inFlight_.address);
        DecodeParamGroup(code - 20, reply);
        // One queued group read runs on through all the later groups: starting with group 1 it
        // sends seven requests and then returns to the poll.
        if (code < ReqReadGroup7) {
            m_.gRunCode = code + 1;
        } else {
            m_.gCurMeter = FindActiveMeter(0);
            m_.gRunCode = ReqMonitorPoll;
        }
    } else if (code >= ReqPtnUpCounts && code <= ReqPtnUpReadSegment && m_.gReqCode != ReqNone) {
        // A queued request has replaced the upload (the editor closed and
        // emptied the store): the store this reply was read for is gone, and
        // what it carries is not written into the one that took its place.
    } else if ((code >= ReqPtnUpCounts && code <= ReqPtnUpReadSegment) ||
               (code >= ReqPtnDnPrepare && code <= ReqPtnDnPollSegment)) {
        transferStep(reply);
    } else if (code == ReqWriteSel || code == ReqWriteMeter || code == ReqMeterCommand) {
        m_.gRunCode = ReqMonitorPoll;
    } else if (code == ReqWriteParams) {
        // A parameter write is followed by a full read, so the cells then show what the meter
        // holds.
        m_.gRunCode = ReqReadGroup1;
    } else if (code == ReqWritePID) {
        // The PID list goes first and the ordinary list follows. The flag lets a report about the
        // second write say that the first had already been accepted.
        m_.gRunCode = ReqWriteParams;
        pidList2Taken_ = true;
    }
    readParamsAfterSequence(code);
}

void LinkEngine::tmrRecvErr_Timer() {
    tmrRecvErr_->setEnabled(false);
    inFlight_.active = false;  // a reply that comes now answers nothing
    requestFailed(ReplyOutcome::OutcomeTimeOver);
    armSend();
}

void LinkEngine::requestAnswered() { failRun_ = 0; }

void LinkEngine::requestFailed(ReplyOutcome o) {
    // Each failure is booked in the tables, but only one for each attempt counts towards giving
    // up.
    BookOutcome(o);
    if (attemptFailed_) return;  // this attempt has been counted already
    attemptFailed_ = true;
    // Below the limit nothing else changes: gRunCode stays, and the tick armed by the caller sends
    // the same request again. The failure that reaches kAttempts resets the run and gives the
    // request up.
    if (++failRun_ < kAttempts) return;
    failRun_ = 0;
    giveUp(o);
}

void LinkEngine::pollNextMeter() {
    const int next = FindActiveMeter(m_.gCurMeter + 1);
    if (next != -1) {
        // Left for the next tick to take over, and not set if a queued meter write already holds
        // its target there.
        setPendingByEngine(next);
    } else {
        m_.gCurMeter = FindActiveMeter(0);
        setPendingByEngine(-1);
    }
}

void LinkEngine::giveUp(ReplyOutcome last) {
    const int code = m_.gRunCode;
    if (code == ReqWhoScan) {
        scanStepTimeout();  // the meter is dropped; the scan goes on or ends
        return;
    }
    if (code == ReqMonitorPoll) {
        // The meter stays in the round. Its values were not read: its link
        // status reads "NG" (a refusal alone does not write it), so nothing
        // logs them as fresh.
        if (m_.MeterIndexValid(inFlight_.meter)) setLinkStatus(inFlight_.meter + 1, false);
        pollNextMeter();
        return;
    }
    // Dropped for good: the monitor poll goes on with the next meter.
    reportGivenUp(last);
    // Set only after the report, which still needs the code of the request that failed.
    m_.gRunCode = ReqMonitorPoll;
    pidList2Taken_ = false;
    pollNextMeter();
}

void LinkEngine::reportGivenUp(ReplyOutcome last) {
    GivenUpRequest g;
    g.code = m_.gRunCode;
    g.meter = inFlight_.meter;
    g.address = inFlight_.address;
    g.attempts = kAttempts;
    // OutcomeNgRefusal is also used for a frame that grew beyond kMaxReply. Only one in which "NG"
    // was seen is reported as refused; the other is a bad reply.
    g.why = last == ReplyOutcome::OutcomeTimeOver    ? GivenUpRequest::Why::NoAnswer
            : last == ReplyOutcome::OutcomeNgRefusal && rxHasNG_ ? GivenUpRequest::Why::Refused
                                                     : GivenUpRequest::Why::BadReply;
    g.regs.assign(sentRegs_.begin(), sentRegs_.end());
    g.values.assign(sentValues_.begin(), sentValues_.end());
    g.afterPidList2 = g.code == ReqWriteParams && pidList2Taken_;
    const int code = g.code;
    const bool upload = code >= ReqPtnUpCounts && code <= ReqPtnUpReadSegment;
    const bool download = code >= ReqPtnDnPrepare && code <= ReqPtnDnPollSegment;
    if (upload || download) {
        // The first upload step asks for the counts of all patterns, so no single pattern belongs
        // to it and 0 is reported.
        g.pattern = code == ReqPtnUpCounts ? 0 : m_.gXferPattern;
        const bool segmentStep = (code >= ReqPtnUpSelSegment && code <= ReqPtnUpReadSegment) ||
                                 (code >= ReqPtnDnSelSegment && code <= ReqPtnDnPollSegment);
        g.segment = segmentStep ? m_.gXferSegment : 0;
    }
    // The main window hears of each request reported here, the dialogs only of their own kind. A
    // given-up ReqWriteSel goes to the main window alone.
    if (mainHook_) mainHook_->RequestGivenUp(g);
    if ((code >= ReqReadGroup1 && code <= ReqReadGroup7) || code == ReqWriteParams || code == ReqWritePID) {
        if (paramHook_) paramHook_->RequestGivenUp(g);
    } else if (upload || download) {
        if (ptnHook_) ptnHook_->RequestGivenUp(g);
    } else if (code == ReqWriteMeter || code == ReqMeterCommand) {
        if (multiHook_) multiHook_->RequestGivenUp(g);
    }
}

void LinkEngine::tmrBall_Send_Timer() {
    tmrBallSend_->setEnabled(false);
    setLamp(shpSend_, kLinkBlack);
}

void LinkEngine::tmrBall_Recv_Timer() {
    tmrBallRecv_->setEnabled(false);
    setLamp(shpRecv_, kLinkBlack);
}

// ---- line scan ------------------------------------------------------------------

void LinkEngine::scanStepGood(const std::string& reply) {
    const int cur = m_.gCurMeter;
    if (m_.MeterIndexValid(cur)) {
        // Address 0 means that none is selected yet, so the first meter that answers the scan
        // becomes the selected one. The flag set below is what allows sprdStatus_Click to choose
        // another.
        if (m_.gSelAddr == 0) {
            m_.gSelMeter = cur;
            m_.gSelAddr = m_.gMeterAddr[cur];
            if (mainHook_) mainHook_->ShowSelectedAddress(std::to_string(m_.gSelAddr));
            m_.gDevAutoSelected = true;
        }
        const std::string model = mid(reply, 10, 10);   // WhoModel
        const std::string option = mid(reply, 22, 2);   // WhoOption
        int opt = 0;
        // Stops at the first character that is no digit: "12" gives 12, "7A" gives 7 and "A7"
        // gives 0. Two characters cannot exceed 99, which fits the 16-bit field.
        for (char c : option) {
            if (c < '0' || c > '9') break;
            opt = opt * 10 + (c - '0');
        }
        m_.gMeterOpt[cur] = static_cast<std::int16_t>(opt);
        // Column 3 takes the fifth character of the model and column 4 its last four: "ABCDEFGHIJ"
        // gives "E" and "GHIJ".
        m_.MeterStatusTable.setText(3, cur + 1, replyText(mid(model, 4, 1)));
        m_.MeterStatusTable.setText(4, cur + 1, replyText(model.size() > 4 ? model.substr(model.size() - 4) : model));
        m_.gMeterConn[cur] = true;
    }
    // Must come before gReqCode is overwritten for the next scan step below; otherwise a request
    // queued during this step would be lost.
    holdQueuedDuringScan();
    const int next = GetNextMeterIndex();
    if (next != 0) {
        m_.gPendingMeter = next;
        m_.gCurMeter = next;
        m_.gReqCode = ReqWhoScan;
        return;
    }
    // Cleared before the held request is put back, or the next tick would set it aside again.
    scanning_ = false;
    setPanel(4, "");
    SetOnlineMode(true);
    setPendingByEngine(-1);
    m_.gCurMeter = FindActiveMeter(0);
    m_.gRunCode = ReqMonitorPoll;
    releaseHeld();
}

void LinkEngine::scanStepTimeout() {
    const int cur = m_.gCurMeter;
    if (m_.MeterIndexValid(cur)) {
        setPanel(4, "Meter [" + std::to_string(m_.gMeterAddr[cur]) + "] ==> Connect NG");
        m_.gMeterConn[cur] = false;
    }
    holdQueuedDuringScan();
    const int next = GetNextMeterIndex();
    if (next != 0) {
        m_.gPendingMeter = next;
        m_.gCurMeter = next;
        m_.gReqCode = ReqWhoScan;
        return;
    }
    scanning_ = false;
    int green = 0;
    for (int r = 1; r <= m_.gLastMeter + 1; ++r)
        if (m_.MeterStatusTable.backColor(2, r) == kLinkGreen) ++green;
    // No meter has a green link status after the whole list, so the port is closed. ClosePort
    // leaves gCommStopped set, and the tick that still follows ends in shutdownLink.
    if (green == 0) {
        ClosePort();
        return;
    }
    SetOnlineMode(true);
    setPanel(4, "");
    setPendingByEngine(-1);
    m_.gCurMeter = FindActiveMeter(0);
    // A request held during the scan runs first; the parameter read follows
    // when its sequence has ended.
    m_.gReqCode = 0;
    // releaseHeld gives way to a request that is already queued, so gReqCode has been emptied
    // first.
    if (releaseHeld())
        readParamsAfterHeld_ = true;
    else
        m_.gReqCode = ReqReadGroup1;
}

bool LinkEngine::readParamsAfterSequence(int finished) {
    // Acts only when a sequence has just returned to the monitor poll. The end of an ordinary poll
    // does not count, nor does a step in the middle of a sequence.
    if (!readParamsAfterHeld_ || m_.gRunCode != ReqMonitorPoll || finished == ReqMonitorPoll) return false;
    // A request queued meanwhile runs next; the read waits for its end.
    if (m_.gReqCode > 0) return false;
    readParamsAfterHeld_ = false;
    // A sequence that ended with the parameter read (the held request was a
    // read, or a write read back) needs no second one.
    if (finished == ReqReadGroup7) return false;
    m_.gCurMeter = FindActiveMeter(0);
    m_.gRunCode = ReqReadGroup1;
    return true;
}

void LinkEngine::holdQueuedDuringScan() {
    if (HeldDuringScan(m_.gReqCode)) m_.gHeldReqCode = m_.gReqCode;
}

bool LinkEngine::releaseHeld() {
    const int held = m_.gHeldReqCode;
    // Taken off in either case. It is queued only if no other request is waiting.
    m_.gHeldReqCode = 0;
    if (held <= 0 || m_.gReqCode > 0) return false;
    m_.gReqCode = held;
    return true;
}

// ---- port control -------------------------------------------------------------------

bool LinkEngine::OpenPort() {
    // Skips the three letters before the number: "COM3" opens port 3. A name of three characters
    // or fewer gives port 0.
    const std::string rest = m_.gCommPort.size() > 3 ? m_.gCommPort.substr(3) : std::string();
    const std::int64_t n = std::clamp<std::int64_t>(roundHalfEven(readNumber(rest)), INT_MIN, INT_MAX);
    port_.setCommPort(static_cast<int>(n));
    port_.setSettings(m_.gCommBaud + "," + m_.gCommParity + "," + m_.gCommDataBits + "," + m_.gCommStopBits);
    CommError err;
    if (!port_.open(&err)) {
        if (mainHook_) mainHook_->ShowError(err.description);
        return false;
    }
    if (!port_.isOpen()) return false;
    setPanel(3, "OPEN");
    portMenuCaption_ = "&Port Close";
    if (mainHook_) mainHook_->SetPortMenuCaption(portMenuCaption_);
    return true;
}

void LinkEngine::ClosePort() {
    // Set before the port is closed, so that a tick or a receive event that still comes ends in
    // shutdownLink and sends nothing more.
    m_.gCommStopped = true;
    inFlight_.active = false;
    m_.gHeldReqCode = 0;
    readParamsAfterHeld_ = false;
    scanning_ = false;
    tmrSend_->setEnabled(false);
    tmrLateReply_->setEnabled(false);
    if (port_.isOpen()) port_.clearInBuffer();
    if (port_.isOpen()) port_.close();
    // The captions change only if the port has really closed. If it has not, PortToggle still sees
    // an open port and closes again at the next call.
    if (!port_.isOpen()) {
        setPanel(3, "CLOSE");
        portMenuCaption_ = "&Port Open";
        portButtonCaption_ = "Port Open";
        if (mainHook_) {
            mainHook_->SetPortMenuCaption(portMenuCaption_);
            mainHook_->SetPortButtonCaption(portButtonCaption_);
        }
    }
}

void LinkEngine::SetOnlineMode(bool online) {
    online_ = online;
    if (mainHook_) mainHook_->SetOnlineMode(online);
}

void LinkEngine::PortToggle() {
    if (m_.gLocked) return;
    if (portMenuCaption_ != "&Port Open") {
        // Drops the queue, so that no request of this session is sent after the next opening.
        m_.gPendingMeter = -1;
        m_.gReqCode = 0;
        portButtonCaption_ = "Port Open";
        if (mainHook_) mainHook_->SetPortButtonCaption(portButtonCaption_);
        ClosePort();
        SetOnlineMode(false);
        return;
    }
    // The link status, and the identification an earlier session's WHO
    // replies left: a meter that does not answer now must not show it.
    const int rows = m_.MeterStatusTable.maxRows();
    // Column 1 keeps the addresses, which sprdStatus_Click reads; only status and identification
    // are emptied.
    if (rows > 0) m_.MeterStatusTable.clearRange(2, 1, 4, rows, false);
    const int crow = m_.CommCountTable.maxRows();
    if (crow > 0) m_.CommCountTable.clearRange(1, 1, m_.CommCountTable.maxCols(), crow, true);
    // Monitor values of an earlier session are stale: a meter shows and logs
    // values only once it has been polled on this opening.
    const int mrow = m_.MonitorTable.maxRows();
    if (mrow > 0) m_.MonitorTable.clearRange(1, 1, m_.MonitorTable.maxCols(), mrow, true);
    // So are the parameters: the line may now hold other meters at these addresses.
    m_.ForgetParams();
    ++m_.gPortSession;
    // Has to be cleared before the first tick, which would otherwise shut the link down again.
    m_.gCommStopped = false;
    // When opening fails nothing has been queued and the tick is not armed; the tables stay
    // emptied and the session number stays raised.
    if (!OpenPort()) return;
    m_.gPendingMeter = 0;
    m_.gReqCode = ReqWhoScan;
    portButtonCaption_ = "Port Close";
    if (mainHook_) mainHook_->SetPortButtonCaption(portButtonCaption_);
    m_.gSelAddr = 0;
    if (mainHook_) {
        mainHook_->ShowSelectedAddress(std::string());  // no meter is named until the scan chooses one
        mainHook_->ResetTrend();
        mainHook_->ResetDataLogDue();
    }
    armSend();
}

void LinkEngine::RestartScan() {
    // With no current meter the outcome of the request in flight books
    // nowhere, and as the end of a write it only re-arms the send timer; the
    // next tick then takes meter 0.
    const bool inFlight = tmrRecvErr_->enabled();
    if (inFlight) {
        m_.gCurMeter = -1;
        m_.gRunCode = ReqWriteSel;
    } else {
        m_.gCurMeter = 0;
    }
    m_.gPendingMeter = 0;
    m_.gReqCode = ReqWhoScan;
    m_.gHeldReqCode = 0;
    readParamsAfterHeld_ = false;
    m_.gSelAddr = 0;  // the scan chooses the selected meter, as after opening the port
    if (mainHook_) mainHook_->ShowSelectedAddress(std::string());
    // The run starts anew, so failures from before the restart do not bring the request still
    // under way closer to being given up.
    failRun_ = 0;
    inFlight_.meter = -1;  // its outcome books nowhere
    // The scan may have ended (and gone online) while the list was edited.
    if (online_) SetOnlineMode(false);
    // With a request under way, its reply or time-out arms the tick. Arming it here too would send
    // the scan while that answer is still awaited.
    if (!inFlight) armSend();
}

void LinkEngine::sprdStatus_Click(int /*col*/, int row) {
    if (!m_.gDevAutoSelected) return;
    // Table row 1 is meter 0, so the last valid row is gLastMeter + 1.
    if (row < 1 || row > m_.gLastMeter + 1 || !m_.MeterIndexValid(row - 1)) return;
    if (!m_.gMeterConn[row - 1]) return;
    m_.gSelMeter = row - 1;
    const std::string& text = m_.MeterStatusTable.text(1, row);
    m_.gSelAddr = static_cast<std::int32_t>(std::clamp<std::int64_t>(roundHalfEven(readNumber(text)), 0, 99));
    // Named once it is the selected meter, so that what the window shows
    // beside the name is that meter's.
    if (mainHook_) mainHook_->ShowSelectedAddress(text);
    m_.gReqCode = ReqReadGroup1;
    if (mainHook_) mainHook_->ResetTrend();
}

// ---- decoders -------------------------------------------------------------------------

void LinkEngine::DecodeMonitorBlock(int meter, std::string_view reply) {
    // 28 values need at least 5 * 28 + 9 = 149 bytes. A shorter reply leaves the row as it is
    // instead of filling part of it.
    if (!m_.MeterIndexValid(meter) || reply.size() < replyLengthFor(28)) return;
    const int row = meter + 1;
    for (int k = 1; k <= 28; ++k) m_.MonitorTable.setText(k + 1, row, valueText(reply, k));
    m_.MonitorTable.setText(1, row, "OK");
}

void LinkEngine::DecodeParamGroup(int group, std::string_view reply) {
    const auto& regs = ParamGroupRegs(group);
    if (regs.empty() || reply.size() < replyLengthFor(static_cast<int>(regs.size()))) return;
    for (std::size_t k = 1; k <= regs.size(); ++k) {
        const int p = regs[k - 1];
        m_.RawParamTable.setText(ParamCellCol(p), ParamCellRow(p), valueText(reply, static_cast<int>(k)));
    }
    // Progress is counted in registers, not in groups: after group 2 it is 50 out of
    // ParamRegTotal.
    const int pct = ProgressPercent(groupsReadThrough(group), ParamRegTotal);
    if (paramHook_) {
        paramHook_->SetProgress(std::to_string(pct) + "%", pct);
        if (group == 7) paramHook_->SetMessage("Receive complete.");
        // Every group is shown as it comes, so that a dialog opened while the
        // read runs takes what has been read.
        paramHook_->EnableRefresh();
    }
}

void LinkEngine::DecodePatternList(std::string_view reply) {
    m_.gXferDone = 0;
    // One step for each of the 30 headers, to which the loop adds one for each segment: two
    // patterns with 2 and 3 segments and 28 empty ones make 35 steps. These values are reset
    // before the length test, so a reply that is too short leaves no counts of an earlier upload.
    m_.gXferTotal = 30;
    m_.gXferCounts.fill(0);
    if (reply.size() < replyLengthFor(30)) return;
    for (int p = 1; p <= 30; ++p) {
        // The segment count is the unsigned low byte of its register, 0..99.
        const int n = SegCountFromHex(reply.substr(10 + 5 * (p - 1), 4));
        m_.PatternTable.setText(p, 1, std::to_string(n));
        m_.gXferCounts[static_cast<std::size_t>(p)] = n;
        m_.gXferTotal += n;
    }
}

void LinkEngine::DecodePatternHeader(int pattern, std::string_view reply) {
    if (pattern < 1 || pattern > 30 || reply.size() < replyLengthFor(11)) return;
    // Value k goes to row k + 1, since row 1 holds the segment count that DecodePatternList has
    // set.
    for (int k = 1; k <= 11; ++k) m_.PatternTable.setText(pattern, k + 1, valueText(reply, k));
}

void LinkEngine::DecodeSegmentBlock(int pattern, int segment, std::string_view reply) {
    if (pattern < 1 || pattern > 30 || segment < 1 || segment > kMaxSegments || reply.size() < replyLengthFor(21))
        return;
    for (int k = 1; k <= 21; ++k)
        m_.SegmentTable.setText(pattern, (segment - 1) * kSegmentBlockRows + k, valueText(reply, k));
}

// ---- pattern transfer -----------------------------------------------------------------

void LinkEngine::ptnProgress(int pct) {
    if (ptnHook_) ptnHook_->SetProgress(std::to_string(pct) + "%", pct);
}

void LinkEngine::xferProgress() {
    ++m_.gXferDone;
    ptnProgress(ProgressPercent(m_.gXferDone, m_.gXferTotal));
}

// Counts of patterns outside 1..30 read 0.
static int uploadCount(const mdlZQ540& m, int pattern) {
    return pattern >= 1 && pattern <= 30 ? m.gXferCounts[static_cast<std::size_t>(pattern)] : 0;
}

void LinkEngine::finishPatternUp() {
    // The pattern's values were stored as each reply came. They are written once more here from
    // the engine's own copies, so that the finished pattern holds what was read even if its cells
    // changed during the upload.
    const int p = m_.gXferPattern;
    if (p < 1 || p > 30) return;
    const int n = uploadCount(m_, p);
    m_.PatternTable.setText(p, 1, std::to_string(n));
    for (std::size_t k = 0; k < xferHeader_.size(); ++k)
        m_.PatternTable.setText(p, static_cast<int>(k) + 2, xferHeader_[k]);
    const int rows = n * kSegmentBlockRows;
    for (std::size_t r = 0; r < xferSegments_.size() && static_cast<int>(r) < rows; ++r)
        m_.SegmentTable.setText(p, static_cast<int>(r) + 1, xferSegments_[r]);
    // Empties the rows below the last segment, so that a pattern that used to be longer leaves no
    // old segments behind. With 3 segments, clearing starts at row 3 * kSegmentBlockRows + 1.
    if (rows < m_.SegmentTable.maxRows()) m_.SegmentTable.clearRange(p, rows + 1, p, m_.SegmentTable.maxRows(), true);
    xferHeader_.clear();
    xferSegments_.clear();
}

void LinkEngine::nextPatternUp() {
    // Has to run before the pattern number moves on, because it writes to the column of
    // gXferPattern.
    finishPatternUp();
    ++m_.gXferPattern;
    if (m_.gXferPattern <= 30) {
        m_.gXferSegCount = uploadCount(m_, m_.gXferPattern);
        m_.gXferSegment = 1;
        m_.gRunCode = ReqPtnUpSelHeader;
        return;
    }
    // Pattern 30 was the last one. Pattern and segment go back to 1, and the monitor poll takes
    // over with the next tick.
    m_.gXferPattern = 1;
    m_.gXferSegment = 1;
    ptnProgress(100);
    if (ptnHook_) ptnHook_->SetMessage("Pattern Data receive complete.");
    m_.gRunCode = ReqMonitorPoll;
}

void LinkEngine::nextPatternDn() {
    ++m_.gXferPattern;
    if (m_.gXferPattern <= 30) {
        m_.gRunCode = ReqPtnDnPrepare;
        return;
    }
    m_.gXferPattern = 1;
    ptnProgress(100);
    if (ptnHook_) ptnHook_->SetMessage("Pattern Data send complete.");
    m_.gRunCode = ReqMonitorPoll;
}

// Each good reply moves the transfer on by one step. An upload reads the counts, then selects,
// polls and reads each header and each of its segments. A download prepares, polls, selects,
// writes, commits and polls the header, then selects, writes, commits and polls each segment.
// Retries need nothing here, because a failed step does not reach this method.
void LinkEngine::transferStep(const std::string& reply) {
    const int code = m_.gRunCode;
    switch (code) {
    case ReqPtnUpCounts:
        DecodePatternList(reply);
        m_.gXferPattern = 1;
        m_.gXferSegment = 1;
        m_.gXferSegCount = uploadCount(m_, 1);
        xferHeader_.clear();
        xferSegments_.clear();
        m_.gRunCode = ReqPtnUpSelHeader;
        break;
    case ReqPtnUpSelHeader: m_.gRunCode = ReqPtnUpPollHeader; break;
    case ReqPtnUpPollHeader: m_.gRunCode = ReqPtnUpReadHeader; break;
    case ReqPtnUpReadHeader:
        DecodePatternHeader(m_.gXferPattern, reply);
        xferHeader_.clear();
        xferSegments_.clear();
        for (int k = 1; k <= 11; ++k) xferHeader_.push_back(valueText(reply, k));
        xferProgress();
        // A pattern with no segments goes straight on to the next one. Selecting segment 1 for it
        // would read a block that does not belong to it.
        if (m_.gXferSegCount > 0) {
            m_.gXferSegment = 1;
            m_.gRunCode = ReqPtnUpSelSegment;
        } else {
            nextPatternUp();
        }
        break;
    case ReqPtnUpSelSegment: m_.gRunCode = ReqPtnUpPollSegment; break;
    case ReqPtnUpPollSegment: m_.gRunCode = ReqPtnUpReadSegment; break;
    case ReqPtnUpReadSegment:
        DecodeSegmentBlock(m_.gXferPattern, m_.gXferSegment, reply);
        if (m_.gXferSegment >= 1 && m_.gXferSegment <= kMaxSegments) {
            // Segments lie one behind the other in the copy: segment 1 starts at index 0, segment
            // 2 at kSegmentBlockRows. The copy grows as they arrive.
            const auto base = static_cast<std::size_t>((m_.gXferSegment - 1) * kSegmentBlockRows);
            if (xferSegments_.size() < base + kSegmentBlockRows) xferSegments_.resize(base + kSegmentBlockRows);
            for (int k = 1; k <= kSegmentBlockRows; ++k)
                xferSegments_[base + static_cast<std::size_t>(k - 1)] = valueText(reply, k);
        }
        xferProgress();
        ++m_.gXferSegment;
        if (m_.gXferSegment <= m_.gXferSegCount) {
            m_.gRunCode = ReqPtnUpSelSegment;
        } else {
            m_.gXferSegment = 1;
            nextPatternUp();
        }
        break;
    case ReqPtnDnPrepare: m_.gRunCode = ReqPtnDnPollPrepare; break;
    case ReqPtnDnPollPrepare: m_.gRunCode = ReqPtnDnSelHeader; break;
    case ReqPtnDnSelHeader: m_.gRunCode = ReqPtnDnWriteHeader; break;
    case ReqPtnDnWriteHeader: m_.gRunCode = ReqPtnDnCommitHeader; break;
    case ReqPtnDnCommitHeader: m_.gRunCode = ReqPtnDnPollHeader; break;
    case ReqPtnDnPollHeader:
        // The header counts as one step only now, when the poll after its commit has been
        // answered, not when it was written.
        xferProgress();
        if (SegCountFromCell(m_.PatternTable.text(m_.gXferPattern, 1)) > 0) {
            m_.gXferSegment = 1;
            m_.gRunCode = ReqPtnDnSelSegment;
        } else {
            nextPatternDn();
        }
        break;
    case ReqPtnDnSelSegment: m_.gRunCode = ReqPtnDnWriteSegment; break;
    case ReqPtnDnWriteSegment: m_.gRunCode = ReqPtnDnCommitSegment; break;
    case ReqPtnDnCommitSegment: m_.gRunCode = ReqPtnDnPollSegment; break;
    case ReqPtnDnPollSegment:
        xferProgress();
        ++m_.gXferSegment;
        // The number has already been raised: with a count of 3, the answer for segment 3 makes it
        // 4 and the pattern is done. The count is read from the cell each time, so a change made
        // during the download moves the end.
        if (SegCountFromCell(m_.PatternTable.text(m_.gXferPattern, 1)) >= m_.gXferSegment) {
            m_.gRunCode = ReqPtnDnSelSegment;
        } else {
            m_.gXferSegment = 1;
            nextPatternDn();
        }
        break;
    default: break;
    }
}

}  // namespace zq
