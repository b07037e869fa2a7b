#pragma once
// The two global functions through which every statement goes. Each call
// makes a new csqlcommand bound to the main connection (or to the given
// one), runs the method of the same name and returns its result.
//
// addMessage: a null QString means "no message": a failure is silent (used
// for probing queries). Any other text, the empty one included, shows the
// server's errors after it.

#include "csqlcommand.h"

#include <QString>

namespace ajustor {

class SqlConnection;

bool SQLSelect(const QString& statement, const QString& cursorName = {}, const QString& addMessage = {},
               bool keepTransaction = false, bool keepAlias = false, bool fetchAsNeeded = false);
bool SQLSelect(SqlConnection& connection, const QString& statement, const QString& cursorName = {},
               const QString& addMessage = {}, bool keepTransaction = false, bool keepAlias = false,
               bool fetchAsNeeded = false);

bool SQLExecute(const QString& statement, const QString& addMessage = {}, bool keepTransaction = false);
bool SQLExecute(SqlConnection& connection, const QString& statement, const QString& addMessage = {},
                bool keepTransaction = false);

/// Sets the isolation level of the connection (the main one when null) by
/// statement: read uncommitted for choice 0, read committed otherwise.
/// False when the statement fails.
bool fMudaIsolation(int choice, SqlConnection* connection = nullptr);

} // namespace ajustor
