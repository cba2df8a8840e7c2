// What the link engine writes into windows. The window side fills these; a
// window that is not wired (null hook) simply misses the update. Creating a
// closed window hidden when it is touched is the window side's business.
#pragma once

#include <string>
#include <vector>

#include "CellTable.h"

namespace zq {

// A request the engine gave up: it failed three times in a row (refused,
// answered with a bad reply, or not answered) and is never sent again.
struct GivenUpRequest {
    enum class Why { Refused, BadReply, NoAnswer };
    int code = 0;        // the request code
    int meter = -1;      // meter index it went to
    int address = 0;     // that meter's address
    Why why = Why::NoAnswer;  // the last failure
    int attempts = 0;    // times it was sent
    // A list write: the registers and values sent.
    std::vector<int> regs;
    std::vector<int> values;
    // The PID change's list 1 (code 101) after its list 2 was taken.
    bool afterPidList2 = false;
    // Pattern transfers: the pattern and segment of the step (segment 0: the
    // pattern's header; pattern 0: the segment counts).
    int pattern = 0;
    int segment = 0;
};

// "refused", "bad reply" or "no answer".
const char* GivenUpWhyText(GivenUpRequest::Why why);

// Parameter window (frmZQ540_Parameter): Fillmeter1, lblMsg, tmrRefresh.
class ParameterWindowHook {
public:
    virtual ~ParameterWindowHook() = default;
    // Fillmeter1.Text = text, then Fillmeter1.Value = value.
    virtual void SetProgress(const std::string& text, int value) = 0;
    virtual void SetMessage(const std::string& text) = 0;  // lblMsg caption
    virtual void EnableRefresh() = 0;                      // tmrRefresh enabled
    // A group read of the meter at `address` begins (group 1, or a later
    // group of a meter whose values the raw cells did not hold); `emptied`:
    // the raw cells held another meter's values and were emptied.
    virtual void GroupReadStarting(int /*address*/, bool /*emptied*/) {}
    // A parameter read or write (codes 21..27, 101, 102) was given up.
    virtual void RequestGivenUp(const GivenUpRequest& /*g*/) {}
};

// Pattern editor (frmZQ540_PTN): Fillmeter1 and lblMsg.
class PatternEditorHook {
public:
    virtual ~PatternEditorHook() = default;
    virtual void SetProgress(const std::string& text, int value) = 0;
    virtual void SetMessage(const std::string& text) = 0;
    // A transfer step (codes 30..36, 200..209) was given up: the transfer
    // has stopped.
    virtual void RequestGivenUp(const GivenUpRequest& /*g*/) {}
};

// Multi Control grid (frmZQ540_Multi) while it is open: its meters' writes.
class MultiControlHook {
public:
    virtual ~MultiControlHook() = default;
    // A write of code 300 or 1100 was given up.
    virtual void RequestGivenUp(const GivenUpRequest& g) = 0;
};

// Main window (frmZQ540_Main): status bar, port captions, online switch,
// selected-meter label, trend reset, lamps, message box.
class MainWindowHook {
public:
    virtual ~MainWindowHook() = default;
    virtual void SetStatusPanel(int /*panel*/, const std::string& /*text*/) {}
    virtual void SetPortMenuCaption(const std::string& /*caption*/) {}    // mSetPortOpen
    virtual void SetPortButtonCaption(const std::string& /*caption*/) {}  // btnMenu(3)
    // Menus, toolbar buttons, picSingle and tmrRefresh follow the mode; going
    // online also resets the live trend.
    virtual void SetOnlineMode(bool /*online*/) {}
    virtual void ShowSelectedAddress(const std::string& /*text*/) {}  // lblMC_No
    virtual void ResetTrend() {}        // live trend sample count 0, chart re-initialised
    virtual void ResetDataLogDue() {}   // data-log due time forgotten
    virtual void LampsChanged(Color /*send*/, Color /*recv*/) {}  // shpSend, shpRecv
    virtual void ShowError(const std::string& /*text*/) {}        // OK-only message box
    // Caption of a main-window label named by its control, e.g. the "Data
    // Save" frame's lblDSave_Enable, lblDSave_Intv, lblDSave_Unit, lblDaySave.
    virtual void SetLabelCaption(const std::string& /*label*/, const std::string& /*caption*/) {}
    // Any request but the scan and the monitor poll was given up.
    virtual void RequestGivenUp(const GivenUpRequest& /*g*/) {}
};

}  // namespace zq
