// Settings of the main program that are not kept in a file of their own: the
// access lock's initial and master passwords and the maker's web address of
// the About box. The program holds one AppSettings and hands it to the windows
// that need it; tests build their own.
#pragma once

#include <string>

namespace zq {

struct AppSettings {
    // The password while CFG/ZQ540.PAS is missing or holds no line.
    std::string initialPassword = "KD4WX";
    // Accepted by the lock dialogs in place of the stored password; shown
    // nowhere.
    std::string masterPassword = "QB_MOLT";
    // The address behind the About box's link label.
    std::string homePage = "www.example.com";
};

}  // namespace zq
