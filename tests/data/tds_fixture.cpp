/*
 * Connects a test's data object to the local scripted server, and reads back what that server
 * received so a test can check the statements sent.
 */
#include "tds_fixture.h"

namespace ajustor::test {

void DataTds::SetUp() {
    ASSERT_TRUE(server.start());
    data = std::make_unique<cdata>();
    ctx.data = data.get();
    data->SQLServer = QStringLiteral("127.0.0.1,%1").arg(server.port());
    data->SQLDatabase = QStringLiteral("db");
    data->SQLUserName = QStringLiteral("u");
    data->SetSQLPassword(QStringLiteral("p"));
    activeSession = std::make_unique<ActiveSessionScope>(session);
    setTerminator([this](int status) { terminations.push_back(status); });
    ASSERT_TRUE(data->OpenConnection());
    // Drops the requests made while connecting, so a test sees just its own.
    server.clearRequests();
}

void DataTds::TearDown() {
    // The terminator captures this fixture, so it must be gone before the fixture is destroyed.
    setTerminator({});
    data.reset();
    ctx.data = nullptr;
    activeSession.reset();
}

QStringList DataTds::sent() const {
    QStringList out;
    for (const QString& s : server.statements())
        if (!s.trimmed().isEmpty())
            out.append(s);
    return out;
}

tds::Request DataTds::lastStatement() const {
    const QList<tds::Request> all = server.requests();
    // Searches from the newest request back; an Rpc counts even when its text is blank.
    for (qsizetype i = all.size() - 1; i >= 0; --i) {
        const tds::Request& r = all[i];
        if ((r.kind == tds::Request::Kind::Batch && !r.text.trimmed().isEmpty()) ||
            r.kind == tds::Request::Kind::Rpc)
            return r;
    }
    return {};
}

} // namespace ajustor::test
