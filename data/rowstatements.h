#pragma once
// The statements that send one changed row of an adapter's cursor to its
// server table: INSERT, UPDATE or DELETE, each followed in the same batch by
// a SELECT of @@ROWCOUNT (and, after an INSERT, of SCOPE_IDENTITY()), so the
// caller sees how many rows the statement itself touched whatever NOCOUNT
// and triggers do.

#include "core/cursor.h"
#include "data/parameters.h"

#include <QList>
#include <QString>
#include <optional>

namespace ajustor {

/// A column of the cursor that may be sent to a server table.
struct UpdateField {
    QString localName; ///< the cursor column's name
    int cursorColumn = -1;
    QString table;        ///< server table, as written in the update name list
    QString column;       ///< server column
    QString quotedTable;  ///< quotedName(table), made once
    QString quotedColumn; ///< quotedName(column), made once
    int sqlType = 0;      ///< ODBC SQL type of the column as the fill described it
    int size = 0;         ///< precision or length
    int digits = 0;       ///< scale
    QString typeName;     ///< the server's type name ("nvarchar", "datetime"...)
    bool key = false;
    bool identity = false;
    bool readOnly = false; ///< computed, rowversion: never written
};

struct RowStatement {
    QString text;
    QList<ClientParameter> parameters;
    bool insert = false;
    QString table; ///< the table it writes, as the fields name it
};

/// "[a].[b]" for "a.b"; parts already in brackets or quotes stay as written.
QString quotedName(const QString& name);

/// The parameter that carries a value into the column: wide text for
/// Unicode columns, DECIMAL with the column's precision and scale (for 38
/// digits the text at the column's scale, which the statement casts),
/// currency for money, the inferred type otherwise.
ClientParameter parameterFor(const UpdateField& field, const Value& value);

/// The statement for one row and one table, or nullopt with refusal set
/// (an UPDATE or DELETE without a key column) or with refusal empty
/// (nothing to send for this table). Changed columns that the server may
/// not have kept exactly (floating point, long text and binary, datetime)
/// take no part in the conflict test; a datetime key is compared as
/// datetime. Identity and read-only columns are never written; an INSERT
/// lists only the columns given a value.
std::optional<RowStatement> rowStatement(const Cursor& cursor, int row, const QString& table,
                                         const QList<UpdateField>& fields, QString& refusal);

} // namespace ajustor
