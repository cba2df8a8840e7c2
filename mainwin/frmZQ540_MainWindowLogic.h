// The main window's frame as data: the menu items with their captions, which
// of them the access lock refuses and which follow the online mode; the
// toolbar buttons and the menu item each one runs; the lock's captions and
// colours; the files the Helper menu opens. The window builds itself from
// these tables and its handlers ask them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace zq {

// Menu items of the main window, in menu order (titles included).
enum class MainMenu {
    mSet,
    mSetMeter,
    mSetDSave,
    mSetLock,
    mSetPass,
    mSetPort,
    mSetPortOpen,
    mSetExit,
    mOnline,
    mOnlineMulti,
    mOnlineMulti2,
    mOnlineParameter,
    mPrg,
    mPrgMakeP,
    mPrgManageP,
    mHelp,
    mHelpAbout,
    mHelpHelp,
    mHelpManual,
    mHelpPlotta,
    mHelpCommDataView,
};
constexpr int kMainMenuCount = 21;

// When an item is enabled: always, or only in one of the two modes.
enum class MenuMode { Always, OfflineOnly, OnlineOnly };

struct MainMenuSpec {
    MainMenu item;
    const char* name;     // the item's name ("mSetMeter")
    const char* caption;  // with its "&" accelerator
    bool title;           // a menu title rather than an item
    bool lockRefused;     // its handler does nothing while gLocked
    MenuMode mode;
    bool separatorBefore;  // a separator line above it in its menu
};

const std::array<MainMenuSpec, kMainMenuCount>& MainMenuTable();
const MainMenuSpec& MainMenuSpecOf(MainMenu item);
// Enabled state of an item in a mode.
bool MenuEnabledIn(MainMenu item, bool online);

// Toolbar: fourteen buttons btnMenu(0..13), each running a menu item's handler.
constexpr int kToolbarButtons = 14;
struct ToolbarSpec {
    const char* caption;
    MainMenu runs;
    bool hidden;
};
const std::array<ToolbarSpec, kToolbarButtons>& ToolbarTable();

// The group titles of the toolbar, top to bottom, and their buttons in order.
struct ToolbarGroup {
    const char* title;
    std::array<int, 5> buttons;  // -1 ends a shorter group
};
const std::array<ToolbarGroup, 4>& ToolbarGroups();

// The lock's look in each state: menu caption, button caption, button colour
// (0x00BBGGRR).
struct LockLook {
    std::string menuCaption;
    std::string buttonCaption;
    std::uint32_t buttonColor;
};
LockLook LockLookFor(bool locked);
constexpr std::uint32_t kLockRedBgr = 0x8080FF;    // RGB 255,128,128
constexpr std::uint32_t kLockGreenBgr = 0xC0FFC0;  // RGB 192,255,192

// Files of the Helper menu: the viewer in the install folder (beside the
// program), the help file and the manual relative to the program folder.
inline constexpr const char* kViewerProgram = "ZQ540_Plotta";
inline constexpr const char* kHelpFile = "Help/ZQ540KX.chm";
inline constexpr const char* kManualFile = "ZQ540.pdf";
// The show command the Helper menu passes (the system's default show state).
constexpr int kShowDefault = 10;

inline constexpr const char* kMainCaption = "ZQ540 KX2.1.4";
inline constexpr const char* kQuitQuestion = "Quit?";

}  // namespace zq
