// Parameterised statements and procedure calls: what FreeTDS sends, and
// output parameters and return status coming back.
#include "tests/tds/odbc_probe.h"
#include "tests/tds/tds_test_server.h"

#include <gtest/gtest.h>

using namespace ajustor;
using namespace ajustor::tds;
using namespace ajustor::tds::testing;

namespace {

// Each test gets its own listening server and a probe already connected to it. A test either uses
// the probe's statement through db.stmt() or allocates its own handle on db.dbc() and frees it at
// the end.
class TdsRpc : public ::testing::Test {
protected:
    // The connection string is taken from the server after it has started, so the order matters. A
    // fatal failure in SetUp makes gtest skip the test body, so no test runs without a connection.
    void SetUp() override {
        ASSERT_TRUE(server.start());
        ASSERT_TRUE(db.connect(server.connectionString()));
    }
    // Members are destroyed in reverse order, so the probe declared below goes away before the
    // server it is connected to.
    TdsTestServer server;
    OdbcProbe db;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
};

// Six markers, one for each SQLBindParameter call in Bound::bind. A change here needs the same
// change in Sent, Bound and expectBoundValues.
constexpr const char* Query =
    "select ok from t where a = ? and b = ? and c = ? and d = ? and e = ? and f = ?";
// Query after the driver has turned each ? into @P1 to @P6. It serves both as the text the
// server's rule matches and as the text expected in the recorded request.
constexpr const char* Sent =
    "select ok from t where a = @P1 and b = @P2 and c = @P3 and d = @P4 and e = @P5 and f = @P6";

// Binds six parameters of different types on the probe's current statement.
struct Bound {
    // ODBC keeps the addresses of these fields and reads them at execution, so a Bound must stay
    // alive and in place until the last execute of its statement.
    SQLINTEGER a = 42;
    SQLLEN aInd = 0;
    // SQL_NTS in bInd makes the driver find the length from the terminating NUL, so the text must
    // leave room for it.
    char b[16] = "Atenção";
    SQLLEN bInd = SQL_NTS;
    double c = 1.25;
    SQLLEN cInd = 0;
    SQL_TIMESTAMP_STRUCT d{2023, 7, 14, 10, 20, 30, 0};
    SQLLEN dInd = 0;
    // The 0 is not sent: SQL_NULL_DATA in eInd makes this parameter NULL whatever the value holds.
    SQLINTEGER e = 0;
    SQLLEN eInd = SQL_NULL_DATA;
    // 9000 characters are more than the 8000 a varchar(n) can hold, which forces varchar(max).
    // fInd gives the length explicitly and must equal the size of this string.
    std::string f = std::string(9000, 'x');
    SQLLEN fInd = 9000;

    // Stops at the first bind that fails. The sizes given here reappear in the declared types: 50
    // for the second parameter becomes varchar(50).
    bool bind(SQLHSTMT s) {
        return succeeded(
                   SQLBindParameter(s, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &a, 0, &aInd)) &&
               succeeded(
                   SQLBindParameter(s, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 50, 0, b, 0, &bInd)) &&
               succeeded(
                   SQLBindParameter(s, 3, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &c, 0, &cInd)) &&
               succeeded(SQLBindParameter(s, 4, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 23,
                                          3, &d, 0, &dInd)) &&
               succeeded(
                   SQLBindParameter(s, 5, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &e, 0, &eInd)) &&
               succeeded(SQLBindParameter(s, 6, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_LONGVARCHAR, f.size(), 0,
                                          f.data(), 0, &fInd));
    }
};

// Checks the six bound parameters in marker order: name, declared type, value and direction. Its
// ASSERT returns only from this function, so a caller carries on after a size mismatch, with the
// test marked as failed.
void expectBoundValues(const Request& r) {
    struct Expect {
        const char* type;
        Value value;
    };
    // Same order as the binds. The timestamp is bound with three decimals but declared as
    // datetime2(7), and the empty Value stands for the NULL in the fifth place.
    const Expect expected[] = {
        {"int", 42},      {"varchar(50)", "Atenção"},
        {"float", 1.25},  {"datetime2(7)", QDateTime(QDate(2023, 7, 14), QTime(10, 20, 30))},
        {"int", Value()}, {"varchar(max)", QString(9000, 'x')},
    };
    const QList<Parameter> bound = r.boundParameters();
    // Has to be fatal, because the loop indexes expected by the size of bound.
    ASSERT_EQ(bound.size(), qsizetype(std::size(expected)));
    for (int i = 0; i < bound.size(); ++i) {
        EXPECT_EQ(bound[i].name, QString("@P%1").arg(i + 1));
        EXPECT_EQ(bound[i].typeText, expected[i].type) << i;
        // Compared inside EXPECT_TRUE with a message cut to 40 characters, so a mismatch in the
        // last value does not print all 9000.
        EXPECT_TRUE(bound[i].value == expected[i].value)
            << i << " got " << bound[i].value.toText().left(40).toStdString();
        EXPECT_FALSE(bound[i].output) << i;
    }
}

TEST_F(TdsRpc, ExecDirectWithParametersSendsExecuteSql) {
    server.on(Sent, Reply{ResultSet{{{"ok", "int"}}, {{1}}}});
    ASSERT_TRUE(succeeded(SQLAllocHandle(SQL_HANDLE_STMT, db.dbc(), &stmt)));
    Bound p;
    ASSERT_TRUE(p.bind(stmt));
    // SQLExecDirect takes a non-const SQLCHAR pointer, so the constant is copied into a buffer of
    // its own.
    QByteArray q(Query);
    ASSERT_EQ(SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(q.data()), SQL_NTS), SQL_SUCCESS);
    EXPECT_EQ(SQLFetch(stmt), SQL_SUCCESS);

    const auto rpcs = server.requests(Request::Kind::Rpc);
    ASSERT_EQ(rpcs.size(), 1);
    EXPECT_EQ(rpcs[0].rpcName, "sp_executesql");
    EXPECT_EQ(rpcs[0].text, Sent);
    // sp_executesql takes the statement first and the parameter declarations second, so index 1
    // holds the declarations. The bound values follow them, which is why expectBoundValues goes
    // through boundParameters() and not this list.
    EXPECT_TRUE(rpcs[0].parameters[1].value.toText().startsWith("@P1 INT,@P2 VARCHAR(50),"));
    expectBoundValues(rpcs[0]);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
}

// The first execute prepares and runs in one call, and the second runs the prepared handle.
// sp_execute carries that handle and not the SQL, yet both requests must report Sent as their
// text, so the server has to link the handle back to the statement.
TEST_F(TdsRpc, PreparedStatementRunsTwiceUnderOneHandle) {
    server.on(Sent, Reply{ResultSet{{{"ok", "int"}}, {{1}}}});
    ASSERT_TRUE(succeeded(db.prepareAndBind(Query)));
    Bound p;
    ASSERT_TRUE(p.bind(db.stmt()));
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(SQLExecute(db.stmt()), SQL_SUCCESS) << run;
        EXPECT_EQ(db.rows().size(), 1u);
        // ODBC refuses to execute a statement again while its cursor is open, so without this the
        // second run would fail.
        db.closeCursor();
    }
    const auto rpcs = server.requests(Request::Kind::Rpc);
    ASSERT_EQ(rpcs.size(), 2);
    EXPECT_EQ(rpcs[0].rpcName, "sp_prepexec");
    EXPECT_EQ(rpcs[1].rpcName, "sp_execute");
    for (const Request& r : rpcs) {
        EXPECT_EQ(r.text, Sent);
        expectBoundValues(r);
    }
}

// The first marker takes the return status and is not sent as a parameter, so the two bound
// markers lead to one parameter in the request.
TEST_F(TdsRpc, CallEscapeBringsBackOutputParameterAndStatus) {
    server.addRule(Rule::exact("dbo.ProximoNumero",
                               Reply{ReturnStatus{7}, ReturnValue{{}, 1001, SqlType{SqlType::Kind::Int}}}));
    ASSERT_TRUE(succeeded(db.prepareAndBind("{? = call dbo.ProximoNumero(?)}")));
    // The start values show what moved: 5 must reach the server as input and come back as 1001,
    // while a status still at -1 would mean nothing was written to it.
    SQLINTEGER status = -1, io = 5;
    SQLLEN statusInd = 0, ioInd = 0;
    ASSERT_TRUE(succeeded(SQLBindParameter(db.stmt(), 1, SQL_PARAM_OUTPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0,
                                           &status, 0, &statusInd)));
    ASSERT_TRUE(succeeded(SQLBindParameter(db.stmt(), 2, SQL_PARAM_INPUT_OUTPUT, SQL_C_SLONG, SQL_INTEGER, 0,
                                           0, &io, 0, &ioInd)));
    const SQLRETURN rc = SQLExecute(db.stmt());
    // The reply holds no result set or row count, so SQL_NO_DATA is accepted as well as success.
    ASSERT_TRUE(rc == SQL_NO_DATA || succeeded(rc)) << rc;
    // Output parameters and the return status are only certain to be filled in once all results
    // are consumed, so the loop runs before the two checks below.
    while (succeeded(db.moreResults())) {
    }
    EXPECT_EQ(status, 7);
    EXPECT_EQ(io, 1001);

    const auto rpcs = server.requests(Request::Kind::Rpc);
    ASSERT_EQ(rpcs.size(), 1);
    EXPECT_EQ(rpcs[0].rpcName, "dbo.ProximoNumero");
    ASSERT_EQ(rpcs[0].parameters.size(), 1);
    EXPECT_TRUE(rpcs[0].parameters[0].output);
    EXPECT_EQ(rpcs[0].parameters[0].typeText, "int");
    EXPECT_TRUE(rpcs[0].parameters[0].value == Value(5));
}

TEST_F(TdsRpc, ErrorInsideProcedureFailsTheCall) {
    Error e;
    e.number = 547;
    e.message = "conflito";
    e.procedure = "p";
    e.line = 9;
    // The items are sent in order: a count of one row first, then error 547.
    server.addRule(Rule::exact("p", Reply{RowCount{1}, e}));
    // Counts inside a procedure are no result of their own: the error fails the call.
    ASSERT_EQ(db.exec("{call p}"), SQL_ERROR);
    const auto diags = db.stmtDiags();
    ASSERT_EQ(diags.size(), 1);
    EXPECT_EQ(diags[0].native, 547);
    // Only the end is compared, because the driver puts its own prefixes in front of the server's
    // message.
    EXPECT_TRUE(diags[0].text.endsWith("conflito"));
    EXPECT_EQ(db.moreResults(), SQL_NO_DATA);
    const auto rpcs = server.requests(Request::Kind::Rpc);
    ASSERT_EQ(rpcs.size(), 1);
    EXPECT_EQ(rpcs[0].rpcName, "p");
    EXPECT_TRUE(rpcs[0].parameters.isEmpty());
}

} // namespace

namespace {

// One input parameter per case, as FreeTDS declares and sends it.
TEST_F(TdsRpc, ParameterTypesAsSent) {
    // data holds the raw bytes in the layout cType asks for, and ind is their length, SQL_NTS or
    // SQL_NULL_DATA. typeText and value are what the server must have decoded.
    struct Case {
        const char* name;
        SQLSMALLINT cType;
        SQLSMALLINT sqlType;
        SQLULEN size;
        SQLSMALLINT digits;
        QByteArray data; // the C value's bytes
        SQLLEN ind;
        const char* typeText;
        Value value;
    };
    auto bytesOf = [](const auto& v) { return QByteArray(reinterpret_cast<const char*>(&v), sizeof v); };
    const SQLCHAR bit = 1;
    const SQLBIGINT big = -9000000000LL;
    const SQLSMALLINT small = -7;
    const SQL_DATE_STRUCT date{2021, 3, 4};
    // The array ends in a NUL unit. The nvarchar case passes sizeof wide - 2 to leave it out: six
    // units and the NUL take 14 bytes, so 12 are sent.
    const char16_t wide[] = u"Ação ☃";
    // 5000 characters exceed the 4000 of nvarchar(n), so the type becomes nvarchar(max). In UTF-8
    // each ç takes two bytes, so the buffer holds 10000 bytes.
    const QByteArray longWide = QString(5000, QChar(u'ç')).toUtf8();
    // The decimal case binds 99.5 with scale 4 and expects 99.5000. In the last case the "x" must
    // be ignored, because its indicator says NULL, while the type is still declared as
    // varchar(10).
    const Case cases[] = {
        {"bit", SQL_C_BIT, SQL_BIT, 0, 0, bytesOf(bit), 0, "bit", true},
        {"bigint", SQL_C_SBIGINT, SQL_BIGINT, 0, 0, bytesOf(big), 0, "bigint", qint64(-9000000000LL)},
        {"smallint", SQL_C_SSHORT, SQL_SMALLINT, 0, 0, bytesOf(small), 0, "smallint", -7},
        {"numeric", SQL_C_CHAR, SQL_NUMERIC, 10, 3, QByteArray("-12.345"), SQL_NTS, "numeric(10,3)",
         *Decimal::fromText(u"-12.345")},
        {"decimal", SQL_C_CHAR, SQL_DECIMAL, 18, 4, QByteArray("99.5"), SQL_NTS, "decimal(18,4)",
         *Decimal::fromText(u"99.5000")},
        {"decimal(38,0)", SQL_C_CHAR, SQL_DECIMAL, 38, 0,
         QByteArray("-99999999999999999999999999999999999999"), SQL_NTS, "decimal(38,0)",
         *Decimal::fromText(u"-99999999999999999999999999999999999999")},
        {"date", SQL_C_TYPE_DATE, SQL_TYPE_DATE, 10, 0, bytesOf(date), 0, "date", QDate(2021, 3, 4)},
        {"nvarchar", SQL_C_WCHAR, SQL_WVARCHAR, 20, 0,
         QByteArray(reinterpret_cast<const char*>(wide), sizeof wide - 2), sizeof wide - 2, "nvarchar(20)",
         QString::fromUtf16(wide)},
        {"nvarchar(max)", SQL_C_CHAR, SQL_WLONGVARCHAR, 5000, 0, longWide, SQL_NTS, "nvarchar(max)",
         QString(5000, QChar(u'ç'))},
        {"varbinary", SQL_C_BINARY, SQL_VARBINARY, 4, 0, QByteArray("\xCA\xFE\x00\x01", 4), 4, "varbinary(4)",
         QByteArray("\xCA\xFE\x00\x01", 4)},
        {"null varchar", SQL_C_CHAR, SQL_VARCHAR, 10, 0, QByteArray("x"), SQL_NULL_DATA, "varchar(10)",
         Value()},
    };
    for (const Case& c : cases) {
        // Drops what earlier cases recorded, so that the count of one below refers to this case
        // alone.
        server.clearRequests();
        SQLHSTMT s = SQL_NULL_HSTMT;
        ASSERT_TRUE(succeeded(SQLAllocHandle(SQL_HANDLE_STMT, db.dbc(), &s)));
        // The table is const and the bind wants a writable buffer, so each case works on a copy
        // that lives until after the execute.
        QByteArray data = c.data;
        data.append(QByteArray(4, '\0')); // room for terminators
        SQLLEN ind = c.ind;
        ASSERT_TRUE(succeeded(SQLBindParameter(s, 1, SQL_PARAM_INPUT, c.cType, c.sqlType, c.size, c.digits,
                                               data.data(), data.size(), &ind)))
            << c.name;
        SQLCHAR sql[] = "select ?";
        const SQLRETURN rc = SQLExecDirect(s, sql, SQL_NTS);
        EXPECT_TRUE(rc == SQL_NO_DATA || succeeded(rc)) << c.name;
        SQLFreeHandle(SQL_HANDLE_STMT, s);
        const auto rpcs = server.requests(Request::Kind::Rpc);
        ASSERT_EQ(rpcs.size(), 1) << c.name;
        // Looked up by name, since the position in the raw list also counts the statement and
        // declaration parameters.
        const auto p = rpcs[0].parameter("@P1");
        ASSERT_TRUE(p.has_value()) << c.name;
        EXPECT_EQ(p->typeText, c.typeText) << c.name;
        EXPECT_TRUE(p->value == c.value) << c.name << ": " << p->value.toText().left(30).toStdString() << " ("
                                         << p->value.typeLetter().toLatin1() << ")";
    }
}

} // namespace

namespace {

// The scripted count of 5 must come out of SQLRowCount, and no further result may follow it. n
// starts at -1 so that an unwritten count cannot pass.
TEST_F(TdsRpc, RowCountOfAParameterisedStatement) {
    server.on("update t set a = @P1", Reply{RowCount{5}});
    ASSERT_TRUE(succeeded(SQLAllocHandle(SQL_HANDLE_STMT, db.dbc(), &stmt)));
    SQLINTEGER a = 1;
    SQLLEN ind = 0;
    ASSERT_TRUE(
        succeeded(SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &a, 0, &ind)));
    SQLCHAR sql[] = "update t set a = ?";
    ASSERT_EQ(SQLExecDirect(stmt, sql, SQL_NTS), SQL_SUCCESS);
    SQLLEN n = -1;
    ASSERT_TRUE(succeeded(SQLRowCount(stmt, &n)));
    EXPECT_EQ(n, 5);
    EXPECT_EQ(SQLMoreResults(stmt), SQL_NO_DATA);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
}

} // namespace
