#pragma once
// The problem grid's model: the columns "Schema" and "Objeto" of the visible
// rows of curErrosScript, read-only.

#include <QAbstractTableModel>
#include <vector>

namespace ajustor {

class Cursor;

class ProblemListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ProblemListModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    /// Shows the cursor's rows as they are now (nullptr: none).
    void reload(Cursor* cursor);
    /// Physical cursor row of a model row; -1 when out of range.
    int physicalRow(int modelRow) const;
    /// Model row of a physical cursor row; -1 when not shown.
    int modelRow(int physicalRow) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    Cursor* cursor_ = nullptr;
    std::vector<int> rows_;
    int schColumn_ = -1;
    int objColumn_ = -1;
};

} // namespace ajustor
