// The login dialog's controls: where they sit, their captions and keys, the
// handlers they call and the tab order. What the handlers do is in clogin.cpp.
#include "clogin.h"

#include "cregistry.h"
#include "logincombobox.h"
#include "ui/framework/cbuttonimage.h"
#include "ui/framework/ccheckbox.h"
#include "ui/framework/cimage.h"
#include "ui/framework/clabel.h"
#include "ui/framework/coptionbutton.h"
#include "ui/lookup/ctextbox.h"

#include <QBoxLayout>
#include <QStackedWidget>

namespace ajustor {

// Called once from the constructor, before Init(). It fills the control pointers that the handlers
// use without a null check, so a control must not be left out. Positions are fixed pixels in a 600
// by 380 window.
void clogin::buildControls() {
    resize(600, 380);
    setStyleSheet(QStringLiteral("clogin { background: #f4f6f8; }"));

    // Decoration: a blue banner with the logo, the cover text and two strips.
    auto* backdrop = new QWidget(this);
    // Created first because later siblings are stacked above earlier ones; made after the logo and
    // the cover text, it would hide them.
    backdrop->setObjectName(QStringLiteral("shpBanner"));
    backdrop->setGeometry(0, 0, 220, 380);
    backdrop->setStyleSheet(QStringLiteral("background: #1f4e79;"));
    auto* banner = new cimage(this, QStringLiteral("imgLogo"));
    banner->setGeometry(20, 30, 180, 120);
    auto* cover = new cimage(this, QStringLiteral("imgTextoCapa"));
    cover->setGeometry(10, 170, 200, 60);
    // The second strip ends at 372 + 8 = 380, flush with the bottom edge of the banner.
    for (const auto& [name, top] : {std::pair{"imgTrecho1", 250}, std::pair{"imgTrecho2", 372}}) {
        auto* strip = new cimage(this, QString::fromLatin1(name));
        strip->setGeometry(0, top, 220, 8);
    }
    Clbnome = new clabel(this, QStringLiteral("Clbnome"), QStringLiteral("Ajustor"));
    Clbnome->setGeometry(20, 300, 190, 40);
    // The label's font is copied, changed and set back, since font() gives read-only access.
    QFont title = Clbnome->font();
    title.setPointSize(20);
    title.setBold(true);
    Clbnome->setFont(title);
    Clbnome->setStyleSheet(QStringLiteral("color: white; background: transparent;"));

    pgfLogin = new QStackedWidget(this);
    pgfLogin->setObjectName(QStringLiteral("pgfLogin"));
    // Begins 10 pixels right of the 220-pixel banner and ends at 590, which leaves the same margin
    // at the right edge.
    pgfLogin->setGeometry(230, 10, 360, 360);
    pgPrincipal = new QWidget(pgfLogin);
    pgPrincipal->setObjectName(QStringLiteral("pgPrincipal"));
    pgfLogin->addWidget(pgPrincipal);
    // The fields are children of the page, so their coordinates count from its corner: x 10 here
    // is x 240 in the dialog.
    QWidget* p = pgPrincipal;

    Optiongroup1 = new copitongroup(p, QStringLiteral("Optiongroup1"));
    Optiongroup1->setGeometry(10, 5, 340, 28);
    coptionbutton* store =
        Optiongroup1->addOption(QStringLiteral("VantrelPOS / VantrelOmni"), QStringLiteral("Option1"));
    coptionbutton* backOffice =
        Optiongroup1->addOption(QStringLiteral("Retaguarda"), QStringLiteral("Option2"));
    // Both options on one line.
    if (auto* line = qobject_cast<QBoxLayout*>(Optiongroup1->layout())) {
        line->setDirection(QBoxLayout::LeftToRight);
        line->setContentsMargins(0, 0, 0, 0);
    }
    // Set before the options are connected, so it cannot start inicializainforesgistro(), which
    // needs the combo boxes and Cregistry1 created further down.
    Optiongroup1->setValue(Value(1));
    // A click on the option already chosen also counts, and loads the saved settings over what was
    // typed.
    for (coptionbutton* option : {store, backOffice})
        connect(option, &QAbstractButton::clicked, this, [this] { inicializainforesgistro(); });

    auto* imgServer = new cimage(p, QStringLiteral("imgServer"));
    imgServer->setGeometry(10, 40, 18, 18);
    imgServer->setProperty("group", QStringLiteral("HideOptions"));
    auto* lblServer = new clabel(p, QStringLiteral("lblServer"), QStringLiteral("Servidor"));
    lblServer->setGeometry(32, 40, 280, 18);
    lblServer->setProperty("group", QStringLiteral("HideOptions"));
    cmbServer = new LoginComboBox(p, QStringLiteral("cmbServer"), true);
    cmbServer->setGeometry(10, 58, 300, 26);
    cmbServer->setProperty("group", QStringLiteral("HideOptions"));
    // serverChanged() adds the typed name to the list and marks the databases as stale.
    cmbServer->on.ProgrammerValid = [this] { return serverChanged(); };
    cmdServerRefresh = new cbuttonimage(p, QStringLiteral("cmdServerRefresh"));
    cmdServerRefresh->setGeometry(316, 58, 30, 26);
    // The folder may not be known yet during construction, in which case picture() gives an empty
    // path; Init() sets this picture again.
    cmdServerRefresh->setPicture(picture(QStringLiteral("loginserverrefresh.png")));
    cmdServerRefresh->setProperty("group", QStringLiteral("HideOptions"));
    connect(cmdServerRefresh, &cbuttonimage::clicked, this, [this] { refreshClicked(); });

    auto* lblAuthentication =
        new clabel(p, QStringLiteral("lblAuthentication"), QString::fromUtf8("Autenticação"));
    lblAuthentication->setGeometry(10, 90, 300, 18);
    lblAuthentication->setProperty("group", QStringLiteral("HideOptions"));
    cmbAuthentication = new LoginComboBox(p, QStringLiteral("cmbAuthentication"), false);
    cmbAuthentication->setGeometry(10, 108, 336, 26);
    cmbAuthentication->setProperty("group", QStringLiteral("HideOptions"));
    // The bound texts "1" and "2" are what value() returns and what authenticationHandling()
    // compares, so they must change together with it. The captions are free to change.
    cmbAuthentication->addItem(QString::fromUtf8("Autenticação SQL Server"), QStringLiteral("1"));
    cmbAuthentication->addItem(QString::fromUtf8("Autenticação Windows"), QStringLiteral("2"));
    cmbAuthentication->setCurrentIndex(0);
    // Remembers the mode on entry. authenticationHandling() compares against it, and its presence
    // is what allows the password to be cleared and the server to be asked for the user name.
    cmbAuthentication->on.When = [this] {
        authRemembered_ = cmbAuthentication->valueText();
        return true;
    };
    cmbAuthentication->on.Valid = [this] { return Value(authenticationHandling()); };
    // activated comes from a choice by the user, not from setValue(), so the prefill does not
    // trigger it. Valid calls the same handler on leaving; after a successful change that second
    // call finds the mode unchanged and returns at once.
    connect(cmbAuthentication, &QComboBox::activated, this, [this] { authenticationHandling(); });

    auto* imgUser = new cimage(p, QStringLiteral("imgUser"));
    imgUser->setGeometry(10, 140, 18, 18);
    lblUserName = new clabel(p, QStringLiteral("lblUserName"), QString::fromUtf8("Usuário"));
    lblUserName->setGeometry(32, 140, 314, 18);
    txtUserName = new ctextbox(p, QStringLiteral("txtUserName"));
    txtUserName->setGeometry(10, 158, 336, 26);
    // Another user may see other databases, so the list has to be read again. The password below
    // does the same, since the list is read with both.
    txtUserName->on.ProgrammerValid = [this] {
        ValueChange = true;
        return true;
    };

    lblPassword = new clabel(p, QStringLiteral("lblPassword"), QStringLiteral("Senha"));
    lblPassword->setGeometry(10, 190, 336, 18);
    txtPassword = new ctextbox(p, QStringLiteral("txtPassword"));
    txtPassword->setGeometry(10, 208, 336, 26);
    txtPassword->setPasswordMode(true);
    txtPassword->on.ProgrammerValid = [this] {
        ValueChange = true;
        return true;
    };

    auto* imgDatabase = new cimage(p, QStringLiteral("imgDatabase"));
    imgDatabase->setGeometry(10, 240, 18, 18);
    imgDatabase->setProperty("group", QStringLiteral("HideOptions"));
    lblDatabase = new clabel(p, QStringLiteral("lblDatabase"), QStringLiteral("Banco"));
    lblDatabase->setGeometry(32, 240, 314, 18);
    lblDatabase->setProperty("group", QStringLiteral("HideOptions"));
    cmbDatabase = new LoginComboBox(p, QStringLiteral("cmbDatabase"), false);
    cmbDatabase->setGeometry(10, 258, 336, 26);
    // The databases are read on the way into the field, when server, user and password have been
    // given, and not at start-up.
    cmbDatabase->on.When = [this] { return databaseWhen(); };

    chkSavePassword = new ccheckbox(p, QStringLiteral("chkSavePassword"), QStringLiteral("Salvar a senha"));
    chkSavePassword->setVisible(false);

    cmdLogin = new cbuttonimage(p, QStringLiteral("cmdLogin"));
    cmdLogin->setGeometry(10, 300, 150, 34);
    cmdLogin->setCaption(QStringLiteral("Entrar"));
    cmdLogin->setAccessKey(QLatin1Char('E'));
    cmdLogin->setPicture(picture(QStringLiteral("loginbutton.png")));
    connect(cmdLogin, &cbuttonimage::clicked, this, [this] { loginClicked(); });
    cmdCancel = new cbuttonimage(p, QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(196, 300, 150, 34);
    cmdCancel->setCaption(QStringLiteral("Sair"));
    // The second "Sair" does the same and gets no key: one letter, one command.
    cmdCancel->setAccessKey(QLatin1Char('S'));
    connect(cmdCancel, &cbuttonimage::clicked, this, [this] { cancelClicked(); });

    Cbuttonimage1 = new cbuttonimage(this, QStringLiteral("Cbuttonimage1"));
    Cbuttonimage1->setGeometry(20, 345, 80, 26);
    Cbuttonimage1->setCaption(QStringLiteral("Sair"));
    Cbuttonimage1->setPicture(picture(QStringLiteral("poweroff.png")));
    // Both exit buttons share cancelClicked(), so they leave the dialog with the same result.
    connect(Cbuttonimage1, &cbuttonimage::clicked, this, [this] { cancelClicked(); });

    // Owned by the dialog and destroyed with it. It must exist before Init(), whose prefill reads
    // through it.
    Cregistry1 = new cregistry(this);
    Cregistry1->setObjectName(QStringLiteral("Cregistry1"));

    // Each call places its second widget directly after its first, so the pairs must form an
    // unbroken chain in this order. All the widgets must exist by now, which is why this comes
    // last. Tab passes over disabled fields, so with Windows authentication it goes from the
    // authentication box straight to the database.
    QWidget::setTabOrder(cmbServer, cmdServerRefresh);
    QWidget::setTabOrder(cmdServerRefresh, cmbAuthentication);
    QWidget::setTabOrder(cmbAuthentication, txtUserName);
    QWidget::setTabOrder(txtUserName, txtPassword);
    QWidget::setTabOrder(txtPassword, cmbDatabase);
    QWidget::setTabOrder(cmbDatabase, cmdLogin);
    QWidget::setTabOrder(cmdLogin, cmdCancel);
}

} // namespace ajustor
