// The print preview's rules that need no window: the settings row per print
// job in PrintPreView.CFG, the box rules (digits, page limits), the zoom mode
// codes and the header and footer codes given to the grid's printing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <QString>
#include <QStringList>

#include "CellTable.h"

namespace zq {
class PrintJob;
}

namespace zq::PrintPreviewLogic {

// The zoom mode list; an item's position is its zoom mode code.
const QStringList& zoomTexts();
// The code of a list text (upper-cased first); -1 when it is none of the six.
int zoomCodeOfText(const QString& text);
// The zoom mode stored in column 2: 0 or an unreadable value is 0 (whole
// page), 1..5 their mode, any other number keeps `current`.
int zoomCodeFromCell(const std::string& cell, int current);

// The settings table (hidden grid `SprdConfigFile`): 12 columns, one row per job.
constexpr int kConfigColumns = 12;
constexpr const char* kConfigTableName = "SprdConfigFile";
constexpr const char* kConfigFileName = "PrintPreView.CFG";
// Column headers as the design has them, no rows.
void prepareConfigTable(CellTable& table);
// The first data row whose column 1 equals `key` exactly; 0 when there is none.
int findJobRow(const CellTable& table, const std::string& key);

// What the preview's controls hold, as texts (the boxes keep what was typed).
struct Settings {
    int zoomCode = 0;  // 0..5
    QString cols = QStringLiteral("1"), rows = QStringLiteral("1");
    QString percent = QStringLiteral("100");
    QString top = QStringLiteral("0"), bottom = QStringLiteral("0"), left = QStringLiteral("0"),
            right = QStringLiteral("0");
    QString header, footer;
    bool landscape = false;
};

// Applies the row of `key` over `s`; false (and `s` unchanged) without one.
bool readJob(const CellTable& table, const std::string& key, Settings& s);
// Writes `s` into the row of `key`, appending one when missing. zoomCode -1
// leaves column 2 as it is.
void writeJob(CellTable& table, const std::string& key, const Settings& s, int zoomCode);

// Keeps the digits 0..9 of a text, in their order.
QString keepDigits(const QString& text);
// A page box after a change: its digits, held to 1..pageCount ("1" below 1).
QString limitPageBox(const QString& text, std::int64_t pageCount);
// The end page box: as above, and not below the start page.
QString limitEndPageBox(const QString& endText, const QString& startText, std::int64_t pageCount);

// Header and footer codes of the grid's printout.
QString headerCodes(const QString& headerText, const QString& printDateLine);
QString footerCodes(const QString& footerText);
// "Print Date : YYYY-MM-DD" for a date given as YYYY-MM-DD.
QString printDateLine(const QString& isoDate);

// Grid margins in twips from a millimetre box (x 56.7).
int marginTwips(const QString& mmText);
// Chart margins in inches from a millimetre cell (x 0.03937); empty reads 0.
double marginInches(const std::string& mmText);

// The message of a failed save: an error number, " : " and its description.
QString saveErrorMessage(const std::string& path);

// Why a print job cannot start: no printer installed, none set as the
// default, the print service not running or its own reason, a file that
// cannot be written. Empty when it can.
QString printProblemMessage(const PrintJob& job);
// The message for a job whose document could not be handed over: the
// document could not be written (its folder and the system's reason), the
// printer did not take it (with the service's reason), or the file cannot
// be written.
QString printFailedMessage(const PrintJob& job);
// Hands a job whose pages were drawn (`drawn`) over, or drops it when they
// were not. The message to show when nothing was handed over; empty when it was.
QString handOver(PrintJob& job, bool drawn);

}  // namespace zq::PrintPreviewLogic
