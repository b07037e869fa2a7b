#pragma once
// What became of one database of a fleet run, as the report keeps it.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace ajustor::cli {

/// Outcomes, as the report writes them.
namespace outcome {
inline constexpr const char* kDone = "concluido";               ///< compatibilized (run) or checked (check)
inline constexpr const char* kRefused = "recusado_versao";      ///< the ERP version gate refused it
inline constexpr const char* kNameMismatch = "nome_divergente"; ///< a procedure's text names another
inline constexpr const char* kFailures = "falhas";              ///< objects could not be re-created
inline constexpr const char* kUnreachable = "sem_conexao";      ///< the connection could not be opened
inline constexpr const char* kInterrupted = "interrompido";     ///< the run ended before its outcome
inline constexpr const char* kNoBackup = "sem_copia";           ///< the backup could not be written: not run
} // namespace outcome

struct FailedObject {
    QString schema;
    QString object;
    QString message; ///< the server's message, as the failure table holds it
};

/// A module the run would select (check).
struct Candidate {
    QString schema;
    QString object;
    QString type;  ///< "TR", "P", "FN"
    QString table; ///< a trigger's table
};

/// A construct the batch leaves that SQL Server 2012 and later refuse.
struct Residual {
    QString schema;
    QString object;
    int line = 0;
    QString construct; ///< its short name
    QString matched;   ///< the text found
    QString advice;    ///< what to do
};

/// What a rehearsal says would become of one module (rehearse).
struct RehearsedModule {
    QString schema;
    QString object;
    QString type;
    QString outcome; ///< one of the rehearsedOutcome codes
    QString message; ///< the server's message when it would fail
};

/// Per-module outcomes of a rehearsal, as the report writes them.
namespace rehearsedOutcome {
inline constexpr const char* kDone = "alterado"; ///< rewritten (or re-validated) and re-created
inline constexpr const char* kFailed = "falha";  ///< the server would refuse it
inline constexpr const char* kNameMismatch = "nome_divergente"; ///< its text names another object
inline constexpr const char* kUntouched = "inalterado";         ///< the run would leave it as it is
} // namespace rehearsedOutcome

struct DatabaseResult {
    QString server;
    QString database;
    QString outcome;
    /// The messages the run met (statement errors, the connection's text).
    QStringList messages;
    QString erpVersion;
    QString startedAt; ///< ISO 8601, UTC
    qint64 elapsedMs = 0;
    QList<FailedObject> failures;
    QList<Candidate> candidates;
    /// After a run and in check: what the modules still hold (residual scan).
    QList<Residual> residuals;
    /// Rehearse: what would become of each selected module.
    QList<RehearsedModule> rehearsal;
    /// Rehearse: the unified diff of the texts the run would change.
    QString diffFile;
    QString logFile;
    /// The pre-change backup script.
    QString backupFile;
    /// Taken over from the report of an earlier run (--resume).
    bool resumed = false;

    QJsonObject toJson() const;
    static DatabaseResult fromJson(const QJsonObject& o);
};

} // namespace ajustor::cli
