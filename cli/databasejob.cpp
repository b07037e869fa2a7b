/*
 * Runs one database's job from connection to result: it opens the connection, applies the ERP
 * version gate, then lists, rehearses or compatibilizes according to the mode. The steps share one
 * DatabaseResult, each adding its part and setting the outcome, and failures are reported through
 * it rather than by an error return. Message boxes raised underneath are collected into the same
 * result while the job runs. The application context and the message hooks are process-wide, so
 * they are put in place before the connection opens and restored after it closes.
 */
#include "databasejob.h"

#include "compat/backupscript.h"
#include "compat/compatbatch.h"
#include "compat/compatibilizationrun.h"
#include "compat/erpversioncheck.h"
#include "compat/logexport.h"
#include "compat/rehearsalrun.h"
#include "compat/residualreader.h"
#include "compat/textdiff.h"
#include "core/appcontext.h"
#include "core/cursor.h"
#include "core/msgbox.h"
#include "core/stringbuffer.h"
#include "data/cdata.h"
#include "data/sqlexec.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QSaveFile>

namespace ajustor::cli {

namespace {

// The application context of a worker: the connection manager and the
// credential component, no windows.
class WorkerContext : public AppContext {
public:
    WorkerContext() {
        stringBuffer = StringBuffer::create();
        data_ = std::make_unique<cdata>();
    }
    // Released in the destructor's body, while the object is still a whole WorkerContext and the
    // base's string buffer still exists.
    ~WorkerContext() override { data_.reset(); }
    cdata* Data() const override { return data_.get(); }
    cwindowsnew* windowsnew() const override { return nullptr; }
    QWidget* mainWidget() const override { return nullptr; }

private:
    std::unique_ptr<cdata> data_;
};

// While it lives, messages are collected instead of shown, and the question
// whether to retry a lost connection is answered "Não" without ending the
// process: the database's outcome says the connection was lost.
class MessageCapture {
public:
    // Both hooks capture this, and the collected texts go straight into the caller's list, so the
    // list must outlive the capture. The earlier hooks are kept for the destructor to put back.
    explicit MessageCapture(QStringList& messages) : messages_(messages) {
        previousPresenter_ = setMsgBoxPresenter([this](const MsgBoxRequest& r) {
            // One line break convention in the report.
            messages_.append(QString(r.message)
                                 .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                 .replace(QLatin1Char('\r'), QLatin1Char('\n')));
            // The low four bits of the dialog type select the buttons, and 4 is Yes/No. For
            // example, 0x24 (Yes/No with a question icon) gives 4 and is answered IDNO, while 0x10
            // gives 0 and is answered IDOK.
            return (r.dialogType & 0xF) == 4 ? IDNO : IDOK;
        });
        // Unlike a terminator that ends the process, this one returns, so the code that called it
        // goes on; the job has to look at lost afterwards.
        previousTerminator_ = setTerminator([this](int) { lost = true; });
    }
    ~MessageCapture() {
        setMsgBoxPresenter(std::move(previousPresenter_));
        setTerminator(std::move(previousTerminator_));
    }
    bool lost = false;

private:
    QStringList& messages_;
    MsgBoxPresenter previousPresenter_;
    Terminator previousTerminator_;
};

// Maps the kind of failure to the report's code. Plain failures leave the switch and share the
// final return.
const char* outcomeOf(FailureKind kind) {
    switch (kind) {
    case FailureKind::Interrupted:
        return outcome::kInterrupted;
    case FailureKind::NameMismatch:
        return outcome::kNameMismatch;
    case FailureKind::Failures:
        break;
    }
    return outcome::kFailures;
}

// Reads a cell as trimmed text; a null becomes an empty string, so a report field cannot tell the
// two apart.
QString text(Cursor* c, int row, const char* column) {
    const Value v = c->valueAt(row, c->fieldIndex(QString::fromLatin1(column)));
    return v.isNull() ? QString() : trimBlanks(v.toText());
}

// Whether the database may be compatibilized; fills the outcome when not.
bool versionAccepted(DataSession& session, DatabaseResult& result) {
    const ErpVersionCheck check = checkErpVersion(session);
    // Kept before the verdict is judged, so that a refused database also reports its version.
    result.erpVersion = check.version;
    switch (check.verdict) {
    case ErpVersionCheck::StoreDatabase:
    case ErpVersionCheck::Accepted:
        return true;
    // Here the gate could not be judged at all, so the outcome is interrupted rather than refused.
    // The verdicts below that leave the switch end as refused.
    case ErpVersionCheck::TableQueryFailed:
        result.outcome = outcome::kInterrupted;
        result.messages.append(
            QStringLiteral("Não foi possível verificar se o banco tem a tabela VTPROCESSOSP."));
        return false;
    case ErpVersionCheck::Refused:
        result.messages.append(QStringLiteral("Versão ERP %1 incompatível com Utilitário ! Por favor utilize "
                                              "versão superior ou igual a 01.16")
                                   .arg(check.version));
        break;
    case ErpVersionCheck::NoVersionRow:
        result.messages.append(
            QStringLiteral("Falha ao verificar versão de Banco de Dados ERP: Informações de "
                           "versão não encontrada na tabela VTPROCESSOSP"));
        break;
    case ErpVersionCheck::VersionQueryFailed:
        break; // its statement error is among the messages
    }
    result.outcome = outcome::kRefused;
    return false;
}

void listCandidates(DataSession& session, DatabaseResult& result) {
    // SQLSelect takes no session argument, so the session is made the active one for the length of
    // this function.
    ActiveSessionScope scope(session);
    const QString name = QStringLiteral("curSelecionados");
    if (!SQLSelect(QString::fromUtf8(compatsql::kCandidates), name,
                   QStringLiteral("Falha ao listar os objetos que a compatibilização alteraria"))) {
        result.outcome = outcome::kInterrupted;
        return;
    }
    if (Cursor* c = session.find(name)) {
        for (int row : c->visibleRows())
            result.candidates.append({text(c, row, "sch_name"), text(c, row, "obj_name"),
                                      text(c, row, "obj_type"), text(c, row, "parent_name")});
        session.close(name);
    }
    // An empty list is also a finished check: the run would select nothing.
    result.outcome = outcome::kDone;
}

// What the modules still hold that SQL Server 2012 and later refuse. A
// failed read leaves the outcome as it is; its message is the run's.
void listResiduals(DataSession& session, DatabaseResult& result) {
    // Reads the texts afresh from the database, so after a run the scan sees the modules as the
    // batch left them, and in a check as they stand before a run.
    const auto modules =
        readModuleTexts(session, QStringLiteral("Falha ao ler os objetos do banco de dados"));
    if (!modules)
        return;
    for (const ResidualFinding& f : ResidualScanner(compatibilizationBatch()).scan(*modules))
        result.residuals.append(
            {f.schema, f.name, f.line, residualTitle(f.construct), f.matched, residualAdvice(f.construct)});
}

void compatibilize(DataSession& session, const JobRequest& request, const QString& batch,
                   DatabaseResult& result) {
    // Nothing is changed unless what may change is saved first.
    QString failure;
    const std::optional<QString> backup = writePreChangeBackup(
        session, request.outputDir, request.entry.server, request.entry.database, &failure);
    if (!backup) {
        // The batch has not been sent at this point, so this outcome means that the database was
        // left as it was.
        result.outcome = outcome::kNoBackup;
        result.messages.append(failure);
        return;
    }
    result.backupFile = *backup;

    CompatibilizationRun run(session);
    // An empty batch leaves CompatibilizationRun with the one it has by itself.
    if (!batch.isEmpty())
        run.setBatch(batch);
    if (!run.sendBatch()) {
        result.outcome = outcome::kFailures;
        return;
    }
    LogText log;
    const std::optional<bool> done = run.readOutcome(log);
    // The answer has three states: no value means that the outcome could not be read, true that
    // the run is done, and false that there are problem rows to collect. Testing only for true
    // would report an unreadable outcome as failures.
    if (!done) {
        result.outcome = outcome::kInterrupted;
        result.messages.append(QStringLiteral("Não foi possível ler o resultado da compatibilização "
                                              "(dbo.CompProcErrSql2012)."));
        return;
    }
    if (*done) {
        result.outcome = outcome::kDone;
        return;
    }
    const QList<ProblemRow> rows = run.problemRows(false);
    // The rows decide between name mismatch, interrupted and plain failures, so they must be read
    // before the outcome is set.
    result.outcome = outcomeOf(classifyFailures(rows));
    for (const ProblemRow& r : rows)
        result.failures.append({r.sch_name, r.obj_name, r.msg});
    // Reached only when the run left problems; a database that is done has no log file.
    const QString path = QDir(request.outputDir)
                             .filePath(databaseFileName(request.entry, QDateTime::currentDateTimeUtc(),
                                                        QStringLiteral(".log")));
    QString error;
    // A log that cannot be written adds a message but leaves the outcome alone, since the
    // database's state does not depend on it.
    if (writeLogFile(path, log, &error))
        result.logFile = path;
    else
        result.messages.append(QStringLiteral("Não foi possível gravar o log %1: %2").arg(path, error));
}

// Gives the per-module code of the report, which is a different set from the database outcomes
// that outcomeOf returns.
const char* rehearsedCode(RehearsalOutcome outcome) {
    switch (outcome) {
    case RehearsalOutcome::Done:
        return rehearsedOutcome::kDone;
    case RehearsalOutcome::Failed:
        return rehearsedOutcome::kFailed;
    case RehearsalOutcome::NameMismatch:
        return rehearsedOutcome::kNameMismatch;
    case RehearsalOutcome::Untouched:
        break;
    }
    return rehearsedOutcome::kUntouched;
}

// The changes a run would make, one unified diff per re-created module whose
// text changes, each between "a/" and "b/" labels of its qualified name.
QString rehearsalDiff(const RehearsalResult& rows) {
    QString out;
    for (const RehearsedObject& o : rows) {
        // Modules that would fail or stay untouched add nothing, and neither does one re-created
        // with the same text, so the diff can be empty though modules are listed as changed.
        if (o.outcome != RehearsalOutcome::Done || o.rewrittenText == o.originalText)
            continue;
        const QString name = o.schema + QLatin1Char('.') + o.name;
        out += unifiedDiff(o.originalText, o.rewrittenText, QStringLiteral("a/") + name,
                           QStringLiteral("b/") + name);
    }
    return out;
}

// Rehearses the batch, turns the rows into both the per-module list and the failures a run would
// report, then writes the diff. No backup is taken in this mode.
void rehearse(const JobRequest& request, const QString& batch, DatabaseResult& result) {
    RehearsalRun run;
    // A replaced batch is turned into its rehearsal form first; the batch as given is the one that
    // a run sends.
    if (!batch.isEmpty())
        run.setBatch(rehearsalVariant(batch));
    const std::optional<RehearsalResult> rows = run.run();
    if (!rows) {
        result.outcome = outcome::kInterrupted;
        return;
    }
    // The database's outcome is the one the run would have: judged from the
    // failure rows it would write, as after a run.
    QList<ProblemRow> failures;
    for (const RehearsedObject& o : *rows) {
        // A row with neither schema nor name belongs to no module. Its message counts as a failure
        // of the database, but it gets no entry in the rehearsal list.
        if (o.schema.isEmpty() && o.name.isEmpty()) {
            failures.append({QString(), QString(), QString(), o.message});
            result.failures.append({QString(), QString(), o.message});
            continue;
        }
        result.rehearsal.append(
            {o.schema, o.name, o.type, QString::fromLatin1(rehearsedCode(o.outcome)), o.message});
        // Such a module appears twice in the result: in the rehearsal list with its code, and here
        // among the failures. The local failures list feeds the classification, while
        // result.failures feeds the report.
        if (o.outcome == RehearsalOutcome::Failed || o.outcome == RehearsalOutcome::NameMismatch) {
            // As the failure table would hold it.
            const QString message = o.outcome == RehearsalOutcome::Failed
                                        ? (o.name + QStringLiteral(" -- ") + o.message).left(1000)
                                        : o.message;
            failures.append({o.schema, o.name, QString(), message});
            result.failures.append({o.schema, o.name, message});
        }
    }
    // The empty case is settled here, so classifyFailures is asked only when there is at least one
    // row.
    result.outcome = failures.isEmpty() ? outcome::kDone : outcomeOf(classifyFailures(failures));

    const QString path = QDir(request.outputDir)
                             .filePath(databaseFileName(request.entry, QDateTime::currentDateTimeUtc(),
                                                        QStringLiteral(".diff")));
    // Written whole or not at all, as the reports are.
    QSaveFile file(path);
    const QByteArray bytes = rehearsalDiff(*rows).toUtf8();
    // The file takes its final name only at commit, so a short write leaves none behind. An empty
    // diff passes as well, 0 bytes written of 0, and its empty file is named in the report.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        result.diffFile = path;
    else
        result.messages.append(
            QStringLiteral("Não foi possível gravar o diff %1: %2").arg(path, file.errorString()));
}

} // namespace

// These words are used in the worker's request and as the report's command, so changing one
// changes both formats.
QString modeName(Mode mode) {
    switch (mode) {
    case Mode::Check:
        return QStringLiteral("check");
    case Mode::Rehearse:
        return QStringLiteral("rehearse");
    case Mode::Run:
        break;
    }
    return QStringLiteral("run");
}

// The keys must match those read by fromJson. The object carries the password, and so do the bytes
// made from it.
QJsonObject JobRequest::toJson() const {
    return QJsonObject{
        {QStringLiteral("modo"), modeName(mode)},  {QStringLiteral("servidor"), entry.server},
        {QStringLiteral("banco"), entry.database}, {QStringLiteral("windows"), entry.windowsAuthentication},
        {QStringLiteral("usuario"), entry.user},   {QStringLiteral("senha"), password},
        {QStringLiteral("saida"), outputDir}};
}

JobRequest JobRequest::fromJson(const QJsonObject& o) {
    JobRequest r;
    const QString mode = o.value(QStringLiteral("modo")).toString();
    // A mode added to the enum needs a branch here as well as in modeName, or the worker would
    // take it for Run.
    r.mode = mode == modeName(Mode::Check)      ? Mode::Check
             : mode == modeName(Mode::Rehearse) ? Mode::Rehearse
                                                : Mode::Run;
    r.entry.server = o.value(QStringLiteral("servidor")).toString();
    r.entry.database = o.value(QStringLiteral("banco")).toString();
    r.entry.windowsAuthentication = o.value(QStringLiteral("windows")).toBool();
    r.entry.user = o.value(QStringLiteral("usuario")).toString();
    r.password = o.value(QStringLiteral("senha")).toString();
    r.outputDir = o.value(QStringLiteral("saida")).toString();
    return r;
}

QString databaseFileName(const InventoryEntry& entry, const QDateTime& when, const QString& extension) {
    return runFileName(entry.server, entry.database, when, extension);
}

// Does the whole job in the calling process and always returns a result, whatever became of the
// database. An empty batch means the built-in one.
DatabaseResult runDatabaseJob(const JobRequest& request, const QString& batch) {
    DatabaseResult result;
    // Filled in before anything can fail, so even an unreachable database can be matched to its
    // inventory entry.
    result.server = request.entry.server;
    result.database = request.entry.database;
    result.startedAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    QElapsedTimer clock;
    clock.start();

    WorkerContext context;
    AppContext* previous = Ajustor();
    // The context is published before the connection manager is used. The block below ends before
    // the previous context is restored, so the session and the message capture are destroyed while
    // this one is still current; the session goes first, being declared last.
    setAjustor(&context);
    {
        MessageCapture capture(result.messages);
        cdata* data = context.Data();
        data->SQLTrustedConnection = request.entry.windowsAuthentication;
        data->SQLServer = request.entry.server;
        data->SQLUserName = request.entry.user;
        // The request is const, so the password is handed over through a local copy; runWorker
        // wipes the request's own after the job.
        QString password = request.password;
        data->SetSQLPassword(password);
        wipe(password);
        data->SQLDatabase = request.entry.database;
        DataSession session;
        if (!data->OpenConnection()) {
            result.outcome = outcome::kUnreachable;
        } else {
            // A refused database skips the mode's work and the residual scan alike, and goes
            // straight to closing the connection.
            if (versionAccepted(session, result)) {
                if (request.mode == Mode::Check)
                    listCandidates(session, result);
                else if (request.mode == Mode::Rehearse)
                    rehearse(request, batch, result);
                else
                    compatibilize(session, request, batch, result);
                // What a rehearsal reads is the texts as they still are.
                if (!capture.lost && request.mode != Mode::Rehearse &&
                    result.outcome != outcome::kInterrupted && result.outcome != outcome::kNoBackup)
                    listResiduals(session, result);
            }
            // Tested after all the work, so a loss at any step replaces the outcome that step
            // recorded, even done. Lists filled before the loss stay in the result.
            if (capture.lost)
                result.outcome = outcome::kUnreachable;
            data->CloseConnection();
        }
    }
    setAjustor(previous);
    // Covers connecting and closing as well as the work between them.
    result.elapsedMs = clock.elapsed();
    return result;
}

} // namespace ajustor::cli
