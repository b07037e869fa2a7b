#pragma once
// Spinners of the composite inputs: a day-stepping spinner that reports each
// step (+1 or -1) and returns to 0, and a two-digit time spinner that wraps
// at its limit.

#include "ui/framework/ccontrol.h"

#include <QSpinBox>
#include <functional>

namespace ajustor {

class cstepspinner : public QSpinBox, public ccontrol {
    Q_OBJECT
public:
    explicit cstepspinner(QWidget* parent = nullptr, const QString& name = QString());
    /// Called with each step; the spinner shows 0 again afterwards.
    std::function<void(int step)> onStep;
};

class ctimespinner : public QSpinBox, public ccontrol {
    Q_OBJECT
public:
    /// `limit` 24 for hours, 60 for minutes and seconds.
    ctimespinner(int limit, QWidget* parent = nullptr, const QString& name = QString());
    int limit() const { return limit_; }
    /// Called after a change the user made (a wrap included), not after one
    /// that set the value back with a message, nor after setClockValue.
    std::function<void()> onUserChange;
    /// Sets the value without counting as the user's change.
    void setClockValue(int v);

    Value value() const override { return Value(QSpinBox::value()); }
    void setValue(const Value& v) override { QSpinBox::setValue(static_cast<int>(v.toInt())); }

protected:
    QString textFromValue(int v) const override;
    void focusInEvent(QFocusEvent* e) override;

private:
    void changed(int v);
    int limit_;
    bool internal_ = false;
};

} // namespace ajustor
