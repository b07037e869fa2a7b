#pragma once
// The update fields of a cursor adapter completed from the server's
// description of its statement's result, and the order of their tables.

#include "data/resultdescription.h"
#include "data/resultfill.h"
#include "data/rowstatements.h"
#include "data/selectcommand.h"

#include <QList>
#include <QStringList>

namespace ajustor {

/// Applies the description of the result's columns to the update fields
/// (updatable and keys are the adapter's lists, from its FROM clause).
/// Every field whose column the description covers takes its identity from
/// it, and is read-only when it is not listed as updatable, when the column
/// is computed or a rowversion, or, where the server named base tables, when
/// the server says that base column cannot be written. Where base tables are
/// named, moreover:
/// - a listed column that the update name list does not map is mapped to its
///   base table (written as the FROM clause writes it) and column;
/// - a table of the fields without a listed key takes the columns of its
///   unique key that the result holds, unless the server reports part of
///   that key as hidden (not in the result): part of a key could match
///   several rows, so such a table keeps no key and its rows are not
///   updated or deleted.
/// Hidden columns are never sent: the result has no values for them.
/// False, with the fields unchanged, when the description is of other
/// columns than the result's (another statement).
bool applyDescription(const ResultDescription& description, const QList<ResultColumn>& result,
                      const QStringList& updatable, const QStringList& keys, const QList<FromTable>& from,
                      QList<UpdateField>& fields);

/// The fields' tables: those the FROM clause names in its order, then the
/// others in the fields' order.
QStringList tablesInFromOrder(const QList<UpdateField>& fields, const QList<FromTable>& from);

} // namespace ajustor
