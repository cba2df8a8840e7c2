#include "PatternFiles.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

#include "GridFile.h"
#include "TextFile.h"

namespace zq::PatternFiles {

namespace {

bool endsWithNoCase(const std::string& s, const char* ending) {
    const std::size_t n = std::strlen(ending);
    if (s.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        char c = s[s.size() - n + i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != ending[i]) return false;
    }
    return true;
}

void setError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

bool readWhole(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return false;
    bytes = ss.str();
    return true;
}

// Checks one file against a scratch table of the store's name and size.
bool check(const CellTable& store, const std::string& bytes, const std::string& path,
           std::string* error) {
    CellTable scratch(store.name(), store.maxCols(), store.maxRows());
    std::string why;
    if (!GridFile::parseInto(scratch, bytes, &why)) {
        setError(error, path + ": " + why);
        return false;
    }
    if (scratch.maxRows() != store.maxRows()) {
        setError(error, path + ": the table has " + std::to_string(scratch.maxRows()) +
                            " rows, not " + std::to_string(store.maxRows()));
        return false;
    }
    return true;
}

bool mayReplace(const std::string& path, std::string* error) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return true;  // a new file
    if (S_ISDIR(st.st_mode) || ::access(path.c_str(), W_OK) != 0) {
        setError(error, "cannot write " + path + ": " +
                            std::strerror(S_ISDIR(st.st_mode) ? EISDIR : errno));
        return false;
    }
    return true;
}

}  // namespace

FilePair pairFor(const std::string& chosen) {
    std::string base = chosen;
    if (endsWithNoCase(chosen, ".ZQP") || endsWithNoCase(chosen, ".ZQS"))
        base.resize(chosen.size() - 4);
    return {base + ".ZQP", base + ".ZQS"};
}

bool open(CellTable& patternTable, CellTable& segmentTable, const std::string& chosen,
          std::string* error) {
    const FilePair pair = pairFor(chosen);
    std::string patternBytes, segmentBytes;
    if (!readWhole(pair.patternPath, patternBytes)) {
        setError(error, "cannot read " + pair.patternPath);
        return false;
    }
    if (!readWhole(pair.segmentPath, segmentBytes)) {
        setError(error, "cannot read " + pair.segmentPath);
        return false;
    }
    if (!check(patternTable, patternBytes, pair.patternPath, error)) return false;
    if (!check(segmentTable, segmentBytes, pair.segmentPath, error)) return false;
    // Both files passed the same check the loader makes, so these succeed.
    return GridFile::parseInto(patternTable, patternBytes, error) &&
           GridFile::parseInto(segmentTable, segmentBytes, error);
}

bool save(const CellTable& patternTable, const CellTable& segmentTable, const std::string& chosen,
          std::string* error) {
    const FilePair pair = pairFor(chosen);
    if (!mayReplace(pair.patternPath, error) || !mayReplace(pair.segmentPath, error)) return false;

    // Stage both new files completely beside their targets.
    const std::string stagedP = pair.patternPath + ".saving";
    const std::string stagedS = pair.segmentPath + ".saving";
    auto discardStaged = [&] {
        ::unlink(stagedP.c_str());
        ::unlink(stagedS.c_str());
    };
    if (!writeLinesAtomic(stagedP, GridFile::serializeLines(patternTable, false), error) ||
        !writeLinesAtomic(stagedS, GridFile::serializeLines(segmentTable, false), error)) {
        discardStaged();
        return false;
    }
    // The new files keep the old ones' permissions.
    struct stat st {};
    if (::stat(pair.patternPath.c_str(), &st) == 0) (void)::chmod(stagedP.c_str(), st.st_mode & 07777);
    if (::stat(pair.segmentPath.c_str(), &st) == 0) (void)::chmod(stagedS.c_str(), st.st_mode & 07777);

    // Keep the old segment file under a second name until the pattern file
    // has been replaced too, so that it can be put back.
    const std::string keptS = pair.segmentPath + ".old";
    ::unlink(keptS.c_str());
    const bool hadS = ::link(pair.segmentPath.c_str(), keptS.c_str()) == 0;
    if (!hadS && errno != ENOENT) {
        const int err = errno;
        discardStaged();
        setError(error, "cannot keep " + pair.segmentPath + ": " + std::strerror(err));
        return false;
    }
    if (::rename(stagedS.c_str(), pair.segmentPath.c_str()) != 0) {
        const int err = errno;
        discardStaged();
        if (hadS) ::unlink(keptS.c_str());
        setError(error, "cannot replace " + pair.segmentPath + ": " + std::strerror(err));
        return false;
    }
    if (::rename(stagedP.c_str(), pair.patternPath.c_str()) != 0) {
        const int err = errno;
        if (hadS)
            (void)::rename(keptS.c_str(), pair.segmentPath.c_str());
        else
            ::unlink(pair.segmentPath.c_str());
        discardStaged();
        setError(error, "cannot replace " + pair.patternPath + ": " + std::strerror(err));
        return false;
    }
    if (hadS) ::unlink(keptS.c_str());
    return true;
}

}  // namespace zq::PatternFiles
