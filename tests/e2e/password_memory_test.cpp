// The password in the program's memory right after a login, as a core dump
// would show it: the whole program starts in this process, the user types
// the password, lists the databases and presses "Entrar" with the mouse;
// then the heap, the anonymous mappings and the live stack are scanned.
// The scripted server is a process of its own, which takes only this user
// and password, so that its copy is not in ours.
#include "app/program.h"
#include "app/startup.h"
#include "compat/dbvalidation.h"
#include "compat/mainwindow.h"
#include "login/clogin.h"
#include "login/logincombobox.h"
#include "platform/registry.h"
#include "platform/systeminfo.h"
#include "properties/winprop.h"
#include "tests/support/folder_system.h"
#include "tests/support/msgbox_recorder.h"
#include "tests/support/secret_scan.h"
#include "tests/tds/tds_server_process.h"
#include "ui/framework/cbuttonimage.h"
#include "ui/framework/hyperlinklabel.h"
#include "ui/lookup/ctextbox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace ajustor;
using namespace ajustor::test;

namespace {

QJsonObject rule(const QString& exact, const QJsonArray& reply) {
    return {{"exact", exact}, {"reply", reply}};
}

QJsonArray rows(const QString& column, const QString& type, const QJsonArray& values) {
    QJsonArray r;
    for (const QJsonValue& v : values)
        r.append(QJsonArray{v});
    return {QJsonObject{
        {"resultset",
         QJsonObject{{"columns", QJsonArray{QJsonObject{{"name", column}, {"type", type}}}}, {"rows", r}}}}};
}

// What the login and the start-up after it ask: the database list, the
// store database's validation, the window-property table.
QByteArray scenario(std::u16string_view user, std::u16string_view password) {
    const QJsonArray rules{
        rule("Select Name From Master.DBO.SysDatabases Order By Name", rows("Name", "sysname", {"Loja"})),
        QJsonObject{{"regex", R"(From \[Loja\]\.DBO\.SysObjects)"}, {"reply", rows("Total", "int", {8})}},
        rule(QString::fromLatin1(validationsql::kVersionTable), rows("name", "sysname", {})),
        rule(winprop::existsQuery, rows("Name", "sysname", {})),
        rule(winprop::createStatement, QJsonArray{QJsonObject{{"rowcount", 0}}}),
    };
    return "{\"login\": {\"user\": " + tds::jsonString(user) +
           ", \"password\": " + tds::jsonString(password) +
           "}, \"rules\": " + QJsonDocument(rules).toJson(QJsonDocument::Compact) + "}";
}

clogin* openLoginDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<clogin*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

TEST(PasswordInMemory, NoCopyIsLeftRightAfterTheProgramLoggedIn) {
    if (!memoryScanAvailable())
        GTEST_SKIP() << "the scan replaces free, which the sanitizer's allocator owns";
    // Distinctive, and typed key by key: nothing else in the process holds it.
    static constexpr std::u16string_view password = u"Vx9#qLm2!Tz7pRw";
    QTemporaryDir root;
    for (const char* sub : {"sys", "temp", "appdata", "windows", "registry"})
        QDir().mkpath(root.filePath(sub));
    FolderSystem system(root.path());
    platform::setSystemInfo(&system);
    const std::unique_ptr<platform::Registry> store = platform::makeFileRegistry(root.filePath("registry"));
    platform::setRegistry(store.get());
    tds::ServerProcess server;
    ASSERT_TRUE(server.start(scenario(u"Gerente", password), root.path()));
    const QString key = root.filePath("registry") + "/HKEY_CURRENT_USER/Software/Vantrel Sistemas/VantrelPOS";
    QDir().mkpath(key);
    QFile f(key + "/values.reg");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral(
                "\"Server\"=\"127.0.0.1,%1\"\n\"Windows authentication\"=\"0\"\n\"User name\"=\"Gerente\"\n"
                "\"Database\"=\"Loja\"\n")
                .arg(server.port())
                .toUtf8());
    f.close();
    MsgBoxRecorder boxes;

    std::vector<SecretHit> hits;
    {
        const DriverFreesWiped scope;
        Startup startup(programServices());
        QTimer::singleShot(0, [] {
            clogin* d = openLoginDialog();
            if (!d) {
                ADD_FAILURE() << "the login dialog is not open";
                return;
            }
            d->txtPassword->setFocus();
            QApplication::processEvents();
            for (const char16_t c : password)
                QTest::keyClick(d->txtPassword, char(c));
            QTest::keyClick(d->txtPassword, Qt::Key_Tab); // into the database field: the listing runs
            QTest::keyClick(d->cmbDatabase, Qt::Key_Return);
            QTest::mouseClick(d->cmdLogin->label(), Qt::LeftButton);
            if ((d = openLoginDialog()))
                d->cancelClicked();
        });
        // The server takes only this password: a login proves it went out whole.
        ASSERT_TRUE(startup.Initialize(root.filePath("sys") + "/", "IND"));
        for (const MsgBoxRequest& m : boxes.shown())
            ADD_FAILURE() << m.message.toStdString();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        hits = findSecret(password);
    }
    EXPECT_TRUE(hits.empty()) << describe(hits);
    platform::setRegistry(nullptr);
    platform::setSystemInfo(nullptr);
}

} // namespace
