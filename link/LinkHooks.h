// What the link engine writes into windows. The window side fills these; a
// window that is not wired (null hook) simply misses the update. Creating a
// closed window hidden when it is touched is the window side's business.
#pragma once

#include <string>

#include "CellTable.h"

namespace zq {

// Parameter window (frmZQ540_Parameter): Fillmeter1, lblMsg, tmrRefresh.
class ParameterWindowHook {
public:
    virtual ~ParameterWindowHook() = default;
    // Fillmeter1.Text = text, then Fillmeter1.Value = value.
    virtual void SetProgress(const std::string& text, int value) = 0;
    virtual void SetMessage(const std::string& text) = 0;  // lblMsg caption
    virtual void EnableRefresh() = 0;                      // tmrRefresh enabled
};

// Pattern editor (frmZQ540_PTN): Fillmeter1 and lblMsg.
class PatternEditorHook {
public:
    virtual ~PatternEditorHook() = default;
    virtual void SetProgress(const std::string& text, int value) = 0;
    virtual void SetMessage(const std::string& text) = 0;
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
};

}  // namespace zq
