// The connection manager against the scripted server: what the login
// carries, failures to open, lost connections and client transactions.
#include "tds_fixture.h"

#include "platform/systeminfo.h"
#include "tests/support/folder_system.h"

using namespace ajustor;
using namespace ajustor::tds;
using ajustor::test::DataTds;

namespace {

using ConnectionManager = DataTds;

// Gives an empty LoginInfo when no login arrived, so a test fails on its comparison and not on
// reading an empty list.
LoginInfo lastLogin(const TdsTestServer& server) {
    const QList<Request> logins = server.requests(Request::Kind::Login);
    return logins.isEmpty() ? LoginInfo{} : logins.last().login;
}

TEST_F(ConnectionManager, LoginCarriesSettingsVerbatimWhateverTheyHold) {
    struct Case {
        const char* database;
        const char* user;
        const char* password;
    };
    // Semicolons, equals signs and braces are syntax in a driver's connection string. Each value
    // must reach the login as plain data, whole and in its own field, and the accents and the
    // emoji must survive the change of character set.
    const Case cases[] = {
        {"db", "u", "p"},
        {"", "sa", "x"}, // the login's default database
        {"d1", "u", "p;w"},
        {"d2", "u", "p=w"},
        {"d3", "u", "p{w"},
        {"d4", "u", "p}w"},
        {"d5", "u", "p}}w"},
        {"d6", "u", "}p"},
        {"d7", "u", "p}"},
        {"db;APP=evil", "u;Database=other", "p;w{d={x"}, // nothing here may become a key
        {"a}b{c", "us=er", "p}}w=x"},
        // Accents reach the server as typed, in each of the three.
        {"Lojão", "joão", "céu"},
        {"Filial São João", "operação", "maçã}ção"},
        {"d8", "u", "chave🔑"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password);
        // An open connection refuses to open again, so each round closes it first and then clears
        // the requests of the round before.
        data->CloseConnection();
        server.clearRequests();
        server.setCredentials(c.user, c.password);
        data->SQLDatabase = c.database;
        data->SQLUserName = c.user;
        data->SetSQLPassword(c.password);
        // The argument true keeps a failure from showing a box; the error is printed by the test
        // instead.
        EXPECT_TRUE(data->OpenConnection(true)) << data->Connection.Errors.value(0).description.toStdString();
        const LoginInfo login = lastLogin(server);
        EXPECT_EQ(login.database, c.database);
        EXPECT_EQ(login.userName, c.user);
        EXPECT_EQ(login.appName, "Ajustor");
        EXPECT_EQ(login.hostName, cdata::workstationId());
        // Even after a successful login the stored string does not hold the password, and the
        // manager's own field holds only its sealed form.
        EXPECT_FALSE(data->Connection.ConnectionString().contains(c.password));
        EXPECT_NE(data->SQLPassword, c.password);
    }
    EXPECT_TRUE(box.shown().empty());
}

TEST_F(ConnectionManager, AccentedWorkstationReachesTheServerAsItIs) {
    test::FolderSystem machine(ctx.root(), "caixa-são-joão", "josé");
    // The platform keeps a pointer to this local object. It has to be set back to null before the
    // object goes out of scope, or later tests would read a dead one.
    platform::setSystemInfo(&machine);
    data->CloseConnection();
    server.clearRequests();
    EXPECT_TRUE(data->OpenConnection(true));
    platform::setSystemInfo(nullptr);
    EXPECT_EQ(lastLogin(server).hostName, "caixa-são-joão # josé");
}

TEST_F(ConnectionManager, ValueThatCannotBeWrittenSafelyIsNeverSent) {
    data->CloseConnection();
    server.clearRequests();
    // A closing brace followed by a semicolon would end the braced value and begin a new key.
    // Either character by itself is accepted in the login test above; the pair is refused before
    // anything is sent.
    data->SetSQLPassword("x};APP={evil");
    EXPECT_FALSE(data->OpenConnection());
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_TRUE(box.shown()[0].message.contains("não podem ser enviados"))
        << box.shown()[0].message.toStdString();
    // The message explains the refusal without repeating the value, which is a password here.
    EXPECT_FALSE(box.shown()[0].message.contains("evil"));
    EXPECT_TRUE(server.requests(Request::Kind::Login).isEmpty());
}

TEST_F(ConnectionManager, OpenFailureShowsTheClientTextUnlessAskedNotTo) {
    data->CloseConnection();
    server.setLoginFailure(true);
    // Both attempts fail in the same way, and only the second one, without the argument, may show
    // a box.
    EXPECT_FALSE(data->OpenConnection(true));
    EXPECT_TRUE(box.shown().empty());
    EXPECT_FALSE(data->OpenConnection());
    ASSERT_EQ(box.shown().size(), 1u);
    const MsgBoxRequest& m = box.shown()[0];
    EXPECT_EQ(m.dialogType, 16);
    EXPECT_EQ(m.title, "Atenção");
    // The program's own sentence comes first, then two carriage returns and the text of the client
    // library.
    EXPECT_TRUE(
        m.message.startsWith("Sem conexão com a base de dados. Por favor verifique seu usuário e senha ou se "
                             "o servidor está disponível.\r\r"))
        << m.message.toStdString();
    // Either the error number or its English text is accepted, so the test does not depend on
    // which of them the client passes on.
    EXPECT_TRUE(m.message.contains("18456") || m.message.contains("Login failed")) << m.message.toStdString();
    EXPECT_FALSE(data->Connection.isOpen());
}

TEST_F(ConnectionManager, OpeningAnOpenConnectionIsRefusedAndClosingAClosedOneFails) {
    EXPECT_FALSE(data->OpenConnection(true));
    // The refusal leaves the existing link as it was.
    EXPECT_TRUE(data->Connection.isOpen());
    EXPECT_TRUE(data->CloseConnection());
    EXPECT_FALSE(data->CloseConnection());
    // The failed close leaves an entry in Errors, where a caller can find the reason.
    EXPECT_FALSE(data->Connection.Errors.isEmpty());
}

TEST_F(ConnectionManager, DroppedConnectionFailsTheNextStatementSilentlyAndTheOneAfterRuns) {
    server.on("update t set a = 1", Reply{RowCount{1}});
    ASSERT_TRUE(SQLExecute("update t set a = 1", "Erro"));
    server.dropAllConnections();
    server.clearRequests();
    // The statement finds the link dead, and the manager logs in once more but does not send the
    // statement again. It returns false without a box, so the caller has to repeat it, as the next
    // call does.
    EXPECT_FALSE(SQLExecute("update t set a = 1", "Erro"));
    EXPECT_TRUE(box.shown().empty());
    EXPECT_FALSE(sent().contains("update t set a = 1"));
    EXPECT_EQ(server.requests(Request::Kind::Login).size(), 1);
    EXPECT_TRUE(SQLExecute("update t set a = 1", "Erro"));
    EXPECT_TRUE(box.shown().empty());
    EXPECT_TRUE(terminations.empty());
}

TEST_F(ConnectionManager, ServerThatStaysDownAsksToRetryAndNoEndsTheProgram) {
    server.setDown(true);
    // Yes leads to another attempt, which fails too and asks again; No then ends the program.
    // Hence two boxes and one termination, with status 1, recorded by the test instead of ending
    // the process.
    box.answer(IDYES);
    box.answer(IDNO);
    EXPECT_FALSE(SQLExecute("update t set a = 1", "Erro"));
    ASSERT_EQ(box.shown().size(), 2u);
    for (const MsgBoxRequest& m : box.shown()) {
        EXPECT_EQ(
            m.message,
            "Não foi possível efetuar uma nova conexão com o banco de dados.\rDeseja tentar novamente?");
        EXPECT_EQ(m.dialogType, 36);
        EXPECT_EQ(m.title, "Atenção");
    }
    EXPECT_EQ(terminations, std::vector<int>{1});
}

TEST_F(ConnectionManager, RetryAfterTheServerCameBackReconnects) {
    server.setDown(true);
    int asked = 0;
    // A presenter of its own is needed because the server must come back while the question is
    // open: it lifts the outage and then answers Yes.
    const MsgBoxPresenter previous = setMsgBoxPresenter([&](const MsgBoxRequest&) {
        ++asked;
        server.setDown(false);
        return int(IDYES);
    });
    // The result is false although the connection was restored, since the statement that met the
    // outage is not repeated.
    EXPECT_FALSE(SQLExecute("update t set a = 1"));
    // The lambda refers to locals of this test, so the previous presenter must be back before they
    // are gone.
    setMsgBoxPresenter(previous);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(terminations.empty());
    EXPECT_TRUE(data->Connection.isOpen());
    EXPECT_TRUE(SQLExecute("update t set a = 1"));
}

TEST_F(ConnectionManager, NoEndsTheProcessWithAFailureStatus) {
    // In this style GoogleTest starts the test program anew for the child, because a plain fork
    // would not carry over the other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Clearing the terminator lets the real exit happen. If SQLExecute returned instead, the child
    // would end with status 0 and the expected 1 would not be met.
    EXPECT_EXIT(
        {
            setTerminator({});
            server.setDown(true);
            setMsgBoxPresenter([](const MsgBoxRequest&) { return int(IDNO); });
            SQLExecute("update t set a = 1");
            std::fprintf(stderr, "still running\n");
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(1), "");
}

TEST_F(ConnectionManager, UnconfiguredBackofficeConnectionAsksToRetry) {
    // Points the backoffice settings at the same scripted server, in the form address, comma,
    // port.
    data->BackofficeSQLServer = QStringLiteral("127.0.0.1,%1").arg(server.port());
    data->BackofficeSQLUserName = "matriz";
    data->SetBackofficeSQLPassword("x");
    server.setLoginFailure(true);
    box.answer(IDNO);
    // The backoffice connection was not opened beforehand: the statement itself triggers the
    // login. The server refuses it, the question appears, and the single No ends the program.
    EXPECT_FALSE(SQLExecute(data->BackofficeConnection, "select 1", "E"));
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_EQ(box.shown()[0].dialogType, 36);
    EXPECT_EQ(terminations, std::vector<int>{1});
    // The refused login was still recorded, so its fields can be checked.
    const LoginInfo login = lastLogin(server);
    EXPECT_EQ(login.appName, "Ajustor backoffice connection");
    EXPECT_EQ(login.userName, "matriz");
    // No workstation is set for this connection, so whatever name the client puts there must not
    // be that of the main one.
    EXPECT_TRUE(login.hostName.isEmpty() || login.hostName != cdata::workstationId());
}

TEST_F(ConnectionManager, IsolationByStatement) {
    // Only the READ COMMITTED statement is scripted to fail, which lets one table cover both
    // outcomes.
    server.on("SET TRANSACTION ISOLATION LEVEL READ COMMITTED", Reply{test::serverError(1, "recusado")});
    struct Case {
        int choice;
        const char* statement;
        bool ok;
    };
    // 0 selects READ UNCOMMITTED, while 7 sends the same statement as 1.
    const Case cases[] = {
        {0, "SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED", true},
        {1, "SET TRANSACTION ISOLATION LEVEL READ COMMITTED", false},
        {7, "SET TRANSACTION ISOLATION LEVEL READ COMMITTED", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        server.clearRequests();
        EXPECT_EQ(fMudaIsolation(c.choice), c.ok);
        EXPECT_EQ(sent(), QStringList{c.statement});
    }
    // A refused change is reported only by the return value and shows no box.
    EXPECT_TRUE(box.shown().empty());
}

TEST_F(ConnectionManager, ClientTransactionsDoNotNest) {
    data->BeginTransaction();
    data->BeginTransaction();
    // The second begin changes nothing: the level stays 1, so a single commit ends the
    // transaction. Two nested callers would both be ended by the first commit.
    EXPECT_EQ(data->TransactionLevel, 1);
    // The isolation level rises with the transaction and falls back when it ends.
    EXPECT_EQ(data->Connection.IsolationLevel, isolation::ReadCommitted);
    data->CommitTransaction();
    EXPECT_EQ(data->TransactionLevel, 0);
    EXPECT_EQ(data->Connection.IsolationLevel, isolation::ReadUncommitted);
    QStringList transactions;
    for (const Request& r : server.requests(Request::Kind::Transaction))
        transactions.append(r.text);
    ASSERT_GE(transactions.size(), 2);
    EXPECT_EQ(transactions.count("BEGIN TRANSACTION"), 1);
    EXPECT_EQ(transactions.count("COMMIT TRANSACTION"), 1);
    EXPECT_LT(transactions.indexOf("BEGIN TRANSACTION"), transactions.indexOf("COMMIT TRANSACTION"));

    server.clearRequests();
    // Set by hand, so that the reset made by the rollback can be seen although no transaction is
    // open.
    data->Connection.IsolationLevel = isolation::ReadCommitted;
    data->RollbackTransaction(); // nothing open: only the isolation setting changes
    EXPECT_EQ(data->Connection.IsolationLevel, isolation::ReadUncommitted);
    EXPECT_TRUE(server.requests(Request::Kind::Transaction).isEmpty());
}

TEST_F(ConnectionManager, FailedStatementRollsTheClientTransactionBackUnlessKept) {
    server.on("bad", Reply{test::serverError(208, "Invalid object name 'x'.")});
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep);
        data->BeginTransaction();
        // Cleared after the begin, so a transaction request seen later can only come from the
        // failed statement.
        server.clearRequests();
        EXPECT_FALSE(SQLExecute("bad", QString(), keep));
        EXPECT_EQ(data->TransactionLevel, keep ? 1 : 0);
        // With `keep` the server gets no transaction request and the level stays 1; without it the
        // rollback is sent and the level is 0.
        EXPECT_EQ(server.requests(Request::Kind::Transaction).isEmpty(), keep);
        // Ends the transaction that was kept, so the next round starts from level 0. In the round
        // without `keep` there is nothing left to end.
        data->RollbackTransaction();
    }
}

} // namespace

TEST_F(ConnectionManager, ReconnectionInsideATransactionEndsItAndTheCommitReportsTheLoss) {
    server.on("update t set a = 1", Reply{RowCount{1}});
    data->BeginTransaction();
    ASSERT_EQ(data->TransactionLevel, 1);
    ASSERT_TRUE(SQLExecute("update t set a = 1", "Erro", true));
    server.dropAllConnections();
    // The flag that keeps the transaction after an error cannot help here: the server dropped it
    // together with the link, so the level goes to 0 and TransactionLost records why.
    EXPECT_FALSE(SQLExecute("update t set a = 1", "Erro", true));
    EXPECT_EQ(data->TransactionLevel, 0);
    EXPECT_TRUE(data->TransactionLost);
    // The new link is in autocommit: the next statement is not held in a
    // transaction that nothing would end.
    server.clearRequests();
    ASSERT_TRUE(SQLExecute("update t set a = 1", "Erro"));
    // A batch carries the number of its transaction, and 0 means that none is open.
    EXPECT_EQ(server.requests(Request::Kind::Batch).last().transaction, 0u);
    // The commit is where the caller learns of the loss: it returns false once and clears the
    // flag. Work done before the drop is gone, while the statement sent after it has already taken
    // effect by itself.
    EXPECT_FALSE(data->CommitTransaction());
    EXPECT_FALSE(data->TransactionLost);
    // A transaction begun afterwards is a real one and commits.
    data->BeginTransaction();
    EXPECT_EQ(data->TransactionLevel, 1);
    ASSERT_TRUE(SQLExecute("update t set a = 1", "Erro", true));
    EXPECT_NE(server.requests(Request::Kind::Batch).last().transaction, 0u);
    EXPECT_TRUE(data->CommitTransaction());
    EXPECT_TRUE(box.shown().empty());
}
