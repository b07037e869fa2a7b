/*
 * Wraps ODBC handles in objects that allocate in the constructor and free in the destructor: one
 * environment, connections made from it and statements made from a connection. Failures come back
 * as return codes and diagnostic records, not as exceptions. A statement remembers its
 * connection's generation and compares it before cleaning up, because a disconnect has already
 * freed its handle. The calls that prepare, run and fetch make no such check, so isValid() has to
 * be tested first. A statement keeps a reference to its connection, which must outlive it.
 */
#include "odbc.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <vector>

// The casts between char16_t and SQLWCHAR depend on this; where SQLWCHAR has four bytes, the build
// stops here.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the driver manager's wide characters are UTF-16");

namespace ajustor::odbc {

namespace {

// Read once, so a later change of the variable has no effect. Text that is not a number counts as
// 0, which is off.
bool tracing() {
    static const bool on = qEnvironmentVariableIntValue("AJUSTOR_ODBC_TRACE") != 0;
    return on;
}

// A batch has far fewer results than this; the bound only keeps a driver
// that never says SQL_NO_DATA from holding the program for ever.
constexpr int kMaxPendingResults = 1000000;

} // namespace

// The ODBC function runs while the argument is evaluated, so the line is printed after it has
// returned.
SQLRETURN call(const char* what, SQLRETURN rc) {
    if (tracing())
        std::fprintf(stderr, "odbc: %s -> %d\n", what, static_cast<int>(rc));
    return rc;
}

// Records are numbered from 1 and read until the driver manager has no more. Call this right after
// the call in question, since the next ODBC call on the same handle discards them.
QList<DiagRecord> diagnostics(SQLSMALLINT handleType, SQLHANDLE handle) {
    QList<DiagRecord> out;
    if (handle == SQL_NULL_HANDLE)
        return out;
    // The wide form: the driver manager narrows messages to Latin-1, not to
    // UTF-8, so a narrow read loses every accent of a server's message.
    for (SQLSMALLINT i = 1;; ++i) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0; // in characters
        // With no buffer, this first call only asks for the length of the message.
        SQLRETURN rc = SQLGetDiagRecW(handleType, handle, i, state, &native, nullptr, 0, &length);
        if (!succeeded(rc))
            break;
        // The length the driver manager reports may count the driver's narrow
        // bytes rather than characters: room to spare, and the text ends at
        // its terminator.
        std::vector<SQLWCHAR> text(static_cast<size_t>(length) * 2 + 256, 0);
        // The size parameter is a 16-bit signed number, hence the cap at 32767. One element is
        // held back so that the zeroed last one always ends the text: a reported length of 100
        // gives 456 elements, of which 455 are offered.
        rc = SQLGetDiagRecW(handleType, handle, i, state, &native, text.data(),
                            static_cast<SQLSMALLINT>(qMin<size_t>(text.size() - 1, 32767)), &length);
        if (!succeeded(rc))
            break;
        const qsizetype size = static_cast<qsizetype>(
            std::find(text.begin(), text.end() - 1, SQLWCHAR(0)) - text.begin());
        out.append({QString::fromUtf16(reinterpret_cast<const char16_t*>(state), 5), static_cast<int>(native),
                    QString::fromUtf16(reinterpret_cast<const char16_t*>(text.data()), size)});
    }
    return out;
}

// One matching record is enough. The 08002 and 08003 records that this layer makes itself match as
// well.
bool isConnectionLost(const QList<DiagRecord>& records) {
    for (const DiagRecord& r : records) {
        if (r.sqlState.startsWith(QLatin1String("08")))
            return true;
        if (r.sqlState == QLatin1String("HY000") && r.message.contains(QLatin1String("Unknown error")))
            return true;
        // The driver's own "Unexpected EOF from the server" and write/read failures.
        if (r.nativeError == 20017 || r.nativeError == 20004 || r.nativeError == 20006)
            return true;
    }
    return false;
}

// The first Connection creates this from its constructor, so even a static Connection is destroyed
// before the environment.
Environment& Environment::instance() {
    static Environment env;
    return env;
}

Environment::Environment() {
    call("SQLAllocHandle(ENV)", SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_));
    // The version must be set before a connection handle is allocated, or the driver manager
    // refuses the allocation.
    if (env_ != SQL_NULL_HENV)
        call("SQLSetEnvAttr(ODBC_VERSION)",
             SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0));
}

Environment::~Environment() {
    if (env_ != SQL_NULL_HENV)
        SQLFreeHandle(SQL_HANDLE_ENV, env_);
}

Connection::Connection() {
    const SQLHENV env = Environment::instance().handle();
    if (env != SQL_NULL_HENV)
        call("SQLAllocHandle(DBC)", SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc_));
}

// A connected handle cannot be freed, so the link is dropped first.
Connection::~Connection() {
    disconnectQuietly();
    if (dbc_ != SQL_NULL_HDBC)
        SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
}

bool Connection::connect(QStringView connectionString, QList<DiagRecord>& records) {
    records.clear();
    if (dbc_ == SQL_NULL_HDBC) {
        records.append(
            {QStringLiteral("HY001"), 0, QStringLiteral("Não foi possível preparar a conexão ODBC.")});
        return false;
    }
    if (connected_) {
        records.append({QStringLiteral("08002"), 0, QStringLiteral("A conexão já está aberta.")});
        return false;
    }
    // The length travels as a 16-bit SQLSMALLINT, and a longer string would wrap.
    if (connectionString.size() > SHRT_MAX) {
        records.append({QStringLiteral("HY090"), 0, QStringLiteral("A cadeia de conexão é longa demais.")});
        return false;
    }
    // No completed string is asked for: it would be one more copy of the password.
    const SQLRETURN rc =
        call("SQLDriverConnectW",
             SQLDriverConnectW(dbc_, nullptr,
                               reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(connectionString.utf16())),
                               static_cast<SQLSMALLINT>(connectionString.size()), nullptr, 0, nullptr,
                               SQL_DRIVER_NOPROMPT));
    // Read on success too, so the caller may get informational records together with true.
    records = diagnostics(SQL_HANDLE_DBC, dbc_);
    connected_ = succeeded(rc);
    return connected_;
}

bool Connection::disconnect(QList<DiagRecord>& records) {
    records.clear();
    if (!connected_) {
        records.append({QStringLiteral("08003"), 0, QStringLiteral("A conexão não está aberta.")});
        return false;
    }
    const SQLRETURN rc = call("SQLDisconnect", SQLDisconnect(dbc_));
    if (!succeeded(rc)) {
        // Taken before SQLEndTran, which would discard them. They stay in place when the second
        // attempt succeeds and the result is true.
        records = diagnostics(SQL_HANDLE_DBC, dbc_);
        // A transaction still open keeps the driver from letting go: end it.
        SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK);
        if (!succeeded(call("SQLDisconnect", SQLDisconnect(dbc_))))
            return false;
    }
    connected_ = false;
    // Invalidates the statements of the old link, and they stay invalid after a reconnect.
    ++generation_;
    return true;
}

void Connection::disconnectQuietly() noexcept {
    if (!connected_ || dbc_ == SQL_NULL_HDBC)
        return;
    if (!succeeded(call("SQLDisconnect", SQLDisconnect(dbc_)))) {
        SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK);
        call("SQLDisconnect", SQLDisconnect(dbc_));
    }
    connected_ = false;
    ++generation_;
}

// ODBC takes integer attributes in the pointer argument itself, so this serves integer values, not
// strings.
bool Connection::setAttribute(SQLINTEGER attribute, SQLULEN value, QList<DiagRecord>& records) {
    const SQLRETURN rc =
        call("SQLSetConnectAttr", SQLSetConnectAttr(dbc_, attribute, reinterpret_cast<SQLPOINTER>(value), 0));
    records = diagnostics(SQL_HANDLE_DBC, dbc_);
    return succeeded(rc);
}

bool Connection::endTransaction(bool commit, QList<DiagRecord>& records) {
    const SQLRETURN rc =
        call("SQLEndTran", SQLEndTran(SQL_HANDLE_DBC, dbc_, commit ? SQL_COMMIT : SQL_ROLLBACK));
    records = diagnostics(SQL_HANDLE_DBC, dbc_);
    return succeeded(rc);
}

Statement::Statement(const Connection& connection)
    : connection_(connection), generation_(connection.generation()) {
    if (!connection.isConnected()) {
        allocRecords_.append({QStringLiteral("08003"), 0, QStringLiteral("A conexão não está aberta.")});
        return;
    }
    const SQLRETURN rc =
        call("SQLAllocHandle(STMT)", SQLAllocHandle(SQL_HANDLE_STMT, connection.handle(), &stmt_));
    if (!succeeded(rc)) {
        // There is no statement handle to ask yet, so the reason is read from the connection.
        allocRecords_ = diagnostics(SQL_HANDLE_DBC, connection.handle());
        stmt_ = SQL_NULL_HSTMT;
    }
}

// After a disconnect the handle is already gone, and isValid() keeps it from being freed twice.
Statement::~Statement() {
    if (isValid()) {
        drain();
        closeCursor();
        SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
    }
}

SQLRETURN Statement::execDirect(const QByteArray& utf8Text) {
    // The length is passed, so the text need not end in NUL; an empty text
    // is sent as it is.
    return call("SQLExecDirect",
                SQLExecDirect(stmt_, reinterpret_cast<SQLCHAR*>(const_cast<char*>(utf8Text.constData())),
                              static_cast<SQLINTEGER>(utf8Text.size())));
}

SQLRETURN Statement::prepare(const QByteArray& utf8Text) {
    return call("SQLPrepare",
                SQLPrepare(stmt_, reinterpret_cast<SQLCHAR*>(const_cast<char*>(utf8Text.constData())),
                           static_cast<SQLINTEGER>(utf8Text.size())));
}

SQLRETURN Statement::execute() {
    return call("SQLExecute", SQLExecute(stmt_));
}

SQLRETURN Statement::moreResults() {
    return call("SQLMoreResults", SQLMoreResults(stmt_));
}

// Gives 0 both for a statement without a result set and for a failed call.
SQLSMALLINT Statement::numResultCols() {
    SQLSMALLINT n = 0;
    if (!succeeded(call("SQLNumResultCols", SQLNumResultCols(stmt_, &n))))
        return 0;
    return n;
}

SQLRETURN Statement::fetch() {
    return SQLFetch(stmt_);
}

int Statement::drain() {
    if (!isValid())
        return 0;
    int count = 0;
    while (count < kMaxPendingResults) {
        const SQLRETURN rc = moreResults();
        // SQL_ERROR is not in this list, because later results of a batch may follow a failed one.
        // Success, error, no data counts as 2.
        if (rc == SQL_NO_DATA || rc == SQL_INVALID_HANDLE || rc == SQL_STILL_EXECUTING)
            break;
        ++count;
        // On a dead link each call could fail again, and the loop would run up to its bound.
        if (rc == SQL_ERROR && isConnectionLost(records()))
            break;
    }
    return count;
}

// SQL_CLOSE is no error when no cursor is open, and it keeps the prepared text and the bindings.
void Statement::closeCursor() noexcept {
    if (isValid())
        call("SQLFreeStmt(CLOSE)", SQLFreeStmt(stmt_, SQL_CLOSE));
}

// The driver keeps the addresses of bound buffers, so unbind before those buffers go away if the
// statement will run again.
void Statement::unbindParameters() noexcept {
    if (isValid())
        SQLFreeStmt(stmt_, SQL_RESET_PARAMS);
}

} // namespace ajustor::odbc
