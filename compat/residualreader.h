#pragma once
// Reads the module texts of the logged-in database for the residual scan.

#include "residualscan.h"

#include <QList>
#include <optional>

namespace ajustor {

class DataSession;

/// Every module not shipped by Microsoft, read with kResidualModulesQuery
/// through the session's main connection into a working cursor that is
/// closed again; nullopt when the query failed (shown with addMessage).
std::optional<QList<ModuleText>> readModuleTexts(DataSession& session, const QString& addMessage = {});

} // namespace ajustor
