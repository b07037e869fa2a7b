#include "rowstatements.h"

#include "sqltokens.h"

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

// "[c] = ?" or "[c] IS NULL" for an original value; a datetime key is
// compared as datetime, since its parameter reaches the server as datetime2.
void addCondition(QStringList& conditions, QList<ClientParameter>& params, const UpdateField& f,
                  const Value& original) {
    const QString& column = f.quotedColumn;
    if (original.isNull()) {
        conditions.append(column + QStringLiteral(" IS NULL"));
        return;
    }
    const bool oldDateTime =
        isDateTime(f) && (f.typeName.compare(QLatin1String("datetime"), Qt::CaseInsensitive) == 0 ||
                          f.typeName.compare(QLatin1String("smalldatetime"), Qt::CaseInsensitive) == 0);
    conditions.append(column + (oldDateTime ? QStringLiteral(" = CAST(? AS %1)").arg(f.typeName.toLower())
                                            : QStringLiteral(" = ?")));
    params.append(parameterFor(f, original));
}

} // namespace

ClientParameter parameterFor(const UpdateField& f, const Value& value) {
    ClientParameter p;
    p.value = value;
    const bool money = f.typeName.contains(QLatin1String("money"), Qt::CaseInsensitive);
    if ((f.sqlType == SQL_DECIMAL || f.sqlType == SQL_NUMERIC) && !money) {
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
    QList<UpdateField> fields;
    for (const UpdateField& f : all)
        if (f.table.compare(table, Qt::CaseInsensitive) == 0 && f.cursorColumn >= 0)
            fields.append(f);
    if (fields.isEmpty())
        return std::nullopt;
    for (UpdateField& f : fields) {
        if (f.quotedColumn.isEmpty())
            f.quotedColumn = quotedName(f.column);
    }
    const Cursor::RowChange change = cursor.rowChange(row);
    RowStatement out;
    out.table = table;
    const QString target =
        fields.first().quotedTable.isEmpty() ? quotedName(table) : fields.first().quotedTable;
    if (change == Cursor::RowChange::Inserted) {
        QStringList columns;
        QStringList marks;
        for (const UpdateField& f : fields) {
            if (f.identity || f.readOnly || !cursor.fieldChanged(row, f.cursorColumn))
                continue;
            columns.append(f.quotedColumn);
            marks.append(QStringLiteral("?"));
            out.parameters.append(parameterFor(f, cursor.valueAt(row, f.cursorColumn)));
        }
        out.insert = true;
        out.text = columns.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(target)
                                     : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                           .arg(target, columns.join(QStringLiteral(", ")),
                                                marks.join(QStringLiteral(", ")));
        out.text += QStringLiteral(";\nSELECT @@ROWCOUNT, SCOPE_IDENTITY();");
        return out;
    }
    if (change != Cursor::RowChange::Updated && change != Cursor::RowChange::Deleted)
        return std::nullopt;
    QStringList sets;
    QList<ClientParameter> setParams;
    if (change == Cursor::RowChange::Updated) {
        for (const UpdateField& f : fields) {
            if (f.identity || f.readOnly || !cursor.fieldChanged(row, f.cursorColumn))
                continue;
            sets.append(f.quotedColumn + QStringLiteral(" = ?"));
            setParams.append(parameterFor(f, cursor.valueAt(row, f.cursorColumn)));
        }
        if (sets.isEmpty())
            return std::nullopt;
    }
    QStringList conditions;
    QList<ClientParameter> whereParams;
    for (const UpdateField& f : fields)
        if (f.key)
            addCondition(conditions, whereParams, f, cursor.originalValueAt(row, f.cursorColumn));
    if (conditions.isEmpty()) {
        refusal = QStringLiteral("A tabela %1 não tem chave definida: o registro não pode ser %2.")
                      .arg(table, change == Cursor::RowChange::Deleted ? QStringLiteral("excluído")
                                                                       : QStringLiteral("alterado"));
        return std::nullopt;
    }
    if (change == Cursor::RowChange::Updated)
        for (const UpdateField& f : fields)
            if (!f.key && !f.identity && !f.readOnly && comparable(f) &&
                cursor.fieldChanged(row, f.cursorColumn))
                addCondition(conditions, whereParams, f, cursor.originalValueAt(row, f.cursorColumn));
    const QString where = conditions.join(QStringLiteral(" AND "));
    if (change == Cursor::RowChange::Deleted) {
        out.text = QStringLiteral("DELETE FROM %1 WHERE %2").arg(target, where);
    } else {
        out.text =
            QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(target, sets.join(QStringLiteral(", ")), where);
        out.parameters = setParams;
    }
    out.parameters += whereParams;
    out.text += QStringLiteral(";\nSELECT @@ROWCOUNT;");
    return out;
}

} // namespace ajustor
