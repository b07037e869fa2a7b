#pragma once
// Runs the databases of an inventory, at most `jobs` at a time, each in a
// worker process of this program (the connection manager is one per
// process), and keeps the report up to date after every database.

#include "databasejob.h"
#include "runreport.h"

#include <QList>
#include <QString>
#include <optional>

namespace ajustor::cli {

/// The hidden argument that makes ajustor-cli a worker for one database: it
/// reads a JobRequest (JSON) on its standard input and writes the
/// DatabaseResult (JSON) on its standard output.
inline constexpr const char* kWorkerArgument = "--um-banco";

struct FleetPlan {
    Mode mode = Mode::Run;
    /// The databases, in inventory order, with their passwords.
    QList<InventoryEntry> entries;
    QList<QString> passwords;
    /// Results taken over from an earlier report (--resume), by entry key.
    QList<DatabaseResult> carried;
    QString outputDir;
    QString reportPath;
    int jobs = 4;
    RunReport report; ///< the heading fields; databases are filled here
};

class FleetRunner {
public:
    /// workerProgram: the executable started as worker (this program).
    FleetRunner(FleetPlan plan, QString workerProgram);
    /// Runs every database; the exit code, or exitcode::kUsage when the
    /// report cannot be written (error says why).
    int run(QString* error);

private:
    FleetPlan plan_;
    QString workerProgram_;
};

} // namespace ajustor::cli
