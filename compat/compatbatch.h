#pragma once
// The compatibilization batch: one constant T-SQL text, kept in
// compatibilization.sql beside this file and embedded at build time. The
// rehearsal is derived from the same text (its marks are described at the top
// of the .sql file).

#include <QString>

namespace ajustor {

/// The whole batch, exactly as the .sql file holds it (UTF-8 decoded).
const QString& compatibilizationBatch();

/// The rehearsal derived from the batch: its whole work inside one
/// transaction that is rolled back, answering with one result set (schema,
/// name, type, original text, rewritten text, outcome, message).
const QString& rehearsalBatch();

/// Derives a rehearsal from a batch text with the rehearsal's marks: lines
/// beginning with "--[rehearsal]" become code, lines ending with
/// "--[run only]" and the blocks between "--[run only: begin]" and
/// "--[run only: end]" are left out; every other line stays as it is. Empty
/// when the blocks are not paired.
QString rehearsalVariant(const QString& batch);

} // namespace ajustor
