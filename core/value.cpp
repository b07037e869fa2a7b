/*
 * Converts the tagged value between its kinds, and currency from numbers and text. Conversions
 * choose by kind(), which is the index of the variant, so the Kind list and the variant's types
 * must keep the same order. Kinds with no sensible reading give a neutral result such as 0, false
 * or an invalid date instead of an error. Currency and decimal conversions avoid double where they
 * can, because a double holds about 16 digits, and stop at the end of the range when a value is
 * too large.
 */
#include "value.h"

#include "datesettings.h"

#include <cmath>
#include <limits>

namespace ajustor {

QDateTime wallClock(QDate date, QTime time)
{
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time, Qt::UTC);
}

namespace {

constexpr double kScaledLimit = 9223372036854775808.0; // 2^63
// The largest whole number that still fits after scaling by 10000: 922337203685477.
constexpr qint64 kMaxWhole = std::numeric_limits<qint64>::max() / 10000;
constexpr Currency kLowest{std::numeric_limits<qint64>::min()};
constexpr Currency kHighest{std::numeric_limits<qint64>::max()};

// The largest magnitude of decimal(38,0), with the sign asked for.
Decimal largestDecimal(bool negative)
{
    static const Decimal highest = *Decimal::fromText(QByteArrayView(QByteArray(Decimal::kMaxDigits, '9')));
    static const Decimal lowest = *Decimal::fromText(QByteArrayView('-' + QByteArray(Decimal::kMaxDigits, '9')));
    return negative ? lowest : highest;
}

} // namespace

bool Currency::holds(double d)
{
    const double scaledValue = d * 10000.0;
    // The upper end is excluded: 2^63 is exact as a double but one more than qint64 holds, while
    // -2^63 fits.
    return scaledValue >= -kScaledLimit && scaledValue < kScaledLimit; // false for NaN
}

Currency Currency::fromDouble(double d)
{
    if (std::isnan(d))
        return {};
    if (!holds(d))
        return d > 0 ? kHighest : kLowest;
    // Rounds to the nearest scaled unit: 1.23456 becomes 12345.6 and then 12346, which is 1.2346.
    return Currency{static_cast<qint64>(std::llround(d * 10000.0))};
}

// Collects the digits into one unsigned magnitude, pads it to four decimals and applies the sign
// last: "-12.5" gives 125, then 125000, then -125000. Extra decimals are cut, not rounded, so
// "1.23456" gives 12345 where fromDouble gives 12346.
std::optional<Currency> Currency::fromDecimalText(QByteArrayView text)
{
    text = text.trimmed();
    const qsizetype n = text.size();
    qsizetype i = 0;
    bool negative = false;
    if (i < n && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    // The magnitude of the lowest value, 2^63, is the largest there is.
    constexpr quint64 limit = quint64(1) << 63;
    quint64 magnitude = 0;
    const auto push = [&](int digit) {
        // Tests magnitude * 10 + digit <= limit without overflowing. At 922337203685477580 a digit
        // 8 still passes and reaches 2^63, while a 9 is refused.
        if (magnitude > (limit - static_cast<quint64>(digit)) / 10)
            return false;
        magnitude = magnitude * 10 + static_cast<quint64>(digit);
        return true;
    };
    const auto isDigit = [&](qsizetype at) { return at < n && text[at] >= '0' && text[at] <= '9'; };
    bool anyDigit = false;
    for (; isDigit(i); ++i) {
        anyDigit = true;
        if (!push(text[i] - '0'))
            return std::nullopt;
    }
    int decimals = 0;
    if (i < n && text[i] == '.') {
        for (++i; isDigit(i); ++i) {
            anyDigit = true;
            if (decimals == 4)
                continue; // further decimals do not count
            if (!push(text[i] - '0'))
                return std::nullopt;
            ++decimals;
        }
    }
    // Needs a digit on at least one side of the point: ".5" and "5." pass, "." and "-" do not, nor
    // does text with anything left over.
    if (!anyDigit || i != n)
        return std::nullopt;
    for (; decimals < 4; ++decimals)
        if (!push(0))
            return std::nullopt;
    // 2^63 has a place only as a negative number; the positive end is one lower.
    if (!negative && magnitude == limit)
        return std::nullopt;
    // Two's complement: the conversion of 0 - 2^63 gives the lowest value.
    return Currency{negative ? static_cast<qint64>(0 - magnitude) : static_cast<qint64>(magnitude)};
}

bool Value::isNumeric() const
{
    const Kind k = kind();
    return k == Kind::Integer || k == Kind::Number || k == Kind::Currency || k == Kind::Decimal;
}

bool Value::isEmpty() const
{
    switch (kind()) {
    case Kind::Null: return true;
    case Kind::Logical: return !std::get<bool>(v_);
    case Kind::Integer: return std::get<qint64>(v_) == 0;
    case Kind::Number: return std::get<double>(v_) == 0.0;
    case Kind::Currency: return std::get<Currency>(v_).scaled == 0;
    case Kind::Decimal: return std::get<Decimal>(v_).isZero();
    case Kind::Text: return std::get<QString>(v_).trimmed().isEmpty();
    case Kind::Date: return !std::get<QDate>(v_).isValid();
    case Kind::DateTime: return !std::get<QDateTime>(v_).isValid();
    case Kind::Bytes: return std::get<QByteArray>(v_).isEmpty();
    }
    return true;
}

// Text is true just for .T., TRUE and YES in any letter case, so "1" is false although the number
// 1 is true. Null, dates and byte strings are false.
bool Value::toBool() const
{
    switch (kind()) {
    case Kind::Logical: return std::get<bool>(v_);
    case Kind::Integer:
    case Kind::Number:
    case Kind::Currency: return toDouble() != 0.0;
    case Kind::Decimal: return !std::get<Decimal>(v_).isZero();
    case Kind::Text: {
        const QString t = std::get<QString>(v_).trimmed().toUpper();
        return t == ".T." || t == "TRUE" || t == "YES";
    }
    default: return false;
    }
}

// Doubles, currency and text round to the nearest whole number, halves away from zero: 2.5 gives 3
// and -2.5 gives -3. Text that is not a number gives 0.
qint64 Value::toInt() const
{
    switch (kind()) {
    case Kind::Logical: return std::get<bool>(v_) ? 1 : 0;
    case Kind::Integer: return std::get<qint64>(v_);
    case Kind::Number: return static_cast<qint64>(std::llround(std::get<double>(v_)));
    case Kind::Currency: return static_cast<qint64>(std::llround(std::get<Currency>(v_).toDouble()));
    case Kind::Decimal: {
        // Beyond the range of a whole number: its end on the value's side.
        const Decimal& d = std::get<Decimal>(v_);
        return d.toScaledInteger(0).value_or(d.isNegative() ? std::numeric_limits<qint64>::min()
                                                            : std::numeric_limits<qint64>::max());
    }
    case Kind::Text: return static_cast<qint64>(std::llround(std::get<QString>(v_).trimmed().toDouble()));
    default: return 0;
    }
}

double Value::toDouble() const
{
    switch (kind()) {
    case Kind::Logical: return std::get<bool>(v_) ? 1.0 : 0.0;
    case Kind::Integer: return static_cast<double>(std::get<qint64>(v_));
    case Kind::Number: return std::get<double>(v_);
    case Kind::Currency: return std::get<Currency>(v_).toDouble();
    case Kind::Decimal: return std::get<Decimal>(v_).toDouble();
    // Reads a point as the decimal sign whatever the locale; "1,5" is no number here and gives 0,
    // though toDecimal accepts it.
    case Kind::Text: return std::get<QString>(v_).trimmed().toDouble();
    default: return 0.0;
    }
}

Currency Value::toCurrency() const
{
    if (kind() == Kind::Currency)
        return std::get<Currency>(v_);
    // Integers and decimals are scaled directly, since going through a double would lose digits
    // above 2^53.
    if (kind() == Kind::Integer) {
        const qint64 i = std::get<qint64>(v_);
        if (i > kMaxWhole || i < -kMaxWhole)
            return i > 0 ? kHighest : kLowest;
        return Currency{i * 10000};
    }
    if (kind() == Kind::Decimal) {
        const Decimal& d = std::get<Decimal>(v_);
        const std::optional<qint64> scaled = d.toScaledInteger(4);
        return scaled ? Currency{*scaled} : d.isNegative() ? kLowest : kHighest;
    }
    return Currency::fromDouble(toDouble());
}

// Follows the cases of toCurrency, so a change to one needs the same change in the other. Kinds
// that read as 0, such as null and dates, count as fitting.
bool Value::fitsCurrency() const
{
    switch (kind()) {
    case Kind::Currency: return true;
    case Kind::Integer: return std::get<qint64>(v_) >= -kMaxWhole && std::get<qint64>(v_) <= kMaxWhole;
    case Kind::Decimal: return std::get<Decimal>(v_).toScaledInteger(4).has_value();
    default: return Currency::holds(toDouble());
    }
}

Decimal Value::toDecimal() const
{
    // An empty result means the double has no decimal form: NaN gives the default Decimal,
    // anything else the largest one with the number's sign.
    const auto orEnd = [](const std::optional<Decimal>& d, double number) {
        return d ? *d : std::isnan(number) ? Decimal() : largestDecimal(number < 0);
    };
    switch (kind()) {
    case Kind::Logical: return Decimal::fromInteger(std::get<bool>(v_) ? 1 : 0);
    case Kind::Integer: return Decimal::fromInteger(std::get<qint64>(v_));
    case Kind::Number: return orEnd(Decimal::fromDouble(std::get<double>(v_)), std::get<double>(v_));
    case Kind::Currency: return Decimal::fromCurrency(std::get<Currency>(v_));
    case Kind::Decimal: return std::get<Decimal>(v_);
    case Kind::Text: {
        const QString& t = std::get<QString>(v_);
        if (const auto d = Decimal::fromText(t))
            return *d;
        if (const auto d = Decimal::fromText(t, QLatin1Char(',')))
            return *d;
        // Other notations (an exponent) as the number they read as.
        const double number = t.trimmed().toDouble();
        return orEnd(Decimal::fromDouble(number), number);
    }
    default: return Decimal();
    }
}

QString Value::toText() const
{
    if (kind() == Kind::Text)
        return std::get<QString>(v_);
    // Null gives empty text here, where textForm would print .NULL. for it.
    if (kind() == Kind::Null)
        return QString();
    return textForm();
}

QDate Value::toDate() const
{
    if (kind() == Kind::Date)
        return std::get<QDate>(v_);
    if (kind() == Kind::DateTime)
        return std::get<QDateTime>(v_).date();
    if (kind() == Kind::Text)
        return dateFromText(std::get<QString>(v_));
    return QDate();
}

QDateTime Value::toDateTime() const
{
    if (kind() == Kind::DateTime)
        return std::get<QDateTime>(v_);
    if (kind() == Kind::Date) {
        const QDate d = std::get<QDate>(v_);
        // A date alone becomes midnight; the empty date gives an empty date-time, as wallClock
        // refuses invalid parts.
        return wallClock(d, QTime(0, 0));
    }
    if (kind() == Kind::Text) {
        const QString t = std::get<QString>(v_).trimmed();
        // The date with a four- or a two-digit year, a blank, the time.
        const qsizetype blank = t.indexOf(QLatin1Char(' '));
        // Eight characters of time and the blank make 9: "31/12/2024 08:30:00" has its blank at 10
        // and 19 characters, and a two-digit year gives 8 and 17. Text with a date alone gives an
        // invalid date-time.
        if ((blank != 10 && blank != 8) || t.size() != blank + 9)
            return QDateTime();
        return wallClock(dateFromText(t.left(blank)), QTime::fromString(t.mid(blank + 1), "HH:mm:ss"));
    }
    return QDateTime();
}

QByteArray Value::toBytes() const
{
    if (kind() == Kind::Bytes)
        return std::get<QByteArray>(v_);
    return toText().toUtf8();
}

QChar Value::typeLetter() const
{
    switch (kind()) {
    case Kind::Null: return 'X';
    case Kind::Logical: return 'L';
    case Kind::Integer: return 'I';
    case Kind::Number: return 'N';
    case Kind::Currency: return 'Y';
    case Kind::Decimal: return 'N';
    case Kind::Text: return 'C';
    case Kind::Date: return 'D';
    case Kind::DateTime: return 'T';
    case Kind::Bytes: return 'Q';
    }
    return 'X';
}

QString plainDecimal(double d)
{
    if (std::isnan(d) || std::isinf(d))
        return QString::number(d);
    // Whole numbers below 1e18 fit qint64 and print exactly. Zero leaves here too, which keeps
    // log10 below from being given 0.
    if (d == std::floor(d) && std::fabs(d) < 1e18)
        return QString::number(static_cast<qint64>(d));
    // Takes 15 digits less those before the point as decimals: 123.456 has 3, so 12 decimals are
    // printed and the zeros cut. This hides binary noise, so 0.1 + 0.2 prints as 0.3.
    QString s = QString::number(d, 'f', 15 - std::max(0, static_cast<int>(std::floor(std::log10(std::fabs(d)))) + 1));
    if (s.contains('.')) {
        while (s.endsWith('0'))
            s.chop(1);
        if (s.endsWith('.'))
            s.chop(1);
    }
    return s;
}

QString Value::textForm() const
{
    switch (kind()) {
    case Kind::Null: return QStringLiteral(".NULL.");
    case Kind::Logical: return std::get<bool>(v_) ? QStringLiteral(".T.") : QStringLiteral(".F.");
    case Kind::Integer: return QString::number(std::get<qint64>(v_));
    case Kind::Number: return plainDecimal(std::get<double>(v_));
    case Kind::Currency: {
        const qint64 s = std::get<Currency>(v_).scaled;
        // Unsigned, so that the lowest value has a magnitude too.
        const quint64 magnitude = s < 0 ? 0 - static_cast<quint64>(s) : static_cast<quint64>(s);
        QString t = QString::number(magnitude / 10000);
        const quint64 frac = magnitude % 10000;
        if (frac) {
            // Padded to four digits before the zeros are cut: scaled 10500 is 1 and 500, so "0500"
            // becomes "05" and the text "1.05".
            QString f = QStringLiteral("%1").arg(frac, 4, 10, QChar('0'));
            while (f.endsWith('0'))
                f.chop(1);
            t += '.' + f;
        }
        return s < 0 ? '-' + t : t;
    }
    case Kind::Decimal: return std::get<Decimal>(v_).toPlainText();
    case Kind::Text: return std::get<QString>(v_);
    case Kind::Date: {
        const QDate d = std::get<QDate>(v_);
        return d.isValid() ? d.toString("dd/MM/yyyy") : QString();
    }
    case Kind::DateTime: {
        const QDateTime dt = std::get<QDateTime>(v_);
        return dt.isValid() ? dt.toString("dd/MM/yyyy HH:mm:ss") : QString();
    }
    case Kind::Bytes: return QString::fromLatin1(std::get<QByteArray>(v_));
    }
    return QString();
}

} // namespace ajustor
