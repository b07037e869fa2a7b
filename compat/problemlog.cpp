/*
 * Turns failure rows into the text of the log, one block per row. The length function and the
 * writer must count and append the same pieces, because the writer reserves its space from that
 * length.
 */
#include "problemlog.h"

namespace ajustor {

namespace {

const QString& crlf2() {
    static const QString s = QStringLiteral("\r\n\r\n");
    return s;
}

struct Labels {
    QString schema = QStringLiteral("SCHEMA BANCO DE DADOS\t: ");
    QString object = QStringLiteral("OBJETO COM PROBLEMA\t: ");
    QString description = QStringLiteral("DESCRIÇÃO DO PROBLEMA\t: ");
    QString content = QStringLiteral("CONTEÚDO DO OBJETO\t\t: ");
    QString rule = QString(kProblemLogRuleLength, QLatin1Char('-'));
};

const Labels& labels() {
    static const Labels l;
    return l;
}

} // namespace

qsizetype problemBlockLength(const ProblemRow& row) {
    const Labels& l = labels();
    // Five separators: one after each of the four labelled values and one after the rule.
    return l.schema.size() + l.object.size() + l.description.size() + l.content.size() + l.rule.size() +
           row.sch_name.size() + row.obj_name.size() + row.msg.size() + row.stmt.size() + 5 * crlf2().size();
}

void appendProblemBlock(QString& log, const ProblemRow& row) {
    const Labels& l = labels();
    // Grow geometrically ourselves: QString::reserve of the exact size would
    // reallocate on every block and make building the log quadratic.
    const qsizetype need = log.size() + problemBlockLength(row);
    // With a capacity of 1000 and a need of 1010, 2000 is reserved, so the next blocks fit without
    // a copy; a need beyond the doubled capacity is reserved as it is.
    if (need > log.capacity())
        log.reserve(std::max(need, log.capacity() * 2));
    log += l.schema;
    log += row.sch_name;
    log += crlf2();
    log += l.object;
    log += row.obj_name;
    log += crlf2();
    log += l.description;
    log += row.msg;
    log += crlf2();
    log += l.content;
    log += row.stmt;
    log += crlf2();
    log += l.rule;
    log += crlf2();
}

void appendProblemBlock(LogText& log, const ProblemRow& row) {
    QString block;
    appendProblemBlock(block, row);
    log.append(block);
}

} // namespace ajustor
