// The login dialog driven as a user would, against the scripted TDS server,
// with the registry store on a temporary folder and the Browser stand-in on
// loopback.
#include "data/cdata.h"
#include "login/clogin.h"
#include "login/logincombobox.h"
#include "platform/registry.h"
#include "core/appcontext.h"
#include "tests/login/browser_responder.h"
#include "tests/support/msgbox_recorder.h"
#include "tests/support/test_context.h"
#include "tests/tds/tds_test_server.h"
#include "ui/framework/cbuttonimage.h"
#include "ui/framework/cimage.h"
#include "ui/framework/clabel.h"
#include "ui/framework/coptionbutton.h"
#include "ui/framework/hyperlinklabel.h"
#include "ui/lookup/ctextbox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

using namespace ajustor;

namespace {

// The scripted server answers this statement by its text, and the tests compare and count by it,
// so it must match what the dialog sends.
const QString kList = "Select Name From Master.DBO.SysDatabases Order By Name";

// One row with one integer column, the shape of answer the dialog gets when it counts in a
// database.
tds::Reply countReply(int n) {
    return tds::Reply{tds::ResultSet{{{"Total", "int"}}, {{n}}}};
}

// Holds all the dialog talks to: the data object, the scripted server, the registry store and the
// recorder of message boxes. A test first prepares the registry and the server, then calls open()
// and acts by keys and mouse. Afterwards it looks at the fields, the messages and the requests the
// server received.
class LoginDialog : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start());
        store = platform::makeFileRegistry(registryDir.path());
        platform::setRegistry(store.get());
        initRegistryKeys();
        context.data = &data;
        server.on(kList, tds::Reply{tds::ResultSet{{{"Name", "sysname"}},
                                                   {{"ERP]X"}, {"LOJA"}, {"NOVE"}, {"OFFLINE"}, {"VAZIO"}}}});
        // The count decides whether a database is offered. A count of 8 qualifies; 9 and 0 do not,
        // and a database that answers with an error is left out as well.
        server.addRule(tds::Rule::regex(R"(From \[LOJA\]\.DBO)", countReply(8)));
        server.addRule(tds::Rule::regex(R"(From \[ERP\]\]X\]\.DBO)", countReply(8)));
        server.addRule(tds::Rule::regex(R"(From \[NOVE\]\.DBO)", countReply(9)));
        server.addRule(tds::Rule::regex(R"(From \[VAZIO\]\.DBO)", countReply(0)));
        tds::Error offline;
        offline.number = 942;
        offline.message = "Database 'OFFLINE' cannot be opened because it is offline.";
        server.addRule(tds::Rule::regex(R"(From \[OFFLINE\]\.DBO)", tds::Reply{offline}));
    }
    // The dialog goes first, while the registry and the data object it uses still exist. The
    // global registry pointer is then cleared before the store it points to is destroyed with the
    // fixture.
    void TearDown() override {
        dialog.reset();
        platform::setRegistry(nullptr);
        qunsetenv("AJUSTOR_SQLBROWSER_TARGETS");
    }

    // The port is chosen when the server starts, so the name is put together on each call, with a
    // comma between host and port.
    QString serverName() const { return QStringLiteral("127.0.0.1,%1").arg(server.port()); }

    // Writes the values of one key as a file, in a folder tree that follows the key's path.
    // Opening for writing empties the file, so a second call for the same key replaces its values
    // and does not merge them.
    void provision(const QString& key, const QByteArray& values) {
        const QString dir = registryDir.path() + "/HKEY_CURRENT_USER/" + QString(key).replace('\\', '/');
        QDir().mkpath(dir);
        QFile f(dir + "/values.reg");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(values);
    }
    // The "0" for Windows authentication selects a login by user name and password. The server is
    // the scripted one, so a dialog opened after this can really connect.
    void provisionStore(const QString& user = "ADMIN", const QString& database = "LOJA") {
        provision(registryKeys().cRegisterPOS,
                  ("\"Server\"=\"" + serverName() + "\"\n\"Windows authentication\"=\"0\"\n\"User name\"=\"" +
                   user + "\"\n\"Database\"=\"" + database + "\"\n")
                      .toUtf8());
    }
    /// Opens the dialog; with `focusServer` the test starts in the server
    /// field, otherwise where the dialog puts the focus.
    void open(bool focusServer = true) {
        // Each call makes a new dialog and drops the one before. Loops can therefore call open()
        // again and start from the registry, without fields left from the last round.
        dialog = std::make_unique<clogin>();
        // The handler stands for the main window. It counts its calls and either gives the fixed
        // answer or performs a real login against the scripted server. Returning false keeps the
        // dialog open.
        dialog->setLoginHandler([this](QObject* d) {
            ++loginCalls;
            EXPECT_EQ(d, dialog.get());
            return overTheWire ? logInOverTheWire() : loginAnswer;
        });
        ASSERT_TRUE(dialog->build());
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        if (focusServer)
            dialog->cmbServer->setFocus();
        // Focus changes have to be handled before a test sends keys, or they could go to the wrong
        // widget.
        QApplication::processEvents();
    }
    /// What the main window's Login does with the fields, as far as the
    /// server sees it: a login with the server, user, password and database.
    bool logInOverTheWire() {
        data.SQLServer = dialog->cmbServer->currentText().trimmed();
        data.SQLUserName = dialog->txtUserName->text().trimmed();
        data.SQLDatabase = dialog->cmbDatabase->currentText().trimmed();
        // Blanks around the password are cut here; the box itself keeps them as typed.
        data.SetSQLPassword(dialog->txtPassword->PasswordValue().trimmed());
        const bool ok = data.OpenConnection();
        // The login is all the tests look at, so a connection that opened is closed at once.
        if (ok)
            data.CloseConnection();
        return ok;
    }
    void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
    void focusPassword() {
        dialog->txtPassword->setFocus();
        QApplication::processEvents();
    }
    // The focus is set before typing, and typing into the newly entered box replaces the password
    // that was there.
    void typePassword(const QString& password) {
        focusPassword();
        QTest::keyClicks(dialog->txtPassword, password);
    }
    /// Tab from the password box into the database field.
    void enterDatabase() { QTest::keyClick(dialog->txtPassword, Qt::Key_Tab); }
    QStringList databases() const {
        QStringList out;
        for (int i = 0; i < dialog->cmbDatabase->count(); ++i)
            out << dialog->cmbDatabase->itemText(i);
        return out;
    }
    // Leaves out logins, empty batches and SET statements, so that a test can compare just the
    // queries caused by the user's action.
    QStringList sent() const {
        QStringList out;
        for (const tds::Request& r : server.requests())
            if (r.kind == tds::Request::Kind::Batch || r.kind == tds::Request::Kind::Rpc)
                if (!r.text.trimmed().isEmpty() && !r.text.startsWith("SET ", Qt::CaseInsensitive))
                    out << r.text;
        return out;
    }
    QStringList messages() const {
        QStringList out;
        for (const MsgBoxRequest& r : boxes.shown())
            out << r.message;
        return out;
    }

    test::TestContext context;
    cdata data;
    tds::TdsTestServer server;
    QTemporaryDir registryDir;
    std::unique_ptr<platform::Registry> store;
    test::MsgBoxRecorder boxes;
    std::unique_ptr<clogin> dialog;
    int loginCalls = 0;
    bool loginAnswer = true;
    bool overTheWire = false;
};

/// The ways a user runs "Entrar": with the mouse on its caption or its
/// picture, with its access key, or with Enter (which only moves to the
/// button) and then Space on it.
struct EntrarWay {
    const char* what;
    std::function<void(clogin*)> run;
};
// Tests that depend on how "Entrar" is reached run all of these in turn. A click on the caption or
// picture does not go through the same widget as a key, so a pending edit in the field just left
// must be taken over in each case.
const EntrarWay kEntrarWays[] = {
    {"mouse on the caption",
     [](clogin* d) {
         QTest::mouseClick(d->cmdLogin->label(), Qt::LeftButton, {}, d->cmdLogin->label()->rect().center());
     }},
    {"mouse on the picture",
     [](clogin* d) {
         QTest::mouseClick(d->cmdLogin->image(), Qt::LeftButton, {}, d->cmdLogin->image()->rect().center());
     }},
    {"access key", [](clogin*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::AltModifier); }},
    {"Enter, then Space on the button",
     [](clogin* d) {
         QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
         // A failed assertion leaves just this lambda, and the calling test goes on with its own
         // checks.
         ASSERT_TRUE(d->cmdLogin->focusButton()->hasFocus());
         QTest::keyClick(d->cmdLogin->focusButton(), Qt::Key_Space);
     }},
};

TEST_F(LoginDialog, AFreshWorkstationStartsWithWindowsAuthenticationAndNothingElse) {
    open();
    EXPECT_EQ(dialog->cmbServer->currentText(), "");
    // "2" is Windows authentication and "1" is SQL Server authentication. With "2" the user name
    // and password boxes are disabled.
    EXPECT_EQ(dialog->cmbAuthentication->valueText(), "2");
    EXPECT_EQ(dialog->txtUserName->text(), "");
    EXPECT_FALSE(dialog->txtUserName->isEnabled());
    EXPECT_FALSE(dialog->txtPassword->isEnabled());
    EXPECT_EQ(dialog->cmbDatabase->count(), 0);
    EXPECT_EQ(dialog->txtPassword->text(), "");
    EXPECT_TRUE(data.SQLTrustedConnection);
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(registryKeys().strRegistryKey, registryKeys().cRegisterPOS);

    // With no user name both the database field and "Entrar" stop with the user message.
    dialog->cmbServer->setEditText("SRV");
    dialog->cmbDatabase->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(dialog->cmbDatabase->hasFocus());
    click(dialog->cmdLogin->label());
    const QString noUser = QString::fromUtf8("Por favor, informe o nome do seu usuário para o sistema.");
    // The same message twice: once for entering the database field, which gives the focus back,
    // and once for the click on "Entrar".
    EXPECT_EQ(messages(), (QStringList{noUser, noUser}));
    EXPECT_EQ(loginCalls, 0);
    EXPECT_TRUE(sent().isEmpty());
}

TEST_F(LoginDialog, ProfilesPrefillFromTheirKeys) {
    // The name is shown with each word capitalised and the rest in lower case, and the double
    // blank inside is kept.
    provisionStore("gerente  LOJA");
    // The older key has other value names, and its ".T." comes out as authentication "2". The name
    // is split into two literals here but is one value name in the file.
    provision(registryKeys().cRegisterRetaguarda80,
              "\"Server\"=\"OLD\"\n\"Trusted Connection\"=\".T.\"\n\"SQL User "
              "name\"=\"velho\"\n\"Database\"=\"ERP80\"\n");
    open();
    EXPECT_EQ(dialog->cmbServer->currentText(), serverName());
    EXPECT_EQ(dialog->serverList().Source(), QStringList{serverName()});
    EXPECT_EQ(dialog->cmbAuthentication->valueText(), "1");
    EXPECT_TRUE(dialog->txtUserName->isEnabled());
    EXPECT_EQ(dialog->txtUserName->text(), "Gerente  Loja");
    EXPECT_EQ(databases(), QStringList{"LOJA"});
    EXPECT_EQ(dialog->cmbDatabase->currentText(), "LOJA");

    // The back-office profile: no 8.1 "Server", so everything comes from 8.0.
    click(dialog->Optiongroup1->option(2));
    EXPECT_EQ(registryKeys().strRegistryKey, registryKeys().cRegisterRetaguarda80);
    EXPECT_EQ(dialog->cmbServer->currentText(), "OLD");
    EXPECT_EQ(dialog->cmbAuthentication->valueText(), "2");
    EXPECT_EQ(dialog->txtUserName->text(), "Velho");
    EXPECT_EQ(databases(), QStringList{"ERP80"});
    // Servers read from the profiles are added up, so changing the profile keeps the earlier
    // server in the list.
    EXPECT_EQ(dialog->serverList().Source(), (QStringList{serverName(), "OLD"}));

    // With an 8.1 "Server" the 8.1 key wins (the option chosen again, by the keyboard).
    provision(registryKeys().cRegisterRetaguarda81, "\"Server\"=\"NEW\"\n\"Trusted Connection\"=\"1\"\n");
    // The click before left the focus on this option, so Space chooses the option already
    // selected, and that must read the keys again.
    ASSERT_TRUE(dialog->Optiongroup1->option(2)->hasFocus());
    QTest::keyClick(dialog->Optiongroup1->option(2), Qt::Key_Space);
    EXPECT_EQ(registryKeys().strRegistryKey, registryKeys().cRegisterRetaguarda81);
    EXPECT_EQ(dialog->cmbServer->currentText(), "NEW");
    EXPECT_EQ(dialog->cmbAuthentication->valueText(), "1");
    // The two keys are not mixed. The 8.1 key has no user name and no database, so both become
    // empty instead of keeping "Velho" and "ERP80" from the 8.0 key.
    EXPECT_EQ(dialog->txtUserName->text(), "");
    EXPECT_EQ(dialog->cmbDatabase->count(), 0);
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_TRUE(sent().isEmpty()); // pre-filling never talks to the server
}

TEST_F(LoginDialog, EnteringTheDatabaseFieldListsOnlyQualifyingDatabases) {
    // The saved database has a count of 0, so the list read from the server cannot contain it.
    provisionStore("sa", "VAZIO");
    QString captionDuringListing;
    // A rule used as a listener. The server asks it about each request, it notes the caption while
    // the dialog is still waiting, and it returns false so that another rule gives the answer.
    server.addRule(tds::Rule::when(
        [&](const tds::Request& r) {
            if (r.text == kList)
                captionDuringListing = dialog->lblDatabase->text(); // the dialog waits on this reply
            return false;
        },
        {}));
    open();
    typePassword("  segredo ");
    enterDatabase();
    EXPECT_TRUE(dialog->cmbDatabase->hasFocus());
    EXPECT_EQ(captionDuringListing, "Recuperando bancos. Aguarde...");
    EXPECT_EQ(dialog->lblDatabase->text(), "Banco");
    EXPECT_EQ(databases(), (QStringList{"ERP]X", "LOJA"}));
    // When the saved database is not in the new list, the first entry is selected.
    EXPECT_EQ(dialog->cmbDatabase->currentText(), "ERP]X"); // the saved one does not qualify
    EXPECT_FALSE(dialog->ValueChange);
    EXPECT_TRUE(messages().isEmpty()); // the offline database is skipped without a word

    const QStringList statements = sent();
    // One statement for the list and one count for each of its five names, in the order of the
    // list. The first count is for "ERP]X", whose closing bracket is doubled inside the brackets,
    // and the last is for "VAZIO".
    ASSERT_EQ(statements.size(), 6);
    EXPECT_EQ(statements[0], kList);
    EXPECT_TRUE(statements[1].contains("From [ERP]]X].DBO.SysObjects")) << statements[1].toStdString();
    EXPECT_TRUE(statements[1].contains("Inner Join [ERP]]X].DBO.SysColumns"));
    EXPECT_TRUE(statements[5].contains("[VAZIO]"));
    const auto logins = server.requests(tds::Request::Kind::Login);
    // All six statements go over one connection, opened without naming a database and closed once
    // the list is complete.
    ASSERT_EQ(logins.size(), 1);
    // The saved "sa" is sent as "Sa", since the field's capitalised text is what goes to the
    // server.
    EXPECT_EQ(logins[0].login.userName, "Sa");
    EXPECT_EQ(logins[0].login.database, "");
    EXPECT_FALSE(data.Connection.isOpen());

    // Again without a change: nothing is read. Only the authentication changed: still nothing.
    server.clearRequests();
    focusPassword();
    enterDatabase();
    dialog->cmbAuthentication->setFocus();
    QApplication::processEvents();
    // The authentication is changed and changed back, so it ends as it was when the list was read.
    dialog->cmbAuthentication->setValue(Value(QString("2")));
    dialog->cmbAuthentication->setValue(Value(QString("1")));
    dialog->cmbDatabase->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(dialog->cmbDatabase->hasFocus());
    EXPECT_TRUE(sent().isEmpty());

    // A new user name marks the list stale.
    dialog->txtUserName->setFocus();
    QApplication::processEvents();
    QTest::keyClicks(dialog->txtUserName, "x");
    QTest::keyClick(dialog->txtUserName, Qt::Key_Tab);
    // The change is just noted here. The old list stays visible until the database field is
    // entered again.
    EXPECT_TRUE(dialog->ValueChange);
    EXPECT_EQ(databases(), (QStringList{"ERP]X", "LOJA"})); // not cleared by that

    // The mouse into the database field reads the list again, as the new user.
    server.clearRequests();
    click(dialog->cmbDatabase);
    // The click also opens the drop-down list, which is closed so that it does not stay over the
    // dialog.
    dialog->cmbDatabase->hidePopup();
    // The list statement is counted, not the total, because each listing also sends its counts.
    EXPECT_EQ(sent().count(kList), 1);
    EXPECT_FALSE(dialog->ValueChange);
    const auto relisted = server.requests(tds::Request::Kind::Login);
    ASSERT_EQ(relisted.size(), 1);
    EXPECT_EQ(relisted[0].login.userName, "x"); // typed over the selected name
}

TEST_F(LoginDialog, ThePasswordIsSentWithoutSurroundingBlanks) {
    // The server accepts exactly this name and password, so a password sent with its blanks would
    // be refused and would show a message.
    server.setCredentials("Sa", "segredo");
    provisionStore("sa");
    open();
    typePassword("  segredo ");
    enterDatabase();
    EXPECT_TRUE(messages().isEmpty()) << messages().join("|").toStdString();
    EXPECT_EQ(databases(), (QStringList{"ERP]X", "LOJA"}));
    EXPECT_EQ(dialog->txtPassword->PasswordValue(), "  segredo ");
}

// Three failures in a row on one dialog, each after changing what the server answers. In the first
// two the database field refuses the focus. In the third the list was read properly and is just
// empty, so the focus is accepted.
TEST_F(LoginDialog, FailuresWhileListing) {
    provisionStore();
    open();

    // The server refuses the login: the connection message, an empty list, the focus refused.
    server.setLoginFailure(true);
    // A new password is typed before each attempt, because entering the field without a change
    // reads nothing.
    typePassword("x");
    enterDatabase();
    EXPECT_FALSE(dialog->cmbDatabase->hasFocus());
    EXPECT_EQ(dialog->cmbDatabase->count(), 0);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(messages()[0].startsWith(QString::fromUtf8("Sem conexão com a base de dados.")))
        << messages()[0].toStdString();
    EXPECT_EQ(dialog->lblDatabase->text(), "Banco");

    // The catalogue cannot be read: its message with the server's text; the connection is closed.
    server.setLoginFailure(false);
    tds::Error denied;
    denied.number = 229;
    denied.message = "The SELECT permission was denied.";
    // Setting an answer for the same statement again takes the place of the one from SetUp.
    server.on(kList, tds::Reply{denied});
    boxes.clear();
    typePassword("y");
    enterDatabase();
    EXPECT_FALSE(dialog->cmbDatabase->hasFocus());
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(messages()[0].startsWith("Erro ao recuperar os bancos.")) << messages()[0].toStdString();
    EXPECT_TRUE(messages()[0].contains("permission was denied"));
    // The login had succeeded this time, so the failed statement must not leave the connection
    // open.
    EXPECT_FALSE(data.Connection.isOpen());

    // No database qualifies: the warning, an empty list, and "Entrar" asks for a database.
    server.on(kList, tds::Reply{tds::ResultSet{{{"Name", "sysname"}}, {{"NOVE"}, {"VAZIO"}}}});
    boxes.clear();
    typePassword("z");
    enterDatabase();
    // An empty list is a valid result, so the field keeps the focus and the warning alone tells
    // the user.
    EXPECT_TRUE(dialog->cmbDatabase->hasFocus());
    EXPECT_EQ(dialog->cmbDatabase->count(), 0);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(messages()[0],
              QString::fromUtf8("Esse servidor não contém bancos com as tabelas necessárias."));
    EXPECT_EQ(boxes.shown()[0].dialogType, 48);
    click(dialog->cmdLogin->label());
    EXPECT_EQ(messages().last(),
              QString::fromUtf8("Por favor, informe o nome do banco de dados para o sistema."));
    // "Entrar" checks its fields before it calls the handler, so a missing database never gets as
    // far as a login.
    EXPECT_EQ(loginCalls, 0);
}

// Text with connection-string syntax must stay a plain value. A user name has to arrive at the
// server unchanged, and a server name must not choose another port or database. Each case shows
// this by the login the scripted server received, or by its absence.
TEST_F(LoginDialog, QuotesBracketsAndSemicolonsNeverChangeAConnection) {
    open();
    dialog->cmbAuthentication->setValue(Value(QString("1")));
    // The value was set by code and not by the user, so its handling is called directly to enable
    // the fields.
    dialog->authenticationHandling();
    const struct Case {
        const char* what;
        QString server;
        QString user;
        // True when the scripted server should see a login. With ";Port=" in the name, the real
        // port must not be picked out of it, so no login may arrive. With the port after a comma
        // the server is reached, but the database named behind it is not taken.
        bool reachesTheServer;
    } cases[] = {
        {"user with key syntax", serverName(), "sa;Database=master;", true},
        {"user with braces and quotes", serverName(), "o'brien}{\"x\"", true},
        {"server with key syntax", "127.0.0.1;Port=" + QString::number(server.port()) + ";Database=master",
         "sa", false},
        {"nobody listening", "127.0.0.1,1", "sa", false},
        {"port followed by key syntax: no database is chosen",
         "127.0.0.1," + QString::number(server.port()) + ";Database=master", "sa", true},
    };
    for (const Case& c : cases) {
        server.clearRequests();
        boxes.clear();
        dialog->cmbServer->setEditText(c.server);
        dialog->txtUserName->setValue(Value(c.user));
        // Marks the list as stale by hand, so that each round reads it again whatever the round
        // before left behind.
        dialog->ValueChange = true;
        dialog->cmbDatabase->setFocus();
        QApplication::processEvents();
        const auto logins = server.requests(tds::Request::Kind::Login);
        if (c.reachesTheServer) {
            ASSERT_EQ(logins.size(), 1) << c.what;
            // The name is compared as written in the case. Set in this way it is not capitalised,
            // unlike the one read from the registry.
            EXPECT_EQ(logins[0].login.userName, c.user) << c.what;
            EXPECT_EQ(logins[0].login.database, "") << c.what;
            EXPECT_EQ(databases(), (QStringList{"ERP]X", "LOJA"})) << c.what;
        } else {
            EXPECT_TRUE(logins.isEmpty()) << c.what;
            EXPECT_FALSE(dialog->cmbDatabase->hasFocus()) << c.what;
            ASSERT_EQ(boxes.shown().size(), 1u) << c.what;
            EXPECT_TRUE(messages()[0].startsWith(QString::fromUtf8("Sem conexão com a base de dados.")))
                << c.what;
        }
        // The focus leaves the database field so that the next round enters it anew, which is what
        // starts the listing.
        dialog->txtUserName->setFocus();
        QApplication::processEvents();
    }
}

TEST_F(LoginDialog, SwitchingToWindowsAuthenticationAsksTheServerForTheLogin) {
    provisionStore();
    open();
    typePassword("abc");
    QTest::keyClick(dialog->txtPassword, Qt::Key_Tab);
    dialog->cmbAuthentication->setFocus();
    QApplication::processEvents();
    // One step down goes from SQL Server authentication to Windows authentication and starts a
    // fetch at once.
    QTest::keyClick(dialog->cmbAuthentication, Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_EQ(dialog->cmbAuthentication->valueText(), "2");
    // The typed password has no use with Windows authentication and is cleared.
    EXPECT_EQ(dialog->txtPassword->PasswordValue(), "");
    EXPECT_FALSE(dialog->txtUserName->isEnabled());
    EXPECT_TRUE(data.SQLTrustedConnection);
    // FreeTDS offers Kerberos for integrated security; the scripted server
    // has none, so the fetch fails with the connection message and the
    // field keeps the focus.
    ASSERT_FALSE(boxes.shown().empty());
    EXPECT_TRUE(messages()[0].startsWith(QString::fromUtf8("Sem conexão com a base de dados.")))
        << messages()[0].toStdString();
    // Tab would lead on, but the failed connection holds the user at the choice that caused it.
    QTest::keyClick(dialog->cmbAuthentication, Qt::Key_Tab);
    EXPECT_TRUE(dialog->cmbAuthentication->hasFocus());

    // Back to SQL Server authentication: enabled again, nothing fetched.
    boxes.clear();
    QTest::keyClick(dialog->cmbAuthentication, Qt::Key_Up);
    QTest::keyClick(dialog->cmbAuthentication, Qt::Key_Tab);
    EXPECT_TRUE(dialog->txtUserName->isEnabled());
    EXPECT_FALSE(data.SQLTrustedConnection);
    // Changing back is not a reason to connect, so the message from before must not appear again.
    EXPECT_TRUE(boxes.shown().empty());
}

// Enter walks through the fields and stops at the button without pressing it. The login needs the
// access key, Space or the mouse.
TEST_F(LoginDialog, EnterMovesToEntrarAndOnlyAClickLogsIn) {
    provisionStore();
    open();
    typePassword("x");
    QTest::keyClick(dialog->txtPassword, Qt::Key_Return);
    EXPECT_TRUE(dialog->cmdLogin->focusButton()->hasFocus());
    // Leaving the box by Enter keeps the password, which the login still needs.
    EXPECT_EQ(dialog->txtPassword->PasswordValue(), "x");
    QTest::keyClick(dialog->cmdLogin->focusButton(), Qt::Key_Return);
    // Enter on the button itself does nothing either, so holding the key down cannot log in by
    // accident.
    EXPECT_EQ(loginCalls, 0);
    EXPECT_TRUE(dialog->isVisible());

    // Login refused by the main window: the dialog stays with its values.
    loginAnswer = false;
    QTest::keyClick(dialog->cmdLogin->focusButton(), Qt::Key_E, Qt::AltModifier);
    EXPECT_EQ(loginCalls, 1);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->cmbDatabase->currentText(), "LOJA");
    loginAnswer = true;
    QTest::mouseClick(dialog->cmdLogin->label(), Qt::LeftButton);
    // The count goes from 1 to 2: the refused attempt did not block the next one.
    EXPECT_EQ(loginCalls, 2);
    EXPECT_FALSE(dialog->isVisible());
    // Closed by a login and not by "Sair"; this flag is how the caller tells the two apart.
    EXPECT_FALSE(dialog->Cancel);
}

TEST_F(LoginDialog, EntrarSendsThePasswordTypedLastHoweverItIsReached) {
    // "Admin" is how the saved "ADMIN" appears in the field and is sent.
    server.setCredentials("Admin", "segredo");
    provisionStore();
    // The handler now really logs in, so the server and not a fixed answer decides whether the
    // password was the one typed last.
    overTheWire = true;
    for (const EntrarWay& way : kEntrarWays) {
        SCOPED_TRACE(way.what);
        open();
        server.clearRequests();
        boxes.clear();
        loginCalls = 0;
        // A wrong password first: the server refuses it and the dialog stays.
        click(dialog->txtPassword);
        QTest::keyClicks(dialog->txtPassword, "errada");
        way.run(dialog.get());
        EXPECT_EQ(loginCalls, 1);
        EXPECT_TRUE(dialog->isVisible());
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_TRUE(messages()[0].startsWith(QString::fromUtf8("Sem conexão com a base de dados.")));
        // Retyped: the new one is sent, not the one before.
        click(dialog->txtPassword);
        QTest::keyClicks(dialog->txtPassword, "segredo");
        way.run(dialog.get());
        EXPECT_EQ(loginCalls, 2);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_FALSE(dialog->Cancel);
        // Still the one message from the wrong password, so the second attempt added none.
        EXPECT_EQ(boxes.shown().size(), 1u) << messages().join("|").toStdString();
        const auto logins = server.requests(tds::Request::Kind::Login);
        // One refused and one accepted login, both sent straight to the saved database. No listing
        // happened in between, as it would have added a login of its own.
        ASSERT_EQ(logins.size(), 2);
        for (const tds::Request& r : logins) {
            EXPECT_EQ(r.login.userName, "Admin");
            EXPECT_EQ(r.login.database, "LOJA");
            EXPECT_TRUE(r.login.passwordGiven);
        }
    }
}

TEST_F(LoginDialog, AServerTypedJustBeforeEntrarIsCommittedFirst) {
    // The new server empties the database list of the old one, so "Entrar"
    // asks for a database instead of logging in to the new server with it.
    provisionStore();
    for (const EntrarWay& way : kEntrarWays) {
        SCOPED_TRACE(way.what);
        open();
        boxes.clear();
        loginCalls = 0;
        click(dialog->cmbServer);
        // Everything in the field is selected first, so "OUTRO" replaces the saved server.
        QTest::keyClick(dialog->cmbServer, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(dialog->cmbServer, "OUTRO");
        way.run(dialog.get());
        EXPECT_EQ(loginCalls, 0);
        EXPECT_EQ(messages(), QStringList{QString::fromUtf8(
                                  "Por favor, informe o nome do banco de dados para o sistema.")});
        // The typed name is already in the list, which shows that the edit was taken over before
        // "Entrar" made its checks.
        EXPECT_TRUE(dialog->serverList().Source().contains("OUTRO"));
        EXPECT_EQ(dialog->cmbDatabase->count(), 0);
        EXPECT_TRUE(dialog->ValueChange);
    }
    // After all the rounds the server has seen nothing: neither the new name nor the missing
    // database led to a connection.
    EXPECT_TRUE(server.requests().isEmpty());
}

// The dialog puts the focus on the first thing that is still missing. With nothing missing it goes
// to the password, or to "Entrar" when Windows authentication makes a password unnecessary. A key
// without the authentication value counts as Windows authentication.
TEST_F(LoginDialog, OpensWhereTheUserTypesFirst) {
    const struct Case {
        const char* what;
        QByteArray values; // of the store system's key; empty: none
        const char* field;
    } cases[] = {
        {"everything saved: the password", "", "txtPassword"},
        {"nothing saved", "", "cmbServer"},
        {"no user name", "\"Server\"=\"SRV\"\n\"Windows authentication\"=\"0\"\n", "txtUserName"},
        {"Windows authentication without a user name", "\"Server\"=\"SRV\"\n", "cmbAuthentication"},
        {"Windows authentication, all saved",
         "\"Server\"=\"SRV\"\n\"User name\"=\"ana\"\n\"Database\"=\"LOJA\"\n", "cmdFocus"},
        // Not the database list: entering it would read the list at once.
        {"Windows authentication, no database",
         ("\"Server\"=\"" + serverName() + "\"\n\"User name\"=\"ana\"\n").toUtf8(), "cmdFocus"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The whole stored tree is removed in each round, so no case sees values written by the
        // one before.
        QDir(registryDir.path() + "/HKEY_CURRENT_USER").removeRecursively();
        // This case needs the port of the running server and is written by provisionStore(), so
        // its row in the table has no values.
        if (c.field == QString("txtPassword"))
            provisionStore();
        else if (!c.values.isEmpty())
            provision(registryKeys().cRegisterPOS, c.values);
        // The focus is left where the dialog put it, as that is what the case checks.
        open(false);
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(focused->objectName(), c.field);
        EXPECT_TRUE(focused->isVisible());
        if (c.field == QString("cmdFocus")) {
            // The object name alone could belong to another button, so the widget itself is
            // compared too.
            EXPECT_EQ(focused, dialog->cmdLogin->focusButton());
        }
    }
    EXPECT_TRUE(server.requests().isEmpty());

    // Saved settings: the user just types the password and clicks "Entrar".
    server.setCredentials("Admin", "segredo");
    overTheWire = true;
    provisionStore();
    open(false);
    // The keys go to whatever has the focus and no field is named, as with a user who starts
    // typing at once.
    QTest::keyClicks(QApplication::focusWidget(), "segredo");
    click(dialog->cmdLogin->label());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->Cancel);
    EXPECT_TRUE(messages().isEmpty()) << messages().join("|").toStdString();
}

// The caption is read without the ampersand while the label carries it. The second "Sair" button
// has no access key, because the same letter on two controls would be ambiguous.
TEST_F(LoginDialog, CommandsHaveAccessKeysAndAFocusMark) {
    provisionStore();
    open();
    EXPECT_EQ(dialog->cmdLogin->caption(), "Entrar");
    EXPECT_EQ(dialog->cmdLogin->label()->text(), "&Entrar");
    EXPECT_EQ(dialog->cmdCancel->caption(), "Sair");
    EXPECT_EQ(dialog->cmdCancel->label()->text(), "&Sair");
    EXPECT_EQ(dialog->Cbuttonimage1->caption(), "Sair"); // one key per command: none here

    // Tab reaches "Entrar" and shows where the keyboard is.
    const auto marked = [](QWidget* w) {
        const QImage image = w->grab().toImage();
        const QRgb mark = w->palette().color(QPalette::Highlight).rgb();
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(0, y) == mark || image.pixel(1, y) == mark)
                return true;
        return false;
    };
    EXPECT_FALSE(marked(dialog->cmdLogin));
    dialog->cmdCancel->focusButton()->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(marked(dialog->cmdCancel));
    // "Entrar" comes just before "Sair" in the tab order, so one step back reaches it.
    QTest::keyClick(dialog->cmdCancel->focusButton(), Qt::Key_Backtab);
    ASSERT_TRUE(dialog->cmdLogin->focusButton()->hasFocus());
    EXPECT_TRUE(marked(dialog->cmdLogin));
    EXPECT_FALSE(marked(dialog->cmdCancel));
    // The mark has to follow the focus and disappear when a field takes it.
    click(dialog->txtPassword);
    EXPECT_FALSE(marked(dialog->cmdLogin));

    // Alt+S leaves, as the mouse on "Sair" does.
    QTest::keyClick(dialog->txtPassword, Qt::Key_S, Qt::AltModifier);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(dialog->Cancel);
    EXPECT_EQ(loginCalls, 0);
    // Leaving by the access key passes through no field that would read from the server.
    EXPECT_TRUE(server.requests().isEmpty());
}

// Both buttons are tried with the mouse and with the keyboard, each on a new dialog, which makes
// four rounds.
TEST_F(LoginDialog, BothSairButtonsLeaveWithoutTouchingTheServer) {
    provisionStore();
    for (const char* name : {"cmdCancel", "Cbuttonimage1"}) {
        for (const bool mouse : {true, false}) {
            SCOPED_TRACE(mouse ? "mouse" : "Tab to it, then Space");
            open();
            auto* button = dialog->findChild<cbuttonimage*>(name);
            ASSERT_NE(button, nullptr);
            if (mouse) {
                QTest::mouseClick(button->label(), Qt::LeftButton);
            } else {
                // Backwards from the server field: forwards would enter the
                // database field, which reads the list from the server.
                for (int i = 0; i < 30 && !button->focusButton()->hasFocus(); ++i)
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
                // The walk ends after 30 steps at the latest; if the button was not reached by
                // then, the test stops here instead of looping for ever.
                ASSERT_TRUE(button->focusButton()->hasFocus());
                QTest::keyClick(button->focusButton(), Qt::Key_Space);
            }
            EXPECT_FALSE(dialog->isVisible()) << name;
            EXPECT_TRUE(dialog->Cancel) << name;
            // After "Sair" the dialog has to agree to being unloaded.
            EXPECT_TRUE(dialog->Unload()) << name;
        }
    }
    EXPECT_EQ(loginCalls, 0);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(LoginDialog, RefreshOffersTheServersOnThisComputer) {
    // One datagram describes two instances. The default instance MSSQLSERVER is offered by its
    // computer name alone, "LOJA01", and the named one as "Caixa02\SQLEXPRESS".
    test::BrowserResponder responder(
        {test::BrowserResponder::reply("ServerName;LOJA01;InstanceName;MSSQLSERVER;tcp;1433;;ServerName;"
                                       "Caixa02;InstanceName;SQLEXPRESS;tcp;1;;")});
    qputenv("AJUSTOR_SQLBROWSER_TARGETS", QByteArray("127.0.0.1:") + QByteArray::number(responder.port()));
    // A short wait for answers keeps the two refreshes of this test quick.
    qputenv("AJUSTOR_SQLBROWSER_WAIT_MS", "300");
    provisionStore();
    open();
    EXPECT_EQ(dialog->serverList().Source(),
              QStringList{serverName()}); // the saved server, before any refresh

    // A typed server the network does not report is dropped; the first found is selected.
    dialog->txtUserName->setFocus();
    QApplication::processEvents();
    click(dialog->cmdServerRefresh->image());
    // The refresh opens the list of servers, which has to be closed before the test goes on.
    dialog->cmbServer->hidePopup();
    // The servers stand in the order of the reply and are not sorted. The saved one is gone
    // because it was not reported.
    EXPECT_EQ(dialog->serverList().Source(), (QStringList{"LOJA01", "Caixa02\\SQLEXPRESS"}));
    EXPECT_EQ(dialog->cmbServer->currentText(), "LOJA01");

    // Reported in another letter case: stays selected, written as the network writes it.
    // The keyboard this time: Tab from the server field to the button, Space.
    // (Offscreen, nothing gives the dialog the activation back from the list.)
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    dialog->cmbServer->setFocus();
    QApplication::processEvents();
    // Blanks around the name and its letter case must not keep it from being matched with a
    // reported server.
    dialog->cmbServer->setEditText(" caixa02\\sqlexpress ");
    QTest::keyClick(dialog->cmbServer, Qt::Key_Tab);
    ASSERT_TRUE(dialog->cmdServerRefresh->focusButton()->hasFocus());
    QTest::keyClick(dialog->cmdServerRefresh->focusButton(), Qt::Key_Space);
    dialog->cmbServer->hidePopup();
    EXPECT_EQ(dialog->cmbServer->currentText(), "Caixa02\\SQLEXPRESS");
    // One request for each of the two refreshes; typing or leaving the server field sends none.
    EXPECT_EQ(responder.requests(), 2);

    // Typing a new name sorts the whole list.
    dialog->cmbServer->setFocus();
    QApplication::processEvents();
    dialog->cmbServer->setEditText("ALFA");
    QTest::keyClick(dialog->cmbServer, Qt::Key_Tab);
    // The entries from the network came unsorted, with "LOJA01" first. Adding a typed name puts
    // the whole list in order and does not just insert the new one.
    EXPECT_EQ(dialog->serverList().Source(), (QStringList{"ALFA", "Caixa02\\SQLEXPRESS", "LOJA01"}));
    qunsetenv("AJUSTOR_SQLBROWSER_WAIT_MS");
}

} // namespace
