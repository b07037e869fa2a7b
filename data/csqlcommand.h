#pragma once
// The statement command: tests the connection, binds the markers, runs the
// statement with no time-out, reports the server's errors in one message,
// rolls the client transaction back after a failure and publishes the
// values of output parameters on the connection manager.

#include "parameters.h"
#include "sqlerrors.h"
#include "statementrun.h"

#include <QObject>
#include <QString>
#include <memory>

namespace ajustor {

class cdata;
class SqlConnection;

class csqlcommand {
public:
    /// Bound to the main connection of Ajustor().Data() (none when there is
    /// no manager yet).
    csqlcommand();
    /// The manager's own member command: its owner tests the connection.
    explicit csqlcommand(cdata* owner);

    /// The connection the command runs on.
    SqlConnection* Connection = nullptr;
    /// The client command of the last statement.
    std::unique_ptr<SqlCommand> Command;

    /// Runs a statement. addMessage null: a failure shows nothing; any
    /// other text (the empty one included) shows the error message.
    bool SQLExecute(const QString& strSQLStatement, const QString& strAddMessage = QString(),
                    bool bKeepTransaction = false);
    /// Runs a query; its first row set becomes a cursor of the given name
    /// (a generated "_..." name when blank) in the active data session.
    bool SQLSelect(const QString& strSQLStatement, const QString& strCursor = QString(),
                   const QString& strAddMessage = QString(), bool bKeepTransaction = false,
                   bool bKeepAlias = false, bool bFetchAsNeeded = false);
    /// True when the connection's error list is empty; otherwise shows the
    /// numbered entries (when strAddMessage is not null) and returns false.
    bool VerifyConnectionError(const QString& strAddMessage);
    /// Replaces Ajustor().Data()->SQLOutput by the values of the command's
    /// output and input-output parameters whose names are defined. Values
    /// come back from the server for procedure calls written with the ODBC
    /// call escape ("{call p(?@x)}", "{?@r = call p(?x)}"); FreeTDS sends any
    /// other statement with parameters through sp_executesql, which returns
    /// none, so there the value published is the value that was sent.
    void RetrieveOutputParameters(const SqlCommand& command);

    /// Scans the command's text for markers and appends one typed parameter
    /// per marker. codePage 65001 selects the wide text types; window is
    /// where current-window paths start (the active window when null).
    static bool AssignCommandParameters(SqlCommand& command, int codePage = 0, QObject* window = nullptr);

private:
    bool testConnection();
    cdata* manager() const;
    cdata* owner_ = nullptr;
};

/// Number of records of the last result set that SQLSelect turned into a
/// cursor (the process-wide _ROWCOUNT).
qint64 ROWCOUNT();
void setROWCOUNT(qint64 n);

} // namespace ajustor
