#pragma once
// The compatibilize command without its window: the confirmation, the
// pre-change backup, the progress steps and the final messages around one
// compatibilization run (compatibilizationrun.h), which sends the batch and
// reads the failure table into the problem list and the log.

#include "compatibilizationrun.h"

#include <QString>
#include <functional>
#include <optional>

namespace ajustor {

class DataSession;

class Compatibilizer {
public:
    /// session holds curErrosScript; logerros is the context's log text;
    /// refresh redraws the grid and the two boxes.
    Compatibilizer(DataSession& session, LogText& logerros, std::function<void()> refresh);

    /// The statement CompatibilizarDatabase sends: the compatibilization batch
    /// unless replaced (the real-engine tests adapt it to an engine's gaps).
    void setBatch(const QString& batch) { run_.setBatch(batch); }

    /// Where the backup of what the run may change goes before the batch
    /// (backupscript.h), and the server and database its file is named
    /// after. Without a folder the command writes none.
    void setBackup(const QString& folder, const QString& server, const QString& database);
    /// The backup the last run() wrote; empty when it wrote none.
    const QString& backupFile() const { return backupFile_; }

    /// Sends the batch; false after statement execution showed its failure.
    bool CompatibilizarDatabase();
    /// The whole command; true when the run succeeded.
    bool run();

    /// Reads the open cursor curErrosSQL into curErrosScript and the log.
    /// Exposed for the benchmark; run() uses it.
    void loadFailureRows() { run_.loadFailureRows(logerros_); }

private:
    void refresh();
    bool writeBackup();

    DataSession& session_;
    LogText& logerros_;
    std::function<void()> refresh_;
    CompatibilizationRun run_;
    QString backupFolder_, backupServer_, backupDatabase_;
    QString backupFile_;
};

} // namespace ajustor
