// The whole program as a user runs it, in this process: start-up builds the
// main window and shows the login dialog modally; the user types the
// password, opens the database list, presses "Entrar"; start-up checks and
// creates WinProp and fills the captions; the user compatibilizes, reads the
// list, exports the log and leaves. The server is the scripted TDS server on
// 127.0.0.1; the registry store is a temporary folder.
#include "compat/backupscript.h"
#include "compat/compatbatch.h"
#include "compat/compatibilizer.h"
#include "compat/dbvalidation.h"
#include "compat/mainwindow.h"
#include "data/cdata.h"
#include "login/clogin.h"
#include "login/logincombobox.h"
#include "platform/registry.h"
#include "platform/systeminfo.h"
#include "app/program.h"
#include "app/startup.h"
#include "app/winpropcheck.h"
#include "core/appcontext.h"
#include "properties/winprop.h"
#include "tests/support/msgbox_recorder.h"
#include "tests/tds/tds_test_server.h"
#include "ui/framework/cbuttonimage.h"
#include "ui/framework/cimage.h"
#include "ui/framework/hyperlinklabel.h"
#include "ui/lookup/ctextbox.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace ajustor;
using namespace ajustor::tds;

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

class FolderSystem : public platform::SystemInfo {
public:
    explicit FolderSystem(const QString& root) : root_(root) {}
    QString windowsDirectory() override { return root_ + "/windows"; }
    std::optional<QString> tempPath() override { return root_ + "/temp/"; }
    std::optional<QString> appDataPath() override { return root_ + "/appdata"; }
    bool isRemoteSession() override { return false; }
    QString computerName() override { return "caixa01"; }
    QString userName() override { return "operador"; }
    void sleepMs(int) override {} // the pause after the batch does not slow the test

private:
    QString root_;
};

clogin* openLoginDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<clogin*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

ResultSet names(const QString& column, const QStringList& values) {
    ResultSet r{{{column, "sysname"}}, {}};
    for (const QString& v : values)
        r.rows.append(Row{Value(v)});
    return r;
}

/// Clicks an image button of a window on its caption, as a user does.
void clickButton(QWidget* window, const char* name) {
    auto* button = window->findChild<cbuttonimage*>(QString::fromLatin1(name));
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button->label(), Qt::LeftButton);
}

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* sub : {"sys", "temp", "appdata", "windows", "registry"})
            QDir().mkpath(root.filePath(sub));
        system = std::make_unique<FolderSystem>(root.path());
        platform::setSystemInfo(system.get());
        store = platform::makeFileRegistry(root.filePath("registry"));
        platform::setRegistry(store.get());

        ASSERT_TRUE(server.start());
        server.setCredentials("Gerente", "segredo");
        server.on("Select Name From Master.DBO.SysDatabases Order By Name",
                  Reply{names("Name", {"Loja", "MODELO"})});
        server.addRule(
            Rule::regex(R"(From \[Loja\]\.DBO\.SysObjects)", Reply{ResultSet{{{"Total", "int"}}, {{8}}}}));
        server.addRule(
            Rule::regex(R"(From \[MODELO\]\.DBO\.SysObjects)", Reply{ResultSet{{{"Total", "int"}}, {{5}}}}));
        server.on(QString::fromLatin1(validationsql::kVersionTable), Reply{names("name", {"VTPROCESSOSP"})});
        server.on(QString::fromLatin1(validationsql::kVersion),
                  Reply{ResultSet{{{"ID", "int"},
                                   {"DATA", "datetime"},
                                   {"SP", "varchar(10)"},
                                   {"STATUS", "int"},
                                   {"VERSAO", "int"}},
                                  {{1, QDateTime(QDate(2024, 5, 1), QTime(10, 0)), " 01.16 ", 1, 1601}}}});
        server.on(winprop::existsQuery, Reply{names("Name", {})});
        server.on(winprop::createStatement, Reply{RowCount{0}});
        Error closing;
        closing.message = "Foram encontrados erros ao alterar alguns objetos!";
        server.on(compatibilizationBatch(), Reply{RowCount{4}, closing});
        server.on(QString::fromLatin1(compatsql::kFailureTableExists),
                  Reply{ResultSet{{{"object_id", "int"}}, {{77}}}});
        server.on(QString::fromLatin1(compatsql::kFailureRows),
                  Reply{ResultSet{{{"sch_name", "sysname"},
                                   {"obj_name", "sysname"},
                                   {"stmt", "varchar(max)"},
                                   {"msg", "varchar(1000)"}},
                                  {{"dbo", "prc_vendas", "create procedure prc_vendas as raiserror 50001 'x'",
                                    "Incorrect syntax near '50001'."}}}});

        const QString key =
            root.filePath("registry") + "/HKEY_CURRENT_USER/Software/Vantrel Sistemas/VantrelPOS";
        QDir().mkpath(key);
        QFile f(key + "/values.reg");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(
            QStringLiteral(
                "\"Server\"=\"127.0.0.1,%1\"\n\"Windows authentication\"=\"0\"\n\"User name\"=\"GERENTE\"\n"
                "\"Database\"=\"Loja\"\n")
                .arg(server.port())
                .toUtf8());
    }
    void TearDown() override {
        startup.reset();
        QApplication::processEvents();
        platform::setRegistry(nullptr);
        platform::setSystemInfo(nullptr);
        MainWindow::clearFileChoices();
    }

    /// Start-up with the program's own pieces (those main() runs); the
    /// program type "IND" runs no event loop, so the test drives the windows.
    void makeStartup() {
        StartupServices s = programServices();
        auto build = s.buildMainWindow;
        s.buildMainWindow = [this, build](const QString& dir, const QString& type, bool useDatabase) {
            auto handle = build(dir, type, useDatabase);
            window = dynamic_cast<MainWindow*>(Ajustor());
            return handle;
        };
        startup = std::make_unique<Startup>(s);
    }
    /// Runs the actions once the modal dialog is up; a dialog still open
    /// afterwards is left with "Sair" so the test always ends.
    void whileLoginIsOpen(std::function<void(clogin*)> actions) {
        QTimer::singleShot(0, [actions] {
            clogin* d = openLoginDialog();
            if (!d) {
                ADD_FAILURE() << "the login dialog is not open";
                return;
            }
            actions(d);
            if ((d = openLoginDialog()))
                d->cancelClicked();
        });
    }
    QStringList sent() const {
        QStringList out;
        // The data layer's own SET statements are not steps of the program.
        for (const QString& s : server.statements())
            if (!s.trimmed().isEmpty() && !s.startsWith("SET ", Qt::CaseInsensitive))
                out << s;
        return out;
    }

    QTemporaryDir root;
    std::unique_ptr<FolderSystem> system;
    std::unique_ptr<platform::Registry> store;
    TdsTestServer server;
    test::MsgBoxRecorder boxes;
    std::unique_ptr<Startup> startup;
    QPointer<MainWindow> window;
};

TEST_F(EndToEnd, LogInCompatibilizeExportAndLeave) {
    makeStartup();
    QStringList offered;
    whileLoginIsOpen([&](clogin* d) {
        EXPECT_EQ(d->cmbServer->currentText(), QStringLiteral("127.0.0.1,%1").arg(server.port()));
        EXPECT_EQ(d->txtUserName->text(), "Gerente");
        EXPECT_EQ(d->cmbDatabase->currentText(), "Loja");
        EXPECT_EQ(d->txtPassword->text(), "(em branco)");
        d->activateWindow(); // the dialog is active again once the menu is gone
        EXPECT_TRUE(QTest::qWaitForWindowActive(d));
        d->txtPassword->setFocus();
        QApplication::processEvents();
        QTest::keyClicks(d->txtPassword, "segredo");
        QTest::keyClick(d->txtPassword, Qt::Key_Tab); // into the database field: the listing runs
        for (int i = 0; i < d->cmbDatabase->count(); ++i)
            offered << d->cmbDatabase->itemText(i);
        QTest::keyClick(d->cmbDatabase, Qt::Key_Return); // only moves to "Entrar"
        QTest::mouseClick(d->cmdLogin->label(), Qt::LeftButton);
    });
    ASSERT_TRUE(startup->Initialize(root.filePath("sys") + "/", "IND"));
    EXPECT_EQ(offered, QStringList{"Loja"});
    ASSERT_TRUE(window);
    EXPECT_EQ(window->Server, QStringLiteral("127.0.0.1,%1").arg(server.port()));
    EXPECT_EQ(window->UserName, "Gerente");
    EXPECT_EQ(window->Database, "Loja");
    EXPECT_NE(window->Password, "segredo"); // kept protected only
    EXPECT_EQ(window->findChild<QLabel*>("lblServidor")->text(),
              QStringLiteral("127.0.0.1,%1").arg(server.port()));
    EXPECT_EQ(window->findChild<QLabel*>("lblBancoDados")->text(), "LOJA");
    EXPECT_EQ(registryKeys().strRegistryKey, registryKeys().cRegisterPOS);

    QStringList out = sent();
    const QStringList expectedStart = {
        "Select Name From Master.DBO.SysDatabases Order By Name",
    };
    ASSERT_GE(out.size(), 7) << out.join("\n").toStdString();
    EXPECT_EQ(out[0], expectedStart[0]);
    EXPECT_TRUE(out[1].contains("[Loja].DBO.SysObjects"));
    EXPECT_TRUE(out[2].contains("[MODELO].DBO.SysObjects"));
    EXPECT_EQ(out.mid(3, 4), (QStringList{QString::fromLatin1(validationsql::kVersionTable),
                                          QString::fromLatin1(validationsql::kVersion), winprop::existsQuery,
                                          winprop::createStatement}));
    const auto logins = server.requests(Request::Kind::Login);
    ASSERT_EQ(logins.size(), 2); // the listing's connection, then the working one
    EXPECT_EQ(logins[0].login.database, "");
    EXPECT_EQ(logins[1].login.database, "Loja");
    EXPECT_EQ(logins[1].login.appName, "Ajustor");
    EXPECT_TRUE(boxes.shown().empty());

    // Compatibilize: confirmed; the server reports failures; the list shows them.
    server.clearRequests();
    boxes.answer(IDYES);
    clickButton(window, "cmdCompatibilizar");
    out = sent();
    ASSERT_GE(out.size(), 5);
    // The pre-change backup's reads, then the batch.
    EXPECT_EQ(out.mid(0, 4),
              (QStringList{QString::fromUtf8(backupsql::kModules), QString::fromUtf8(backupsql::kPermissions),
                           QString::fromUtf8(backupsql::kProperties),
                           QString::fromUtf8(backupsql::kTriggerOrder)}));
    EXPECT_EQ(out[4], compatibilizationBatch());
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[0].message, "Deseja Compatibilizar o Banco de Dados ?");
    EXPECT_EQ(boxes.shown()[1].message, "Falha ao compatibilizar o banco de dados !");
    Cursor* list = window->dataSession().find("curErrosScript");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->rowCount(), 1);
    list->goTop();
    EXPECT_EQ(list->field("obj_name").toText(), "prc_vendas");
    EXPECT_TRUE(window->logerros.text().contains("prc_vendas"));

    // Export the log, then leave.
    const QString logFile = root.filePath("erros.txt");
    MainWindow::queueFileChoice(logFile);
    clickButton(window, "cmdExportar");
    QFile exported(logFile);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    EXPECT_TRUE(exported.readAll().contains("prc_vendas"));

    clickButton(window, "cmdSair");
    EXPECT_EQ(Ajustor(), nullptr);
    EXPECT_FALSE(window->Data()->Connection.isOpen());

    // No file the program wrote holds the password, in any encoding.
    QDirIterator files(root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    int seen = 0;
    while (files.hasNext()) {
        QFile f(files.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        ++seen;
        for (const QByteArray& form : {QByteArray("segredo"), QByteArray("s\0e\0g\0r\0e\0d\0o\0", 14)})
            EXPECT_FALSE(bytes.contains(form)) << f.fileName().toStdString();
    }
    EXPECT_GE(seen, 2); // at least the registry values and the exported log
}

// The same run with a mistyped password first, the mouse only in the login
// and the keyboard only in the main window (its access keys).
TEST_F(EndToEnd, RetypedPasswordThenEveryCommandByItsKey) {
    makeStartup();
    size_t refusals = 0;
    whileLoginIsOpen([&](clogin* d) {
        QApplication::setActiveWindow(d);
        ASSERT_TRUE(QTest::qWaitForWindowActive(d));
        // Everything but the password is saved: the dialog waits in it.
        EXPECT_EQ(QApplication::focusWidget(), d->txtPassword);
        QTest::keyClicks(d->txtPassword, "errada");
        QTest::mouseClick(d->cmdLogin->label(), Qt::LeftButton);
        refusals = boxes.shown().size();
        QTest::mouseClick(d->txtPassword, Qt::LeftButton);
        QTest::keyClicks(d->txtPassword, "segredo");
        QTest::mouseClick(d->cmdLogin->image(), Qt::LeftButton);
    });
    ASSERT_TRUE(startup->Initialize(root.filePath("sys") + "/", "IND"));
    ASSERT_TRUE(window);
    EXPECT_EQ(refusals, 1u);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(boxes.shown()[0].message.startsWith(QString::fromUtf8("Sem conexão com a base de dados.")))
        << boxes.shown()[0].message.toStdString();
    const auto logins = server.requests(Request::Kind::Login);
    ASSERT_EQ(logins.size(), 2); // the refused one and the working connection; no listing
    for (const Request& r : logins) {
        EXPECT_EQ(r.login.userName, "Gerente");
        EXPECT_EQ(r.login.database, "Loja");
    }
    EXPECT_EQ(window->Database, "Loja");

    // The offscreen platform has no window manager to give the main window
    // the activation back after the message and progress windows.
    const auto key = [this](Qt::Key k) {
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window->focusWidget() ? window->focusWidget() : window.data(), k, Qt::AltModifier);
    };

    server.clearRequests();
    boxes.clear();
    boxes.answer(IDYES);
    key(Qt::Key_C);
    EXPECT_EQ(sent().count(compatibilizationBatch()), 1);
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[1].message, "Falha ao compatibilizar o banco de dados !");

    auto* detail = window->findChild<QLabel*>("imgDetalhe");
    key(Qt::Key_M);
    EXPECT_TRUE(detail->isVisible());
    key(Qt::Key_M);
    EXPECT_FALSE(detail->isVisible());

    const QString logFile = root.filePath("erros.LOG");
    MainWindow::queueFileChoice(logFile);
    key(Qt::Key_E);
    QFile exported(logFile);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    EXPECT_TRUE(exported.readAll().contains("prc_vendas"));

    key(Qt::Key_S);
    EXPECT_EQ(Ajustor(), nullptr);
    EXPECT_FALSE(window->Data()->Connection.isOpen());
}

TEST_F(EndToEnd, LeavingTheLoginEndsWithoutTouchingTheDatabase) {
    makeStartup();
    whileLoginIsOpen([](clogin* d) { QTest::mouseClick(d->Cbuttonimage1->label(), Qt::LeftButton); });
    EXPECT_FALSE(startup->Initialize(root.filePath("sys") + "/", "IND"));
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(Ajustor(), nullptr);
    EXPECT_EQ(startup->mainWindow(), nullptr);
}

/// The texts of a menu's entries, without their shortcuts.
QStringList entries(const QMenu* menu) {
    QStringList out;
    for (const QAction* a : menu->actions())
        if (!a->isSeparator())
            out << a->text().section('\t', 0, 0);
    return out;
}

TEST_F(EndToEnd, QtsOwnTextsArePortuguese) {
    makeStartup();
    QStringList menu;
    whileLoginIsOpen([&](clogin* d) {
        // Through the window, as the system delivers a click: the right
        // button then also brings the context menu.
        QTest::mouseClick(d->windowHandle(), Qt::RightButton, {},
                          d->txtUserName->mapTo(d, d->txtUserName->rect().center()));
        if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            menu = entries(popup);
            popup->close();
        }
        d->activateWindow(); // the dialog is active again once the menu is gone
        EXPECT_TRUE(QTest::qWaitForWindowActive(d));
        d->txtPassword->setFocus();
        QApplication::processEvents();
        QTest::keyClicks(d->txtPassword, "segredo");
        QTest::keyClick(d->txtPassword, Qt::Key_Tab);
        QTest::keyClick(d->cmbDatabase, Qt::Key_Return);
        QTest::mouseClick(d->cmdLogin->label(), Qt::LeftButton);
    });
    ASSERT_TRUE(startup->Initialize(root.filePath("sys") + "/", "IND"));
    EXPECT_EQ(menu, (QStringList{"&Desfazer", "&Refazer", "Recor&tar", "&Copiar", "C&olar", "Excluir",
                                 "Selecionar tudo"}));

    boxes.answer(IDYES);
    clickButton(window, "cmdCompatibilizar");
    ASSERT_FALSE(window->logerros.isEmpty());
    // No answer queued: the export opens the real file chooser.
    QStringList labels, buttons;
    bool chooserSeen = false;
    QTimer::singleShot(0, [&] {
        auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!chooser)
            return;
        chooserSeen = true;
        for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
            if (auto* l = chooser->findChild<QLabel*>(name))
                labels << l->text();
        if (auto* box = chooser->findChild<QDialogButtonBox*>())
            for (const QAbstractButton* b : box->buttons())
                buttons << b->text();
        chooser->reject();
    });
    clickButton(window, "cmdExportar");
    ASSERT_TRUE(chooserSeen);
    EXPECT_EQ(labels, (QStringList{"Procurar em:", "&Nome do arquivo:", "Arquivos do tipo:"}));
    EXPECT_EQ(buttons, (QStringList{"&Salvar", "Cancelar"}));
    clickButton(window, "cmdSair");
}

} // namespace
