// The connection manager without a server: settings, protected password,
// isolation-level table and the connection strings it builds.
#include "data/cdata.h"
#include "platform/systeminfo.h"
#include "tests/support/test_context.h"

#include <gtest/gtest.h>

using namespace ajustor;

namespace {

TEST(Cdata, PasswordIsKeptOnlyProtected) {
    test::TestContext ctx;
    cdata data;
    data.SetSQLPassword("segredo");
    // The field holds the sealed text, which the string buffer of the test context can open again.
    // Code that needs the plain password has to go through that buffer.
    EXPECT_FALSE(data.SQLPassword.isEmpty());
    EXPECT_FALSE(data.SQLPassword.contains("segredo"));
    EXPECT_EQ(ctx.stringBuffer->LoadBuffer(ctx.stringBuffer->BuildBuffer(), data.SQLPassword), "segredo");
    data.SQLServer = "srv";
    // Neither the password nor a key for it is in this string, so the string can be shown without
    // giving the password away.
    EXPECT_FALSE(data.mainConnectionString().contains("segredo"));
    EXPECT_FALSE(data.mainConnectionString().contains("PWD"));
}

TEST(Cdata, ConnectionStringsOfBothConnections) {
    test::TestContext ctx;
    cdata data;
    data.SQLServer = "srv\\SQL2012";
    // An empty database still writes its key, as Database={}, and is not left out.
    data.SQLDatabase = "";
    data.SQLTrustedConnection = true;
    // The workstation is the computer name and the user name joined by " # ".
    const QString wsid = platform::systemInfo().computerName() + " # " + platform::systemInfo().userName();
    EXPECT_EQ(cdata::workstationId(), wsid);
    EXPECT_EQ(data.mainConnectionString(),
              "Driver={FreeTDS};Server={srv\\SQL2012};Database={};APP={Ajustor};WSID={" + wsid +
                  "};TDS_Version={7.4};ClientCharset={UTF-8};Trusted_Connection={Yes};");
    data.BackofficeSQLServer = "matriz";
    data.BackofficeSQLDatabase = "erp";
    data.BackofficeWindowsAuthentication = true; // read by nothing
    // The backoffice string has its own application name and carries no WSID, so the two
    // connections can be told apart on the server.
    EXPECT_EQ(data.backofficeConnectionString(),
              "Driver={FreeTDS};Server={matriz};Database={erp};APP={Ajustor backoffice connection};"
              "TDS_Version={7.4};ClientCharset={UTF-8};");
}

TEST(Cdata, IsolationLevelTableLivesWithTheManager) {
    // The table exists only while a manager does. Before the first one and after the last one the
    // pointer is null, so code running outside that time must check it.
    EXPECT_EQ(IsolationLevel(), nullptr);
    {
        cdata data;
        ASSERT_NE(IsolationLevel(), nullptr);
        // Several names share a number: Browse and ReadUncommitted are 256, CursorStability and
        // ReadCommitted 4096, Isolated and Serializable 1048576. A number therefore cannot be
        // turned back into one name.
        const std::pair<const char*, int> expected[] = {
            {"Browse", 256},           {"Chaos", 16},
            {"CursorStability", 4096}, {"Isolated", 1048576},
            {"ReadCommitted", 4096},   {"ReadUncommitted", 256},
            {"RepeatableRead", 65536}, {"Serializable", 1048576},
            {"Unspecified", -1},
        };
        // The size is compared too, so an entry added to the table without one here fails the
        // test.
        EXPECT_EQ(IsolationLevel()->size(), int(std::size(expected)));
        for (const auto& [name, value] : expected)
            EXPECT_EQ(IsolationLevel()->get(name), Value(value)) << name;
        EXPECT_EQ(data.Connection.CommandTimeout, 0);
        EXPECT_EQ(data.Connection.CursorLocation, 3);
        EXPECT_EQ(data.BackofficeConnection.CommandTimeout, 0);
        // Both calls work on closed connections: they succeed and change the setting with no
        // server present.
        EXPECT_TRUE(data.SetSQLEnvironment());
        EXPECT_EQ(data.Connection.IsolationLevel, isolation::ReadUncommitted);
        // True selects ReadCommitted, and the second argument names the connection to change.
        data.ChangeIsolationLevel(true, &data.BackofficeConnection);
        EXPECT_EQ(data.BackofficeConnection.IsolationLevel, isolation::ReadCommitted);
        data.SQLOutput.set("x", Value(1));
        // Destroyed without ever opening a connection: no error, nothing shown.
    }
    EXPECT_EQ(IsolationLevel(), nullptr);
}

} // namespace
