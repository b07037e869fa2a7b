#pragma once
// One rehearsal on the open connection, without windows: the rehearsal batch
// (the compatibilization's whole work inside one transaction that is rolled
// back) and the reading of its answer. Its errors reach MsgBox as the run's
// do, with the message kRehearsalFailed before the server's text.

#include "rehearsedobject.h"

#include <QString>
#include <optional>

namespace ajustor {

/// What is shown before the server's errors when the rehearsal fails.
inline constexpr const char* kRehearsalFailed = "Falha ao Executar a Simulação da Compatibilização";
/// Shown when the rehearsal ended without its answer and the server said nothing.
inline constexpr const char* kRehearsalCutShort =
    "A simulação foi interrompida antes de responder; nada foi alterado no banco de dados.";
/// Sent after a rehearsal that did not answer: an error that ended the batch
/// may leave its transaction open on the connection.
inline constexpr const char* kRehearsalRollback = "if @@trancount > 0 rollback transaction";

/// The outcome of the answer's code ("Done", "Failed", "NameMismatch",
/// "Untouched"); nullopt for any other text.
std::optional<RehearsalOutcome> rehearsalOutcomeFromCode(const QString& code);

class RehearsalRun {
public:
    RehearsalRun();

    /// The statement run() sends: the rehearsal batch unless replaced (the
    /// real-engine tests adapt it to an engine's gaps).
    void setBatch(const QString& batch) { batch_ = batch; }
    const QString& batch() const { return batch_; }

    /// Sends the rehearsal and reads its answer, rows about the run (blank
    /// schema and name) first. nullopt when it failed: the connection is
    /// not usable, the server raised an error, or the answer did not come
    /// (then any transaction left open on the connection is rolled back).
    std::optional<RehearsalResult> run();

private:
    QString batch_;
};

} // namespace ajustor
