/*
 * Serves the loaded samples as text to a Qt view and to the grid printing, working out each cell
 * from the module's columns when asked. fill() fixes the mode, row count and range bounds, and the
 * cell methods read the module through them. Call fill() again after the samples or the range
 * change, or the row count and highlight go stale.
 */
#include "DataListModel.h"

#include "ViewerExports.h"

#include <charconv>

#include <QBrush>
#include <QColor>
#include <QLocale>

namespace zq {

DataListModel::DataListModel(const mdlZQ540_Plotta& m, QObject* parent)
    : QAbstractTableModel(parent), m_(m)
{
    point_ = SystemDecimalPoint();
}

void DataListModel::fill(Mode mode)
{
    // Mode, row count and bounds change together inside the reset, so an attached view drops its
    // old indexes and asks again.
    beginResetModel();
    mode_ = mode;
    rows_ = mode == Mode::AllData ? std::int64_t(m_.gLoadedCount) : std::int64_t(m_.ShownCount());
    // Capped by the label count: with 100 samples loaded but 80 labels, 80 rows are listed.
    rows_ = std::min<std::int64_t>(rows_, std::int64_t(m_.gAllLabel.size()));
    startKey_ = LabelColumn::keyOf(m_.gRangeStart);
    endKey_ = LabelColumn::keyOf(m_.gRangeEnd);
    endResetModel();
}

std::size_t DataListModel::pos(std::int64_t r) const
{
    // Doesn't check r; value() tests it against rows_ first.
    return mode_ == Mode::AllData ? std::size_t(r) : m_.ShownPos(std::size_t(r));
}

QString DataListModel::label(std::int64_t r) const
{
    if (r < 0 || r >= rows_)
        return {};
    if (mode_ == Mode::AllData)
        return QString::fromStdString(m_.gAllLabel.text(std::size_t(r)));
    return QString::fromStdString(m_.gShownLabel(std::size_t(r)));
}

QString DataListModel::value(std::int64_t r, int col) const
{
    if (r < 0 || r >= rows_ || col < 1 || col > 3)
        return {};
    const std::size_t p = pos(r);
    const double v = col == 1 ? m_.gAllPV[p] : col == 2 ? m_.gAllSV[p] : m_.gAllMV[p];
    if (v == kHiddenSample)
        return {};
    return QString::fromStdString(GeneralNumberText(v, point_));
}

bool DataListModel::highlighted(std::int64_t r) const
{
    if (mode_ != Mode::AllData || r < 0 || r >= rows_)
        return false;
    const std::size_t p = std::size_t(r);
    // Keys of canonical labels sort as their texts do; other labels compare as text.
    if (startKey_ && endKey_ && m_.gAllLabel.isCanonical(p)) {
        const std::int64_t k = m_.gAllLabel.key(p);
        return *startKey_ <= k && k <= *endKey_;
    }
    // Text order matches time order only for zero-padded labels: "2024-1-5" sorts after
    // "2024-01-31".
    const std::string t = m_.gAllLabel.text(p);
    return m_.gRangeStart <= t && t <= m_.gRangeEnd;
}

int DataListModel::rowCount(const QModelIndex& parent) const
{
    // Table cells have no children, so a valid parent gives 0.
    return parent.isValid() ? 0 : int(rows_);
}

int DataListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant DataListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int r = index.row(), c = index.column();
    switch (role) {
    case Qt::DisplayRole: return c == 0 ? label(r) : value(r, c);
    case Qt::BackgroundRole:
        if (highlighted(r))
            return QBrush(QColor(0xFF, 0xFF, 0xC0));
        return {};
    case Qt::TextAlignmentRole:
        return int((c == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    default: return {};
    }
}

QVariant DataListModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (o == Qt::Vertical)
        return section + 1;
    // Qt's section 0 is print column 1, because print column 0 holds the row numbers.
    return headerText(section + 1);
}

QString DataListModel::headerText(int col) const
{
    static const char* const heads[] = {"", "Date / Time", "PV", "SV", "MV"};
    return col >= 0 && col <= 4 ? QString::fromLatin1(heads[col]) : QString();
}

QString DataListModel::cellText(int col, std::int64_t row) const
{
    if (col == 0)
        return QString::number(row);
    // Print rows count from 1 and list rows from 0: cell (2, 1) is value(0, 1), the first PV.
    return col == 1 ? label(row - 1) : value(row - 1, col - 1);
}

std::optional<Color> DataListModel::backColor(int col, std::int64_t row) const
{
    // Column 0 stays uncoloured, even on a highlighted row.
    if (col >= 1 && highlighted(row - 1))
        return kRangeHighlight;
    return std::nullopt;
}

int DataListModel::columnWidthTwips(int col) const
{
    switch (col) {
    case 0: return 1200;   // eight digits of row number
    case 1: return 2900;   // "YYYY-MM-DD HH:MM:SS"
    default: return 1500;
    }
}

}  // namespace zq
