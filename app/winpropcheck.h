#pragma once

namespace ajustor {

/// Makes sure the table WinProp exists in the logged-in database: asks for it
/// and creates it when no row comes back. False (after the statement's
/// message) when either statement fails.
bool ensureWinPropTable();

} // namespace ajustor
