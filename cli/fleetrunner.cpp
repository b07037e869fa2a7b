/*
 * Runs the databases that still need work as child processes and collects one DatabaseResult per
 * inventory entry. Everything happens on one thread inside a local event loop: startMore fills the
 * free slots, a process signal calls finish, and finish stores the result, rewrites the report and
 * calls startMore again until nothing is pending or running. Results sit at their inventory index,
 * so the report keeps that order whichever worker ends first.
 */
#include "fleetrunner.h"

#include "core/stringbuffer.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QJsonDocument>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

namespace ajustor::cli {

namespace {

// Minutes are not wrapped into hours: 3725000 ms gives 62:05.
QString clock(qint64 ms) {
    const qint64 s = ms / 1000;
    return QStringLiteral("%1:%2").arg(s / 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
}

// Stands in for the result a worker did not deliver; the start time is counted back from now by
// the elapsed time.
DatabaseResult brokenWorker(const InventoryEntry& entry, const QString& why, qint64 elapsedMs) {
    DatabaseResult r;
    r.server = entry.server;
    r.database = entry.database;
    r.outcome = outcome::kInterrupted;
    r.messages.append(why);
    r.startedAt = QDateTime::currentDateTimeUtc().addMSecs(-elapsedMs).toString(Qt::ISODateWithMs);
    r.elapsedMs = elapsedMs;
    return r;
}

} // namespace

FleetRunner::FleetRunner(FleetPlan plan, QString workerProgram)
    : plan_(std::move(plan)), workerProgram_(std::move(workerProgram)) {}

int FleetRunner::run(QString* error) {
    const qsizetype total = plan_.entries.size();
    std::vector<std::optional<DatabaseResult>> results(static_cast<size_t>(total));
    QHash<QString, DatabaseResult> carried;
    for (const DatabaseResult& r : plan_.carried)
        carried.insert(databaseKey(r.server, r.database), r);

    QList<qsizetype> pending;
    // A carried result is matched by key and never queued; one whose database is not among the
    // entries drops out of the new report.
    for (qsizetype i = 0; i < total; ++i) {
        if (auto it = carried.constFind(plan_.entries[i].key()); it != carried.constEnd()) {
            results[static_cast<size_t>(i)] = it.value();
            results[static_cast<size_t>(i)]->resumed = true;
        } else {
            pending.append(i);
        }
    }

    bool reportFailed = false;
    // Starts from a fresh copy of the plan's heading each time, so databases do not pile up
    // between writes. reportFailed is never cleared: a write that fails midway lets the remaining
    // databases run, but the run still ends in kUsage.
    const auto writeNow = [&](bool finished) {
        RunReport report = plan_.report;
        for (const auto& r : results)
            if (r)
                report.databases.append(*r);
        if (finished)
            report.finishedAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
        if (!writeReport(report, plan_.reportPath, error))
            reportFailed = true;
        return report;
    };
    // Written before any worker starts, so an unwritable path ends the run here.
    writeNow(false);
    if (reportFailed)
        return exitcode::kUsage;

    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    QElapsedTimer elapsed;
    elapsed.start();
    struct Running {
        qsizetype index;
        std::unique_ptr<QProcess> process;
        QElapsedTimer clock;
    };
    // The signal handlers keep a raw Running pointer, which stays valid when the vector grows
    // because each job has its own allocation.
    std::vector<std::unique_ptr<Running>> running;
    qsizetype done = total - pending.size();
    QEventLoop loop;

    const auto progress = [&] {
        if (!terminal)
            return;
        QStringList current;
        for (const auto& r : running)
            current.append(plan_.entries[r->index].server + QLatin1Char('/') +
                           plan_.entries[r->index].database);
        const QString line = running.empty()
                                 ? QStringLiteral("\r\033[K[%1/%2] fim — %3 decorridos")
                                       .arg(done)
                                       .arg(total)
                                       .arg(clock(elapsed.elapsed()))
                                 : QStringLiteral("\r\033[K[%1/%2] %3 — %4 decorridos")
                                       .arg(std::min<qsizetype>(done + 1, total))
                                       .arg(total)
                                       .arg(current.join(QStringLiteral(", ")), clock(elapsed.elapsed()));
        std::fputs(line.toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
    };

    std::function<void()> startMore;
    const auto finish = [&](Running* job) {
        if (std::none_of(running.begin(), running.end(), [job](const auto& x) { return x.get() == job; }))
            return;
        QProcess& p = *job->process;
        const QByteArray out = p.readAllStandardOutput();
        const QJsonDocument doc = QJsonDocument::fromJson(out);
        DatabaseResult r;
        // The JSON object decides, not the exit code: a worker that ends normally with a non-zero
        // code and an object still counts as having reported.
        if (p.exitStatus() == QProcess::NormalExit && doc.isObject()) {
            r = DatabaseResult::fromJson(doc.object());
        } else {
            const QString why =
                p.exitStatus() == QProcess::CrashExit
                    ? QStringLiteral("o processo deste banco terminou antes do fim (sinal ou falha)")
                    : QStringLiteral("o processo deste banco terminou sem resultado (código %1): %2")
                          .arg(p.exitCode())
                          .arg(QString::fromLocal8Bit(p.readAllStandardError()).trimmed().right(500));
            r = brokenWorker(plan_.entries[job->index], why, job->clock.elapsed());
        }
        results[static_cast<size_t>(job->index)] = std::move(r);
        ++done;
        // finish runs inside a signal of this very process, so the object is left for the event
        // loop to delete. After the erase below, job dangles and must not be used.
        QObject::disconnect(job->process.get(), nullptr, &loop, nullptr);
        job->process.release()->deleteLater();
        std::erase_if(running, [job](const std::unique_ptr<Running>& x) { return x.get() == job; });
        writeNow(false);
        startMore();
        progress();
    };

    startMore = [&] {
        // plan_.jobs must be at least 1, or pending never empties and the loop never ends. With 5
        // pending and 2 jobs, two start and the third waits for the first finish.
        while (!pending.isEmpty() && static_cast<int>(running.size()) < plan_.jobs) {
            const qsizetype index = pending.takeFirst();
            auto job = std::make_unique<Running>();
            job->index = index;
            job->process = std::make_unique<QProcess>();
            job->process->setProcessChannelMode(QProcess::SeparateChannels);
            Running* raw = job.get();
            QObject::connect(job->process.get(), &QProcess::finished, &loop, [&, raw] { finish(raw); });
            // A crash is followed by finished; a failed start is not, so only that error is
            // handled here.
            QObject::connect(job->process.get(), &QProcess::errorOccurred, &loop,
                             [&, raw](QProcess::ProcessError e) {
                                 if (e == QProcess::FailedToStart)
                                     finish(raw);
                             });
            JobRequest request;
            request.mode = plan_.mode;
            request.entry = plan_.entries[index];
            request.password = plan_.passwords.value(index);
            if (index < plan_.passwords.size())
                wipe(plan_.passwords[index]);
            request.outputDir = plan_.outputDir;
            QByteArray input = QJsonDocument(request.toJson()).toJson(QJsonDocument::Compact);
            wipe(request.password);
            job->clock.start();
            job->process->start(workerProgram_, {QString::fromLatin1(kWorkerArgument)});
            running.push_back(std::move(job));
            raw->process->write(input);
            // QProcess closes the channel once the buffered request is written; the worker then
            // sees the end of its input.
            raw->process->closeWriteChannel();
            wipe(input);
        }
        if (pending.isEmpty() && running.empty())
            loop.quit();
    };

    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, &loop, progress);
    if (terminal)
        ticker.start(1000);
    // Started from within the loop because a quit() before exec() has no effect; with every
    // database carried over, startMore quits at once.
    QTimer::singleShot(0, &loop, [&] {
        startMore();
        progress();
    });
    loop.exec();
    if (terminal)
        std::fputs("\n", stderr);

    const RunReport report = writeNow(true);
    if (reportFailed)
        return exitcode::kUsage;
    return report.exitCode();
}

} // namespace ajustor::cli
