/*
 * Checks the rules that turn saved connection settings into the login dialog's starting values and
 * first focused field, and the SQL text built from database names. Tables of inputs are compared
 * with expected results, with the failing input printed. The prefill tests read through a fake
 * registry that also logs its reads, which pins down the keys asked and their order. They call
 * initRegistryKeys() first because the key names come from the shared registryKeys() object.
 */
#include "login/loginrules.h"
#include "core/appcontext.h"

#include <QMap>
#include <gtest/gtest.h>

using namespace ajustor;

namespace {

// A blank starts a new word but an apostrophe does not, so o'BRIEN becomes O'brien. Runs of blanks
// are kept as they are.
TEST(LoginRules, ProperCase) {
    const std::pair<QString, QString> cases[] = {
        {"ADMIN", "Admin"},
        {"sa", "Sa"},
        {"joão DA silva", "João Da Silva"},
        {"  two  blanks", "  Two  Blanks"},
        {"", ""},
        {"o'BRIEN", "O'brien"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(properCase(in), out) << in.toStdString();
}

TEST(LoginRules, AuthenticationConversions) {
    // Only the exact text 0 gives 1. The text is neither trimmed nor read as a number, so a padded
    // 0, 00 and an empty value give 2.
    const std::pair<QString, QString> windowsFlag[] = {
        {"0", "1"}, {"1", "2"}, {"", "2"}, {" 0", "2"}, {"00", "2"},
    };
    for (const auto& [in, out] : windowsFlag)
        EXPECT_EQ(authenticationFromWindowsFlag(in), out) << in.toStdString();
    // Here blanks around the text and letter case are ignored, but the dots are required: .t.
    // gives 2 while a bare T gives 1. An empty value gives 1, the opposite of the flag above.
    const std::pair<QString, QString> trusted[] = {
        {".T.", "2"}, {".t.", "2"}, {"  .T. ", "2"}, {".F.", "1"}, {"", "1"}, {"1", "1"}, {"T", "1"},
    };
    for (const auto& [in, out] : trusted)
        EXPECT_EQ(authenticationFromTrustedConnection(in), out) << in.toStdString();
}

// A registry of key -> (value name -> text) that records what was read.
struct FakeRegistry {
    QMap<QString, QMap<QString, QString>> keys;
    QStringList reads;
    // The returned function captures this object by pointer, so the object must outlive it.
    RegistryReader reader() {
        return [this](const QString& key, const QString& name) {
            // Logged before the lookup, so reads of missing values are recorded too.
            reads << key + "|" + name;
            return keys.value(key).value(name);
        };
    }
};

TEST(LoginRules, StoreProfilePrefill) {
    initRegistryKeys();
    const QString pos = registryKeys().cRegisterPOS;
    FakeRegistry reg;
    // Nothing saved: Windows authentication, everything else empty.
    EXPECT_EQ(readLoginPrefill(ProfileStore, reg.reader()), (LoginPrefill{"", "2", "", "", pos}));
    EXPECT_EQ(reg.reads, (QStringList{pos + "|Server", pos + "|Windows authentication", pos + "|User name",
                                      pos + "|Database"}));

    reg.keys[pos] = {{"Server", "LOJA01"},
                     {"Windows authentication", "0"},
                     {"User name", "GERENTE"},
                     {"Database", "LOJA"}};
    EXPECT_EQ(readLoginPrefill(ProfileStore, reg.reader()),
              (LoginPrefill{"LOJA01", "1", "Gerente", "LOJA", pos}));
}

TEST(LoginRules, BackOfficeProfilePrefersTheNewerKey) {
    initRegistryKeys();
    const QString k81 = registryKeys().cRegisterRetaguarda81;
    const QString k80 = registryKeys().cRegisterRetaguarda80;
    FakeRegistry reg;
    reg.keys[k80] = {
        {"Server", "OLD"}, {"Trusted Connection", ".t."}, {"SQL User name", "antigo"}, {"Database", "ERP80"}};
    EXPECT_EQ(readLoginPrefill(ProfileBackOffice, reg.reader()),
              (LoginPrefill{"OLD", "2", "Antigo", "ERP80", k80}));

    // Once the newer key has a server it supplies all the values: its missing Database stays empty
    // instead of falling back to ERP80.
    reg.keys[k81] = {{"Server", "NEW"}, {"Trusted Connection", "1"}, {"SQL User name", "SA"}};
    reg.reads.clear();
    EXPECT_EQ(readLoginPrefill(ProfileBackOffice, reg.reader()), (LoginPrefill{"NEW", "1", "Sa", "", k81}));
    // Server is read twice, before and after Trusted Connection. The whole sequence is compared,
    // so an added or reordered read fails here.
    EXPECT_EQ(reg.reads, (QStringList{k81 + "|Server", k81 + "|Trusted Connection", k81 + "|Server",
                                      k81 + "|SQL User name", k81 + "|Database"}));
}

// A blank server decides first, whatever the mode. With a server but no user, mode 1 goes to the
// user name and mode 2 to the authentication field.
TEST(LoginRules, TheDialogOpensWhereTheUserTypesFirst) {
    const struct Case {
        const char* what;
        QString server, authentication, user;
        LoginField field;
    } cases[] = {
        {"all saved, SQL Server", "SRV", "1", "Admin", LoginField::Password},
        {"nothing saved", "", "2", "", LoginField::Server},
        {"blank server", "  ", "1", "Admin", LoginField::Server},
        {"no user, SQL Server", "SRV", "1", "", LoginField::UserName},
        {"no user, Windows: the mode fetches it", "SRV", "2", "", LoginField::Authentication},
        {"Windows, all saved", "SRV", "2", "DOM\\ana", LoginField::Login},
    };
    for (const Case& c : cases)
        EXPECT_EQ(firstLoginField(c.server, c.authentication, c.user), c.field) << c.what;
}

TEST(LoginRules, DatabaseNamesAreQuotedIdentifiers) {
    // Only the closing bracket is doubled, so a]b becomes [a]]b] and SQL text inside a name stays
    // part of the identifier.
    const std::pair<QString, QString> cases[] = {
        {"LOJA", "[LOJA]"}, {"a]b", "[a]]b]"}, {"x]; DROP DATABASE y; --", "[x]]; DROP DATABASE y; --]"},
        {"it's", "[it's]"}, {"[a]", "[[a]]]"},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(quoteIdentifier(in), out) << in.toStdString();
        const QString probe = databaseProbeStatement(in);
        EXPECT_EQ(probe.count(out + ".DBO."), 2) << probe.toStdString();
    }
    EXPECT_EQ(databaseListStatement(), "Select Name From Master.DBO.SysDatabases Order By Name");
}

} // namespace
