#pragma once
// Filling a local cursor from the current row set of a statement.

#include "odbc.h"
#include "core/cursor.h"

#include <QList>
#include <memory>

namespace ajustor {

/// How one result column is read and stored.
struct ResultColumn {
    Column column;           ///< the cursor column
    SQLSMALLINT sqlType = 0; ///< as the driver describes it
    SQLSMALLINT cType = SQL_C_CHAR;
    SQLULEN size = 0;       ///< length or precision, as described
    SQLSMALLINT digits = 0; ///< scale
    QString typeName;       ///< the server's name of the type
};

/// Text columns up to this width keep a width; wider ones are unlimited.
inline constexpr int kMaxFixedTextWidth = 254;

/// Describes the columns of the current row set.
QList<ResultColumn> describeResultColumns(odbc::Statement& stmt);

/// The cursor column for a driver type, size, digits and type name.
ResultColumn resultColumnFor(const QString& name, SQLSMALLINT sqlType, SQLULEN size, SQLSMALLINT digits,
                             const QString& typeName);

/// Reads every row of the current row set into a new cursor of that alias.
/// False when fetching failed; records then holds why. The rows read so far
/// stay in the cursor, and rowCount tells how many there were.
bool fetchIntoCursor(odbc::Statement& stmt, const QString& alias, std::unique_ptr<Cursor>& cursor,
                     qint64& rowCount, QList<odbc::DiagRecord>& records);

} // namespace ajustor
