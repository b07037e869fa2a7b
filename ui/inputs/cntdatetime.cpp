/*
 * Shows one date and time across a date box and three spinners, and can let it run as a clock.
 * Values flow two ways: setDateTime() stores a value and display() spreads it over the boxes,
 * while a user's change goes through rebuild(), which composes the value from the boxes. The
 * running clock uses the first way: the timer calls tick(), which reads the elapsed-time clock and
 * passes the result to setDateTime(). Spinner updates made by display() do not count as user
 * changes, so the two ways do not feed each other.
 */
#include "cntdatetime.h"

#include "cdatebox.h"
#include "cspinner.h"
#include "ui/framework/clabel.h"

#include <QTimer>

namespace ajustor {

cntdatetime::cntdatetime(QWidget* parent, const QString& name, RunningClock::MonotonicSource source)
    : QFrame(parent), ccontrol(this, Groups), clock_(std::move(source)) {
    setObjectName(name);
    setFrameShape(QFrame::NoFrame);
    dateCaption_ = new clabel(this, QStringLiteral("lblData"), QStringLiteral("Data"));
    date_ = new cdatebox(this, QStringLiteral("txtData"));
    dayStep_ = new cstepspinner(this, QStringLiteral("spnData"));
    timeCaption_ = new clabel(this, QStringLiteral("lblHora"), QStringLiteral("Hora"));
    hour_ = new ctimespinner(24, this, QStringLiteral("spnHora"));
    colon1_ = new clabel(this, QStringLiteral("lblSeparador1"), QStringLiteral(":"));
    minute_ = new ctimespinner(60, this, QStringLiteral("spnMinuto"));
    colon2_ = new clabel(this, QStringLiteral("lblSeparador2"), QStringLiteral(":"));
    second_ = new ctimespinner(60, this, QStringLiteral("spnSegundo"));
    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("Timer"));
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, [this] { tick(); });

    dateCaption_->setGeometry(0, 0, 90, 16);
    date_->setGeometry(0, 16, 86, 22);
    dayStep_->setGeometry(86, 16, 18, 22);
    timeCaption_->setGeometry(112, 0, 90, 16);
    hour_->setGeometry(112, 16, 40, 22);
    colon1_->setGeometry(153, 16, 6, 22);
    minute_->setGeometry(160, 16, 40, 22);
    colon2_->setGeometry(201, 16, 6, 22);
    second_->setGeometry(208, 16, 40, 22);
    resize(250, 40);

    // An empty date box stays empty when stepped, and rebuild() then gives an empty value.
    dayStep_->onStep = [this](int step) {
        if (const QDate d = date_->date(); d.isValid())
            date_->setDate(d.addDays(step));
        rebuild();
    };
    dayStep_->on.Valid = [this] { return date_->Valid(); };
    date_->on.ProgrammerValid = [this] {
        rebuild();
        return true;
    };
    for (ctimespinner* s : {hour_, minute_})
        s->onUserChange = [this] { rebuild(); };
    // The clock is stopped before the rebuild, or the next tick would overwrite the seconds just
    // chosen. The ticks themselves write through setClockValue(), which skips this callback, so
    // the clock does not stop itself.
    second_->onUserChange = [this] {
        paratime();
        rebuild();
    };

    // Shows the present moment but leaves the clock standing until disparatime() is called.
    setDateTime(QDateTime::currentDateTime());
}

bool cntdatetime::Init() {
    if (isInitialized())
        return true;
    setOnlyDate(onlyDate_);
    return ccontrol::Init();
}

// Hidden spinners keep their numbers and rebuild() still reads them, so the value carries a time
// part even in date-only mode.
void cntdatetime::setOnlyDate(bool onlyDate) {
    onlyDate_ = onlyDate;
    for (QWidget* w :
         std::initializer_list<QWidget*>{hour_, minute_, second_, timeCaption_, colon1_, colon2_}) {
        w->setVisible(!onlyDate);
        w->setEnabled(!onlyDate);
    }
}

void cntdatetime::setDateTime(const QDateTime& value) {
    dateTime_ = value;
    display(value);
}

void cntdatetime::display(const QDateTime& value) {
    // A date that is already shown is not written again, which spares the date box a rewrite on
    // each tick. An invalid value is written regardless, and its time shows as 00:00:00.
    if (date_->date() != value.date() || !value.isValid())
        date_->setDate(value.date());
    const QTime t = value.isValid() ? value.time() : QTime(0, 0);
    hour_->setClockValue(t.hour());
    minute_->setClockValue(t.minute());
    second_->setClockValue(t.second());
}

void cntdatetime::rebuild() {
    // The time is built from whole seconds, so milliseconds held by an earlier value are dropped
    // here. QSpinBox::value() is named in full because the spinner's own value() returns a Value.
    const QDate d = date_->date();
    // An empty date box is an empty value, not a date of its own making.
    dateTime_ = d.isValid() ? QDateTime(d, QTime(hour_->QSpinBox::value(), minute_->QSpinBox::value(),
                                                 second_->QSpinBox::value()))
                            : QDateTime();
}

void cntdatetime::disparatime() {
    // The clock must be started before the first tick, since an unstarted one returns an empty
    // date and time and would blank the boxes. It goes on from the value shown: stopped at
    // 10:00:05 and resumed a minute later, it continues from 10:00:05.
    clock_.start(dateTime_.isValid() ? dateTime_ : QDateTime::currentDateTime());
    tick();
    timer_->start();
}

void cntdatetime::paratime() {
    timer_->stop();
}

bool cntdatetime::clockRunning() const {
    return timer_->isActive();
}

void cntdatetime::tick() {
    // Read from the monotonic clock, not counted up, so that a busy
    // interface does not slow it; every box follows, the date included.
    setDateTime(clock_.now());
}

void cntdatetime::Refresh() {
    for (QWidget* w : std::initializer_list<QWidget*>{date_, dayStep_, hour_})
        w->setEnabled(isEnabled());
    ccontrol::Refresh();
}

} // namespace ajustor
