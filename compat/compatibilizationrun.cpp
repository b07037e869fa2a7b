#include "compatibilizationrun.h"

#include "compatbatch.h"
#include "core/cursor.h"
#include "data/sqlexec.h"

namespace ajustor {

namespace {

QString textOf(const Value& v) {
    return v.isNull() ? QString() : v.toText();
}

bool isAboutTheRun(const ProblemRow& row) {
    return row.sch_name.isEmpty() && row.obj_name.isEmpty();
}

} // namespace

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

void CompatibilizationRun::loadFailureRows(QString& log) {
    Cursor* source = session_.find(QStringLiteral("curErrosSQL"));
    Cursor* list = session_.find(QString::fromLatin1(kProblemCursor));
    if (!list)
        list = createProblemCursor(session_);
    list->zap();
    if (!source)
        return;
    const int cSch = source->fieldIndex("sch_name");
    const int cObj = source->fieldIndex("obj_name");
    const int cStmt = source->fieldIndex("stmt");
    const int cMsg = source->fieldIndex("msg");
    const auto valueAt = [&](int row, int column) {
        return column < 0 ? QString() : trimBlanks(textOf(source->valueAt(row, column)));
    };
    list->reserve(source->rowCount());
    source->scan([&](int row) {
        ProblemRow r{valueAt(row, cSch), valueAt(row, cObj), valueAt(row, cStmt), valueAt(row, cMsg)};
        list->append();
        list->setField("sch_name", r.sch_name);
        list->setField("obj_name", r.obj_name);
        list->setField("stmt", r.stmt);
        list->setField("msg", r.msg);
        appendProblemBlock(log, r);
        return true;
    });
    list->goTop();
}

std::optional<bool> CompatibilizationRun::readOutcome(QString& log) {
    ActiveSessionScope scope(session_);
    const QString exist = QStringLiteral("curExist");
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

QList<ProblemRow> CompatibilizationRun::problemRows() const {
    QList<ProblemRow> out;
    Cursor* list = session_.find(QString::fromLatin1(kProblemCursor));
    if (!list)
        return out;
    const auto text = [&](int row, int column) {
        return column < 0 ? QString() : textOf(list->valueAt(row, column));
    };
    const int cSch = list->fieldIndex("sch_name"), cObj = list->fieldIndex("obj_name");
    const int cStmt = list->fieldIndex("stmt"), cMsg = list->fieldIndex("msg");
    for (int row : list->visibleRows())
        out.append(ProblemRow{trimBlanks(text(row, cSch)), trimBlanks(text(row, cObj)), text(row, cStmt),
                              text(row, cMsg)});
    return out;
}

} // namespace ajustor
