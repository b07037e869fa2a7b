// Connection strings: every value quoted so that no setting can add or
// change a key; what the driver gets for each kind of server name.
#include "data/connectionstring.h"

#include <gtest/gtest.h>

using namespace ajustor;

namespace {

// encodeOdbcValue wraps a value in braces, inside which ";", "=" and "{" are plain text and "}"
// alone needs care. Without FreeTDS each "}" is doubled, so "}};" becomes "{}}}};}": four braces
// for the two, the semicolon, then the closing brace. With FreeTDS a value holding "}" goes bare,
// and is refused when bare text would be misread: a ";" in it, or a brace or a space at its start.
// A zero character is dropped.
TEST(ConnectionString, ValuesAreWrittenSoTheDriverReadsThemBack) {
    struct Case {
        QString value;
        bool freeTds;
        // No value means refused, which must stay apart from the empty text, written as "{}".
        std::optional<QString> written;
    };
    const Case cases[] = {
        {"plain", true, "{plain}"},
        {"", true, "{}"},
        {"a;b=c{d", true, "{a;b=c{d}"},
        {"a}b", false, "{a}}b}"},
        {"}};", false, "{}}}};}"},
        // FreeTDS ends a braced value at the first "}": such values go bare
        // when that is safe, and are refused otherwise.
        {"a}b=c", true, "a}b=c"},
        {"x};APP={evil", true, std::nullopt},
        {"{x}", true, std::nullopt},
        {" a}", true, std::nullopt},
        {QStringLiteral("a") + QChar(0) + "b", true, "{ab}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        EXPECT_EQ(encodeOdbcValue(c.value, c.freeTds), c.written);
    }
}

// For FreeTDS a server name with a comma is split into Server and Port and the space after the
// comma dropped; the other driver gets "srv,1433" whole. An empty text for WSID leaves that key
// out, while an empty database is still written as {}. One value that cannot be written makes the
// whole string empty, so no partial string comes back.
TEST(ConnectionString, KeysForEachKindOfSetting) {
    struct Case {
        const char* name;
        ConnectionSettings settings;
        QString expected;
    };
    const QString tail = "TDS_Version={7.4};ClientCharset={UTF-8};";
    const Case cases[] = {
        {"host and database",
         {"FreeTDS", "srv", "loja", "Ajustor", "PC01 # maria", false},
         "Driver={FreeTDS};Server={srv};Database={loja};APP={Ajustor};WSID={PC01 # maria};" + tail},
        {"instance keeps its backslash",
         {"FreeTDS", "srv\\SQL2012", "", "Ajustor", "", false},
         "Driver={FreeTDS};Server={srv\\SQL2012};Database={};APP={Ajustor};" + tail},
        {"host,port reaches the port",
         {"FreeTDS", "127.0.0.1, 14330", "db", "Ajustor", "", false},
         "Driver={FreeTDS};Server={127.0.0.1};Port={14330};Database={db};APP={Ajustor};" + tail},
        {"Windows authentication",
         {"FreeTDS", "srv", "db", "Ajustor", "", true},
         "Driver={FreeTDS};Server={srv};Database={db};APP={Ajustor};" + tail + "Trusted_Connection={Yes};"},
        {"injection stays inside its value",
         {"FreeTDS", "srv;Database=master", "db;UID=sa", "Ajustor", "", false},
         "Driver={FreeTDS};Server={srv;Database=master};Database={db;UID=sa};APP={Ajustor};" + tail},
        {"another driver",
         {"ODBC Driver 17 for SQL Server", "srv,1433", "d}b", "Ajustor", "", true},
         "Driver={ODBC Driver 17 for SQL Server};Server={srv,1433};Database={d}}b};APP={Ajustor};"
         "Trusted_Connection={Yes};"},
        {"a value that cannot be written", {"FreeTDS", "srv", "x};UID={sa", "Ajustor", "", false}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(buildConnectionString(c.settings), c.expected);
    }
}

TEST(ConnectionString, CredentialsAreQuotedTooAndFitTheRoomTheyAskFor) {
    struct Case {
        QString user;
        QString password;
        bool freeTds;
        QString written; ///< empty: refused
    };
    const Case cases[] = {
        {"u;x", "p=w{", true, "UID={u;x};PWD={p=w{};"},
        {"u", "p}w", true, "UID={u};PWD=p}w;"},
        {"u", "p}w", false, "UID={u};PWD={p}}w};"},
        {"}}}", "}}}}", false, "UID={}}}}}}};PWD={}}}}}}}}};"},
        {"joão", "maçã}ção", true, "UID={joão};PWD=maçã}ção;"},
        {"u", "p};UID={sa", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password.toStdString());
        // The room is fixed from the two lengths before anything is written, so it must cover the
        // worst case, a value made of closing braces. "}}}" and "}}}}" take 13 and 15 characters
        // once doubled, wrapped and given their keys, 28 in all.
        LockedText out(credentialsCapacity(c.user.size(), c.password.size()));
        ASSERT_TRUE(out.isValid());
        const bool written = appendCredentials(out, c.user, c.password, c.freeTds);
        EXPECT_EQ(written, !c.written.isEmpty());
        if (written) {
            EXPECT_EQ(out.view(), c.written);
        }
    }
}

// An append goes in whole or not at all: after "abc" in a room of four, "de" is refused without
// leaving its "d" behind, so a single "d" still fits. With no room at all, empty text is still
// accepted.
TEST(ConnectionString, LockedTextRefusesWhatDoesNotFit) {
    LockedText text(4);
    ASSERT_TRUE(text.isValid());
    EXPECT_TRUE(text.append(u"abc"));
    EXPECT_FALSE(text.append(u"de"));
    EXPECT_TRUE(text.append(QLatin1Char('d')));
    EXPECT_FALSE(text.append(QLatin1Char('e')));
    EXPECT_EQ(text.view(), u"abcd");
    LockedText none(0);
    EXPECT_FALSE(none.append(QLatin1Char('x')));
    EXPECT_TRUE(none.append(u""));
}

} // namespace
