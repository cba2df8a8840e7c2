/*
 * Keeps typed property values in an ordered list of keys and converts that list to and from
 * tab-separated text. toText() walks the list and picks a type word and a text for each value;
 * fromText() goes the other way and gives up at the first bad line, so a caller gets a whole bag
 * or none. The helpers form pairs that must stay inverse to each other: escape() with unescape(),
 * intText() with parseInt(), pictureText() with pictureFrom(). Keys stay unique because write()
 * replaces an existing entry and fromText() refuses a repeated one.
 */
#include "PropertyBag.h"

#include <QBuffer>
#include <QByteArray>

#include <algorithm>
#include <charconv>

namespace zq {

namespace {

constexpr const char* kMagic = "FillgaugeBag";
constexpr const char* kVersion = "1";

// Tabs separate fields and line breaks separate records, so neither may appear raw inside a key or
// value. The backslash is doubled so that a literal backslash followed by t does not read back as
// a tab.
QString escape(const QString& s) {
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        default: out += c;
        }
    }
    return out;
}

std::optional<QString> unescape(const QString& s) {
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c != u'\\') {
            out += c;
            continue;
        }
        // Steps onto the letter after the backslash; a backslash at the very end has no letter and
        // makes the whole text invalid.
        if (++i >= s.size()) return std::nullopt;
        switch (s[i].unicode()) {
        case '\\': out += u'\\'; break;
        case 't': out += u'\t'; break;
        case 'n': out += u'\n'; break;
        case 'r': out += u'\r'; break;
        default: return std::nullopt;
        }
    }
    return out;
}

template <class Int>
std::optional<Int> parseInt(const QString& s) {
    const QByteArray b = s.toLatin1();
    Int v{};
    const char* end = b.constData() + b.size();
    auto [p, ec] = std::from_chars(b.constData(), end, v);
    // from_chars stops at the first character it cannot use, so the end check is what refuses
    // "12x", which would otherwise read as 12. A value out of range for Int is reported through
    // ec.
    if (ec != std::errc() || p != end || b.isEmpty()) return std::nullopt;
    return v;
}

template <class Int>
QString intText(Int v) {
    char buf[24];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    (void)ec;
    return QString::fromLatin1(buf, p - buf);
}

QString pictureText(const QImage& img) {
    // No picture is written as an empty value, which pictureFrom() turns back into a null image.
    if (img.isNull()) return {};
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return QString::fromLatin1(png.toBase64());
}

std::optional<QImage> pictureFrom(const QString& s) {
    if (s.isEmpty()) return QImage();
    // Strict decoding: a stray character fails the record instead of being skipped.
    auto decoded = QByteArray::fromBase64Encoding(s.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    QImage img;
    if (!img.loadFromData(*decoded, "PNG")) return std::nullopt;
    return img;
}

}  // namespace

bool PropertyBag::Picture::operator==(const Picture& o) const {
    // Two missing pictures are equal, and a missing one differs from any real one. Real ones are
    // compared by size and then as ARGB32, so a picture that came back from PNG in another pixel
    // format still matches.
    if (image.isNull() || o.image.isNull()) return image.isNull() == o.image.isNull();
    return image.size() == o.image.size() &&
           image.convertToFormat(QImage::Format_ARGB32) == o.image.convertToFormat(QImage::Format_ARGB32);
}

void PropertyBag::write(const QString& key, Value v) {
    for (auto& item : items_) {
        if (item.first == key) {
            item.second = std::move(v);
            return;
        }
    }
    // New keys go to the end. The order matters beyond display: operator== compares the lists
    // entry by entry, so the same keys in another order make unequal bags.
    items_.emplace_back(key, std::move(v));
}

// The pointer refers into the list itself, so a later write() of a new key or a remove() may leave
// it dangling.
const PropertyBag::Value* PropertyBag::find(const QString& key) const {
    for (const auto& item : items_)
        if (item.first == key) return &item.second;
    return nullptr;
}

bool PropertyBag::remove(const QString& key) {
    auto it = std::find_if(items_.begin(), items_.end(), [&](const auto& i) { return i.first == key; });
    if (it == items_.end()) return false;
    items_.erase(it);
    return true;
}

QStringList PropertyBag::keys() const {
    QStringList out;
    for (const auto& item : items_) out << item.first;
    return out;
}

QString PropertyBag::toText() const {
    QString out = QString::fromLatin1(kMagic) + u'\t' + QString::fromLatin1(kVersion) + QStringLiteral("\r\n");
    for (const auto& [key, value] : items_) {
        QString type;
        QString text;
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                // The branches cover the alternatives of Value, with Picture as the final else. A
                // type added to Value needs a branch here and a matching type word in fromText().
                if constexpr (std::is_same_v<T, std::int32_t>) {
                    type = QStringLiteral("long");
                    text = intText(v);
                } else if constexpr (std::is_same_v<T, std::uint8_t>) {
                    type = QStringLiteral("byte");
                    text = intText(unsigned{v});
                } else if constexpr (std::is_same_v<T, bool>) {
                    type = QStringLiteral("bool");
                    text = v ? QStringLiteral("1") : QStringLiteral("0");
                } else if constexpr (std::is_same_v<T, QString>) {
                    type = QStringLiteral("string");
                    text = escape(v);
                } else if constexpr (std::is_same_v<T, QFont>) {
                    type = QStringLiteral("font");
                    text = escape(v.toString());
                } else {
                    type = QStringLiteral("picture");
                    text = pictureText(v.image);
                }
            },
            value);
        out += escape(key) + u'\t' + type + u'\t' + text + QStringLiteral("\r\n");
    }
    return out;
}

std::optional<PropertyBag> PropertyBag::fromText(const QString& text, QString* error) {
    auto fail = [error](int line, const QString& why) -> std::optional<PropertyBag> {
        if (error) *error = QStringLiteral("property bag line %1: %2").arg(line).arg(why);
        return std::nullopt;
    };
    QStringList lines = text.split(u'\n');
    // Removing one trailing CR lets both LF and CR LF files load. No data is lost, since escape()
    // writes a CR inside a value as an escape.
    for (auto& l : lines)
        if (l.endsWith(u'\r')) l.chop(1);
    // The line break after the last record leaves one empty string behind. Further blank lines are
    // kept and fail the three-field check below.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    if (lines.isEmpty()) return fail(1, QStringLiteral("empty text"));
    if (lines[0] != QString::fromLatin1(kMagic) + u'\t' + QString::fromLatin1(kVersion))
        return fail(1, QStringLiteral("not a property bag of version 1"));

    PropertyBag bag;
    for (int i = 1; i < lines.size(); ++i) {
        const int lineNo = i + 1;
        const QStringList f = lines[i].split(u'\t');
        if (f.size() != 3) return fail(lineNo, QStringLiteral("expected key, type and value"));
        const auto key = unescape(f[0]);
        if (!key || key->isEmpty()) return fail(lineNo, QStringLiteral("bad key"));
        if (bag.contains(*key)) return fail(lineNo, QStringLiteral("key %1 given twice").arg(*key));
        const QString& type = f[1];
        const QString& v = f[2];
        if (type == u"long") {
            auto n = parseInt<std::int32_t>(v);
            if (!n) return fail(lineNo, QStringLiteral("bad 32-bit number"));
            bag.items_.emplace_back(*key, *n);
        } else if (type == u"byte") {
            auto n = parseInt<unsigned>(v);
            // Parsing into a wider type lets 300 be seen and refused rather than wrapped to 44.
            if (!n || *n > 255) return fail(lineNo, QStringLiteral("bad byte"));
            // The cast selects the byte alternative of Value; a plain unsigned would not name one
            // of its types.
            bag.items_.emplace_back(*key, static_cast<std::uint8_t>(*n));
        } else if (type == u"bool") {
            if (v != u"0" && v != u"1") return fail(lineNo, QStringLiteral("bad Boolean"));
            bag.items_.emplace_back(*key, v == u"1");
        } else if (type == u"string") {
            auto s = unescape(v);
            if (!s) return fail(lineNo, QStringLiteral("bad escape in string"));
            bag.items_.emplace_back(*key, *s);
        } else if (type == u"font") {
            auto s = unescape(v);
            QFont font;
            if (!s || !font.fromString(*s)) return fail(lineNo, QStringLiteral("bad font"));
            bag.items_.emplace_back(*key, font);
        } else if (type == u"picture") {
            auto img = pictureFrom(v);
            if (!img) return fail(lineNo, QStringLiteral("bad picture"));
            bag.items_.emplace_back(*key, Picture{*img});
        } else {
            return fail(lineNo, QStringLiteral("unknown type %1").arg(type));
        }
    }
    return bag;
}

}  // namespace zq
