/*
 * Runs a SqlCommand on one ODBC statement and brings its output parameters back. A run goes
 * through start, then binding, then execution; finish comes last, after the caller has read the
 * rows it wants, because it drains what remains. execute binds afresh on each call, while
 * executePrepared binds once and afterwards rewrites the bound buffers. Both share bound_, whose
 * buffers the driver reads and writes by address, so these must stay in place as long as they are
 * bound. Diagnostics of the latest step are kept in records_.
 */
#include "statementrun.h"

#include <QTimeZone>
#include <cstring>

namespace ajustor {

// One bound parameter. SQLBindParameter stores the addresses of the buffer's bytes and of
// indicator, and the driver uses them at execution, so neither may move without a new bind.
struct StatementRun::Bound {
    OdbcParameterType t;
    QByteArray buffer;
    // The length of the value in bytes without any terminator, 0 for the fixed-size types, or
    // SQL_NULL_DATA for a null.
    SQLLEN indicator = 0;
    SQLSMALLINT ioType = SQL_PARAM_INPUT;
    /// The value into buffer and indicator, in the C type of t.
    void encode(const ClientParameter& p);
};

namespace {

// A size that is not set, zero or negative gives the fallback, so a declared length is at least 1
// when the fallback is 1.
int sizeOr(const ClientParameter& p, int fallback) {
    return p.size && *p.size > 0 ? *p.size : fallback;
}

QByteArray currencyText(const Value& v) {
    // A number beyond the range of money goes as it is, for the server to
    // refuse, never as the end of the range.
    if (!v.fitsCurrency())
        return plainDecimal(v.toDouble()).toUtf8();
    const Currency c = v.toCurrency();
    const qint64 whole = c.scaled / 10000;
    qint64 frac = c.scaled % 10000;
    QByteArray out;
    // The sign comes from the scaled number because whole loses it for small amounts: -5000 has
    // whole 0 and frac -5000 and must give "-0.5000". Likewise -12345 gives "-1.2345".
    if (c.scaled < 0) {
        out += '-';
        frac = -frac;
    }
    out += QByteArray::number(whole < 0 ? -whole : whole);
    out += '.';
    // The padding keeps the place value: a frac of 50 must become "0050", as ".50" would be a
    // hundred times as much.
    out += QByteArray::number(frac).rightJustified(4, '0');
    return out;
}

// An exact decimal text with scale digits after the point: whole numbers,
// currency and decimals without passing through double, other numbers
// rounded.
QByteArray decimalText(const Value& v, int scale) {
    switch (v.kind()) {
    case Value::Kind::Decimal: {
        // Rounded to the scale, as the server converts decimals; one that
        // cannot have it goes as it is, for the server to refuse.
        const Decimal d = v.toDecimal();
        return d.withScale(scale).value_or(d).toLatin1();
    }
    case Value::Kind::Integer: {
        QByteArray out = QByteArray::number(v.toInt());
        // 5 at scale 2 becomes "5.00"; at scale 0 no point is written.
        if (scale > 0)
            out += '.' + QByteArray(scale, '0');
        return out;
    }
    case Value::Kind::Currency: {
        QByteArray out = currencyText(v);
        const qsizetype dot = out.indexOf('.');
        // currencyText supplies four places, so only the zeros beyond them are added: 1.2345 at
        // scale 6 becomes "1.234500".
        if (scale >= 4)
            return out + QByteArray(scale - 4, '0');
        // Fewer places than four: the digits beyond are cut, as the server
        // does when it converts a wider decimal.
        return scale == 0 ? out.left(dot) : out.left(dot + 1 + scale);
    }
    case Value::Kind::Text:
        // Text is passed on as written apart from outer blanks; the scale is not applied to it.
        return v.toText().trimmed().toLatin1();
    default:
        // The 'f' format keeps large and small numbers free of an exponent.
        return QByteArray::number(v.toDouble(), 'f', qBound(0, scale, 38));
    }
}

} // namespace

// Gives the SQL type, the C type, the column size and the decimal digits for a parameter. The C
// type decides which branch of encode writes the value and which branch of finish reads it, so a
// new C type here needs a branch in both. Currency and decimals travel as character data, which
// keeps their digits exact.
OdbcParameterType odbcParameterType(const ClientParameter& p) {
    OdbcParameterType t;
    switch (p.type) {
    case adotype::VarChar:
        t = {SQL_VARCHAR, SQL_C_CHAR, static_cast<SQLULEN>(sizeOr(p, 1)), 0};
        break;
    case adotype::LongVarChar:
        t = {SQL_LONGVARCHAR, SQL_C_CHAR, static_cast<SQLULEN>(sizeOr(p, 1)), 0};
        break;
    case adotype::VarWChar:
        t = {SQL_WVARCHAR, SQL_C_WCHAR, static_cast<SQLULEN>(sizeOr(p, 1)), 0};
        break;
    case adotype::LongVarWChar:
        t = {SQL_WLONGVARCHAR, SQL_C_WCHAR, static_cast<SQLULEN>(sizeOr(p, 1)), 0};
        break;
    case adotype::Integer:
        t = {SQL_INTEGER, SQL_C_SLONG, 10, 0};
        break;
    case adotype::BigInt:
        t = {SQL_BIGINT, SQL_C_SBIGINT, 19, 0};
        break;
    case adotype::Double:
        t = {SQL_DOUBLE, SQL_C_DOUBLE, 15, 0};
        break;
    case adotype::Currency:
        // Without a precision or a positive scale this is decimal(19, 4), the shape of money. A
        // scale of 0 therefore also means 4 here, unlike for Decimal below.
        t = {SQL_DECIMAL, SQL_C_CHAR, static_cast<SQLULEN>(p.precision.value_or(19)),
             static_cast<SQLSMALLINT>(p.numericScale > 0 ? p.numericScale : 4)};
        break;
    case adotype::Decimal:
        // Precision is held to 1 to 38, the limits of the server's decimal, and defaults to 18: a
        // precision of 50 is declared as 38.
        t = {SQL_DECIMAL, SQL_C_CHAR, static_cast<SQLULEN>(qBound(1, p.precision.value_or(18), 38)),
             static_cast<SQLSMALLINT>(qBound(0, p.numericScale, 38))};
        break;
    case adotype::Boolean:
        t = {SQL_BIT, SQL_C_BIT, 1, 0};
        break;
    case adotype::Date:
        // 23 is the length of "yyyy-mm-dd hh:mm:ss.fff" and 3 its fractional digits, which matches
        // the milliseconds that encode writes.
        t = {SQL_TYPE_TIMESTAMP, SQL_C_TYPE_TIMESTAMP, 23, 3};
        break;
    case adotype::VarBinary:
        t = {SQL_VARBINARY, SQL_C_BINARY, static_cast<SQLULEN>(sizeOr(p, 1)), 0};
        break;
    case adotype::LongVarBinary:
        // The declared size follows the value itself and not p.size. An empty value declares 1.
        t = {SQL_LONGVARBINARY, SQL_C_BINARY,
             static_cast<SQLULEN>(qMax<qsizetype>(1, p.value.toBytes().size())), 0};
        break;
    // A type without its own case is declared like VarChar and sent as the text of its value.
    default:
        t = {SQL_VARCHAR, SQL_C_CHAR, static_cast<SQLULEN>(sizeOr(p, 1)), 0};
        break;
    }
    return t;
}

StatementRun::StatementRun(SqlConnection& connection) : connection_(connection) {
    stmt_ = std::make_unique<odbc::Statement>(connection.odbc());
}

StatementRun::~StatementRun() {
    // The statement drains itself when destroyed; the buffers it was bound
    // to must outlive that, so it goes first.
    stmt_.reset();
}

// Needs t and ioType set beforehand: t.cType picks the layout, and a direction other than input
// makes room for a returned value. It fills only this object; binding is a separate step.
void StatementRun::Bound::encode(const ClientParameter& p) {
    const bool io = ioType != SQL_PARAM_INPUT;
    const Value& v = p.value;
    // An empty date counts as null, so the server receives NULL and not a timestamp of zeros.
    const bool null = v.isNull() || (v.isDateLike() && v.isEmpty());
    switch (t.cType) {
    case SQL_C_CHAR: {
        QByteArray data;
        if (!null)
            data = p.type == adotype::Currency  ? currencyText(v)
                   : p.type == adotype::Decimal ? decimalText(v, t.decimalDigits)
                                                : v.toText().toUtf8();
        if (io) {
            // Room for what comes back: the declared size in the widest
            // UTF-8 form.
            const qsizetype n = data.size();
            // For a column size of 10 and the value "abc", n is 3 and room is 40, so the buffer
            // has 41 bytes with the terminator, while the indicator stays 3.
            const qsizetype room = qMax<qsizetype>(n, static_cast<qsizetype>(t.columnSize) * 4);
            data.resize(room + 1, '\0');
            indicator = null ? SQL_NULL_DATA : static_cast<SQLLEN>(n);
        } else {
            // Taken before the terminator is appended, since the length must not include it.
            indicator = null ? SQL_NULL_DATA : static_cast<SQLLEN>(data.size());
            data.append('\0');
        }
        buffer = data;
        break;
    }
    // Lengths here are counted in UTF-16 units but the indicator in bytes: "ab" as an input gives
    // 2 units, a buffer of 6 bytes with the terminator and an indicator of 4. For output, two
    // units per declared character leave room for surrogate pairs.
    case SQL_C_WCHAR: {
        const QString text = null ? QString() : v.toText();
        qsizetype units = text.size();
        qsizetype room = units;
        if (io)
            room = qMax<qsizetype>(units, static_cast<qsizetype>(t.columnSize) * 2);
        buffer = QByteArray((room + 1) * 2, '\0');
        std::memcpy(buffer.data(), text.utf16(), static_cast<size_t>(units) * 2);
        indicator = null ? SQL_NULL_DATA : static_cast<SQLLEN>(units * 2);
        break;
    }
    // The fixed-size types fill the buffer even for a null and let the indicator alone mark it.
    // The buffer thus has the same size on every run, and executePrepared can overwrite it in
    // place.
    case SQL_C_SLONG: {
        const qint32 i = static_cast<qint32>(v.toInt());
        buffer = QByteArray(reinterpret_cast<const char*>(&i), sizeof i);
        indicator = null ? SQL_NULL_DATA : 0;
        break;
    }
    case SQL_C_SBIGINT: {
        const qint64 i = v.toInt();
        buffer = QByteArray(reinterpret_cast<const char*>(&i), sizeof i);
        indicator = null ? SQL_NULL_DATA : 0;
        break;
    }
    case SQL_C_DOUBLE: {
        const double d = v.toDouble();
        buffer = QByteArray(reinterpret_cast<const char*>(&d), sizeof d);
        indicator = null ? SQL_NULL_DATA : 0;
        break;
    }
    case SQL_C_BIT: {
        const unsigned char bit = v.toBool() ? 1 : 0;
        buffer = QByteArray(1, static_cast<char>(bit));
        indicator = null ? SQL_NULL_DATA : 0;
        break;
    }
    case SQL_C_TYPE_TIMESTAMP: {
        SQL_TIMESTAMP_STRUCT ts{};
        if (!null) {
            // Wall-clock fields as they are: a date is its midnight,
            // whatever the local clock does that night.
            const QDate date = v.toDate();
            const QTime time = v.kind() == Value::Kind::Date ? QTime(0, 0) : v.toDateTime().time();
            ts.year = static_cast<SQLSMALLINT>(date.year());
            ts.month = static_cast<SQLUSMALLINT>(date.month());
            ts.day = static_cast<SQLUSMALLINT>(date.day());
            ts.hour = static_cast<SQLUSMALLINT>(time.hour());
            ts.minute = static_cast<SQLUSMALLINT>(time.minute());
            ts.second = static_cast<SQLUSMALLINT>(time.second());
            // ODBC counts the fraction in nanoseconds: 123 ms becomes 123000000.
            ts.fraction = static_cast<SQLUINTEGER>(time.msec()) * 1000000u;
        }
        buffer = QByteArray(reinterpret_cast<const char*>(&ts), sizeof ts);
        indicator = null ? SQL_NULL_DATA : 0;
        break;
    }
    case SQL_C_BINARY: {
        QByteArray data = null ? QByteArray() : v.toBytes();
        const qsizetype n = data.size();
        if (io)
            data.resize(qMax<qsizetype>(n, static_cast<qsizetype>(t.columnSize)));
        // An empty value still gets one byte, so that there is a buffer to bind; the indicator of
        // 0 tells the driver that the value has no bytes.
        if (data.isEmpty())
            data.resize(1);
        buffer = data;
        indicator = null ? SQL_NULL_DATA : static_cast<SQLLEN>(n);
        break;
    }
    default:
        break;
    }
}

// Hands the buffer and indicator of b to the driver under the 1-based parameter number. The buffer
// must have its final size by now, because resizing it later could move the bytes away from the
// bound address. On failure the driver's diagnostics are kept in records_.
bool StatementRun::bind(SQLUSMALLINT number, Bound& b) {
    const SQLRETURN rc = odbc::call(
        "SQLBindParameter", SQLBindParameter(stmt_->handle(), number, b.ioType, b.t.cType, b.t.sqlType,
                                             b.t.columnSize, b.t.decimalDigits, b.buffer.data(),
                                             static_cast<SQLLEN>(b.buffer.size()), &b.indicator));
    if (!odbc::succeeded(rc))
        records_ = stmt_->records();
    return odbc::succeeded(rc);
}

// Rebuilds bound_ from the command, in parameter order. It stops at the first parameter that
// cannot be bound and returns false, with bound_ holding only those before it.
bool StatementRun::bindParameters(const SqlCommand& command, bool withRoom) {
    bound_.clear();
    bound_.reserve(static_cast<size_t>(command.Parameters.size()));
    SQLUSMALLINT number = 0;
    for (const ClientParameter& p : command.Parameters) {
        // Each Bound has its own heap allocation, so moving the pointer into bound_ after the bind
        // leaves the addresses held by the driver valid.
        auto b = std::make_unique<Bound>();
        b->t = odbcParameterType(p);
        b->ioType = p.direction == adodir::InputOutput ? SQL_PARAM_INPUT_OUTPUT
                    : p.direction == adodir::Output    ? SQL_PARAM_OUTPUT
                                                       : SQL_PARAM_INPUT;
        // The direction has to be set before this call, as encode uses it to decide on the room
        // for output.
        b->encode(p);
        if (withRoom) {
            // Room for any value of the declared size, so that the next
            // executions write into the same buffer.
            const auto size = static_cast<qsizetype>(b->t.columnSize);
            // A column size of 10 gives 41 bytes for characters, 22 for wide characters and 10 for
            // binary. The other types have a fixed size and need no extra room.
            const qsizetype room = b->t.cType == SQL_C_CHAR     ? size * 4 + 1
                                   : b->t.cType == SQL_C_WCHAR  ? (size + 1) * 2
                                   : b->t.cType == SQL_C_BINARY ? size
                                                                : 0;
            // Growing keeps the encoded bytes at the front and leaves the indicator at the value's
            // real length.
            if (b->buffer.size() < room)
                b->buffer.resize(room, '\0');
        }
        if (!bind(++number, *b))
            return false;
        bound_.push_back(std::move(b));
    }
    return true;
}

// Prepares the statement for a new run: it clears the old diagnostics and resets finished_,
// without which finish would skip this run. A statement that could not be allocated reports its
// allocation records instead.
bool StatementRun::start(const SqlCommand& command) {
    if (!stmt_->isValid()) {
        records_ = stmt_->allocationRecords();
        return false;
    }
    finished_ = false;
    records_.clear();
    // A negative timeout becomes 0, which means no limit in ODBC.
    const int timeout = qMax(0, command.CommandTimeout);
    // The attribute stays on the statement between runs, so it is set only when the value changes.
    if (timeout != timeout_) {
        SQLSetStmtAttr(stmt_->handle(), SQL_ATTR_QUERY_TIMEOUT,
                       reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(timeout)), 0);
        timeout_ = timeout;
    }
    return true;
}

// Reads the diagnostics whatever the outcome, so messages that come with a success are kept too.
// SQL_NO_DATA, which ODBC returns for an update that touches no row, counts as executed.
bool StatementRun::executed(SQLRETURN rc) {
    records_ = stmt_->records();
    return rc != SQL_ERROR && rc != SQL_INVALID_HANDLE;
}

bool StatementRun::execute(const SqlCommand& command) {
    if (!start(command) || !bindParameters(command, false))
        return false;
    return executed(stmt_->execDirect(command.CommandText.toUtf8()));
}

// The first successful call fixes the statement: later calls do not look at CommandText and take
// types and directions from the existing bindings. The caller must therefore pass the same
// statement with the same parameters in the same order, changing only their values.
bool StatementRun::executePrepared(const SqlCommand& command) {
    if (!start(command))
        return false;
    if (!prepared_) {
        if (!odbc::succeeded(stmt_->prepare(command.CommandText.toUtf8()))) {
            records_ = stmt_->records();
            return false;
        }
        // prepared_ is set only after this succeeds, so after a failed bind the next call prepares
        // and binds from the start.
        if (!bindParameters(command, true))
            return false;
        prepared_ = true;
    } else {
        // The bindings stay (binding again would make the driver prepare
        // again): only the values change, in the buffers bound before.
        if (command.Parameters.size() != static_cast<qsizetype>(bound_.size()))
            return false;
        for (size_t i = 0; i < bound_.size(); ++i) {
            Bound& b = *bound_[i];
            // The new value is encoded into a temporary object because encode replaces its buffer,
            // which would leave the driver with the old address if done on b directly.
            Bound next;
            next.t = b.t;
            next.ioType = b.ioType;
            next.encode(command.Parameters[static_cast<qsizetype>(i)]);
            // A shorter value overwrites only the front: with 41 bytes of room, "xy" after
            // "abcdef" copies 3 bytes and sets the indicator to 2, so the old tail is not read.
            if (next.buffer.size() <= b.buffer.size()) {
                std::memcpy(b.buffer.data(), next.buffer.constData(),
                            static_cast<size_t>(next.buffer.size()));
                b.indicator = next.indicator;
                continue;
            }
            // A value longer than the room: a bigger buffer, bound again
            // (the driver then prepares the statement again).
            b.buffer = next.buffer;
            b.indicator = next.indicator;
            if (!bind(static_cast<SQLUSMALLINT>(i + 1), b))
                return false;
        }
    }
    const SQLRETURN rc = stmt_->execute();
    // Plain success leaves no diagnostic records to read.
    return rc == SQL_SUCCESS || executed(rc);
}

// Statements that return no columns, such as a plain UPDATE, give false.
bool StatementRun::hasRowSet() {
    return stmt_->isValid() && stmt_->numResultCols() > 0;
}

// Works once per run; further calls return at once until start resets finished_. The command
// should be the one that was executed, since outputs are matched to its parameters by position.
void StatementRun::finish(SqlCommand& command) {
    if (finished_ || !stmt_->isValid())
        return;
    finished_ = true;
    stmt_->drain();
    // Output values are final only once every result was read.
    for (size_t i = 0; i < bound_.size() && i < static_cast<size_t>(command.Parameters.size()); ++i) {
        const Bound& b = *bound_[i];
        if (b.ioType == SQL_PARAM_INPUT)
            continue;
        ClientParameter& p = command.Parameters[static_cast<qsizetype>(i)];
        // Has to come before the buffer is read, because for a null the bytes are not a value. The
        // parameter is reset to an empty Value.
        if (b.indicator == SQL_NULL_DATA) {
            p.value = Value();
            continue;
        }
        const char* data = b.buffer.constData();
        switch (b.t.cType) {
        case SQL_C_CHAR: {
            // The driver may report the full length of a value that it had to cut, so the length
            // is limited to the buffer without its terminator: 60 reported for a buffer of 41
            // reads 40. With a negative length the terminator marks the end.
            const qsizetype n = b.indicator >= 0 ? qMin<qsizetype>(b.indicator, b.buffer.size() - 1)
                                                 : static_cast<qsizetype>(std::strlen(data));
            const QByteArray text(data, n);
            if (p.type == adotype::Decimal) {
                // Whole numbers of up to 18 digits as integers, the way a
                // fill keeps them; every other decimal exactly.
                const std::optional<Decimal> d = Decimal::fromText(QByteArrayView(text));
                // "42" declared as precision 18 and scale 0 comes back as the integer 42; with
                // precision 20 it stays a Decimal. Text that is not a decimal gives an empty
                // Value.
                const std::optional<qint64> whole = d && b.t.decimalDigits == 0 && b.t.columnSize <= 18
                                                        ? d->toScaledInteger(0)
                                                        : std::nullopt;
                p.value = whole ? Value(*whole) : d ? Value(*d) : Value();
            } else if (p.type != adotype::Currency) {
                p.value = Value(QString::fromUtf8(text));
            } else if (const auto money = Currency::fromDecimalText(text)) {
                p.value = Value(*money);
            } else {
                p.value = Value();
            }
            break;
        }
        case SQL_C_WCHAR: {
            // The indicator is in bytes, two per unit: 4 means 2 units. A buffer of 22 bytes
            // yields at most 10, the last unit being the terminator.
            const qsizetype n = b.indicator >= 0 ? qMin<qsizetype>(b.indicator / 2, b.buffer.size() / 2 - 1)
                                                 : b.buffer.size() / 2 - 1;
            p.value = Value(QString(reinterpret_cast<const QChar*>(data), n));
            break;
        }
        case SQL_C_SLONG: {
            qint32 v = 0;
            // Copying avoids reading the byte buffer through a pointer of another type.
            std::memcpy(&v, data, sizeof v);
            p.value = Value(static_cast<qint64>(v));
            break;
        }
        case SQL_C_SBIGINT: {
            qint64 v = 0;
            std::memcpy(&v, data, sizeof v);
            p.value = Value(v);
            break;
        }
        case SQL_C_DOUBLE: {
            double v = 0;
            std::memcpy(&v, data, sizeof v);
            p.value = Value(v);
            break;
        }
        case SQL_C_BIT:
            p.value = Value(data[0] != 0);
            break;
        case SQL_C_TYPE_TIMESTAMP: {
            SQL_TIMESTAMP_STRUCT ts{};
            std::memcpy(&ts, data, sizeof ts);
            // Nanoseconds are cut to whole milliseconds: a fraction of 123456789 becomes 123.
            p.value = Value(
                wallClock(QDate(ts.year, ts.month, ts.day),
                          QTime(ts.hour, ts.minute, ts.second, static_cast<int>(ts.fraction / 1000000u))));
            break;
        }
        case SQL_C_BINARY: {
            // Binary data has no terminator, so the whole buffer may hold the value.
            const qsizetype n =
                b.indicator >= 0 ? qMin<qsizetype>(b.indicator, b.buffer.size()) : b.buffer.size();
            p.value = Value(QByteArray(data, n));
            break;
        }
        default:
            break;
        }
    }
    // bound_ and prepared_ are left as they are, so executePrepared can run the statement again
    // with new values.
    stmt_->closeCursor();
}

} // namespace ajustor
