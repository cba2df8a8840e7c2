// PDF output checks for printing tests: a printer that writes a PDF file, and
// poppler's pdfinfo / pdftotext on the result (scripts/test installs
// poppler-utils; tests skip their PDF checks when the tools are missing).
#pragma once

#include <memory>

#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace zq::test {

inline bool havePoppler()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty();
}

inline QString runTool(const QString& tool, const QStringList& args)
{
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline QString pdfInfo(const QString& path) { return runTool(QStringLiteral("pdfinfo"), {path}); }

// Number of pages; -1 when pdfinfo cannot read the file.
inline int pdfPages(const QString& path)
{
    for (const QString& line : pdfInfo(path).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

// The first page's size in points (empty when unreadable).
inline QSizeF pdfPageSize(const QString& path)
{
    const auto m = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)")).match(pdfInfo(path));
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

// The text of page `page` (all pages when 0), laid out as on the page.
inline QString pdfText(const QString& path, int page = 0)
{
    QStringList args{QStringLiteral("-layout")};
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    return runTool(QStringLiteral("pdftotext"), args << path << QStringLiteral("-"));
}

// A high-resolution printer that writes an A4 PDF to `path`.
inline std::unique_ptr<QPrinter> pdfPrinter(const QString& path)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    printer->setPageSize(QPageSize(QPageSize::A4));
    return printer;
}

}  // namespace zq::test
