/*
 * Builds a fleet plan from the parsed arguments in the parent process and, in a worker process,
 * answers one JSON request with one JSON result. The parent settles the inventory, the earlier
 * report, the passwords and the output folder, in that order, and a failure in any of them ends
 * the command before the fleet runner exists. The worker talks to its parent over standard input
 * and output, so messages for the user go to standard error.
 */
#include "clicommand.h"

#include "compat/compatbatch.h"
#include "core/stringbuffer.h"
#include "fleetrunner.h"
#include "passwordsource.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <cstdio>

namespace ajustor::cli {

namespace {

void say(const QString& text) {
    std::fputs((QStringLiteral("ajustor-cli: ") + text + QLatin1Char('\n')).toLocal8Bit().constData(),
               stderr);
}

} // namespace

int runCommand(const CliArguments& a, const QString& workerProgram) {
    QString error;
    const std::optional<QList<InventoryEntry>> inventory = readInventory(a.inventory, &error);
    if (!inventory) {
        say(error);
        return exitcode::kUsage;
    }
    FleetPlan plan;
    plan.mode = a.action == CliArguments::Action::Check      ? Mode::Check
                : a.action == CliArguments::Action::Rehearse ? Mode::Rehearse
                                                             : Mode::Run;
    // The share is taken before the passwords are looked up, so a machine running one shard needs
    // only the passwords of its own databases.
    plan.entries = a.shard ? shareOf(*inventory, *a.shard) : *inventory;
    plan.jobs = a.jobs;

    if (!a.resume.isEmpty()) {
        const std::optional<QList<DatabaseResult>> earlier = readReport(a.resume, &error);
        if (!earlier) {
            say(error);
            return exitcode::kUsage;
        }
        // Only databases that ended as done are carried over; one that was refused, failed or lost
        // its connection is run again.
        for (const DatabaseResult& r : *earlier)
            if (r.outcome == QLatin1String(outcome::kDone))
                plan.carried.append(r);
    }

    PasswordSource passwords(PasswordDefaults{a.passwordEnv, a.passwordFile});
    for (const InventoryEntry& e : plan.entries) {
        const bool carried =
            std::any_of(plan.carried.begin(), plan.carried.end(), [&](const DatabaseResult& r) {
                return databaseKey(r.server, r.database) == e.key();
            });
        if (carried) {
            // passwords runs parallel to entries, so a carried database still takes a place, with
            // an empty string; skipping it would shift each later password to the wrong database.
            plan.passwords.append(QString());
            continue;
        }
        const std::optional<QString> password = passwords.passwordFor(e, &error);
        if (!password) {
            say(QStringLiteral("%1/%2: %3").arg(e.server, e.database, error));
            return exitcode::kUsage;
        }
        plan.passwords.append(*password);
    }

    // One instant serves both uses: local time in the folder's name, UTC in the report.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    plan.outputDir = a.outputDir.isEmpty() ? QStringLiteral("ajustor-") +
                                                 now.toLocalTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))
                                           : a.outputDir;
    if (!QDir().mkpath(plan.outputDir)) {
        say(QStringLiteral("não foi possível criar a pasta de saída %1").arg(plan.outputDir));
        return exitcode::kUsage;
    }
    plan.outputDir = QDir(plan.outputDir).absolutePath();
    plan.reportPath =
        a.report.isEmpty() ? QDir(plan.outputDir).filePath(QStringLiteral("relatorio.json")) : a.report;
    plan.report.command = modeName(plan.mode);
    plan.report.inventory = QFileInfo(a.inventory).absoluteFilePath();
    if (a.shard)
        plan.report.shard = QStringLiteral("%1/%2").arg(a.shard->index).arg(a.shard->count);
    plan.report.startedAt = now.toString(Qt::ISODateWithMs);

    FleetRunner runner(std::move(plan), workerProgram);
    const int code = runner.run(&error);
    // From the runner this code is taken to mean that the report could not be written, with the
    // reason in error.
    if (code == exitcode::kUsage)
        say(QStringLiteral("não foi possível gravar o relatório: %1").arg(error));
    return code;
}

int runWorker() {
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return exitcode::kUsage;
    QByteArray bytes = in.readAll();
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    // The raw request contains the password, so the buffer is wiped once it is parsed.
    wipe(bytes);
    if (!doc.isObject())
        return exitcode::kUsage;
    JobRequest request = JobRequest::fromJson(doc.object());

    QString batch;
    const QString batchFile = qEnvironmentVariable("AJUSTOR_CLI_BATCH_FILE");
    if (!batchFile.isEmpty()) {
        QFile f(batchFile);
        if (!f.open(QIODevice::ReadOnly))
            return exitcode::kUsage;
        batch = QString::fromUtf8(f.readAll());
    }
    const DatabaseResult result = runDatabaseJob(request, batch);
    wipe(request.password);
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        return exitcode::kUsage;
    out.write(QJsonDocument(result.toJson()).toJson(QJsonDocument::Compact));
    out.flush();
    // Zero says that the job ran through to a result; how the database fared is in the result's
    // outcome.
    return 0;
}

} // namespace ajustor::cli
