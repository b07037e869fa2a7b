#include "value.h"

#include <cmath>

namespace ajustor {

QDateTime wallClock(QDate date, QTime time)
{
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time, Qt::UTC);
}

Currency Currency::fromDouble(double d) { return Currency{static_cast<qint64>(std::llround(d * 10000.0))}; }

bool Value::isNumeric() const
{
    const Kind k = kind();
    return k == Kind::Integer || k == Kind::Number || k == Kind::Currency;
}

bool Value::isEmpty() const
{
    switch (kind()) {
    case Kind::Null: return true;
    case Kind::Logical: return !std::get<bool>(v_);
    case Kind::Integer: return std::get<qint64>(v_) == 0;
    case Kind::Number: return std::get<double>(v_) == 0.0;
    case Kind::Currency: return std::get<Currency>(v_).scaled == 0;
    case Kind::Text: return std::get<QString>(v_).trimmed().isEmpty();
    case Kind::Date: return !std::get<QDate>(v_).isValid();
    case Kind::DateTime: return !std::get<QDateTime>(v_).isValid();
    case Kind::Bytes: return std::get<QByteArray>(v_).isEmpty();
    }
    return true;
}

bool Value::toBool() const
{
    switch (kind()) {
    case Kind::Logical: return std::get<bool>(v_);
    case Kind::Integer:
    case Kind::Number:
    case Kind::Currency: return toDouble() != 0.0;
    case Kind::Text: {
        const QString t = std::get<QString>(v_).trimmed().toUpper();
        return t == ".T." || t == "TRUE" || t == "YES";
    }
    default: return false;
    }
}

qint64 Value::toInt() const
{
    switch (kind()) {
    case Kind::Logical: return std::get<bool>(v_) ? 1 : 0;
    case Kind::Integer: return std::get<qint64>(v_);
    case Kind::Number: return static_cast<qint64>(std::llround(std::get<double>(v_)));
    case Kind::Currency: return static_cast<qint64>(std::llround(std::get<Currency>(v_).toDouble()));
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
    case Kind::Text: return std::get<QString>(v_).trimmed().toDouble();
    default: return 0.0;
    }
}

Currency Value::toCurrency() const
{
    if (kind() == Kind::Currency)
        return std::get<Currency>(v_);
    if (kind() == Kind::Integer)
        return Currency{std::get<qint64>(v_) * 10000};
    return Currency::fromDouble(toDouble());
}

QString Value::toText() const
{
    if (kind() == Kind::Text)
        return std::get<QString>(v_);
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
        return QDate::fromString(std::get<QString>(v_).trimmed(), "dd/MM/yyyy");
    return QDate();
}

QDateTime Value::toDateTime() const
{
    if (kind() == Kind::DateTime)
        return std::get<QDateTime>(v_);
    if (kind() == Kind::Date) {
        const QDate d = std::get<QDate>(v_);
        return wallClock(d, QTime(0, 0));
    }
    if (kind() == Kind::Text) {
        const QString t = std::get<QString>(v_).trimmed();
        if (t.size() != 19 || t.at(10) != ' ')
            return QDateTime();
        return wallClock(QDate::fromString(t.left(10), "dd/MM/yyyy"), QTime::fromString(t.mid(11), "HH:mm:ss"));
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
    if (d == std::floor(d) && std::fabs(d) < 1e18)
        return QString::number(static_cast<qint64>(d));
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
        QString t = QString::number(std::llabs(s) / 10000);
        qint64 frac = std::llabs(s) % 10000;
        if (frac) {
            QString f = QStringLiteral("%1").arg(frac, 4, 10, QChar('0'));
            while (f.endsWith('0'))
                f.chop(1);
            t += '.' + f;
        }
        return s < 0 ? '-' + t : t;
    }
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
