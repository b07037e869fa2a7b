// After a login, the password is nowhere in the program's memory: the scan
// of the heap, the anonymous mappings and the live stack finds none of the
// copies the connection open made (the clear password, the connection
// string with PWD, their conversions). The scripted server runs as a process
// of its own, so that its copy of the expected password is not in ours, and
// it accepts only the exact user and password.
#include "tests/support/secret_scan.h"

#include "core/stringbuffer.h"
#include "data/cdata.h"
#include "tests/support/test_context.h"
#include "tests/tds/tds_server_process.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace ajustor;
using namespace ajustor::test;

namespace {

QString view(std::u16string_view s) {
    return QString::fromRawData(reinterpret_cast<const QChar*>(s.data()), qsizetype(s.size()));
}

TEST(PasswordInMemory, NoCopyOfOursIsLeftAfterALogin) {
    if (!memoryScanAvailable())
        GTEST_SKIP() << "the scan replaces free, which the sanitizer's allocator owns";
    struct Case {
        std::u16string_view user;
        std::u16string_view password;
    };
    // Distinctive passwords (nothing else in the process holds them); one
    // with a "}" that FreeTDS takes only written bare; one with accents,
    // whose UTF-8 and UTF-16 forms differ.
    const Case cases[] = {
        {u"operador", u"Kq7#vZ2p!Wm9xRtLj4"},
        {u"operador", u"zQ8}wL3#pXk0Yd"},
        {u"joão", u"Çofre#ãé9Wq7vL"},
    };
    for (const Case& c : cases) {
        // The trace names the case by its position: its text would be a copy.
        SCOPED_TRACE(&c - cases);
        TestContext ctx;
        tds::ServerProcess server;
        ASSERT_TRUE(server.start("{\"login\": {\"user\": " + tds::jsonString(c.user) +
                                     ", \"password\": " + tds::jsonString(c.password) + "}}",
                                 ctx.root()));
        {
            const DriverFreesWiped scope;
            cdata data;
            ctx.data = &data;
            data.SQLServer = QStringLiteral("127.0.0.1,%1").arg(server.port());
            data.SQLUserName = view(c.user);
            data.SetSQLPassword(view(c.password));
            // The server takes only this password: the login proves it went out whole.
            ASSERT_TRUE(data.OpenConnection(true))
                << data.Connection.Errors.value(0).description.toStdString();
            const std::vector<SecretHit> hits = findSecret(c.password);
            EXPECT_TRUE(hits.empty()) << describe(hits);
            data.CloseConnection();
            ctx.data = nullptr;
        }
    }
}

TEST(PasswordInMemory, TheScanSeesLiveAndReleasedCopiesButNotWipedOnes) {
    if (!memoryScanAvailable())
        GTEST_SKIP() << "the scan replaces free, which the sanitizer's allocator owns";
    static constexpr std::u16string_view secret = u"Tx4!sentinela#Qw8";
    const auto encodings = [](const std::vector<SecretHit>& hits) {
        QStringList out;
        for (const SecretHit& h : hits)
            out << h.encoding;
        out.sort();
        return out.join(QLatin1Char(' ')).toStdString();
    };
    QString utf16(reinterpret_cast<const QChar*>(secret.data()), qsizetype(secret.size()));
    QByteArray utf8 = utf16.toUtf8();
    EXPECT_EQ(encodings(findSecret(secret)), "UTF-16 UTF-8");
    wipe(utf16);
    wipe(utf8);
    EXPECT_EQ(encodings(findSecret(secret)), "");

    // Released without a wipe: the bytes stay in the free block.
    QByteArray block(500, 'x');
    std::memcpy(block.data() + 200, secret.data(), secret.size() * 2);
    block = QByteArray();
    EXPECT_EQ(encodings(findSecret(secret)), "UTF-16");
}

} // namespace
