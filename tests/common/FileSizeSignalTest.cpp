// The programs' start-up call that makes the file size limit a write error,
// tried in child processes that write past a limit: without the call the
// system ends the writer; with it the write fails with "File too large" and
// the process lives on; a program started after the call gets the usual
// default back.
#include "FileSizeSignal.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr rlim_t kLimit = 1024;

struct SignalCase {
    const char* name;
    bool setUp;        // the child calls ReportFileSizeLimitAsError()
    bool startsOther;  // then it starts a shell that writes past a limit
    bool ended;        // the writer is ended by SIGXFSZ
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class FileSizeSignalTest : public testing::TestWithParam<SignalCase> {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/zq_fsize_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string dir_;
};

// The child's exit codes when it was not ended by a signal.
enum ChildExit { kFailedTooLarge = 0, kOtherOutcome = 1, kNoSetup = 2, kNoStart = 3 };

TEST_P(FileSizeSignalTest, WritePastTheLimit) {
    const SignalCase& c = GetParam();
    const std::string file = dir_ + "/out.bin";
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_DFL);  // whatever the test runner left
        if (c.setUp && !zq::ReportFileSizeLimitAsError()) ::_exit(kNoSetup);
        if (c.startsOther) {
            ::execl("/bin/sh", "sh", "-c", "ulimit -f 1 && exec head -c 8192 /dev/zero >\"$0\"", file.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(kNoStart);
        }
        rlimit lim{};
        ::getrlimit(RLIMIT_FSIZE, &lim);
        lim.rlim_cur = kLimit;
        ::setrlimit(RLIMIT_FSIZE, &lim);
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        char block[4096] = {};
        const ssize_t first = ::write(fd, block, sizeof block);   // stops at the limit
        const ssize_t second = ::write(fd, block, sizeof block);  // past it
        const int err = errno;
        ::_exit(first == ssize_t(kLimit) && second < 0 && err == EFBIG ? kFailedTooLarge : kOtherOutcome);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    if (c.ended) {
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit code " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    } else {
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), kFailedTooLarge) << "1: the write did not fail as too large, 2: no setup";
        EXPECT_EQ(fs::file_size(file), kLimit);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileSizeSignalTest,
    testing::Values(SignalCase{"WithoutTheSetupTheSystemEndsTheWriter", false, false, true},
                    SignalCase{"WithTheSetupTheWriteFailsTooLarge", true, false, false},
                    SignalCase{"AProgramStartedAfterTheSetupHasTheDefault", true, true, true}),
    [](const testing::TestParamInfo<SignalCase>& i) { return std::string(i.param.name); });

}  // namespace
