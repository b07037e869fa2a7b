/*
 * Maps values to Qt variants and back by kind, not always without change: currency leaves as a
 * double and returns as a number, and null leaves as an invalid variant, which reads back as
 * nullopt.
 */
#include "valuevariant.h"

namespace ajustor {

std::optional<Value> valueFromVariant(const QVariant& v) {
    if (!v.isValid())
        return std::nullopt;
    // Tested before the built-in kinds, because this is how valueToVariant hands over a decimal.
    if (v.metaType() == QMetaType::fromType<Value>())
        return v.value<Value>();
    // A typed variant without content is the null value, but a null string goes on below and
    // becomes empty text.
    if (v.isNull() && v.metaType().id() != QMetaType::QString)
        return Value();
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return Value(v.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return Value(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return Value(v.toDouble());
    case QMetaType::QString:
        return Value(v.toString());
    case QMetaType::QChar:
        return Value(QString(v.toChar()));
    case QMetaType::QDate:
        return Value(v.toDate());
    case QMetaType::QDateTime:
        return Value(v.toDateTime());
    case QMetaType::QByteArray:
        return Value(v.toByteArray());
    default:
        break;
    }
    // Unsupported kinds give nullopt, which callers can tell from a null value.
    return std::nullopt;
}

QVariant valueToVariant(const Value& v) {
    switch (v.kind()) {
    case Value::Kind::Null:
        return QVariant();
    case Value::Kind::Logical:
        return v.toBool();
    case Value::Kind::Integer:
        return v.toInt();
    case Value::Kind::Number:
    case Value::Kind::Currency:
        return v.toDouble();
    case Value::Kind::Decimal:
        return QVariant::fromValue(v); // exact: a double would lose digits
    case Value::Kind::Date:
        return v.toDate();
    case Value::Kind::DateTime:
        return v.toDateTime();
    case Value::Kind::Bytes:
        return v.toBytes();
    // Only text is left for this case.
    default:
        return v.toText();
    }
}

} // namespace ajustor
