// The program folder: the executable's folder, or ZQ540_HOME when it is set.
#pragma once

#include <string>
#include <string_view>

namespace zq {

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
