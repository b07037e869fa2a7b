#pragma once
// cntdatetime: a date and a time in one borderless container: the date box
// with a day spinner, and hour, minute and second spinners, with a running
// clock. DateTime is the combined value (empty while the date box is).

#include "inputrules.h"
#include "ui/framework/ccontrol.h"

#include <QDateTime>
#include <QFrame>

class QTimer;

namespace ajustor {

class cdatebox;
class clabel;
class cstepspinner;
class ctimespinner;

class cntdatetime : public QFrame, public ccontrol {
    Q_OBJECT
    Q_PROPERTY(QDateTime DateTime READ DateTime WRITE setDateTime)
    Q_PROPERTY(bool OnlyDate READ OnlyDate WRITE setOnlyDate)
public:
    /// `source`: the clock's monotonic milliseconds (tests pass their own).
    explicit cntdatetime(QWidget* parent = nullptr, const QString& name = QString(),
                         RunningClock::MonotonicSource source = {});

    QDateTime DateTime() const { return dateTime_; }
    /// Sets the value and shows it in the boxes.
    void setDateTime(const QDateTime& value);
    bool OnlyDate() const { return onlyDate_; }
    void setOnlyDate(bool onlyDate);

    /// Starts the clock: a tick now, then one a second.
    Q_INVOKABLE void disparatime();
    Q_INVOKABLE void paratime();
    bool clockRunning() const;

    cdatebox* txtData() const { return date_; }
    cstepspinner* spnData() const { return dayStep_; }
    ctimespinner* spnHora() const { return hour_; }
    ctimespinner* spnMinuto() const { return minute_; }
    ctimespinner* spnSegundo() const { return second_; }
    QTimer* Timer() const { return timer_; }

    bool Init() override;
    void Refresh() override;

private:
    void tick();
    void display(const QDateTime& value);
    void rebuild();

    QDateTime dateTime_;
    bool onlyDate_ = false;
    RunningClock clock_;
    cdatebox* date_ = nullptr;
    cstepspinner* dayStep_ = nullptr;
    ctimespinner* hour_ = nullptr;
    ctimespinner* minute_ = nullptr;
    ctimespinner* second_ = nullptr;
    clabel* dateCaption_ = nullptr;
    clabel* timeCaption_ = nullptr;
    clabel* colon1_ = nullptr;
    clabel* colon2_ = nullptr;
    QTimer* timer_ = nullptr;
};

} // namespace ajustor
