#pragma once
// The one value type of the program: what cursors hold, what statement markers
// bind, what the property store converts and what FormatText prints.

#include "decimal.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>
#include <variant>

namespace ajustor {

/// Currency with four decimal places, kept as a scaled integer (value x 10000).
struct Currency {
    qint64 scaled = 0;
    /// The nearest currency of a number; beyond the range of money the end
    /// of the range on the number's side, and 0 for NaN.
    static Currency fromDouble(double d);
    /// True when a number lies within the range of money
    /// (-922,337,203,685,477.5808 to 922,337,203,685,477.5807).
    static bool holds(double d);
    /// Exact reading of decimal text: blanks around it, an optional sign,
    /// digits and a point with further digits, of which the first four
    /// count. nullopt for other text and for a value beyond the range.
    static std::optional<Currency> fromDecimalText(QByteArrayView text);
    double toDouble() const { return static_cast<double>(scaled) / 10000.0; }
    bool operator==(const Currency&) const = default;
};

/// The wall-clock date-time of a date and a time of day: valid for every
/// valid date and time, whatever the local time zone does on that day.
QDateTime wallClock(QDate date, QTime time);

class Value {
public:
    enum class Kind { Null, Logical, Integer, Number, Currency, Decimal, Text, Date, DateTime, Bytes };

    Value() = default; // null
    Value(bool b) : v_(b) {}
    Value(int i) : v_(static_cast<qint64>(i)) {}
    Value(qint64 i) : v_(i) {}
    Value(double d) : v_(d) {}
    Value(Currency c) : v_(c) {}
    Value(Decimal d) : v_(d) {}
    Value(const QString& s) : v_(s) {}
    Value(const char* s) : v_(QString::fromUtf8(s)) {}
    /// A date; an invalid QDate is the empty date.
    Value(QDate d) : v_(d) {}
    /// A date-time as a wall-clock value: the date and time of day that dt
    /// shows, with no time zone (kept as UTC, where every wall-clock time
    /// exists). An invalid QDateTime is the empty date-time.
    Value(const QDateTime& dt) : v_(dt.timeSpec() == Qt::UTC ? dt : wallClock(dt.date(), dt.time())) {}
    Value(const QByteArray& b) : v_(b) {}

    static Value null() { return Value(); }
    static Value emptyDate() { return Value(QDate()); }

    Kind kind() const { return static_cast<Kind>(v_.index()); }
    bool isNull() const { return kind() == Kind::Null; }
    bool isLogical() const { return kind() == Kind::Logical; }
    bool isText() const { return kind() == Kind::Text; }
    /// Integer, number, currency or decimal.
    bool isNumeric() const;
    bool isDateLike() const { return kind() == Kind::Date || kind() == Kind::DateTime; }
    /// True for the empty text, zero, false, the empty date and null.
    bool isEmpty() const;

    bool toBool() const;
    qint64 toInt() const;
    double toDouble() const;
    /// Beyond the range of money: the end of the range on the value's side.
    Currency toCurrency() const;
    /// True when toCurrency() gives the value itself, not an end of the range.
    bool fitsCurrency() const;
    /// The exact decimal of a number (a double as the shortest text that
    /// reads back as it), of text in decimal notation with '.' or ',' as
    /// its point, and of yes/no as 1/0; 0 for anything else. Beyond 38
    /// digits: the largest decimal on the value's side.
    Decimal toDecimal() const;
    /// The text of a text value; other kinds give their text form.
    QString toText() const;
    /// Text reads as dd/mm/yyyy (date-times with " hh:mm:ss"), or with a
    /// two-digit year placed by the window of core/datesettings.h.
    QDate toDate() const;
    QDateTime toDateTime() const;
    QByteArray toBytes() const;

    /// One-letter type: L logical, I integer, N number or decimal, Y
    /// currency, C text, D date, T date-time, Q byte string, X null.
    QChar typeLetter() const;

    /// The text form used by FormatText: text unchanged, numbers in plain
    /// decimal notation, dates dd/mm/yyyy, date-times dd/mm/yyyy hh:mm:ss,
    /// logical values ".T."/".F.", null ".NULL.".
    QString textForm() const;

    bool operator==(const Value& o) const { return v_ == o.v_; }

private:
    std::variant<std::monostate, bool, qint64, double, Currency, Decimal, QString, QDate, QDateTime, QByteArray> v_;
};

using ValueList = QList<Value>;

/// Plain decimal notation of a number: no exponent, no trailing zeros.
QString plainDecimal(double d);

} // namespace ajustor
