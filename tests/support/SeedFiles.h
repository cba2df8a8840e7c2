// The files of a fuzz target's seed folder, for the in-test drivers that run
// the fuzz function over them: (file name, bytes), ordered by name.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace zqtest {

inline std::vector<std::pair<std::string, std::string>> ReadSeedFiles(const std::filesystem::path& folder) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        std::ifstream f(e.path(), std::ios::binary);
        out.emplace_back(e.path().filename().string(), std::string(std::istreambuf_iterator<char>(f), {}));
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace zqtest
