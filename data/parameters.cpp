/*
 * Collects parameter descriptions under unique keys and derives ADO type codes and sizes from
 * values. AddParameter tidies its input, finds a free key and appends, so the list keeps the order
 * of the calls. inferParameterType works apart from the list and looks only at the value, the
 * direction and the code page.
 */
#include "parameters.h"

#include <cmath>
#include <limits>

namespace ajustor {

namespace {

// Removes only the space character; tabs and line breaks stay. Text made of blanks becomes empty.
QString withoutTrailingBlanks(const QString& s) {
    qsizetype end = s.size();
    while (end > 0 && s.at(end - 1) == QLatin1Char(' '))
        --end;
    return s.left(end);
}

constexpr int kBinaryLimit = 8000;

} // namespace

void ParameterList::add(const QString& key, const ParameterDescription& d) {
    items_.append({key, d});
}

// Ignores letter case, so "Id" and "ID" are the same key.
bool ParameterList::containsKey(const QString& key) const {
    for (const auto& item : items_)
        if (item.first.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void AddParameter(ParameterList& list, const Value& value, const QString& name, const QString& direction,
                  std::optional<int> type, std::optional<int> size, std::optional<int> precision) {
    ParameterDescription d;
    d.value = value.isText() ? Value(withoutTrailingBlanks(value.toText())) : value;
    if (!name.isEmpty())
        d.name = name;
    d.type = type;
    d.size = size;
    d.precision = precision;
    if (!direction.isEmpty())
        d.direction = direction;
    // The list's one serial number serves both generated keys and suffixes: adding "id", "id" and
    // an unnamed value gives the keys id, id_1 and _P2. Only the key changes; the description
    // keeps its name as given.
    QString key = name.isEmpty() ? QStringLiteral("_P%1").arg(++list.serial_) : name;
    while (list.containsKey(key))
        key = name + QStringLiteral("_%1").arg(++list.serial_);
    list.add(key, d);
}

int textLimit(int codePage) {
    return codePage == 65001 ? 4000 : 8000;
}

InferredType inferParameterType(const Value& value, bool output, int codePage) {
    const bool wide = codePage == 65001;
    const int limit = textLimit(codePage);
    InferredType t;
    switch (value.kind()) {
    case Value::Kind::Text: {
        const auto length =
            static_cast<int>(qMin<qsizetype>(value.toText().size(), std::numeric_limits<int>::max()));
        // An output value gets the full limit, because the text coming back may be longer than the
        // text sent.
        if (output) {
            t.type = wide ? adotype::VarWChar : adotype::VarChar;
            t.size = limit;
        } else if (length > limit) {
            t.type = wide ? adotype::LongVarWChar : adotype::LongVarChar;
            t.size = length;
        } else {
            t.type = wide ? adotype::VarWChar : adotype::VarChar;
            // Empty text still gets size 1, so no zero size is produced.
            t.size = qMax(1, length);
        }
        break;
    }
    case Value::Kind::Integer: {
        // Whole numbers beyond 32 bits would overflow a 4-byte integer.
        const qint64 i = value.toInt();
        t.type = (i < std::numeric_limits<qint32>::min() || i > std::numeric_limits<qint32>::max())
                     ? adotype::BigInt
                     : adotype::Integer;
        t.size = 16;
        break;
    }
    case Value::Kind::Number: {
        const double d = value.toDouble();
        // 5.0 becomes Integer, while 5.5 and 3000000000.0 stay Double. Infinities and NaN fail the
        // finite test and stay Double too.
        const bool whole = std::isfinite(d) && d == std::trunc(d) &&
                           d >= std::numeric_limits<qint32>::min() && d <= std::numeric_limits<qint32>::max();
        t.type = whole ? adotype::Integer : adotype::Double;
        t.size = 16;
        break;
    }
    case Value::Kind::Currency:
        // Bound as an exact number with four decimals, as callers expect.
        t.type = adotype::Currency;
        t.size = 19;
        t.numericScale = 4;
        break;
    case Value::Kind::Decimal: {
        // Exact, with the digits it has; an output value gets every digit
        // the type allows before the point.
        const Decimal d = value.toDecimal();
        t.type = adotype::Decimal;
        // An input of 3 digits gets precision 3. The scale comes from the value in both
        // directions.
        t.precision = output ? Decimal::kMaxDigits : d.precision();
        t.numericScale = d.scale();
        break;
    }
    case Value::Kind::Logical:
        t.type = adotype::Boolean;
        break;
    case Value::Kind::Date:
    case Value::Kind::DateTime:
        t.type = adotype::Date;
        break;
    case Value::Kind::Bytes: {
        const qsizetype n = value.toBytes().size();
        // Empty bytes get size 1, 8000 bytes still fit VarBinary, and 8001 become LongVarBinary
        // with no size set.
        if (n <= kBinaryLimit) {
            t.type = adotype::VarBinary;
            t.size = qMax<int>(1, static_cast<int>(n));
        } else {
            t.type = adotype::LongVarBinary;
        }
        break;
    }
    case Value::Kind::Null:
        // A null carries no type of its own, so it goes as the shortest text, for output as well.
        t.type = adotype::VarChar;
        t.size = 1;
        break;
    }
    return t;
}

} // namespace ajustor
