/*
 * Presents a cursor's visible rows to Qt views by mapping between model rows and physical rows.
 * setCursor builds both maps, rows_ and its inverse positions_, and data() goes through them to
 * read cell values straight from the cursor on each request. The maps are a snapshot, so they go
 * stale when the cursor's rows or order change until reload() rebuilds them. The cursor is held as
 * a plain pointer and must outlive its use here.
 */
#include "cursortablemodel.h"

#include "core/cursor.h"

namespace ajustor {

CursorTableModel::CursorTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void CursorTableModel::setCursor(Cursor* cursor, const QList<ShownColumn>& columns) {
    // The reset brackets every change to the maps, so views drop their old indexes and selection
    // instead of using them against new rows.
    beginResetModel();
    cursor_ = cursor;
    columns_ = columns;
    rows_.clear();
    positions_.clear();
    if (cursor_) {
        rows_ = cursor_->visibleRows();
        // Sized by all physical rows, with -1 for those not visible. With five physical rows and
        // rows_ of 4, 0, 2, positions_ becomes 1, -1, 2, -1, 0.
        positions_.assign(static_cast<size_t>(cursor_->physicalRowCount()), -1);
        for (size_t i = 0; i < rows_.size(); ++i)
            positions_[static_cast<size_t>(rows_[i])] = static_cast<int>(i);
    }
    endResetModel();
}

void CursorTableModel::reload() {
    setCursor(cursor_, columns_);
}

void CursorTableModel::setColumnHeader(int column, const QString& header, bool bold) {
    if (column < 0 || column >= columns_.size())
        return;
    columns_[column].header = header;
    columns_[column].bold = bold;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

int CursorTableModel::physicalRow(int row) const {
    return row >= 0 && row < static_cast<int>(rows_.size()) ? rows_[static_cast<size_t>(row)] : -1;
}

int CursorTableModel::modelRow(int physicalRow) const {
    return physicalRow >= 0 && physicalRow < static_cast<int>(positions_.size())
               ? positions_[static_cast<size_t>(physicalRow)]
               : -1;
}

void CursorTableModel::rowChanged(int row) {
    // Without columns the last index would be column -1, which is invalid, so nothing is emitted.
    if (row >= 0 && row < rowCount() && !columns_.isEmpty())
        emit dataChanged(index(row, 0), index(row, columnCount() - 1), {Qt::BackgroundRole, Qt::DisplayRole});
}

int CursorTableModel::rowCount(const QModelIndex& parent) const {
    // A table has no child rows, so any valid parent reports 0; columnCount follows the same rule.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int CursorTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant CursorTableModel::data(const QModelIndex& index, int role) const {
    if (!cursor_ || !index.isValid() || index.column() >= columns_.size())
        return {};
    const int row = physicalRow(index.row());
    const ShownColumn& column = columns_[index.column()];
    if (column.field < 0 || column.field >= cursor_->columnCount())
        return {}; // a column whose field the cursor lacks shows nothing
    switch (role) {
    case Qt::DisplayRole: {
        // A row outside the map shows the null text too, and the check on row comes first so the
        // cursor is not asked about row -1.
        if (row < 0 || cursor_->isNullAt(row, column.field))
            return nullText;
        const Value v = cursor_->valueAt(row, column.field);
        return v.isText() ? v.toText() : v.textForm();
    }
    case Qt::FontRole:
        return column.font;
    case Qt::TextAlignmentRole: {
        const QChar t = cursor_->columns()[column.field].type;
        // Numeric column types align right, all others left.
        const bool number = t == 'I' || t == 'N' || t == 'Y' || t == 'E' || t == 'F' || t == 'B';
        return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    }
    case Qt::BackgroundRole:
        if (background) {
            // An invalid colour from the callback means no background of its own, leaving the
            // view's default.
            const QColor c = background(row, index.column());
            if (c.isValid())
                return c;
        }
        return {};
    default:
        return {};
    }
}

QVariant CursorTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers fall to the base class, which numbers the rows from 1.
    if (orientation != Qt::Horizontal || section < 0 || section >= columns_.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    const ShownColumn& column = columns_[section];
    switch (role) {
    case Qt::DisplayRole:
        return column.header;
    case Qt::FontRole: {
        QFont f = column.font;
        // The header shares the column's font, but its weight follows the bold flag alone, even if
        // the cells' font is bold.
        f.setBold(column.bold);
        return f;
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignCenter);
    default:
        return {};
    }
}

Qt::ItemFlags CursorTableModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace ajustor
