#include "platform/serverbrowser.h"
#include "tests/login/browser_responder.h"

#include <gtest/gtest.h>

using namespace ajustor;
using platform::BrowserTarget;
using test::BrowserResponder;

namespace {

TEST(ServerBrowser, ParsesAnswers) {
    const auto r = &BrowserResponder::reply;
    const struct Case {
        const char* what;
        QByteArray datagram;
        QStringList names;
    } cases[] = {
        {"default instance",
         r("ServerName;LOJA01;InstanceName;MSSQLSERVER;IsClustered;No;Version;11.0;tcp;1433;;"),
         {"LOJA01"}},
        {"two instances",
         r("ServerName;LOJA01;InstanceName;SQLEXPRESS;IsClustered;No;Version;11.0;tcp;50123;;"
           "ServerName;LOJA01;InstanceName;VANTREL;IsClustered;No;Version;12.0;tcp;50124;;"),
         {"LOJA01\\SQLEXPRESS", "LOJA01\\VANTREL"}},
        {"not an answer", QByteArray("\x04\x05\x00xx", 5), {}},
        {"size beyond the datagram", QByteArray("\x05\xff\x00ServerName;A;;", 16), {}},
        {"too short", QByteArray("\x05\x01", 2), {}},
        {"no server name", r("InstanceName;X;;"), {}},
        // Found by fuzzing: a backslash in either part made a name that
        // names no server ("LOJA01\\MSSQLSERVE\\").
        {"backslash in the instance",
         r("ServerName;LOJA01;InstanceName;MSSQLSERVE\\;tcp;1433;;ServerName;LOJA02;InstanceName;A;;"),
         {"LOJA02\\A"}},
        {"backslash in the server", r("ServerName;LOJA\\01;InstanceName;A;;"), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::parseBrowserResponse(c.datagram), c.names) << c.what;
    EXPECT_EQ(platform::browserRequest(), QByteArray(1, 0x02));
}

TEST(ServerBrowser, TargetsStayOnThisComputer) {
    const QHostAddress lo(QHostAddress::LocalHost);
    const struct Case {
        QString setting;
        QList<BrowserTarget> targets;
    } cases[] = {
        {"127.0.0.1", {{lo, 1434}}},
        {" 127.0.0.1:5000 ; 127.0.0.1:5000, [::1]:7",
         {{lo, 5000}, {QHostAddress(QHostAddress::LocalHostIPv6), 7}}},
        {"127.0.0.2", {{QHostAddress("127.0.0.2"), 1434}}},
        {"10.0.0.1", {}},
        {"255.255.255.255", {}},
        {"192.168.0.255:1434,127.0.0.1", {{lo, 1434}}},
        {"localhost", {}},
        {"127.0.0.1:0", {}},
        {"127.0.0.1:99999", {}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::parseBrowserTargets(c.setting), c.targets) << c.setting.toStdString();

    qunsetenv("AJUSTOR_SQLBROWSER_TARGETS");
    EXPECT_EQ(platform::currentServerBrowserSettings().targets, (QList<BrowserTarget>{{lo, 1434}}));
    qputenv("AJUSTOR_SQLBROWSER_TARGETS", "10.1.1.1");
    EXPECT_TRUE(platform::currentServerBrowserSettings().targets.isEmpty());
    EXPECT_EQ(platform::serverBrowser().listSqlServers(), std::nullopt);
    qunsetenv("AJUSTOR_SQLBROWSER_TARGETS");
}

TEST(ServerBrowser, CollectsAnswersFromTheLoopbackResponder) {
    BrowserResponder responder({
        BrowserResponder::reply("ServerName;LOJA01;InstanceName;MSSQLSERVER;tcp;1433;;"),
        BrowserResponder::reply(
            "ServerName;LOJA02;InstanceName;SQLEXPRESS;tcp;1;;ServerName;loja01;InstanceName;MSSQLSERVER;;"),
        QByteArray("garbage"),
    });
    auto client = platform::makeBrowserProtocolClient(
        {{{QHostAddress(QHostAddress::LocalHost), responder.port()}}, 500});
    EXPECT_EQ(client->listSqlServers(), (QStringList{"LOJA01", "LOJA02\\SQLEXPRESS"}));
    EXPECT_EQ(responder.requests(), 1);

    // Nobody listening: an empty list once the wait is over.
    BrowserResponder silent({});
    auto quiet =
        platform::makeBrowserProtocolClient({{{QHostAddress(QHostAddress::LocalHost), silent.port()}}, 100});
    EXPECT_EQ(quiet->listSqlServers(), QStringList());

    // Targets outside this computer are dropped even when put in by hand.
    auto outside = platform::makeBrowserProtocolClient({{{QHostAddress("10.0.0.1"), 1434}}, 100});
    EXPECT_EQ(outside->listSqlServers(), std::nullopt);
}

} // namespace
