// The rows of the data list, computed from the module's sample columns when
// they are drawn or printed: nothing is copied, so ten million samples list
// and scroll at once. One object serves the list view (a Qt item model) and
// the grid printing (a print source): the data list is the print job's grid.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <QAbstractTableModel>

#include "GridPrint.h"
#include "mdlZQ540_Plotta.h"

namespace zq {

// Back colour of the rows inside the selected range in "All Data" (&HC0FFFF).
inline constexpr Color kRangeHighlight = 0x00C0FFFF;


class DataListModel : public QAbstractTableModel, public GridPrintSource {
    Q_OBJECT
public:
    enum class Mode { SelectedRange, AllData };

    explicit DataListModel(const mdlZQ540_Plotta& m, QObject* parent = nullptr);

    // Empties the list and fills it again in `mode`.
    void fill(Mode mode);
    Mode mode() const { return mode_; }

    // Row r (0-based) of the list.
    std::int64_t rows() const { return rows_; }
    QString label(std::int64_t r) const;
    // PV, SV, MV text of row r (col 1..3); empty for a hidden point.
    QString value(std::int64_t r, int col) const;
    bool highlighted(std::int64_t r) const;

    // QAbstractTableModel: columns "Date / Time", "PV", "SV", "MV".
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

    // GridPrintSource: data columns 1..4, data rows 1..rows().
    int columnCount() const override { return 4; }
    std::int64_t rowCount() const override { return rows_; }
    QString headerText(int col) const override;
    QString cellText(int col, std::int64_t row) const override;
    std::optional<Color> backColor(int col, std::int64_t row) const override;
    bool alignRight(int col) const override { return col >= 2; }
    int columnWidthTwips(int col) const override;

private:
    std::size_t pos(std::int64_t r) const;

    const mdlZQ540_Plotta& m_;
    Mode mode_ = Mode::SelectedRange;
    std::int64_t rows_ = 0;
    std::string point_ = ".";  // the system's decimal separator
    // The range bounds as label keys when both are of the canonical shape.
    std::optional<std::int64_t> startKey_, endKey_;
};

}  // namespace zq
