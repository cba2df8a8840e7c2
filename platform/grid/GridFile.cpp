/*
 * Turns a CellTable into tab-separated text lines and back, either with texts alone or with
 * formatting, sizes, spans and row colours as well. On the way out, serializeLines builds the
 * header lines, the records and a closing count, which serialize joins in memory and save hands on
 * for writing to disk. On the way in, load reads the whole file and parseInto has parse collect it
 * into a Parsed value; apply changes the table only once every line has been accepted, so a
 * rejected file leaves the table as it was. escape and unescape keep tabs and line breaks out of
 * the fields, which is what lets a line be split at its tabs.
 */
#include "GridFile.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "TextFile.h"

namespace zq::GridFile {

namespace {

// Compared exactly with the first field of line one, so changing it makes every file written
// before unreadable.
constexpr std::string_view kMagic = "ZQ540-GRID";
// parse accepts this number alone, neither lower nor higher ones; raising it therefore also needs
// code for files that carry the old one.
constexpr int kVersion = 1;
// A file may not ask for more rows than this; keeps a damaged size field
// from reserving gigabytes.
constexpr int kMaxFileRows = 1'000'000;

// These words are part of the file format and parse compares against the same spellings, so change
// both sides together. "static" is the default, which serializeLines leaves out of the record,
// though parse accepts it.
const char* kindName(CellKind k) {
    switch (k) {
    case CellKind::Button: return "button";
    case CellKind::DropDown: return "dropdown";
    case CellKind::Edit: return "edit";
    case CellKind::Static: break;
    }
    return "static";
}

// As with the kinds, the words must match those parse tests for; the default alignment is omitted
// when writing.
const char* alignName(CellAlign a) {
    switch (a) {
    case CellAlign::Left: return "left";
    case CellAlign::Center: return "center";
    case CellAlign::Right: return "right";
    case CellAlign::Default: break;
    }
    return "default";
}

// to_chars ignores the locale, so a font size of 9.5 always gets a point and never a comma, and a
// double is written in the shortest form that reads back to the same value. The buffer has room
// for that form and for any integer used here.
template <class T>
std::string num(T v) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

// Accepts a number only if it fills the whole field: "12" passes, while "12x", " 12", "+12" and
// the empty field fail, as does a value too large for T. A minus sign fails for unsigned types
// such as Color. out may already have been overwritten when the result is false, as with "12x".
template <class T>
bool parseNum(std::string_view s, T& out) {
    if (s.empty()) return false;
    auto res = std::from_chars(s.data(), s.data() + s.size(), out);
    return res.ec == std::errc() && res.ptr == s.data() + s.size();
}

// Length of the valid UTF-8 sequence at s[i], or 0.
size_t utf8Len(std::string_view s, size_t i) {
    // The byte goes through unsigned char because plain char may be signed, and then bytes from
    // 0x80 up would compare as negative numbers.
    auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    size_t n;
    unsigned cp;
    if (c < 0x80) return 1;
    // The lead byte gives the length and the top bits of the code point. C0 and C1 are left out
    // because they could only encode values that fit in one byte. Example: E2 82 AC starts with 2,
    // becomes 0x82 after the second byte and 0x20AC after the third, so the length is 3.
    if (c >= 0xC2 && c <= 0xDF) { n = 2; cp = c & 0x1F; }
    else if (c >= 0xE0 && c <= 0xEF) { n = 3; cp = c & 0x0F; }
    else if (c >= 0xF0 && c <= 0xF4) { n = 4; cp = c & 0x07; }
    else return 0;
    // Must come before the loop, which reads up to n - 1 bytes past i.
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // Rejects values written with more bytes than they need, values above the Unicode limit and
    // the surrogate range. Two-byte forms need no check for excess length, since the lowest lead
    // byte, C2, already gives 0x80.
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

bool validUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        size_t n = utf8Len(s, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

// Always returns at least one field, even for an empty line, so callers may read f[0] without a
// size check. Neighbouring tabs give an empty field between them, which is how an empty cell text
// is kept. The views point into the line and are valid only as long as its bytes are.
std::vector<std::string_view> splitTabs(std::string_view line) {
    std::vector<std::string_view> out;
    size_t start = 0;
    for (;;) {
        size_t t = line.find('\t', start);
        if (t == std::string_view::npos) {
            out.push_back(line.substr(start));
            return out;
        }
        out.push_back(line.substr(start, t - start));
        start = t + 1;
    }
}

// The initial values equal the table's defaults, so an attribute missing from the record means the
// default. backSet and foreSet are kept apart from the colours because a white back colour that
// was written differs from one never written.
struct CellRec {
    int col = 0, row = 0;
    std::string text;
    Color back = kWhite, fore = kBlack;
    bool backSet = false, foreSet = false;
    CellKind kind = CellKind::Static;
    CellAlign align = CellAlign::Default;
    double font = 0;
    std::string hint;
    std::vector<std::string> items;
};
// A size of 0 stands for the default width or height, and apply then sets nothing.
struct LineRec {  // a column or a row
    int index = 0;
    int size = 0;
    bool hidden = false;
};
// Holds the complete content of a file between parse and apply. It owns its strings, so the bytes
// that were read are no longer needed once parse returns.
struct Parsed {
    int rows = 0;
    bool twoHeaders = false;
    bool full = false;
    std::vector<CellRec> cells;
    std::vector<LineRec> cols, rowsInfo;
    std::vector<CellSpan> spans;
    bool alt = false;
    Color altOdd = kWhite, altEven = kWhite;
};

// Returns false so that a caller can set the message and leave in one statement. error may be null
// when the caller wants no message.
bool fail(std::string* error, std::string msg) {
    if (error) *error = std::move(msg);
    return false;
}

// Reads only the name and column count of the table and never changes it. When the result is
// false, p may be partly filled and must not be applied.
bool parse(const CellTable& table, std::string_view bytes, Parsed& p, std::string* error) {
    // Lines end in LF, optionally preceded by CR.
    std::vector<std::string_view> lines;
    size_t start = 0;
    // A line ending at the very end of the bytes adds no empty line: "a\nb\n" gives two lines,
    // just as "a\nb" does.
    while (start < bytes.size()) {
        size_t nl = bytes.find('\n', start);
        std::string_view line = bytes.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        // Takes off a single CR; a second one stays in the line and is refused below as a control
        // character.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    if (lines.empty()) return fail(error, "empty file");
    for (size_t i = 0; i < lines.size(); ++i) {
        // The check sees the line while still escaped. Texts holding invalid bytes pass, because
        // escape has turned those bytes into plain \x sequences.
        if (!validUtf8(lines[i])) return fail(error, "line " + num(i + 1) + " is not UTF-8");
        for (char c : lines[i])
            if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F)
                return fail(error, "line " + num(i + 1) + " holds a control character");
    }

    auto fieldsOf = [&](size_t i) { return splitTabs(lines[i]); };
    // Header lines.
    if (lines.size() < 5) return fail(error, "not a grid file or cut short");
    // The five header lines stand at fixed positions, 0 to 4, and each must have its exact number
    // of fields. Later checks rely on values read here: the sizes, the header rows and the mode.
    auto f = fieldsOf(0);
    int version = 0;
    if (f.size() != 2 || f[0] != kMagic) return fail(error, "not a grid file");
    if (!parseNum(f[1], version) || version != kVersion) return fail(error, "unknown grid file version");
    f = fieldsOf(1);
    if (f.size() != 2 || f[0] != "name") return fail(error, "no table name");
    auto name = unescape(f[1]);
    if (!name) return fail(error, "bad table name");
    // Keeps the file of one table from being loaded into another that happens to have the same
    // number of columns.
    if (*name != table.name()) return fail(error, "file of table \"" + *name + "\", not \"" + table.name() + "\"");
    f = fieldsOf(2);
    int cols = 0;
    if (f.size() != 3 || f[0] != "size" || !parseNum(f[1], cols) || !parseNum(f[2], p.rows) || p.rows < 0 ||
        p.rows > kMaxFileRows)
        return fail(error, "bad size line");
    // The column count has to match, while the row count is free: apply resizes the table to the
    // rows of the file.
    if (cols != table.maxCols()) return fail(error, "file has " + num(cols) + " columns, table " + num(table.maxCols()));
    f = fieldsOf(3);
    if (f.size() != 2 || f[0] != "headers" || (f[1] != "1" && f[1] != "2")) return fail(error, "bad headers line");
    p.twoHeaders = f[1] == "2";
    f = fieldsOf(4);
    if (f.size() != 2 || f[0] != "mode" || (f[1] != "data" && f[1] != "full")) return fail(error, "bad mode line");
    p.full = f[1] == "full";

    // The lower header row is accepted only as row 0, the way serializeLines writes it; -999 is
    // refused. Row -1000 is valid only if the file declares two header rows.
    auto rowOk = [&](int r) { return (r >= 0 && r <= p.rows) || (r == CellTable::kHeaderRowUpper && p.twoHeaders); };
    auto colOk = [&](int c) { return c >= 0 && c <= cols; };

    size_t records = 0;
    for (size_t i = 5; i < lines.size(); ++i) {
        // Messages count lines from 1, as a text editor does, while i counts from 0.
        auto where = [i] { return "line " + num(i + 1) + ": "; };
        f = fieldsOf(i);
        if (f[0] == "end") {
            size_t count = 0;
            if (f.size() != 2 || !parseNum(f[1], count)) return fail(error, where() + "bad end record");
            // Shows up lines that were lost or doubled in the middle of a file, which a mere end
            // mark would miss. Two cells and a span, for example, need "end", a tab and 3.
            if (count != records) return fail(error, where() + "record count does not match");
            // Only the final line ending may follow.
            if (i + 1 < lines.size() && !(i + 2 == lines.size() && lines[i + 1].empty()))
                return fail(error, where() + "text after the end record");
            return true;
        }
        // Counts each line after the header except the end record, matching the count
        // serializeLines writes.
        ++records;
        if (f[0] == "cell") {
            CellRec c;
            if (f.size() < 4 || !parseNum(f[1], c.col) || !parseNum(f[2], c.row) || !colOk(c.col) || !rowOk(c.row))
                return fail(error, where() + "bad cell position");
            auto t = unescape(f[3]);
            if (!t) return fail(error, where() + "bad escape");
            c.text = std::move(*t);
            // A data-only record is exactly the word, column, row and text.
            if (!p.full && f.size() != 4) return fail(error, where() + "attributes in a data-only file");
            for (size_t k = 4; k < f.size(); ++k) {
                std::string_view a = f[k];
                // Splits at the first equals sign only, so the value may contain more of them:
                // "hint=a=b" gives the key hint and the value a=b. If a key occurs twice the last
                // value wins, except for item, which adds to a list.
                size_t eq = a.find('=');
                if (eq == std::string_view::npos) return fail(error, where() + "bad attribute");
                std::string_view key = a.substr(0, eq), val = a.substr(eq + 1);
                if (key == "back") {
                    if (!parseNum(val, c.back)) return fail(error, where() + "bad colour");
                    c.backSet = true;
                } else if (key == "fore") {
                    if (!parseNum(val, c.fore)) return fail(error, where() + "bad colour");
                    c.foreSet = true;
                } else if (key == "kind") {
                    if (val == "button") c.kind = CellKind::Button;
                    else if (val == "dropdown") c.kind = CellKind::DropDown;
                    else if (val == "edit") c.kind = CellKind::Edit;
                    else if (val == "static") c.kind = CellKind::Static;
                    else return fail(error, where() + "bad kind");
                } else if (key == "align") {
                    if (val == "left") c.align = CellAlign::Left;
                    else if (val == "center") c.align = CellAlign::Center;
                    else if (val == "right") c.align = CellAlign::Right;
                    else if (val == "default") c.align = CellAlign::Default;
                    else return fail(error, where() + "bad alignment");
                } else if (key == "font") {
                    // The range is tested as a negated "inside", not as "outside", because
                    // from_chars also accepts "nan". Every comparison with NaN is false, so this
                    // form refuses it and the other would let it through.
                    if (!parseNum(val, c.font) || !(c.font >= 0 && c.font <= 1000)) return fail(error, where() + "bad font size");
                } else if (key == "hint") {
                    auto h = unescape(val);
                    if (!h) return fail(error, where() + "bad escape");
                    c.hint = std::move(*h);
                } else if (key == "item") {
                    // One attribute per entry, so the order in the record becomes the order of the
                    // drop-down list.
                    auto it = unescape(val);
                    if (!it) return fail(error, where() + "bad escape");
                    c.items.push_back(std::move(*it));
                } else {
                    return fail(error, where() + "unknown attribute");
                }
            }
            p.cells.push_back(std::move(c));
        } else if (p.full && (f[0] == "col" || f[0] == "row")) {
            // Reached only in full mode; in a data-only file these records, like span and alt, end
            // up as unknown ones.
            bool isCol = f[0] == "col";
            LineRec l;
            if (f.size() < 2 || !parseNum(f[1], l.index) || !(isCol ? colOk(l.index) : rowOk(l.index)))
                return fail(error, where() + "bad position");
            for (size_t k = 2; k < f.size(); ++k) {
                std::string_view a = f[k];
                // The equals sign belongs to the compared prefix, so what follows it is the number
                // alone: "width=80" leaves "80". A width on a row or a height on a column is an
                // unknown attribute.
                std::string_view sizeKey = isCol ? "width=" : "height=";
                if (a.substr(0, sizeKey.size()) == sizeKey) {
                    if (!parseNum(a.substr(sizeKey.size()), l.size) || l.size < 0 || l.size > 100000)
                        return fail(error, where() + "bad size");
                } else if (a == "hidden=1") {
                    l.hidden = true;
                } else {
                    return fail(error, where() + "unknown attribute");
                }
            }
            (isCol ? p.cols : p.rowsInfo).push_back(l);
        } else if (p.full && f[0] == "span") {
            // Checks that the starting cell lies in the table and that the span covers at least
            // one column and one row. How far it may reach is left to addSpan.
            CellSpan s{};
            if (f.size() != 5 || !parseNum(f[1], s.col) || !parseNum(f[2], s.row) || !parseNum(f[3], s.cols) ||
                !parseNum(f[4], s.rows) || !colOk(s.col) || !rowOk(s.row) || s.cols < 1 || s.rows < 1)
                return fail(error, where() + "bad span");
            p.spans.push_back(s);
        } else if (p.full && f[0] == "alt") {
            if (f.size() != 3 || !parseNum(f[1], p.altOdd) || !parseNum(f[2], p.altEven))
                return fail(error, where() + "bad alternating colours");
            p.alt = true;
        } else {
            return fail(error, where() + "unknown record");
        }
    }
    // Without an end record the file is refused even if every line so far was good, since a file
    // cut at a line boundary would otherwise look complete.
    return fail(error, "no end record: the file is cut short");
}

// Expects a p that parse has accepted. The order matters: the row count and header rows come first
// because the table ignores writes outside its bounds, and the clearing comes before the new
// content, which it would otherwise wipe out.
void apply(CellTable& t, const Parsed& p) {
    t.setMaxRows(p.rows);
    t.setTwoHeaderRows(p.twoHeaders);
    int top = p.twoHeaders ? CellTable::kHeaderRowUpper : 0;
    // resetAll keeps the row count and header rows just set but drops formats and spans, so the
    // file alone decides them. A data-only file empties the texts, including those of the upper
    // header row if there is one, and leaves the colours and other formats of the table in place.
    if (p.full) {
        t.resetAll();
    } else {
        t.clearRange(0, top, t.maxCols(), p.rows, true);
    }
    for (const CellRec& c : p.cells) {
        t.setText(c.col, c.row, c.text);
        if (!p.full) continue;
        // Goes by the flag and not by the colour, so a white that was written on purpose still
        // counts as written afterwards and is not replaced by the alternating row colour.
        if (c.backSet) t.setBackColor(c.col, c.row, c.back);
        if (c.foreSet) t.setForeColor(c.col, c.row, c.fore);
        // Default values are skipped from here on, because resetAll has already put them in place.
        if (c.kind != CellKind::Static) t.setKind(c.col, c.row, c.kind);
        if (c.align != CellAlign::Default) t.setAlign(c.col, c.row, c.align);
        if (c.font > 0) t.setFontSize(c.col, c.row, c.font);
        if (!c.hint.empty()) t.setHint(c.col, c.row, c.hint);
        if (!c.items.empty()) t.setDropDownItems(c.col, c.row, c.items);
    }
    // In data-only mode the lists below are empty and alt is false, as parse refuses such records
    // there, so no further test of the mode is needed.
    for (const LineRec& l : p.cols) {
        if (l.size) t.setColWidth(l.index, l.size);
        if (l.hidden) t.setColHidden(l.index, true);
    }
    for (const LineRec& l : p.rowsInfo) {
        if (l.size) t.setRowHeight(l.index, l.size);
        if (l.hidden) t.setRowHidden(l.index, true);
    }
    for (const CellSpan& s : p.spans) t.addSpan(s.col, s.row, s.cols, s.rows);
    if (p.alt) t.setAltRowColors(true, p.altOdd, p.altEven);
}

bool readAll(const std::string& path, std::string& out, std::string* error) {
    // A folder of that name opens as a stream but throws on reading.
    std::error_code ec;
    // The overload with ec does not throw when the path cannot be examined; it returns false, and
    // the failed opening below then reports the problem.
    if (std::filesystem::is_directory(path, ec)) return fail(error, "cannot read " + path);
    // Binary mode passes the line endings through unchanged; parse handles both CR LF and LF
    // itself.
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(error, "cannot open " + path);
    try {
        out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::exception&) {
        return fail(error, "cannot read " + path);
    }
    if (in.bad()) return fail(error, "cannot read " + path);
    return true;
}

}  // namespace

// The result has no tab, line break or other control character below 0x20 and is valid UTF-8
// whatever bytes go in. Doubling the backslash keeps a text that really contains \t, as two
// characters, distinct from an escaped tab.
std::string escape(std::string_view text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        size_t n = utf8Len(text, i);
        if (c == '\\') out += "\\\\";
        else if (c == '\t') out += "\\t";
        else if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else if (c < 0x20 || c == 0x7F || n == 0) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            // Copies a whole sequence and moves on by its length; stepping by one would meet its
            // continuation bytes alone and escape them.
            out.append(text.substr(i, n));
            i += n;
            continue;
        }
        ++i;
    }
    return out;
}

// The inverse of escape. Returns no value for a backslash at the end, an unknown letter after one,
// or \x without two hex digits. An empty field is valid and gives an empty string.
std::optional<std::string> unescape(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    auto hexVal = [](char h) -> int {
        if (h >= '0' && h <= '9') return h - '0';
        if (h >= 'A' && h <= 'F') return h - 'A' + 10;
        if (h >= 'a' && h <= 'f') return h - 'a' + 10;
        return -1;
    };
    for (size_t i = 0; i < field.size(); ++i) {
        char c = field[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i >= field.size()) return std::nullopt;
        switch (field[i]) {
        case '\\': out += '\\'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'n': out += '\n'; break;
        case 'x': {
            // i stands on the x here, so both digits, at i + 1 and i + 2, must exist. For \x41
            // they give 4 * 16 + 1 = 65, the letter A; the loop's own step then passes the second
            // digit.
            if (i + 2 >= field.size()) return std::nullopt;
            int hi = hexVal(field[i + 1]), lo = hexVal(field[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
            break;
        }
        default: return std::nullopt;
        }
    }
    return out;
}

// Returns the lines without line endings, in the order parse expects: five header lines, the
// records, then the end record. Defaults are left out, so the output grows with what is in use and
// not with the size of the table.
std::vector<std::string> serializeLines(const CellTable& t, bool dataOnly) {
    std::vector<std::string> recs;
    bool two = t.twoHeaderRows();
    std::vector<int> rows;
    // The lower header row is not added as -999, because row 0 is the same row and its cells would
    // be written twice.
    if (two) rows.push_back(CellTable::kHeaderRowUpper);
    for (int r = 0; r <= t.maxRows(); ++r) rows.push_back(r);
    for (int r : rows) {
        for (int c = 0; c <= t.maxCols(); ++c) {
            const std::string& text = t.text(c, r);
            // With dataOnly an empty text is all there is to skip. Otherwise a cell without text
            // is still written if, say, it has a colour; its text field is then empty.
            if (dataOnly ? text.empty() : t.isDefaultCell(c, r)) continue;
            // Numbers are decimal: a red cell in column 2, row 5 with the text Sum becomes cell,
            // 2, 5, Sum and back=255, separated by tabs.
            std::string rec = "cell\t" + num(c) + "\t" + num(r) + "\t" + escape(text);
            if (!dataOnly) {
                // Asks whether a colour was written, not whether it differs from white, so that
                // this state survives saving and loading.
                if (t.hasBackColor(c, r)) rec += "\tback=" + num(t.backColor(c, r));
                if (t.hasForeColor(c, r)) rec += "\tfore=" + num(t.foreColor(c, r));
                if (t.kind(c, r) != CellKind::Static) rec += std::string("\tkind=") + kindName(t.kind(c, r));
                if (t.align(c, r) != CellAlign::Default) rec += std::string("\talign=") + alignName(t.align(c, r));
                if (t.fontSize(c, r) > 0) rec += "\tfont=" + num(t.fontSize(c, r));
                if (!t.hint(c, r).empty()) rec += "\thint=" + escape(t.hint(c, r));
                for (const std::string& item : t.dropDownItems(c, r)) rec += "\titem=" + escape(item);
            }
            recs.push_back(std::move(rec));
        }
    }
    if (!dataOnly) {
        for (int c = 0; c <= t.maxCols(); ++c) {
            if (!t.colWidth(c) && !t.colHidden(c)) continue;
            std::string rec = "col\t" + num(c);
            if (t.colWidth(c)) rec += "\twidth=" + num(t.colWidth(c));
            if (t.colHidden(c)) rec += "\thidden=1";
            recs.push_back(std::move(rec));
        }
        for (int r : rows) {
            if (!t.rowHeight(r) && !t.rowHidden(r)) continue;
            std::string rec = "row\t" + num(r);
            if (t.rowHeight(r)) rec += "\theight=" + num(t.rowHeight(r));
            if (t.rowHidden(r)) rec += "\thidden=1";
            recs.push_back(std::move(rec));
        }
        for (const CellSpan& s : t.spans()) {
            // Spans that no longer fit the table are not saved.
            bool rowFits = s.row == CellTable::kHeaderRowUpper ? two : s.row <= t.maxRows();
            // Row -1000 is below any row count, so a plain comparison would always let it through;
            // it is kept only while the table has two header rows.
            if (s.col > t.maxCols() || !rowFits) continue;
            recs.push_back("span\t" + num(s.col) + "\t" + num(s.row) + "\t" + num(s.cols) + "\t" + num(s.rows));
        }
        if (t.altRowColors())
            recs.push_back("alt\t" + num(t.altRowColorOdd()) + "\t" + num(t.altRowColorEven()));
    }

    std::vector<std::string> out;
    // Six more lines than records: five for the header and one for the end record.
    out.reserve(recs.size() + 6);
    out.push_back(std::string(kMagic) + "\t" + num(kVersion));
    out.push_back("name\t" + escape(t.name()));
    out.push_back("size\t" + num(t.maxCols()) + "\t" + num(t.maxRows()));
    out.push_back(std::string("headers\t") + (two ? "2" : "1"));
    out.push_back(std::string("mode\t") + (dataOnly ? "data" : "full"));
    // Counts the records alone, without header lines and end record, just as parse does when it
    // compares.
    size_t count = recs.size();
    for (std::string& r : recs) out.push_back(std::move(r));
    out.push_back("end\t" + num(count));
    return out;
}

// Ends each line with CR LF, the last one too; parse accepts that final line ending after the end
// record.
std::string serialize(const CellTable& t, bool dataOnly) {
    std::string out;
    for (const std::string& l : serializeLines(t, dataOnly)) {
        out += l;
        out += "\r\n";
    }
    return out;
}

// error is written only on failure, so on success it keeps whatever it held before. The table's
// own name and column count decide whether the bytes fit it.
bool parseInto(CellTable& table, std::string_view bytes, std::string* error) {
    Parsed p;
    if (!parse(table, bytes, p, error)) return false;
    apply(table, p);
    return true;
}

// Passes on the result and the message of writeLinesAtomic unchanged.
bool save(const CellTable& table, const std::string& path, bool dataOnly, std::string* error) {
    return writeLinesAtomic(path, serializeLines(table, dataOnly), error);
}

// A file that cannot be read ends here before parsing starts, so the table is untouched in that
// case too.
bool load(CellTable& table, const std::string& path, std::string* error) {
    std::string bytes;
    if (!readAll(path, bytes, error)) return false;
    return parseInto(table, bytes, error);
}

}  // namespace zq::GridFile
