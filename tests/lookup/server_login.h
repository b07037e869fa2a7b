#pragma once
// Logs a connection manager in to the scripted server for the lookup tests.
#include "data/cdata.h"
#include "tests/tds/tds_test_server.h"

namespace ajustor::test {

/// Opens the connection to the (started) server.
inline bool logInToServer(const tds::TdsTestServer& server, cdata& data) {
    data.SQLServer = QStringLiteral("127.0.0.1,%1").arg(server.port());
    data.SQLUserName = QStringLiteral("u");
    data.SetSQLPassword(QStringLiteral("p"));
    return data.OpenConnection();
}

} // namespace ajustor::test
