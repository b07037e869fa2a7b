#pragma once
// What a rehearsal says about one module: the batch's whole work done inside
// a transaction that is then rolled back, so nothing stays on the server.

#include <QList>
#include <QString>

namespace ajustor {

/// The outcome the module would have had in a real run.
enum class RehearsalOutcome {
    Done,         ///< rewritten (or re-validated) and re-created
    Failed,       ///< the server refused it; message holds the server's text
    NameMismatch, ///< the text names another object: the real run stops before changing anything
    Untouched,    ///< selected, but the run leaves it as it is
};

struct RehearsedObject {
    QString schema;
    QString name;
    QString type;          ///< sys.objects type code, trimmed ("P", "TR", "FN")
    QString originalText;  ///< the definition as the server holds it
    QString rewrittenText; ///< the definition the run would create (equal to originalText when untouched)
    RehearsalOutcome outcome = RehearsalOutcome::Untouched;
    QString message; ///< the server's message when failed, the name-check message on a mismatch
};

/// The rows of a rehearsal. A row with blank schema and name is about the run
/// as a whole (its transaction was lost, the name check could not run): its
/// outcome is Failed and its message says what happened; such rows come first.
using RehearsalResult = QList<RehearsedObject>;

} // namespace ajustor
