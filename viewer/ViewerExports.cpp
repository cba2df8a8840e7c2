#include "ViewerExports.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <map>
#include <cmath>
#include <memory>

#include <QLocale>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xlsxwriter.h>
#include <zlib.h>

#include "AtomicFile.h"

namespace zq {

namespace {

constexpr double kHidden = 1.0e108;
// The most characters a workbook cell holds.
constexpr std::size_t kMaxCellChars = 32767;

QString withExtension(const QString& chosen, const QString& ext) {
    if (chosen.right(4).toUpper() == ext) return chosen;
    return chosen + ext;
}

// Characters (not bytes) of a UTF-8 text.
std::size_t charCount(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

void appendField(std::string& out, const std::string& text) {
    const std::size_t chars = charCount(text);
    if (chars < static_cast<std::size_t>(kTextFieldWidth))
        out.append(static_cast<std::size_t>(kTextFieldWidth) - chars, ' ');
    out += text;
}

// The text as valid UTF-8 (a byte that is not part of a valid sequence becomes
// U+FFFD) and at most kMaxCellChars characters: a workbook is XML and refuses
// anything else.
std::string cellText(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    std::size_t chars = 0;
    std::size_t i = 0;
    while (i < in.size() && chars < kMaxCellChars) {
        const auto c = static_cast<unsigned char>(in[i]);
        std::size_t len = 0;
        if (c < 0x80) len = 1;
        else if (c >= 0xC2 && c <= 0xDF) len = 2;
        else if (c >= 0xE0 && c <= 0xEF) len = 3;
        else if (c >= 0xF0 && c <= 0xF4) len = 4;
        bool ok = len > 0 && i + len <= in.size();
        for (std::size_t k = 1; ok && k < len; ++k)
            ok = (static_cast<unsigned char>(in[i + k]) & 0xC0) == 0x80;
        if (ok && len >= 3) {
            const auto c1 = static_cast<unsigned char>(in[i + 1]);
            if (c == 0xE0 && c1 < 0xA0) ok = false;  // overlong
            if (c == 0xED && c1 > 0x9F) ok = false;  // surrogate
            if (c == 0xF0 && c1 < 0x90) ok = false;  // overlong
            if (c == 0xF4 && c1 > 0x8F) ok = false;  // beyond U+10FFFF
        }
        if (ok) {
            out.append(in.substr(i, len));
            i += len;
        } else {
            out += "\xEF\xBF\xBD";
            ++i;
        }
        ++chars;
    }
    return out;
}

struct WorkbookCloser {
    void operator()(lxw_workbook* wb) const {
        // Closing writes the file; a workbook given up on is closed into the
        // temporary file, which is removed afterwards.
        if (wb) workbook_close(wb);
    }
};

// Why a part of the workbook came out short. The library writes each part
// into a scratch file first and does not check those writes. A scratch file
// stopped by the file size limit ends exactly at the limit, and so does the
// part taken from it; any other cut comes from a write that failed for a
// reason the library did not keep, most likely a full disk.
std::string cutReason(long long partSize) {
    rlimit limit{};
    if (partSize >= 0 && ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        static_cast<rlim_t>(partSize) >= limit.rlim_cur)
        return std::strerror(EFBIG);
    return "is the disk full?";
}

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// ---- reading the written workbook back ------------------------------------------
// The library fills the sheets, and assembles every part, through scratch
// files whose write errors it does not report: a full disk or the file size
// limit could cut a part short and still give a "good" workbook. So the
// finished file is read back: every sheet must hold exactly the rows written
// to it, and every XML part must end with the end tag of its document element.

class ZipCheck {
public:
    explicit ZipCheck(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~ZipCheck() {
        if (fd_ >= 0) ::close(fd_);
    }
    ZipCheck(const ZipCheck&) = delete;
    ZipCheck& operator=(const ZipCheck&) = delete;

    // The number of "<row " elements of member `name`, or -1 when the member
    // is missing, cannot be inflated or does not end with the end tag of its
    // document element ("</worksheet>" for a sheet).
    long long rowsOf(const std::string& name) {
        if (!readDirectory()) return -1;
        const auto it = members_.find(name);
        if (it == members_.end()) return -1;
        return inflateWhole(it->second);
    }
    // The first XML part, other than those whose names start with `skip`,
    // that is not whole (see rowsOf()); empty when every one is.
    std::string firstCutPart(const std::string& skip) {
        if (!readDirectory()) return "the archive's directory";
        for (const auto& [name, member] : members_) {
            if (name.compare(0, skip.size(), skip) == 0) continue;
            const bool xml = name.size() > 4 && (name.compare(name.size() - 4, 4, ".xml") == 0 ||
                                                 name.compare(name.size() - 5, 5, ".rels") == 0);
            if (xml && inflateWhole(member) < 0) return name;
        }
        return {};
    }
    // The size member `name` has unpacked, as its entry gives it; -1 when missing.
    long long sizeOf(const std::string& name) {
        if (!readDirectory()) return -1;
        const auto it = members_.find(name);
        return it == members_.end() ? -1 : static_cast<long long>(it->second.usize);
    }

private:
    struct Member {
        std::uint64_t offset = 0, csize = 0, usize = 0;
        int method = 0;
    };

    bool readAt(std::uint64_t at, void* buf, std::size_t n) const {
        auto* p = static_cast<char*>(buf);
        while (n > 0) {
            const ssize_t got = ::pread(fd_, p, n, static_cast<off_t>(at));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;
            p += got;
            at += static_cast<std::uint64_t>(got);
            n -= static_cast<std::size_t>(got);
        }
        return true;
    }
    static std::uint64_t le(const unsigned char* p, int bytes) {
        std::uint64_t v = 0;
        for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
        return v;
    }

    bool readDirectory() {
        if (read_) return ok_;
        read_ = true;
        if (fd_ < 0) return false;
        struct stat st {};
        if (::fstat(fd_, &st) != 0 || st.st_size < 22) return false;
        const auto size = static_cast<std::uint64_t>(st.st_size);
        // End of central directory (no archive comment is written).
        unsigned char eocd[22];
        if (!readAt(size - 22, eocd, 22) || le(eocd, 4) != 0x06054b50) return false;
        std::uint64_t count = le(eocd + 10, 2), dirSize = le(eocd + 12, 4), dirAt = le(eocd + 16, 4);
        if (dirAt == 0xFFFFFFFF || count == 0xFFFF) {
            // Zip64: the locator just before points at the zip64 record.
            unsigned char loc[20], rec[56];
            if (size < 42 || !readAt(size - 42, loc, 20) || le(loc, 4) != 0x07064b50) return false;
            if (!readAt(le(loc + 8, 8), rec, 56) || le(rec, 4) != 0x06064b50) return false;
            count = le(rec + 32, 8);
            dirSize = le(rec + 40, 8);
            dirAt = le(rec + 48, 8);
        }
        if (dirSize > (1u << 28) || dirAt + dirSize > size) return false;
        std::vector<unsigned char> dir(static_cast<std::size_t>(dirSize));
        if (!readAt(dirAt, dir.data(), dir.size())) return false;
        std::size_t at = 0;
        for (std::uint64_t i = 0; i < count; ++i) {
            if (at + 46 > dir.size() || le(&dir[at], 4) != 0x02014b50) return false;
            const unsigned char* h = &dir[at];
            Member m;
            m.method = static_cast<int>(le(h + 10, 2));
            m.csize = le(h + 20, 4);
            m.usize = le(h + 24, 4);
            m.offset = le(h + 42, 4);
            const std::size_t nlen = le(h + 28, 2), xlen = le(h + 30, 2), clen = le(h + 32, 2);
            if (at + 46 + nlen + xlen + clen > dir.size()) return false;
            const std::string name(reinterpret_cast<const char*>(h + 46), nlen);
            // Zip64 sizes and offset, in this order, for the fields that overflowed.
            for (std::size_t x = at + 46 + nlen; x + 4 <= at + 46 + nlen + xlen;) {
                const auto id = le(&dir[x], 2);
                const std::size_t len = le(&dir[x + 2], 2);
                if (id == 0x0001) {
                    std::size_t f = x + 4;
                    for (std::uint64_t* v : {&m.usize, &m.csize, &m.offset}) {
                        if (*v == 0xFFFFFFFF && f + 8 <= x + 4 + len) {
                            *v = le(&dir[f], 8);
                            f += 8;
                        }
                    }
                }
                x += 4 + len;
            }
            members_[name] = m;
            at += 46 + nlen + xlen + clen;
        }
        ok_ = true;
        return true;
    }

    // The name of the document element of an XML text that starts with
    // `head`; empty when none is found there.
    static std::string rootName(const std::string& head) {
        std::size_t p = 0;
        for (;;) {
            while (p < head.size() && (head[p] == ' ' || head[p] == '\t' || head[p] == '\r' || head[p] == '\n')) ++p;
            if (head.compare(p, 2, "<?") != 0) break;
            const std::size_t end = head.find("?>", p);
            if (end == std::string::npos) return {};
            p = end + 2;
        }
        if (p >= head.size() || head[p] != '<') return {};
        const std::size_t end = head.find_first_of(" \t\r\n/>", p + 1);
        return end == std::string::npos ? std::string() : head.substr(p + 1, end - p - 1);
    }

    // Inflates member `m` whole: the number of "<row " elements in it, or -1
    // when it cannot be inflated, is not as long as its entry says, or does
    // not end with the end tag of its document element (a part cut short).
    long long inflateWhole(const Member& m) {
        unsigned char local[30];
        if (m.method != 8 || !readAt(m.offset, local, 30) || le(local, 4) != 0x04034b50) return -1;
        std::uint64_t at = m.offset + 30 + le(local + 26, 2) + le(local + 28, 2);
        std::uint64_t left = m.csize;
        z_stream z{};
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return -1;
        std::vector<unsigned char> in(1 << 20), out(1 << 20);
        std::string carry;  // the last bytes of the previous piece, for matches across pieces
        std::string head, tail;
        long long rows = 0;
        std::uint64_t total = 0;
        int rc = Z_OK;
        while (rc != Z_STREAM_END) {
            if (z.avail_in == 0) {
                if (left == 0) break;
                const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, in.size()));
                if (!readAt(at, in.data(), n)) break;
                at += n;
                left -= n;
                z.next_in = in.data();
                z.avail_in = static_cast<uInt>(n);
            }
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            rc = inflate(&z, Z_NO_FLUSH);
            if (rc != Z_OK && rc != Z_STREAM_END) break;
            const std::size_t got = out.size() - z.avail_out;
            total += got;
            const char* bytes = reinterpret_cast<const char*>(out.data());
            std::string piece = carry;
            piece.append(bytes, got);
            for (std::size_t p = 0; (p = piece.find("<row ", p)) != std::string::npos; p += 5) ++rows;
            // A "<row " that spans two pieces starts in the last 4 bytes.
            carry = piece.size() > 4 ? piece.substr(piece.size() - 4) : piece;
            if (head.size() < 512) head.append(bytes, std::min<std::size_t>(got, 512 - head.size()));
            tail.append(bytes, got);
            if (tail.size() > 512) tail.erase(0, tail.size() - 512);
        }
        inflateEnd(&z);
        if (rc != Z_STREAM_END || total != m.usize) return -1;
        const std::string root = rootName(head);
        if (root.empty()) return -1;
        while (!tail.empty() && (tail.back() == '\n' || tail.back() == '\r' || tail.back() == ' ')) tail.pop_back();
        const std::string endTag = "</" + root + ">";
        if (tail.size() >= endTag.size() && tail.compare(tail.size() - endTag.size(), endTag.size(), endTag) == 0)
            return rows;
        // A document element without content, written as one empty tag.
        const std::size_t open = head.find("<" + root);
        if (total == head.size() && tail.size() >= 2 && tail.compare(tail.size() - 2, 2, "/>") == 0 &&
            open != std::string::npos && head.find('<', open + 1) == std::string::npos)
            return rows;
        return -1;
    }

    int fd_ = -1;
    bool read_ = false, ok_ = false;
    std::map<std::string, Member> members_;
};

}  // namespace

void ExportRowVectors::add(std::string label, double pv, double sv, double mv) {
    labels.push_back(std::move(label));
    pvs.push_back(pv);
    svs.push_back(sv);
    mvs.push_back(mv);
}

QString TextExportName(const QString& chosen) { return withExtension(chosen, QStringLiteral(".TXT")); }

QString WorkbookExportName(const QString& chosen) {
    // The file is an .xlsx workbook, so its name says so: readers that go by
    // the ending open it as what it is.
    const QString ext = QStringLiteral(".xlsx");
    if (chosen.endsWith(ext, Qt::CaseInsensitive)) return chosen;
    if (chosen.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive)) return chosen.left(chosen.size() - 4) + ext;
    return chosen + ext;
}

std::string SystemDecimalPoint() {
    const QString point = QLocale::system().decimalPoint();
    return point.isEmpty() ? std::string(".") : point.toStdString();
}

std::string GeneralNumberText(double v, std::string_view point) {
    if (!std::isfinite(v)) v = kHidden;
    if (v == 0) v = 0;  // no "-0"
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    std::string out;
    out.reserve(static_cast<std::size_t>(res.ptr - buf) + point.size());
    for (const char* p = buf; p != res.ptr; ++p) {
        if (*p == 'e') out += 'E';
        else if (*p == '.') out += point;
        else out += *p;
    }
    return out;
}

double WorkbookNumber(double v) {
    const std::string text = GeneralNumberText(v, ".");
    double out = kHidden;
    std::from_chars(text.data(), text.data() + text.size(), out);
    return out;
}

std::string TextExportHeader() {
    std::string h = "Date/Time";
    h.append(11, ' ');
    for (const char* name : {"PV", "SV", "MV"}) appendField(h, name);
    return h;
}

void AppendTextExportLine(std::string& out, std::string_view label, double pv, double sv,
                          double mv, std::string_view point) {
    out += label;
    out += ' ';
    appendField(out, GeneralNumberText(pv, point));
    appendField(out, GeneralNumberText(sv, point));
    appendField(out, GeneralNumberText(mv, point));
}

bool WriteTextExport(const std::string& path, const ExportRows& rows, std::string_view point,
                     std::string* error) {
    AtomicFile file(path);
    if (!file.open(error)) return false;
    std::string chunk = TextExportHeader() + "\r\n";
    std::string label;
    const std::size_t n = rows.size();
    for (std::size_t i = 0; i < n; ++i) {
        rows.label(i, label);
        AppendTextExportLine(chunk, label, rows.pv(i), rows.sv(i), rows.mv(i), point);
        chunk += "\r\n";
        if (chunk.size() >= (1u << 16)) {
            if (!file.write(chunk, error)) return false;
            chunk.clear();
        }
    }
    return file.write(chunk, error) && file.commit(error);
}

std::string WorkbookSheetName(std::size_t sheetIndex) { return "Data" + std::to_string(sheetIndex + 1); }

bool WriteWorkbookExport(const std::string& path, const ExportRows& rows, std::string* error) {
    AtomicFile file(path);
    if (!file.open(error) || !file.handOver(error)) return false;

    auto failWith = [&](const std::string& what) {
        if (error) *error = what;
        return false;
    };

    const std::size_t n = rows.size();
    // The library's own scratch files (one per sheet in constant-memory mode)
    // go beside the file written rather than into a possibly small /tmp.
    std::string scratch = folderOf(file.realTarget());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = scratch.data();
    // An archive beyond 4 GB needs the zip64 extensions (about 200 million
    // rows); anything that cannot come near it stays a plain zip, which every
    // spreadsheet program reads.
    options.use_zip64 = n > 100'000'000 ? LXW_TRUE : LXW_FALSE;
    std::unique_ptr<lxw_workbook, WorkbookCloser> wb(workbook_new_opt(file.tempPath().c_str(), &options));
    if (!wb) return failWith("cannot create the workbook " + path);

    lxw_worksheet* sheet = nullptr;
    std::string label;
    const std::size_t sheets = n == 0 ? 1 : (n + kWorkbookSheetRows - 1) / kWorkbookSheetRows;
    for (std::size_t s = 0; s < sheets; ++s) {
        const std::string name = WorkbookSheetName(s);
        sheet = workbook_add_worksheet(wb.get(), name.c_str());
        if (!sheet) return failWith("cannot add the sheet " + name);
        worksheet_set_column(sheet, 0, 0, 20, nullptr);
        lxw_error err = worksheet_write_string(sheet, 0, 0, "Date/Time", nullptr);
        if (!err) err = worksheet_write_string(sheet, 0, 1, "PV", nullptr);
        if (!err) err = worksheet_write_string(sheet, 0, 2, "SV", nullptr);
        if (!err) err = worksheet_write_string(sheet, 0, 3, "MV", nullptr);
        const std::size_t first = s * kWorkbookSheetRows;
        const std::size_t last = std::min(n, first + kWorkbookSheetRows);
        for (std::size_t i = first; i < last && !err; ++i) {
            const auto row = static_cast<lxw_row_t>(i - first + 1);
            rows.label(i, label);
            err = worksheet_write_string(sheet, row, 0, cellText(label).c_str(), nullptr);
            if (!err) err = worksheet_write_number(sheet, row, 1, WorkbookNumber(rows.pv(i)), nullptr);
            if (!err) err = worksheet_write_number(sheet, row, 2, WorkbookNumber(rows.sv(i)), nullptr);
            if (!err) err = worksheet_write_number(sheet, row, 3, WorkbookNumber(rows.mv(i)), nullptr);
        }
        if (err) return failWith("cannot write the sheet " + name + ": " + lxw_strerror(err));
    }

    errno = 0;
    const lxw_error closed = workbook_close(wb.release());
    const int closeErr = errno;
    if (closed != LXW_NO_ERROR) {
        // A failed file operation of the zip writer or a scratch file that
        // could not be made leaves the system's reason in errno.
        const bool systemError = closed == LXW_ERROR_ZIP_FILE_OPERATION || closed == LXW_ERROR_CREATING_TMPFILE;
        return failWith("cannot write " + path + ": " +
                        (systemError && closeErr != 0 ? std::strerror(closeErr) : lxw_strerror(closed)));
    }
    ZipCheck check(file.tempPath());
    for (std::size_t s = 0; s < sheets; ++s) {
        const std::size_t first = s * kWorkbookSheetRows;
        const auto expected = static_cast<long long>(std::min(n, first + kWorkbookSheetRows) - first + 1);
        const std::string member = "xl/worksheets/sheet" + std::to_string(s + 1) + ".xml";
        if (check.rowsOf(member) != expected)
            return failWith("cannot write " + path + ": the sheet " + WorkbookSheetName(s) +
                            " came out incomplete (" + cutReason(check.sizeOf(member)) + ")");
    }
    // The other parts (styles, theme, ...) go through scratch files too.
    if (const std::string cut = check.firstCutPart("xl/worksheets/sheet"); !cut.empty())
        return failWith("cannot write " + path + ": the part " + cut + " came out incomplete (" +
                        cutReason(check.sizeOf(cut)) + ")");
    return file.commit(error);
}

}  // namespace zq
