/*
 * Sends the rehearsal batch over the application's connection and converts its row set into one
 * typed object per module. The batch is read to the end first, collecting the cursor and the
 * diagnostics together; only then is the answer judged. A missing or incomplete row set, an error
 * record or an unknown outcome code fails the whole rehearsal: the error is placed in the
 * connection's list, reported through the command object, and the caller gets nullopt. Partial
 * results are not returned.
 */
#include "rehearsalrun.h"

#include "compatbatch.h"
#include "compatibilizationrun.h"
#include "core/appcontext.h"
#include "core/cursor.h"
#include "data/cdata.h"
#include "data/csqlcommand.h"
#include "data/resultfill.h"
#include "data/sqlexec.h"
#include "data/statementrun.h"

#include <memory>

namespace ajustor {

namespace {

const QString kAnswerCursor = QStringLiteral("curSimulacao");

// The answer's columns, in the batch's order.
const char* const kColumns[] = {"sch_name",       "obj_name", "obj_type", "original_text",
                                "rewritten_text", "outcome",  "msg"};

// SQLSTATE class 01 holds warnings and informational messages, so a record with state 01000 does
// not count as a failure, while 42000 does.
bool isError(const odbc::DiagRecord& record) {
    return !record.sqlState.startsWith(QLatin1String("01"));
}

bool hasErrors(const QList<odbc::DiagRecord>& records) {
    for (const odbc::DiagRecord& r : records)
        if (isError(r))
            return true;
    return false;
}

bool hasAnswerColumns(const Cursor& c) {
    for (const char* name : kColumns)
        if (c.fieldIndex(QString::fromLatin1(name)) < 0)
            return false;
    return true;
}

// The answer of the batch: every result read (so that nothing is cancelled),
// the row set turned into a cursor; every diagnostic record on the way kept.
struct Answer {
    std::unique_ptr<Cursor> cursor;
    QList<odbc::DiagRecord> records;
};

Answer send(SqlConnection& connection, const QString& batch) {
    Answer out;
    SqlCommand command;
    command.CommandText = batch;
    StatementRun run(connection);
    const bool executed = run.execute(command);
    out.records = run.records();
    if (executed) {
        odbc::Statement& stmt = run.statement();
        bool filled = false;
        while (true) {
            // The first row set that can be read becomes the answer and later ones are passed
            // over. When a fetch fails the cursor is dropped, so a half-filled one is not taken
            // for an answer.
            if (!out.cursor && run.hasRowSet()) {
                qint64 rows = 0;
                QList<odbc::DiagRecord> fetchRecords;
                filled = fetchIntoCursor(stmt, kAnswerCursor, out.cursor, rows, fetchRecords);
                out.records += fetchRecords;
                if (!filled)
                    out.cursor.reset();
            }
            // An error in one result does not end the loop, since further results may follow it;
            // only a lost connection, or a return code that leaves nothing to read, does.
            const SQLRETURN rc = stmt.moreResults();
            if (rc == SQL_NO_DATA || rc == SQL_INVALID_HANDLE || rc == SQL_STILL_EXECUTING)
                break;
            const QList<odbc::DiagRecord> records = stmt.records();
            out.records += records;
            if (rc == SQL_ERROR && odbc::isConnectionLost(records))
                break;
        }
    }
    // Also runs when execute failed, so the statement is ended on both paths.
    run.finish(command);
    return out;
}

QString text(const Cursor& c, int row, const char* column) {
    const Value v = c.valueAt(row, c.fieldIndex(QString::fromLatin1(column)));
    return v.isNull() ? QString() : v.toText();
}

} // namespace

// The match is exact, including case; an unknown code gives nullopt so that the caller can reject
// the answer instead of assuming an outcome.
std::optional<RehearsalOutcome> rehearsalOutcomeFromCode(const QString& code) {
    if (code == QLatin1String("Done"))
        return RehearsalOutcome::Done;
    if (code == QLatin1String("Failed"))
        return RehearsalOutcome::Failed;
    if (code == QLatin1String("NameMismatch"))
        return RehearsalOutcome::NameMismatch;
    if (code == QLatin1String("Untouched"))
        return RehearsalOutcome::Untouched;
    return std::nullopt;
}

RehearsalRun::RehearsalRun() : batch_(rehearsalBatch()) {}

std::optional<RehearsalResult> RehearsalRun::run() {
    AppContext* context = Ajustor();
    cdata* data = context ? context->Data() : nullptr;
    if (!data || !data->TestConnection(1))
        return std::nullopt;
    SqlConnection& connection = data->Connection;
    // Drops errors left by earlier commands, so they do not mix with those of this run.
    connection.Errors.clear();
    Answer answer = send(connection, batch_);

    const QString message = QString::fromUtf8(kRehearsalFailed);
    csqlcommand reporter;
    reporter.Connection = &connection;
    // The column check has to precede the reading below, where text() uses the field positions
    // without testing them.
    const bool answered = answer.cursor && hasAnswerColumns(*answer.cursor);
    if (!answered || hasErrors(answer.records)) {
        connection.Errors = errorsFromDiagnostics(answer.records);
        // A batch can end without its row set and without an error record; this entry then gives
        // the report an error to show.
        if (!hasErrors(answer.records))
            connection.Errors.append(
                SqlError{kClientErrorNumber, QString::fromUtf8(kRehearsalCutShort), QString(), 0});
        reporter.VerifyConnectionError(message);
        // Without a usable answer the batch may have stopped before undoing its own work, so the
        // rollback is sent separately. The report comes first and so works on the batch's own
        // errors.
        if (!answered)
            SQLExecute(connection, QString::fromLatin1(kRehearsalRollback));
        return std::nullopt;
    }

    RehearsalResult result;
    const Cursor& c = *answer.cursor;
    for (int row : c.visibleRows()) {
        RehearsedObject o;
        o.schema = trimBlanks(text(c, row, "sch_name"));
        o.name = trimBlanks(text(c, row, "obj_name"));
        o.type = text(c, row, "obj_type").trimmed();
        // The two texts are kept untrimmed, because they are later compared character by character
        // and a difference in blanks counts as a change.
        o.originalText = text(c, row, "original_text");
        o.rewrittenText = text(c, row, "rewritten_text");
        o.message = text(c, row, "msg");
        const std::optional<RehearsalOutcome> outcome =
            rehearsalOutcomeFromCode(text(c, row, "outcome").trimmed());
        // One unknown code discards the modules already converted as well, so a list with a gap is
        // not shown as complete.
        if (!outcome) {
            connection.Errors = {
                SqlError{kClientErrorNumber,
                         QStringLiteral("A simulação respondeu com um resultado desconhecido "
                                        "para %1.%2: %3")
                             .arg(o.schema, o.name, text(c, row, "outcome")),
                         QString(), 0}};
            reporter.VerifyConnectionError(message);
            return std::nullopt;
        }
        o.outcome = *outcome;
        result.append(o);
    }
    return result;
}

} // namespace ajustor
