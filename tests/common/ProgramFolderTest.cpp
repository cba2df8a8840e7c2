/*
 * Checks how the program finds its folders and turns names into paths below them. ZQ540_HOME moves
 * the program and CFG folders, while the install folder stays with the executable, which the tests
 * look up through /proc/self/exe. The variable belongs to the whole process, so each test that
 * depends on it holds a guard object for as long as the value is needed.
 */
#include "ProgramFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Sets or clears ZQ540_HOME for one test and puts the old value back.
class HomeVar {
public:
    explicit HomeVar(const char* value) {
        // The old value is copied before the variable changes, because setenv and unsetenv may
        // invalidate the pointer getenv returned.
        if (const char* v = std::getenv("ZQ540_HOME")) old_ = v;
        if (value) ::setenv("ZQ540_HOME", value, 1);
        else ::unsetenv("ZQ540_HOME");
    }
    ~HomeVar() {
        if (old_) ::setenv("ZQ540_HOME", old_->c_str(), 1);
        else ::unsetenv("ZQ540_HOME");
    }

private:
    // Empty when the variable was not set at all, which is not the same as set to an empty text;
    // the destructor unsets it in the first case only.
    std::optional<std::string> old_;
};

TEST(ProgramFolder, HomeVariableNamesTheFolder) {
    HomeVar home("/opt/zq540/");
    EXPECT_EQ(zq::programFolder(), "/opt/zq540");
    EXPECT_EQ(zq::cfgFolder(), "/opt/zq540/CFG");
    EXPECT_EQ(zq::cfgPath("Comm.CFG"), "/opt/zq540/CFG/Comm.CFG");
    EXPECT_EQ(zq::programPath("Help\\ZQ540KX.chm"), "/opt/zq540/Help/ZQ540KX.chm");
    EXPECT_EQ(zq::programPath("\\ZQ540.pdf"), "/opt/zq540/ZQ540.pdf");
}

TEST(ProgramFolder, WithoutHomeItIsTheExecutablesFolder) {
    HomeVar home(nullptr);
    const auto exe = fs::read_symlink("/proc/self/exe");
    EXPECT_EQ(zq::programFolder(), exe.parent_path().string());
    // An empty value counts like a missing one. This guard is destroyed before the outer one, so
    // the two put their old values back in the right order.
    HomeVar empty("");
    EXPECT_EQ(zq::programFolder(), exe.parent_path().string());
}

TEST(ProgramFolder, InstallFolderIsTheExecutablesWhateverTheHomeVariable) {
    const std::string exeDir = fs::read_symlink("/proc/self/exe").parent_path().string();
    for (const char* value : {static_cast<const char*>(nullptr), "", "/opt/zq540-home"}) {
        HomeVar home(value);
        EXPECT_EQ(zq::installFolder(), exeDir);
        EXPECT_EQ(zq::installPath("UpDown0.BMP"), exeDir + "/UpDown0.BMP");
        EXPECT_EQ(zq::installPath("\\ZQ540_Plotta"), exeDir + "/ZQ540_Plotta");
    }
    HomeVar home("/opt/zq540-home");
    EXPECT_EQ(zq::programPath("ZQ540_Plotta"), "/opt/zq540-home/ZQ540_Plotta");
}

TEST(ProgramFolder, EnsureFolderCreatesParents) {
    char tmpl[] = "/tmp/zq_folder_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const std::string base = tmpl;
    EXPECT_TRUE(zq::ensureFolder(base + "/a/b/CFG"));
    EXPECT_TRUE(fs::is_directory(base + "/a/b/CFG"));
    EXPECT_TRUE(zq::ensureFolder(base + "/a/b/CFG"));  // already there
    { std::FILE* f = std::fopen((base + "/file").c_str(), "w"); ASSERT_NE(f, nullptr); std::fclose(f); }
    // A plain file in the way is a failure, both as the folder itself and as one of its parents.
    EXPECT_FALSE(zq::ensureFolder(base + "/file"));
    EXPECT_FALSE(zq::ensureFolder(base + "/file/sub"));
    fs::remove_all(base);
}

}  // namespace
