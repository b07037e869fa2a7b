#pragma once
// The report of a fleet run: one JSON document and a CSV summary beside it
// (same name, ".csv"), each replaced as a whole, so that a run stopped at any
// moment leaves the previous complete report or the new one, never half of one.

#include "databaseresult.h"

#include <QList>
#include <QString>
#include <optional>

namespace ajustor::cli {

/// Exit codes of ajustor-cli.
namespace exitcode {
inline constexpr int kAllDone = 0;
inline constexpr int kSomeFailed = 1;  ///< failures, refusals, mismatches or interruptions
inline constexpr int kUsage = 2;       ///< usage, inventory or report error
inline constexpr int kUnreachable = 3; ///< at least one database could not be reached
} // namespace exitcode

struct RunReport {
    QString command; ///< "run", "check" or "rehearse"
    QString inventory;
    QString shard; ///< "K/N", empty for the whole inventory
    QString startedAt;
    QString finishedAt; ///< empty while the run goes on
    QList<DatabaseResult> databases;

    /// 3 when a database could not be reached, else 1 when one did not end
    /// done, else 0.
    int exitCode() const;
    QByteArray toJson() const;
    /// One line per database: servidor;banco;resultado;falhas;duracao_ms;log
    QByteArray toCsv() const;
};

/// Writes the JSON document to path and the CSV summary beside it.
bool writeReport(const RunReport& report, const QString& path, QString* error);
/// The CSV summary's path for a report path.
QString csvPathFor(const QString& reportPath);
/// The databases of an earlier report; nullopt with a reason in error.
std::optional<QList<DatabaseResult>> readReport(const QString& path, QString* error);

} // namespace ajustor::cli
