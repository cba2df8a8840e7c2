// The viewer's exports of the displayed samples: a fixed-width text file and
// a workbook (.xlsx, written with libxlsxwriter in constant-memory mode).
// Pure functions over a row source: the main window hands in its displayed
// samples, tests a few vectors. Both writers fill a temporary file beside the
// target and rename it over the target only when it is complete, so a failed
// export never destroys the old file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <QString>

namespace zq {

// The rows an export writes: the displayed samples in display order, each
// with its label in the current X label format.
class ExportRows {
public:
    virtual ~ExportRows() = default;
    virtual std::size_t size() const = 0;
    // Writes the label of row i into `out` (replacing what it held).
    virtual void label(std::size_t i, std::string& out) const = 0;
    virtual double pv(std::size_t i) const = 0;
    virtual double sv(std::size_t i) const = 0;
    virtual double mv(std::size_t i) const = 0;
};

// Rows held in vectors of equal length.
struct ExportRowVectors : ExportRows {
    std::vector<std::string> labels;
    std::vector<double> pvs, svs, mvs;

    void add(std::string label, double pv, double sv, double mv);
    std::size_t size() const override { return labels.size(); }
    void label(std::size_t i, std::string& out) const override { out = labels[i]; }
    double pv(std::size_t i) const override { return pvs[i]; }
    double sv(std::size_t i) const override { return svs[i]; }
    double mv(std::size_t i) const override { return mvs[i]; }
};

// ---- names ------------------------------------------------------------------

// The chosen name with ".TXT" appended unless its last four characters,
// upper-cased, already are ".TXT" (report -> report.TXT, report.txt stays,
// report.csv -> report.csv.TXT).
QString TextExportName(const QString& chosen);
// The chosen name ending in ".xlsx": kept when it ends so already (any case),
// its ending ".xls" (any case) replaced (book.XLS -> book.xlsx), otherwise
// ".xlsx" appended (book -> book.xlsx, a.b -> a.b.xlsx).
QString WorkbookExportName(const QString& chosen);

// ---- numbers ----------------------------------------------------------------

// The system's decimal separator (for texts that only people read).
std::string SystemDecimalPoint();

// A value's general text: up to 15 significant digits, no group separators,
// `point` as the decimal separator, exponent form for magnitudes from 1E+15
// up and below 1E-4 ("1E+108", "1.5E-05"). A value that is not finite is a
// hidden point and is written as 1E+108, like every hidden point.
std::string GeneralNumberText(double v, std::string_view point = ".");

// The number a workbook cell gets for a value: the value of its general text
// (15 significant digits), and 1E+108 for a value that is not finite.
double WorkbookNumber(double v);

// ---- text file ----------------------------------------------------------------

inline constexpr int kTextFieldWidth = 10;

// "Date/Time" and 11 blanks, then "PV", "SV", "MV" right-aligned in fields
// of 10 characters (no line ending).
std::string TextExportHeader();
// Appends `label`, one blank, then the PV, SV and MV texts, each right-aligned
// in a field of 10 characters; a longer text is written whole (its field
// widens), never cut. No line ending.
void AppendTextExportLine(std::string& out, std::string_view label, double pv, double sv,
                          double mv, std::string_view point);

// Writes the header and one line per row, each ending with CR LF, to `path`
// (through a temporary file). False, with the reason in `error`, when the file
// cannot be written; the old file at `path` is then untouched.
bool WriteTextExport(const std::string& path, const ExportRows& rows, std::string_view point,
                     std::string* error = nullptr);

// ---- workbook -------------------------------------------------------------------

inline constexpr std::size_t kWorkbookSheetRows = 60000;

// "Data1", "Data2", ... for sheet index 0, 1, ...
std::string WorkbookSheetName(std::size_t sheetIndex);

// Writes the rows as a workbook: one sheet per 60,000 rows, named Data1,
// Data2, ... in that order, each with the header row "Date/Time", "PV", "SV",
// "MV"; row i goes to row (i mod 60000) + 2 of its sheet, the label as a text
// in column A and PV, SV, MV as numbers in B, C, D. No rows give one sheet
// with the header alone. Memory stays flat whatever the row count. False,
// with the reason in `error`, when the workbook cannot be written; the old
// file at `path` is then untouched.
bool WriteWorkbookExport(const std::string& path, const ExportRows& rows,
                         std::string* error = nullptr);

}  // namespace zq
