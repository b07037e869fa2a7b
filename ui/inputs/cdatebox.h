#pragma once
// A text box that holds a date, typed day/month/year. Its value is a date;
// an empty box is the empty date. A text that is no date keeps the focus.

#include "ui/lookup/ctextbox.h"

#include <QDate>
#include <functional>

namespace ajustor {

class cdatebox : public ctextbox {
    Q_OBJECT
public:
    explicit cdatebox(QWidget* parent = nullptr, const QString& name = QString());

    QDate date() const;
    void setDate(const QDate& date);

    /// Runs on every validation of a date (a changed one or not), after
    /// the text box's own validation.
    std::function<void()> onValidate;

    ajustor::Value value() const override;
    void setValue(const ajustor::Value& v) override;
    ajustor::Value Valid() override;

protected:
    ajustor::Value comparableValue() const override { return value(); }
};

} // namespace ajustor
