/*
 * Edits a SELECT as text by finding places in its token list: a filter is worked into the WHERE, a
 * join goes at the end of the FROM clause, and the tables of that clause can be listed. The entry
 * points tokenize the command they are given, look up a keyword outside parentheses, and measure
 * the clause behind it with clauseEnd and contentEnd. Edits cut the original string at token
 * offsets, so text outside the edited place keeps its spacing and comments. No state is kept
 * between calls.
 */
#include "selectcommand.h"

#include "sqltokens.h"

namespace ajustor {

namespace {

using Tokens = QList<SqlToken>;

// fromTables drops comments along with blanks. contentEnd skips blanks alone, so inserted text
// lands behind a trailing comment.
bool isFiller(const SqlToken& t) {
    return t.kind == SqlTokenKind::Blank || t.kind == SqlTokenKind::Comment;
}

bool isWord(const QString& text, const SqlToken& t, const char* word) {
    return t.kind == SqlTokenKind::Word &&
           tokenText(text, t).compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// Index of the first top-level token from `from` on that starts one of the
// clauses which end a WHERE or FROM clause; tokens.size() when none does.
int clauseEnd(const QString& text, const Tokens& tokens, int from, bool whereEnds) {
    static const char* const enders[] = {"GROUP", "HAVING", "ORDER",     "OPTION",
                                         "UNION", "EXCEPT", "INTERSECT", "FOR"};
    for (int i = from; i < tokens.size(); ++i) {
        const SqlToken& t = tokens.at(i);
        // Words inside parentheses belong to a subquery or a call, so the ORDER or WHERE in there
        // does not end the outer clause.
        if (t.depth != 0 || t.kind != SqlTokenKind::Word)
            continue;
        // Callers measuring a FROM clause stop here; the filter passes false because its search
        // already starts behind the WHERE.
        if (whereEnds && isWord(text, t, "WHERE"))
            return i;
        for (const char* e : enders)
            if (isWord(text, t, e))
                return i;
    }
    return static_cast<int>(tokens.size());
}

// The end of the last token before index end that is not a blank, or
// `floor` when there is none after it.
qsizetype contentEnd(const Tokens& tokens, int first, int end, qsizetype floor) {
    for (int i = end - 1; i >= first; --i)
        if (tokens.at(i).kind != SqlTokenKind::Blank)
            return tokens.at(i).end();
    return floor;
}

// True when the text up to `at` ends inside a "--" comment's line, so that
// what is put there would become part of the comment.
bool endsInLineComment(const QString& text, const Tokens& tokens, qsizetype at) {
    // Walking backwards, tokens that reach past the position are skipped, and the first one ending
    // at or before it decides. A block comment gives false, since text put after its closing mark
    // is read normally.
    for (qsizetype i = tokens.size() - 1; i >= 0; --i) {
        const SqlToken& t = tokens.at(i);
        if (t.end() > at)
            continue;
        if (t.kind == SqlTokenKind::Blank && t.end() == at)
            return false;
        return t.kind == SqlTokenKind::Comment && t.end() == at && tokenText(text, t).startsWith(u"--");
    }
    return false;
}

// AND binds tighter than OR: "a = 1 OR b = 2" joined bare to "AND c = 3" would let rows with a = 1
// through whatever c holds.
QString parenthesisedWhenOr(const QString& condition) {
    const Tokens tokens = tokenizeSql(condition);
    if (!hasTopLevelOr(condition, tokens, 0, static_cast<int>(tokens.size())))
        return condition;
    return QLatin1Char('(') + condition + QLatin1Char(')');
}

} // namespace

// With filter "d = 3", "SELECT * FROM t WHERE a = 1 OR b = 2 ORDER BY c" becomes "SELECT * FROM t
// WHERE d = 3 AND (a = 1 OR b = 2) ORDER BY c".
QString selectWithFilter(const QString& command, const QString& filterText) {
    const QString filter = filterText.trimmed();
    if (filter.isEmpty())
        return command;
    const Tokens tokens = tokenizeSql(command);
    const QString added = parenthesisedWhenOr(filter);
    const int where = lastTopLevelKeyword(command, tokens, {QStringLiteral("WHERE")});
    if (where >= 0) {
        int condStart = where + 1;
        while (condStart < tokens.size() && tokens.at(condStart).kind == SqlTokenKind::Blank)
            ++condStart;
        const int end = clauseEnd(command, tokens, condStart, false);
        const qsizetype from = condStart < tokens.size() ? tokens.at(condStart).start : command.size();
        // Stopping before the trailing blanks keeps a closing parenthesis next to the condition
        // and leaves the original spacing in front of the following clause.
        const qsizetype to = contentEnd(tokens, condStart, end, from);
        QString condition = command.mid(from, to - from);
        const Tokens condTokens = tokenizeSql(condition);
        if (hasTopLevelOr(condition, condTokens, 0, static_cast<int>(condTokens.size()))) {
            // The closing parenthesis added below would otherwise be swallowed by the comment.
            // Without an OR nothing is added there, so no break is needed.
            if (endsInLineComment(command, tokens, to))
                condition += QLatin1Char('\n');
            condition = QLatin1Char('(') + condition + QLatin1Char(')');
        }
        return command.left(tokens.at(where).end()) + QLatin1Char(' ') + added + QStringLiteral(" AND ") +
               condition + command.mid(to);
    }
    // GROUP BY is tried first because WHERE has to precede it; in a command with both clauses,
    // inserting at ORDER BY would put the WHERE after the grouping.
    int at = lastTopLevelKeyword(command, tokens, {QStringLiteral("GROUP"), QStringLiteral("BY")});
    if (at < 0)
        at = lastTopLevelKeyword(command, tokens, {QStringLiteral("ORDER"), QStringLiteral("BY")});
    const qsizetype insertAt =
        at < 0 ? contentEnd(tokens, 0, static_cast<int>(tokens.size()), 0) : contentEnd(tokens, 0, at, 0);
    const QString lead = endsInLineComment(command, tokens, insertAt) ? QStringLiteral("\n") : QString();
    return command.left(insertAt) + lead + QStringLiteral(" WHERE ") + added + command.mid(insertAt);
}

// With join "INNER JOIN b ON b.id = a.id", "SELECT * FROM a WHERE x = 1" becomes "SELECT * FROM a
// INNER JOIN b ON b.id = a.id WHERE x = 1". A command without a top-level FROM comes back
// unchanged.
QString selectWithJoin(const QString& command, const QString& joinText) {
    const QString join = joinText.trimmed();
    if (join.isEmpty())
        return command;
    const Tokens tokens = tokenizeSql(command);
    const int from = lastTopLevelKeyword(command, tokens, {QStringLiteral("FROM")});
    if (from < 0)
        return command;
    const int end = clauseEnd(command, tokens, from + 1, true);
    const qsizetype insertAt = contentEnd(tokens, from, end, tokens.at(from).end());
    const QString lead = endsInLineComment(command, tokens, insertAt) ? QStringLiteral("\n") : QString();
    return command.left(insertAt) + lead + QLatin1Char(' ') + join + command.mid(insertAt);
}

// "FROM dbo.Orders o LEFT JOIN [Items] ON ..." gives two entries: table "dbo.Orders" with alias
// "o", and table "[Items]" with "[Items]" as its alias too.
QList<FromTable> fromTables(const QString& command) {
    QList<FromTable> out;
    const Tokens tokens = tokenizeSql(command);
    const int from = lastTopLevelKeyword(command, tokens, {QStringLiteral("FROM")});
    if (from < 0)
        return out;
    const int end = clauseEnd(command, tokens, from + 1, true);
    // Pieces: the top-level tokens between commas and JOIN words.
    QList<QList<int>> pieces(1);
    for (int i = from + 1; i < end; ++i) {
        const SqlToken& t = tokens.at(i);
        if (isFiller(t))
            continue;
        // A comma inside parentheses, as in a list of table hints, must not start a new piece.
        const bool top = t.depth == 0;
        if (top && ((t.kind == SqlTokenKind::Symbol && command.at(t.start) == QLatin1Char(',')) ||
                    isWord(command, t, "JOIN"))) {
            pieces.append(QList<int>());
            continue;
        }
        // These words stand before JOIN and so fall at the end of the preceding piece; kept, the
        // LEFT in "a LEFT JOIN b" would be taken for the alias of a.
        if (top &&
            (isWord(command, t, "LEFT") || isWord(command, t, "RIGHT") || isWord(command, t, "FULL") ||
             isWord(command, t, "INNER") || isWord(command, t, "OUTER") || isWord(command, t, "CROSS")))
            continue;
        // Token indexes are stored instead of text, because the name loop below compares token
        // positions to see where a blank stood.
        pieces.last().append(i);
    }
    for (const QList<int>& piece : pieces) {
        if (piece.isEmpty())
            continue;
        const SqlToken& first = tokens.at(piece.first());
        if (first.kind == SqlTokenKind::Symbol && command.at(first.start) == QLatin1Char('('))
            continue; // a derived table
        // The table: a dotted name of words and quoted names.
        FromTable t;
        int k = 0;
        while (k < piece.size()) {
            const SqlToken& tok = tokens.at(piece.at(k));
            const bool namePart = tok.kind == SqlTokenKind::Word || tok.kind == SqlTokenKind::Identifier;
            const bool dot = tok.kind == SqlTokenKind::Symbol && command.at(tok.start) == QLatin1Char('.');
            if (!namePart && !dot)
                break;
            // In "dbo.t x" the x does not start where t ends, so the name stops at "dbo.t" and x
            // is left over for the alias.
            if (namePart && k > 0 && tokens.at(piece.at(k - 1)).end() != tok.start)
                break; // a blank ends the name
            t.table += tokenText(command, tok);
            ++k;
        }
        if (t.table.isEmpty())
            continue;
        if (k < piece.size() && isWord(command, tokens.at(piece.at(k)), "AS"))
            ++k;
        if (k < piece.size()) {
            const SqlToken& a = tokens.at(piece.at(k));
            // ON starts the join condition and WITH a hint, so an unquoted one here means the
            // table has no alias. A quoted name is accepted whatever it spells.
            if ((a.kind == SqlTokenKind::Word && !isWord(command, a, "ON") && !isWord(command, a, "WITH")) ||
                a.kind == SqlTokenKind::Identifier)
                t.alias = tokenText(command, a).toString();
        }
        if (t.alias.isEmpty())
            t.alias = t.table;
        out.append(t);
    }
    return out;
}

} // namespace ajustor
