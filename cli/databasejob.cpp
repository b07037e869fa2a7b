#include "databasejob.h"

#include "compat/backupscript.h"
#include "compat/compatbatch.h"
#include "compat/compatibilizationrun.h"
#include "compat/erpversioncheck.h"
#include "compat/logexport.h"
#include "compat/residualreader.h"
#include "core/appcontext.h"
#include "core/cursor.h"
#include "core/msgbox.h"
#include "core/stringbuffer.h"
#include "data/cdata.h"
#include "data/sqlexec.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>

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
    explicit MessageCapture(QStringList& messages) : messages_(messages) {
        previousPresenter_ = setMsgBoxPresenter([this](const MsgBoxRequest& r) {
            // One line break convention in the report.
            messages_.append(QString(r.message)
                                 .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                 .replace(QLatin1Char('\r'), QLatin1Char('\n')));
            return (r.dialogType & 0xF) == 4 ? IDNO : IDOK;
        });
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

QString text(Cursor* c, int row, const char* column) {
    const Value v = c->valueAt(row, c->fieldIndex(QString::fromLatin1(column)));
    return v.isNull() ? QString() : trimBlanks(v.toText());
}

// Whether the database may be compatibilized; fills the outcome when not.
bool versionAccepted(DataSession& session, DatabaseResult& result) {
    const ErpVersionCheck check = checkErpVersion(session);
    result.erpVersion = check.version;
    switch (check.verdict) {
    case ErpVersionCheck::StoreDatabase:
    case ErpVersionCheck::Accepted:
        return true;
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
    result.outcome = outcome::kDone;
}

// What the modules still hold that SQL Server 2012 and later refuse. A
// failed read leaves the outcome as it is; its message is the run's.
void listResiduals(DataSession& session, DatabaseResult& result) {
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
        result.outcome = outcome::kNoBackup;
        result.messages.append(failure);
        return;
    }
    result.backupFile = *backup;

    CompatibilizationRun run(session);
    if (!batch.isEmpty())
        run.setBatch(batch);
    if (!run.sendBatch()) {
        result.outcome = outcome::kFailures;
        return;
    }
    LogText log;
    const std::optional<bool> done = run.readOutcome(log);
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
    result.outcome = outcomeOf(classifyFailures(rows));
    for (const ProblemRow& r : rows)
        result.failures.append({r.sch_name, r.obj_name, r.msg});
    const QString path = QDir(request.outputDir)
                             .filePath(databaseFileName(request.entry, QDateTime::currentDateTimeUtc(),
                                                        QStringLiteral(".log")));
    QString error;
    if (writeLogFile(path, log, &error))
        result.logFile = path;
    else
        result.messages.append(QStringLiteral("Não foi possível gravar o log %1: %2").arg(path, error));
}

} // namespace

QJsonObject JobRequest::toJson() const {
    return QJsonObject{
        {QStringLiteral("modo"), mode == Mode::Run ? QStringLiteral("run") : QStringLiteral("check")},
        {QStringLiteral("servidor"), entry.server},
        {QStringLiteral("banco"), entry.database},
        {QStringLiteral("windows"), entry.windowsAuthentication},
        {QStringLiteral("usuario"), entry.user},
        {QStringLiteral("senha"), password},
        {QStringLiteral("saida"), outputDir}};
}

JobRequest JobRequest::fromJson(const QJsonObject& o) {
    JobRequest r;
    r.mode = o.value(QStringLiteral("modo")).toString() == QLatin1String("check") ? Mode::Check : Mode::Run;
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

DatabaseResult runDatabaseJob(const JobRequest& request, const QString& batch) {
    DatabaseResult result;
    result.server = request.entry.server;
    result.database = request.entry.database;
    result.startedAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    QElapsedTimer clock;
    clock.start();

    WorkerContext context;
    AppContext* previous = Ajustor();
    setAjustor(&context);
    {
        MessageCapture capture(result.messages);
        cdata* data = context.Data();
        data->SQLTrustedConnection = request.entry.windowsAuthentication;
        data->SQLServer = request.entry.server;
        data->SQLUserName = request.entry.user;
        QString password = request.password;
        data->SetSQLPassword(password);
        wipe(password);
        data->SQLDatabase = request.entry.database;
        DataSession session;
        if (!data->OpenConnection()) {
            result.outcome = outcome::kUnreachable;
        } else {
            if (versionAccepted(session, result)) {
                if (request.mode == Mode::Check)
                    listCandidates(session, result);
                else
                    compatibilize(session, request, batch, result);
                if (!capture.lost && result.outcome != outcome::kInterrupted &&
                    result.outcome != outcome::kNoBackup)
                    listResiduals(session, result);
            }
            if (capture.lost)
                result.outcome = outcome::kUnreachable;
            data->CloseConnection();
        }
    }
    setAjustor(previous);
    result.elapsedMs = clock.elapsed();
    return result;
}

} // namespace ajustor::cli
