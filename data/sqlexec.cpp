/*
 * Runs single statements through a csqlcommand that lives only for the call, so no command state
 * passes from one call to the next. The overloads that take a connection differ only in setting it
 * on the command before forwarding the arguments. fMudaIsolation builds on the SQLExecute pair and
 * picks the overload by whether it was given a connection.
 */
#include "sqlexec.h"

#include "cdata.h"
#include "sqlconnection.h"

namespace ajustor {

bool SQLSelect(const QString& statement, const QString& cursorName, const QString& addMessage,
               bool keepTransaction, bool keepAlias, bool fetchAsNeeded) {
    csqlcommand command;
    return command.SQLSelect(statement, cursorName, addMessage, keepTransaction, keepAlias, fetchAsNeeded);
}

bool SQLSelect(SqlConnection& connection, const QString& statement, const QString& cursorName,
               const QString& addMessage, bool keepTransaction, bool keepAlias, bool fetchAsNeeded) {
    csqlcommand command;
    command.Connection = &connection;
    return command.SQLSelect(statement, cursorName, addMessage, keepTransaction, keepAlias, fetchAsNeeded);
}

bool SQLExecute(const QString& statement, const QString& addMessage, bool keepTransaction) {
    csqlcommand command;
    return command.SQLExecute(statement, addMessage, keepTransaction);
}

bool SQLExecute(SqlConnection& connection, const QString& statement, const QString& addMessage,
                bool keepTransaction) {
    csqlcommand command;
    command.Connection = &connection;
    return command.SQLExecute(statement, addMessage, keepTransaction);
}

bool fMudaIsolation(int choice, SqlConnection* connection) {
    // Only 0 selects READ UNCOMMITTED; 1, 7 or -1 all give READ COMMITTED. No addMessage is passed
    // on, so a failure shows only in the returned false.
    const QString statement = choice == 0 ? QStringLiteral("SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED")
                                          : QStringLiteral("SET TRANSACTION ISOLATION LEVEL READ COMMITTED");
    return connection ? SQLExecute(*connection, statement) : SQLExecute(statement);
}

} // namespace ajustor
