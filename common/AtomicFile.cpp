// Whole-file writes on POSIX calls, so that every failure is seen.
#include "AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zq {

namespace {

constexpr std::size_t kBufferSize = 1 << 20;

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void setError(std::string* error, const std::string& what, int err) {
    if (error) *error = what + ": " + std::strerror(err);
}

// The name of the file that `path` leads to through its symbolic links
// (which need not exist yet); a relative link is read from its own folder.
// Only the last part of a name matters: the rename replaces that entry.
bool followLinks(const std::string& path, std::string& file, int& err) {
    std::string p = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            file = p;
            return true;
        }
        std::string to(std::size_t(st.st_size) + 1, '\0');
        for (;;) {
            const ssize_t n = ::readlink(p.c_str(), to.data(), to.size());
            if (n < 0) {
                err = errno;
                return false;
            }
            if (std::size_t(n) < to.size()) {
                to.resize(std::size_t(n));
                break;
            }
            to.resize(to.size() * 2);  // the link changed meanwhile
        }
        if (to.empty()) {
            err = ENOENT;
            return false;
        }
        p = to.front() == '/' ? to : folderOf(p) + "/" + to;
    }
    err = ELOOP;
    return false;
}

}  // namespace

AtomicFile::AtomicFile(std::string target) : target_(std::move(target)) {}

AtomicFile::~AtomicFile() { abandon(); }

bool AtomicFile::open(std::string* error) {
    abandon();
    int linkErr = 0;
    if (!followLinks(target_, real_, linkErr)) {
        real_.clear();
        setError(error, "cannot follow the link " + target_, linkErr);
        return false;
    }
    struct stat old {};
    const bool hadOld = ::stat(real_.c_str(), &old) == 0;
    if (hadOld && S_ISDIR(old.st_mode)) {
        setError(error, "cannot write " + target_, EISDIR);
        return false;
    }
    // The rename would replace a file that we may not write (or that is
    // marked read-only for everyone, which the superuser honours too): a
    // write-protected file stays as it is.
    if (hadOld && ((old.st_mode & 0222) == 0 ||
                   ::faccessat(AT_FDCWD, real_.c_str(), W_OK, AT_EACCESS) != 0)) {
        setError(error, "cannot write " + target_, EACCES);
        return false;
    }

    // A temporary name of our own beside the file; O_EXCL never reuses a file.
    static std::atomic<unsigned> counter{0};
    const std::string folder = folderOf(real_);
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        tmp_ = folder + "/." + nameOf(real_) + ".tmp" + std::to_string(::getpid()) + "_" +
               std::to_string(counter.fetch_add(1));
        fd_ = ::open(tmp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) {
        const int err = errno;
        tmp_.clear();
        setError(error, "cannot create a temporary file in " + folder, err);
        return false;
    }
    open_ = true;
    // The new file keeps the old one's permissions.
    if (hadOld) (void)::fchmod(fd_, old.st_mode & 07777);
    buffer_.clear();
    buffer_.reserve(kBufferSize);
    return true;
}

bool AtomicFile::fail(const std::string& what, int err, std::string* error) {
    abandon();
    setError(error, what, err);
    return false;
}

bool AtomicFile::flushBuffer(std::string* error) {
    if (buffer_.empty()) return true;
    if (fd_ < 0) return fail("cannot write " + target_, EBADF, error);
    if (!writeAll(fd_, buffer_.data(), buffer_.size())) return fail("cannot write " + target_, errno, error);
    buffer_.clear();
    return true;
}

bool AtomicFile::write(std::string_view bytes, std::string* error) {
    if (!open_ || fd_ < 0) {
        setError(error, "cannot write " + target_, EBADF);
        return false;
    }
    if (buffer_.size() + bytes.size() > kBufferSize && !flushBuffer(error)) return false;
    if (bytes.size() >= kBufferSize) {
        if (!writeAll(fd_, bytes.data(), bytes.size())) return fail("cannot write " + target_, errno, error);
        return true;
    }
    buffer_.append(bytes);
    return true;
}

bool AtomicFile::handOver(std::string* error) {
    if (!open_) {
        setError(error, "cannot write " + target_, EBADF);
        return false;
    }
    if (!flushBuffer(error)) return false;
    if (fd_ >= 0) {
        const int closed = ::close(fd_);
        fd_ = -1;
        if (closed != 0) return fail("cannot close " + tmp_, errno, error);
    }
    return true;
}

bool AtomicFile::commit(std::string* error) {
    if (!open_) {
        setError(error, "cannot write " + target_, EBADF);
        return false;
    }
    if (!flushBuffer(error)) return false;
    if (fd_ < 0) {
        // Another writer filled the file: open it again to flush it.
        fd_ = ::open(tmp_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) return fail("cannot open " + tmp_, errno, error);
    }
    if (::fsync(fd_) != 0) return fail("cannot flush " + tmp_, errno, error);
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0) return fail("cannot close " + tmp_, errno, error);
    if (::rename(tmp_.c_str(), real_.c_str()) != 0) return fail("cannot replace " + target_, errno, error);
    open_ = false;
    tmp_.clear();

    // Make the rename itself durable; a failure here leaves a complete file.
    const int dfd = ::open(folderOf(real_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        (void)::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

void AtomicFile::abandon() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (open_) {
        ::unlink(tmp_.c_str());
        open_ = false;
    }
    tmp_.clear();
    buffer_.clear();
}

}  // namespace zq
