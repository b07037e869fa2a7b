#pragma once
// The compatibilization batch: one constant T-SQL text, kept in
// compatibilization.sql beside this file and embedded at build time.

#include <QString>

namespace ajustor {

/// The whole batch, exactly as the .sql file holds it (UTF-8 decoded).
const QString& compatibilizationBatch();

} // namespace ajustor
