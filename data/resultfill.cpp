#include "resultfill.h"

#include <QDateTime>
#include <string>

namespace ajustor {

namespace {

constexpr SQLLEN kChunk = 64 * 1024;

// Reads a text or binary cell in pieces into buffer, which only grows and is
// reused from cell to cell; length is what the cell holds. False on error;
// null is set for SQL NULL.
bool readLong(SQLHSTMT h, SQLUSMALLINT col, SQLSMALLINT cType, std::string& buffer, size_t& length, bool& null)
{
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

// Local wall-clock times to instants without asking the C library for
// every cell (each such call re-reads the time-zone file): the offset from
// UTC is taken once per hour of the calendar and used only when it is the
// same at both ends of that hour, so transitions go the exact way.
class LocalTimes {
public:
    QDateTime dateTime(const SQL_TIMESTAMP_STRUCT& t)
    {
        const QDate date(t.year, t.month, t.day);
        const QTime time(t.hour, t.minute, t.second, static_cast<int>(t.fraction / 1000000u));
        if (!date.isValid() || !time.isValid())
            return QDateTime(date, time);
        const qint64 key = date.toJulianDay() * 24 + t.hour;
        if (key != key_) {
            key_ = key;
            const QDateTime start(date, QTime(t.hour, 0));
            const QDateTime end = start.addSecs(3600);
            const int offset = start.offsetFromUtc();
            steady_ = start.isValid() && end.isValid() && end.offsetFromUtc() == offset &&
                      QDateTime(date, QTime(t.hour, 59, 59)).offsetFromUtc() == offset;
            offset_ = offset;
        }
        if (!steady_)
            return QDateTime(date, time);
        const qint64 wallMs = (date.toJulianDay() - kEpochJulianDay) * 86400000LL + time.msecsSinceStartOfDay();
        return QDateTime::fromMSecsSinceEpoch(wallMs - qint64(offset_) * 1000, Qt::UTC);
    }

private:
    static constexpr qint64 kEpochJulianDay = 2440588; // 1970-01-01
    qint64 key_ = -1;
    int offset_ = 0;
    bool steady_ = false;
};

Value currencyFromDecimalText(const char* text, size_t length)
{
    qsizetype i = 0;
    const qsizetype n = static_cast<qsizetype>(length);
    bool negative = false;
    if (i < n && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    qint64 whole = 0;
    while (i < n && text[i] >= '0' && text[i] <= '9')
        whole = whole * 10 + (text[i++] - '0');
    qint64 frac = 0;
    int digits = 0;
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && text[i] >= '0' && text[i] <= '9' && digits < 4) {
            frac = frac * 10 + (text[i++] - '0');
            ++digits;
        }
    }
    while (digits++ < 4)
        frac *= 10;
    Currency c;
    c.scaled = (whole * 10000 + frac) * (negative ? -1 : 1);
    return Value(c);
}

} // namespace

ResultColumn resultColumnFor(const QString& name, SQLSMALLINT sqlType, SQLULEN size, SQLSMALLINT digits,
                             const QString& typeName)
{
    ResultColumn rc;
    rc.column.name = name;
    rc.sqlType = sqlType;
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
        } else {
            rc.cType = SQL_C_DOUBLE;
            rc.column.type = 'N';
            rc.column.width = static_cast<int>(size) + 2;
            rc.column.decimals = digits;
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

QList<ResultColumn> describeResultColumns(odbc::Statement& stmt)
{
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

bool fetchIntoCursor(odbc::Statement& stmt, const QString& alias, std::unique_ptr<Cursor>& cursor,
                     qint64& rowCount, QList<odbc::DiagRecord>& records)
{
    const QList<ResultColumn> cols = describeResultColumns(stmt);
    QList<Column> columns;
    columns.reserve(cols.size());
    for (const ResultColumn& c : cols)
        columns.append(c.column);
    cursor = std::make_unique<Cursor>(alias, columns);
    rowCount = 0;
    const SQLHSTMT h = stmt.handle();
    std::string buffer;
    LocalTimes localTimes;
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
            const auto number = static_cast<SQLUSMALLINT>(c + 1);
            SQLLEN indicator = 0;
            bool ok = true;
            switch (col.cType) {
            case SQL_C_SBIGINT: {
                qint64 v = 0;
                ok = odbc::succeeded(SQLGetData(h, number, SQL_C_SBIGINT, &v, sizeof v, &indicator));
                if (ok)
                    indicator == SQL_NULL_DATA ? cursor->setNullAt(row, c) : cursor->setValueAt(row, c, Value(v));
                break;
            }
            case SQL_C_BIT: {
                unsigned char v = 0;
                ok = odbc::succeeded(SQLGetData(h, number, SQL_C_BIT, &v, sizeof v, &indicator));
                if (ok)
                    indicator == SQL_NULL_DATA ? cursor->setNullAt(row, c)
                                               : cursor->setValueAt(row, c, Value(v != 0));
                break;
            }
            case SQL_C_DOUBLE: {
                double v = 0;
                ok = odbc::succeeded(SQLGetData(h, number, SQL_C_DOUBLE, &v, sizeof v, &indicator));
                if (ok)
                    indicator == SQL_NULL_DATA ? cursor->setNullAt(row, c) : cursor->setValueAt(row, c, Value(v));
                break;
            }
            case SQL_C_TYPE_DATE: {
                SQL_DATE_STRUCT d{};
                ok = odbc::succeeded(SQLGetData(h, number, SQL_C_TYPE_DATE, &d, sizeof d, &indicator));
                if (ok)
                    indicator == SQL_NULL_DATA ? cursor->setNullAt(row, c)
                                               : cursor->setValueAt(row, c, Value(QDate(d.year, d.month, d.day)));
                break;
            }
            case SQL_C_TYPE_TIMESTAMP: {
                SQL_TIMESTAMP_STRUCT t{};
                ok = odbc::succeeded(SQLGetData(h, number, SQL_C_TYPE_TIMESTAMP, &t, sizeof t, &indicator));
                if (ok) {
                    if (indicator == SQL_NULL_DATA)
                        cursor->setNullAt(row, c);
                    else
                        cursor->setValueAt(row, c, Value(localTimes.dateTime(t)));
                }
                break;
            }
            default: {
                bool null = false;
                size_t length = 0;
                ok = readLong(h, number, col.cType, buffer, length, null);
                if (ok) {
                    if (null)
                        cursor->setNullAt(row, c);
                    else if (col.column.type == 'Y')
                        cursor->setValueAt(row, c, currencyFromDecimalText(buffer.data(), length));
                    else
                        cursor->setTextUtf8At(row, c, buffer.data(), static_cast<qsizetype>(length));
                }
                break;
            }
            }
            if (!ok) {
                records = stmt.records();
                return false;
            }
        }
    }
    return true;
}

} // namespace ajustor
