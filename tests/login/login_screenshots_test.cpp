// Renders the login dialog in its main states to PNG files in
// $AJUSTOR_SCREENSHOT_DIR (skipped when it is not set).
#include "data/cdata.h"
#include "login/clogin.h"
#include "login/logincombobox.h"
#include "platform/registry.h"
#include "core/appcontext.h"
#include "tests/support/grab.h"
#include "tests/support/test_context.h"
#include "tests/tds/tds_test_server.h"
#include "ui/framework/clabel.h"
#include "ui/lookup/ctextbox.h"
#include "ui/messages/cmsgbox.h"
#include "ui/messages/msgboxwindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace ajustor;

namespace {

// Each test gets its own temporary registry folder and a local TDS server. The registry is
// installed globally as a raw pointer while the fixture keeps ownership, so TearDown has to unhook
// it before the members are destroyed.
class LoginScreenshots : public ::testing::Test {
protected:
    void SetUp() override {
        out = test::screenshotDir();
        // Skipping in SetUp also keeps the test body from running, so the tests can rely on a
        // non-empty output folder.
        if (out.isEmpty())
            GTEST_SKIP() << "AJUSTOR_SCREENSHOT_DIR is not set";
        context.SystemDir = qEnvironmentVariable("AJUSTOR_TEST_BIN") + "/";
        context.data = &data;
        store = platform::makeFileRegistry(registryDir.path());
        platform::setRegistry(store.get());
        initRegistryKeys();
        ASSERT_TRUE(server.start());
    }
    void TearDown() override { platform::setRegistry(nullptr); }

    // Replaces the whole values file, so nothing from an earlier call remains. The file is flushed
    // when f goes out of scope, before a dialog reads it. A failed assertion leaves only this
    // helper, not the calling test.
    void provision(const QByteArray& values) {
        const QString dir = registryDir.path() + "/HKEY_CURRENT_USER/Software/Vantrel Sistemas/VantrelPOS";
        QDir().mkpath(dir);
        QFile f(dir + "/values.reg");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(values);
    }
    std::unique_ptr<clogin> open() {
        auto d = std::make_unique<clogin>();
        EXPECT_TRUE(d->build());
        d->show();
        // Lets the pending show and layout events run before the caller takes a picture.
        QApplication::processEvents();
        return d;
    }
    void save(QWidget* w, const char* name) { EXPECT_TRUE(test::grabToPng(w, out + "/login/" + name)); }

    QString out;
    test::TestContext context;
    cdata data;
    QTemporaryDir registryDir;
    std::unique_ptr<platform::Registry> store;
    tds::TdsTestServer server;
};

TEST_F(LoginScreenshots, DialogStates) {
    // No values file exists yet. The temporary dialog lives until the end of the full statement,
    // so the pointer passed to save stays valid.
    save(open().get(), "login-fresh.png");

    provision(
        "\"Server\"=\"LOJA01\\\\SQLEXPRESS\"\n\"Windows authentication\"=\"0\"\n\"User name\"=\"GERENTE\"\n"
        "\"Database\"=\"LOJA_CENTRO\"\n");
    {
        auto d = open();
        d->txtPassword->setPasswordValue("segredo");
        save(d.get(), "login-prefilled.png");
        // The label is set by hand to picture the listing state without a server that answers.
        d->lblDatabase->setText("Recuperando bancos. Aguarde...");
        save(d.get(), "login-listing.png");
    }
    provision(
        "\"Server\"=\"LOJA01\"\n\"Windows authentication\"=\"1\"\n\"User name\"=\"DOMINIO\\\\gerente\"\n");
    save(open().get(), "login-windows-authentication.png");
}

TEST_F(LoginScreenshots, FailureMessage) {
    installMsgBoxPresenter();
    // The server is told to refuse the login, and the saved server name below points the dialog at
    // its port on the local machine.
    server.setLoginFailure(true);
    provision(QStringLiteral(
                  "\"Server\"=\"127.0.0.1,%1\"\n\"Windows authentication\"=\"0\"\n\"User name\"=\"sa\"\n")
                  .arg(server.port())
                  .toUtf8());
    auto d = open();
    QPixmap dialogPicture;
    QPixmap messagePicture;
    // The message box is modal: picture it and close it from its own event
    // loop; the watch gives up after a bounded number of looks.
    QTimer watch;
    int looks = 0;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // At one look every 10 ms, 500 looks bound the wait to roughly five seconds.
        if (++looks > 500)
            watch.stop();
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<cmsgbox*>(w); box && box->isVisible()) {
                // Stopped before the grabs and the click, so no later tick handles the same box
                // again.
                watch.stop();
                // Both pictures are taken while the box is still open, since the click below
                // closes it.
                dialogPicture = d->grab();
                messagePicture = box->grab();
                // Only its buttons close it.
                for (QAbstractButton* b : box->findChildren<QAbstractButton*>())
                    if (b->isVisible()) {
                        b->click();
                        break;
                    }
            }
        }
    });
    watch.start(10);
    d->txtPassword->setFocus();
    QApplication::processEvents();
    QTest::keyClicks(d->txtPassword, "errada");
    // Leaving the password field starts the login. The modal box opens and is closed by the watch
    // within this call, so the pictures are already there when it returns.
    QTest::keyClick(d->txtPassword, Qt::Key_Tab);
    // A null picture means the watch never saw a visible box.
    ASSERT_FALSE(dialogPicture.isNull());
    ASSERT_FALSE(messagePicture.isNull());
    // The message box may be wider than the dialog: both on one canvas.
    const QSize size(std::max(dialogPicture.width(), messagePicture.width()),
                     std::max(dialogPicture.height(), messagePicture.height()));
    QPixmap composed(size);
    composed.fill(QColor(90, 90, 90));
    QPainter painter(&composed);
    painter.drawPixmap((size.width() - dialogPicture.width()) / 2,
                       (size.height() - dialogPicture.height()) / 2, dialogPicture);
    // A translucent black layer dims the dialog. It has to come before the message is drawn, or
    // the message would be dimmed as well.
    painter.fillRect(composed.rect(), QColor(0, 0, 0, 60));
    painter.drawPixmap((size.width() - messagePicture.width()) / 2,
                       (size.height() - messagePicture.height()) / 2, messagePicture);
    // The painter must release the pixmap before it is saved.
    painter.end();
    // Saving a pixmap does not create missing folders.
    QDir().mkpath(out + "/login");
    EXPECT_TRUE(composed.save(out + "/login/login-failure.png"));
}

} // namespace
