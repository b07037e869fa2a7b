#pragma once
// Validation of the chosen database: a store database (no ERP version table)
// is accepted; an ERP database must be at version 01.16 (1601) or later.

#include "erpversioncheck.h"

#include <QString>
#include <functional>

namespace ajustor {

class DataSession;

/// Runs on the open connection, with its cursors in session. showVersion
/// receives the trimmed SP text whenever a version row was read (the window
/// makes its version label visible). Shows its own messages.
bool ValidaBaseDados(DataSession& session, const std::function<void(const QString& version)>& showVersion);

} // namespace ajustor
