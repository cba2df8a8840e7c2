/*
 * Holds the preview's rules apart from its widgets: zoom names and codes, the settings table, the
 * limits of the page boxes, header and footer codes, and messages for failed saves and prints. The
 * table keeps headings in row 0 and one job per row, found by the key in column 1. readJob() and
 * writeJob() must agree on the column numbers, since they are the two ends of the same file. A
 * finished print job yields an empty message, and a failed one yields text to show.
 */
#include "frmPL_PrintPreviewLogic.h"

#include <algorithm>
#include <filesystem>

#include <unistd.h>

#include <QDir>

#include "GridPrint.h"
#include "Numbers.h"
#include "PrintJob.h"

namespace zq::PrintPreviewLogic {

namespace {
std::string str(const QString& s) { return s.toStdString(); }
QString qs(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

const QStringList& zoomTexts()
{
    // The order is the coding: a name's index is the zoom code that is saved and given to the
    // preview.
    static const QStringList t = {QStringLiteral("WHOLE PAGE"),  QStringLiteral("NORMAL SIZE"),
                                  QStringLiteral("PERCENTAGE"),  QStringLiteral("PAGE WIDTH"),
                                  QStringLiteral("PAGE HEIGHT"), QStringLiteral("MULTIPLE PAGE")};
    return t;
}

int zoomCodeOfText(const QString& text)
{
    // Matches whole names in either case: "page width" gives 3, and "page" gives -1.
    return int(zoomTexts().indexOf(text.toUpper()));
}

int zoomCodeFromCell(const std::string& cell, int current)
{
    // Only 0 to 5 are codes. A cell with 7 returns the caller's current code instead.
    const std::int64_t v = roundHalfEven(readNumber(cell));
    if (v >= 0 && v <= 5)
        return int(v);
    return current;
}

void prepareConfigTable(CellTable& table)
{
    static const char* const headers[kConfigColumns] = {
        "화면명",      "Type",          "Multi Col Count", "Multi Row Count",
        "Percent",     "Top Margin",    "Bottom Margin",   "Left Margin",
        "Right Margin", "Header",       "Footer",          "Paper Direction"};
    table.setMaxCols(kConfigColumns);
    // Drops the data rows and leaves the heading row 0, which is filled next.
    table.setMaxRows(0);
    for (int c = 0; c < kConfigColumns; ++c)
        table.setText(c + 1, 0, headers[c]);
}

int findJobRow(const CellTable& table, const std::string& key)
{
    // Data rows start at 1, which leaves 0 free to mean that the key was not found. With duplicate
    // keys the first row wins.
    for (int r = 1; r <= table.maxRows(); ++r)
        if (table.text(1, r) == key)
            return r;
    return 0;
}

bool readJob(const CellTable& table, const std::string& key, Settings& s)
{
    // When the key is missing, s is left untouched. Otherwise an empty cell overwrites its field
    // with an empty text; only the zoom code has a fallback.
    const int r = findJobRow(table, key);
    if (r == 0)
        return false;
    s.zoomCode = zoomCodeFromCell(table.text(2, r), s.zoomCode);
    s.cols = qs(table.text(3, r));
    s.rows = qs(table.text(4, r));
    s.percent = qs(table.text(5, r));
    s.top = qs(table.text(6, r));
    s.bottom = qs(table.text(7, r));
    s.left = qs(table.text(8, r));
    s.right = qs(table.text(9, r));
    s.header = qs(table.text(10, r));
    s.footer = qs(table.text(11, r));
    // The counterpart of the "2 " that writeJob() stores. Any other number means portrait.
    s.landscape = readNumber(table.text(12, r)) == 2;
    return true;
}

void writeJob(CellTable& table, const std::string& key, const Settings& s, int zoomCode)
{
    int r = findJobRow(table, key);
    // An unknown key gets a new row at the end, and its key cell must be filled or the next search
    // would miss it.
    if (r == 0) {
        if (table.maxCols() < kConfigColumns)
            table.setMaxCols(kConfigColumns);
        table.setMaxRows(table.maxRows() + 1);
        r = table.maxRows();
        table.setText(1, r, key);
    }
    // A negative code stands for a text that is no zoom mode, so the cell keeps what it had.
    if (zoomCode >= 0)
        table.setText(2, r, std::to_string(zoomCode));
    table.setText(3, r, str(s.cols));
    table.setText(4, r, str(s.rows));
    table.setText(5, r, str(s.percent));
    table.setText(6, r, str(s.top));
    table.setText(7, r, str(s.bottom));
    table.setText(8, r, str(s.left));
    table.setText(9, r, str(s.right));
    table.setText(10, r, str(s.header));
    table.setText(11, r, str(s.footer));
    table.setText(12, r, s.landscape ? "2 " : "1 ");
}

QString keepDigits(const QString& text)
{
    QString out;
    // Compares with '0' to '9' because QChar::isDigit() would also accept the digits of other
    // scripts.
    for (QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out += c;
    return out;
}

QString limitPageBox(const QString& text, std::int64_t pageCount)
{
    const QString digits = keepDigits(text);
    // Compared as a number of any length: "99999999999999999999" is above any count.
    QString trimmed = digits;
    // Zeros are stripped only for the comparison. With 10 pages "007" is returned as typed, while
    // "012" becomes "10".
    while (trimmed.size() > 1 && trimmed.front() == QLatin1Char('0'))
        trimmed.remove(0, 1);
    // With no pages the limit is still 1, so the result is never below 1.
    const std::int64_t count = std::max<std::int64_t>(1, pageCount);
    if (trimmed.isEmpty() || trimmed == QLatin1String("0"))
        return QStringLiteral("1");
    // Eighteen digits always fit in 64 bits, so the size test has to come before the conversion.
    if (trimmed.size() > 18 || trimmed.toLongLong() > count)
        return QString::number(count);
    return digits;
}

QString limitEndPageBox(const QString& endText, const QString& startText, std::int64_t pageCount)
{
    const QString end = limitPageBox(endText, pageCount);
    // An empty start box converts to 0 and so sets no lower bound.
    const std::int64_t start = keepDigits(startText).toLongLong();
    if (end.toLongLong() < start)
        return QString::number(start);
    return end;
}

QString headerCodes(const QString& headerText, const QString& printDateLine)
{
    QString h = QStringLiteral(
        "/fn\"Arial\" /fz\"20\"/fb1 /fi0 /fu0 /fk0 /fs1"
        "/fn\"Arial\" /fz\"12\"/fb1 /fi0 /fu0 /fk0 /fs2");
    // The first font set carries the centred title and the second the page number. The date line,
    // if there is one, follows the last line break and so stands on its own line.
    h += QStringLiteral("/f1/c") + headerText + QStringLiteral("/n/n/n/n/n/f2/rPage #/p/n");
    if (!printDateLine.isEmpty())
        h += printDateLine;
    return h;
}

QString footerCodes(const QString& footerText)
{
    return QStringLiteral("/fn\"Arial\" /fz\"16\"/fb1 /fi0 /fu0 /fk0 /fs3/f3/c") + footerText;
}

QString printDateLine(const QString& isoDate)
{
    return QStringLiteral("Print Date : ") + isoDate;
}

int marginTwips(const QString& mmText)
{
    return millimetresToTwips(readNumber(mmText));
}

double marginInches(const std::string& mmText)
{
    // 0.03937 inches to the millimetre, so "10" gives 0.3937.
    return readNumber(mmText) * 0.03937;
}

QString saveErrorMessage(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path p(path);
    // A bare file name has no parent path, so the current directory is checked instead.
    const fs::path dir = p.has_parent_path() ? p.parent_path() : fs::path(".");
    if (!fs::is_directory(dir, ec))
        return QStringLiteral("76 : Path not found");
    // A file that does not exist yet is no permission problem by itself, so its own access is
    // tested only after exists().
    if (::access(dir.c_str(), W_OK) != 0 || (fs::exists(p, ec) && ::access(p.c_str(), W_OK) != 0))
        return QStringLiteral("70 : Permission denied");
    return QStringLiteral("75 : Path/File access error");
}

QString printProblemMessage(const PrintJob& job)
{
    switch (job.problem()) {
    case PrintJob::Problem::None:
        return {};
    case PrintJob::Problem::NoPrinter:
        return QStringLiteral("Print could not start: no printer is installed.");
    case PrintJob::Problem::NoDefault:
        return QStringLiteral("Print could not start: no printer is set as the default.");
    case PrintJob::Problem::ServiceDown:
        return QStringLiteral("Print could not start: the print service is not running.");
    case PrintJob::Problem::ServiceError:
        return QStringLiteral("Print could not start: the print service answered \"%1\".").arg(job.reason());
    // These failures can name a file, folder or printer, so printFailedMessage() words them.
    case PrintJob::Problem::FileNotWritable:
    case PrintJob::Problem::NotTaken:
    case PrintJob::Problem::NotWritten:
        break;
    }
    return printFailedMessage(job);
}

QString printFailedMessage(const PrintJob& job)
{
    // None arrives here from handOver() when the drawing failed without the job noting a problem,
    // and it is reported as an unwritten document.
    if (job.problem() == PrintJob::Problem::NotWritten || job.problem() == PrintJob::Problem::None) {
        const QString folder = QDir::toNativeSeparators(job.documentFolder());
        if (job.reason().isEmpty())
            return QStringLiteral("Print could not start: the print document could not be written in \"%1\".")
                .arg(folder);
        // Both texts go into one arg() call, so a "%2" inside the folder name is not taken for a
        // placeholder.
        return QStringLiteral("Print could not start: the print document could not be written in \"%1\" (%2).")
            .arg(folder, job.reason());
    }
    if (!job.toPrinter())
        return QStringLiteral("Print could not start: \"%1\" cannot be written.").arg(job.destination());
    if (job.reason().isEmpty())
        return QStringLiteral("Print could not start: the printer \"%1\" did not take the job.").arg(job.destination());
    return QStringLiteral("Print could not start: the printer \"%1\" did not take the job (%2).")
        .arg(job.destination(), job.reason());
}

QString handOver(PrintJob& job, bool drawn)
{
    // An undrawn job is abandoned and never finished, so no partial document is handed over. Both
    // failures end in the message below.
    if (!drawn)
        job.abandon();
    else if (job.finish())
        return {};
    return printFailedMessage(job);
}

}  // namespace zq::PrintPreviewLogic
