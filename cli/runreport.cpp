/*
 * Turns the results of a run into a JSON report and a CSV table beside it, and reads the JSON back
 * for a resumed run. writeReport rebuilds both files in full on each call, so it can be called
 * again and again while a run goes on. A filled finishedAt separates the final report from an
 * interim one.
 */
#include "runreport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSaveFile>

namespace ajustor::cli {

namespace {

// QSaveFile writes to a temporary file and replaces the target on commit, so a failure leaves the
// earlier report whole. With the fallback off, open fails instead of writing over the target
// directly.
bool writeWhole(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        file.cancelWriting();
        return false;
    }
    return true;
}

// The text a;b"c becomes "a;b""c", so the separator inside it does not start a new column.
QString csvField(const QString& text) {
    if (!text.contains(QLatin1Char(';')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')))
        return text;
    return QLatin1Char('"') + QString(text).replace(QStringLiteral("\""), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

} // namespace

// An unreachable database outranks a failure, wherever it stands in the list. An empty list gives
// kAllDone.
int RunReport::exitCode() const {
    bool failed = false;
    for (const DatabaseResult& d : databases) {
        if (d.outcome == QLatin1String(outcome::kUnreachable))
            return exitcode::kUnreachable;
        if (d.outcome != QLatin1String(outcome::kDone))
            failed = true;
    }
    return failed ? exitcode::kSomeFailed : exitcode::kAllDone;
}

QByteArray RunReport::toJson() const {
    QJsonArray list;
    QMap<QString, int> counts;
    for (const DatabaseResult& d : databases) {
        list.append(d.toJson());
        ++counts[d.outcome];
    }
    QJsonObject summary;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        summary[it.key()] = it.value();
    QJsonObject o{{QStringLiteral("programa"), QStringLiteral("ajustor-cli")},
                  {QStringLiteral("comando"), command},
                  {QStringLiteral("inventario"), inventory},
                  {QStringLiteral("inicio"), startedAt},
                  {QStringLiteral("resumo"), summary},
                  {QStringLiteral("bancos"), list}};
    if (!shard.isEmpty())
        o[QStringLiteral("shard")] = shard;
    // Left out of interim reports, where an exit code taken from part of the databases would
    // mislead.
    if (!finishedAt.isEmpty()) {
        o[QStringLiteral("fim")] = finishedAt;
        o[QStringLiteral("codigo_saida")] = exitCode();
    }
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

QByteArray RunReport::toCsv() const {
    QString out = QStringLiteral("servidor;banco;resultado;falhas;duracao_ms;log\r\n");
    for (const DatabaseResult& d : databases)
        out += QStringList{csvField(d.server),
                           csvField(d.database),
                           d.outcome,
                           QString::number(d.failures.size()),
                           QString::number(d.elapsedMs),
                           csvField(d.logFile)}
                   .join(QLatin1Char(';')) +
               QStringLiteral("\r\n");
    return out.toUtf8();
}

// out/run.json gives out/run.csv, and run.txt gives run.txt.csv; adding the suffix to any other
// name keeps the table from landing on the report itself.
QString csvPathFor(const QString& reportPath) {
    const QFileInfo info(reportPath);
    const QString base = info.suffix().compare(QLatin1String("json"), Qt::CaseInsensitive) == 0
                             ? info.completeBaseName()
                             : info.fileName();
    return info.dir().filePath(base + QStringLiteral(".csv"));
}

// The JSON goes first: if it fails, the CSV is not touched; if only the CSV fails, the result is
// still false with the new JSON in place.
bool writeReport(const RunReport& report, const QString& path, QString* error) {
    return writeWhole(path, report.toJson(), error) && writeWhole(csvPathFor(path), report.toCsv(), error);
}

std::optional<QList<DatabaseResult>> readReport(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parse);
    // Of the report's fields only the bancos list is required, so the report of a run cut short is
    // read as well as a finished one.
    if (parse.error != QJsonParseError::NoError || !doc.isObject() ||
        !doc.object().value(QStringLiteral("bancos")).isArray()) {
        if (error)
            *error = QStringLiteral("%1: não é um relatório do ajustor-cli").arg(path);
        return std::nullopt;
    }
    QList<DatabaseResult> out;
    for (const QJsonValue& v : doc.object().value(QStringLiteral("bancos")).toArray())
        out.append(DatabaseResult::fromJson(v.toObject()));
    return out;
}

} // namespace ajustor::cli
