/*
 * Builds the environment that the command tests share: temporary folders, a fake system, a
 * scripted local server, a main window and a login form. SetUp installs the fake system and starts
 * the server before it constructs the window; login() then fills the form and hands it to the
 * window's Login. Afterwards the tests read what the server received through sent() and what the
 * user would have seen through messages().
 */
#include "compat_fixture.h"

#include "compat/dbvalidation.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>

namespace ajustor::test {

// Qt parents own their children, so freeing the dialog frees the whole tree. The nesting matters
// because readLoginValues finds a field by its path, such as pgfLogin.pgPrincipal.cmbDatabase.
LoginForm::LoginForm() : dialog(std::make_unique<QWidget>()) {
    dialog->setObjectName("clogin");
    auto* frame = new QWidget(dialog.get());
    frame->setObjectName("pgfLogin");
    auto* page = new QWidget(frame);
    page->setObjectName("pgPrincipal");
    for (const char* name : {"cmbServer", "cmbAuthentication", "cmbDatabase"}) {
        auto* c = new QComboBox(page);
        c->setObjectName(name);
        // Without this, setEditText in fill would have no effect.
        c->setEditable(true);
    }
    for (const char* name : {"txtUserName", "txtPassword"}) {
        auto* e = new QLineEdit(page);
        e->setObjectName(name);
    }
}

void LoginForm::fill(const QString& server, const QString& authentication, const QString& user,
                     const QString& password, const QString& database) {
    dialog->findChild<QComboBox*>("cmbServer")->setEditText(server);
    dialog->findChild<QComboBox*>("cmbAuthentication")->setProperty("Value", authentication);
    dialog->findChild<QLineEdit*>("txtUserName")->setText(user);
    dialog->findChild<QLineEdit*>("txtPassword")->setProperty("PasswordValue", password);
    dialog->findChild<QComboBox*>("cmbDatabase")->setEditText(database);
}

void CompatTds::SetUp() {
    ASSERT_TRUE(dir.isValid());
    for (const char* sub : {"sys", "temp", "appdata", "windows"})
        QDir().mkpath(dir.filePath(sub));
    system = std::make_unique<FakeSystem>(dir.path());
    // Only a raw pointer is installed, so the fixture keeps ownership and TearDown must uninstall
    // it before the object dies.
    platform::setSystemInfo(system.get());
    ASSERT_TRUE(server.start());
    server.setCredentials("u", "p");
    // An answer with no rows makes validation take the database for a store database, so login()
    // needs no version reply.
    server.on(QString::fromLatin1(validationsql::kVersionTable),
              tds::Reply{tds::ResultSet{{{"name", "sysname"}}, {}}});
    window = std::make_unique<MainWindow>(dir.filePath("sys") + "/", "IND", true);
    ASSERT_TRUE(window->isBuilt());
    box.clear();
}

void CompatTds::TearDown() {
    window.reset();
    platform::setSystemInfo(nullptr);
    MainWindow::clearFileChoices();
}

bool CompatTds::login(const QString& user, const QString& password, const QString& database) {
    form.fill(QStringLiteral("127.0.0.1,%1").arg(server.port()), "1", user, password, database);
    const bool ok = window->Login(form.dialog.get());
    // Drops the login's own traffic and messages, even after a failed login, so a test sees only
    // what its command causes.
    server.clearRequests();
    box.clear();
    return ok;
}

tds::ResultSet rehearsalAnswer(const QList<tds::Row>& rows) {
    return tds::ResultSet{{{"sch_name", "nvarchar(128)"},
                           {"obj_name", "nvarchar(128)"},
                           {"obj_type", "varchar(2)"},
                           {"original_text", "nvarchar(max)"},
                           {"rewritten_text", "nvarchar(max)"},
                           {"outcome", "varchar(12)"},
                           {"msg", "nvarchar(4000)"}},
                          rows};
}

QStringList CompatTds::sent() const {
    QStringList out;
    for (const QString& s : server.statements())
        if (!s.trimmed().isEmpty())
            out.append(s);
    return out;
}

QStringList CompatTds::messages() const {
    QStringList out;
    for (const MsgBoxRequest& r : box.shown())
        out.append(r.message);
    return out;
}

} // namespace ajustor::test
