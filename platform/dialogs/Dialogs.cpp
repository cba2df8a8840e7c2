/*
 * Holds what the dialog classes share: the message title, the conversion between packed colours
 * and QColor, and the translation of bar-separated file filters into Qt's form.
 */
#include "Dialogs.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QStringList>

namespace zq {

QString applicationTitle() {
    // The display name belongs to QGuiApplication; with a plain core application, or none yet, the
    // cast gives null and the application name serves.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        return QGuiApplication::applicationDisplayName();
    }
    return QCoreApplication::applicationName();
}

QColor colorFromBgr(std::uint32_t bgr) {
    // Red is the low byte: 0x00FF8000 gives red 0, green 128, blue 255. The top byte is ignored.
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

std::uint32_t bgrFromColor(const QColor& color) {
    const QColor c = color.toRgb();
    return static_cast<std::uint32_t>(c.red()) | (static_cast<std::uint32_t>(c.green()) << 8) |
           (static_cast<std::uint32_t>(c.blue()) << 16);
}

QString qtFileFilter(const QString& filter) {
    // Without a bar the filter is taken to be in Qt's form already.
    if (!filter.contains(QLatin1Char('|'))) return filter;
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    // Steps over description and patterns together; a last description without patterns is
    // dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1].trimmed();
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // "*.*" means every file, with or without an extension.
        patterns.replace(QStringLiteral("*.*"), QStringLiteral("*"));
        // A description that already ends in its patterns ("ZQ540 Pattern
        // Data(*.ZQP)") is taken as it stands: Qt reads the patterns from the
        // last parentheses, and the chooser shows them once.
        const QString text = parts[i].trimmed();
        const qsizetype open = text.lastIndexOf(QLatin1Char('('));
        if (text.endsWith(QLatin1Char(')')) && open >= 0) {
            QString named = text.mid(open + 1, text.size() - open - 2).trimmed();
            named.replace(QLatin1Char(';'), QLatin1Char(' '));
            named.replace(QStringLiteral("*.*"), QStringLiteral("*"));
            if (named.simplified() == patterns.simplified()) {
                entries << text;
                continue;
            }
            // The last parentheses hold something other than the patterns, so they are replaced:
            // "Data(old)|*.ZQP" becomes "Data (*.ZQP)", while "Data(*.ZQP)|*.ZQP" was kept above.
            entries << text.left(open).trimmed() + QStringLiteral(" (") + patterns + QLatin1Char(')');
            continue;
        }
        entries << text + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return entries.join(QStringLiteral(";;"));
}

}  // namespace zq
