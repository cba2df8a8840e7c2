// A folder on a tmpfs of a few kilobytes while alive: a disk that really
// fills up, so a write fails with "No space left on device". The mount is
// made in a mount namespace of the test process's own (made once, at the
// first use), so nothing outside the process sees it. Mounting needs the
// right to (the superuser); where it is missing, ok() is false and why()
// says so, and the test skips that case.
#pragma once

#include <cerrno>
#include <cstring>
#include <string>

#include <sched.h>
#include <sys/mount.h>

namespace zq::test {

class SmallDisk {
public:
    SmallDisk(const std::string& folder, std::size_t bytes) : folder_(folder) {
        if (!privateMounts(why_)) return;
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
        if (::mount("tmpfs", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
            why_ = "cannot mount a tmpfs here: " + std::string(std::strerror(errno));
            return;
        }
        mounted_ = true;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool ok() const { return mounted_; }
    const std::string& why() const { return why_; }

private:
    // A mount namespace of this process's own whose mounts do not reach the
    // machine's (only the calling thread moves into it: the one the test runs on).
    static bool privateMounts(std::string& why) {
        static const std::string failure = [] {
            if (::unshare(CLONE_NEWNS) != 0)
                return "cannot make a mount namespace here: " + std::string(std::strerror(errno));
            if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                return "cannot make the mounts private: " + std::string(std::strerror(errno));
            return std::string();
        }();
        why = failure;
        return failure.empty();
    }

    std::string folder_;
    std::string why_;
    bool mounted_ = false;
};

}  // namespace zq::test
