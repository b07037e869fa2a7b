/*
 * Tests WaitWindow with real windows in its three modes: time-out 0 returns at once and leaves the
 * window open, a positive time-out waits that many seconds, and no time-out waits for a key.
 * openWaitWindow() gives the window that is open now, or null. A waiting call blocks its caller
 * while events still run, so whatever has to happen during the wait is put on a single-shot timer
 * before the call. Elapsed time then tells whether the wait ended for the expected reason.
 */
#include "messages_fixture.h"
#include "ui/messages/cwaitwindow.h"
#include "ui/messages/waitwindow.h"
#include "waitwindow_args.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QThread>
#include <QTimer>

using namespace ajustor;
using ajustor::test::MessagesFixture;
using ajustor::test::waitArgs;

namespace {

// Gives an empty text when no window is open, so a missing window fails a comparison instead of
// crashing the test.
QString shown() {
    CWaitWindow* w = openWaitWindow();
    return w ? w->shownText() : QString();
}

} // namespace

class WaitWindowTest : public MessagesFixture {
protected:
    void TearDown() override {
        // The guard stops first so that it cannot fire during the clean-up. The window is closed
        // next because a failed ASSERT may have left one open for the following test.
        guard_.stop();
        WaitWindow();
        MessagesFixture::TearDown();
    }
    // A wait that the mechanism under test fails to end is ended here, so
    // that the test fails on its elapsed time instead of hanging.
    void failsafe() {
        guard_.setSingleShot(true);
        QObject::connect(&guard_, &QTimer::timeout, [] { WaitWindow(); });
        // The 5000 ms lie above the 4000 ms that the tests accept, so a wait ended by the guard is
        // reported as a failure.
        guard_.start(5000);
    }

private:
    QTimer guard_;
};

TEST_F(WaitWindowTest, ZeroTimeOutLeavesTheWindowOpenUntilACallWithoutMessage) {
    EXPECT_TRUE(WaitWindow()); // nothing open: nothing to do
    EXPECT_EQ(openWaitWindow(), nullptr);

    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(WaitWindow(QStringLiteral("Lendo <b>tabelas</b>\\nAguarde"), Value(0)));
    EXPECT_LT(t.elapsed(), 1000);
    // QPointer turns null when its object is deleted, so the last check proves that the window is
    // destroyed, not just hidden.
    QPointer<CWaitWindow> w = openWaitWindow();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(w->windowFlags() & Qt::Tool);
    // Plain text: a tag shows as typed.
    EXPECT_EQ(shown(), QStringLiteral("Lendo <b>tabelas</b>\nAguarde"));
    EXPECT_TRUE(w->edtResult()->isReadOnly());
    EXPECT_FALSE(w->edtResult()->isEnabled());
    // The text box sits 5 px in from each edge, which makes the window 10 px larger both ways.
    EXPECT_EQ(w->size(), w->edtResult()->size() + QSize(10, 10));
    EXPECT_EQ(w->edtResult()->pos(), QPoint(5, 5));

    EXPECT_TRUE(WaitWindow());
    EXPECT_FALSE(w);
}

TEST_F(WaitWindowTest, ClockShowsTheRealTimeAfterABlockingCall) {
    WaitWindowArgs a = waitArgs(Value("Consultando o servidor"), Value(0));
    a.timer = Value(true);
    WaitWindow(a);
    EXPECT_EQ(shown(), QStringLiteral("Consultando o servidor (00:00)"));
    QPointer<QTimer> timer = openWaitWindow()->cTimer();
    ASSERT_TRUE(timer);
    EXPECT_TRUE(timer->isActive());

    // A server call blocks the thread for two seconds: the first tick after
    // it shows two seconds, not one.
    QThread::msleep(2100);
    QTRY_VERIFY_WITH_TIMEOUT(shown() != QStringLiteral("Consultando o servidor (00:00)"), 1500);
    EXPECT_EQ(shown(), QStringLiteral("Consultando o servidor (00:02)"));

    // A second call closes the first window and its clock.
    QPointer<CWaitWindow> first = openWaitWindow();
    WaitWindow(QStringLiteral("Outra"), Value(0));
    EXPECT_FALSE(first);
    EXPECT_FALSE(timer);
    EXPECT_EQ(shown(), QStringLiteral("Outra"));
}

TEST_F(WaitWindowTest, KeyWaitEndsAtAKeyPress) {
    bool mainDrawsDuringTheWait = false;
    QTimer::singleShot(200, qApp, [&] {
        // Read inside the wait, because the state after WaitWindow has returned says nothing about
        // drawing during it.
        mainDrawsDuringTheWait = main->updatesEnabled();
        // A failed ASSERT leaves just this lambda; no key is then pressed and the failsafe ends
        // the wait.
        ASSERT_TRUE(openWaitWindow());
        QTest::keyClick(openWaitWindow(), Qt::Key_Space);
    });
    failsafe();
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(WaitWindow(QStringLiteral("Pressione uma tecla")));
    EXPECT_LT(t.elapsed(), 4000);
    EXPECT_TRUE(mainDrawsDuringTheWait);
    EXPECT_TRUE(main->updatesEnabled());
    EXPECT_EQ(openWaitWindow(), nullptr);
}

TEST_F(WaitWindowTest, KeyWaitEndsWhenTheWindowLosesTheFocus) {
    QTimer::singleShot(200, qApp, [&] {
        ASSERT_TRUE(openWaitWindow());
        EXPECT_TRUE(openWaitWindow()->isActiveWindow());
        showActive(main.get()); // the user clicks the main window
    });
    failsafe();
    QElapsedTimer t;
    t.start();
    WaitWindow(QStringLiteral("Pressione uma tecla"));
    EXPECT_LT(t.elapsed(), 4000);
    // Polled while events run, which allows the window to disappear shortly after the wait has
    // returned.
    QTRY_COMPARE(openWaitWindow(), nullptr);
}

TEST_F(WaitWindowTest, KeyWaitEndsWhenANewerCallReplacesItAndLeavesTheNewerOpen) {
    // This call runs nested inside the wait of the first one and returns at once because of its
    // time-out 0. The outer call must then notice that its window is gone and return without
    // closing the newer one.
    QTimer::singleShot(200, qApp, [] { WaitWindow(QStringLiteral("Segunda"), Value(0)); });
    failsafe();
    QElapsedTimer t;
    t.start();
    WaitWindow(QStringLiteral("Primeira"));
    EXPECT_LT(t.elapsed(), 4000);
    EXPECT_EQ(shown(), QStringLiteral("Segunda"));
}

TEST_F(WaitWindowTest, TimedWaitClosesItsWindow) {
    QElapsedTimer t;
    t.start();
    WaitWindowArgs a = waitArgs(Value("Três décimos"), Value(0.3), Value(true));
    bool pale = false;
    // 100 ms falls well inside the wait of 0.3 s, while the window is still there to be looked at.
    QTimer::singleShot(100, qApp, [&] {
        CWaitWindow* w = openWaitWindow();
        // The text box is disabled, so its colour has to be read from the Disabled group of the
        // palette.
        pale = w && w->palette().color(QPalette::Window) == QColor(255, 128, 128) &&
               w->edtResult()->palette().color(QPalette::Disabled, QPalette::Base) == QColor(255, 221, 221);
    });
    WaitWindow(a);
    // The limit is 10 ms below the 300 ms asked for, since a timer may fire slightly early.
    EXPECT_GE(t.elapsed(), 290);
    EXPECT_TRUE(pale);
    EXPECT_EQ(openWaitWindow(), nullptr);
}

TEST_F(WaitWindowTest, ManyLinesScrollWithinTheScreen) {
    QStringList lines;
    for (int i = 1; i <= 200; ++i)
        lines << QStringLiteral("Linha %1").arg(i);
    WaitWindow(lines.join(QStringLiteral("\\n")), Value(0));
    CWaitWindow* w = openWaitWindow();
    ASSERT_TRUE(w);
    EXPECT_LE(w->edtResult()->height(), 700);
    EXPECT_LE(w->height(), QGuiApplication::primaryScreen()->availableGeometry().height());
    // A short text leaves the box disabled, but a disabled box would ignore the scroll bar.
    EXPECT_TRUE(w->edtResult()->isEnabled()); // so that it can be scrolled
    EXPECT_EQ(w->edtResult()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_GT(w->edtResult()->verticalScrollBar()->maximum(), 0);
}
