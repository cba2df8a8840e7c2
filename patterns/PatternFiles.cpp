#include "PatternFiles.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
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

// Reads one file into a scratch table of the store's name and size.
bool check(const CellTable& store, CellTable& scratch, const std::string& bytes, const std::string& path,
           std::string* error) {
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
    const bool isP = endsWithNoCase(chosen, ".ZQP");
    if (isP || endsWithNoCase(chosen, ".ZQS")) {
        // The partner's ending: the last letter swapped, its case kept.
        std::string other = chosen;
        char& last = other.back();
        const bool lower = last >= 'a' && last <= 'z';
        last = isP ? (lower ? 's' : 'S') : (lower ? 'p' : 'P');
        return isP ? FilePair{chosen, other} : FilePair{other, chosen};
    }
    return {chosen + ".ZQP", chosen + ".ZQS"};
}

namespace {

// An existing file of the same name whose last four characters (the
// ending) differ only in case; the path itself when there is none. Of several
// such files the first in name order is taken, so the choice does not depend
// on the order in which the folder lists them.
std::string existingNoCase(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::exists(path, ec) || path.size() < 4) return path;
    const std::filesystem::path p(path);
    const std::string name = p.filename().string();
    if (name.size() < 4) return path;
    const std::string stem = name.substr(0, name.size() - 4);
    const std::string ending = name.substr(name.size() - 4);
    std::string upperEnding = ending;
    for (char& c : upperEnding)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    const std::filesystem::path dir = p.has_parent_path() ? p.parent_path() : std::filesystem::path(".");
    std::string found;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const std::string other = entry.path().filename().string();
        if (other.size() == name.size() && other.compare(0, stem.size(), stem) == 0 &&
            endsWithNoCase(other, upperEnding.c_str()) && (found.empty() || other < found))
            found = other;
    }
    if (found.empty()) return path;
    return (p.has_parent_path() ? (dir / found) : std::filesystem::path(found)).string();
}

}  // namespace

FilePair pairOnDisk(const std::string& chosen) {
    FilePair pair = pairFor(chosen);
    pair.patternPath = existingNoCase(pair.patternPath);
    pair.segmentPath = existingNoCase(pair.segmentPath);
    return pair;
}

bool open(CellTable& patternTable, CellTable& segmentTable, const std::string& chosen,
          std::string* error, const Check& accept, std::string* opened) {
    const FilePair pair = pairOnDisk(chosen);
    std::string patternBytes, segmentBytes;
    if (!readWhole(pair.patternPath, patternBytes)) {
        setError(error, "cannot read " + pair.patternPath);
        return false;
    }
    if (!readWhole(pair.segmentPath, segmentBytes)) {
        setError(error, "cannot read " + pair.segmentPath);
        return false;
    }
    CellTable patternScratch(patternTable.name(), patternTable.maxCols(), patternTable.maxRows());
    CellTable segmentScratch(segmentTable.name(), segmentTable.maxCols(), segmentTable.maxRows());
    if (!check(patternTable, patternScratch, patternBytes, pair.patternPath, error)) return false;
    if (!check(segmentTable, segmentScratch, segmentBytes, pair.segmentPath, error)) return false;
    if (accept) {
        if (const auto why = accept(patternScratch, segmentScratch)) {
            setError(error, *why);
            return false;
        }
    }
    if (opened) *opened = pair.patternPath;
    // Both files passed the same check the loader makes, so these succeed.
    return GridFile::parseInto(patternTable, patternBytes, error) &&
           GridFile::parseInto(segmentTable, segmentBytes, error);
}

bool save(const CellTable& patternTable, const CellTable& segmentTable, const std::string& chosen,
          std::string* error, std::string* written) {
    // Onto the files that are there, whatever the case of their endings, so
    // a pair is replaced and never joined by a third file.
    const FilePair pair = pairOnDisk(chosen);
    if (written) *written = pair.patternPath;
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
