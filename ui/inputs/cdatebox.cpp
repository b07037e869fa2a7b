/*
 * Keeps a date as day/month/year text and parses it again whenever the value is read, so the text
 * is the only state.
 */
#include "cdatebox.h"

#include "core/msgbox.h"
#include "inputrules.h"

namespace ajustor {

cdatebox::cdatebox(QWidget* parent, const QString& name) : ctextbox(parent, name) {
    setMaxLength(10);
    setPlaceholderText(QStringLiteral("dd/mm/aaaa"));
}

QDate cdatebox::date() const {
    return parseDayMonthYear(text()).value_or(QDate());
}

void cdatebox::setDate(const QDate& date) {
    setText(dayMonthYear(date));
}

Value cdatebox::value() const {
    return Value(date());
}

void cdatebox::setValue(const Value& v) {
    // Text that does not parse empties the date without a message; only Valid() warns.
    setDate(v.isDateLike() ? v.toDate() : parseDayMonthYear(v.toText()).value_or(QDate()));
}

Value cdatebox::Valid() {
    if (!parseDayMonthYear(text())) {
        MsgBox(QStringLiteral("Data inválida."), 48, QStringLiteral("Atenção"));
        // Returns before the base validation and onValidate, so neither sees a bad date.
        return Value(false);
    }
    setDate(date()); // written in full: 1/2/2024 becomes 01/02/2024
    const Value result = ctextbox::Valid();
    if (onValidate)
        onValidate();
    return result;
}

} // namespace ajustor
