// PropertyBag: the stored properties of one control instance, kept by its host
// window. An ordered list of keys with typed values (32-bit integer, byte,
// Boolean, string, font, picture) and a text form that reads back to an equal
// bag.
//
// Text form (UTF-8 when written to a file), one record per line, CR LF:
//   FillgaugeBag<TAB>1
//   <key><TAB><type><TAB><value>
// types: long, byte, bool (0/1), string (\\ \t \n \r escaped), font (the
// font's description), picture (PNG in base64; empty for none).
#pragma once

#include <QFont>
#include <QImage>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "fillgauge_export.h"

namespace zq {

class FILLGAUGE_EXPORT PropertyBag {
public:
    // A picture value; an empty (null) image stands for "no picture".
    struct Picture {
        QImage image;
        bool operator==(const Picture& o) const;
    };
    using Value = std::variant<std::int32_t, std::uint8_t, bool, QString, QFont, Picture>;

    // Writes key: replaces its value in place when present, else appends.
    void write(const QString& key, Value v);
    // The value of key, or nullptr when the bag holds no such key.
    const Value* find(const QString& key) const;
    bool contains(const QString& key) const { return find(key) != nullptr; }
    // Removes key; true when it was there.
    bool remove(const QString& key);

    QStringList keys() const;
    int size() const { return static_cast<int>(items_.size()); }

    QString toText() const;
    // Reads the text form. A malformed text gives nothing and, when error is
    // given, a message naming the line and what is wrong with it.
    static std::optional<PropertyBag> fromText(const QString& text, QString* error = nullptr);

    bool operator==(const PropertyBag& o) const { return items_ == o.items_; }

private:
    std::vector<std::pair<QString, Value>> items_;
};

}  // namespace zq
