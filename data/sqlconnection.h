#pragma once
// A connection to the server as the program sees it: the connection string
// it was opened with (never holding credentials), its error list, its
// command time-out and cursor location, the isolation level for the
// transactions the client begins, and the ODBC handle underneath.

#include "odbc.h"
#include "sqlerrors.h"

#include <QString>

namespace ajustor {

/// Isolation-level values (ADO's IsolationLevelEnum).
namespace isolation {
inline constexpr int Unspecified = -1;
inline constexpr int Chaos = 0x10;
inline constexpr int ReadUncommitted = 0x100;
inline constexpr int Browse = 0x100;
inline constexpr int ReadCommitted = 0x1000;
inline constexpr int CursorStability = 0x1000;
inline constexpr int RepeatableRead = 0x10000;
inline constexpr int Serializable = 0x100000;
inline constexpr int Isolated = 0x100000;
} // namespace isolation

class SqlConnection {
public:
    SqlConnection() = default;
    SqlConnection(const SqlConnection&) = delete;
    SqlConnection& operator=(const SqlConnection&) = delete;

    /// 0: no limit. Statements run on this connection use it.
    int CommandTimeout = 0;
    /// 3: client-side (whole results are fetched to the client).
    int CursorLocation = 3;
    /// Used by the next BeginTrans.
    int IsolationLevel = isolation::ReadCommitted;
    /// Seconds the driver may take to log in (the client's usual 15).
    int ConnectionTimeout = 15;

    /// The string of the last open, without user and password.
    const QString& ConnectionString() const { return connectionString_; }
    /// The error list of the last failed call on this connection.
    SqlErrorList Errors;

    bool isOpen() const { return odbc_.isConnected(); }
    /// Opens with the string; user and password are added only for the
    /// driver call and are not kept. False with Errors filled on failure,
    /// also when the connection is already open.
    bool Open(const QString& connectionString, const QString& user, const QString& password);
    /// Closes; false with Errors filled when it was not open.
    bool Close();
    /// Executes a text and reads every result; false when the driver raised
    /// an error before the first result (Errors filled).
    bool ExecuteDirect(const QString& text);

    /// Client transactions: the level returned is the nesting level (1).
    int BeginTrans();
    bool CommitTrans();
    bool RollbackTrans();
    bool inTransaction() const { return inTransaction_; }
    /// Forgets a transaction that a lost link took with it: the handle goes
    /// back to autocommit, so that the next link does not start inside an
    /// implicit transaction nobody ends.
    void abandonTransaction();

    odbc::Connection& odbc() { return odbc_; }

private:
    bool endTransaction(bool commit);
    bool setErrors(const QList<odbc::DiagRecord>& records);
    odbc::Connection odbc_;
    QString connectionString_;
    bool inTransaction_ = false;
};

/// The SQLSTATE-level mapping of an isolation value onto ODBC's.
SQLULEN odbcIsolation(int level);

} // namespace ajustor
