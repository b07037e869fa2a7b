/*
 * Queries for WinProp into a temporary cursor, closes that cursor, and runs the create statement
 * only when no row came back.
 */
#include "winpropcheck.h"

#include "data/sqlexec.h"
#include "core/cursor.h"
#include "properties/winprop.h"

namespace ajustor {

bool ensureWinPropTable()
{
    const QString cursor = QStringLiteral("curWinProp");
    if (!SQLSelect(winprop::existsQuery, cursor, winprop::existsMessage))
        return false;
    Cursor* c = DataSession::active().find(cursor);
    // A cursor that cannot be found counts as no row.
    const bool exists = c && c->rowCount() > 0;
    DataSession::active().close(cursor);
    if (exists)
        return true;
    return SQLExecute(winprop::createStatement, winprop::createMessage);
}

} // namespace ajustor
