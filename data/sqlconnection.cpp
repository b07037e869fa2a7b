/*
 * Opens and closes an ODBC link, runs statement batches on it and controls client transactions by
 * switching autocommit. Except for abandonTransaction, the operations that talk to the driver
 * start by clearing Errors and fill it again through setErrors on failure. BeginTrans turns
 * autocommit off and raises inTransaction_; CommitTrans and RollbackTrans need that flag and share
 * endTransaction, which restores autocommit.
 */
#include "sqlconnection.h"

#include "connectionstring.h"
#include "lockedtext.h"

namespace ajustor {

namespace {
const QString kUnsafeSettings = QStringLiteral(
    "As configurações de conexão contêm caracteres que não podem ser enviados ao driver ODBC.");
const QString kNoLockedMemory =
    QStringLiteral("Não foi possível reservar memória protegida para as credenciais da conexão.");
} // namespace

// Unspecified, Chaos and unknown values fall to read committed.
SQLULEN odbcIsolation(int level) {
    switch (level) {
    case isolation::ReadUncommitted:
        return SQL_TXN_READ_UNCOMMITTED;
    case isolation::RepeatableRead:
        return SQL_TXN_REPEATABLE_READ;
    case isolation::Serializable:
        return SQL_TXN_SERIALIZABLE;
    default:
        return SQL_TXN_READ_COMMITTED;
    }
}

// The result is constantly false, so a failing caller can record its errors and return in one
// statement.
bool SqlConnection::setErrors(const QList<odbc::DiagRecord>& records) {
    Errors = errorsFromDiagnostics(records);
    return false;
}

bool SqlConnection::Open(const QString& connectionString, const QString& user, const QString& password) {
    Errors.clear();
    // Refused before anything is touched: the existing link, its stored string and its transaction
    // flag stay as they are.
    if (odbc_.isConnected())
        return setErrors({{QStringLiteral("08002"), 0, QStringLiteral("A conexão já está aberta.")}});
    if (connectionString.isEmpty())
        return setErrors({{QStringLiteral("HY000"), 0, kUnsafeSettings}});
    // The whole string, credentials included, is written once into locked
    // memory that is wiped when the call returns; the password goes nowhere
    // else. The stricter writing of values serves any string that names FreeTDS.
    LockedText full(connectionString.size() + 1 + credentialsCapacity(user.size(), password.size()));
    // The chain stops at the first append that fails. The semicolon separates the last setting
    // from the credentials, and the extra 1 in the capacity is its room.
    const bool written = full.append(connectionString) &&
                         (connectionString.endsWith(QLatin1Char(';')) || full.append(QLatin1Char(';'))) &&
                         appendCredentials(full, user, password, isFreeTdsDriver(connectionString));
    if (!written)
        return setErrors({{QStringLiteral("HY000"), 0, full.isValid() ? kUnsafeSettings : kNoLockedMemory}});
    QList<odbc::DiagRecord> records;
    // Set before connecting, since it governs the login itself. A negative value is raised to 0,
    // as the unsigned cast would turn it into a huge time-out.
    odbc_.setAttribute(SQL_ATTR_LOGIN_TIMEOUT, static_cast<SQLULEN>(qMax(0, ConnectionTimeout)), records);
    odbc_.setAttribute(SQL_ATTR_AUTOCOMMIT, SQL_AUTOCOMMIT_ON, records);
    const bool ok = odbc_.connect(full.view(), records);
    if (!ok)
        return setErrors(records);
    // Stored after success alone, so a failed attempt leaves the previous string; Close does not
    // clear it either.
    connectionString_ = connectionString;
    inTransaction_ = false;
    return true;
}

bool SqlConnection::Close() {
    Errors.clear();
    QList<odbc::DiagRecord> records;
    if (!odbc_.disconnect(records))
        return setErrors(records);
    inTransaction_ = false;
    return true;
}

bool SqlConnection::ExecuteDirect(const QString& text) {
    Errors.clear();
    odbc::Statement stmt(odbc_);
    if (!stmt.isValid())
        return setErrors(stmt.allocationRecords());
    // ODBC takes integer attributes by value in the pointer argument, hence the cast. Set per
    // statement, a changed CommandTimeout applies from the next call.
    SQLSetStmtAttr(stmt.handle(), SQL_ATTR_QUERY_TIMEOUT,
                   reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(qMax(0, CommandTimeout))), 0);
    const SQLRETURN rc = stmt.execDirect(text.toUtf8());
    if (rc == SQL_ERROR) {
        // The records are copied before draining, because further ODBC calls on the handle replace
        // its diagnostics.
        setErrors(stmt.records());
        stmt.drain();
        return false;
    }
    stmt.drain();
    return true;
}

int SqlConnection::BeginTrans() {
    Errors.clear();
    QList<odbc::DiagRecord> records;
    if (!odbc_.isConnected()) {
        setErrors({{QStringLiteral("08003"), 0, QStringLiteral("A conexão não está aberta.")}});
        return 0;
    }
    // The isolation level goes first: if the driver refuses it, the second call is skipped and
    // autocommit stays on.
    if (!odbc_.setAttribute(SQL_ATTR_TXN_ISOLATION, odbcIsolation(IsolationLevel), records) ||
        !odbc_.setAttribute(SQL_ATTR_AUTOCOMMIT, SQL_AUTOCOMMIT_OFF, records)) {
        setErrors(records);
        return 0;
    }
    inTransaction_ = true;
    return 1;
}

bool SqlConnection::CommitTrans() {
    return endTransaction(true);
}

bool SqlConnection::RollbackTrans() {
    return endTransaction(false);
}

// Errors is left alone, so the failure that led here can still be read.
void SqlConnection::abandonTransaction() {
    QList<odbc::DiagRecord> ignored;
    odbc_.setAttribute(SQL_ATTR_AUTOCOMMIT, SQL_AUTOCOMMIT_ON, ignored);
    inTransaction_ = false;
}

bool SqlConnection::endTransaction(bool commit) {
    Errors.clear();
    QList<odbc::DiagRecord> records;
    if (!inTransaction_)
        return setErrors({{QStringLiteral("25000"), 0, QStringLiteral("Nenhuma transação está aberta.")}});
    const bool ok = odbc_.endTransaction(commit, records);
    if (!ok)
        setErrors(records);
    // Back to autocommit only after the commit or rollback: switching first
    // would make the driver roll the work back.
    QList<odbc::DiagRecord> ignored;
    odbc_.setAttribute(SQL_ATTR_AUTOCOMMIT, SQL_AUTOCOMMIT_ON, ignored);
    // Cleared even when the commit or rollback failed, so a second attempt reports that no
    // transaction is open.
    inTransaction_ = false;
    return ok;
}

} // namespace ajustor
