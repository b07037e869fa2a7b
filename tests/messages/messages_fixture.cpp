/*
 * Sets up and clears what the message tests need: a test context, a shown main window and a
 * cwindowsnew, the last two reachable from the context through raw pointers. Static helpers send
 * keys and activate windows.
 */
#include "messages_fixture.h"

#include "ui/messages/cwindowsnew.h"

#include <QApplication>
#include <QDir>
#include <QTest>

namespace ajustor::test {

void MessagesFixture::SetUp() {
    ctx = std::make_unique<TestContext>();
    QString bin = qEnvironmentVariable("AJUSTOR_TEST_BIN");
    if (bin.isEmpty())
        bin = QCoreApplication::applicationDirPath();
    ctx->SystemDir = QDir(bin).absolutePath() + '/';
    main = std::make_unique<QWidget>();
    main->setGeometry(100, 100, 600, 400);
    main->show();
    ctx->widget = main.get();
    windows = std::make_unique<cwindowsnew>();
    ctx->progress = windows.get();
}

void MessagesFixture::TearDown() {
    windows->showprogress(); // a test that left the progress window open closes it here
    // The context goes last because it still points at the two objects released before it.
    windows.reset();
    main.reset();
    ctx.reset();
}

void MessagesFixture::press(QWidget* window, int key, Qt::KeyboardModifiers mods) {
    QWidget* target = QApplication::focusWidget();
    // Focus in another window would misdirect the key, so the given window gets it.
    if (!target || target->window() != window)
        target = window;
    QTest::keyClick(target, static_cast<Qt::Key>(key), mods);
}

void MessagesFixture::showActive(QWidget* w) {
    w->show();
    QApplication::setActiveWindow(w);
    w->activateWindow();
    (void)QTest::qWaitForWindowActive(w, 1000);
}

} // namespace ajustor::test
