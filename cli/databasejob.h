#pragma once
// One database of a fleet run, in a process of its own (the connection
// manager is one per process): connect, check the ERP version, then either
// list what a run would touch (check), rehearse the run and write the diff
// of what it would change (rehearse), or write the pre-change backup and
// compatibilize (run), and write the problem log beside the report.

#include "databaseresult.h"
#include "inventory.h"

#include <QJsonObject>
#include <QString>

namespace ajustor::cli {

enum class Mode { Run, Check, Rehearse };

struct JobRequest {
    Mode mode = Mode::Run;
    InventoryEntry entry;
    QString password;
    /// Where the problem log goes.
    QString outputDir;

    /// What the parent sends the worker on its standard input.
    QJsonObject toJson() const;
    static JobRequest fromJson(const QJsonObject& o);
};

/// The command's name of a mode ("run", "check", "rehearse").
QString modeName(Mode mode);

/// Runs the job on this process's connection manager. batch, when not
/// empty, replaces the compatibilization batch, and the rehearsal is derived
/// from it (the real-engine tests adapt it to an engine's gaps).
DatabaseResult runDatabaseJob(const JobRequest& request, const QString& batch = {});

/// The name of a database's file (its log ".log", its backup ".sql", its
/// rehearsal's diff ".diff"):
/// server and database made safe for a file name, and the time.
QString databaseFileName(const InventoryEntry& entry, const QDateTime& when, const QString& extension);

} // namespace ajustor::cli
