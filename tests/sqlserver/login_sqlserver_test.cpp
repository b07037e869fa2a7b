// The statements of the login and of what follows it (database listing,
// ERP version check, WinProp) on a real engine.
#include "sqlserver_fixture.h"

#include "app/winpropcheck.h"
#include "compat/dbvalidation.h"
#include "data/sqlexec.h"
#include "login/loginrules.h"
#include "properties/winproptable.h"

using namespace ajustor;
using ajustor::test::Rows;
using ajustor::test::SqlServerSuite;

namespace {

// The three store tables with the five columns the probe counts (3 + 3 + 2).
const char* const kStoreTables[] = {
    "create table dbo.Loja_Venda (Codigo_Filial char(6), Terminal char(3), Data datetime, "
    "Lancamento_Caixa char(7), Ticket char(8))",
    "create table dbo.Loja_Venda_Produtos (Codigo_Filial char(6), Data datetime, Ticket char(8), Item int)",
    "create table dbo.Loja_Venda_Pgto (Codigo_Filial char(6), Terminal char(3), Valor money)",
};

} // namespace

TEST_F(SqlServerSuite, WindowsLoginNameIsTheSystemUser) {
    // SQLSelect takes no session argument, so the scope has to be in place before the call; the
    // cursor is then looked up in that same window session.
    ActiveSessionScope inWindow(window->dataSession());
    ASSERT_TRUE(SQLSelect("Select strSystem_User = System_User", "curSystemUser", "consulta"));
    Cursor* user = window->dataSession().find("curSystemUser");
    ASSERT_NE(user, nullptr);
    // Trimming and lowering make the comparison ignore padding and case. An unset variable reads
    // as an empty string, so the test needs it to be set.
    EXPECT_EQ(user->field("strSystem_User").toText().trimmed().toLower(),
              qEnvironmentVariable("AJUSTOR_SQLSERVER_USER").toLower());
}

TEST_F(SqlServerSuite, DatabaseListAndProbeFindTheStoreDatabase) {
    bool listed = false;
    for (const QStringList& row : rows(databaseListStatement()))
        listed = listed || row[0].trimmed().compare(database, Qt::CaseInsensitive) == 0;
    EXPECT_TRUE(listed) << database.toStdString();

    // The skip stands after the listing check, so Babelfish still has that half verified.
    SKIP_ON_BABELFISH("reads no system view of another database ([db].dbo.sysobjects)");
    // Probing before the tables exist gives the baseline: the count reached below can then only
    // come from the tables created in between.
    EXPECT_EQ(scalar(databaseProbeStatement(database)), "0");
    for (const char* table : kStoreTables)
        exec(table);
    EXPECT_EQ(scalar(databaseProbeStatement(database)), QString::number(QualifyingColumnCount));
}

TEST_F(SqlServerSuite, ErpVersionGate) {
    // No version table: a store database, accepted as it is.
    std::optional<QString> shown;
    // The optional stays empty until the callback runs, which tells "never called" apart from
    // "called with an empty version".
    const auto show = [&](const QString& version) { shown = version; };
    EXPECT_TRUE(ValidaBaseDados(window->dataSession(), show));
    EXPECT_FALSE(shown);

    exec("create table dbo.VTPROCESSOSP (ID int, DATA datetime, SP varchar(20), STATUS int, VERSAO "
         "int)");
    // The rows pull in different directions. Row 2 has the higher ID, SP and VERSAO but the older
    // date, and row 4 is the newest but has STATUS 0. Only "newest date among STATUS 1" yields
    // 01.15, whose VERSAO 1500 is refused.
    exec("insert into dbo.VTPROCESSOSP values (1, '2020-01-01', '01.15', 1, 1500)");
    exec("insert into dbo.VTPROCESSOSP values (2, '2019-01-01', '01.20', 1, 2000)");
    exec("insert into dbo.VTPROCESSOSP values (4, '2022-01-01', '02.00', 0, 2000)");
    box.clear();
    EXPECT_FALSE(ValidaBaseDados(window->dataSession(), show)) << "the newest active row counts";
    EXPECT_EQ(shown.value_or("<none>"), "01.15");
    ASSERT_FALSE(box.shown().empty());
    EXPECT_TRUE(box.shown().back().message.contains(QString::fromUtf8("incompatível")));

    // Dated 2021, this row overtakes row 1 (2020) while the inactive row 4 (2022) is still
    // ignored. Its VERSAO 1601 is accepted where 1500 was not.
    exec("insert into dbo.VTPROCESSOSP values (3, '2021-01-01', '01.16', 1, 1601)");
    box.clear();
    EXPECT_TRUE(ValidaBaseDados(window->dataSession(), show));
    EXPECT_EQ(shown.value_or("<none>"), "01.16");
    EXPECT_TRUE(box.shown().empty());
}

TEST_F(SqlServerSuite, WinPropIsCreatedThenKeepsValues) {
    EXPECT_TRUE(ensureWinPropTable());
    EXPECT_TRUE(tableExists("dbo.WinProp"));
    EXPECT_TRUE(ensureWinPropTable()) << "a second check finds it";

    WinPropTable store;
    QString text;
    bool notFound = false;
    // A missing value is not an error: retrieve still returns true and reports the absence through
    // notFound alone.
    EXPECT_TRUE(store.retrieve("frmPrincipal", "Top", text, notFound));
    EXPECT_TRUE(notFound);
    // Apostrophes and accents go as parameters, never as statement text.
    EXPECT_TRUE(store.save("frmPrincipal", "Top", QString::fromUtf8("12'; drop table WinProp; --ç"), 'C'));
    // Same window and property as the save before, but with type 'N' instead of 'C', so this must
    // update the row and leave its type as it was.
    EXPECT_TRUE(store.save("frmPrincipal", "Top", QString::fromUtf8("34 já"), 'N'));
    EXPECT_TRUE(store.retrieve("frmPrincipal", "Top", text, notFound));
    EXPECT_FALSE(notFound);
    EXPECT_EQ(text, QString::fromUtf8("34 já"));
    // Comparing the whole result also proves the row count: an insert instead of an update would
    // give two rows. The query would fail if the first saved text had run as a statement and
    // dropped the table.
    EXPECT_EQ(rows("select rtrim(Name), Property, Type from WinProp"), (Rows{{"frmPrincipal", "Top", "C"}}))
        << "one row, updated; the type is kept from the first save";
}
