/*
 * Converts between T-SQL type texts and SqlType values. Parsing splits a text into a lower-case
 * name and up to two arguments, then tries the name against one group of types after another; the
 * group that knows the name also checks the arguments and answers nullopt when they do not fit.
 * Writing goes the other way and spells out defaults, so a parsed value written as text parses
 * back to an equal value. The Column constructor builds on the parser and turns its nullopt into
 * an exception.
 */
#include "tests/tds/tds_test_server.h"

#include <QRegularExpression>
#include <stdexcept>

namespace ajustor::tds {

std::optional<SqlType> SqlType::parse(const QString& text) {
    // Group 1 is the name, group 2 the first argument (digits or "max"), group 3 the second.
    // "numeric(18, 4)" gives "numeric", "18" and "4". The brackets are optional as a whole, so
    // "nvarchar(max" does not match, and a minus sign is never accepted.
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*([a-z0-9_]+)\s*(?:\(\s*(max|\d+)\s*(?:,\s*(\d+)\s*)?\))?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QString name = m.captured(1).toLower();
    const QString a = m.captured(2).toLower();
    // An absent argument also converts to 0 below, so these flags are what tells "datetime2" from
    // "datetime2(0)".
    const bool hasA = !a.isEmpty();
    const bool hasB = !m.captured(3).isEmpty();
    // "max" becomes -1, the same marker SqlType::length uses. The branches that take no "max"
    // reject it through their lower bounds.
    const int na = a == QLatin1String("max") ? -1 : a.toInt();
    const int nb = m.captured(3).toInt();

    SqlType t;
    struct Plain {
        const char* name;
        Kind kind;
    };
    // Types whose name says everything. Any argument is refused, so "int(4)" and "money(4)" give
    // nullopt.
    static const Plain plain[] = {
        {"int", Kind::Int},
        {"bigint", Kind::BigInt},
        {"smallint", Kind::SmallInt},
        {"tinyint", Kind::TinyInt},
        {"bit", Kind::Bit},
        {"float", Kind::Float},
        {"real", Kind::Real},
        {"money", Kind::Money},
        {"smallmoney", Kind::SmallMoney},
        {"datetime", Kind::DateTime},
        {"smalldatetime", Kind::SmallDateTime},
        {"date", Kind::Date},
        {"text", Kind::Text},
        {"ntext", Kind::NText},
        {"image", Kind::Image},
        {"uniqueidentifier", Kind::UniqueIdentifier},
    };
    for (const auto& p : plain) {
        if (name == QLatin1String(p.name)) {
            if (hasA)
                return std::nullopt;
            t.kind = p.kind;
            return t;
        }
    }
    // An alias that is resolved here: the result is an ordinary nvarchar(128), and text() does not
    // give "sysname" back. With an argument the name falls through to the final nullopt.
    if (name == QLatin1String("sysname") && !hasA) {
        t.kind = Kind::NVarChar;
        t.length = 128;
        return t;
    }
    if (name == QLatin1String("datetime2") || name == QLatin1String("time")) {
        // The scale is the number of fractional second digits, 0 to 7. Without an argument na is 0
        // and passes this check, and the scale then becomes 7.
        if (hasB || na < 0 || na > 7)
            return std::nullopt;
        t.kind = name == QLatin1String("time") ? Kind::Time : Kind::DateTime2;
        t.scale = hasA ? na : 7;
        return t;
    }
    if (name == QLatin1String("numeric") || name == QLatin1String("decimal")) {
        t.kind = name == QLatin1String("numeric") ? Kind::Numeric : Kind::Decimal;
        // Defaults are precision 18 and scale 0: "decimal" is decimal(18,0) and "numeric(5)" is
        // numeric(5,0).
        t.precision = hasA ? na : 18;
        t.scale = hasB ? nb : 0;
        // The scale may equal the precision but not exceed it: numeric(5,5) passes, numeric(5,6)
        // does not. "numeric(max)" arrives as precision -1 and fails the first test.
        if (t.precision < 1 || t.precision > 38 || t.scale > t.precision)
            return std::nullopt;
        return t;
    }
    // The limit is the largest explicit length, counted in characters, or in bytes for the binary
    // types.
    struct Sized {
        const char* name;
        Kind kind;
        int limit;
    };
    static const Sized sized[] = {
        {"varchar", Kind::VarChar, 8000},     {"nvarchar", Kind::NVarChar, 4000},
        {"char", Kind::Char, 8000},           {"nchar", Kind::NChar, 4000},
        {"varbinary", Kind::VarBinary, 8000}, {"binary", Kind::Binary, 8000},
    };
    for (const auto& s : sized) {
        if (name == QLatin1String(s.name)) {
            if (hasB)
                return std::nullopt;
            const bool maxAllowed =
                s.kind == Kind::VarChar || s.kind == Kind::NVarChar || s.kind == Kind::VarBinary;
            // A missing length means 1, so "char" becomes char(1). The -1 of "max" gets past the
            // upper limit and is accepted for the variable-length types alone.
            const int len = hasA ? na : 1;
            if ((len < 0 && !maxAllowed) || len == 0 || len > s.limit)
                return std::nullopt;
            t.kind = s.kind;
            t.length = len;
            return t;
        }
    }
    return std::nullopt;
}

// Writes only the fields that matter to the kind, without spaces, such as "numeric(18,4)".
// "unknown" is the one result that parse() refuses.
QString SqlType::text() const {
    // Any negative length is written as "max", in line with isMax().
    auto sized = [this](const char* n) {
        return QStringLiteral("%1(%2)").arg(QLatin1String(n),
                                            length < 0 ? QStringLiteral("max") : QString::number(length));
    };
    switch (kind) {
    case Kind::Int:
        return QStringLiteral("int");
    case Kind::BigInt:
        return QStringLiteral("bigint");
    case Kind::SmallInt:
        return QStringLiteral("smallint");
    case Kind::TinyInt:
        return QStringLiteral("tinyint");
    case Kind::Bit:
        return QStringLiteral("bit");
    case Kind::Float:
        return QStringLiteral("float");
    case Kind::Real:
        return QStringLiteral("real");
    case Kind::Money:
        return QStringLiteral("money");
    case Kind::SmallMoney:
        return QStringLiteral("smallmoney");
    case Kind::DateTime:
        return QStringLiteral("datetime");
    case Kind::SmallDateTime:
        return QStringLiteral("smalldatetime");
    case Kind::Date:
        return QStringLiteral("date");
    case Kind::DateTime2:
        return QStringLiteral("datetime2(%1)").arg(scale);
    case Kind::Time:
        return QStringLiteral("time(%1)").arg(scale);
    case Kind::Numeric:
        return QStringLiteral("numeric(%1,%2)").arg(precision).arg(scale);
    case Kind::Decimal:
        return QStringLiteral("decimal(%1,%2)").arg(precision).arg(scale);
    case Kind::VarChar:
        return sized("varchar");
    case Kind::NVarChar:
        return sized("nvarchar");
    case Kind::Char:
        return sized("char");
    case Kind::NChar:
        return sized("nchar");
    case Kind::VarBinary:
        return sized("varbinary");
    case Kind::Binary:
        return sized("binary");
    case Kind::Text:
        return QStringLiteral("text");
    case Kind::NText:
        return QStringLiteral("ntext");
    case Kind::Image:
        return QStringLiteral("image");
    case Kind::UniqueIdentifier:
        return QStringLiteral("uniqueidentifier");
    case Kind::Unknown:
        break;
    }
    return QStringLiteral("unknown");
}

// Throws instead of keeping a default type, so a misspelt column type in a scenario fails where
// the column is built.
Column::Column(QString n, const QString& typeText, bool isNullable)
    : name(std::move(n)), nullable(isNullable) {
    const auto t = SqlType::parse(typeText);
    if (!t)
        throw std::invalid_argument("unsupported column type: " + typeText.toStdString());
    type = *t;
}

} // namespace ajustor::tds
