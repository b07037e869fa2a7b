#pragma once
// Ordering an adapter's cursor by an index expression, and the item numbers
// that follow the order.

#include <QString>

namespace ajustor {

class Cursor;

/// Orders the cursor's navigation by the expression and names the order
/// with the tag. The expression is column names joined by "+" or ",", a
/// name optionally inside UPPER() or LOWER() (compared without letter
/// case), the whole optionally followed by DESC or DESCENDING. Values
/// compare by their type (numbers as numbers, dates by their day), nulls
/// first; equal keys keep their natural order. False, with the order as it
/// was and `error` saying why, for an unknown column or one that cannot be
/// ordered (unlimited text, byte strings).
bool indexCursor(Cursor& cursor, const QString& expression, const QString& tag, QString& error);

/// Numbers the column 1, 2, 3 ... over the visible rows in navigation
/// order; nothing when the cursor has no numeric column of that name.
void renumberColumn(Cursor& cursor, const QString& column);

} // namespace ajustor
