/*
 * Starts from the built-in defaults and overwrites them line by line, so a setting given twice
 * keeps its last accepted value.
 */
#include "AppSettings.h"

#include "PasswordStore.h"
#include "TextFile.h"

namespace zq {

AppSettings LoadAppSettings(const std::string& path) {
    AppSettings s;
    const auto lines = readLines(path);
    if (!lines) return s;
    for (const std::string& line : *lines) {
        // The first TAB splits the line, so a value may hold further TABs; spaces around the name
        // are not trimmed and prevent a match.
        const auto tab = line.find('\t');
        if (tab == std::string::npos) continue;
        const std::string name = line.substr(0, tab);
        const std::string value = line.substr(tab + 1);
        if (name == "InitialPassword") {
            // Taken unchecked: an empty value after the TAB replaces the default too.
            s.initialPassword = value;
        } else if (name == "MasterPassword") {
            if (PasswordStore::isDigestLine(value)) s.masterPassword = value;
        } else if (name == "HomePage") {
            s.homePage = value;
        }
    }
    return s;
}

}  // namespace zq
