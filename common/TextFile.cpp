// Text files on POSIX calls, so that every failure is seen: a whole-file write
// goes through an AtomicFile (temporary file, flush, rename); an append is one
// write() on an O_APPEND descriptor.
#include "TextFile.h"

#include "AtomicFile.h"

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
    AtomicFile file(path);
    return file.open(error) && file.write(content, error) && file.commit(error);
}

bool appendLine(const std::string& path, std::string_view line, std::string* error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        setError(error, "cannot open " + path, errno);
        return false;
    }
    // A file marked read-only stays as it is, also for the superuser, whom
    // the mode alone would not stop.
    struct stat mode {};
    if (::fstat(fd, &mode) == 0 && S_ISREG(mode.st_mode) && (mode.st_mode & 0222) == 0) {
        ::close(fd);
        setError(error, "cannot open " + path, EACCES);
        return false;
    }
    std::string record(line);
    record += "\r\n";

    // One write of the whole line. Should it stop part-way (a full disk, the
    // file size limit), the rest is written too: its failure tells why.
    std::size_t done = 0;
    int err = 0;
    while (done < record.size()) {
        const ssize_t n = ::write(fd, record.data() + done, record.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            err = n < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<std::size_t>(n);
    }

    if (done == record.size()) {
        if (::close(fd) != 0) {
            setError(error, "cannot close " + path, errno);
            return false;
        }
        return true;
    }
    if (done > 0) {
        // Part of the line reached the file: cut it off again so the next
        // append starts on a clean line. With O_APPEND the part sits at the
        // end, so the old size is the size now less what was written.
        struct stat st {};
        if (::fstat(fd, &st) == 0 && st.st_size >= static_cast<off_t>(done))
            (void)::ftruncate(fd, st.st_size - static_cast<off_t>(done));
        setError(error, "short write to " + path, err);
    } else {
        setError(error, "cannot write " + path, err);
    }
    ::close(fd);
    return false;
}

}  // namespace zq
