// Connection-level behaviour: login outcomes, lost connections, a server
// that is down, packet size, malformed replies.
#include "tests/tds/odbc_probe.h"
#include "tests/tds/tds_test_server.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace ajustor;
using namespace ajustor::tds;
using namespace ajustor::tds::testing;

namespace {

// One matching record is enough, because the same loss can surface under different states. 01000
// is the state of general warnings, so it counts only together with native code 20017.
bool isLostConnection(const QList<Diag>& diags) {
    for (const Diag& d : diags)
        if (d.state == "08S01" || d.state == "HY000" || (d.state == "01000" && d.native == 20017))
            return true;
    return false;
}

QString states(const QList<Diag>& diags) {
    QStringList s;
    for (const Diag& d : diags)
        s << QString("%1/%2 %3").arg(d.state).arg(d.native).arg(d.text);
    return s.join(" | ");
}

TEST(TdsConnection, LoginOutcomes) {
    struct Case {
        const char* name;
        std::function<void(TdsTestServer&)> setup;
        const char* user;
        const char* password;
        const char* database;
        bool accepted;
        int native; // the first server error when refused
    };
    // The cases also pin how names compare: database loja finds Loja, and LOJA\operador finds
    // loja\Operador, both without regard to case. The integrated login with password "x" is
    // accepted against credentials that hold an empty one, so its password does not decide.
    const Case cases[] = {
        {"any login", [](TdsTestServer&) {}, "u", "p", "db", true, 0},
        {"all refused", [](TdsTestServer& s) { s.setLoginFailure(true); }, "u", "p", "db", false, 18456},
        {"right password", [](TdsTestServer& s) { s.setCredentials("sa", "s3gredo"); }, "sa", "s3gredo", "db",
         true, 0},
        {"wrong password", [](TdsTestServer& s) { s.setCredentials("sa", "s3gredo"); }, "sa", "outra", "db",
         false, 18456},
        {"known database", [](TdsTestServer& s) { s.setDatabases({"Loja"}); }, "u", "p", "loja", true, 0},
        {"unknown database", [](TdsTestServer& s) { s.setDatabases({"Loja"}); }, "u", "p", "Outra", false,
         4060},
        {"integrated", [](TdsTestServer&) {}, "LOJA\\operador", "x", "db", true, 0},
        {"integrated, known user", [](TdsTestServer& s) { s.setCredentials("loja\\Operador", ""); },
         "LOJA\\operador", "x", "db", true, 0},
        {"integrated, other user", [](TdsTestServer& s) { s.setCredentials("LOJA\\gerente", ""); },
         "LOJA\\operador", "x", "db", false, 18456},
    };
    // Each case has a server of its own, so one case's settings do not reach the next and the
    // login count below starts from zero.
    for (const Case& c : cases) {
        TdsTestServer server;
        ASSERT_TRUE(server.start());
        c.setup(server);
        OdbcProbe db;
        EXPECT_EQ(db.connect(server.connectionString(c.database, c.user, c.password)), c.accepted) << c.name;
        if (!c.accepted) {
            const auto diags = db.connDiags();
            ASSERT_FALSE(diags.isEmpty()) << c.name;
            // The refusal may sit among other records, so its number is looked for in all of them
            // and not just in the first.
            bool found = false;
            for (const Diag& d : diags)
                found = found || d.native == c.native;
            EXPECT_TRUE(found) << c.name << ": " << states(diags).toStdString();
        }
        const auto logins = server.requests(Request::Kind::Login);
        // A refused login is recorded like an accepted one, and exactly once: a client that tried
        // again by itself would show here.
        ASSERT_EQ(logins.size(), 1) << c.name;
        EXPECT_EQ(logins[0].login.userName, c.user);
        // The backslash is what tells the two kinds apart: LOJA\operador must arrive as an
        // integrated login, sa as an ordinary one.
        EXPECT_EQ(logins[0].login.integratedSecurity, QString(c.user).contains('\\')) << c.name;
    }
}

TEST(TdsConnection, DroppedConnectionFailsTheNextStatementThenReconnects) {
    TdsTestServer server;
    ASSERT_TRUE(server.start());
    OdbcProbe db;
    ASSERT_TRUE(db.connect(server.connectionString()));
    ASSERT_EQ(server.openConnections(), 1);
    server.dropAllConnections();
    EXPECT_EQ(server.openConnections(), 0);
    EXPECT_EQ(db.exec("select 1"), SQL_ERROR);
    EXPECT_TRUE(isLostConnection(db.stmtDiags())) << states(db.stmtDiags()).toStdString();
    // The second failure shows that the connection does not heal by itself: a fresh statement on
    // the same connection handle fails as well.
    EXPECT_EQ(db.exec("select 1"), SQL_ERROR);
    EXPECT_TRUE(isLostConnection(db.stmtDiags())) << states(db.stmtDiags()).toStdString();

    db.disconnect();
    ASSERT_TRUE(db.connect(server.connectionString()));
    // No rule answers this text, so the server sends an empty success, which the client sees as
    // SQL_NO_DATA. That is still proof of a working round trip.
    EXPECT_EQ(db.exec("select 1"), SQL_NO_DATA);
    // One login before the drop and one after it: the two failed statements did not log in again
    // behind the test's back.
    EXPECT_EQ(server.requests(Request::Kind::Login).size(), 2);
}

TEST(TdsConnection, ScriptedDrops) {
    struct Case {
        const char* name;
        Reply::Drop drop;
        SQLRETURN first;     // what the scripted statement returns
        bool answerReceived; // whether its row arrived
    };
    const Case cases[] = {
        {"before the reply", Reply::Drop::BeforeReply, SQL_ERROR, false},
        {"in the middle of the reply", Reply::Drop::MidReply, SQL_ERROR, false},
        {"after the reply", Reply::Drop::AfterReply, SQL_SUCCESS, true},
    };
    for (const Case& c : cases) {
        TdsTestServer server;
        ASSERT_TRUE(server.start());
        // 2000 rows of 40 characters take 80 bytes each in UTF-16, over 160,000 bytes in all. The
        // reply therefore spans many packets, and a cut in the middle falls among the rows.
        ResultSet rs{{{"n", "int"}, {"t", "nvarchar(max)"}}, {}};
        for (int i = 0; i < 2000; ++i)
            rs.rows.append(Row{i, QString(40, 'z')});
        Reply reply{rs};
        reply.drop = c.drop;
        server.on("select n", reply);
        OdbcProbe db;
        ASSERT_TRUE(db.connect(server.connectionString()));
        const SQLRETURN r = db.exec("select n");
        // SQL_ERROR is expected for a cut reply, but exec may return before the client reaches the
        // cut. The rows that did arrive are then drained until a fetch fails.
        if (c.first == SQL_ERROR && r != SQL_ERROR) {
            // A cut can also surface at the first fetch past the data received.
            while (succeeded(db.fetch())) {
            }
            // These diagnostics belong to the fetch that ended the loop, since each call on a
            // statement replaces those of the call before.
            EXPECT_TRUE(isLostConnection(db.stmtDiags()))
                << c.name << ": " << states(db.stmtDiags()).toStdString();
        } else {
            EXPECT_EQ(r, c.first) << c.name;
        }
        // With the drop after the reply, the whole answer was sent first, so all 2000 rows can be
        // read although the connection is gone.
        if (c.answerReceived) {
            EXPECT_EQ(db.rows().size(), 2000u) << c.name;
        }
        // Wherever the cut fell, the connection is dead afterwards, and the next statement has to
        // say so.
        EXPECT_EQ(db.exec("select 2"), SQL_ERROR) << c.name;
        EXPECT_TRUE(isLostConnection(db.stmtDiags()))
            << c.name << ": " << states(db.stmtDiags()).toStdString();
    }
}

TEST(TdsConnection, DropAtAChosenRequestClosesThatConnectionOnly) {
    TdsTestServer server;
    ASSERT_TRUE(server.start());
    // The first login counts as request 1: the connection never opens.
    server.dropAtRequest(1);
    OdbcProbe refused;
    EXPECT_FALSE(refused.connect(server.connectionString()));

    OdbcProbe db;
    // The failed login used up the scripted drop, so this one gets through.
    ASSERT_TRUE(db.connect(server.connectionString()));
    // Counting starts again at this call, and the login just made is not included: select 1 is
    // request 1 and passes, select 2 is request 2 and is cut.
    server.dropAtRequest(2);
    EXPECT_EQ(db.exec("select 1"), SQL_NO_DATA);
    EXPECT_EQ(db.exec("select 2"), SQL_ERROR);
    EXPECT_TRUE(isLostConnection(db.stmtDiags())) << states(db.stmtDiags()).toStdString();
    EXPECT_EQ(server.statements().last(), "select 2") << "the dropped request is recorded";

    db.disconnect();
    ASSERT_TRUE(db.connect(server.connectionString()));
    EXPECT_EQ(db.exec("select 3"), SQL_NO_DATA) << "one request only is dropped";
}

TEST(TdsConnection, DownServerRefusesUntilUp) {
    TdsTestServer server;
    ASSERT_TRUE(server.start());
    OdbcProbe open;
    ASSERT_TRUE(open.connect(server.connectionString()));
    server.setDown(true);
    // Going down also ends connections that were already open; it does not merely refuse new ones.
    EXPECT_EQ(open.exec("select 1"), SQL_ERROR);
    OdbcProbe refused;
    EXPECT_FALSE(refused.connect(server.connectionString()));
    // The attempt made while the server was down never became a login request, so only the first
    // client's is there.
    EXPECT_EQ(server.requests(Request::Kind::Login).size(), 1);
    server.setDown(false);
    OdbcProbe again;
    EXPECT_TRUE(again.connect(server.connectionString()));
    EXPECT_EQ(server.requests(Request::Kind::Login).size(), 2);
}

TEST(TdsConnection, MalformedReplyFailsTheStatement) {
    TdsTestServer server;
    ASSERT_TRUE(server.start());
    server.on("lixo", Reply::malformed());
    OdbcProbe db;
    ASSERT_TRUE(db.connect(server.connectionString()));
    // Only the return code is pinned, not which diagnostic the driver makes of a reply it cannot
    // parse.
    EXPECT_EQ(db.exec("lixo"), SQL_ERROR);
}

TEST(TdsConnection, RepliesAreCutAtTheNegotiatedPacketSize) {
    TdsTestServer server;
    ASSERT_TRUE(server.start());
    // 300 rows of 100 characters are 30,000 bytes of text: at least eight packets of 4096 bytes or
    // four of 8192. The client therefore has to join the rows across packet boundaries.
    ResultSet rs{{{"t", "varchar(100)"}}, {}};
    for (int i = 0; i < 300; ++i)
        rs.rows.append(Row{QString("linha %1 ").arg(i).leftJustified(100, '.')});
    server.on("rows", Reply{rs});
    for (const char* size : {"4096", "8192", "32767"}) {
        OdbcProbe db;
        ASSERT_TRUE(db.connect(server.connectionString() + ";PacketSize=" + size)) << size;
        ASSERT_TRUE(succeeded(db.exec("rows"))) << size;
        const auto rows = db.rows();
        ASSERT_EQ(rows.size(), 300u) << size;
        // The last row is the telling one: a byte lost or added at an earlier boundary would shift
        // all that follows it.
        EXPECT_EQ(rows[299][0], rs.rows[299][0].toText()) << size;
        // The three probes share one server, so last() picks the login of this round, which must
        // carry the size asked for in the connection string.
        EXPECT_EQ(server.requests(Request::Kind::Login).last().login.packetSize, QString(size).toUInt());
    }
}

} // namespace

namespace {

TEST(TdsConnection, TransactionsAreRecordedWithTheirDescriptors) {
    TdsTestServer server;
    ASSERT_TRUE(server.start());
    OdbcProbe db;
    ASSERT_TRUE(db.connect(server.connectionString()));
    ASSERT_TRUE(succeeded(SQLSetConnectAttr(db.dbc(), SQL_ATTR_AUTOCOMMIT,
                                            reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0)));
    server.on("update t", Reply{RowCount{1}});
    ASSERT_TRUE(succeeded(db.exec("update t")));
    ASSERT_TRUE(succeeded(SQLEndTran(SQL_HANDLE_DBC, db.dbc(), SQL_COMMIT)));
    // No second BEGIN TRANSACTION is expected in the record below: the commit request itself opens
    // the next transaction, and this update runs in that one.
    ASSERT_TRUE(succeeded(db.exec("update t")));
    // A commit the server refuses fails the client's commit.
    Error refused;
    refused.number = 3902;
    refused.message = "The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION.";
    // Transaction requests are matched by their text like batches. The rule is added only now,
    // because the first commit has to succeed.
    server.on("COMMIT TRANSACTION", Reply{refused});
    EXPECT_EQ(SQLEndTran(SQL_HANDLE_DBC, db.dbc(), SQL_COMMIT), SQL_ERROR);
    // The refused commit ended nothing, so the transaction is closed with a rollback before
    // autocommit returns.
    ASSERT_TRUE(succeeded(SQLEndTran(SQL_HANDLE_DBC, db.dbc(), SQL_ROLLBACK)));
    ASSERT_TRUE(succeeded(SQLSetConnectAttr(db.dbc(), SQL_ATTR_AUTOCOMMIT,
                                            reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0)));
    ASSERT_TRUE(succeeded(db.exec("update t")));

    QStringList seen;
    QList<quint64> batchTx;
    for (const Request& r : server.requests()) {
        if (r.kind == Request::Kind::Transaction)
            seen << r.text;
        if (r.kind == Request::Kind::Batch) {
            seen << r.text;
            batchTx << r.transaction;
        }
    }
    // Turning autocommit back on makes the driver roll back once more.
    EXPECT_EQ(seen, QStringList({"BEGIN TRANSACTION", "update t", "COMMIT TRANSACTION", "update t",
                                 "COMMIT TRANSACTION", "ROLLBACK TRANSACTION", "ROLLBACK TRANSACTION",
                                 "update t"}));
    ASSERT_EQ(batchTx.size(), 3);
    // A descriptor of 0 means outside any transaction. The two updates under manual commit carry
    // different descriptors other than 0, which proves that the commit between them changed
    // transactions; the update under autocommit carries 0.
    EXPECT_NE(batchTx[0], 0u);
    EXPECT_NE(batchTx[1], 0u);
    EXPECT_NE(batchTx[0], batchTx[1]);
    EXPECT_EQ(batchTx[2], 0u);
}

} // namespace

namespace {

// Sends raw bytes as a client would and reports whether the server closed
// the connection (reading end of stream within a bounded wait).
bool serverClosesAfter(quint16 port, const QByteArray& bytes) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        // No connection is not the same as a closed one: answering true here would let the test
        // pass without a server.
        return false;
    }
    ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
    bool closed = false;
    // At most 50 waits of 100 ms, about five seconds. recv gives 0 on an orderly close and -1 on a
    // reset, and both count as closed; bytes the server sends first are read and dropped, and the
    // wait goes on.
    for (int i = 0; i < 50 && !closed; ++i) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) > 0) {
            char buf[512];
            closed = ::recv(fd, buf, sizeof buf, 0) <= 0;
        }
    }
    ::close(fd);
    return closed;
}

TEST(TdsConnection, GarbageFromAClientIsRecordedAndClosed) {
    TdsTestServer server;
    ASSERT_TRUE(server.start());
    // The sizes are spelled out because the strings hold zero bytes, where a QByteArray built from
    // the pointer alone would stop.
    const QByteArray cases[] = {
        QByteArray("\x01\x01\x00\x03\x00\x00\x01\x00", 8),                  // length shorter than a header
        QByteArray("\x77\x01\x00\x08\x00\x00\x01\x00", 8),                  // no such packet type
        QByteArray("\x01\x01\x00\x0C\x00\x00\x01\x00\x01\x00\x00\x00", 12), // a batch before any login
    };
    for (const QByteArray& c : cases)
        EXPECT_TRUE(serverClosesAfter(server.port(), c)) << c.toHex().constData();
    // Each case leaves exactly one malformed entry, including the well-formed batch that merely
    // came too early.
    EXPECT_EQ(server.requests(Request::Kind::Malformed).size(), qsizetype(std::size(cases)));
    // Still serving.
    OdbcProbe db;
    EXPECT_TRUE(db.connect(server.connectionString()));
}

} // namespace

namespace {

TEST(TdsConnection, ParallelClientsAreServedAndRecordedApart) {
    TdsTestServer server;
    ASSERT_TRUE(server.start());
    // The pattern covers the whole statement, so each client can send numbers of its own and still
    // get the same three rows.
    server.addRule(Rule::regex("^select (\\d+)$", Reply{ResultSet{{{"n", "int"}}, {{1}, {2}, {3}}}}));
    constexpr int clients = 8;
    constexpr int queries = 20;
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&server, &good, c] {
            // Each thread has its own probe, because a probe holds a single statement. A client
            // that fails only leaves the count short, which is checked once the threads are done.
            OdbcProbe db;
            if (!db.connect(server.connectionString("db", QString("user%1").arg(c))))
                return;
            // The number sent carries both client and query: client 3 at query 7 sends select 307,
            // taken apart below as 307 / 100 = 3 and 307 % 100 = 7. This needs queries to be at
            // most 100.
            for (int q = 0; q < queries; ++q)
                if (succeeded(db.exec(QString("select %1").arg(c * 100 + q))) && db.rows().size() == 3)
                    ++good;
        });
    }
    // The threads use server and good by reference, and the record is complete only when all of
    // them have ended.
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(good.load(), clients * queries);

    // Each connection's batches carry its own number and come in its order.
    QMap<int, QString> userOf;
    for (const Request& r : server.requests(Request::Kind::Login))
        userOf[r.connection] = r.login.userName;
    // Two clients recorded under one connection number would share an entry and leave fewer than
    // eight.
    ASSERT_EQ(userOf.size(), clients);
    QMap<int, int> last;
    for (const Request& r : server.requests(Request::Kind::Batch)) {
        // Skips the seven characters of "select ".
        const int n = r.text.mid(7).toInt();
        EXPECT_EQ(userOf[r.connection], QString("user%1").arg(n / 100)) << r.text.toStdString();
        // The default of -1 makes 0 the first number expected, and each later one must be the
        // previous plus 1, so a lost, doubled or reordered batch fails here.
        EXPECT_EQ(n % 100, last.value(r.connection, -1) + 1) << r.text.toStdString();
        last[r.connection] = n % 100;
    }
}

} // namespace
