/*
 * Presents the visible rows of a cursor to a table view. The reload step copies the list of
 * physical row numbers and looks up the two column positions, but the cell texts are still read
 * from the cursor on demand. So reload has to be called again when the cursor's rows change, and
 * with nullptr before the cursor goes away.
 */
#include "problemlistmodel.h"

#include "core/cursor.h"

namespace ajustor {

void ProblemListModel::reload(Cursor* cursor) {
    beginResetModel();
    cursor_ = cursor;
    rows_ = cursor ? cursor->visibleRows() : std::vector<int>{};
    schColumn_ = cursor ? cursor->fieldIndex("sch_name") : -1;
    objColumn_ = cursor ? cursor->fieldIndex("obj_name") : -1;
    endResetModel();
}

int ProblemListModel::physicalRow(int modelRow) const {
    if (modelRow < 0 || modelRow >= static_cast<int>(rows_.size()))
        return -1;
    return rows_[static_cast<size_t>(modelRow)];
}

// The inverse of physicalRow, by linear search: with rows_ holding 0, 2 and 5, physical row 5
// gives 2 and physical row 3 gives -1.
int ProblemListModel::modelRow(int physicalRow) const {
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i] == physicalRow)
            return static_cast<int>(i);
    }
    return -1;
}

int ProblemListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ProblemListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

QVariant ProblemListModel::data(const QModelIndex& index, int role) const {
    if (!cursor_ || role != Qt::DisplayRole || !index.isValid())
        return {};
    const int row = physicalRow(index.row());
    const int column = index.column() == 0 ? schColumn_ : objColumn_;
    // A missing column or a null value shows as a blank cell.
    if (row < 0 || column < 0 || cursor_->isNullAt(row, column))
        return QString();
    return cursor_->valueAt(row, column).toText();
}

QVariant ProblemListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section == 0 ? QStringLiteral("Schema") : QStringLiteral("Objeto");
    return {};
}

Qt::ItemFlags ProblemListModel::flags(const QModelIndex& index) const {
    return index.isValid() ? (Qt::ItemIsEnabled | Qt::ItemIsSelectable) : Qt::NoItemFlags;
}

} // namespace ajustor
