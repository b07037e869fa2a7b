#include "rowstatements.h"

#include "sqltokens.h"

#include <QVarLengthArray>
#include <sql.h>
#include <sqlext.h>

namespace ajustor {

QString quotedName(const QString& name) {
    QString out;
    QString part;
    const auto flush = [&] {
        const QString p = part.trimmed();
        if (!p.isEmpty())
            out += p.startsWith(QLatin1Char('[')) || p.startsWith(QLatin1Char('"'))
                       ? p
                       : QLatin1Char('[') + QString(p).replace(QLatin1String("]"), QLatin1String("]]")) +
                             QLatin1Char(']');
        part.clear();
    };
    for (const SqlToken& t : tokenizeSql(name)) {
        const QStringView piece = tokenText(name, t);
        if (t.kind == SqlTokenKind::Symbol && piece == QLatin1String(".")) {
            flush();
            out += QLatin1Char('.');
        } else {
            part += piece;
        }
    }
    flush();
    return out;
}

namespace {

bool isWideText(const UpdateField& f) {
    return f.sqlType == SQL_WCHAR || f.sqlType == SQL_WVARCHAR || f.sqlType == SQL_WLONGVARCHAR;
}

bool isDateTime(const UpdateField& f) {
    return f.sqlType == SQL_TYPE_TIMESTAMP || f.sqlType == SQL_TIMESTAMP;
}

bool isExactDecimal(const UpdateField& f) {
    return (f.sqlType == SQL_DECIMAL || f.sqlType == SQL_NUMERIC) &&
           !f.typeName.contains(QLatin1String("money"), Qt::CaseInsensitive);
}

// A value of a column of 38 digits goes as its text, which the server
// converts to the column's type: Babelfish writes a DECIMAL parameter of 38
// digits, its sign and its point into a buffer with no room left for the end
// of the text, and reads on into whatever the session left there (other
// digits, which can round the value past the column's precision). The
// conversion of the text is exact on every engine.
bool goesAsText(const UpdateField& f) {
    return isExactDecimal(f) && f.size >= 38;
}

// Appends where a value of the column goes in the statement's text.
void appendMarker(QString& text, const UpdateField& f) {
    if (!goesAsText(f)) {
        text += QLatin1Char('?');
        return;
    }
    text += QLatin1String("CAST(? AS decimal(38,");
    text += QString::number(f.digits);
    text += QLatin1String("))");
}

// Columns whose stored value may differ from what the cursor holds, so that
// an equality test would report a conflict that is none.
bool comparable(const UpdateField& f) {
    switch (f.sqlType) {
    case SQL_FLOAT:
    case SQL_REAL:
    case SQL_DOUBLE:
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR:
    case SQL_LONGVARBINARY:
        return false;
    default:
        break;
    }
    if (isDateTime(f))
        return false;
    // (max) types report a size of 0.
    return f.size > 0;
}

QString columnOf(const UpdateField& f) {
    return f.quotedColumn.isEmpty() ? quotedName(f.column) : f.quotedColumn;
}

// "[c] = ?" or "[c] IS NULL" for an original value, joined to the others by
// AND; a datetime key is compared as datetime, since its parameter reaches
// the server as datetime2.
void addCondition(QString& where, QList<ClientParameter>& params, const UpdateField& f,
                  const Value& original) {
    if (!where.isEmpty())
        where += QLatin1String(" AND ");
    where += columnOf(f);
    if (original.isNull()) {
        where += QLatin1String(" IS NULL");
        return;
    }
    const bool oldDateTime =
        isDateTime(f) && (f.typeName.compare(QLatin1String("datetime"), Qt::CaseInsensitive) == 0 ||
                          f.typeName.compare(QLatin1String("smalldatetime"), Qt::CaseInsensitive) == 0);
    if (oldDateTime) {
        where += QStringLiteral(" = CAST(? AS %1)").arg(f.typeName.toLower());
    } else {
        where += QLatin1String(" = ");
        appendMarker(where, f);
    }
    params.append(parameterFor(f, original));
}

} // namespace

ClientParameter parameterFor(const UpdateField& f, const Value& value) {
    ClientParameter p;
    p.value = value;
    if (goesAsText(f)) {
        // At the column's scale, rounded as the server would; a value that
        // cannot have it, or typed text, goes as it is, for the server to
        // refuse.
        p.type = adotype::VarChar;
        if (value.kind() == Value::Kind::Text) {
            p.value = Value(value.toText().trimmed());
        } else if (!value.isNull()) {
            const Decimal d = value.toDecimal();
            p.value = Value(d.withScale(f.digits).value_or(d).toText());
        }
        p.size = static_cast<int>(qMax<qsizetype>(1, p.value.toText().size()));
        return p;
    }
    if (isExactDecimal(f)) {
        p.type = adotype::Decimal;
        p.precision = f.size > 0 ? f.size : 18;
        p.numericScale = f.digits;
        return p;
    }
    const bool text = value.isText() || value.isNull();
    const InferredType t = inferParameterType(value, false, text && isWideText(f) ? 65001 : 0);
    p.type = t.type;
    p.size = t.size;
    p.precision = t.precision;
    p.numericScale = t.numericScale;
    if (value.isNull() && isWideText(f))
        p.type = adotype::VarWChar;
    return p;
}

std::optional<RowStatement> rowStatement(const Cursor& cursor, int row, const QString& table,
                                         const QList<UpdateField>& all, QString& refusal) {
    refusal.clear();
    // This runs for every row saved: the table's fields are taken by
    // reference, each one's change is told once, and the text is appended
    // piece by piece.
    QVarLengthArray<const UpdateField*, 16> fields;
    for (const UpdateField& f : all)
        if (f.table.compare(table, Qt::CaseInsensitive) == 0 && f.cursorColumn >= 0)
            fields.append(&f);
    if (fields.isEmpty())
        return std::nullopt;
    const Cursor::RowChange change = cursor.rowChange(row);
    if (change != Cursor::RowChange::Inserted && change != Cursor::RowChange::Updated &&
        change != Cursor::RowChange::Deleted)
        return std::nullopt;
    QVarLengthArray<bool, 16> changed(fields.size());
    for (qsizetype i = 0; i < fields.size(); ++i)
        changed[i] =
            change != Cursor::RowChange::Deleted && cursor.fieldChanged(row, fields[i]->cursorColumn);
    const QString& quotedTable = fields.first()->quotedTable;
    const QString target = quotedTable.isEmpty() ? quotedName(table) : quotedTable;
    RowStatement out;
    out.table = table;
    if (change == Cursor::RowChange::Inserted) {
        QString columns;
        QString marks;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            const UpdateField& f = *fields[i];
            if (f.identity || f.readOnly || !changed[i])
                continue;
            if (!columns.isEmpty()) {
                columns += QLatin1String(", ");
                marks += QLatin1String(", ");
            }
            columns += columnOf(f);
            appendMarker(marks, f);
            out.parameters.append(parameterFor(f, cursor.valueAt(row, f.cursorColumn)));
        }
        out.insert = true;
        out.text = QLatin1String("INSERT INTO ") + target;
        if (columns.isEmpty())
            out.text += QLatin1String(" DEFAULT VALUES");
        else
            out.text +=
                QLatin1String(" (") + columns + QLatin1String(") VALUES (") + marks + QLatin1Char(')');
        out.text += QLatin1String(";\nSELECT @@ROWCOUNT, SCOPE_IDENTITY();");
        return out;
    }
    QString sets;
    if (change == Cursor::RowChange::Updated) {
        for (qsizetype i = 0; i < fields.size(); ++i) {
            const UpdateField& f = *fields[i];
            if (f.identity || f.readOnly || !changed[i])
                continue;
            if (!sets.isEmpty())
                sets += QLatin1String(", ");
            sets += columnOf(f) + QLatin1String(" = ");
            appendMarker(sets, f);
            out.parameters.append(parameterFor(f, cursor.valueAt(row, f.cursorColumn)));
        }
        if (sets.isEmpty())
            return std::nullopt;
    }
    QString where;
    for (const UpdateField* f : fields)
        if (f->key)
            addCondition(where, out.parameters, *f, cursor.originalValueAt(row, f->cursorColumn));
    if (where.isEmpty()) {
        refusal = QStringLiteral("A tabela %1 não tem chave definida: o registro não pode ser %2.")
                      .arg(table, change == Cursor::RowChange::Deleted ? QStringLiteral("excluído")
                                                                       : QStringLiteral("alterado"));
        return std::nullopt;
    }
    if (change == Cursor::RowChange::Updated)
        for (qsizetype i = 0; i < fields.size(); ++i) {
            const UpdateField& f = *fields[i];
            if (!f.key && !f.identity && !f.readOnly && comparable(f) && changed[i])
                addCondition(where, out.parameters, f, cursor.originalValueAt(row, f.cursorColumn));
        }
    if (change == Cursor::RowChange::Deleted)
        out.text = QLatin1String("DELETE FROM ") + target + QLatin1String(" WHERE ") + where;
    else
        out.text = QLatin1String("UPDATE ") + target + QLatin1String(" SET ") + sets +
                   QLatin1String(" WHERE ") + where;
    out.text += QLatin1String(";\nSELECT @@ROWCOUNT;");
    return out;
}

} // namespace ajustor
