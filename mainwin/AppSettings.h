// Settings of the main program that are not kept in a file of their own: the
// access lock's initial and master passwords and the maker's web address of
// the About box. The program reads them from CFG/AppSettings.CFG when that
// file is there (see LoadAppSettings) and hands one AppSettings to the windows
// that need it; tests build their own.
#pragma once

#include <string>

namespace zq {

inline constexpr const char* kAppSettingsFileName = "AppSettings.CFG";

struct AppSettings {
    // The password while CFG/ZQ540.PAS is missing or holds no line (the check
    // dialog shows it as its hint).
    std::string initialPassword = "KD4WX";
    // Accepted by the lock dialogs in place of the stored password; shown
    // nowhere. Either a salted argon2id digest (as in CFG/ZQ540.PAS) or the
    // password itself; the default is kept as a digest so that the program
    // does not carry it in plain text.
    std::string masterPassword =
        "$argon2id$v=19$m=65536,t=2,p=1$wD5Tg9h5KTtOGooQhkrcDQ$ZeFHcovdKss4XMmE8PXYG4DbThZ1lAuxZtYyIWS2Cug";
    // The address behind the About box's link label.
    std::string homePage = "www.example.com";
};

// Reads the settings file: one setting a line, its name, a TAB and its value
// ("InitialPassword", "MasterPassword", "HomePage"); unknown names, lines
// without a TAB and a missing file leave the defaults. A master password is
// taken only as a digest, so the file never holds it in plain text.
AppSettings LoadAppSettings(const std::string& path);

}  // namespace zq
