// A temporary program folder (ZQ540_HOME) and home folder (HOME) per test,
// file helpers, and a main-window hook that records what it is told.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "LinkHooks.h"
#include "mdlZQ540.h"

namespace zqtest {

namespace fs = std::filesystem;

// Gives settings tests a private folder tree and a hook that records calls. SetUp makes the tree
// under /tmp, points ZQ540_HOME and HOME into it and only then builds the module, while the file
// helpers read and write raw bytes there. The hook keeps the last text per panel and label. The
// fixture does not attach it to the module, so a test that needs it must do so.
struct RecordingHook : zq::MainWindowHook {
    std::map<int, std::string> panels;
    std::map<std::string, std::string> labels;
    std::vector<bool> onlineCalls;
    // Counts panel and label calls together, even those that repeat a text and so leave the maps
    // unchanged.
    int writes = 0;
    void SetStatusPanel(int panel, const std::string& text) override {
        panels[panel] = text;
        ++writes;
    }
    void SetLabelCaption(const std::string& label, const std::string& caption) override {
        labels[label] = caption;
        ++writes;
    }
    void SetOnlineMode(bool online) override { onlineCalls.push_back(online); }
};

class SettingsTest : public testing::Test {
public:
    static std::string crlf(const std::vector<std::string>& lines) {
        std::string s;
        for (const auto& l : lines) s += l + "\r\n";
        return s;
    }
    // 99 lines "X<TAB>" with the given lines replaced.
    static std::vector<std::string> meterLines(const std::map<int, std::string>& set) {
        std::vector<std::string> v(99, "X\t");
        // Keys are line numbers from 1 to 99, so key 3 replaces v[2].
        for (const auto& [n, line] : set) v[n - 1] = line;
        return v;
    }

protected:
    void SetUp() override {
        char tmpl[] = "/tmp/zq_settings_XXXXXX";
        // mkdtemp fills in the X's in place, so the buffer has to be a writable array.
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        home_ = root_ / "prog";
        user_ = root_ / "user";
        fs::create_directories(home_ / "CFG");
        fs::create_directories(user_);
        // Copied before HOME is replaced, since setenv may invalidate the pointer from getenv.
        if (const char* h = std::getenv("HOME")) oldHome_ = h;
        ::setenv("ZQ540_HOME", home_.c_str(), 1);
        ::setenv("HOME", user_.c_str(), 1);
        m_ = std::make_unique<zq::mdlZQ540>();  // after HOME: its default data folder
    }
    void TearDown() override {
        // The module goes first, while its folders and environment still exist.
        m_.reset();
        ::unsetenv("ZQ540_HOME");
        if (!oldHome_.empty()) ::setenv("HOME", oldHome_.c_str(), 1);
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    fs::path cfg(const std::string& name) const { return home_ / "CFG" / name; }
    void writeFile(const fs::path& p, const std::string& bytes) {
        // The temporary stream closes at the end of the statement, so a following read sees all
        // bytes.
        std::ofstream(p, std::ios::binary) << bytes;
    }
    void writeCfg(const std::string& name, const std::string& bytes) { writeFile(cfg(name), bytes); }
    std::string readFile(const fs::path& p) const {
        std::ifstream in(p, std::ios::binary);
        // A missing file gives an empty string, just like an empty file.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string readCfg(const std::string& name) const { return readFile(cfg(name)); }
    zq::mdlZQ540& m() { return *m_; }

    fs::path root_, home_, user_;
    std::string oldHome_;
    std::unique_ptr<zq::mdlZQ540> m_;
    RecordingHook hook_;
};

}  // namespace zqtest
