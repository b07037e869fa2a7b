// The JSON scenario format and the standalone server process.
#include "tests/tds/odbc_probe.h"
#include "tests/tds/tds_scenario.h"
#include "tests/tds/tds_test_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ajustor;
using namespace ajustor::tds;
using namespace ajustor::tds::testing;

namespace {

// Each case checks three things: the document is refused, a reason is given, and the reason
// contains the expected piece of text. Changing the wording of a loader message can therefore
// break this test.
TEST(TdsScenario, RejectsDocumentsOutsideTheFormat) {
    struct Case {
        const char* json;
        const char* why; // part of the reason given
    };
    const Case cases[] = {
        {"[1]", "object"},
        {"{\"rules\": [{\"reply\": []}]}", "exact"},
        {"{\"rules\": [{\"exact\": \"x\", \"reply\": [{\"resultset\": {\"columns\": [{\"name\": \"a\", "
         "\"type\": \"int(4)\"}]}}]}]}",
         "int(4)"},
        {"{\"rules\": [{\"exact\": \"x\", \"reply\": [{\"table\": {}}]}]}", "table"},
        {"{\"rules\": [{\"regex\": \"(\", \"reply\": []}]}", "regex"},
        {"{\"default\": {\"drop\": \"sometimes\"}}", "sometimes"},
        {"{\"rules\": [{\"exact\": \"x\", \"reply\": [{\"resultset\": {\"columns\": [{\"name\": \"a\", "
         "\"type\": \"int\"}], \"rows\": [[1, 2]]}}]}]}",
         "more values"},
        {"{\"rules\": [", ""},
    };
    // A new server for each document keeps one case from influencing the next.
    for (const Case& c : cases) {
        TdsTestServer server;
        QString error;
        EXPECT_FALSE(loadScenario(c.json, server, &error)) << c.json;
        EXPECT_FALSE(error.isEmpty()) << c.json;
        EXPECT_TRUE(error.contains(c.why)) << c.json << " -> " << error.toStdString();
    }
}

// Runs loaded rules through a real ODBC connection, so it covers the loader, the rule matching and
// the encoding of replies together. The order of the statements matters, because the first one
// uses up a one-shot rule.
TEST(TdsScenario, LoadedRulesAnswerInFileOrder) {
    const char* json = R"json({
      "login": {"user": "sa", "password": "pw"},
      "default": [{"rowcount": 9}],
      "rules": [
        {"exact": "select 1", "once": true, "reply": [{"resultset": {"columns": [{"name": "v", "type": "varchar(10)"}], "rows": [["primeiro"]]}}]},
        {"regex": "^select", "reply": {"items": [{"resultset": {
            "columns": [{"name": "d", "type": "datetime"}, {"name": "m", "type": "money"}, {"name": "b", "type": "varbinary(4)"}],
            "rows": [["2020-01-02T03:04:05.000", "12.3400", {"hex": "cafe"}], [null, null, null]]}}]}},
        {"exact": "falha", "reply": [{"info": {"number": 1, "message": "antes"}}, {"error": {"number": 547, "severity": 16, "state": 0, "message": "conflito"}}]}
      ]})json";
    TdsTestServer server;
    QString error;
    ASSERT_TRUE(loadScenario(json, server, &error)) << error.toStdString();
    ASSERT_TRUE(server.start());
    OdbcProbe denied;
    // A refused wrong password shows that the login section was applied; without it the later
    // successful login would prove little.
    EXPECT_FALSE(denied.connect(server.connectionString("db", "sa", "errada")));
    OdbcProbe db;
    ASSERT_TRUE(db.connect(server.connectionString("db", "sa", "pw")));

    // Both the exact rule and the regex match this text. The exact one stands earlier in the file,
    // so it answers first.
    ASSERT_TRUE(succeeded(db.exec("select 1")));
    auto rows = db.rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], QString("primeiro"));

    // The same text again: the one-shot rule is spent, so the regex rule answers now, with two
    // rows instead of one.
    ASSERT_TRUE(succeeded(db.exec("select 1")));
    rows = db.rows();
    ASSERT_EQ(rows.size(), 2u);
    // Values come back in the probe's text form: the T of the JSON datetime is a space here, and
    // the binary value is plain hex digits.
    EXPECT_EQ(rows[0][0], QString("2020-01-02 03:04:05.000"));
    EXPECT_EQ(rows[0][1], QString("12.3400"));
    EXPECT_EQ(rows[0][2], QString("cafe"));
    // A JSON null must arrive as a missing value, not as empty text.
    EXPECT_EQ(rows[1][0], std::nullopt);

    // The script sends the info message before the error, yet the error is expected as the first
    // of the two diagnostics.
    EXPECT_EQ(db.exec("falha"), SQL_ERROR);
    const auto diags = db.stmtDiags();
    ASSERT_EQ(diags.size(), 2);
    EXPECT_EQ(diags[0].native, 547);

    // No rule matches this statement and it is not a USE, so the default reply with its row count
    // of 9 answers.
    EXPECT_EQ(db.exec("update x"), SQL_SUCCESS);
    EXPECT_EQ(db.rowCount(), 9);
}

QString serverExecutable() {
    // The variable takes precedence when the server binary lies in another folder than the test
    // program.
    const QString dir = qEnvironmentVariableIsSet("AJUSTOR_TEST_BIN")
                            ? qEnvironmentVariable("AJUSTOR_TEST_BIN")
                            : QCoreApplication::applicationDirPath();
    return QDir(dir).filePath("tds_test_server");
}

// Covers the life of the child process: it announces its port, serves a client, obeys a command on
// its input, and exits when that input ends. The log is read after the exit, when nothing writes
// to it any more.
TEST(TdsScenario, StandaloneServerServesLogsAndEndsWithItsInput) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString scenario = tmp.filePath("s.json");
    const QString logPath = tmp.filePath("requests.log");
    QFile f(scenario);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(
        R"json({"rules": [{"exact": "select nome from loja", "reply": [{"resultset": {"columns": [{"name": "nome", "type": "nvarchar(30)"}], "rows": [["Filial Sé"]]}}]}]})json");
    // Closing flushes the scenario to disk before the child process opens it.
    f.close();

    QProcess proc;
    proc.start(serverExecutable(), {"--scenario", scenario, "--log", logPath, "--max-seconds", "60"});
    ASSERT_TRUE(proc.waitForStarted(5000)) << serverExecutable().toStdString();
    ASSERT_TRUE(proc.waitForReadyRead(5000));
    // The port is known only from this first output line; for "PORT 40123" the text from position
    // 5 on gives 40123.
    const QByteArray first = proc.readLine().trimmed();
    ASSERT_TRUE(first.startsWith("PORT ")) << first.constData();
    const int port = first.mid(5).toInt();
    ASSERT_GT(port, 0);

    const QString cs = QString("Driver=FreeTDS;Server=127.0.0.1;Port=%1;TDS_Version=7.4;ClientCharset=UTF-8;"
                               "UID=operador;PWD=segredo;Database=Loja;APP=Ajustor;WSID=caixa1")
                           .arg(port);
    {
        OdbcProbe db;
        ASSERT_TRUE(db.connect(cs));
        ASSERT_TRUE(succeeded(db.exec("select nome from loja")));
        const auto rows = db.rows();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][0], QString("Filial Sé"));

        // Waiting for the acknowledgement before the next query avoids a race between the command
        // on the pipe and the statement on the socket.
        proc.write("drop\n");
        ASSERT_TRUE(proc.waitForReadyRead(5000));
        EXPECT_EQ(proc.readLine().trimmed(), "OK drop");
        EXPECT_EQ(db.exec("select nome from loja"), SQL_ERROR);
    }

    // End of input is the request to stop. The exit must be normal with code 0, so a server that
    // has to be killed fails here.
    proc.closeWriteChannel();
    ASSERT_TRUE(proc.waitForFinished(5000));
    EXPECT_EQ(proc.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(proc.exitCode(), 0);

    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray all = log.readAll();
    // The password was in the connection string, so this proves that the request log does not
    // carry it as plain text.
    EXPECT_FALSE(all.contains("segredo"));
    const QList<QByteArray> lines = all.trimmed().split('\n');
    // A lower bound, since further requests may follow; only the order of the first two entries,
    // login then batch, is fixed.
    ASSERT_GE(lines.size(), 2);
    const QJsonObject login = QJsonDocument::fromJson(lines[0]).object();
    EXPECT_EQ(login.value("kind").toString(), "login");
    EXPECT_EQ(login.value("login").toObject().value("user").toString(), "operador");
    EXPECT_EQ(login.value("login").toObject().value("host").toString(), "caixa1");
    const QJsonObject batch = QJsonDocument::fromJson(lines[1]).object();
    EXPECT_EQ(batch.value("kind").toString(), "batch");
    EXPECT_EQ(batch.value("text").toString(), "select nome from loja");
}

// The rule's exact text is a number instead of a string. The process must exit by itself with code
// 2 and print nothing, so a parent waiting for the port line cannot take a failed start for a
// running server.
TEST(TdsScenario, StandaloneServerRefusesABadScenario) {
    QTemporaryDir tmp;
    const QString scenario = tmp.filePath("bad.json");
    QFile f(scenario);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{\"rules\": [{\"exact\": 1}]}");
    f.close();
    QProcess proc;
    proc.start(serverExecutable(), {"--scenario", scenario});
    ASSERT_TRUE(proc.waitForFinished(5000));
    EXPECT_EQ(proc.exitCode(), 2);
    EXPECT_TRUE(proc.readAllStandardOutput().isEmpty());
}

} // namespace
