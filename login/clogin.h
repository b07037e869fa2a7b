#pragma once
// The login dialog: pre-filled from the saved settings of the store or the
// back-office system, it collects server, authentication, user, password and
// database, lists only the databases that carry the store sales tables, and
// hands itself to the main window's Login on "Entrar".

#include "serverlist.h"
#include "ui/framework/cform.h"

#include <functional>
#include <optional>

class QStackedWidget;

namespace ajustor {

class cbuttonimage;
class ccheckbox;
class cimage;
class clabel;
class copitongroup;
class cregistry;
class ctextbox;
class LoginComboBox;

class clogin : public cform {
    Q_OBJECT
    Q_PROPERTY(bool Cancel MEMBER Cancel)
    Q_PROPERTY(bool Processando MEMBER Processando)
public:
    /// Called on "Entrar" with the dialog; true when the working connection
    /// is open and the database was accepted.
    using LoginHandler = std::function<bool(QObject* loginDialog)>;

    explicit clogin(QWidget* parent = nullptr);
    ~clogin() override;

    /// The dialog's result: false after a successful login, true otherwise.
    bool Cancel = true;
    bool Processando = false;
    /// The database list must be read again before it is offered.
    bool ValueChange = true;

    void setLoginHandler(LoginHandler handler) { login_ = std::move(handler); }

    bool Init() override;
    void inicializainforesgistro();
    void inseredados(const QString& server, const QString& authentication, const QString& userName,
                     const QString& database);
    bool listdatabases();
    bool listnetworkservers();
    /// The result handed to start-up when the dialog closes.
    bool Unload() const { return Cancel; }

    // Handlers, as the controls call them.
    bool serverChanged();
    bool authenticationHandling();
    bool databaseWhen();
    void refreshClicked();
    void loginClicked();
    void cancelClicked();

    const ServerList& serverList() const { return servers_; }

    // The controls, by their names.
    copitongroup* Optiongroup1 = nullptr;
    LoginComboBox* cmbServer = nullptr;
    cbuttonimage* cmdServerRefresh = nullptr;
    LoginComboBox* cmbAuthentication = nullptr;
    clabel* lblUserName = nullptr;
    ctextbox* txtUserName = nullptr;
    clabel* lblPassword = nullptr;
    ctextbox* txtPassword = nullptr;
    clabel* lblDatabase = nullptr;
    LoginComboBox* cmbDatabase = nullptr;
    cbuttonimage* cmdLogin = nullptr;
    cbuttonimage* cmdCancel = nullptr;
    cbuttonimage* Cbuttonimage1 = nullptr;
    ccheckbox* chkSavePassword = nullptr;
    clabel* Clbnome = nullptr;
    cregistry* Cregistry1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    /// Opens with the focus where the user types first (firstLoginField).
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    QString picture(const QString& file) const;
    void emptyDatabaseList();
    void attachServerList();
    void finish(bool cancel);
    QWidget* firstField() const;

    QStackedWidget* pgfLogin = nullptr;
    QWidget* pgPrincipal = nullptr;
    ServerList servers_;
    std::optional<QString> authRemembered_;
    QString appliedMode_; // the mode whose field states and flag are in place
    LoginHandler login_;
    bool focusPlaced_ = false;
};

/// Shows the login dialog modally over the parent (the main window): its
/// Cancel flag, or nullopt when the dialog could not be built. Without a
/// handler, "Entrar" calls the Login method of the application context's
/// main window.
std::optional<bool> showLoginDialog(QWidget* parent, clogin::LoginHandler handler = {});

} // namespace ajustor
