// The two folders the programs work with.
//
// The install folder is the executable's own folder: what the install puts
// beside the programs (the pattern-state pictures, the viewer, the Fillgauge
// library) is found there, whatever ZQ540_HOME says.
//
// The program folder holds what the user and the programs write or add:
// settings (CFG/), pattern files, the default places of data logs, the help
// files and the manual. It is the install folder, or the folder named by
// ZQ540_HOME when that is set (tests, read-only installs).
#pragma once

#include <string>
#include <string_view>

namespace zq {

// The executable's folder.
std::string installFolder();
// installFolder() + "/" + relative ('\' in `relative` becomes '/')
std::string installPath(std::string_view relative);

std::string programFolder();
// programFolder() + "/CFG"
std::string cfgFolder();
// programFolder() + "/CFG/" + name
std::string cfgPath(std::string_view name);
// programFolder() + "/" + relative ('\' in `relative` becomes '/')
std::string programPath(std::string_view relative);
// Creates `path` and its parents when missing; true when it exists afterwards.
bool ensureFolder(const std::string& path);

}  // namespace zq
