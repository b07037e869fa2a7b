#pragma once
// A table model that reads a local cursor in place: its rows are the
// cursor's visible rows in navigation order, its columns chosen fields.
// Nothing is copied; reload() after the cursor's rows or order changed.

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <functional>
#include <vector>

namespace ajustor {

class Cursor;

class CursorTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct ShownColumn {
        int field = -1; // index in the cursor; -1: a column that shows nothing
        QString header;
        QFont font;
        bool bold = false; // header in bold
    };

    explicit CursorTableModel(QObject* parent = nullptr);

    /// Shows the cursor (nullptr: nothing) with these columns.
    void setCursor(Cursor* cursor, const QList<ShownColumn>& columns);
    Cursor* cursor() const { return cursor_; }
    const QList<ShownColumn>& columns() const { return columns_; }
    void setColumnHeader(int column, const QString& header, bool bold);
    /// Reads the rows and their order again.
    void reload();

    /// Physical row of a model row (-1 when out of range) and back.
    int physicalRow(int row) const;
    int modelRow(int physicalRow) const;
    /// Repaints one row.
    void rowChanged(int row);

    /// Background of a cell (physical row, column); unset: none.
    std::function<QColor(int physicalRow, int column)> background;
    /// What a null shows.
    QString nullText = QStringLiteral("-----");

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    Cursor* cursor_ = nullptr;
    QList<ShownColumn> columns_;
    std::vector<int> rows_;      // physical row of each model row
    std::vector<int> positions_; // model row of each physical row, -1 when hidden
};

} // namespace ajustor
