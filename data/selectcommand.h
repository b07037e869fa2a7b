#pragma once
// The cursor adapter's work on its select command, done on tokens so that a
// literal, a quoted name, a comment or a subquery is never mistaken for a
// clause of the statement itself.

#include <QList>
#include <QString>

namespace ajustor {

/// The command with a condition added at its top level: after the last
/// top-level WHERE (as "WHERE filter AND condition"), else before the last
/// top-level GROUP BY, else before the last top-level ORDER BY, else at the
/// end. When the existing condition holds a top-level OR it is put in
/// parentheses, so the filter restricts all of it; a condition that would
/// run into a trailing "--" comment gets a line break first. An empty filter
/// returns the command unchanged.
QString selectWithFilter(const QString& command, const QString& filter);

/// The command with a join added at the end of its top-level FROM clause
/// (before its WHERE, GROUP BY or ORDER BY).
QString selectWithJoin(const QString& command, const QString& join);

/// One table of the top-level FROM clause.
struct FromTable {
    QString table; ///< as written, brackets included
    QString alias; ///< the alias, or the table itself when it has none
};

/// The tables of the top-level FROM clause, in order: pieces split at
/// commas and JOIN, a piece's text before ON, its alias after AS or after
/// the first blank. Subqueries in FROM are skipped.
QList<FromTable> fromTables(const QString& command);

} // namespace ajustor
