/*
 * Turns the plain Qt spin box into two special inputs, both driven from valueChanged. cstepspinner
 * keeps no value: it reports a step and goes back to 0. ctimespinner passes a changed number
 * through applySpinnerLimit(), shows the corrected number and then either gives a message or calls
 * onUserChange.
 */
#include "cspinner.h"

#include "core/msgbox.h"
#include "inputrules.h"

#include <QLineEdit>
#include <QTimer>

namespace ajustor {

cstepspinner::cstepspinner(QWidget* parent, const QString& name)
    : QSpinBox(parent), ccontrol(this, BusyGuard) {
    setObjectName(name);
    setRange(-1, 1);
    QSpinBox::setValue(0);
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    watch(lineEdit());
    connect(this, &QSpinBox::valueChanged, this, [this](int v) {
        if (v == 0)
            return;
        if (onStep)
            onStep(v);
        // Without the return to 0 a second click in the same direction would meet the range's end
        // and report nothing. Signals are blocked so that the reset is not announced as a change.
        const QSignalBlocker block(this);
        QSpinBox::setValue(0);
    });
}

ctimespinner::ctimespinner(int limit, QWidget* parent, const QString& name)
    : QSpinBox(parent), ccontrol(this, BusyGuard), limit_(limit) {
    setObjectName(name);
    // The keyboard may go past the wrap points; the rule answers that.
    setRange(-99, 99);
    QSpinBox::setValue(0);
    watch(lineEdit());
    connect(this, &QSpinBox::valueChanged, this, [this](int v) { changed(v); });
}

// Pads to two digits: 7 shows as "07", while -1 stays "-1".
QString ctimespinner::textFromValue(int v) const {
    return v < 0 ? QString::number(v) : QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

void ctimespinner::focusInEvent(QFocusEvent* e) {
    QSpinBox::focusInEvent(e);
    QTimer::singleShot(0, this, [this] { selectAll(); });
}

void ctimespinner::setClockValue(int v) {
    // valueChanged is sent while setValue runs, so the flag is still up when changed() sees it.
    internal_ = true;
    QSpinBox::setValue(v);
    internal_ = false;
}

void ctimespinner::changed(int v) {
    if (internal_)
        return;
    const SpinnerOutcome out = applySpinnerLimit(v, limit_);
    if (out.value != v)
        setClockValue(out.value);
    if (!out.message.isEmpty()) {
        MsgBox(out.message, 0, QStringLiteral("Atenção"));
        return;
    }
    if (onUserChange)
        onUserChange();
}

} // namespace ajustor
