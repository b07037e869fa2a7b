/*
 * Asks the server to describe the first result of a statement and turns the rows of the answer
 * into DescribedColumn values. ask() declares the parameters, numbers the markers to match and
 * hands both to describe(), which runs the procedure, fetches its rows into a Cursor and passes
 * them to fromAnswer(). Both attempts of ask() write to one DescriptionAnswer, so requests adds up
 * while answered reflects the last attempt. The other members are plain questions over the columns
 * once they are gathered. The text helpers work on SQL tokens rather than characters, so a
 * question mark inside a literal is not taken for a parameter.
 */
#include "resultdescription.h"

#include "resultfill.h"
#include "sqlconnection.h"
#include "sqltokens.h"
#include "statementrun.h"

#include <algorithm>
#include <memory>

namespace ajustor {

namespace {

// A negative column means the answer has no such field. That gives the same empty result as NULL,
// which keeps "unknown" distinct from false.
std::optional<bool> flagAt(const Cursor& answer, int row, int column) {
    if (column < 0 || answer.isNullAt(row, column))
        return std::nullopt;
    return answer.valueAt(row, column).toBool();
}

QString textAt(const Cursor& answer, int row, int column) {
    return column < 0 || answer.isNullAt(row, column) ? QString()
                                                      : answer.valueAt(row, column).toText().trimmed();
}

// NULL and a missing field both read as 0, so a caller cannot tell them from a real zero.
int numberAt(const Cursor& answer, int row, int column) {
    return column < 0 || answer.isNullAt(row, column) ? 0
                                                      : static_cast<int>(answer.valueAt(row, column).toInt());
}

// A size that is missing, not positive or above the limit becomes "max": with nvarchar and a limit
// of 4000, 40 gives "nvarchar(40)" and 5000 gives "nvarchar(max)".
QString sized(const char* type, const std::optional<int>& size, int limit) {
    const int n = size.value_or(0);
    return QStringLiteral("%1(%2)").arg(QLatin1String(type),
                                        n > 0 && n <= limit ? QString::number(n) : QStringLiteral("max"));
}

} // namespace

bool DescribedColumn::isFromTable(const QString& qualified) const {
    const QStringList parts = nameParts(qualified);
    if (parts.isEmpty() || sourceTable.isEmpty() ||
        parts.last().compare(sourceTable, Qt::CaseInsensitive) != 0)
        return false;
    // Only the last two parts are compared, so a database name has no influence. An empty schema
    // on either side matches any: for a source of dbo.orders, "orders", "dbo.orders" and
    // "db..orders" match, while "sales.orders" does not.
    const QString schema = parts.size() < 2 ? QString() : parts.at(parts.size() - 2);
    return schema.isEmpty() || sourceSchema.isEmpty() ||
           schema.compare(sourceSchema, Qt::CaseInsensitive) == 0;
}

bool DescribedColumn::isRowVersion() const {
    return typeName.compare(QLatin1String("timestamp"), Qt::CaseInsensitive) == 0 ||
           typeName.compare(QLatin1String("rowversion"), Qt::CaseInsensitive) == 0;
}

DescriptionAnswer ResultDescription::ask(SqlConnection& connection, const SqlCommand& statement) {
    QStringList declarations;
    for (qsizetype i = 0; i < statement.Parameters.size(); ++i)
        declarations.append(
            QStringLiteral("@P%1 %2").arg(i + 1).arg(parameterDeclaration(statement.Parameters.at(i))));
    DescriptionAnswer out;
    describe(connection, numberedMarkers(statement.CommandText), declarations, out);
    // A second attempt is made only while the link holds and there were parameters to replace. A
    // batch that returned no row set because a transaction is open also gets here, so its requests
    // can reach 2.
    if (!out.description && out.answered && !declarations.isEmpty())
        describe(connection, markersAsNull(statement.CommandText), {}, out);
    return out;
}

void ResultDescription::describe(SqlConnection& connection, const QString& text,
                                 const QStringList& declarations, DescriptionAnswer& out) {
    SqlCommand call;
    // The transaction test travels in the same batch as the call, so it costs no extra round trip.
    // When it fails the batch gives no row set, and fetched below stays false.
    call.CommandText = QStringLiteral("IF @@TRANCOUNT = 0 EXEC sp_describe_first_result_set @tsql = ?, "
                                      "@params = ?, @browse_information_mode = 1");
    ClientParameter tsql;
    tsql.type = adotype::LongVarWChar;
    tsql.value = Value(text);
    ClientParameter params;
    params.type = adotype::LongVarWChar;
    // Without parameters @params is sent as NULL. Otherwise it is one list in marker order, such
    // as "@P1 int, @P2 nvarchar(40)".
    params.value = declarations.isEmpty() ? Value() : Value(declarations.join(QStringLiteral(", ")));
    call.Parameters = {tsql, params};

    StatementRun run(connection);
    std::unique_ptr<Cursor> rows;
    qint64 count = 0;
    QList<odbc::DiagRecord> records;
    // Counted before the execution, so a failed attempt is included.
    ++out.requests;
    const bool executed = run.execute(call);
    if (!executed)
        records = run.records();
    const bool fetched =
        executed && run.hasRowSet() &&
        fetchIntoCursor(run.statement(), QStringLiteral("_description"), rows, count, records);
    run.finish(call);
    // An error reported over a working connection still counts as an answer, since asking again
    // would not help. With no error the records are empty and answered is true.
    out.answered = !odbc::isConnectionLost(records);
    if (!fetched)
        return;
    ResultDescription d = fromAnswer(*rows);
    // No rows: the server could not tell (some engines answer an error
    // after an empty row set), or the statement returns no rows at all.
    if (!d.columns_.isEmpty())
        out.description = std::move(d);
}

ResultDescription ResultDescription::fromAnswer(const Cursor& answer) {
    const auto at = [&](const char* name) { return answer.fieldIndex(QLatin1String(name)); };
    const int hidden = at("is_hidden"), ordinal = at("column_ordinal"), name = at("name"),
              nullable = at("is_nullable"), type = at("system_type_name"), length = at("max_length"),
              precision = at("precision"), scale = at("scale"), schema = at("source_schema"),
              table = at("source_table"), column = at("source_column"), identity = at("is_identity_column"),
              key = at("is_part_of_unique_key"), updateable = at("is_updateable"),
              computed = at("is_computed_column");
    ResultDescription d;
    for (int r = 0; r < answer.physicalRowCount(); ++r) {
        DescribedColumn c;
        c.ordinal = numberAt(answer, r, ordinal);
        c.name = textAt(answer, r, name);
        c.typeName = textAt(answer, r, type);
        c.maxLength = numberAt(answer, r, length);
        c.precision = numberAt(answer, r, precision);
        c.scale = numberAt(answer, r, scale);
        // An unknown nullable is taken as true and an unknown hidden as false. The four flags
        // after nullable keep their empty state, so callers can see that the server did not tell.
        c.nullable = flagAt(answer, r, nullable).value_or(true);
        c.updateable = flagAt(answer, r, updateable);
        c.partOfUniqueKey = flagAt(answer, r, key);
        c.identity = flagAt(answer, r, identity);
        c.computed = flagAt(answer, r, computed);
        c.sourceSchema = textAt(answer, r, schema);
        c.sourceTable = textAt(answer, r, table);
        c.sourceColumn = textAt(answer, r, column);
        c.hidden = flagAt(answer, r, hidden).value_or(false);
        d.columns_.append(c);
    }
    // visibleColumns() and describes() rely on this order. The stable sort keeps the order of the
    // rows where ordinals are equal, as when the field is missing and all are 0.
    std::stable_sort(
        d.columns_.begin(), d.columns_.end(),
        [](const DescribedColumn& a, const DescribedColumn& b) { return a.ordinal < b.ordinal; });
    return d;
}

QList<DescribedColumn> ResultDescription::visibleColumns() const {
    QList<DescribedColumn> out;
    for (const DescribedColumn& c : columns_)
        if (!c.hidden)
            out.append(c);
    return out;
}

bool ResultDescription::hasBrowseInformation() const {
    return std::any_of(columns_.begin(), columns_.end(),
                       [](const DescribedColumn& c) { return c.hidden || !c.sourceTable.isEmpty(); });
}

// Hidden columns are dropped first, so positions count only what the statement returns. For the
// third column, described as "id", i is 2 and both "id" and "id_3" are accepted, in any case.
bool ResultDescription::describes(const QList<Column>& columns) const {
    const QList<DescribedColumn> visible = visibleColumns();
    if (visible.size() != columns.size())
        return false;
    for (qsizetype i = 0; i < visible.size(); ++i) {
        const QString& described = visible.at(i).name;
        const QString& name = columns.at(i).name;
        // The fill numbers a repeated name by its column ("id_3").
        if (!described.isEmpty() && described.compare(name, Qt::CaseInsensitive) != 0 &&
            (described + QStringLiteral("_%1").arg(i + 1)).compare(name, Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

bool ResultDescription::hasHiddenKeyOf(const QString& table) const {
    return std::any_of(columns_.begin(), columns_.end(),
                       [&](const DescribedColumn& c) { return c.hidden && c.isFromTable(table); });
}

QString parameterDeclaration(const ClientParameter& p) {
    switch (p.type) {
    case adotype::Integer:
        return QStringLiteral("int");
    case adotype::BigInt:
        return QStringLiteral("bigint");
    case adotype::Double:
        return QStringLiteral("float");
    case adotype::Currency:
        return QStringLiteral("money");
    case adotype::Date:
        return QStringLiteral("datetime2");
    case adotype::Boolean:
        return QStringLiteral("bit");
    case adotype::Decimal:
        // A decimal without a precision is declared with 18 digits; precision 10 and scale 2 give
        // "decimal(10,2)".
        return QStringLiteral("decimal(%1,%2)").arg(p.precision.value_or(18)).arg(p.numericScale);
    case adotype::VarChar:
        return sized("varchar", p.size, 8000);
    case adotype::VarWChar:
        return sized("nvarchar", p.size, 4000);
    case adotype::VarBinary:
        return sized("varbinary", p.size, 8000);
    case adotype::LongVarChar:
        return QStringLiteral("varchar(max)");
    case adotype::LongVarWChar:
        return QStringLiteral("nvarchar(max)");
    case adotype::LongVarBinary:
        return QStringLiteral("varbinary(max)");
    default:
        return QStringLiteral("sql_variant");
    }
}

namespace {

// The text is rebuilt from its tokens, so it relies on tokenizeSql covering every character,
// spaces and comments included: anything outside a token would be lost. Numbers start at 1, as the
// declarations in ask() do: "a = ? AND b = '?'" becomes "a = @P1 AND b = '?'".
template <typename Replacement> QString replacedMarkers(const QString& text, Replacement replacement) {
    QString out;
    int n = 0;
    for (const SqlToken& t : tokenizeSql(text)) {
        const QStringView piece = tokenText(text, t);
        if (t.kind == SqlTokenKind::Symbol && piece == QLatin1String("?"))
            out += replacement(++n);
        else
            out += piece;
    }
    return out;
}

} // namespace

QString numberedMarkers(const QString& text) {
    return replacedMarkers(text, [](int n) { return QStringLiteral("@P%1").arg(n); });
}

QString markersAsNull(const QString& text) {
    return replacedMarkers(text, [](int) { return QStringLiteral("NULL"); });
}

QStringList nameParts(const QString& name) {
    // The list starts with one empty part, tokens add to the last part and a dot opens a new one.
    // "dbo.[my table]" thus gives "dbo" and "my table".
    QStringList parts{QString()};
    for (const SqlToken& t : tokenizeSql(name)) {
        const QString piece = tokenText(name, t).toString();
        switch (t.kind) {
        case SqlTokenKind::Word: {
            // A word token may itself hold dots. Its first piece continues the current part and
            // each further piece starts another.
            const QStringList dotted = piece.split(QLatin1Char('.'));
            parts.last() += dotted.first();
            for (qsizetype i = 1; i < dotted.size(); ++i)
                parts.append(dotted.at(i));
            break;
        }
        case SqlTokenKind::Identifier: {
            const QChar close = piece.front() == QLatin1Char('[') ? QLatin1Char(']') : QLatin1Char('"');
            // An unclosed name has no closing mark to drop, so the length of -1 takes everything
            // after the opening one. A doubled closing mark then becomes single: "[a]]b]" gives
            // "a]b".
            QString inner = piece.mid(1, t.closed ? piece.size() - 2 : -1);
            parts.last() += inner.replace(QString(2, close), QString(close));
            break;
        }
        case SqlTokenKind::Symbol:
            if (piece == QLatin1String("."))
                parts.append(QString());
            break;
        default:
            break;
        }
    }
    // "db..table": the schema left to the server's default stays an empty part.
    return parts.size() == 1 && parts.first().isEmpty() ? QStringList() : parts;
}

} // namespace ajustor
