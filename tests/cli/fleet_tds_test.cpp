// ajustor-cli against several scripted servers at once, one per database:
// one done, one down, one refusing the version, one with failures. What each
// server received, the report, the logs, the exit codes, shares and resume.
#include "cli/inventory.h"
#include "cli/runreport.h"
#include "compat/backupscript.h"
#include "compat/compatbatch.h"
#include "compat/compatibilizationrun.h"
#include "compat/erpversioncheck.h"
#include "compat/logexport.h"
#include "compat/residualscan.h"
#include "tests/support/backup_replies.h"
#include "tests/support/qt_printers.h"
#include "tests/tds/tds_test_server.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

using namespace ajustor;
using namespace ajustor::tds;

namespace {

// The inventory names this variable in its senha_env column, and the password itself travels only
// in the environment of the child process.
const char* kPasswordVariable = "AJUSTOR_TESTE_SENHA_FROTA";

// Gives the rows the columns of the failure query's result: schema, object, statement text and
// message.
ResultSet failureRows(const QList<Row>& rows) {
    return ResultSet{{{"sch_name", "sysname"},
                      {"obj_name", "sysname"},
                      {"stmt", "varchar(max)"},
                      {"msg", "varchar(1000)"}},
                     rows};
}

// One server for one database, so what was received and how often someone logged in can be told
// apart by database.
struct Store {
    QString database;
    std::unique_ptr<TdsTestServer> server = std::make_unique<TdsTestServer>();
    quint16 port = 0;
    // SQL Server's "host,port" form. The comma is why the inventory has to quote this field.
    QString address() const { return QStringLiteral("127.0.0.1,%1").arg(port); }
    // Compares whole statements, so this is true only when the batch arrived with exactly the
    // expected text.
    bool batchSent() const { return server->statements().contains(compatibilizationBatch()); }
    // The measure of whether a database was reached at all, even if nothing was changed in it.
    int logins() const { return static_cast<int>(server->requests(Request::Kind::Login).size()); }
};

// Runs the real command-line program as a child process against four scripted servers. SetUp gives
// each store a different fate, a test picks stores by name into an inventory, and cli() runs the
// program on it and reads back exit code, output and report.
class Fleet : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        for (const char* name : {"LOJA_OK", "LOJA_FORA", "ERP_ANTIGO", "LOJA_FALHAS"}) {
            auto s = std::make_unique<Store>();
            s->database = name;
            ASSERT_TRUE(s->server->start());
            // Copied because the address is still needed for the store whose server is stopped
            // below.
            s->port = s->server->port();
            // All servers share one login, so a single password variable serves any mix of stores.
            s->server->setCredentials("ajustor", "s3nha");
            s->server->setDatabases({name});
            stores.push_back(std::move(s));
        }
        // Nothing listens at the port of the store that is down.
        store("LOJA_FORA").server->stop();
        Store& old = store("ERP_ANTIGO");
        old.server->on(validationsql::kVersionTable,
                       Reply{ResultSet{{{"name", "sysname"}}, {{"VTPROCESSOSP"}}}});
        // The trailing blank in "01.15 " is deliberate: the report is expected to show "01.15".
        old.server->on(validationsql::kVersion, Reply{ResultSet{{{"ID", "int"},
                                                                 {"DATA", "datetime"},
                                                                 {"SP", "varchar(20)"},
                                                                 {"STATUS", "int"},
                                                                 {"VERSAO", "int"}},
                                                                {{1, Value(), "01.15 ", 1, 1500}}}});
        Store& failing = store("LOJA_FALHAS");
        failing.server->on(compatsql::kFailureTableExists,
                           Reply{ResultSet{{{"object_id", "int"}}, {{4711}}}});
        // Two different problems in one database: a plain failure with a syntax message, and an
        // object called prc_nome whose text creates prc_velho. Together they show which of the two
        // decides the outcome.
        failing.server->on(
            compatsql::kFailureRows,
            Reply{failureRows({{"dbo", "prc_baixa", "create procedure dbo.prc_baixa as raiserror 1 'x'",
                                "prc_baixa -- Sintaxe incorreta próxima a '1'."},
                               {"dbo", "prc_nome", "create procedure dbo.prc_velho as select 1",
                                QString::fromUtf8(kNameMismatchMessage)}})});
    }

    // Throws on an unknown name, so a misspelling ends the test there instead of yielding a
    // reference to nothing.
    Store& store(const QString& database) {
        for (auto& s : stores)
            if (s->database == database)
                return *s;
        throw std::runtime_error("no such store");
    }

    QString inventory(const QStringList& databases, const QString& name = "lojas.csv") {
        QString text = "servidor,banco,usuario,senha_env\n";
        for (const QString& d : databases)
            text += "\"" + store(d).address() + "\"," + d + ",ajustor," + kPasswordVariable + "\n";
        const QString path = dir.filePath(name);
        // Closed when the function returns, which flushes the text before the child process reads
        // it.
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
        return path;
    }

    struct Outcome {
        // Stays -1 when the program had to be killed, so no comparison with an expected exit code
        // passes by accident.
        int code = -1;
        QString out, err;
        QJsonObject report;
        // The report's entries keyed by database name, which is unique within this fleet.
        QMap<QString, QJsonObject> byDatabase;
    };

    // Runs the program to its end. Without a reportPath the report and byDatabase stay empty, so a
    // test that looks into them has to pass the path that matches its --saida folder.
    Outcome cli(const QStringList& arguments, const QString& reportPath = {},
                const QString& password = "s3nha") {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kPasswordVariable, password);
        // Removed so that a value set where the tests run cannot reach the child.
        env.remove("AJUSTOR_CLI_BATCH_FILE");
        p.setProcessEnvironment(env);
        // Whatever the program writes to a relative path lands in the temporary folder and goes
        // away with it.
        p.setWorkingDirectory(dir.path());
        p.start(AJUSTOR_CLI_PROGRAM, arguments);
        Outcome o;
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
            // ADD_FAILURE and not an ASSERT, because a fatal assertion returns nothing and cannot
            // be used in a function that returns an Outcome.
            ADD_FAILURE() << "ajustor-cli did not end";
            return o;
        }
        o.code = p.exitCode();
        o.out = QString::fromUtf8(p.readAllStandardOutput());
        o.err = QString::fromUtf8(p.readAllStandardError());
        if (!reportPath.isEmpty()) {
            QFile f(reportPath);
            // A report that cannot be opened is no failure here, since some runs write none; the
            // checks of the calling test then meet an empty object.
            if (f.open(QIODevice::ReadOnly))
                o.report = QJsonDocument::fromJson(f.readAll()).object();
            for (const QJsonValue& v : o.report.value("bancos").toArray())
                o.byDatabase.insert(v.toObject().value("banco").toString(), v.toObject());
        }
        return o;
    }

    QTemporaryDir dir;
    std::vector<std::unique_ptr<Store>> stores;
};

TEST_F(Fleet, RunGivesEachDatabaseItsOutcomeAndTheWorstExitCode) {
    const QString report = dir.filePath("saida/relatorio.json");
    const auto o = cli({"run", inventory({"LOJA_OK", "LOJA_FORA", "ERP_ANTIGO", "LOJA_FALHAS"}), "--jobs",
                        "4", "--saida", dir.filePath("saida")},
                       report);
    // One unreachable database decides the exit code, although others were refused or had
    // failures. The report repeats the number as codigo_saida.
    EXPECT_EQ(o.code, cli::exitcode::kUnreachable) << o.err.toStdString();
    EXPECT_TRUE(o.err.isEmpty()) << "quiet when not on a terminal: " << o.err.toStdString();
    ASSERT_EQ(o.byDatabase.size(), 4) << o.err.toStdString();
    EXPECT_EQ(o.report.value("comando").toString(), "run");
    EXPECT_EQ(o.report.value("codigo_saida").toInt(), 3);
    // The end time is there because the run finished; a report left by a killed run has no such
    // field.
    EXPECT_FALSE(o.report.value("fim").toString().isEmpty());

    // The outcome is const, so looking up a name that is not in the map gives an empty object and
    // the comparison fails without adding an entry.
    EXPECT_EQ(o.byDatabase["LOJA_OK"].value("resultado").toString(), "concluido");
    EXPECT_TRUE(store("LOJA_OK").batchSent());
    EXPECT_EQ(o.byDatabase["LOJA_FORA"].value("resultado").toString(), "sem_conexao");
    EXPECT_TRUE(o.byDatabase["LOJA_FORA"]
                    .value("mensagens")
                    .toArray()
                    .first()
                    .toString()
                    .startsWith("Sem conexão com a base de dados."));
    EXPECT_EQ(o.byDatabase["ERP_ANTIGO"].value("resultado").toString(), "recusado_versao");
    EXPECT_EQ(o.byDatabase["ERP_ANTIGO"].value("versao_erp").toString(), "01.15");
    EXPECT_FALSE(store("ERP_ANTIGO").batchSent()) << "a refused database is not changed";

    const QJsonObject failing = o.byDatabase["LOJA_FALHAS"];
    // This database has one plain failure and one mismatch but gets a single outcome.
    EXPECT_EQ(failing.value("resultado").toString(), "nome_divergente") << "a mismatch outranks failures";
    const QJsonArray failures = failing.value("falhas").toArray();
    ASSERT_EQ(failures.size(), 2);
    EXPECT_EQ(failures[0].toObject().value("objeto").toString(), "prc_baixa");
    EXPECT_EQ(failures[0].toObject().value("mensagem").toString(),
              "prc_baixa -- Sintaxe incorreta próxima a '1'.");
    // The log is the window's export: the same blocks in Windows-1252.
    QFile log(failing.value("log").toString());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << log.fileName().toStdString();
    QString expected;
    appendProblemBlock(expected, {"dbo", "prc_baixa", "create procedure dbo.prc_baixa as raiserror 1 'x'",
                                  "prc_baixa -- Sintaxe incorreta próxima a '1'."});
    appendProblemBlock(expected, {"dbo", "prc_nome", "create procedure dbo.prc_velho as select 1",
                                  QString::fromUtf8(kNameMismatchMessage)});
    // Compares bytes, so the order of the blocks and the encoding of the accented letters both
    // count.
    EXPECT_EQ(log.readAll(), toWindows1252(expected));
    EXPECT_TRUE(log.fileName().contains("LOJA_FALHAS"));

    // Each database had its own connection: one login per server that was up.
    for (const char* d : {"LOJA_OK", "ERP_ANTIGO", "LOJA_FALHAS"}) {
        // LOJA_FORA is left out because its server was stopped and could receive nothing.
        EXPECT_EQ(store(d).logins(), 1) << d;
        EXPECT_EQ(store(d).server->requests(Request::Kind::Login).first().login.database, d);
    }

    QFile csv(dir.filePath("saida/relatorio.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(csv.readAll()).split("\r\n", Qt::SkipEmptyParts);
    // The header and four databases. The rows follow the order of the inventory, not the order in
    // which the four parallel jobs ended: LOJA_OK is listed first and LOJA_FALHAS last. The number
    // after the outcome agrees with the failures played back, 0 and 2.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[1].contains(";LOJA_OK;concluido;0;"));
    EXPECT_TRUE(lines[4].contains(";LOJA_FALHAS;nome_divergente;2;"));
}

// Each run writes to a folder of its own, so no run finds the files of the one before.
TEST_F(Fleet, ExitCodesOfFleetsWithoutAnUnreachableDatabase) {
    const auto done = cli({"run", inventory({"LOJA_OK"}), "--saida", dir.filePath("a")});
    EXPECT_EQ(done.code, cli::exitcode::kAllDone) << done.err.toStdString();
    const auto refused = cli({"run", inventory({"LOJA_OK", "ERP_ANTIGO"}), "--saida", dir.filePath("b")});
    // A database refused for its version counts as failed here, even though nothing was attempted
    // in it.
    EXPECT_EQ(refused.code, cli::exitcode::kSomeFailed) << refused.err.toStdString();
    // The last argument replaces the value of the password variable. A refused login ends as
    // sem_conexao with the same exit code as a server that is down.
    const auto wrongPassword = cli({"run", inventory({"LOJA_OK"}), "--saida", dir.filePath("c")},
                                   dir.filePath("c/relatorio.json"), "errada");
    EXPECT_EQ(wrongPassword.code, cli::exitcode::kUnreachable);
    EXPECT_EQ(wrongPassword.byDatabase["LOJA_OK"].value("resultado").toString(), "sem_conexao");
    EXPECT_FALSE(QJsonDocument(wrongPassword.report).toJson().contains("errada"))
        << "no password in the report";
}

TEST_F(Fleet, CheckChangesNothingAndListsWhatARunWouldSelect) {
    // The type comes from a char(2) column, padded as "P ", and is expected as "P" in the report.
    // The second row adds the table that the trigger belongs to.
    store("LOJA_OK").server->on(compatsql::kCandidates,
                                Reply{ResultSet{{{"sch_name", "sysname"},
                                                 {"obj_name", "sysname"},
                                                 {"obj_type", "char(2)"},
                                                 {"parent_name", "sysname"}},
                                                {{"dbo", "prc_a", "P "}, {"dbo", "tr_b", "TR", "pedido"}}}});
    store("LOJA_OK").server->on(kResidualModulesQuery, Reply{ResultSet{{{"sch_name", "sysname"},
                                                                        {"obj_name", "sysname"},
                                                                        {"obj_type", "varchar(2)"},
                                                                        {"definition", "nvarchar(max)"}},
                                                                       {{"dbo", "prc_a", "P",
                                                                         "create procedure prc_a as\r\n"
                                                                         "-- raiserror 1 'comentário'\r\n"
                                                                         "raiserror 30001 @texto"}}}});
    const QString report = dir.filePath("v/relatorio.json");
    const auto o = cli({"check", inventory({"LOJA_OK", "ERP_ANTIGO"}), "--saida", dir.filePath("v")}, report);
    const QJsonArray residual = o.byDatabase["LOJA_OK"].value("pendencias").toArray();
    ASSERT_EQ(residual.size(), 1);
    EXPECT_EQ(residual[0].toObject().value("objeto").toString(), "prc_a");
    EXPECT_EQ(residual[0].toObject().value("linha").toInt(), 3);
    EXPECT_EQ(residual[0].toObject().value("trecho").toString(), "raiserror 30001 @texto");
    EXPECT_TRUE(residual[0].toObject().value("orientacao").toString().startsWith("Reescreva"));
    EXPECT_FALSE(o.byDatabase["ERP_ANTIGO"].contains("pendencias")) << "a refused database is not read";
    // LOJA_OK alone would not cause this code; the refused ERP_ANTIGO does.
    EXPECT_EQ(o.code, cli::exitcode::kSomeFailed) << o.err.toStdString();
    EXPECT_EQ(o.report.value("comando").toString(), "check");
    const QJsonArray selected = o.byDatabase["LOJA_OK"].value("objetos_selecionados").toArray();
    ASSERT_EQ(selected.size(), 2);
    EXPECT_EQ(selected[0].toObject().value("tipo").toString(), "P");
    EXPECT_EQ(selected[1].toObject().value("tabela").toString(), "pedido");
    EXPECT_EQ(o.byDatabase["ERP_ANTIGO"].value("resultado").toString(), "recusado_versao");
    // Goes through all four stores, including the two outside the inventory. The name is searched
    // in any letter case and anywhere in a statement, so a statement that merely mentions it fails
    // the test.
    for (auto& s : stores) {
        EXPECT_FALSE(s->batchSent()) << s->database.toStdString();
        for (const QString& st : s->server->statements())
            EXPECT_FALSE(st.contains("CompProcErrSql2012", Qt::CaseInsensitive)) << st.toStdString();
    }
}

TEST_F(Fleet, SharesOfTheProgramCoverTheFleetOnce) {
    const QString list = inventory({"LOJA_OK", "ERP_ANTIGO", "LOJA_FALHAS"});
    // A list and not a set: a database handled by both shares would appear twice and break the
    // comparison below.
    QStringList seen;
    for (int k = 1; k <= 2; ++k) {
        const QString report = dir.filePath(QStringLiteral("p%1/relatorio.json").arg(k));
        const auto o = cli({"check", list, "--shard", QStringLiteral("%1/2").arg(k), "--saida",
                            dir.filePath(QStringLiteral("p%1").arg(k))},
                           report);
        EXPECT_EQ(o.report.value("shard").toString(), QStringLiteral("%1/2").arg(k));
        seen += o.byDatabase.keys();
    }
    // Sorted because the test fixes the union of the two shares, not which share gets which
    // database.
    seen.sort();
    EXPECT_EQ(seen, (QStringList{"ERP_ANTIGO", "LOJA_FALHAS", "LOJA_OK"}));
    int logins = 0;
    for (auto& s : stores)
        logins += s->logins();
    EXPECT_EQ(logins, 3) << "each database was reached by one share only";
}

TEST_F(Fleet, ResumeSkipsWhatIsDoneAndRunsTheRest) {
    const QString list = inventory({"LOJA_OK", "LOJA_FALHAS"});
    const QString first = dir.filePath("r1/relatorio.json");
    const auto o1 = cli({"run", list, "--saida", dir.filePath("r1")}, first);
    ASSERT_EQ(o1.byDatabase["LOJA_OK"].value("resultado").toString(), "concluido");
    // Forgets the requests of the first run, so the login counts below belong to the second. The
    // scripted replies stay, which is why LOJA_FALHAS fails again and the exit code is
    // kSomeFailed.
    for (auto& s : stores)
        s->server->clearRequests();

    const QString second = dir.filePath("r2/relatorio.json");
    const auto o2 = cli({"run", list, "--resume", first, "--saida", dir.filePath("r2")}, second);
    EXPECT_EQ(o2.code, cli::exitcode::kSomeFailed);
    EXPECT_EQ(store("LOJA_OK").logins(), 0) << "done before: not reached again";
    EXPECT_EQ(store("LOJA_FALHAS").logins(), 1);
    // The skipped database is carried into the new report with its earlier outcome and a mark, so
    // the second report still covers the whole fleet.
    EXPECT_TRUE(o2.byDatabase["LOJA_OK"].value("retomado").toBool());
    EXPECT_EQ(o2.byDatabase["LOJA_OK"].value("resultado").toString(), "concluido");
    EXPECT_FALSE(o2.byDatabase["LOJA_FALHAS"].value("retomado").toBool());

    // A resume file that does not exist is a usage error. Going on as if nothing had been done
    // would run the finished databases again.
    const auto bad = cli({"run", list, "--resume", dir.filePath("nada.json")});
    EXPECT_EQ(bad.code, cli::exitcode::kUsage);
    EXPECT_TRUE(bad.err.contains("nada.json"));
}

TEST_F(Fleet, BackupOfWhatTheRunMayTouchComesBeforeTheBatch) {
    TdsTestServer& s = *store("LOJA_OK").server;
    // Two modules to copy: procedure 11, and trigger 12 on dbo.pedido, whose name contains a
    // closing bracket to exercise the quoting.
    s.on(
        backupsql::kModules,
        Reply{ResultSet{
            test::backupModuleColumns(),
            {{11, "dbo", "prc_baixa", "P ", Value(), Value(), Value(), false,
              "create procedure dbo.prc_baixa as\r\nraiserror 30002 'Não há'"},
             {12, "dbo", "tr_pe]dido", "TR", "pedido", "dbo", "U ", true,
              "create trigger dbo.[tr_pe]]dido] on dbo.pedido for insert as\r\nraiserror @errno @errmsg"}}}});
    // G and D have to come out as GRANT and DENY. Object 99 is not among the modules above, so its
    // permission must not reach the script.
    s.on(backupsql::kPermissions, Reply{ResultSet{{{"object_id", "int"},
                                                   {"state", "char(1)"},
                                                   {"permission_name", "nvarchar(128)"},
                                                   {"grantee", "sysname"}},
                                                  {{11, "G", "EXECUTE", "caixa"},
                                                   {11, "D", "EXECUTE", "visitante"},
                                                   {99, "G", "EXECUTE", "outro"}}}});
    // The apostrophe in "Baixa d'água" has to be doubled inside the script's string literal.
    s.on(backupsql::kProperties,
         Reply{ResultSet{{{"object_id", "int"},
                          {"class", "tinyint"},
                          {"name", "sysname"},
                          {"value", "nvarchar(4000)"},
                          {"param_name", "sysname"}},
                         {{11, 1, "Descricao", "Baixa d'água"}, {12, 1, "Autor", "loja"}}}});
    s.on(backupsql::kTriggerOrder,
         Reply{ResultSet{
             {{"object_id", "int"}, {"type_desc", "nvarchar(60)"}, {"is_first", "bit"}, {"is_last", "bit"}},
             {{12, "INSERT", true, false}}}});
    const QString report = dir.filePath("c/relatorio.json");
    const auto o = cli({"run", inventory({"LOJA_OK"}), "--saida", dir.filePath("c")}, report);
    ASSERT_EQ(o.code, 0) << o.err.toStdString();
    const QStringList sent = s.statements();
    // indexOf gives -1 when the batch was never sent, which the next check rules out before
    // positions are compared.
    const qsizetype batchAt = sent.indexOf(compatibilizationBatch());
    ASSERT_GE(batchAt, 0);
    // The reads have to precede the batch, because it may change the very definitions that are
    // being copied.
    for (const char* q :
         {backupsql::kModules, backupsql::kPermissions, backupsql::kProperties, backupsql::kTriggerOrder})
        EXPECT_LT(sent.indexOf(QString::fromUtf8(q)), batchAt) << q;

    QFile backup(o.byDatabase["LOJA_OK"].value("copia_seguranca").toString());
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly)) << backup.fileName().toStdString();
    EXPECT_TRUE(backup.fileName().endsWith(".sql"));
    EXPECT_TRUE(backup.fileName().contains("LOJA_OK"));
    const QByteArray bytes = backup.readAll();
    // The UTF-8 byte order mark takes three bytes. Were it absent, mid(3) below would cut off the
    // start of the script.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QString script = QString::fromUtf8(bytes.mid(3));
    // The order matters for a restore: dropping a procedure also removes its permissions and
    // extended properties, so they follow the create. GO sets the create apart because it must be
    // the first statement of its batch.
    const QString expectedProcedure =
        "-- PROCEDURE [dbo].[prc_baixa]\r\n"
        "IF OBJECT_ID(N'[dbo].[prc_baixa]') IS NOT NULL DROP PROCEDURE [dbo].[prc_baixa];\r\nGO\r\n"
        "create procedure dbo.prc_baixa as\r\nraiserror 30002 'Não há'\r\nGO\r\n"
        "GRANT EXECUTE ON OBJECT::[dbo].[prc_baixa] TO [caixa];\r\n"
        "DENY EXECUTE ON OBJECT::[dbo].[prc_baixa] TO [visitante];\r\n"
        "EXEC sys.sp_addextendedproperty @name = N'Descricao', @value = N'Baixa d''água', @level0type = "
        "N'SCHEMA', "
        "@level0name = N'dbo', @level1type = N'PROCEDURE', @level1name = N'prc_baixa';\r\nGO\r\n";
    EXPECT_TRUE(script.contains(expectedProcedure)) << script.toStdString();
    // The same name is quoted in two ways. As a bracketed identifier tr_pe]dido becomes
    // [tr_pe]]dido], while @level2name takes the plain name as a string. A trigger's property is
    // attached through its table, so the levels are schema, table, trigger. DISABLE TRIGGER comes
    // last, since a newly created trigger is enabled.
    const QString expectedTrigger =
        "-- TRIGGER [dbo].[tr_pe]]dido]\r\n"
        "IF OBJECT_ID(N'[dbo].[tr_pe]]dido]') IS NOT NULL DROP TRIGGER [dbo].[tr_pe]]dido];\r\nGO\r\n"
        "create trigger dbo.[tr_pe]]dido] on dbo.pedido for insert as\r\nraiserror @errno @errmsg\r\nGO\r\n"
        "EXEC sys.sp_addextendedproperty @name = N'Autor', @value = N'loja', @level0type = N'SCHEMA', "
        "@level0name = N'dbo', @level1type = N'TABLE', @level1name = N'pedido', @level2type = N'TRIGGER', "
        "@level2name = N'tr_pe]dido';\r\n"
        "EXEC sys.sp_settriggerorder @triggername = N'[dbo].[tr_pe]]dido]', @order = N'First', @stmttype = "
        "N'INSERT';\r\n"
        "DISABLE TRIGGER [dbo].[tr_pe]]dido] ON [dbo].[pedido];\r\nGO\r\n";
    EXPECT_TRUE(script.contains(expectedTrigger)) << script.toStdString();
    EXPECT_FALSE(script.contains("outro")) << "permissions of objects the run does not touch stay out";
}

// Two ways to end without a copy, one for each store: the server refuses the read, and the file
// cannot be created. Both must stop before the batch.
TEST_F(Fleet, NoBackupNoChange) {
    // The backup's objects cannot be read.
    Error denied;
    denied.number = 229;
    denied.message = "The SELECT permission was denied on sys.sql_modules";
    store("LOJA_OK").server->on(backupsql::kModules, Reply{denied});
    // A folder where the backup file goes: it cannot be written.
    const QString out = dir.filePath("d");
    QDir().mkpath(out);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The file name holds the UTC second at which the run makes it, which cannot be known
    // beforehand. Folders therefore occupy the names of 60 seconds, from now to now plus 59, and
    // the run has to reach its copy within that minute. The pattern must match the program's own,
    // with the comma of the address turned into an underscore.
    for (int s = 0; s < 60; ++s) {
        const QString name = QStringLiteral("127.0.0.1_%1_LOJA_FALHAS_%2.sql")
                                 .arg(store("LOJA_FALHAS").port)
                                 .arg(now.addSecs(s).toString("yyyyMMdd-HHmmss"));
        QDir(out).mkpath(name);
    }
    const auto o =
        cli({"run", inventory({"LOJA_OK", "LOJA_FALHAS"}), "--saida", out}, out + "/relatorio.json");
    EXPECT_EQ(o.code, cli::exitcode::kSomeFailed) << o.err.toStdString();
    for (const char* d : {"LOJA_OK", "LOJA_FALHAS"}) {
        EXPECT_EQ(o.byDatabase[d].value("resultado").toString(), "sem_copia") << d;
        EXPECT_FALSE(store(d).batchSent()) << d;
        // The last message tells the user that nothing was changed, while the first one, checked
        // below, carries the server's reason.
        EXPECT_TRUE(
            o.byDatabase[d].value("mensagens").toArray().last().toString().endsWith("nada foi alterado."))
            << d;
    }
    EXPECT_TRUE(o.byDatabase["LOJA_OK"]
                    .value("mensagens")
                    .toArray()
                    .first()
                    .toString()
                    .contains("The SELECT permission was denied on sys.sql_modules"))
        << QJsonDocument(o.byDatabase["LOJA_OK"]).toJson().toStdString();
}

TEST_F(Fleet, KilledInTheMiddleLeavesWholeFilesOnly) {
    // The first database is done; the second is under way when the run is killed.
    Reply slow{RowCount{1}};
    // Holds the batch open for five seconds, which leaves time to kill the program while it waits
    // for the answer.
    slow.delayMs = 5000;
    store("LOJA_FALHAS").server->on(compatibilizationBatch(), slow);
    const QString out = dir.filePath("k");
    // Started by hand because cli() waits for the end, and this run has to be interrupted.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kPasswordVariable, "s3nha");
    p.setProcessEnvironment(env);
    // A single job takes the databases one after the other, so LOJA_OK has ended by the time
    // LOJA_FALHAS receives its batch.
    p.start(AJUSTOR_CLI_PROGRAM,
            {"run", inventory({"LOJA_OK", "LOJA_FALHAS"}), "--jobs", "1", "--saida", out});
    ASSERT_TRUE(p.waitForStarted());
    QElapsedTimer waited;
    waited.start();
    // Looks every 20 ms, for at most 20 seconds, until the batch has arrived. If it never does,
    // the next check stops the test, as a kill at another moment would prove nothing.
    while (!store("LOJA_FALHAS").batchSent() && waited.elapsed() < 20000)
        QThread::msleep(20);
    ASSERT_TRUE(store("LOJA_FALHAS").batchSent());
    // The program gets no chance to tidy up after this, so its files have to be whole at every
    // moment and not just at a normal end.
    p.kill();
    p.waitForFinished();

    QFile report(out + "/relatorio.json");
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QJsonDocument doc = QJsonDocument::fromJson(report.readAll());
    ASSERT_TRUE(doc.isObject()) << "the report is whole";
    const QJsonArray done = doc.object().value("bancos").toArray();
    ASSERT_EQ(done.size(), 1) << "what had ended";
    EXPECT_EQ(done[0].toObject().value("banco").toString(), "LOJA_OK");
    // Without an end time the report can be told from that of a finished run.
    EXPECT_FALSE(doc.object().contains("fim"));
    for (const QFileInfo& f : QDir(out).entryInfoList(QDir::Files)) {
        // A half-written file under a temporary name would not match any of these and so fails the
        // test. The copies are allowed because they are written before the batch.
        const bool known = f.fileName() == "relatorio.json" || f.fileName() == "relatorio.csv" ||
                           f.fileName().endsWith(".sql");
        EXPECT_TRUE(known) << "left behind: " << f.fileName().toStdString();
        if (f.fileName().endsWith(".sql")) {
            QFile backup(f.filePath());
            ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
            EXPECT_TRUE(backup.readAll().startsWith("\xEF\xBB\xBF-- Cópia de segurança"));
        }
    }
    // The second run, resumed, finishes the fleet.
    store("LOJA_FALHAS").server->clearRules();
    const auto resumed = cli({"run", inventory({"LOJA_OK", "LOJA_FALHAS"}), "--resume",
                              out + "/relatorio.json", "--saida", dir.filePath("k2")},
                             dir.filePath("k2/relatorio.json"));
    EXPECT_EQ(resumed.code, 0) << resumed.err.toStdString();
    EXPECT_TRUE(resumed.byDatabase["LOJA_OK"].value("retomado").toBool());
    EXPECT_EQ(resumed.byDatabase["LOJA_FALHAS"].value("resultado").toString(), "concluido");
}

TEST_F(Fleet, UsageAndPasswordErrorsStopBeforeAnyDatabase) {
    const QString list = inventory({"LOJA_OK"});
    const QString loose = dir.filePath("senha");
    QFile f(loose);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The line break at the end is not part of the password: the last run of this test logs in
    // with this file.
    f.write("s3nha\n");
    f.close();
    // Group and others may read the file, and that alone gets it refused; the same content is
    // accepted further down once these rights are gone.
    ASSERT_TRUE(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    QFile plain(dir.filePath("sem-senha.csv"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    // Separated by semicolons, so the comma in the address needs no quotes. There is no senha_env
    // column, which leaves the password to come from somewhere else.
    plain.write(("servidor;banco;usuario\n" + store("LOJA_OK").address() + ";LOJA_OK;ajustor\n").toUtf8());
    plain.close();

    struct Case {
        QStringList arguments;
        const char* says;
    };
    // Covers a password file others can read, no password at all, a password on the command line,
    // an inventory that does not exist and an unknown command.
    const Case cases[] = {
        {{"run", plain.fileName(), "--senha-arquivo", loose}, "recusado"},
        {{"run", plain.fileName()}, "sem senha para ajustor"}, // no terminal to ask on
        {{"run", list, "--senha", "s3nha"}, "não pode ir na linha de comando"},
        {{"run", dir.filePath("ausente.csv")}, "ausente.csv"},
        {{"frota"}, "desconhecido"},
    };
    for (const Case& c : cases) {
        const auto o = cli(c.arguments);
        EXPECT_EQ(o.code, cli::exitcode::kUsage) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(o.err.contains(QString::fromUtf8(c.says))) << o.err.toStdString();
    }
    // Has to come before the successful run below, which logs in to this same server.
    EXPECT_EQ(store("LOJA_OK").logins(), 0);

    // Takes away the rights of group and others, the one thing that differs from the first case
    // above.
    ASSERT_TRUE(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    const auto ok = cli({"run", plain.fileName(), "--senha-arquivo", loose, "--saida", dir.filePath("ok")});
    EXPECT_EQ(ok.code, cli::exitcode::kAllDone) << ok.err.toStdString();

    const auto help = cli({"run", "--help"});
    // Help is a success and goes to standard output, unlike the usage errors, whose text is on
    // standard error.
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.contains("Exemplos:"));
}

} // namespace
