#pragma once
// A small RAII layer over the ODBC C API: environment, connection, statement
// and diagnostic records. Every call goes through call() so that a trace can
// be switched on (AJUSTOR_ODBC_TRACE=1 prints call names and return codes to
// standard error; never arguments, so no secret reaches the trace).

#include <QList>
#include <QString>
#include <QStringView>

#include <sql.h>
#include <sqlext.h>

namespace ajustor::odbc {

/// One diagnostic record as SQLGetDiagRec returns it.
struct DiagRecord {
    QString sqlState;
    int nativeError = 0;
    QString message;
    bool operator==(const DiagRecord&) const = default;
};

inline bool succeeded(SQLRETURN rc) {
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

/// Traces one call when tracing is on and returns its code unchanged.
SQLRETURN call(const char* what, SQLRETURN rc);

/// Every diagnostic record of a handle, informational ones included.
QList<DiagRecord> diagnostics(SQLSMALLINT handleType, SQLHANDLE handle);

/// True for the SQLSTATEs and driver messages that mean the link to the
/// server is gone (communication failure, the driver's unknown error, EOF).
bool isConnectionLost(const QList<DiagRecord>& records);

/// The process-wide ODBC 3 environment.
class Environment {
public:
    static Environment& instance();
    SQLHENV handle() const { return env_; }
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

private:
    Environment();
    ~Environment();
    SQLHENV env_ = SQL_NULL_HENV;
};

/// A connection handle. The handle lives as long as the object; connect and
/// disconnect may be called any number of times on it.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    SQLHDBC handle() const { return dbc_; }
    bool isConnected() const { return connected_; }

    /// SQLDriverConnectW without prompting: the driver reads the text as
    /// UTF-16, so no setting is taken in another code page. The string is
    /// passed as it is, not copied and not asked back. On failure the
    /// records explain why.
    bool connect(QStringView connectionString, QList<DiagRecord>& records);
    /// SQLDisconnect; false (with records) when the driver refused.
    bool disconnect(QList<DiagRecord>& records);
    void disconnectQuietly() noexcept;

    bool setAttribute(SQLINTEGER attribute, SQLULEN value, QList<DiagRecord>& records);
    bool endTransaction(bool commit, QList<DiagRecord>& records);

    /// Changes whenever the link is dropped: the driver manager frees every
    /// statement of a connection when it disconnects.
    quint64 generation() const { return generation_; }

private:
    SQLHDBC dbc_ = SQL_NULL_HDBC;
    bool connected_ = false;
    quint64 generation_ = 0;
};

/// A statement handle on a connection; freed with the object.
class Statement {
public:
    explicit Statement(const Connection& connection);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    /// False also once the connection was dropped under the statement.
    bool isValid() const { return stmt_ != SQL_NULL_HSTMT && connection_.generation() == generation_; }
    SQLHSTMT handle() const { return stmt_; }
    const Connection& connection() const { return connection_; }
    /// Records of the failed allocation, when isValid() is false.
    const QList<DiagRecord>& allocationRecords() const { return allocRecords_; }

    SQLRETURN execDirect(const QByteArray& utf8Text);
    /// SQLPrepare of the text; SQLExecute then runs it with the values the
    /// bound buffers hold at that moment.
    SQLRETURN prepare(const QByteArray& utf8Text);
    SQLRETURN execute();
    SQLRETURN moreResults();
    SQLSMALLINT numResultCols();
    SQLRETURN fetch();
    QList<DiagRecord> records() const { return diagnostics(SQL_HANDLE_STMT, stmt_); }

    /// Reads every result still pending (SQLMoreResults until SQL_NO_DATA)
    /// and throws it away, so that the driver never has to cancel the rest of
    /// a batch. Errors met on the way are ignored; the loop stops when the
    /// link is gone. Returns the number of results read.
    int drain();
    /// SQLFreeStmt(SQL_CLOSE), errors ignored.
    void closeCursor() noexcept;
    void unbindParameters() noexcept;

private:
    const Connection& connection_;
    quint64 generation_ = 0;
    SQLHSTMT stmt_ = SQL_NULL_HSTMT;
    QList<DiagRecord> allocRecords_;
};

} // namespace ajustor::odbc
