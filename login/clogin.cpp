/*
 * Runs the login dialog from prefill to result. Init() loads the pictures and the saved settings,
 * and the handlers then keep server, authentication, user and database consistent with each other.
 * ValueChange ties them together: a change of server sets it, and databaseWhen() reads the list
 * again while it is set. The shared connection object from the application context is opened for a
 * query and closed again, both for the Windows user name and for the database list. loginClicked()
 * checks the fields and passes the dialog to the login handler, and finish() records the result
 * before hiding, so that showLoginDialog() can still read it.
 */
#include "clogin.h"

#include "cregistry.h"
#include "data/cdata.h"
#include "data/sqlexec.h"
#include "logincombobox.h"
#include "loginrules.h"
#include "platform/serverbrowser.h"
#include "core/appcontext.h"
#include "core/msgbox.h"
#include "ui/framework/cbuttonimage.h"
#include "ui/framework/cimage.h"
#include "ui/framework/clabel.h"
#include "ui/framework/coptionbutton.h"
#include "ui/lookup/ctextbox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QKeyEvent>
#include <QPointer>

namespace ajustor {

namespace {

const QString kTitle = QString::fromUtf8("Atenção");
const QString kNoServer =
    QString::fromUtf8("Por favor, informe o nome do servidor de banco de dados para o sistema.");
const QString kNoUser = QString::fromUtf8("Por favor, informe o nome do seu usuário para o sistema.");
const QString kNoDatabase = QString::fromUtf8("Por favor, informe o nome do banco de dados para o sistema.");
const QString kListing = QStringLiteral("Recuperando bancos. Aguarde...");

// Null while there is no application context; the callers test for that before they use the
// connection.
cdata* manager() {
    return Ajustor() ? Ajustor()->Data() : nullptr;
}

} // namespace

clogin::clogin(QWidget* parent)
    : cform(QStringLiteral("clogin"), parent, Qt::Dialog | Qt::FramelessWindowHint) {
    ResizeOnInit = false;
    RePosOnInit = false;
    setWindowTitle(QStringLiteral("Login"));
    setWindowModality(Qt::ApplicationModal);
    buildControls();
    // The dialog sees every key before its fields do (Enter handling).
    qApp->installEventFilter(this);
}

clogin::~clogin() {
    // The dialog may be destroyed after the application object, when qApp is already null.
    if (qApp)
        qApp->removeEventFilter(this);
}

// The dialog's own SystemDir wins and the application's is the fallback. "Icos/" is appended
// without a separator, so the folder must end in a slash. A file that does not exist gives an
// empty path.
QString clogin::picture(const QString& file) const {
    const QString dir = SystemDir.isEmpty() && Ajustor() ? Ajustor()->SystemDir : SystemDir;
    const QString path = dir + QStringLiteral("Icos/") + file;
    return QFile::exists(path) ? path : QString();
}

bool clogin::Init() {
    if (!cform::Init())
        return false;
    // Pictures are found once the folders are known.
    const std::pair<const char*, const char*> pictures[] = {
        {"imgLogo", "logo.png"},
        {"imgTextoCapa", "textocapa.png"},
        {"imgTrecho1", "trechovantrel.png"},
        {"imgTrecho2", "trechovantrel.png"},
        {"imgServer", "loginserver.png"},
        {"imgUser", "loginuser.png"},
        {"imgDatabase", "logindatabase.png"},
    };
    // The controls are found by object name, so a name here must match the one given in
    // buildControls(); a name without a match is skipped.
    for (const auto& [name, file] : pictures)
        if (auto* image = findChild<cimage*>(QString::fromLatin1(name)))
            image->setPicture(picture(QString::fromLatin1(file)));
    cmdServerRefresh->setPicture(picture(QStringLiteral("loginserverrefresh.png")));
    cmdLogin->setPicture(picture(QStringLiteral("loginbutton.png")));
    Cbuttonimage1->setPicture(picture(QStringLiteral("poweroff.png")));
    const QString icon = picture(QStringLiteral("vantrel.ico"));
    if (!icon.isEmpty())
        setWindowIcon(QIcon(icon));
    inicializainforesgistro();
    return true;
}

void clogin::emptyDatabaseList() {
    cmbDatabase->clearList();
}

void clogin::attachServerList() {
    cmbServer->setItemsKeepingText(servers_.Source());
}

// Runs from Init() and again on a click on either profile option, replacing what the fields show.
// An option value other than ProfileBackOffice counts as the store.
void clogin::inicializainforesgistro() {
    emptyDatabaseList();
    const int profile = static_cast<int>(Optiongroup1->value().toInt()) == ProfileBackOffice
                            ? ProfileBackOffice
                            : ProfileStore;
    // LoadRegistry() reads below the global strRegistryKey, so the callback must set that key
    // before each read.
    const LoginPrefill prefill = readLoginPrefill(profile, [this](const QString& key, const QString& name) {
        registryKeys().strRegistryKey = key;
        return Cregistry1->LoadRegistry(name);
    });
    // The callback leaves the global at the last key it was asked for; this puts it on the key the
    // prefill settled on, for later registry calls.
    registryKeys().strRegistryKey = prefill.registryKey;
    inseredados(prefill.server, prefill.authentication, prefill.userName, prefill.database);
    Refresh();
}

// The order matters: serverChanged() empties the database list, so the saved database can go in
// only after it. The user name follows the first authenticationHandling() call because that call
// may fill the field itself. ValueChange stays true, so the single database entry is a placeholder
// until databaseWhen() reads the real list.
void clogin::inseredados(const QString& server, const QString& authentication, const QString& userName,
                         const QString& database) {
    emptyDatabaseList();
    cmbServer->setEditText(server);
    serverChanged();
    cmbAuthentication->setValue(Value(authentication));
    authenticationHandling();
    txtUserName->setValue(Value(userName));
    if (!database.isEmpty())
        cmbDatabase->setSingleEntry(database);
    authenticationHandling();
    Refresh();
}

bool clogin::serverChanged() {
    servers_.addTyped(cmbServer->currentText());
    attachServerList();
    // Leaving the field again without a change does nothing.
    cmbServer->OldValue = cmbServer->value();
    // The listed databases belong to the previous server, so they go, and the flag makes
    // databaseWhen() fetch new ones.
    emptyDatabaseList();
    ValueChange = true;
    return true;
}

// Mode "1" is SQL Server authentication and "2" is Windows. For Windows the user name is fetched
// from the server by a short connection. On failure authRemembered_ keeps the old mode, so the
// next call tries again.
bool clogin::authenticationHandling() {
    const QString mode = cmbAuthentication->valueText();
    // Also acts when a mode was applied but its fetch failed and the user
    // went back: the fields must follow the mode shown.
    if (authRemembered_ && *authRemembered_ == mode && appliedMode_ == mode)
        return true;
    // Nothing is remembered until the user has entered the box. During the first prefill the
    // password is therefore not cleared and no connection is opened; just the field states and the
    // trusted flag are set.
    const bool remembered = authRemembered_.has_value();
    if (remembered)
        txtPassword->setPasswordValue(QString());
    const bool sqlServer = mode == QLatin1String("1");
    for (QWidget* w : std::initializer_list<QWidget*>{txtUserName, txtPassword, lblUserName, lblPassword})
        w->setEnabled(sqlServer);
    cdata* connection = manager();
    if (connection)
        connection->SQLTrustedConnection = mode == QLatin1String("2");
    // Set before the fetch, which may fail. If "2" fails after "1", going back to "1" finds
    // authRemembered_ equal but appliedMode_ different, so the user and password fields are
    // enabled again.
    appliedMode_ = mode;

    if (remembered && mode == QLatin1String("2")) {
        if (!connection)
            return false;
        ActiveSessionScope scope(dataSession());
        connection->SQLServer = cmbServer->currentText().trimmed();
        if (!connection->OpenConnection()) {
            emptyDatabaseList();
            return false;
        }
        if (!SQLSelect(QStringLiteral("Select strSystem_User = System_User"), QStringLiteral("curSystemUser"),
                       QString::fromUtf8("Não foi possível pesquisar o usuário do sistema."))) {
            connection->CloseConnection();
            emptyDatabaseList();
            return false;
        }
        const Cursor* cursor = dataSession().find(QStringLiteral("curSystemUser"));
        txtUserName->setValue(
            Value(cursor ? cursor->field(QStringLiteral("strSystem_User")).toText().trimmed() : QString()));
        dataSession().close(QStringLiteral("curSystemUser"));
        connection->CloseConnection();
    }
    // Acted on this value: a second look at the same value does nothing.
    if (remembered)
        authRemembered_ = mode;
    Refresh();
    return true;
}

// Each refusal leaves ValueChange set, so the next attempt to enter the field starts over. Once
// the list has been read, entering again costs no query until server, user or password changes.
bool clogin::databaseWhen() {
    if (!ValueChange)
        return true;
    if (cmbServer->currentText().trimmed().isEmpty()) {
        MsgBox(kNoServer, 16, kTitle);
        return false;
    }
    if (txtUserName->text().trimmed().isEmpty()) {
        MsgBox(kNoUser, 16, kTitle);
        return false;
    }
    const QString caption = lblDatabase->text();
    // listdatabases() empties the box, so the selected name is kept here to be found again
    // afterwards.
    const QString shown = cmbDatabase->currentText();
    lblDatabase->setText(kListing);
    // repaint() draws at once; an ordinary update would wait for the event loop, which the
    // connection attempt holds up.
    lblDatabase->repaint();
    if (!listdatabases()) {
        lblDatabase->setText(caption);
        emptyDatabaseList();
        return false;
    }
    lblDatabase->setText(caption);
    // With "B" shown and a new list of "A", "B", index 1 is chosen; if "B" is gone the first entry
    // is, and an empty list gives -1.
    const int index = cmbDatabase->findText(shown);
    cmbDatabase->setCurrentIndex(index >= 0 ? index : (cmbDatabase->count() > 0 ? 0 : -1));
    ValueChange = false;
    return true;
}

// False means that the server could not be read. A server that was read but has no qualifying
// database returns true with an empty list, after its own message.
bool clogin::listdatabases() {
    emptyDatabaseList();
    cdata* connection = manager();
    if (!connection)
        return false;
    connection->SQLServer = cmbServer->currentText().trimmed();
    connection->SQLUserName = txtUserName->text().trimmed();
    // The connection is opened without naming a database, since the choice is still to come.
    connection->SQLDatabase.clear();
    QString password = txtPassword->PasswordValue().trimmed();
    connection->SetSQLPassword(password);
    // Clears the local copy of the password as soon as the connection has been given it.
    wipe(password);
    if (!connection->OpenConnection())
        return false;

    ActiveSessionScope scope(dataSession());
    if (!SQLSelect(databaseListStatement(), QStringLiteral("curBancos"),
                   QStringLiteral("Erro ao recuperar os bancos."))) {
        connection->CloseConnection();
        return false;
    }
    // The names are copied out and their cursor closed before the probes start, so no probe runs
    // inside the scan.
    QStringList names;
    if (Cursor* list = dataSession().find(QStringLiteral("curBancos"))) {
        list->scan([&](int row) {
            names << list->valueAt(row, 0).toText();
            return true;
        });
    }
    dataSession().close(QStringLiteral("curBancos"));

    QStringList qualifying;
    for (const QString& name : names) {
        // A database that cannot be probed (offline, no access) is left out
        // without a word: the probe carries no message.
        if (SQLSelect(databaseProbeStatement(name), QStringLiteral("curProbe"), QString())) {
            const Cursor* probe = dataSession().find(QStringLiteral("curProbe"));
            if (probe && probe->rowCount() > 0 && probe->columnCount() > 0 &&
                probe->valueAt(probe->currentRow(), 0).toInt() == QualifyingColumnCount)
                qualifying << name.trimmed();
        }
        // Closed after a failed probe too, so that the next name cannot find an old result under
        // the same cursor name.
        dataSession().close(QStringLiteral("curProbe"));
        // Keep the window painted between probes; user input waits.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    connection->CloseConnection();

    if (qualifying.isEmpty()) {
        MsgBox(QString::fromUtf8("Esse servidor não contém bancos com as tabelas necessárias."), 48, kTitle);
        return true;
    }
    {
        // Adding to an empty combo box selects its first entry and signals that; the signals are
        // held back because databaseWhen() makes the selection.
        const QSignalBlocker block(cmbDatabase);
        cmbDatabase->addItems(qualifying);
    }
    return true;
}

bool clogin::listnetworkservers() {
    const std::optional<QStringList> found = platform::serverBrowser().listSqlServers();
    if (!found)
        return false;
    // Reached only when the search gave an answer; otherwise the known servers stay as they are.
    servers_.replaceByDiscovery(*found);
    attachServerList();
    return true;
}

// A failed search is not reported: the list opens with the servers already known. A negative index
// leaves the typed text in place.
void clogin::refreshClicked() {
    const QString remembered = cmbServer->currentText();
    listnetworkservers();
    const int index = servers_.refreshSelection(remembered);
    if (index >= 0)
        cmbServer->setCurrentIndex(index);
    cmbServer->showdropdown();
}

void clogin::loginClicked() {
    if (cmbServer->currentText().trimmed().isEmpty()) {
        cmbServer->setFocus();
        MsgBox(kNoServer, 16, kTitle);
        return;
    }
    if (txtUserName->text().trimmed().isEmpty()) {
        txtUserName->setFocus();
        MsgBox(kNoUser, 16, kTitle);
        return;
    }
    if (cmbDatabase->currentIndex() < 0 || cmbDatabase->currentText().trimmed().isEmpty()) {
        MsgBox(kNoDatabase, 16, kTitle);
        return;
    }
    // Whatever is still being typed is committed first.
    txtPassword->setFocus();
    bool ok = false;
    if (login_) {
        // A handler that was set takes precedence over the main window's Login.
        ok = login_(this);
    } else if (Ajustor() && Ajustor()->mainWidget()) {
        // Login is called by name, so the main window must expose it to Qt's meta-object system
        // with this signature. If the call cannot be made, ok stays false and the dialog stays
        // open.
        QMetaObject::invokeMethod(Ajustor()->mainWidget(), "Login", Q_RETURN_ARG(bool, ok),
                                  Q_ARG(QObject*, this));
    }
    if (!ok)
        return;
    finish(false);
}

void clogin::cancelClicked() {
    finish(true);
}

// The dialog is hidden, not deleted, because its owner still reads Cancel through Unload().
void clogin::finish(bool cancel) {
    Cancel = cancel;
    ModalReturn = Cancel;
    Closing = true;
    hide();
}

QWidget* clogin::firstField() const {
    switch (firstLoginField(cmbServer->currentText(), cmbAuthentication->valueText(), txtUserName->text())) {
    case LoginField::Server:
        return cmbServer;
    case LoginField::Authentication:
        return cmbAuthentication;
    case LoginField::UserName:
        return txtUserName;
    case LoginField::Password:
        return txtPassword;
    case LoginField::Login:
        break;
    }
    return cmdLogin->focusButton();
}

void clogin::showEvent(QShowEvent* event) {
    cform::showEvent(event);
    // Focus is placed on the first showing only; a later one leaves it where the user had it.
    if (focusPlaced_)
        return;
    focusPlaced_ = true;
    if (QWidget* field = firstField())
        field->setFocus(Qt::OtherFocusReason);
}

// A dialog already hidden by finish() keeps its result, so false after a login stays false.
// Closing it while visible turns the result into true.
void clogin::closeEvent(QCloseEvent* event) {
    // Closed by the system: the same as leaving.
    Cancel = Cancel || !isHidden();
    ModalReturn = Cancel;
    event->accept();
}

// Installed on the application, this sees events for every object, hence the checks for visibility
// and ownership. isAncestorOf() is false for widgets in another window, so Enter in a message box
// or an open drop-down list passes through. The keypad modifier is not tested, so the keypad's
// Enter counts as plain.
bool clogin::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && isVisible()) {
        auto* w = qobject_cast<QWidget*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const bool plain = !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
        if (enter && plain && w && (w == this || isAncestorOf(w))) {
            // Enter only moves to "Entrar"; it never logs in by itself.
            if (QWidget* target = cmdLogin->focusButton())
                target->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return cform::eventFilter(watched, event);
}

std::optional<bool> showLoginDialog(QWidget* parent, clogin::LoginHandler handler) {
    // The parent may destroy the dialog during the modal loop; the QPointer then turns null and
    // the result is nullopt, as after a failed build.
    QPointer<clogin> dialog = new clogin(parent);
    dialog->setLoginHandler(std::move(handler));
    if (!dialog->build()) {
        delete dialog;
        return std::nullopt;
    }
    if (parent) {
        const QRect area = parent->geometry();
        // Half the dialog's size is taken off the parent's centre: a 1000 by 800 parent at 0,0 has
        // its centre at 499,399, so a 600 by 380 dialog goes to 199,209.
        dialog->move(area.center() - QPoint(dialog->width() / 2, dialog->height() / 2));
    }
    dialog->showmodal();
    if (!dialog)
        return std::nullopt;
    const bool cancel = dialog->Unload();
    delete dialog;
    return cancel;
}

} // namespace ajustor
