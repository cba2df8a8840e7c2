// The program folder, the install folder and the paths below them.
#include "ProgramFolder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace zq {

namespace {

// The size test keeps the root whole: "/" stays "/", while "/opt/zq//" becomes "/opt/zq".
std::string withoutTrailingSlashes(std::string p) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

// folder + "/" + relative, with '\' in `relative` as '/' and no leading '/'.
std::string below(const std::string& folder, std::string_view relative) {
    std::string rel(relative);
    for (char& c : rel) {
        if (c == '\\') c = '/';
    }
    std::size_t start = rel.find_first_not_of('/');
    // An empty text or one of slashes alone has no first other character, so the result is then
    // the folder with a closing "/".
    rel = start == std::string::npos ? std::string() : rel.substr(start);
    // The root already ends in its slash; joining it the usual way would give "//name".
    if (folder == "/") return "/" + rel;
    return folder + "/" + rel;
}

}  // namespace

std::string installFolder() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // When the link cannot be read, paths become relative to the current directory.
    if (ec) return ".";
    return withoutTrailingSlashes(exe.parent_path().string());
}

std::string installPath(std::string_view relative) { return below(installFolder(), relative); }

std::string programFolder() {
    // A variable that is set but empty counts as not set.
    if (const char* home = std::getenv("ZQ540_HOME"); home && *home) {
        return withoutTrailingSlashes(home);
    }
    return installFolder();
}

std::string cfgFolder() { return programFolder() + "/CFG"; }

std::string cfgPath(std::string_view name) {
    std::string rel = "CFG/";
    rel += name;
    return programPath(rel);
}

std::string programPath(std::string_view relative) { return below(programFolder(), relative); }

bool ensureFolder(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    // The folder itself decides, not the error of the call before: one that already existed is a
    // success, a plain file of that name is not.
    return std::filesystem::is_directory(path, ec);
}

}  // namespace zq
