// Row sets, row counts and server messages as the real ODBC + FreeTDS client sees them.
#include "tests/tds/odbc_probe.h"
#include "tests/tds/tds_test_server.h"

#include <gtest/gtest.h>

using namespace ajustor;
using namespace ajustor::tds;
using namespace ajustor::tds::testing;

namespace {

// Gives each test a fresh server and a probe already logged in to it. When an assertion in SetUp
// fails, GoogleTest does not run the test's body.
class TdsResult : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start());
        // value(0) yields an empty Diag when there are no records, where indexing would be out of
        // range.
        ASSERT_TRUE(db.connect(server.connectionString())) << db.connDiags().value(0).text.toStdString();
    }
    // Declared before db so that it is destroyed after it: the probe disconnects while the server
    // still exists.
    TdsTestServer server;
    OdbcProbe db;
};

Error error(int number, int severity, int state, const QString& text, const QString& proc = {},
            int line = 1) {
    Error e;
    e.number = number;
    e.severity = severity;
    e.state = state;
    e.message = text;
    e.procedure = proc;
    e.line = line;
    return e;
}

Info info(int number, const QString& text) {
    Info i;
    i.number = number;
    i.severity = 0;
    i.message = text;
    return i;
}

TEST_F(TdsResult, LoginIsRecorded) {
    const auto logins = server.requests(Request::Kind::Login);
    ASSERT_EQ(logins.size(), 1);
    // The login under test is the fixture's own, so these are the values connectionString() uses
    // when called without arguments.
    EXPECT_EQ(logins[0].login.userName, "u");
    EXPECT_EQ(logins[0].login.database, "db");
    EXPECT_EQ(logins[0].login.appName, "Ajustor");
    EXPECT_EQ(logins[0].login.hostName, "tdstest");
    EXPECT_TRUE(logins[0].login.passwordGiven);
}

TEST_F(TdsResult, EveryColumnTypeArrivesWithItsValueAndNull) {
    struct Case {
        const char* type;
        Value value;
        const char* expected; // as SQL_C_CHAR text
    };
    // 15,000 characters also exceed the probe's buffer: text() has to join four pieces of up to
    // 4095 bytes to return them.
    const QString longText = QString("abc").repeated(5000); // past a packet and past 8000
    // The cases pin the scaling as well as the type: the integer 5 in numeric(10,2) arrives as
    // 5.00, and Currency counts ten-thousandths, so Currency{-15} is -0.0015 and
    // Currency{-123456789} is -12345.6789.
    const Case cases[] = {
        {"int", -123456, "-123456"},
        {"bigint", qint64(9000000000123LL), "9000000000123"},
        {"smallint", -32768, "-32768"},
        {"tinyint", 255, "255"},
        {"bit", true, "1"},
        {"varchar(20)", "Atenção ç", "Atenção ç"},
        {"nvarchar(20)", "Ação ☃", "Ação ☃"},
        {"varchar(max)", "maçã", "maçã"},
        {"nvarchar(max)", "€ max", "€ max"},
        {"datetime", QDateTime(QDate(2024, 2, 29), QTime(13, 45, 30, 500)), "2024-02-29 13:45:30.500"},
        {"numeric(18,4)", "-1234.5678", "-1234.5678"},
        {"numeric(38,0)", "12345678901234567890123456789012345678", "12345678901234567890123456789012345678"},
        {"numeric(10,2)", 5, "5.00"},
        {"decimal(12,3)", 2.5, "2.500"},
        {"numeric(9,4)", Currency{-15}, "-0.0015"},
        {"money", Currency{-123456789}, "-12345.6789"},
        {"money", "7.5", "7.5000"},
        {"sysname", "dbo", "dbo"},
        {"float", 2.5, "2.5"},
        {"date", QDate(1999, 12, 31), "1999-12-31"},
    };
    ResultSet rs;
    Row values, nulls;
    // Columns, values and nulls grow together, so one index means the same case in all three.
    for (const Case& c : cases) {
        rs.columns.append(Column(QString("c_%1").arg(rs.columns.size()), c.type));
        values.append(c.value);
        nulls.append(Value());
    }
    rs.columns.append(Column("big", "nvarchar(max)"));
    values.append(longText);
    nulls.append(Value());
    rs.rows = {values, nulls};
    server.on("select types", Reply{rs});

    ASSERT_TRUE(succeeded(db.exec("select types")));
    ASSERT_EQ(db.columnCount(), int(std::size(cases)) + 1);
    ASSERT_TRUE(succeeded(db.fetch()));
    // Read from left to right, since a driver may refuse SQLGetData for a column before the last
    // one read. ODBC counts columns from 1, hence i + 1.
    for (int i = 0; i < int(std::size(cases)); ++i)
        EXPECT_EQ(db.text(i + 1), QString::fromUtf8(cases[i].expected)) << cases[i].type;
    EXPECT_EQ(db.text(int(std::size(cases)) + 1), longText);
    ASSERT_TRUE(succeeded(db.fetch()));
    // The bound is inclusive to take in the long text column added after the cases.
    for (int i = 0; i <= int(std::size(cases)); ++i)
        EXPECT_EQ(db.text(i + 1), std::nullopt) << i;
    EXPECT_EQ(db.fetch(), SQL_NO_DATA);
    EXPECT_EQ(db.moreResults(), SQL_NO_DATA);
}

TEST_F(TdsResult, ColumnNamesAndNullability) {
    // The third member of a column says whether it takes NULL. Nome sets it to false; Valor leaves
    // it out and is nullable.
    server.on("meta", Reply{ResultSet{{{"Nome", "varchar(30)", false}, {"Valor", "money"}}, {}}});
    ASSERT_TRUE(succeeded(db.exec("meta")));
    SQLCHAR name[64];
    SQLSMALLINT len = 0, type = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    ASSERT_TRUE(
        succeeded(SQLDescribeCol(db.stmt(), 1, name, sizeof name, &len, &type, &size, &digits, &nullable)));
    EXPECT_STREQ(reinterpret_cast<char*>(name), "Nome");
    EXPECT_EQ(type, SQL_VARCHAR);
    EXPECT_EQ(size, 30u);
    EXPECT_EQ(nullable, SQL_NO_NULLS);
    ASSERT_TRUE(
        succeeded(SQLDescribeCol(db.stmt(), 2, name, sizeof name, &len, &type, &size, &digits, &nullable)));
    EXPECT_STREQ(reinterpret_cast<char*>(name), "Valor");
    // ODBC has no money type, so the driver describes the column as a decimal with four fraction
    // digits.
    EXPECT_EQ(type, SQL_DECIMAL);
    EXPECT_EQ(digits, 4);
    EXPECT_EQ(nullable, SQL_NULLABLE);
    // The set has columns but no rows: its description is complete, yet the first fetch is already
    // the end.
    EXPECT_EQ(db.fetch(), SQL_NO_DATA);
}

TEST_F(TdsResult, ErrorAfterRowCountShowsOnlyThroughMoreResults) {
    server.on("update t", Reply{RowCount{3}, error(50000, 16, 1, "falhou depois", "CompProc", 12)});
    // The count precedes the error in the reply, so the statement itself succeeds. A caller that
    // stops here never learns that the batch failed.
    ASSERT_EQ(db.exec("update t"), SQL_SUCCESS);
    EXPECT_EQ(db.rowCount(), 3);
    EXPECT_EQ(db.moreResults(), SQL_ERROR);
    const auto diags = db.stmtDiags();
    ASSERT_EQ(diags.size(), 1);
    EXPECT_EQ(diags[0].native, 50000);
    EXPECT_TRUE(diags[0].text.endsWith("falhou depois")) << diags[0].text.toStdString();
    EXPECT_TRUE(diags[0].text.startsWith("[FreeTDS][SQL Server]")) << diags[0].text.toStdString();
    // The error was one step in the reply and not its end; it takes another call to get there.
    EXPECT_EQ(db.moreResults(), SQL_NO_DATA);
    // The client read the reply to its end, so it had nothing to cancel.
    EXPECT_FALSE(server.attentionSeen());
}

TEST_F(TdsResult, SeveralErrorsAndInfoBeforeAnyResult) {
    server.on("bad", Reply{info(5701, "aviso"), error(208, 16, 1, "Invalid object name 'x'."),
                           error(2812, 16, 62, "Could not find stored procedure 'p'.")});
    // With no result ahead of the errors, the statement itself fails and all three messages can be
    // read at once, without moreResults.
    ASSERT_EQ(db.exec("bad"), SQL_ERROR);
    const auto diags = db.stmtDiags();
    ASSERT_EQ(diags.size(), 3);
    // The driver manager ranks errors before informational records.
    EXPECT_EQ(diags[0].native, 208);
    // The driver turns the server's number into an ODBC state, here the one for a missing table.
    EXPECT_EQ(diags[0].state, "42S02");
    EXPECT_EQ(diags[1].native, 2812);
    EXPECT_TRUE(diags[1].text.endsWith("Could not find stored procedure 'p'."));
    EXPECT_EQ(diags[2].state, "01000");
    EXPECT_EQ(diags[2].native, 5701);
    EXPECT_TRUE(diags[2].text.endsWith("aviso"));
}

TEST_F(TdsResult, SeveralResultsInOneReply) {
    server.on("multi", Reply{RowCount{2}, ResultSet{{{"n", "int"}}, {{7}, {8}}}, RowCount{0}});
    ASSERT_EQ(db.exec("multi"), SQL_SUCCESS);
    EXPECT_EQ(db.rowCount(), 2);
    ASSERT_EQ(db.moreResults(), SQL_SUCCESS);
    // Reads to the end of this row set only; the count behind it still needs a moreResults of its
    // own.
    const auto rows = db.rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1][0], QString("8"));
    // A count of 0 is a result like any other: it is reported with SQL_SUCCESS, and only the call
    // after it gives SQL_NO_DATA.
    ASSERT_EQ(db.moreResults(), SQL_SUCCESS);
    EXPECT_EQ(db.rowCount(), 0);
    EXPECT_EQ(db.moreResults(), SQL_NO_DATA);
}

TEST_F(TdsResult, UnmatchedBatchGetsEmptySuccess) {
    // With neither a row set nor a count in the answer, ODBC reports SQL_NO_DATA, which here is a
    // success and not a failure.
    EXPECT_EQ(db.exec("SET NOCOUNT ON"), SQL_NO_DATA);
    EXPECT_TRUE(server.statements().contains("SET NOCOUNT ON"));
}

TEST_F(TdsResult, RulesNewestFirstOneShotAndRegex) {
    server.addRule(Rule::regex("(?i)^select .* from winprop", Reply{ResultSet{{{"n", "int"}}, {{1}}}}));
    server.addRule(
        Rule::regex("(?i)^select .* from winprop", Reply{ResultSet{{{"n", "int"}}, {{2}}}}).oneShot());
    // Both rules match, and the one added last is asked first. It answers 2 once and is spent, so
    // the older rule answers 1 from then on.
    const char* expected[] = {"2", "1", "1"};
    for (const char* e : expected) {
        ASSERT_TRUE(succeeded(db.exec("SELECT x FROM WinProp")));
        const auto rows = db.rows();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][0], QString(e));
    }
}

TEST_F(TdsResult, ClosingWithPendingResultsSendsAttention) {
    // Far more than the socket buffers hold, so the cancel meets the reply in flight.
    ResultSet rs{{{"n", "int"}, {"t", "nvarchar(200)"}}, {}};
    // 200 characters take 400 bytes in UTF-16, so the 50,000 rows come to about 20 MB.
    const QString wide(200, QChar(u'w'));
    for (int i = 0; i < 50000; ++i)
        rs.rows.append(Row{i, wide});
    server.on("many", Reply{rs, RowCount{1}});
    ASSERT_TRUE(succeeded(db.exec("many")));
    // One row is read and no more, so that closing the cursor finds the rest of the reply pending.
    ASSERT_TRUE(succeeded(db.fetch()));
    db.closeCursor();
    // The connection stays usable after the cancel.
    server.on("after", Reply{ResultSet{{{"n", "int"}}, {{42}}}});
    ASSERT_TRUE(succeeded(db.exec("after")));
    const auto rows = db.rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], QString("42"));
    // Checked only after another statement was answered: the attention went out earlier on the
    // same connection, so the server must have met it by now.
    EXPECT_TRUE(server.attentionSeen());
}

TEST_F(TdsResult, QueryTimeOutCancelsASlowReply) {
    Reply slow{ResultSet{{{"n", "int"}}, {{1}}}};
    // Ten seconds against a time-out of one, so the client gives up well before the answer is due.
    slow.delayMs = 10000;
    server.on("lento", slow);
    // The probe's exec allocates and runs its statement in one go, which leaves no moment to set a
    // time-out; the test therefore uses a handle of its own.
    SQLHSTMT s = SQL_NULL_HSTMT;
    ASSERT_TRUE(succeeded(SQLAllocHandle(SQL_HANDLE_STMT, db.dbc(), &s)));
    ASSERT_TRUE(succeeded(SQLSetStmtAttr(s, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(1), 0)));
    SQLCHAR sql[] = "lento";
    EXPECT_EQ(SQLExecDirect(s, sql, SQL_NTS), SQL_ERROR);
    SQLCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT len = 0;
    SQLCHAR msg[256];
    ASSERT_TRUE(succeeded(SQLGetDiagRec(SQL_HANDLE_STMT, s, 1, state, &native, msg, sizeof msg, &len)));
    EXPECT_STREQ(reinterpret_cast<char*>(state), "HYT00");
    // The probe does not know this handle, so the test frees it, after reading the diagnostics
    // that go with it.
    SQLFreeHandle(SQL_HANDLE_STMT, s);
    EXPECT_TRUE(server.attentionSeen());
    // The connection goes on, with no trace of the cancelled answer.
    server.on("depois", Reply{ResultSet{{{"n", "int"}}, {{2}}}});
    ASSERT_TRUE(succeeded(db.exec("depois")));
    const auto rows = db.rows();
    ASSERT_EQ(rows.size(), 1u);
    // A 1 here would be the late answer of the cancelled statement, taken for the answer to this
    // one.
    EXPECT_EQ(rows[0][0], QString("2"));
}

} // namespace

// What the fill of exact decimals rests on: FreeTDS gives decimals as text
// with every digit and the column's scale, but fills SQL_C_NUMERIC with
// scale 0 whatever the column's scale and the descriptor say.
TEST_F(TdsResult, DecimalsArriveExactAsTextAndWithoutTheirFractionAsNumericStructs) {
    struct Case {
        const char* type;
        const char* value;
        const char* text;  // as SQL_C_CHAR
        const char* whole; // the magnitude of SQL_C_NUMERIC
    };
    // The values go to the edges: 38 digits with and without a fraction, a zero that must keep its
    // two decimals as text, and fractions such as -0.01 whose whole part is 0.
    const Case cases[] = {
        {"decimal(38,0)", "99999999999999999999999999999999999999", "99999999999999999999999999999999999999",
         "99999999999999999999999999999999999999"},
        {"decimal(18,2)", "9999999999999999.99", "9999999999999999.99", "9999999999999999"},
        {"decimal(18,2)", "-0.01", "-0.01", "0"},
        {"decimal(18,2)", "0", "0.00", "0"},
        {"decimal(38,10)", "-1234567890123456789012345678.0123456789",
         "-1234567890123456789012345678.0123456789", "1234567890123456789012345678"},
        {"decimal(5,5)", "0.00001", "0.00001", "0"},
    };
    ResultSet rs;
    Row row;
    for (const Case& c : cases) {
        rs.columns.append(Column(QString("c_%1").arg(rs.columns.size()), c.type));
        row.append(Value(c.value));
    }
    rs.rows = {row};
    server.on("select decimals", Reply{rs});

    ASSERT_TRUE(succeeded(db.exec("select decimals")));
    ASSERT_TRUE(succeeded(db.fetch()));
    for (int i = 0; i < int(std::size(cases)); ++i)
        EXPECT_EQ(db.text(i + 1), QString::fromLatin1(cases[i].text)) << cases[i].type;

    // Run a second time because the only row has been read, and the columns must be bound before
    // the fetch that fills them.
    ASSERT_TRUE(succeeded(db.exec("select decimals")));
    // Sized in full before binding: the driver keeps the addresses of the elements until the
    // fetch, so neither vector may grow in between.
    std::vector<SQL_NUMERIC_STRUCT> numbers(std::size(cases));
    std::vector<SQLLEN> indicators(std::size(cases));
    SQLHDESC ard = SQL_NULL_HDESC;
    ASSERT_TRUE(succeeded(SQLGetStmtAttr(db.stmt(), SQL_ATTR_APP_ROW_DESC, &ard, 0, nullptr)));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const auto column = static_cast<SQLUSMALLINT>(i + 1);
        ASSERT_TRUE(succeeded(SQLBindCol(db.stmt(), column, SQL_C_NUMERIC, &numbers[size_t(i)],
                                         sizeof(SQL_NUMERIC_STRUCT), &indicators[size_t(i)])));
        // The descriptor's precision and scale, as ODBC has them set.
        const SqlType t = *SqlType::parse(cases[i].type);
        ASSERT_TRUE(
            succeeded(SQLSetDescField(ard, column, SQL_DESC_PRECISION,
                                      reinterpret_cast<SQLPOINTER>(static_cast<SQLLEN>(t.precision)), 0)));
        ASSERT_TRUE(succeeded(SQLSetDescField(
            ard, column, SQL_DESC_SCALE, reinterpret_cast<SQLPOINTER>(static_cast<SQLLEN>(t.scale)), 0)));
        // Has to come last: changing the precision or scale of a bound record unbinds the column,
        // and setting the data pointer binds it again.
        ASSERT_TRUE(succeeded(SQLSetDescField(ard, column, SQL_DESC_DATA_PTR, &numbers[size_t(i)], 0)));
    }
    ASSERT_TRUE(succeeded(db.fetch()));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const SQL_NUMERIC_STRUCT& n = numbers[size_t(i)];
        // The fraction is dropped, not rounded: 9999999999999999.99 arrives as 9999999999999999
        // with scale 0.
        EXPECT_EQ(n.scale, 0) << cases[i].type;
        unsigned char bytes[16];
        std::copy(std::begin(n.val), std::end(n.val), bytes);
        // The struct's sign is left out and only the magnitude compared, so -0.01 is expected as
        // 0, and the negative decimal(38,10) as its 28 whole digits without a minus.
        const auto magnitude = Decimal::fromMagnitude(bytes, false, 0);
        ASSERT_TRUE(magnitude) << cases[i].type;
        EXPECT_EQ(magnitude->toText(), cases[i].whole) << cases[i].type;
    }
}
