// The inventory: CSV and JSON, the errors that stop a run before it starts,
// and the shares of a fleet.
#include "cli/inventory.h"
#include "tests/support/qt_printers.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ajustor::cli;

namespace {

// Fills only the identity fields and leaves the rest of InventoryEntry at its defaults, which is
// enough for the share tests below.
InventoryEntry entry(const QString& server, const QString& database, const QString& user = {}) {
    InventoryEntry e;
    e.server = server;
    e.database = database;
    e.user = user;
    return e;
}

// Returns the path so that a call can be nested inside readInventory. The QFile is closed by its
// destructor on return, so the bytes are on disk before the reader opens the file. The check is an
// EXPECT because gtest's ASSERT macros need a function returning void.
QString write(QTemporaryDir& dir, const QString& name, const QByteArray& text) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    return path;
}

TEST(Inventory, CsvWithEitherSeparatorQuotesAndComments) {
    QTemporaryDir dir;
    const auto comma = readInventory(write(dir, "a.csv",
                                           "servidor,banco,autenticacao,usuario,senha_env\r\n"
                                           "# loja desativada\r\n"
                                           "loja01,LOJA01,,ajustor,SENHA\r\n"
                                           "\"loja02\\SQLEXPRESS\",\"LO,JA\"\"02\",windows,,\r\n"),
                                     nullptr);
    ASSERT_TRUE(comma);
    // Four lines of text give two entries: the heading and the line starting with # are not
    // databases.
    ASSERT_EQ(comma->size(), 2);
    EXPECT_EQ((*comma)[0].server, "loja01");
    EXPECT_EQ((*comma)[0].user, "ajustor");
    EXPECT_EQ((*comma)[0].passwordEnv, "SENHA");
    // An empty autenticacao cell means a login with user and password, not Windows authentication.
    EXPECT_FALSE((*comma)[0].windowsAuthentication);
    EXPECT_EQ((*comma)[0].line, 3);
    EXPECT_EQ((*comma)[1].server, "loja02\\SQLEXPRESS");
    // Inside quotes a comma is text and a doubled quote is one quote, so "LO,JA""02" is read as
    // LO,JA"02.
    EXPECT_EQ((*comma)[1].database, "LO,JA\"02");
    EXPECT_TRUE((*comma)[1].windowsAuthentication);

    // With semicolons between the headings, the comma in h,1433 belongs to the server. The
    // headings are capitalised here, so their letter case must not matter either.
    const auto semicolon =
        readInventory(write(dir, "b.csv", "Servidor;Banco;Usuario;Senha_Arquivo\nh,1433;db;u;/s\n"), nullptr);
    ASSERT_TRUE(semicolon);
    EXPECT_EQ((*semicolon)[0].server, "h,1433");
    EXPECT_EQ((*semicolon)[0].passwordFile, "/s");
}

TEST(Inventory, Json) {
    QTemporaryDir dir;
    const auto list =
        readInventory(write(dir, "a.json", R"([{"servidor": "s1", "banco": "b1", "usuario": "u"},
                                 {"servidor": "s2", "banco": "b2", "autenticacao": "windows"}])"),
                      nullptr);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2);
    EXPECT_EQ((*list)[1].database, "b2");
    EXPECT_TRUE((*list)[1].windowsAuthentication);
    // The list may also sit under a "bancos" key of an object; an object without it is refused, as
    // j.json shows below.
    const auto wrapped = readInventory(
        write(dir, "b.json", R"({"bancos": [{"servidor": "s", "banco": "b", "usuario": "u"}]})"), nullptr);
    ASSERT_TRUE(wrapped);
    EXPECT_EQ(wrapped->size(), 1);
}

TEST(Inventory, RefusesWhatARunCannotUse) {
    // A null reason marks a text that must be accepted and give no entries; otherwise reason is a
    // fragment that the error must contain.
    struct Case {
        const char* name;
        QByteArray text;
        const char* reason;
    };
    const Case cases[] = {
        {"a.csv", "servidor,banco,usuario\n", nullptr}, // a heading alone is an empty fleet, not an error
        {"b.csv", "", "inventário vazio"},
        {"c.csv", "servidor,banco,senha\ns,b,x\n", "coluna \"senha\" desconhecida"},
        {"d.csv", "servidor,banco,usuario\ns,,u\n", "falta o banco"},
        {"e.csv", "servidor,banco,usuario\n,b,u\n", "falta o servidor"},
        {"f.csv", "servidor,banco\ns,b\n", "falta o usuário"},
        {"g.csv", "servidor,banco,usuario\ns,b,u,x\n", "linha 2: 4 campos"},
        {"h.csv", "servidor,banco,autenticacao,usuario\ns,b,kerberos,u\n", "autenticação \"kerberos\""},
        {"i.csv", "servidor,banco,usuario\nS,B,u\ns,b,v\n", "aparece mais de uma vez"},
        {"j.json", "{\"servidor\": 1}", "esperava uma lista"},
        {"k.json", "[{\"servidor\": \"s\", \"banco\": 2, \"usuario\": \"u\"}]",
         "\"banco\" deve ser um texto"},
        {"l.json", "[{\"servidor\": \"s\"", "JSON inválido"},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        QString error;
        const auto list = readInventory(write(dir, c.name, c.text), &error);
        if (!c.reason) {
            ASSERT_TRUE(list) << c.name << ": " << error.toStdString();
            EXPECT_TRUE(list->isEmpty());
            continue;
        }
        EXPECT_FALSE(list) << c.name;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << c.name << ": " << error.toStdString();
    }
    // A file that cannot be opened is an error naming the file, unlike a file with just a heading,
    // which is an empty fleet.
    QString error;
    EXPECT_FALSE(readInventory(dir.filePath("ausente.csv"), &error));
    EXPECT_TRUE(error.contains("ausente.csv"));
}

TEST(Shard, ParsesOnlyKOfN) {
    // The index counts from 1, so 2/4 is the second of four shares; blanks around the numbers are
    // accepted.
    EXPECT_EQ(Shard::parse("2/4")->index, 2);
    EXPECT_EQ(Shard::parse(" 1 / 1 ")->count, 1);
    // The index must lie between 1 and the count, which rules out 0/4, 5/4 and 1/0; the rest are
    // not two plain numbers around one slash.
    for (const char* bad : {"0/4", "5/4", "1/0", "1", "a/b", "1/2/3", "-1/2", ""})
        EXPECT_FALSE(Shard::parse(bad)) << bad;
}

TEST(Shard, EveryDatabaseInExactlyOneShareWhateverTheOrder) {
    QList<InventoryEntry> fleet;
    // The 300 databases are spread over 37 servers, so entries 0 and 37 share loja0 but keep
    // distinct databases.
    for (int i = 0; i < 300; ++i)
        fleet.append(entry(QStringLiteral("loja%1").arg(i % 37), QStringLiteral("LOJA%1").arg(i)));
    QList<InventoryEntry> reversed(fleet.rbegin(), fleet.rend());
    for (int n : {1, 2, 3, 7, 16}) {
        // Kept across all k of one n: a key met twice lies in two shares, and a final size below
        // 300 means that a database was left out.
        QSet<QString> seen;
        for (int k = 1; k <= n; ++k) {
            const QList<InventoryEntry> share = shareOf(fleet, Shard{k, n});
            const QList<InventoryEntry> again = shareOf(reversed, Shard{k, n});
            EXPECT_EQ(share.size(), again.size()) << k << "/" << n;
            for (const InventoryEntry& e : share) {
                EXPECT_FALSE(seen.contains(e.key())) << e.key().toStdString();
                seen.insert(e.key());
            }
            if (n == 3) {
                // An even split would be 100 each; the limit of 60 leaves room for an uneven
                // spread while still catching a share that is nearly empty.
                EXPECT_GT(share.size(), 60) << "a share of three holds about a third";
            }
        }
        EXPECT_EQ(seen.size(), fleet.size()) << n;
    }
    // The share follows from the server and database, not their letter case.
    EXPECT_EQ(shareIndexOf(entry("Loja1", "LOJA1"), 5), shareIndexOf(entry("loja1", "loja1"), 5));
}

} // namespace
