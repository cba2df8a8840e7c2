#include "PatternFiles.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "AtomicFile.h"
#include "GridFile.h"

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
    // Both new files are written completely (each refused when its target is
    // write-protected) before either old one is replaced.
    AtomicFile patternFile(pair.patternPath);
    AtomicFile segmentFile(pair.segmentPath);
    if (!patternFile.open(error) || !segmentFile.open(error) ||
        !patternFile.write(GridFile::serialize(patternTable, false), error) ||
        !segmentFile.write(GridFile::serialize(segmentTable, false), error))
        return false;

    // Keep the old segment file under a second name until the pattern file
    // has been replaced too, so that it can be put back. Through a symbolic
    // link that is the file the link leads to, which the commit replaces.
    const std::string& realS = segmentFile.realTarget();
    const std::string keptS = realS + ".old";
    ::unlink(keptS.c_str());
    const bool hadS = ::link(realS.c_str(), keptS.c_str()) == 0;
    if (!hadS && errno != ENOENT) {
        setError(error, "cannot keep " + pair.segmentPath + ": " + std::strerror(errno));
        return false;
    }
    if (!segmentFile.commit(error)) {
        if (hadS) ::unlink(keptS.c_str());
        return false;
    }
    if (!patternFile.commit(error)) {
        if (hadS)
            (void)::rename(keptS.c_str(), realS.c_str());
        else
            ::unlink(realS.c_str());
        return false;
    }
    if (hadS) ::unlink(keptS.c_str());
    return true;
}

}  // namespace zq::PatternFiles
