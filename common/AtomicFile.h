// A file that is written whole or not at all: the bytes go into a temporary
// file beside the target, which is flushed to disk and renamed over the
// target only on commit(). Until then the old file stays as it was; a write
// that fails, or an object destroyed before commit(), removes the temporary.
//
// A target name that is a symbolic link (or a chain of them) stays a link:
// the file it points to is the one written, the same safe way, beside
// itself. A link that points nowhere yet gets its file created.
#pragma once

#include <string>
#include <string_view>

namespace zq {

class AtomicFile {
public:
    explicit AtomicFile(std::string target);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file (a fresh name in the target's folder). The
    // new file will carry the old target's permissions, or the usual ones
    // (0666 less the umask) when there is no old file. A target that the
    // process may not write, or whose mode grants nobody write access, is
    // refused (and left as it is).
    bool open(std::string* error = nullptr);

    const std::string& target() const { return target_; }
    // The file that commit() replaces: the target, or the file its symbolic
    // links lead to (known after open()).
    const std::string& realTarget() const { return real_; }
    // The temporary file's path (empty before open()).
    const std::string& tempPath() const { return tmp_; }

    // Appends bytes to the temporary file (buffered).
    bool write(std::string_view bytes, std::string* error = nullptr);

    // Closes our descriptor, so that another writer (a library that takes a
    // path) can fill tempPath() itself; commit() then flushes what it wrote.
    bool handOver(std::string* error = nullptr);

    // Writes what is buffered, flushes the file to disk and renames it over
    // the target. On failure the target is left as it was and the temporary
    // is removed.
    bool commit(std::string* error = nullptr);

    // Removes the temporary file; the target is left as it was.
    void abandon();

private:
    bool flushBuffer(std::string* error);
    bool fail(const std::string& what, int err, std::string* error);

    std::string target_;
    std::string real_;
    std::string tmp_;
    std::string buffer_;
    int fd_ = -1;
    bool open_ = false;  // the temporary exists and is ours
};

}  // namespace zq
