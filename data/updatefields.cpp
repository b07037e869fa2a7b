/*
 * Matches the server's column description to the result by position and completes the caller's
 * field list in three passes: it adds fields for listed columns, looks for keys for tables that
 * have none, then sets the identity and read-only flags. The first two passes run only when the
 * description names base tables. Their order matters: the key pass takes its tables from the
 * fields present after the first, and the last pass also covers the fields both have added.
 */
#include "updatefields.h"

#include <algorithm>

namespace ajustor {

namespace {

bool listed(const QStringList& list, const QString& name) {
    return list.contains(name, Qt::CaseInsensitive);
}

// The pointer leads into the list itself, so an append to the list can invalidate it.
UpdateField* fieldNamed(QList<UpdateField>& fields, const QString& local) {
    for (UpdateField& f : fields)
        if (f.localName.compare(local, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

// The column's base table as the adapter already writes it: as a field's
// table, else as the FROM clause, else as the server names it.
QString tableOf(const DescribedColumn& c, const QList<UpdateField>& fields, const QList<FromTable>& from) {
    // Reusing a spelling already in the fields lets the later comparisons of table texts see the
    // columns of one table as belonging together.
    for (const UpdateField& f : fields)
        if (c.isFromTable(f.table))
            return f.table;
    for (const FromTable& t : from)
        if (c.isFromTable(t.table))
            return t.table;
    return c.sourceSchema.isEmpty() ? c.sourceTable : c.sourceSchema + QLatin1Char('.') + c.sourceTable;
}

UpdateField fieldFor(const ResultColumn& rc, int index, const QString& table, const QString& column) {
    UpdateField f;
    f.localName = rc.column.name;
    f.cursorColumn = index;
    f.table = table;
    f.column = column;
    f.quotedTable = quotedName(table);
    f.quotedColumn = quotedName(column);
    f.sqlType = rc.sqlType;
    f.size = static_cast<int>(rc.size);
    f.digits = rc.digits;
    f.typeName = rc.typeName;
    return f;
}

} // namespace

bool applyDescription(const ResultDescription& description, const QList<ResultColumn>& result,
                      const QStringList& updatable, const QStringList& keys, const QList<FromTable>& from,
                      QList<UpdateField>& fields) {
    QList<Column> columns;
    for (const ResultColumn& rc : result)
        columns.append(rc.column);
    // Tested before anything is written, so a refusal leaves the fields untouched; the loops below
    // rely on this match when they index the result by a visible column's position.
    if (!description.describes(columns))
        return false;
    const QList<DescribedColumn> visible = description.visibleColumns();
    const bool browse = description.hasBrowseInformation();
    if (browse) {
        for (int i = 0; i < static_cast<int>(visible.size()); ++i) {
            const DescribedColumn& c = visible.at(i);
            const QString& local = columns.at(i).name;
            // Skips columns without a base column, such as expressions, and local names that
            // already have a field, so an existing mapping wins.
            if (c.sourceTable.isEmpty() || c.sourceColumn.isEmpty() || fieldNamed(fields, local) ||
                (!listed(updatable, local) && !listed(keys, local)))
                continue;
            UpdateField f = fieldFor(result.at(i), i, tableOf(c, fields, from), c.sourceColumn);
            f.key = listed(keys, local);
            fields.append(f);
        }
    }
    // Keys only for tables that have fields already: a table gets no new rows from the key alone.
    for (const QString& table : browse ? tablesInFromOrder(fields, from) : QStringList()) {
        const bool keyed = std::any_of(fields.begin(), fields.end(), [&](const UpdateField& f) {
            return f.key && f.table.compare(table, Qt::CaseInsensitive) == 0;
        });
        if (keyed || description.hasHiddenKeyOf(table))
            continue;
        for (int i = 0; i < static_cast<int>(visible.size()); ++i) {
            const DescribedColumn& c = visible.at(i);
            if (c.partOfUniqueKey != true || c.sourceColumn.isEmpty() || !c.isFromTable(table))
                continue;
            UpdateField* existing = fieldNamed(fields, columns.at(i).name);
            if (!existing) {
                // A key column missing from the updatable list still gets a field here; the last
                // pass then makes it read-only.
                fields.append(fieldFor(result.at(i), i, table, c.sourceColumn));
                existing = &fields.last();
            }
            // A field that existed before may map this local name to another table or column, and
            // is then not marked as key.
            if (existing->table.compare(table, Qt::CaseInsensitive) == 0 &&
                existing->column.compare(c.sourceColumn, Qt::CaseInsensitive) == 0)
                existing->key = true;
        }
    }
    for (UpdateField& f : fields) {
        if (f.cursorColumn < 0 || f.cursorColumn >= visible.size())
            continue;
        const DescribedColumn& c = visible.at(f.cursorColumn);
        // The server's word on writability counts only while the field still writes to the very
        // column described.
        const bool base =
            browse && c.isFromTable(f.table) && c.sourceColumn.compare(f.column, Qt::CaseInsensitive) == 0;
        if (c.identity)
            f.identity = *c.identity;
        f.readOnly = !listed(updatable, f.localName) || c.computed.value_or(false) || c.isRowVersion() ||
                     (base && c.updateable == false);
    }
    return true;
}

QStringList tablesInFromOrder(const QList<UpdateField>& fields, const QList<FromTable>& from) {
    QStringList tables;
    for (const UpdateField& f : fields)
        if (!tables.contains(f.table, Qt::CaseInsensitive))
            tables.append(f.table);
    QStringList ordered;
    // Fields on C, A, B with a FROM clause of B, A give B, A, C; a table joined to itself is
    // listed once.
    for (const FromTable& t : from)
        for (const QString& table : tables)
            if (table.compare(t.table, Qt::CaseInsensitive) == 0 && !ordered.contains(table))
                ordered.append(table);
    for (const QString& table : tables)
        if (!ordered.contains(table))
            ordered.append(table);
    return ordered;
}

} // namespace ajustor
