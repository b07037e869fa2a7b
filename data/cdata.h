#pragma once
// The connection manager: the current connection settings, the main and the
// back-office connections, the test and re-establishment of a lost
// connection before every statement, and the client-side transaction.

#include "namedvalues.h"
#include "sqlconnection.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace ajustor {

class csqlcommand;

/// Ends the program when the user gives up re-connecting. The default
/// closes the connections and exits with status 1; tests replace it.
using Terminator = std::function<void(int status)>;
/// Installs the terminator (an empty function restores the default);
/// returns the previous one.
Terminator setTerminator(Terminator terminator);

/// The process-wide table of isolation-level names, while a manager exists;
/// nullptr otherwise.
const NamedValues* IsolationLevel();

class cdata {
public:
    /// Creation: both connections (time-out 0, client-side cursors), the
    /// member command bound to the main one, the isolation-level table.
    cdata();
    /// Destruction: closes both connections ignoring errors, clears SQLOutput.
    ~cdata();
    cdata(const cdata&) = delete;
    cdata& operator=(const cdata&) = delete;

    // Settings of the main connection.
    QString SQLServer;   ///< "host", "host\instance" or "host,port"
    QString SQLDatabase; ///< empty: the login's default database
    QString SQLUserName;
    QString SQLPassword; ///< protected form only (SetSQLPassword)
    bool SQLTrustedConnection = false;
    /// The ODBC driver by name ("FreeTDS" here; the Microsoft driver elsewhere).
    QString SQLDriver = QStringLiteral(AJUSTOR_ODBC_DRIVER);

    // Settings of the back-office connection.
    QString BackofficeSQLServer;
    QString BackofficeSQLDatabase;
    QString BackofficeSQLUserName;
    QString BackofficeSQLPassword; ///< protected form only
    bool BackofficeWindowsAuthentication = false;

    SqlConnection Connection;
    SqlConnection BackofficeConnection;
    std::unique_ptr<csqlcommand> SQLCommand;
    /// Output values of the last successful statement.
    NamedValues SQLOutput;
    /// 0 without a client transaction, 1 while one is open.
    int TransactionLevel = 0;

    /// Keeps the password protected through the context's StringBuffer.
    void SetSQLPassword(const QString& password);
    void SetBackofficeSQLPassword(const QString& password);

    /// Opens the main connection with the settings. On failure shows the
    /// "Sem conexão..." message (unless bNoMessage) and returns false.
    bool OpenConnection(bool bNoMessage = false);
    /// Closes the main connection; shows nothing. False when it was not open.
    bool CloseConnection();
    bool OpenBackofficeConnection(bool bNoMessage = false);
    bool CloseBackofficeConnection();

    /// Probes connection 1 (main) or any other number (back-office). True
    /// only when it was alive; a lost one is re-opened silently and false is
    /// returned. While re-opening fails the user is asked whether to retry;
    /// "Não" ends the program through the terminator.
    bool TestConnection(int connectionNumber);

    /// Read uncommitted for the client transactions of the main connection.
    bool SetSQLEnvironment();
    /// The isolation level the connection (main when null) uses for the
    /// transactions the client begins on it.
    void ChangeIsolationLevel(bool bCommitted, SqlConnection* connection = nullptr);
    void BeginTransaction();
    /// Commits the client transaction. False when the commit failed or the
    /// transaction was lost with the connection since it began (its work is
    /// then gone, and statements after the reconnection ran on their own).
    bool CommitTransaction();
    void RollbackTransaction();
    /// True from a reconnection that lost an open client transaction until
    /// the next BeginTransaction or CommitTransaction (a rollback after the
    /// failed statement keeps it, so the commit still reports the loss).
    bool TransactionLost = false;

    /// The settings as the connection string carries them (no credentials).
    QString mainConnectionString() const;
    QString backofficeConnectionString() const;
    /// The workstation identity: computer name, " # ", user name.
    static QString workstationId();

    /// A setting or member by name (any letter case), for statement markers.
    std::optional<Value> memberValue(const QString& name) const;

private:
    bool open(SqlConnection& connection, const QString& connectionString, const QString& user,
              const QString& protectedPassword, bool noMessage, const QString& failure, int dialogType);
};

} // namespace ajustor
