// ajustor-cli on a real engine: a database it compatibilizes, then the same
// database with a renamed procedure beside one that does not exist.
#include "sqlserver_fixture.h"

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

struct CliRun {
    int code = -1;
    QString err;
    QMap<QString, QJsonObject> byDatabase;
};

} // namespace

class CliOnSqlServer : public SqlServerSuite {
protected:
    CliRun cli(const QStringList& databases, const QString& name) {
        const QString server = qEnvironmentVariable("AJUSTOR_SQLSERVER_SERVER");
        QString text = "servidor;banco;usuario;senha_env\n";
        for (const QString& d : databases)
            text += server + ";" + d + ";" + qEnvironmentVariable("AJUSTOR_SQLSERVER_USER") +
                    ";AJUSTOR_SQLSERVER_PASSWORD\n";
        QFile inventory(dir.filePath(name + ".csv"));
        EXPECT_TRUE(inventory.open(QIODevice::WriteOnly));
        inventory.write(text.toUtf8());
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
                {"run", inventory.fileName(), "--jobs", "2", "--saida", dir.filePath(name)});
        CliRun out;
        if (!p.waitForFinished(240000)) {
            p.kill();
            p.waitForFinished();
            ADD_FAILURE() << "ajustor-cli did not end";
            return out;
        }
        out.code = p.exitCode();
        out.err = QString::fromUtf8(p.readAllStandardError());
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

    window->Data()->SQLDatabase = database;
    ASSERT_TRUE(window->Data()->OpenConnection());
    EXPECT_NE(idNamed("p_bom"), before) << "the run re-created the selected procedure";

    // The pre-change backup, run batch by batch, brings the old text back.
    QFile backup(done.byDatabase[database].value("copia_seguranca").toString());
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly)) << "the pre-change backup";
    const QString script = QString::fromUtf8(backup.readAll().mid(3));
    for (const QString& batch : script.split("\r\nGO\r\n"))
        if (!batch.trimmed().isEmpty())
            exec(batch);
    EXPECT_EQ(definitionNamed("p_bom"), original);
    const QString restored = idNamed("p_bom");
    EXPECT_NE(restored, "<none>");
    EXPECT_FALSE(tableExists("dbo.CompProcErrSql2012"));
    exec("create procedure dbo.p_velho as\r\n/* RAISERROR 30002 @errmsg */\r\nselect 1");
    exec("exec sp_rename 'dbo.p_velho', 'p_novo', 'OBJECT'");
    window->Data()->CloseConnection();

    const QString missing = database + "_inexistente";
    const CliRun failed = cli({database, missing}, "falhou");
    EXPECT_EQ(failed.code, 3) << failed.err.toStdString();
    const QJsonObject mismatch = failed.byDatabase[database];
    EXPECT_EQ(mismatch.value("resultado").toString(), "nome_divergente")
        << QJsonDocument(mismatch).toJson().toStdString();
    const QJsonArray failures = mismatch.value("falhas").toArray();
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures[0].toObject().value("objeto").toString(), "p_novo");
    EXPECT_TRUE(QFile::exists(mismatch.value("log").toString()));
    EXPECT_EQ(failed.byDatabase[missing].value("resultado").toString(), "sem_conexao");

    // The fixture drops the database through its own connection.
    window->Data()->SQLDatabase = database;
    ASSERT_TRUE(window->Data()->OpenConnection());
}
#endif
