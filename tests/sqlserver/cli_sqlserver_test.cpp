// ajustor-cli on a real engine: a database it compatibilizes, then the same
// database with a renamed procedure beside one that does not exist; a
// rehearsal that changes nothing and says what the run then does.
#include "sqlserver_fixture.h"

#include "compat/textdiff.h"
#include "data/cdata.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

using namespace ajustor;
using ajustor::test::SqlServerSuite;

#ifdef AJUSTOR_CLI_PROGRAM
namespace {

// The code stays -1 when the program did not end in time. Looking up a database that has no entry
// in the report gives an empty object, so a check on its result fails as a plain mismatch.
struct CliRun {
    int code = -1;
    QString err;
    QMap<QString, QJsonObject> byDatabase;
};

} // namespace

class CliOnSqlServer : public SqlServerSuite {
protected:
    // Writes the inventory and the batch file, runs the program as a separate process and gathers
    // its exit code, error output and report. The name serves both the inventory file and the
    // output folder, so each call in a test needs its own name to keep reports apart.
    CliRun cli(const QStringList& databases, const QString& name, const QString& command = "run") {
        const QString server = qEnvironmentVariable("AJUSTOR_SQLSERVER_SERVER");
        // The last column holds the name of an environment variable and not the password itself.
        // The child process can look it up because it is given a copy of this process's
        // environment.
        QString text = "servidor;banco;usuario;senha_env\n";
        for (const QString& d : databases)
            text += server + ";" + d + ";" + qEnvironmentVariable("AJUSTOR_SQLSERVER_USER") +
                    ";AJUSTOR_SQLSERVER_PASSWORD\n";
        QFile inventory(dir.filePath(name + ".csv"));
        EXPECT_TRUE(inventory.open(QIODevice::WriteOnly));
        inventory.write(text.toUtf8());
        // Closed before the program starts, so that buffered text is on disk when the child reads
        // it.
        inventory.close();
        QFile batchFile(dir.filePath("batch.sql"));
        EXPECT_TRUE(batchFile.open(QIODevice::WriteOnly));
        batchFile.write(batch().toUtf8());
        batchFile.close();

        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("AJUSTOR_CLI_BATCH_FILE", batchFile.fileName());
        p.setProcessEnvironment(env);
        p.start(AJUSTOR_CLI_PROGRAM,
                {command, inventory.fileName(), "--jobs", "2", "--saida", dir.filePath(name)});
        CliRun out;
        // Waits up to four minutes; the wait also returns false when the program could not be
        // started. After the kill a second wait lets the process end before the QProcess object is
        // destroyed.
        if (!p.waitForFinished(240000)) {
            p.kill();
            p.waitForFinished();
            ADD_FAILURE() << "ajustor-cli did not end";
            return out;
        }
        out.code = p.exitCode();
        out.err = QString::fromUtf8(p.readAllStandardError());
        // A missing report is no failure here. The map just stays empty, and the caller's checks
        // on its databases fail instead.
        QFile report(dir.filePath(name + "/relatorio.json"));
        if (report.open(QIODevice::ReadOnly))
            for (const QJsonValue& v :
                 QJsonDocument::fromJson(report.readAll()).object().value("bancos").toArray())
                out.byDatabase.insert(v.toObject().value("banco").toString(), v.toObject());
        return out;
    }
};

TEST_F(CliOnSqlServer, DoneThenNameMismatchBesideAnUnreachableDatabase) {
    const QString original = "create procedure dbo.p_bom as\r\n/* RAISERROR 30002 @errmsg */\r\nselect 1";
    exec(original);
    exec("create role caixa");
    exec("grant execute on dbo.p_bom to caixa");
    const QString before = idNamed("p_bom");
    // The program's connection is closed while the worker runs.
    window->Data()->CloseConnection();

    const CliRun done = cli({database}, "feito");
    EXPECT_EQ(done.code, 0) << done.err.toStdString();
    EXPECT_EQ(done.byDatabase[database].value("resultado").toString(), "concluido")
        << QJsonDocument(done.byDatabase[database]).toJson().toStdString();

    // The helpers below query through the window's connection, which was closed for the run and
    // must be open on this database again.
    window->Data()->SQLDatabase = database;
    ASSERT_TRUE(window->Data()->OpenConnection());
    // Dropping and creating a procedure gives it a new object id, whereas altering it in place
    // would keep the old one.
    EXPECT_NE(idNamed("p_bom"), before) << "the run re-created the selected procedure";

    // The pre-change backup, run batch by batch, brings the old text back.
    QFile backup(done.byDatabase[database].value("copia_seguranca").toString());
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly)) << "the pre-change backup";
    // The first three bytes, the length of a UTF-8 byte order mark, are skipped so that they do
    // not end up in the first batch.
    const QString script = QString::fromUtf8(backup.readAll().mid(3));
    // GO is a separator known to client tools and not a statement the server understands, so the
    // script is cut there and sent piece by piece.
    for (const QString& batch : script.split("\r\nGO\r\n"))
        if (!batch.trimmed().isEmpty())
            exec(batch);
    EXPECT_EQ(definitionNamed("p_bom"), original);
    const QString restored = idNamed("p_bom");
    EXPECT_NE(restored, "<none>");
    EXPECT_FALSE(tableExists("dbo.CompProcErrSql2012"));
    exec("create procedure dbo.p_velho as\r\n/* RAISERROR 30002 @errmsg */\r\nselect 1");
    // sp_rename changes the object's name but not its stored text, which still says create
    // procedure dbo.p_velho. That difference is the mismatch the run must report.
    exec("exec sp_rename 'dbo.p_velho', 'p_novo', 'OBJECT'");
    window->Data()->CloseConnection();

    // No database of this name is created, so its connection fails. Both databases still get their
    // own entry in the report, and the one exit code covers the pair.
    const QString missing = database + "_inexistente";
    const CliRun failed = cli({database, missing}, "falhou");
    EXPECT_EQ(failed.code, 3) << failed.err.toStdString();
    const QJsonObject mismatch = failed.byDatabase[database];
    EXPECT_EQ(mismatch.value("resultado").toString(), "nome_divergente")
        << QJsonDocument(mismatch).toJson().toStdString();
    const QJsonArray failures = mismatch.value("falhas").toArray();
    // p_bom was restored to its old text and is in the same run, yet the renamed procedure is the
    // one failure listed.
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures[0].toObject().value("objeto").toString(), "p_novo");
    EXPECT_TRUE(QFile::exists(mismatch.value("log").toString()));
    EXPECT_EQ(failed.byDatabase[missing].value("resultado").toString(), "sem_conexao");

    // The fixture drops the database through its own connection.
    window->Data()->SQLDatabase = database;
    ASSERT_TRUE(window->Data()->OpenConnection());
}
TEST_F(CliOnSqlServer, RehearseChangesNothingAndTheRunThenDoesWhatItSaid) {
    const QString original = "create procedure dbo.p_bom as\r\n/* RAISERROR 30002 @errmsg */\r\nselect 1";
    const QString rewritten = "create procedure dbo.p_bom as\r\n/* raiserror (@errmsg, 16, 1) */\r\nselect 1";
    exec(original);
    exec("create procedure dbo.p_limpa as select 1");
    // The object id is read along with the text, so a procedure dropped and created again with the
    // same text would still show as a change. The fixed order makes the two row lists comparable.
    const QString modules = "select o.object_id, m.definition from sys.objects o join sys.sql_modules m on "
                            "m.object_id = o.object_id order by o.object_id";
    const auto before = rows(modules);
    window->Data()->CloseConnection();
    // Reduces the rehearsal's entries to sorted "object=outcome" texts, so comparisons do not
    // depend on report order.
    const auto outcomesOf = [](const QJsonObject& o) {
        QStringList out;
        for (const QJsonValue& v : o.value("simulacao").toArray())
            out.append(v.toObject().value("objeto").toString() + "=" +
                       v.toObject().value("resultado").toString());
        out.sort();
        return out;
    };
    // Keeps each failure as its whole JSON text, so two lists are equal just when every field of
    // every failure agrees.
    const auto failuresOf = [](const QJsonObject& o) {
        QStringList out;
        for (const QJsonValue& v : o.value("falhas").toArray())
            out.append(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
        out.sort();
        return out;
    };
    const auto reconnect = [&] {
        window->Data()->SQLDatabase = database;
        return window->Data()->OpenConnection();
    };

    // A rehearsal that finds nothing failing: its diff shows exactly the
    // replaced lines, and nothing changed.
    const CliRun clean = cli({database}, "simulado", "rehearse");
    const QJsonObject simulated = clean.byDatabase[database];
    EXPECT_EQ(clean.code, 0) << clean.err.toStdString();
    EXPECT_EQ(simulated.value("resultado").toString(), "concluido")
        << QJsonDocument(simulated).toJson().toStdString();
    // p_limpa is absent from the list: its text has nothing to replace, so it is not reported even
    // as unchanged.
    EXPECT_EQ(outcomesOf(simulated), QStringList{"p_bom=alterado"});
    QFile diff(simulated.value("diff").toString());
    ASSERT_TRUE(diff.open(QIODevice::ReadOnly)) << "the diff beside the report";
    EXPECT_TRUE(diff.fileName().endsWith(".diff"));
    // The expected diff is computed from the two known texts, which differ in the comment line
    // alone.
    EXPECT_EQ(QString::fromUtf8(diff.readAll()),
              unifiedDiff(original, rewritten, "a/dbo.p_bom", "b/dbo.p_bom"));
    ASSERT_TRUE(reconnect());
    EXPECT_EQ(rows(modules), before) << "the rehearsal changed a module";
    EXPECT_FALSE(tableExists("dbo.CompProcErrSql2012"));
    EXPECT_FALSE(tableExists("dbo.TmpObjSql2012"));
    window->Data()->CloseConnection();

    const CliRun done = cli({database}, "feito");
    EXPECT_EQ(done.byDatabase[database].value("resultado").toString(), "concluido");
    ASSERT_TRUE(reconnect());
    // The rehearsal's diff promised exactly this text, and the real run must now have stored it.
    EXPECT_EQ(definitionNamed("p_bom"), rewritten);

    // With a re-creation that fails: the run's outcome and failure rows are
    // the ones the rehearsal gave.
    exec("create procedure dbo.p_antigo as\r\n/* sp_dboption */\r\nselect 1");
    exec("exec sp_rename 'dbo.p_antigo', 'p_renomeado', 'OBJECT'");
    // Takes the old name again. The text of p_renomeado still creates dbo.p_antigo, so re-creating
    // it from that text meets an object that already exists.
    exec("create procedure dbo.p_antigo as select 2");
    window->Data()->CloseConnection();
    // The rehearsal must come first, since the real run may change the database and the two would
    // no longer start from the same state.
    const CliRun rehearsal = cli({database}, "simulado2", "rehearse");
    const CliRun run = cli({database}, "executado");
    const QJsonObject would = rehearsal.byDatabase[database], did = run.byDatabase[database];
    EXPECT_EQ(rehearsal.code, run.code) << rehearsal.err.toStdString();
    // Equal codes alone would also hold if both runs had succeeded, so this makes sure that the
    // failure happened. The check for a non-empty failure list below has the same purpose.
    EXPECT_NE(run.code, 0);
    EXPECT_EQ(would.value("resultado"), did.value("resultado"))
        << QJsonDocument(would).toJson().toStdString() << QJsonDocument(did).toJson().toStdString();
    EXPECT_FALSE(failuresOf(would).isEmpty());
    EXPECT_EQ(failuresOf(would), failuresOf(did));
    EXPECT_TRUE(outcomesOf(would).contains("p_renomeado=falha")) << outcomesOf(would).join(' ').toStdString();

    // Opened again for the fixture, which drops the database over this connection.
    ASSERT_TRUE(reconnect());
}
#endif
