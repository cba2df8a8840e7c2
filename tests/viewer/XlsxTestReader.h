// Reads back what a test needs of a written .xlsx: the zip members (stored or
// deflated, through zlib), the sheet names in workbook order, and a cell's
// type and value. Enough for the files our workbook writer makes; not a
// general reader.
#pragma once

#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <zlib.h>

namespace zq::test {

// Loads a whole .xlsx into memory, unpacks every member once in the constructor, and answers later
// questions by plain text search in the unpacked XML. readDirectory walks the zip's central
// directory and fills the member map, and its result becomes ok(). The sheet and cell queries look
// their part up through member() and return an empty result when it is absent, so a test should
// check ok() first to tell an unreadable file from a missing sheet. Nothing changes after
// construction.
class XlsxTestReader {
public:
    // A file that cannot be opened leaves the buffer empty, which readDirectory rejects as too
    // short, so ok() covers that case too.
    explicit XlsxTestReader(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        zip_ = s.str();
        ok_ = readDirectory();
    }

    bool ok() const { return ok_; }

    std::optional<std::string> member(const std::string& name) const {
        const auto it = members_.find(name);
        if (it == members_.end()) return std::nullopt;
        return it->second;
    }

    // Sheet names in workbook order.
    std::vector<std::string> sheetNames() const {
        std::vector<std::string> names;
        const auto wb = member("xl/workbook.xml");
        if (!wb) return names;
        std::size_t pos = 0;
        // The space after the tag name keeps the enclosing "<sheets>" element from matching.
        while ((pos = wb->find("<sheet ", pos)) != std::string::npos) {
            const auto n = wb->find("name=\"", pos);
            const auto e = wb->find('"', n + 6);
            names.push_back(wb->substr(n + 6, e - n - 6));
            pos = e;
        }
        return names;
    }

    struct Cell {
        std::string type;   // "s" shared, "inlineStr", "n" (or absent) number, "str" ...
        std::string value;  // the number's text, or the string's text
    };

    // Cell `ref` ("A2") of sheet number `sheet` (1-based, sheetN.xml).
    std::optional<Cell> cell(int sheet, const std::string& ref) const {
        // The number selects the part's file name, not the position in sheetNames().
        const auto xml = member("xl/worksheets/sheet" + std::to_string(sheet) + ".xml");
        if (!xml) return std::nullopt;
        // The closing quote belongs to the search text: without it, "A1" would also find "A10".
        const auto start = xml->find("<c r=\"" + ref + "\"");
        if (start == std::string::npos) return std::nullopt;
        const auto tagEnd = xml->find('>', start);
        const std::string tag = xml->substr(start, tagEnd - start);
        Cell c;
        const auto t = tag.find(" t=\"");
        // Takes the text between the quotes of the t attribute, 4 being the length of the search
        // text. A tag with t="s" gives "s"; without the attribute the cell is a number.
        c.type = t == std::string::npos ? "n" : tag.substr(t + 4, tag.find('"', t + 4) - t - 4);
        const auto end = xml->find("</c>", tagEnd);
        const std::string body = xml->substr(tagEnd + 1, end - tagEnd - 1);
        // Inline text sits in a t element that may carry attributes, so its tag is left open here
        // and the search for '>' below skips them.
        const std::string open = c.type == "inlineStr" ? "<t" : "<v>";
        auto v = body.find(open);
        if (v != std::string::npos) {
            v = body.find('>', v) + 1;
            c.value = body.substr(v, body.find('<', v) - v);
        }
        // A shared cell stores an index into the string table, not its text. The index is swapped
        // for the string, and one past the end gives an empty string.
        if (c.type == "s") {
            const auto sst = sharedStrings();
            const auto i = std::stoul(c.value);
            c.value = i < sst.size() ? sst[i] : std::string();
        }
        return c;
    }

    // Number of <row elements of sheet number `sheet`.
    std::size_t rowCount(int sheet) const {
        const auto xml = member("xl/worksheets/sheet" + std::to_string(sheet) + ".xml");
        if (!xml) return 0;
        std::size_t n = 0, pos = 0;
        while ((pos = xml->find("<row ", pos)) != std::string::npos) {
            ++n;
            ++pos;
        }
        return n;
    }

private:
    std::uint32_t u32(std::size_t at) const {
        // Zip fields are little-endian. Each char goes through uint8_t so bytes from 0x80 up are
        // not sign-extended, and the top byte is widened before the shift by 24 to stay out of
        // int's sign bit.
        return static_cast<std::uint8_t>(zip_[at]) | static_cast<std::uint8_t>(zip_[at + 1]) << 8 |
               static_cast<std::uint8_t>(zip_[at + 2]) << 16 |
               static_cast<std::uint32_t>(static_cast<std::uint8_t>(zip_[at + 3])) << 24;
    }
    std::uint16_t u16(std::size_t at) const {
        return static_cast<std::uint16_t>(static_cast<std::uint8_t>(zip_[at]) |
                                          static_cast<std::uint8_t>(zip_[at + 1]) << 8);
    }

    bool readDirectory() {
        if (zip_.size() < 22) return false;
        // The end record is at least 22 bytes and may be followed by a comment of any length up to
        // its limit, so the search runs backwards from the last place it can start.
        std::size_t eocd = zip_.size() - 22;
        while (eocd > 0 && u32(eocd) != 0x06054b50) --eocd;
        if (u32(eocd) != 0x06054b50) return false;
        const std::size_t count = u16(eocd + 10);
        std::size_t at = u32(eocd + 16);
        for (std::size_t i = 0; i < count; ++i) {
            if (at + 46 > zip_.size() || u32(at) != 0x02014b50) return false;
            const int method = u16(at + 10);
            // Sizes come from the central directory because a local header may hold zeros when the
            // writer streamed the data.
            const std::size_t csize = u32(at + 20), usize = u32(at + 24);
            const std::size_t nlen = u16(at + 28), xlen = u16(at + 30), clen = u16(at + 32);
            const std::size_t local = u32(at + 42);
            const std::string name = zip_.substr(at + 46, nlen);
            // The local header has its own name and extra lengths, and the extra field can differ
            // from the central one. With a 15-byte name and no extra field the data starts at
            // local + 45.
            const std::size_t data = local + 30 + u16(local + 26) + u16(local + 28);
            std::string out;
            if (method == 0) {
                out = zip_.substr(data, csize);
            } else if (method == 8) {
                out.resize(usize);
                z_stream z{};
                // Negative window bits select raw deflate, as zip members have no zlib header.
                if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
                z.next_in = reinterpret_cast<Bytef*>(zip_.data() + data);
                z.avail_in = static_cast<uInt>(csize);
                z.next_out = reinterpret_cast<Bytef*>(out.data());
                z.avail_out = static_cast<uInt>(usize);
                // The output buffer has the exact declared size, so one call must reach the end of
                // the stream; any other result means sizes and data disagree.
                const int rc = inflate(&z, Z_FINISH);
                inflateEnd(&z);
                if (rc != Z_STREAM_END) return false;
            } else {
                return false;
            }
            members_[name] = std::move(out);
            at += 46 + nlen + xlen + clen;
        }
        return true;
    }

    std::vector<std::string> sharedStrings() const {
        std::vector<std::string> out;
        const auto sst = member("xl/sharedStrings.xml");
        if (!sst) return out;
        std::size_t pos = 0;
        while ((pos = sst->find("<si>", pos)) != std::string::npos) {
            // One entry is added per si element, which keeps positions equal to the indexes stored
            // in cells.
            auto t = sst->find('>', sst->find("<t", pos)) + 1;
            out.push_back(sst->substr(t, sst->find('<', t) - t));
            pos = t;
        }
        return out;
    }

    std::string zip_;
    std::map<std::string, std::string> members_;
    bool ok_ = false;
};

}  // namespace zq::test
