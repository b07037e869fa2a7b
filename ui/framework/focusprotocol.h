#pragma once
// The focus protocol of the control base (see ccontrol.h): one event filter
// per control translates the toolkit's focus, key and mouse events into the
// control's When, Valid, GotFocus, LostFocus, KeyPress and click hooks.

#include "ccontrol.h"

#include <QObject>

class QMouseEvent;

namespace ajustor {

class ControlEventFilter : public QObject {
public:
    explicit ControlEventFilter(ccontrol* control);

    bool eventFilter(QObject* watched, QEvent* event) override;

    bool entered = false;        // the focus is inside the control, accepted
    bool leaveValidated = false; // Valid already ran for the leave under way

private:
    bool inScope(const QWidget* w) const {
        QWidget* self = control_->widget();
        return w && (w == self || self->isAncestorOf(w));
    }
    bool busy() const { return control_->hasFeature(ccontrol::BusyGuard) && control_->isBusy(); }
    void focusIn(QWidget* watched, Qt::FocusReason reason);
    void focusOut(QWidget* watched, Qt::FocusReason reason);
    bool leaveByKey(int direction);
    bool mouse(QWidget* watched, QMouseEvent* event);

    ccontrol* control_;
    bool pressed_ = false;
};

} // namespace ajustor
