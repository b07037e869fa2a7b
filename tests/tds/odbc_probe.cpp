/*
 * Drives an ODBC data source through one environment, one connection and at most one statement at
 * a time. Running or preparing a statement replaces the previous one, and the readers and
 * statement diagnostics then work on that latest handle. Rows are read forward: fetch moves to a
 * row, and the column readers pull its cells by a number that starts at 1. Diagnostics must be
 * read before the next call on the same handle, which discards them.
 */
#include "tests/tds/odbc_probe.h"

#include <QByteArray>

namespace ajustor::tds::testing {

OdbcProbe::OdbcProbe() {
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
    // ODBC wants the version set before a connection handle can be allocated from the environment.
    SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_);
}

OdbcProbe::~OdbcProbe() {
    disconnect();
    // Handles go from the inside out: disconnect has dealt with the statement and the session, and
    // the connection goes before its environment.
    SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    SQLFreeHandle(SQL_HANDLE_ENV, env_);
}

bool OdbcProbe::connect(const QString& connectionString) {
    QByteArray cs = connectionString.toUtf8();
    // Bounded: no test may wait long on a server that does not answer.
    SQLSetConnectAttr(dbc_, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(5), 0);
    const SQLRETURN r = SQLDriverConnect(dbc_, nullptr, reinterpret_cast<SQLCHAR*>(cs.data()), SQL_NTS,
                                         nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    connected_ = succeeded(r);
    return connected_;
}

void OdbcProbe::disconnect() {
    // Must come first: SQLDisconnect frees the connection's statements itself, which would leave
    // stmt_ naming a dead handle.
    freeStmt();
    if (connected_)
        SQLDisconnect(dbc_);
    connected_ = false;
}

void OdbcProbe::freeStmt() {
    if (stmt_ != SQL_NULL_HSTMT)
        SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
    stmt_ = SQL_NULL_HSTMT;
}

SQLRETURN OdbcProbe::exec(const QString& sql) {
    freeStmt();
    SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt_);
    QByteArray s = sql.toUtf8();
    return SQLExecDirect(stmt_, reinterpret_cast<SQLCHAR*>(s.data()), SQLINTEGER(s.size()));
}

SQLRETURN OdbcProbe::prepareAndBind(const QString& sql) {
    freeStmt();
    SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt_);
    QByteArray s = sql.toUtf8();
    // Stops at the prepared state; binding parameters and executing are left to the caller,
    // through stmt().
    return SQLPrepare(stmt_, reinterpret_cast<SQLCHAR*>(s.data()), SQLINTEGER(s.size()));
}

SQLLEN OdbcProbe::rowCount() {
    SQLLEN n = -1;
    SQLRowCount(stmt_, &n);
    return n;
}

SQLSMALLINT OdbcProbe::columnCount() {
    SQLSMALLINT n = 0;
    SQLNumResultCols(stmt_, &n);
    return n;
}

std::optional<QString> OdbcProbe::text(int column) {
    QByteArray all;
    char buf[4096];
    for (int guard = 0; guard < 100000; ++guard) {
        SQLLEN ind = 0;
        const SQLRETURN r = SQLGetData(stmt_, SQLUSMALLINT(column), SQL_C_CHAR, buf, sizeof buf, &ind);
        if (r == SQL_NO_DATA)
            break;
        if (!succeeded(r))
            return std::nullopt;
        if (ind == SQL_NULL_DATA)
            return std::nullopt;
        // When the value does not fit, ind tells the length that was left before this call, not
        // what was copied, and the buffer holds 4095 bytes and a terminator. A 5000-byte value
        // gives 4095 bytes with ind 5000, then 905 with ind 905.
        const qsizetype got =
            (ind == SQL_NO_TOTAL || ind >= SQLLEN(sizeof buf)) ? qsizetype(sizeof buf - 1) : qsizetype(ind);
        all.append(buf, got);
        if (r == SQL_SUCCESS)
            break;
    }
    // Decoded only once whole, since a cut between pieces may fall inside a UTF-8 sequence.
    return QString::fromUtf8(all);
}

std::optional<long long> OdbcProbe::integer(int column) {
    SQLBIGINT v = 0;
    SQLLEN ind = 0;
    const SQLRETURN r = SQLGetData(stmt_, SQLUSMALLINT(column), SQL_C_SBIGINT, &v, 0, &ind);
    if (!succeeded(r) || ind == SQL_NULL_DATA)
        return std::nullopt;
    return v;
}

std::optional<double> OdbcProbe::number(int column) {
    double v = 0;
    SQLLEN ind = 0;
    const SQLRETURN r = SQLGetData(stmt_, SQLUSMALLINT(column), SQL_C_DOUBLE, &v, 0, &ind);
    if (!succeeded(r) || ind == SQL_NULL_DATA)
        return std::nullopt;
    return v;
}

std::vector<std::vector<std::optional<QString>>> OdbcProbe::rows() {
    std::vector<std::vector<std::optional<QString>>> out;
    const int cols = columnCount();
    while (succeeded(fetch())) {
        std::vector<std::optional<QString>> row;
        for (int c = 1; c <= cols; ++c)
            row.push_back(text(c));
        out.push_back(std::move(row));
    }
    return out;
}

QList<Diag> OdbcProbe::diags(SQLSMALLINT type, SQLHANDLE h) {
    QList<Diag> out;
    // Diagnostic records are numbered from 1, and the first number without a record ends the loop.
    for (SQLSMALLINT i = 1; i < 100; ++i) {
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLCHAR msg[2048] = {};
        SQLSMALLINT len = 0;
        if (!succeeded(SQLGetDiagRec(type, h, i, state, &native, msg, sizeof msg, &len)))
            break;
        out.append({QString::fromLatin1(reinterpret_cast<char*>(state)), int(native),
                    QString::fromUtf8(reinterpret_cast<char*>(msg))});
    }
    return out;
}

} // namespace ajustor::tds::testing
