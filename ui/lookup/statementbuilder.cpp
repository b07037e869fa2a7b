/*
 * Turns a template into a runnable statement through text edits in a fixed order: choose the
 * template, form the search value, expand each "@", blank the line breaks, then add the extra
 * columns, Distinct, TOP and Order By. Each edit searches the text left by the one before, so
 * moving a step changes what later ones find.
 */
#include "statementbuilder.h"

#include <algorithm>

namespace ajustor {

namespace {

// Inserts text right after the first occurrence of word (any letter case);
// false when the word is absent.
bool insertAfter(QString& s, const QString& word, const QString& text) {
    const qsizetype at = s.indexOf(word, 0, Qt::CaseInsensitive);
    if (at < 0)
        return false;
    s.insert(at + word.size(), text);
    return true;
}

} // namespace

// Builds a new string, so the brackets it adds are not escaped again: "a_b[1]" becomes
// "a[_]b[[]1]".
QString likeLiteral(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == '[' || c == '_')
            out += QLatin1Char('[') + c + QLatin1Char(']');
        else
            out += c;
    }
    return out;
}

int autoListRowLimit(int maxRecords) {
    return std::clamp(maxRecords, 1, 10);
}

BoundStatement BindParameters(const StatementBuilderInput& in) {
    QString statement;
    // A given template wins even when it is empty, and the result is then empty. Otherwise each
    // mode prefers its own statement and falls back on the other's.
    if (in.templateText) {
        statement = *in.templateText;
    } else if (in.bAutoList) {
        statement = !in.SQLStatement.isEmpty() && in.AutoListSQLStatement.isEmpty() ? in.SQLStatement
                                                                                    : in.AutoListSQLStatement;
    } else {
        statement = !in.SQLStatement.isEmpty() ? in.SQLStatement : in.AutoListSQLStatement;
    }
    if (statement.isEmpty())
        return {};

    BoundStatement out;
    if (in.bAutoList)
        out.varValue = likeLiteral(in.boxText.trimmed()) + '%';
    else if (in.bNoFilter)
        out.varValue = QStringLiteral("%");
    else
        out.varValue = in.boxText.trimmed();

    QString table;
    QString column;
    const QString tableColumn =
        (!in.AutoListTabelaColuna.isEmpty() ? in.AutoListTabelaColuna : in.controlSource).trimmed();
    // Only a name with exactly one dot is split; with any other, table and column stay empty and
    // no Order By is added.
    if (tableColumn.count('.') == 1) {
        table = tableColumn.section('.', 0, 0);
        column = tableColumn.section('.', 1, 1);
    }

    QString qualifier;
    // Must run before "@" is replaced. In "Where c.Nome@" the word before the mark is "c.Nome",
    // which gives the qualifier "c." for the Order By.
    const qsizetype at = statement.indexOf('@');
    if (at >= 0) {
        const QString head = statement.left(at);
        const QString word = head.mid(head.lastIndexOf(' ') + 1);
        if (word.count('.') == 1)
            qualifier = word.left(word.indexOf('.') + 1);
    }

    // A "%" in the value selects Like, so "c.Nome@" becomes "c.Nome Like ?varValue"; without one
    // it becomes "c.Nome = ?varValue".
    const QString comparison =
        (out.varValue.contains('%') ? QStringLiteral(" Like ") : QStringLiteral(" = ")) +
        QLatin1String(SearchValueMarker);
    statement.replace('@', comparison);
    // The searches below expect blanks around their words, so a From at the start of a line would
    // be missed without this.
    statement.replace('\r', ' ').replace('\n', ' ');

    const qsizetype from = statement.indexOf(QLatin1String(" From "), 0, Qt::CaseInsensitive);
    if (from >= 0)
        statement.insert(from, QStringLiteral(", Convert(Int, 0) As Ordem, Convert(Bit, 0) As Marca "));

    if (!statement.contains(QLatin1String("SELECT DISTINCT "), Qt::CaseInsensitive)) {
        const qsizetype select = statement.indexOf(QLatin1String("Select "), 0, Qt::CaseInsensitive);
        if (select >= 0)
            statement.replace(select, 7, QStringLiteral("Select Distinct "));
    }

    // The list query is always limited: every keystroke sends it.
    const int limit = in.bAutoList ? autoListRowLimit(in.AutoListMaxRecords) : in.ValidMaxRecords;
    // A limit of 4 gives "Select Distinct TOP 4 ...". Outside the list mode a limit of 1 or less
    // adds nothing.
    if ((limit > 1 || in.bAutoList) && !statement.contains(QLatin1String(" TOP "), Qt::CaseInsensitive)) {
        const QString top = QStringLiteral("TOP %1 ").arg(limit);
        if (!insertAfter(statement, QStringLiteral("SELECT DISTINCT "), top))
            insertAfter(statement, QStringLiteral("SELECT "), top);
    }

    if (in.bAutoList && !statement.contains(QLatin1String("ORDER BY"), Qt::CaseInsensitive) &&
        !table.isEmpty() && !column.isEmpty()) {
        if (!statement.endsWith(' '))
            statement += ' ';
        statement += QStringLiteral("Order By ") + qualifier + column;
    }
    out.statement = statement;
    return out;
}

} // namespace ajustor
