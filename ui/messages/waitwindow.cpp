/*
 * Shows a notice window and, unless told otherwise, blocks in a local event loop until its time is
 * up, a key is pressed or the window is destroyed. WaitWindow first resolves the loose arguments
 * into a request, closes the notice already open, then builds and registers the new one. The
 * global name is the shared state through which later calls find the open window. Because events
 * run during the wait, another call can replace the window meanwhile, so it is held through a
 * QPointer and checked again afterwards.
 */
#include "waitwindow.h"

#include "core/appcontext.h"
#include "core/formattext.h"
#include "core/globalnames.h"
#include "cwaitwindow.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QTimer>

namespace ajustor {

namespace {

const QString kName = QStringLiteral("oFormResult");
const QColor kHighlightWindow(255, 128, 128);
const QColor kHighlightBox(255, 221, 221);

// The lowest byte is red: 255 is pure red, 65280 pure green. Bits above the low 24 are ignored.
QColor colourFromNumber(qint64 n) {
    return QColor(static_cast<int>(n & 0xFF), static_cast<int>((n >> 8) & 0xFF),
                  static_cast<int>((n >> 16) & 0xFF));
}

void closeOpen() {
    if (QPointer<CWaitWindow> open = openWaitWindow()) {
        // The name is cleared before the delete, so that it does not refer to a window being
        // destroyed.
        clearGlobalObject(kName);
        // Its timer goes with it.
        delete open.data();
    }
}

// Freezes the main window's drawing while the notice is built.
class FreezeMain {
public:
    FreezeMain() {
        if (AppContext* app = Ajustor())
            main_ = app->mainWidget();
        // Takes hold only if drawing is enabled now; otherwise main_ is dropped, and release()
        // will not lift a freeze set by someone else.
        if (main_ && main_->updatesEnabled())
            main_->setUpdatesEnabled(false);
        else
            main_ = nullptr;
    }
    ~FreezeMain() { release(); }
    void release() {
        if (!main_)
            return;
        main_->setUpdatesEnabled(true);
        if (main_->isVisible())
            main_->repaint();
        // Makes a second release harmless: WaitWindow calls it early and the destructor calls it
        // again.
        main_ = nullptr;
    }

private:
    QPointer<QWidget> main_;
};

// Ends a key wait at the first key pressed anywhere in the program.
class KeyWatch : public QObject {
public:
    explicit KeyWatch(QEventLoop& loop) : loop_(loop) { qApp->installEventFilter(this); }
    ~KeyWatch() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::KeyPress)
            return false;
        loop_.quit();
        // Consumes the key press, so the key that ends the wait does not also act on the focused
        // widget.
        return true;
    }

private:
    QEventLoop& loop_;
};

void centreOnScreen(QWidget* w) {
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect area = s->availableGeometry();
        w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
    }
}

} // namespace

WaitWindowRequest resolveWaitWindow(const WaitWindowArgs& args) {
    WaitWindowRequest r;
    const QString message = args.message.isText() ? args.message.toText() : QString();
    r.text = message.isEmpty() ? QString() : FormatText(message);
    r.highlight = args.highlight.isLogical() && args.highlight.toBool();
    // A logical time-out is taken as the highlight flag and leaves seconds unset, so the wait is
    // for a key. A negative number also leaves it unset.
    if (args.timeOut.isLogical()) {
        r.highlight = r.highlight || args.timeOut.toBool();
    } else if (args.timeOut.isNumeric() && args.timeOut.toDouble() >= 0) {
        const double s = args.timeOut.toDouble();
        r.leaveOpen = s == 0;
        r.seconds = r.leaveOpen ? 0.001 : s;
    }
    r.timer = args.timer.isLogical() && args.timer.toBool();
    if (args.backColour.isNumeric())
        r.background = colourFromNumber(args.backColour.toInt());
    if (args.fontName.isText() && !args.fontName.toText().trimmed().isEmpty())
        r.font = args.fontName.toText().trimmed();
    return r;
}

CWaitWindow* openWaitWindow() {
    return qobject_cast<CWaitWindow*>(globalObject(kName));
}

bool WaitWindow(const QString& message, const Value& timeOut) {
    WaitWindowArgs args;
    // A null string means no message at all and is passed on as a missing Value.
    args.message = message.isNull() ? Value() : Value(message);
    args.timeOut = timeOut;
    return WaitWindow(args);
}

bool WaitWindow(const WaitWindowArgs& args) {
    // Set up before the old window closes, so that the main window does not redraw in between. The
    // early return below releases it through the destructor.
    FreezeMain freeze;
    const WaitWindowRequest r = resolveWaitWindow(args);
    // Any call replaces the open window; one without a message only closes it.
    closeOpen();
    if (r.text.isEmpty())
        return true;

    QPointer<CWaitWindow> w = new CWaitWindow;
    setGlobalObject(kName, w);
    if (r.highlight)
        w->setColours(kHighlightWindow, kHighlightBox);
    else if (r.background)
        w->setColours(*r.background, *r.background);
    QFont font = w->edtResult()->font();
    font.setFamily(r.font);
    w->edtResult()->setFont(font);
    w->setMessage(r.text);
    if (r.timer)
        w->startClock();
    centreOnScreen(w);
    w->show();
    w->activateWindow();
    QCoreApplication::processEvents();
    // The notice is up: the main window may draw again while we wait.
    freeze.release();

    // The processEvents call above may already have run code that closed this window.
    if (r.leaveOpen || !w)
        return true;

    QEventLoop loop;
    // Without this, deleting the window from a nested call would leave the loop waiting for its
    // timer or a key.
    QObject::connect(w, &QObject::destroyed, &loop, &QEventLoop::quit);
    std::optional<KeyWatch> keys;
    QTimer timeout;
    if (r.seconds) {
        timeout.setSingleShot(true);
        QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
        // Milliseconds, with the fraction cut off: 1.5 seconds gives 1500.
        timeout.start(static_cast<int>(*r.seconds * 1000.0));
    } else {
        // Declared after the loop it refers to, the filter is destroyed, and so removed, before
        // that loop.
        keys.emplace(loop);
    }
    loop.exec();
    // Only our own window: a later call may have opened another one.
    if (w && openWaitWindow() == w)
        closeOpen();
    return true;
}

} // namespace ajustor
