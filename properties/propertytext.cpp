/*
 * Converts property values to the text a store keeps and back again, settles which store a
 * property-type code names, and builds the message texts. Writing depends on the value's own kind.
 * Reading depends on the kind of the value the caller passes as `incoming`, because the text does
 * not say what it was. The round trip loses detail: numbers are rounded when written, so 2.5 comes
 * back as 3. Unreadable text does not raise an error but gives a zero, an empty date or false,
 * depending on the kind.
 */
#include "propertytext.h"

#include <QRegularExpression>
#include <cmath>

namespace ajustor {

int settlePropertyType(const Value& code) {
    if (!code.isNumeric())
        return 2;
    const double d = code.toDouble();
    // The range is tested before the cast below, so infinities and huge numbers never reach it.
    // 2.5 fails because its floor is 2, and NaN fails because it is unequal to itself.
    if (d != std::floor(d) || d < 1 || d > 32) // NaN too
        return 2;
    switch (static_cast<int>(d)) {
    case 1:
    case 2:
    case 3:
    case 11:
    case 12:
    case 21:
    case 22:
    case 31:
    case 32:
        return static_cast<int>(d);
    default:
        return 2;
    }
}

QChar propertyTypeLetter(const Value& value) {
    // Integers are numbers to the store, as in every other place where a
    // value's type letter is shown to the user.
    if (value.kind() == Value::Kind::Integer)
        return 'N';
    return value.typeLetter();
}

QString propertyStoredText(const Value& value) {
    switch (value.kind()) {
    case Value::Kind::Integer:
        return QString::number(value.toInt());
    case Value::Kind::Number:
    case Value::Kind::Currency: {
        // Halves round away from zero, so 2.5 gives 3. A value such as -0.4 rounds to negative
        // zero, which equals 0 and is replaced by the positive one.
        const double r = std::round(value.toDouble());
        return plainDecimal(r == 0 ? 0.0 : r); // no "-0"
    }
    case Value::Kind::Decimal:
        return value.toDecimal().withScale(0)->toPlainText();
    case Value::Kind::Date:
        return value.toDate().isValid() ? value.toDate().toString(QStringLiteral("dd/MM/yyyy")) : QString();
    case Value::Kind::DateTime:
        return value.toDateTime().isValid()
                   ? value.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))
                   : QString();
    case Value::Kind::Logical:
        return value.toBool() ? QStringLiteral("Yes") : QStringLiteral("No");
    case Value::Kind::Null:
        return QString();
    default:
        return value.toText();
    }
}

namespace {

QString leadingNumberText(const QString& text) {
    // The end is not anchored, so whatever follows the number is dropped: "12,5" gives "12" and
    // "1.5e3 x" gives "1.5e3". An exponent counts only when digits follow it.
    static const QRegularExpression number(QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?)"));
    const auto m = number.match(text.trimmed());
    return m.hasMatch() ? m.captured(0) : QString();
}

double leadingNumber(const QString& text) {
    return leadingNumberText(text).toDouble();
}

// A number that the kind cannot hold reads as 0, as text that is no number.
qint64 wholeNumber(double d) {
    // The upper bound is 2 to the 63rd, which qint64 cannot hold, so it is excluded while the
    // lower bound is allowed. NaN fails both comparisons and gives 0.
    return d >= -9223372036854775808.0 && d < 9223372036854775808.0 ? static_cast<qint64>(std::llround(d))
                                                                    : 0;
}

Currency currency(double d) {
    return Currency::holds(d) ? Currency::fromDouble(d) : Currency{};
}

QDate readDate(const QString& text) {
    static const QRegularExpression date(QStringLiteral(R"(^(\d{1,2})/(\d{1,2})/(\d{1,4}))"));
    const auto m = date.match(text);
    if (!m.hasMatch())
        return {};
    // A match can still be an impossible day such as 31/02, which makes an invalid QDate. Text
    // after the year is ignored, so a date-time can be read here too.
    return QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
}

} // namespace

Value propertyFromStoredText(const QString& text, const Value& incoming) {
    const QString t = text.trimmed();
    switch (incoming.kind()) {
    case Value::Kind::Integer:
        return Value(wholeNumber(leadingNumber(t)));
    case Value::Kind::Number:
        return Value(leadingNumber(t));
    case Value::Kind::Currency:
        return Value(currency(leadingNumber(t)));
    case Value::Kind::Decimal: // every digit, an exponent through its number
        // Goes from text to decimal without passing through a double, which could not keep a long
        // row of digits.
        return Value(Value(leadingNumberText(t)).toDecimal());
    case Value::Kind::Date:
        return Value(readDate(t));
    case Value::Kind::DateTime: {
        const QDate d = readDate(t);
        if (!d.isValid())
            return Value(QDateTime());
        // The time is the second part between blanks. When it is missing or unreadable, the date
        // stays and the time becomes midnight.
        QTime time =
            QTime::fromString(t.section(' ', 1, 1, QString::SectionSkipEmpty), QStringLiteral("HH:mm:ss"));
        return Value(wallClock(d, time.isValid() ? time : QTime(0, 0)));
    }
    case Value::Kind::Logical:
        return Value(t == QLatin1String("Yes"));
    default:
        // Returns the original text, not the trimmed copy, so blanks around a stored text survive.
        return Value(text);
    }
}

QString propertyMessage(const QString& lead, const QString& property, const QString& window,
                        const QString& end) {
    return lead + '"' + property + QStringLiteral("\" da tela \"") + window + '"' + end;
}

} // namespace ajustor
