/*
 * Sends the compatibilization batch and turns the failures it recorded in the database into a
 * problem cursor and log blocks. sendBatch comes first, readOutcome then queries the failure table
 * and fills the cursor, and problemRows hands its rows out in the form classifyFailures judges.
 * The session is what the steps share.
 */
#include "compatibilizationrun.h"

#include "compatbatch.h"
#include "core/cursor.h"
#include "data/sqlexec.h"

namespace ajustor {

namespace {

QString textOf(const Value& v) {
    return v.isNull() ? QString() : v.toText();
}

// Without schema and object name a row concerns the run itself. The names must be trimmed already,
// as problemRows does, since a padded blank name would not count as empty.
bool isAboutTheRun(const ProblemRow& row) {
    return row.sch_name.isEmpty() && row.obj_name.isEmpty();
}

} // namespace

// Cuts only spaces, unlike QString::trimmed, so tabs and line breaks around a definition stay.
// Text with nothing to cut is returned as it is, which spares copying long definitions.
QString trimBlanks(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == QLatin1Char(' '))
        ++begin;
    while (end > begin && text[end - 1] == QLatin1Char(' '))
        --end;
    return (begin == 0 && end == text.size()) ? text : text.mid(begin, end - begin);
}

Cursor* createProblemCursor(DataSession& session) {
    return session.create(QString::fromLatin1(kProblemCursor), {
                                                                   {"sch_name", 'C', 250},
                                                                   {"obj_name", 'C', 250},
                                                                   {"stmt", 'M', 0},
                                                                   {"msg", 'M', 0},
                                                               });
}

// A row about the run outweighs everything and ends the search. Otherwise a single name mismatch
// among other failures is enough for NameMismatch; an empty list gives Failures.
FailureKind classifyFailures(const QList<ProblemRow>& rows) {
    bool mismatch = false;
    for (const ProblemRow& row : rows) {
        if (isAboutTheRun(row))
            return FailureKind::Interrupted;
        if (row.msg == QString::fromUtf8(kNameMismatchMessage))
            mismatch = true;
    }
    return mismatch ? FailureKind::NameMismatch : FailureKind::Failures;
}

CompatibilizationRun::CompatibilizationRun(DataSession& session)
    : session_(session), batch_(compatibilizationBatch()) {}

bool CompatibilizationRun::sendBatch() {
    ActiveSessionScope scope(session_);
    return SQLExecute(batch_, QStringLiteral("Falha ao Executar Script de Compatibilização"));
}

void CompatibilizationRun::loadFailureRows(LogText& log) {
    Cursor* source = session_.find(QStringLiteral("curErrosSQL"));
    Cursor* list = session_.find(QString::fromLatin1(kProblemCursor));
    if (!list)
        list = createProblemCursor(session_);
    // Emptied before the source is looked at, so an earlier run's problems do not linger when
    // there is nothing to load.
    list->zap();
    if (!source)
        return;
    // The rows move into the list rather than being copied (definitions
    // run to hundreds of megabytes); curErrosSQL is left empty.
    std::vector<int> from;
    // Holds, for each column of the list, its place in the source, matched by name; the query's
    // column order is therefore free.
    for (const Column& column : list->columns())
        from.push_back(source->fieldIndex(column.name));
    list->takeRows(*source, from);
    const auto trimmedAt = [&](int row, const char* field) {
        const int c = list->fieldIndex(QString::fromLatin1(field));
        if (c < 0)
            return QString();
        const QString text = textOf(list->valueAt(row, c));
        QString value = trimBlanks(text);
        // Equal sizes mean that nothing was cut, so long texts are not written back needlessly. A
        // null is replaced by empty text.
        if (value.size() != text.size() || list->isNullAt(row, c))
            list->setValueAt(row, c, value); // shorter: rewritten in place
        return value;
    };
    for (int row = 0; row < list->physicalRowCount(); ++row)
        appendProblemBlock(log, ProblemRow{trimmedAt(row, "sch_name"), trimmedAt(row, "obj_name"),
                                           trimmedAt(row, "stmt"), trimmedAt(row, "msg")});
    list->goTop();
}

// True means no failures, false that the problem cursor now holds them, and nullopt that a query
// failed and the outcome is unknown.
std::optional<bool> CompatibilizationRun::readOutcome(LogText& log) {
    ActiveSessionScope scope(session_);
    const QString exist = QStringLiteral("curExist");
    // Asked first because selecting from a table that does not exist would be an error, while its
    // absence simply means success.
    if (!SQLSelect(QString::fromLatin1(compatsql::kFailureTableExists), exist))
        return std::nullopt;
    Cursor* found = session_.find(exist);
    const bool tableExists = found && found->rowCount() > 0;
    session_.close(exist);
    if (!tableExists)
        return true;

    const QString rows = QStringLiteral("curErrosSQL");
    if (!SQLSelect(QString::fromLatin1(compatsql::kFailureRows), rows))
        return std::nullopt;
    Cursor* failures = session_.find(rows);
    if (!failures || failures->rowCount() == 0) {
        session_.close(rows);
        return true;
    }
    loadFailureRows(log);
    session_.close(rows);
    session_.select(QString::fromLatin1(kProblemCursor));
    return false;
}

QList<ProblemRow> CompatibilizationRun::problemRows(bool withDefinitions) const {
    QList<ProblemRow> out;
    Cursor* list = session_.find(QString::fromLatin1(kProblemCursor));
    if (!list)
        return out;
    const auto text = [&](int row, int column) {
        return column < 0 ? QString() : textOf(list->valueAt(row, column));
    };
    const int cSch = list->fieldIndex("sch_name"), cObj = list->fieldIndex("obj_name");
    // Without definitions the column is set to -1, for which the lambda above gives empty text, so
    // the long statements are never fetched.
    const int cStmt = withDefinitions ? list->fieldIndex("stmt") : -1, cMsg = list->fieldIndex("msg");
    for (int row : list->visibleRows())
        out.append(ProblemRow{trimBlanks(text(row, cSch)), trimBlanks(text(row, cObj)), text(row, cStmt),
                              text(row, cMsg)});
    return out;
}

} // namespace ajustor
