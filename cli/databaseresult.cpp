/*
 * Converts a database's result to a JSON object and back. The same form carries the result from
 * the worker to standard output and lets a result be rebuilt from JSON, so the keys and value
 * types of the two directions must change together. Lists and paths that apply only to some modes
 * are left out when empty, and reading an absent key gives the same empty value back, so the round
 * trip keeps them.
 */
#include "databaseresult.h"

#include <QJsonArray>

namespace ajustor::cli {

// Writes the identity, outcome, messages, times and failures for any result; the remaining keys
// appear only when they have something to say.
QJsonObject DatabaseResult::toJson() const {
    QJsonObject o;
    o[QStringLiteral("servidor")] = server;
    o[QStringLiteral("banco")] = database;
    o[QStringLiteral("resultado")] = outcome;
    o[QStringLiteral("mensagens")] = QJsonArray::fromStringList(messages);
    if (!erpVersion.isEmpty())
        o[QStringLiteral("versao_erp")] = erpVersion;
    o[QStringLiteral("inicio")] = startedAt;
    o[QStringLiteral("duracao_ms")] = elapsedMs;
    QJsonArray f;
    for (const FailedObject& x : failures)
        f.append(QJsonObject{{QStringLiteral("esquema"), x.schema},
                             {QStringLiteral("objeto"), x.object},
                             {QStringLiteral("mensagem"), x.message}});
    // Written even when empty, unlike the lists below, so a reader of the report finds the key for
    // a database without failures too.
    o[QStringLiteral("falhas")] = f;
    // Filled by a check. For a candidate without a parent the table is an empty string, not a
    // missing key.
    if (!candidates.isEmpty()) {
        QJsonArray c;
        for (const Candidate& x : candidates)
            c.append(QJsonObject{{QStringLiteral("esquema"), x.schema},
                                 {QStringLiteral("objeto"), x.object},
                                 {QStringLiteral("tipo"), x.type},
                                 {QStringLiteral("tabela"), x.table}});
        o[QStringLiteral("objetos_selecionados")] = c;
    }
    // The key's absence does not say that the scan found nothing: it is also missing when the scan
    // did not run, as after a rehearsal or a refusal.
    if (!residuals.isEmpty()) {
        QJsonArray c;
        for (const Residual& x : residuals)
            c.append(QJsonObject{{QStringLiteral("esquema"), x.schema},
                                 {QStringLiteral("objeto"), x.object},
                                 {QStringLiteral("linha"), x.line},
                                 {QStringLiteral("construcao"), x.construct},
                                 {QStringLiteral("trecho"), x.matched},
                                 {QStringLiteral("orientacao"), x.advice}});
        o[QStringLiteral("pendencias")] = c;
    }
    // Inside these entries "resultado" holds a rehearsedOutcome code, while the key of the same
    // name at the top holds a database outcome: a module that would fail has "falha", its database
    // "falhas".
    if (!rehearsal.isEmpty()) {
        QJsonArray c;
        for (const RehearsedModule& x : rehearsal)
            c.append(QJsonObject{{QStringLiteral("esquema"), x.schema},
                                 {QStringLiteral("objeto"), x.object},
                                 {QStringLiteral("tipo"), x.type},
                                 {QStringLiteral("resultado"), x.outcome},
                                 {QStringLiteral("mensagem"), x.message}});
        o[QStringLiteral("simulacao")] = c;
    }
    if (!diffFile.isEmpty())
        o[QStringLiteral("diff")] = diffFile;
    if (!logFile.isEmpty())
        o[QStringLiteral("log")] = logFile;
    if (!backupFile.isEmpty())
        o[QStringLiteral("copia_seguranca")] = backupFile;
    // Present only as true; fromJson reads its absence as false.
    if (resumed)
        o[QStringLiteral("retomado")] = true;
    return o;
}

// Never fails: a missing key or a value of another type becomes an empty string, zero, false or an
// empty list. An empty object therefore gives a result whose outcome matches none of the codes,
// and the caller has to judge that.
DatabaseResult DatabaseResult::fromJson(const QJsonObject& o) {
    DatabaseResult r;
    r.server = o.value(QStringLiteral("servidor")).toString();
    r.database = o.value(QStringLiteral("banco")).toString();
    r.outcome = o.value(QStringLiteral("resultado")).toString();
    for (const QJsonValue& v : o.value(QStringLiteral("mensagens")).toArray())
        r.messages.append(v.toString());
    r.erpVersion = o.value(QStringLiteral("versao_erp")).toString();
    r.startedAt = o.value(QStringLiteral("inicio")).toString();
    // Read as a 64-bit integer, the width of elapsedMs.
    r.elapsedMs = o.value(QStringLiteral("duracao_ms")).toInteger();
    for (const QJsonValue& v : o.value(QStringLiteral("falhas")).toArray()) {
        const QJsonObject x = v.toObject();
        // The values are matched to the struct's fields by position. As the fields are all
        // strings, reordering them in the struct would still compile but swap the contents; the
        // same holds for the string fields of the lists below.
        r.failures.append({x.value(QStringLiteral("esquema")).toString(),
                           x.value(QStringLiteral("objeto")).toString(),
                           x.value(QStringLiteral("mensagem")).toString()});
    }
    for (const QJsonValue& v : o.value(QStringLiteral("objetos_selecionados")).toArray()) {
        const QJsonObject x = v.toObject();
        r.candidates.append(
            {x.value(QStringLiteral("esquema")).toString(), x.value(QStringLiteral("objeto")).toString(),
             x.value(QStringLiteral("tipo")).toString(), x.value(QStringLiteral("tabela")).toString()});
    }
    for (const QJsonValue& v : o.value(QStringLiteral("simulacao")).toArray()) {
        const QJsonObject x = v.toObject();
        r.rehearsal.append(
            {x.value(QStringLiteral("esquema")).toString(), x.value(QStringLiteral("objeto")).toString(),
             x.value(QStringLiteral("tipo")).toString(), x.value(QStringLiteral("resultado")).toString(),
             x.value(QStringLiteral("mensagem")).toString()});
    }
    r.diffFile = o.value(QStringLiteral("diff")).toString();
    for (const QJsonValue& v : o.value(QStringLiteral("pendencias")).toArray()) {
        const QJsonObject x = v.toObject();
        // The line number is the one entry that is not a string; without it the line is 0, as in a
        // new Residual.
        r.residuals.append(
            {x.value(QStringLiteral("esquema")).toString(), x.value(QStringLiteral("objeto")).toString(),
             x.value(QStringLiteral("linha")).toInt(), x.value(QStringLiteral("construcao")).toString(),
             x.value(QStringLiteral("trecho")).toString(), x.value(QStringLiteral("orientacao")).toString()});
    }
    r.logFile = o.value(QStringLiteral("log")).toString();
    r.backupFile = o.value(QStringLiteral("copia_seguranca")).toString();
    r.resumed = o.value(QStringLiteral("retomado")).toBool();
    return r;
}

} // namespace ajustor::cli
