#include "resultfill.h"

#include <QDateTime>
#include <cstring>
#include <string>
#include <vector>

namespace ajustor {

namespace {

constexpr SQLLEN kChunk = 64 * 1024;

// Reads a text or binary cell in pieces into buffer, which only grows and is
// reused from cell to cell; length is what the cell holds. False on error;
// null is set for SQL NULL.
bool readLong(SQLHSTMT h, SQLUSMALLINT col, SQLSMALLINT cType, std::string& buffer, size_t& length,
              bool& null) {
    null = false;
    length = 0;
    const SQLLEN terminator = cType == SQL_C_CHAR ? 1 : 0;
    if (buffer.size() < static_cast<size_t>(kChunk))
        buffer.resize(static_cast<size_t>(kChunk));
    for (;;) {
        SQLLEN indicator = 0;
        const SQLLEN room = static_cast<SQLLEN>(buffer.size() - length);
        const SQLRETURN rc = SQLGetData(h, col, cType, buffer.data() + length, room, &indicator);
        if (rc == SQL_NO_DATA)
            return true;
        if (!odbc::succeeded(rc))
            return false;
        if (indicator == SQL_NULL_DATA) {
            null = true;
            return true;
        }
        if (rc == SQL_SUCCESS || (indicator != SQL_NO_TOTAL && indicator <= room - terminator)) {
            length += static_cast<size_t>(indicator);
            return true;
        }
        // Truncated: the piece filled the room (less the terminator), more follows.
        length += static_cast<size_t>(room - terminator);
        const size_t more = indicator == SQL_NO_TOTAL ? static_cast<size_t>(kChunk)
                                                      : static_cast<size_t>(indicator - (room - terminator));
        buffer.resize(qMax(buffer.size() * 2, length + more + static_cast<size_t>(terminator) + 1));
    }
}

} // namespace

ResultColumn resultColumnFor(const QString& name, SQLSMALLINT sqlType, SQLULEN size, SQLSMALLINT digits,
                             const QString& typeName) {
    ResultColumn rc;
    rc.column.name = name;
    rc.sqlType = sqlType;
    rc.size = size;
    rc.digits = digits;
    rc.typeName = typeName;
    const auto width = [&](SQLULEN s) { return s > 0 && s <= static_cast<SQLULEN>(kMaxFixedTextWidth); };
    switch (sqlType) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
        rc.cType = SQL_C_CHAR;
        if (width(size)) {
            rc.column.type = 'C';
            rc.column.width = static_cast<int>(size);
        } else {
            rc.column.type = 'M';
        }
        break;
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR:
        rc.cType = SQL_C_CHAR;
        rc.column.type = 'M';
        break;
    case SQL_BIT:
        rc.cType = SQL_C_BIT;
        rc.column.type = 'L';
        rc.column.width = 1;
        break;
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
        rc.cType = SQL_C_SBIGINT;
        rc.column.type = 'I';
        rc.column.width = sqlType == SQL_BIGINT ? 8 : 4;
        break;
    case SQL_DECIMAL:
    case SQL_NUMERIC:
        if (typeName.contains(QLatin1String("money"), Qt::CaseInsensitive)) {
            rc.cType = SQL_C_CHAR;
            rc.column.type = 'Y';
            rc.column.width = 8;
            rc.column.decimals = 4;
        } else if (digits == 0 && size <= 18) {
            // Exact whole numbers: keys above 2^53 must not pass through double.
            rc.cType = SQL_C_SBIGINT;
            rc.column.type = 'I';
            rc.column.width = 8;
        } else if (digits > 0 && digits <= 4 && SQLULEN(digits) <= size && size - SQLULEN(digits) <= 14) {
            // Exact to four places, as currency is kept, where every value
            // of the type fits the scaled 64-bit integer.
            rc.cType = SQL_C_CHAR;
            rc.column.type = 'Y';
            rc.column.width = 8;
            rc.column.decimals = 4;
        } else {
            // Every other decimal exactly, with its precision and scale. Read
            // as text: FreeTDS fills SQL_C_NUMERIC with scale 0 whatever the
            // column's scale or the descriptor say, so the fraction is lost.
            rc.cType = SQL_C_CHAR;
            rc.column.type = 'E';
            rc.column.width = static_cast<int>(qBound<SQLULEN>(1, size, Decimal::kMaxDigits));
            rc.column.decimals = qBound<int>(0, digits, Decimal::kMaxDigits);
        }
        break;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
        rc.cType = SQL_C_DOUBLE;
        rc.column.type = 'N';
        rc.column.width = 20;
        rc.column.decimals = 6;
        break;
    case SQL_TYPE_DATE:
    case SQL_DATE:
        rc.cType = SQL_C_TYPE_DATE;
        rc.column.type = 'D';
        rc.column.width = 8;
        break;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
        rc.cType = SQL_C_TYPE_TIMESTAMP;
        rc.column.type = 'T';
        rc.column.width = 8;
        break;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        rc.cType = SQL_C_BINARY;
        rc.column.type = 'Q';
        rc.column.width = width(size) ? static_cast<int>(size) : 0;
        break;
    case SQL_GUID:
        rc.cType = SQL_C_CHAR;
        rc.column.type = 'C';
        rc.column.width = 36;
        break;
    default:
        // Anything else (time, datetimeoffset, variants) is kept as its text.
        rc.cType = SQL_C_CHAR;
        rc.column.type = 'M';
        break;
    }
    return rc;
}

QList<ResultColumn> describeResultColumns(odbc::Statement& stmt) {
    QList<ResultColumn> out;
    const SQLSMALLINT n = stmt.numResultCols();
    const SQLHSTMT h = stmt.handle();
    for (SQLSMALLINT i = 1; i <= n; ++i) {
        SQLCHAR name[512] = {};
        SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        SQLDescribeCol(h, static_cast<SQLUSMALLINT>(i), name, sizeof name, &nameLength, &type, &size, &digits,
                       &nullable);
        SQLCHAR typeName[128] = {};
        SQLSMALLINT typeNameLength = 0;
        SQLColAttribute(h, static_cast<SQLUSMALLINT>(i), SQL_DESC_TYPE_NAME, typeName, sizeof typeName,
                        &typeNameLength, nullptr);
        QString columnName = QString::fromUtf8(reinterpret_cast<const char*>(name),
                                               qMin<qsizetype>(nameLength, sizeof name - 1));
        if (columnName.isEmpty())
            columnName = QStringLiteral("Exp_%1").arg(i);
        // Two columns of one name: the later one gets a number.
        for (const ResultColumn& c : out)
            if (c.column.name.compare(columnName, Qt::CaseInsensitive) == 0) {
                columnName += QStringLiteral("_%1").arg(i);
                break;
            }
        out.append(resultColumnFor(columnName, type, size, digits,
                                   QString::fromUtf8(reinterpret_cast<const char*>(typeName))));
    }
    return out;
}

namespace {

// Bytes a bound buffer needs for a column, or 0 when the column is read in
// pieces (unlimited text and byte strings).
SQLLEN boundLength(const ResultColumn& col) {
    switch (col.cType) {
    case SQL_C_SBIGINT:
        return sizeof(SQLBIGINT);
    case SQL_C_BIT:
        return 1;
    case SQL_C_DOUBLE:
        return sizeof(double);
    case SQL_C_TYPE_DATE:
        return sizeof(SQL_DATE_STRUCT);
    case SQL_C_TYPE_TIMESTAMP:
        return sizeof(SQL_TIMESTAMP_STRUCT);
    case SQL_C_CHAR:
        if (col.column.type == 'Y' || col.column.type == 'E')
            return 64;
        // UTF-8 takes at most 4 bytes for each UTF-16 unit of the width.
        return col.column.type == 'C' && col.column.width > 0 ? SQLLEN(col.column.width) * 4 + 1 : 0;
    case SQL_C_BINARY:
        return col.column.width > 0 ? SQLLEN(col.column.width) : 0;
    default:
        return 0;
    }
}

// Stores one cell from the bytes the driver gave.
void storeCell(Cursor& cursor, int row, int c, const ResultColumn& col, const char* data, SQLLEN length) {
    if (length == SQL_NULL_DATA) {
        cursor.setNullAt(row, c);
        return;
    }
    switch (col.cType) {
    case SQL_C_SBIGINT: {
        SQLBIGINT v = 0;
        std::memcpy(&v, data, sizeof v);
        cursor.setIntegerAt(row, c, static_cast<qint64>(v));
        break;
    }
    case SQL_C_BIT:
        cursor.setIntegerAt(row, c, data[0] != 0 ? 1 : 0);
        break;
    case SQL_C_DOUBLE: {
        double v = 0;
        std::memcpy(&v, data, sizeof v);
        cursor.setValueAt(row, c, Value(v));
        break;
    }
    case SQL_C_TYPE_DATE: {
        SQL_DATE_STRUCT d{};
        std::memcpy(&d, data, sizeof d);
        cursor.setDateTimeAt(row, c, QDate(d.year, d.month, d.day), QTime(0, 0));
        break;
    }
    case SQL_C_TYPE_TIMESTAMP: {
        SQL_TIMESTAMP_STRUCT t{};
        std::memcpy(&t, data, sizeof t);
        // A server date-time as the wall-clock value it is: no time zone is
        // applied, so midnight of a day when the local clock skips it still exists.
        cursor.setDateTimeAt(row, c, QDate(t.year, t.month, t.day),
                             QTime(t.hour, t.minute, t.second, static_cast<int>(t.fraction / 1000000u)));
        break;
    }
    default:
        if (col.column.type == 'Y') {
            const auto money =
                Currency::fromDecimalText(QByteArrayView(data, static_cast<qsizetype>(length)));
            cursor.setValueAt(row, c, money ? Value(*money) : Value());
        } else if (col.column.type == 'E') {
            const auto exact = Decimal::fromText(QByteArrayView(data, static_cast<qsizetype>(length)));
            cursor.setValueAt(row, c, exact ? Value(*exact) : Value());
        } else {
            cursor.setTextUtf8At(row, c, data, static_cast<qsizetype>(length));
        }
        break;
    }
}

} // namespace

bool fetchIntoCursor(odbc::Statement& stmt, const QString& alias, std::unique_ptr<Cursor>& cursor,
                     qint64& rowCount, QList<odbc::DiagRecord>& records) {
    const QList<ResultColumn> cols = describeResultColumns(stmt);
    QList<Column> columns;
    columns.reserve(cols.size());
    for (const ResultColumn& c : cols)
        columns.append(c.column);
    cursor = std::make_unique<Cursor>(alias, columns);
    rowCount = 0;
    const SQLHSTMT h = stmt.handle();

    // Columns of known size are bound, so one SQLFetch fills them; the rest
    // are read with SQLGetData. Without SQL_GD_ANY_COLUMN only the columns
    // before the first unbound one may be bound.
    SQLUINTEGER extensions = 0;
    SQLGetInfo(stmt.connection().handle(), SQL_GETDATA_EXTENSIONS, &extensions, sizeof extensions, nullptr);
    const bool anyColumn = (extensions & SQL_GD_ANY_COLUMN) != 0;
    struct Binding {
        std::vector<char> buffer;
        SQLLEN indicator = 0;
        bool bound = false;
    };
    std::vector<Binding> bindings(static_cast<size_t>(cols.size()));
    bool unboundSeen = false;
    for (int c = 0; c < cols.size(); ++c) {
        Binding& b = bindings[static_cast<size_t>(c)];
        const SQLLEN length = boundLength(cols[c]);
        if (length > 0 && (anyColumn || !unboundSeen)) {
            b.buffer.resize(static_cast<size_t>(length));
            b.bound = odbc::succeeded(SQLBindCol(h, static_cast<SQLUSMALLINT>(c + 1), cols[c].cType,
                                                 b.buffer.data(), length, &b.indicator));
        }
        if (!b.bound)
            unboundSeen = true;
    }
    struct Unbind {
        SQLHSTMT h;
        ~Unbind() { SQLFreeStmt(h, SQL_UNBIND); }
    } unbind{h};

    std::string buffer;
    for (;;) {
        const SQLRETURN rc = stmt.fetch();
        if (rc == SQL_NO_DATA)
            break;
        if (!odbc::succeeded(rc)) {
            records = stmt.records();
            return false;
        }
        const int row = cursor->append();
        ++rowCount;
        for (int c = 0; c < cols.size(); ++c) {
            const ResultColumn& col = cols[c];
            Binding& b = bindings[static_cast<size_t>(c)];
            if (b.bound) {
                SQLLEN length = b.indicator;
                if (col.cType == SQL_C_CHAR && length > SQLLEN(b.buffer.size()) - 1)
                    length = SQLLEN(b.buffer.size()) - 1;
                else if (col.cType == SQL_C_BINARY && length > SQLLEN(b.buffer.size()))
                    length = SQLLEN(b.buffer.size());
                storeCell(*cursor, row, c, col, b.buffer.data(), length);
                continue;
            }
            bool null = false;
            size_t length = 0;
            if (!readLong(h, static_cast<SQLUSMALLINT>(c + 1), col.cType, buffer, length, null)) {
                records = stmt.records();
                return false;
            }
            storeCell(*cursor, row, c, col, buffer.data(), null ? SQL_NULL_DATA : SQLLEN(length));
        }
    }
    return true;
}

} // namespace ajustor
