// Text files on POSIX calls, so that every failure is seen: a whole-file write
// goes to a temporary file in the same folder, is flushed to disk and renamed
// over the target; an append is one write() on an O_APPEND descriptor.
#include "TextFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zq {

namespace {

void setError(std::string* error, const std::string& what, int err) {
    if (error) *error = what + ": " + std::strerror(err);
}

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

}  // namespace

std::optional<std::vector<std::string>> readLines(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string data;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        data.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);

    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < data.size()) {
        std::size_t end = data.find('\n', start);
        const bool last = end == std::string::npos;
        if (last) end = data.size();
        std::size_t stop = end;
        if (!last && stop > start && data[stop - 1] == '\r') --stop;  // CR LF
        lines.emplace_back(data, start, stop - start);
        start = last ? data.size() : end + 1;
    }
    return lines;
}

bool writeLinesAtomic(const std::string& path, const std::vector<std::string>& lines,
                      std::string* error) {
    std::string content;
    for (const auto& line : lines) {
        content += line;
        content += "\r\n";
    }

    struct stat old {};
    const bool hadOld = ::stat(path.c_str(), &old) == 0;
    if (hadOld && S_ISDIR(old.st_mode)) {
        setError(error, "cannot write " + path, EISDIR);
        return false;
    }
    // The rename would replace a file that we may not write (or that is
    // marked read-only for everyone, which the superuser honours too): a
    // write-protected settings file stays as it is.
    if (hadOld && ((old.st_mode & 0222) == 0 || ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)) {
        setError(error, "cannot write " + path, EACCES);
        return false;
    }

    // A temporary name of our own beside the target; O_EXCL never reuses a file.
    static std::atomic<unsigned> counter{0};
    const std::string folder = folderOf(path);
    std::string tmp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tmp = folder + "/." + nameOf(path) + ".tmp" + std::to_string(::getpid()) + "_" +
              std::to_string(counter.fetch_add(1));
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        setError(error, "cannot create a temporary file in " + folder, errno);
        return false;
    }

    auto fail = [&](const std::string& what, int err) {
        if (fd >= 0) ::close(fd);
        ::unlink(tmp.c_str());
        setError(error, what, err);
        return false;
    };

    // The new file keeps the old one's permissions.
    if (hadOld) (void)::fchmod(fd, old.st_mode & 07777);
    if (!writeAll(fd, content.data(), content.size())) return fail("cannot write " + tmp, errno);
    if (::fsync(fd) != 0) return fail("cannot flush " + tmp, errno);
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0) return fail("cannot close " + tmp, errno);
    if (::rename(tmp.c_str(), path.c_str()) != 0) return fail("cannot replace " + path, errno);

    // Make the rename itself durable; a failure here leaves a complete file.
    const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        (void)::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

bool appendLine(const std::string& path, std::string_view line, std::string* error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        setError(error, "cannot open " + path, errno);
        return false;
    }
    std::string record(line);
    record += "\r\n";

    ssize_t n;
    do {
        n = ::write(fd, record.data(), record.size());
    } while (n < 0 && errno == EINTR);
    const int err = n < 0 ? errno : 0;

    if (n == static_cast<ssize_t>(record.size())) {
        if (::close(fd) != 0) {
            setError(error, "cannot close " + path, errno);
            return false;
        }
        return true;
    }
    if (n > 0) {
        // Part of the line reached the file: cut it off again so the next
        // append starts on a clean line. With O_APPEND the part sits at the
        // end, so the old size is the size now less what was written.
        struct stat st {};
        if (::fstat(fd, &st) == 0 && st.st_size >= n) (void)::ftruncate(fd, st.st_size - n);
        setError(error, "short write to " + path, err ? err : ENOSPC);
    } else {
        setError(error, "cannot write " + path, err);
    }
    ::close(fd);
    return false;
}

}  // namespace zq
