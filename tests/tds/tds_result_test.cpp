// Row sets, row counts and server messages as the real ODBC + FreeTDS client sees them.
#include "tests/tds/odbc_probe.h"
#include "tests/tds/tds_test_server.h"

#include <gtest/gtest.h>

using namespace ajustor;
using namespace ajustor::tds;
using namespace ajustor::tds::testing;

namespace {

class TdsResult : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        ASSERT_TRUE(db.connect(server.connectionString())) << db.connDiags().value(0).text.toStdString();
    }
    TdsTestServer server;
    OdbcProbe db;
};

TEST_F(TdsResult, LoginIsRecorded)
{
    const auto logins = server.requests(Request::Kind::Login);
    ASSERT_EQ(logins.size(), 1);
    EXPECT_EQ(logins[0].login.userName, "u");
    EXPECT_EQ(logins[0].login.database, "db");
    EXPECT_EQ(logins[0].login.appName, "Ajustor");
    EXPECT_EQ(logins[0].login.hostName, "tdstest");
    EXPECT_TRUE(logins[0].login.passwordGiven);
}

TEST_F(TdsResult, SimpleRowSet)
{
    server.on("select 1", Reply{ResultSet{{{"a", "int"}, {"b", "nvarchar(10)"}}, {{1, "x"}, {Value(), "é"}}}});
    ASSERT_TRUE(succeeded(db.exec("select 1")));
    const auto rows = db.rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], QString("1"));
    EXPECT_EQ(rows[0][1], QString("x"));
    EXPECT_EQ(rows[1][0], std::nullopt);
    EXPECT_EQ(rows[1][1], QString("é"));
    EXPECT_EQ(server.statements(), QStringList{"select 1"});
}

} // namespace
