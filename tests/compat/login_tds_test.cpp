// Login hand-off and database validation against the scripted server.
#include "compat_fixture.h"

#include "compat/loginvalues.h"
#include "core/cursor.h"

#include <QLabel>

using namespace ajustor;
using namespace ajustor::tds;
using ajustor::test::CompatTds;
using ajustor::test::LoginForm;

namespace {

// Used both as the key for the scripted reply and as the text looked for in sent(), so it must
// match the statement on the wire exactly.
const QString kTableQuery = "SELECT * FROM SYS.TABLES WHERE NAME = 'VTPROCESSOSP'";
const QString kVersionQuery =
    "SELECT TOP 1 ID, DATA, SP, STATUS, VERSAO FROM DBO.VTPROCESSOSP WHERE STATUS = 1 ORDER BY DATA DESC";

// The column order here must match the order of the values that version() puts into its row.
ResultSet versionRows(const QList<Row>& rows) {
    return ResultSet{
        {{"ID", "int"}, {"DATA", "datetime"}, {"SP", "varchar(10)"}, {"STATUS", "int"}, {"VERSAO", "int"}},
        rows};
}

// Only the SP text and the version number vary. The number is passed as a Value so that a case can
// supply a null.
Row version(const QString& sp, const Value& number) {
    return Row{Value(1), Value(QDateTime(QDate(2024, 3, 1), QTime(10, 0))), Value(sp), Value(1), number};
}

Error failure(const QString& text) {
    Error e;
    e.number = 208;
    e.message = text;
    return e;
}

} // namespace

// Acceptance follows the numeric VERSAO column: 1601 passes, 1600 is refused, and so is a null
// even beside the text "01.20". The SP text is only displayed, trimmed, in the label and the
// message. A database without the version table is accepted with no version query.
TEST_F(CompatTds, ValidationAcceptsStoreAndRecentErpDatabases) {
    struct Case {
        const char* name;
        std::optional<Reply> table;   // nullopt: the default (store database)
        std::optional<Reply> version; // nullopt: must not be sent
        bool accepted;
        QString message;      // exact text after FormatText; empty: none
        QString shownVersion; // null: the version label stays hidden
    };
    // One row is enough to mark the database as an ERP database and trigger the version query.
    const ResultSet erp{{{"name", "sysname"}}, {Row{"VTPROCESSOSP"}}};
    const std::vector<Case> cases = {
        {"store database", std::nullopt, std::nullopt, true, {}, QString()},
        {"version 1601", Reply{erp}, Reply{versionRows({version(" 01.16 ", 1601)})}, true, {}, "01.16"},
        {"version 1600", Reply{erp}, Reply{versionRows({version("01.15  ", 1600)})}, false,
         "Versão ERP 01.15 incompatível com Utilitário !\rPor favor utilize versão superior ou igual a 01.16",
         "01.15"},
        {"version unknown", Reply{erp}, Reply{versionRows({version("01.20", Value())})}, false,
         "Versão ERP 01.20 incompatível com Utilitário !\rPor favor utilize versão superior ou igual a 01.16",
         "01.20"},
        {"no row with status 1", Reply{erp}, Reply{versionRows({})}, false,
         "Falha ao verificar versão de Banco de Dados ERP\rInformações de versão não encontrada na tabela "
         "VTPROCESSOSP",
         QString()},
        {"version-table query fails: nothing shown",
         Reply{failure("no sys.tables")},
         std::nullopt,
         false,
         {},
         QString()},
        {"version query fails", Reply{erp}, Reply{failure("Invalid column name 'VERSAO'.")}, false,
         "Falha ao Verificar versão do ERP", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each case keeps the labels, the connection and the stored login values
        // of one case from reaching the next.
        window = std::make_unique<MainWindow>(dir.filePath("sys") + "/", "IND", true);
        server.clearRules();
        // clearRules also removed the reply registered in SetUp, so the empty answer for a store
        // database must be registered again.
        server.on(kTableQuery, c.table.value_or(Reply{ResultSet{{{"name", "sysname"}}, {}}}));
        if (c.version)
            server.on(kVersionQuery, *c.version);
        server.clearRequests();
        box.clear();
        // The padded user name checks trimming: an accepted login has to store "u".
        form.fill(QStringLiteral("127.0.0.1,%1").arg(server.port()), "1", " u ", "p", "loja");

        // Login is called directly because the fixture's login() would clear the requests and
        // messages that are examined next.
        EXPECT_EQ(window->Login(form.dialog.get()), c.accepted);

        const QStringList out = sent();
        EXPECT_TRUE(out.contains(kTableQuery));
        EXPECT_EQ(out.contains(kVersionQuery), c.version.has_value());
        if (c.message.isEmpty()) {
            EXPECT_TRUE(messages().isEmpty()) << messages().join(" | ").toStdString();
        } else {
            ASSERT_EQ(messages().size(), 1);
            // When the version query itself fails, only the start of the message is fixed, so a
            // prefix is compared. The other messages are known in full and must match exactly.
            if (c.version && std::holds_alternative<Error>(c.version->items.front())) {
                EXPECT_TRUE(messages()[0].startsWith(c.message)) << messages()[0].toStdString();
                EXPECT_EQ(box.shown()[0].dialogType, 16);
            } else {
                EXPECT_EQ(messages()[0], c.message);
                EXPECT_EQ(box.shown()[0].dialogType, 0);
                EXPECT_EQ(box.shown()[0].title, "Atenção");
            }
        }
        auto* caption = window->findChild<QLabel*>("lblVersaoCaption");
        auto* label = window->findChild<QLabel*>("lblVersao");
        // isVisibleTo asks whether the label would show if the window did, so the result doesn't
        // depend on the window being on screen.
        EXPECT_EQ(caption->isVisibleTo(window.get()), !c.shownVersion.isNull());
        EXPECT_EQ(caption->text(), "Versão ERP:");
        if (!c.shownVersion.isNull()) {
            EXPECT_EQ(label->text(), c.shownVersion);
        }
        EXPECT_EQ(window->Data()->Connection.isOpen(), c.accepted)
            << "a refused database leaves no connection";
        // A refused login must leave these fields empty, even though the server accepted the
        // credentials.
        EXPECT_EQ(window->UserName, c.accepted ? "u" : "");
        EXPECT_EQ(window->Database, c.accepted ? "loja" : "");
        EXPECT_FALSE(window->dataSession().isOpen("curErp"));
        EXPECT_FALSE(window->dataSession().isOpen("curVersao"));
    }
}

// Takes one window through a refused login, a successful one, the labels set by initialize and
// finally Destroy. The steps build on each other, so their order matters.
TEST_F(CompatTds, LoginKeepsTrimmedValuesAndOnlyTheProtectedPassword) {
    form.fill(QStringLiteral(" 127.0.0.1,%1 ").arg(server.port()), "1", "u", "  p  ", " loja ");
    // A wrong password first: the manager's message, nothing kept.
    form.dialog->findChild<QObject*>("txtPassword")->setProperty("PasswordValue", "errada");
    EXPECT_FALSE(window->Login(form.dialog.get()));
    EXPECT_EQ(messages().size(), 1);
    EXPECT_TRUE(window->Server.isEmpty());
    EXPECT_TRUE(window->Password.isEmpty());

    // Only the password changes; the other fields keep their padded values for the second attempt.
    // The server expects "p", so this login succeeds only if the spaces are trimmed.
    form.dialog->findChild<QObject*>("txtPassword")->setProperty("PasswordValue", "  p  ");
    ASSERT_TRUE(window->Login(form.dialog.get()));
    EXPECT_EQ(window->Server, QStringLiteral("127.0.0.1,%1").arg(server.port()));
    EXPECT_EQ(window->Database, "loja");
    EXPECT_EQ(window->UserName, "u");
    EXPECT_NE(window->Password, "p");
    EXPECT_FALSE(window->Password.contains("p  "));
    ASSERT_TRUE(window->stringBuffer);
    // The stored text must turn back into "p" without its spaces, which shows that trimming came
    // before protection.
    EXPECT_EQ(window->stringBuffer->LoadBuffer(window->stringBuffer->BuildBuffer(), window->Password), "p");
    EXPECT_TRUE(window->Data()->Connection.isOpen());
    bool loggedWithDatabase = false;
    // One login request with both the database and the application name is enough; other logins
    // may differ.
    for (const Request& r : server.requests(Request::Kind::Login))
        loggedWithDatabase =
            loggedWithDatabase || (r.login.database == "loja" && r.login.appName == "Ajustor");
    EXPECT_TRUE(loggedWithDatabase);

    // Overwrites the stored values without a new login, to show that initialize fills the labels
    // from these fields and puts them in upper case.
    window->Server = "servidor\\inst";
    window->Database = "Loja_Centro";
    EXPECT_TRUE(window->initialize());
    EXPECT_EQ(window->findChild<QLabel*>("lblServidor")->text(), "SERVIDOR\\INST");
    EXPECT_EQ(window->findChild<QLabel*>("lblBancoDados")->text(), "LOJA_CENTRO");
    EXPECT_FALSE(window->AppContext::Initializing);

    EXPECT_TRUE(window->Destroy());
    EXPECT_FALSE(window->Data()->Connection.isOpen()) << "Destroy closes the connection";
    // Destroy must also clear the global application pointer, although the fixture still owns the
    // window until TearDown.
    EXPECT_EQ(Ajustor(), nullptr);
}

// Needs neither server nor window, as readLoginValues works on the dialog alone. Authentication
// counts as trusted only when the trimmed value is exactly "2", so " 2 " qualifies and "22" does
// not.
TEST(LoginValues, ReadByObjectPathAndTrimmed) {
    struct Case {
        QString authentication;
        bool trusted;
    };
    for (const Case& c :
         std::vector<Case>{{"2", true}, {" 2 ", true}, {"1", false}, {"", false}, {"22", false}}) {
        LoginForm form;
        // Outer spaces are removed but inner ones must stay, so " s e n h a " is read as "s e n h
        // a".
        form.fill("  srv\\inst ", c.authentication, "  DOMINIO\\ana ", " s e n h a ", " base ");
        const auto v = readLoginValues(form.dialog.get());
        ASSERT_TRUE(v.has_value());
        EXPECT_EQ(v->trusted, c.trusted) << c.authentication.toStdString();
        EXPECT_EQ(v->server, "srv\\inst");
        EXPECT_EQ(v->userName, "DOMINIO\\ana");
        EXPECT_EQ(v->password, "s e n h a");
        EXPECT_EQ(v->database, "base");
    }
    LoginForm broken;
    // Deleting a child also detaches it from its Qt parent, so the lookup really misses it. The
    // whole read then fails and the full path of the absent field is reported.
    delete broken.dialog->findChild<QObject*>("cmbDatabase");
    QString missing;
    EXPECT_FALSE(readLoginValues(broken.dialog.get(), &missing).has_value());
    EXPECT_EQ(missing, "pgfLogin.pgPrincipal.cmbDatabase");
}
