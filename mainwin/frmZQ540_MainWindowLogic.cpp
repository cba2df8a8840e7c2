/*
 * Holds the main window's menu, toolbar and lock look as constant tables and answers lookups on
 * them. The tables refer to each other by position: a toolbar button names the menu item it runs,
 * and a toolbar group lists button numbers, so the order of rows is data. Nothing here changes at
 * run time, and the table functions return references that stay valid for the whole program.
 */
#include "frmZQ540_MainWindowLogic.h"

namespace zq {

namespace {

using M = MainMenu;
using Mode = MenuMode;

// A row's place must equal its MainMenu value, because MainMenuSpecOf indexes by it. A new item
// needs its enumerator, its row at the same place and a higher kMainMenuCount. With the count
// raised but no row added, the last row is zero-filled, its item reads as mSet and the
// static_assert below stops the build.
constexpr std::array<MainMenuSpec, kMainMenuCount> kMenu = {{
    {M::mSet, "mSet", "&Configuration", true, false, Mode::Always, false},
    {M::mSetMeter, "mSetMeter", "Usable &Meter Setup", false, true, Mode::OfflineOnly, false},
    {M::mSetDSave, "mSetDSave", "&Data Save Setup", false, true, Mode::Always, false},
    {M::mSetLock, "mSetLock", "&Lock ON", false, false, Mode::Always, true},
    {M::mSetPass, "mSetPass", "Password &Change", false, false, Mode::Always, false},
    {M::mSetPort, "mSetPort", "Port &Setup", false, true, Mode::OfflineOnly, true},
    {M::mSetPortOpen, "mSetPortOpen", "&Port Open", false, true, Mode::Always, false},
    {M::mSetExit, "mSetExit", "&Quit", false, true, Mode::Always, true},
    {M::mOnline, "mOnline", "&Online", true, false, Mode::Always, false},
    {M::mOnlineMulti, "mOnlineMulti", "Multi &Control", false, true, Mode::OnlineOnly, false},
    {M::mOnlineMulti2, "mOnlineMulti2", "Multi Monitoring", false, true, Mode::OnlineOnly, false},
    {M::mOnlineParameter, "mOnlineParameter", "&Parameter Setup", false, true, Mode::OnlineOnly, true},
    {M::mPrg, "mPrg", "&Program", true, false, Mode::Always, false},
    {M::mPrgMakeP, "mPrgMakeP", "Edit &Pattern", false, true, Mode::Always, false},
    {M::mPrgManageP, "mPrgManageP", "Pattern &Management", false, false, Mode::Always, false},
    {M::mHelp, "mHelp", "&Helper", true, false, Mode::Always, false},
    {M::mHelpAbout, "mHelpAbout", "&About", false, false, Mode::Always, false},
    {M::mHelpHelp, "mHelpHelp", "&Help", false, true, Mode::Always, false},
    {M::mHelpManual, "mHelpManual", "ZQ540 &Manual", false, false, Mode::Always, true},
    {M::mHelpPlotta, "mHelpPlotta", "&Graph Viewer", false, true, Mode::Always, true},
    {M::mHelpCommDataView, "mHelpCommDataView", "Communication Data &View", false, false, Mode::Always, true},
}};

// The row number is the button number that kGroups uses, so a row inserted in the middle shifts
// the later ones. Hidden button 7 still takes its number.
constexpr std::array<ToolbarSpec, kToolbarButtons> kToolbar = {{
    {"Usable Meter", M::mSetMeter, false},
    {"Data Save", M::mSetDSave, false},
    {"Port Setup", M::mSetPort, false},
    {"Port Open", M::mSetPortOpen, false},
    {"Multi Control", M::mOnlineMulti, false},
    {"Parameter Setup", M::mOnlineParameter, false},
    {"Edit Pattern", M::mPrgMakeP, false},
    {"패턴 관리", M::mPrgManageP, true},
    {"About", M::mHelpAbout, false},
    {"Help", M::mHelpHelp, false},
    {"ZQ540 Manual", M::mHelpManual, false},
    {"Graph Viewer", M::mHelpPlotta, false},
    {"Multi Monitoring", M::mOnlineMulti2, false},
    {"Comm. Data View", M::mHelpCommDataView, false},
}};

// Numbers are rows of kToolbar in display order, which may differ from numeric order: 4, 12, 5
// gives Multi Control, Multi Monitoring, Parameter Setup. "Helper" fills all five places and has
// no -1, so a loop must also stop at the array's end.
constexpr std::array<ToolbarGroup, 4> kGroups = {{
    {"Configuration", {0, 1, 2, 3, -1}},
    {"Online", {4, 12, 5, -1, -1}},
    {"Program", {6, 7, -1, -1, -1}},
    {"Helper", {8, 9, 10, 11, 13}},
}};

// Evaluated at compile time only: mOnline, for example, has the value 8 and must stand in row 8.
constexpr bool menuInEnumOrder() {
    for (std::size_t k = 0; k < kMenu.size(); ++k)
        if (static_cast<std::size_t>(kMenu[k].item) != k) return false;
    return true;
}
static_assert(menuInEnumOrder(), "the menu table is indexed by MainMenu");

}  // namespace

const std::array<MainMenuSpec, kMainMenuCount>& MainMenuTable() { return kMenu; }

// There is no range check, so the item must be a real enumerator.
const MainMenuSpec& MainMenuSpecOf(MainMenu item) { return kMenu[static_cast<std::size_t>(item)]; }

// Looks at the online mode alone; the access lock is a separate matter, kept in lockRefused. Port
// Setup, for instance, gives true offline and false online.
bool MenuEnabledIn(MainMenu item, bool online) {
    switch (MainMenuSpecOf(item).mode) {
    case MenuMode::OfflineOnly:
        return !online;
    case MenuMode::OnlineOnly:
        return online;
    case MenuMode::Always:
        break;
    }
    return true;
}

const std::array<ToolbarSpec, kToolbarButtons>& ToolbarTable() { return kToolbar; }

const std::array<ToolbarGroup, 4>& ToolbarGroups() { return kGroups; }

// The captions name the state a switch would lead to, not the present one: while locked they read
// "Lock OFF". The unlocked caption equals the mSetLock row's.
LockLook LockLookFor(bool locked) {
    if (locked) return {"&Lock OFF", "Lock OFF", kLockRedBgr};
    return {"&Lock ON", "Lock ON", kLockGreenBgr};
}

}  // namespace zq
