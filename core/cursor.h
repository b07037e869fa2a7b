#pragma once
// Local cursors: named in-memory tables with typed columns and a current row,
// kept in data sessions (each window may own one; one cursor is current).

#include "value.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace ajustor {

struct Column {
    QString name;
    /// L logical, I integer, N number, Y currency, E exact decimal (width:
    /// precision, decimals: scale), C text (width > 0) or M unlimited text
    /// (width 0), D date, T date-time, Q byte string.
    QChar type = 'C';
    int width = 0;
    int decimals = 0;
};

/// A named in-memory table. Storage is by column: numbers in plain arrays,
/// text and byte strings as UTF-8 in one arena per column, so a large result
/// set costs little more than its raw size.
class Cursor {
public:
    Cursor(QString alias, QList<Column> columns);

    const QString& alias() const { return alias_; }
    const QList<Column>& columns() const { return columns_; }
    int columnCount() const { return static_cast<int>(columns_.size()); }
    /// Index of a column by name, any letter case; -1 when absent.
    int fieldIndex(const QString& name) const;
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }

    // Physical rows, 0-based, deleted ones included.
    int physicalRowCount() const { return rows_; }
    Value valueAt(int row, int column) const;
    void setValueAt(int row, int column, const Value& v);
    /// Fast path for loaders: raw UTF-8 text (or bytes) into a text/byte column.
    void setTextUtf8At(int row, int column, const char* data, qsizetype length);
    /// Fast paths for loaders: a whole number (a logical column takes 0 or
    /// 1), and a wall-clock date and time (an invalid one is the empty
    /// value), as setValueAt stores them, without making a Value.
    void setIntegerAt(int row, int column, qint64 v);
    void setDateTimeAt(int row, int column, QDate date, QTime time);
    void setNullAt(int row, int column);
    bool isNullAt(int row, int column) const;
    bool isDeleted(int row) const { return deleted_[static_cast<size_t>(row)] != 0; }

    /// Adds a blank row (nulls become empty values of the column's type) and
    /// makes it current; returns its physical index.
    int append();
    void reserve(int rows);
    /// Removes every row.
    void zap();
    /// Empties the cursor and gives it the visible rows of source, in
    /// source's order: column c takes the values of source column from[c]
    /// (none, or -1: an empty value). Text takes source's storage instead
    /// of a copy of it, so source is left empty (zapped). A fixed-width text
    /// column keeps at most its width, as setValueAt does. No row is current.
    void takeRows(Cursor& source, const std::vector<int>& from);
    /// Marks the current row deleted; deleted rows are not seen by navigation.
    void deleteCurrent();

    // Navigation over visible rows, in the current order.
    /// Number of visible (not deleted) rows.
    int rowCount() const;
    bool goTop();
    bool skip(int n = 1);
    bool eof() const { return current_ < 0; }
    /// Physical index of the current row, -1 at end of file.
    int currentRow() const { return current_; }
    bool goTo(int physicalRow);
    /// Calls fn for each visible row in order with that row current;
    /// fn returning false stops the scan.
    void scan(const std::function<bool(int row)>& fn);

    /// Value of a column of the current row; null at end of file or for an
    /// unknown column.
    Value field(const QString& name) const;
    bool setField(const QString& name, const Value& v);

    // Change tracking, for loaders that send changes back: after
    // acceptChanges() the cursor remembers the value a row held before its
    // first change, so changes are always told against what was loaded.
    enum class RowChange { None, Inserted, Updated, Deleted };
    /// The current values become the originals; rows appended from here on
    /// are new. Starts tracking.
    void acceptChanges();
    /// The same for one row only.
    void acceptRow(int row);
    bool isTracking() const { return tracking_; }
    RowChange rowChange(int row) const;
    /// True when the column of the row holds another value than it was
    /// loaded with; for an appended row, when it was given a value.
    bool fieldChanged(int row, int column) const;
    /// The value the row was loaded with (the current one when unchanged or new).
    Value originalValueAt(int row, int column) const;
    /// Physical indexes of the rows with a change, in physical order.
    std::vector<int> changedRows() const;
    /// Puts a row back as loaded (a new row leaves the view).
    void revertRow(int row);
    void revertChanges();
    void undelete(int row) { deleted_[static_cast<size_t>(row)] = 0; }

    /// Orders navigation by a key computed from each row; an empty function
    /// restores the natural order. Stable.
    using KeyFunction = std::function<QString(const Cursor&, int row)>;
    void orderBy(const KeyFunction& key, bool descending = false);
    /// Sets the navigation order to the given physical rows (every row once),
    /// named by the tag; an empty list restores the natural order.
    void setOrder(std::vector<int> physicalRows, QString tag = QString());
    /// The name the order was given by setOrder (an index tag); empty for
    /// the natural order and for an unnamed one.
    const QString& orderTag() const { return orderTag_; }
    /// Physical indexes of the visible rows in navigation order.
    std::vector<int> visibleRows() const;

private:
    struct Storage {
        std::vector<qint64> ints;      // L, I, Y, E (scaled), D (julian day), T (ms since epoch)
        std::vector<double> doubles;   // N
        QHash<int, Decimal> wide;      // E beyond a scaled 64-bit integer, by row
        std::string arena;             // C, M, Q
        std::vector<quint64> offsets;
        std::vector<quint32> lengths;
        std::vector<quint8> nulls;
    };
    void growTo(int rows);
    void remember(int row, int column);
    bool isAdded(int row) const { return added_[static_cast<size_t>(row)] != 0; }
    qint64 cellKey(int row, int column) const { return qint64(row) * columnCount() + column; }
    bool visible(int row) const { return !deleted_[static_cast<size_t>(row)]; }
    int positionOf(int row) const;

    QString alias_;
    QList<Column> columns_;
    QHash<QString, int> index_;
    std::vector<Storage> data_;
    std::vector<quint8> deleted_;
    std::vector<int> order_; // empty: natural order
    QString orderTag_;
    int rows_ = 0;
    int current_ = -1;
    bool tracking_ = false;
    std::vector<quint8> added_;       // appended since acceptChanges()
    std::vector<quint8> baseDeleted_; // deleted as of acceptChanges()
    QHash<qint64, Value> originals_; // cells changed since acceptChanges()
    QSet<qint64> assigned_;          // cells of appended rows given a value
};

/// A set of cursors; one of them is current.
class DataSession {
public:
    /// Creates a cursor, closing an older one of the same name first, and
    /// makes it current.
    Cursor* create(const QString& alias, const QList<Column>& columns);
    /// Adopts a cursor built elsewhere, with the same rules as create.
    Cursor* adopt(std::unique_ptr<Cursor> cursor);
    Cursor* find(const QString& alias) const;
    bool isOpen(const QString& alias) const { return find(alias) != nullptr; }
    bool close(const QString& alias);
    void closeAll();
    Cursor* current() const;
    bool select(const QString& alias);
    QStringList aliases() const;

    /// The process-wide session used by code that runs outside a window with
    /// its own session.
    static DataSession& global();
    /// The session that statements fill now: a window with its own session
    /// makes it active while it runs its code.
    static DataSession& active();
    static void setActive(DataSession* s);

private:
    std::vector<std::unique_ptr<Cursor>> cursors_;
    QString current_;
};

/// Makes a session active for a scope.
class ActiveSessionScope {
public:
    explicit ActiveSessionScope(DataSession& s) : prev_(&DataSession::active()) { DataSession::setActive(&s); }
    ~ActiveSessionScope() { DataSession::setActive(prev_); }
    ActiveSessionScope(const ActiveSessionScope&) = delete;
    ActiveSessionScope& operator=(const ActiveSessionScope&) = delete;

private:
    DataSession* prev_;
};

} // namespace ajustor
