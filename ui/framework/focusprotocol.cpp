#include "focusprotocol.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

namespace ajustor {

namespace {

// The widget that held the focus before the change being delivered now:
// Qt reports a change only after its focus events.
QPointer<QWidget>& lastFocus() {
    static QPointer<QWidget> w;
    return w;
}

// True while the protocol itself gives the focus back; the focus events this
// causes are not new entries or leaves.
bool g_restoring = false;
// Depth of "When refused, try the next control" steps, bounded so that a
// window whose every control refuses cannot loop.
int g_skipDepth = 0;
constexpr int kMaxSkip = 64;

void trackFocus() {
    static bool connected = false;
    if (connected || !qApp)
        return;
    connected = true;
    QObject::connect(qApp, &QApplication::focusChanged, qApp,
                     [](QWidget*, QWidget* now) { lastFocus() = now; });
}

struct RestoreGuard {
    RestoreGuard() { g_restoring = true; }
    ~RestoreGuard() { g_restoring = false; }
};

// What a leave result asks for: 0 keep, 1 let go, other n move n controls.
int leaveSteps(const Value& result) {
    if (result.isLogical())
        return result.toBool() ? 1 : 0;
    if (result.isNumeric())
        return static_cast<int>(result.toInt());
    return 1;
}

bool tabTarget(QWidget* w, QWidget* window) {
    return w->window() == window && w->isVisibleTo(window) && w->isEnabled() && !w->focusProxy() &&
           (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

} // namespace

bool moveFocusBy(QWidget* from, int steps) {
    if (!from || steps == 0)
        return false;
    QWidget* window = from->window();
    QWidget* w = from;
    QWidget* target = nullptr;
    int remaining = steps > 0 ? steps : -steps;
    // The focus chain is a ring; one lap is enough to find every candidate.
    for (int guard = 0; guard < 10000 && remaining > 0; ++guard) {
        w = steps > 0 ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == from)
            break;
        if (from->isAncestorOf(w) || !tabTarget(w, window))
            continue;
        target = w;
        --remaining;
    }
    if (!target)
        return false;
    target->setFocus(steps > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

ControlEventFilter::ControlEventFilter(ccontrol* control) : control_(control) {
    trackFocus();
}

void ControlEventFilter::focusIn(QWidget* watched, Qt::FocusReason reason) {
    if (g_restoring || entered) {
        entered = true;
        return;
    }
    // A window activated after it was hidden (a command closed it before
    // the window system's activation arrived) hands the focus on to a
    // control the user never saw: that is no entry.
    if (!watched->window()->isVisible())
        return;
    const bool refusedByBusy = busy();
    if (refusedByBusy || !control_->When()) {
        QWidget* self = control_->widget();
        if (!refusedByBusy && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) &&
            g_skipDepth < kMaxSkip) {
            ++g_skipDepth;
            const bool moved = moveFocusBy(self, reason == Qt::TabFocusReason ? 1 : -1);
            --g_skipDepth;
            if (moved)
                return;
        }
        // Back to where the focus came from. A control that validated and
        // lost it takes it again as a new entry (When, GotFocus); one that
        // never let it go (busy refusal, below) keeps it silently.
        QWidget* previous = lastFocus();
        if (previous && !inScope(previous) && previous->isVisible() && previous->isEnabled())
            previous->setFocus(Qt::OtherFocusReason);
        else
            watched->clearFocus();
        return;
    }
    entered = true;
    if (control_->hasFeature(ccontrol::ChangeDetection))
        control_->OldValue = control_->comparableValue();
    control_->GotFocus();
}

void ControlEventFilter::focusOut(QWidget* watched, Qt::FocusReason reason) {
    if (g_restoring || !entered)
        return;
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return;
    QWidget* now = QApplication::focusWidget();
    if (inScope(now))
        return;
    // A busy window's guarded control refuses at once and the focus comes
    // straight back: nothing was left.
    if (ccontrol* next = ccontrol::owning(now);
        next && next != control_ && next->hasFeature(ccontrol::BusyGuard) && next->isBusy())
        return;
    int steps = 1;
    const bool canStay = watched->isVisible() && watched->isEnabled();
    if (!leaveValidated && canStay) {
        steps = leaveSteps(control_->Valid());
        if (steps == 0) {
            RestoreGuard restoring;
            watched->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    leaveValidated = false;
    entered = false;
    control_->LostFocus();
    if (steps != 1)
        moveFocusBy(control_->widget(), steps);
}

bool ControlEventFilter::leaveByKey(int direction) {
    const int steps = leaveSteps(control_->Valid());
    if (steps == 0)
        return true;
    // The focus-out that the move causes must not ask Valid a second time.
    leaveValidated = true;
    moveFocusBy(control_->widget(), steps == 1 ? direction : steps);
    leaveValidated = false;
    return true;
}

bool ControlEventFilter::mouse(QWidget* watched, QMouseEvent* event) {
    if (busy())
        return true;
    QWidget* self = control_->widget();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Qt moves the focus before the press reaches us; when the control
        // refused it (or the control that had it kept it), the press must
        // not act either.
        if (event->spontaneous() && (self->focusPolicy() & Qt::ClickFocus) && self->isEnabled() &&
            !inScope(self->window()->focusWidget()))
            return true;
        pressed_ = event->button() == Qt::LeftButton;
        return false;
    case QEvent::MouseButtonRelease: {
        const bool inside = watched->rect().contains(event->position().toPoint());
        if (event->button() == Qt::LeftButton && pressed_ && inside &&
            control_->hasFeature(ccontrol::ClickFromMouse)) {
            if (control_->hasFeature(ccontrol::Command))
                control_->runCommand();
            else
                control_->Click();
        } else if (event->button() == Qt::RightButton && inside)
            control_->RightClick();
        pressed_ = false;
        return false;
    }
    case QEvent::MouseButtonDblClick:
        if (event->button() == Qt::LeftButton)
            control_->DblClick();
        return false;
    default:
        return false;
    }
}

bool ControlEventFilter::eventFilter(QObject* watched, QEvent* event) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w)
        return false;
    switch (event->type()) {
    case QEvent::FocusIn:
        focusIn(w, static_cast<QFocusEvent*>(event)->reason());
        return false;
    case QEvent::FocusOut:
        focusOut(w, static_cast<QFocusEvent*>(event)->reason());
        return false;
    case QEvent::KeyPress: {
        if (busy())
            return true;
        auto* key = static_cast<QKeyEvent*>(event);
        if (control_->KeyPress(key->key(), key->modifiers()))
            return true;
        const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (plain && key->key() == Qt::Key_Tab)
            return leaveByKey(1);
        if (plain && key->key() == Qt::Key_Backtab)
            return leaveByKey(-1);
        if (plain && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            control_->hasFeature(ccontrol::AdvanceOnEnter))
            return leaveByKey(1);
        return false;
    }
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        return busy();
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return mouse(w, static_cast<QMouseEvent*>(event));
    case QEvent::Wheel:
        return busy();
    case QEvent::Enter:
        control_->MouseEnter();
        return false;
    case QEvent::Leave:
        control_->MouseLeave();
        return false;
    default:
        return false;
    }
}

bool ccontrol::commitPendingInput(QWidget* window) {
    if (!window || g_restoring)
        return true;
    ccontrol* focused = owning(window->window()->focusWidget());
    if (!focused || !focused->filter_->entered)
        return true;
    if (leaveSteps(focused->Valid()) == 0)
        return false;
    focused->resumeVisit();
    return true;
}

} // namespace ajustor
