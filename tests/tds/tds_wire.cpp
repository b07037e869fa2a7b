/*
 * Converts typed values to and from their TDS byte form. For replies, writeTypeInfo describes a
 * column or output parameter and writeValue then sends values in exactly the layout that
 * description promised, so the two switches must change together. For requests, readTypedValue
 * reads type and value in one go and undoes the same encodings. The helpers in the unnamed
 * namespace hold the arithmetic for dates, times and decimals that has to agree in both
 * directions. A value that cannot be converted to a date, time or decimal column is sent as NULL
 * rather than reported.
 */
#include "tests/tds/tds_wire.h"

#include <QDateTime>
#include <limits>
#include <QTimeZone>
#include <cmath>

namespace ajustor::tds::wire {

using K = SqlType::Kind;

// Sent after the length of each character type. Collations that arrive in requests are skipped,
// and single-byte text is handled as Windows-1252 in both directions.
const quint8 Collation[5] = {0x09, 0x04, 0xD0, 0x00, 0x34};

namespace {

// Code points of bytes 0x80..0x9F in Windows-1252 (0 where the byte is undefined).
const char16_t cp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Day zero of smalldatetime and datetime; date and datetime2 count from epoch0001 instead. Mixing
// them up shifts a date by 693595 days.
const QDate& epoch1900() {
    static const QDate d(1900, 1, 1);
    return d;
}
const QDate& epoch0001() {
    static const QDate d(1, 1, 1);
    return d;
}

// The size must hold a whole day in units of 10^-scale seconds. Scale 2 gives 8,640,000 units,
// which fit in 3 bytes; scale 4 gives 864,000,000, which fit in 4; scale 7 gives 864,000,000,000,
// which need 5.
int timeBytes(int scale) {
    return scale <= 2 ? 3 : scale <= 4 ? 4 : 5;
}

quint64 pow10(int n) {
    quint64 v = 1;
    for (int i = 0; i < n; ++i)
        v *= 10;
    return v;
}

// Counts the sign byte as well as the magnitude: 9 digits fit in 4 bytes, 19 in 8, 28 in 12 and 38
// in 16, each plus one.
int numericBytes(int precision) {
    return precision <= 9 ? 5 : precision <= 19 ? 9 : precision <= 28 ? 13 : 17;
}

// Returns an invalid QDateTime for text in none of the listed formats, which writeValue turns into
// NULL. "2024-03-05" matches only the last format and becomes midnight of that day.
QDateTime toDateTime(const Value& v) {
    if (v.kind() == Value::Kind::Text) {
        const QString s = v.toText().trimmed();
        for (const char* f : {"yyyy-MM-ddTHH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-ddTHH:mm:ss",
                              "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd"}) {
            const QDateTime dt = QDateTime::fromString(s, QLatin1String(f));
            if (dt.isValid())
                return wallClock(dt.date(), dt.time());
        }
        return {};
    }
    if (v.kind() == Value::Kind::Date)
        return wallClock(v.toDate(), QTime(0, 0));
    return v.toDateTime();
}

// The exact decimal digits of a value, as sign and integer scaled by 10^scale.
bool decimalParts(const Value& v, int scale, bool& negative, unsigned __int128& scaled) {
    if (v.kind() == Value::Kind::Decimal) {
        // Rounded to the column's scale, as the server converts.
        const std::optional<Decimal> d = v.toDecimal().withScale(scale);
        if (!d)
            return false;
        unsigned char bytes[16];
        // The magnitude comes least significant byte first, so the loop starts at the top byte and
        // shifts downwards to the first.
        d->magnitude(bytes);
        scaled = 0;
        for (int i = 15; i >= 0; --i)
            scaled = scaled << 8 | bytes[i];
        negative = d->isNegative();
        return true;
    }
    // Whole numbers and currency need no text round trip.
    if (v.kind() == Value::Kind::Integer || v.kind() == Value::Kind::Currency) {
        const bool cur = v.kind() == Value::Kind::Currency;
        const qint64 x = cur ? v.toCurrency().scaled : v.toInt();
        negative = x < 0;
        // Negating the smallest qint64 directly would overflow. Adding 1 before the negation and
        // again afterwards, in the wider type, gives 2^63 for it and the plain absolute value for
        // other negative numbers.
        unsigned __int128 a =
            x < 0 ? static_cast<unsigned __int128>(-(x + 1)) + 1 : static_cast<unsigned __int128>(x);
        // Number of decimal places the integer already carries. Currency 12.3456 is held as 123456
        // with 4 places; for scale 2 it is divided by 10 twice and gives 1234, cut and not
        // rounded. The integer 12 at scale 2 is multiplied up to 1200.
        int have = cur ? 4 : 0;
        for (; have < scale; ++have)
            a *= 10;
        for (; have > scale; --have)
            a /= 10;
        scaled = a;
        return true;
    }
    // Text is parsed by hand to keep digits that a double would lose. Surrounding spaces, one
    // leading sign and one decimal point are accepted; an exponent or a thousands separator makes
    // the conversion fail.
    if (v.kind() == Value::Kind::Text) {
        const QString t = v.toText();
        const QChar* p = t.constData();
        const QChar* end = p + t.size();
        while (p < end && p->isSpace())
            ++p;
        while (end > p && (end - 1)->isSpace())
            --end;
        negative = p < end && *p == QLatin1Char('-');
        if (p < end && (*p == QLatin1Char('-') || *p == QLatin1Char('+')))
            ++p;
        unsigned __int128 a = 0;
        // Stays -1 until the decimal point has been seen, then counts the decimal places taken
        // into a. At scale 2, "12.345" reaches 1234 with a count of 2 and the 5 is left out,
        // though it still had to be a digit.
        int fracDigits = -1;
        bool any = false;
        for (; p < end; ++p) {
            if (*p == QLatin1Char('.') && fracDigits < 0) {
                fracDigits = 0;
                continue;
            }
            const char16_t c = p->unicode();
            if (c < u'0' || c > u'9')
                return false;
            any = true;
            if (fracDigits >= 0) {
                if (fracDigits == scale)
                    continue; // digits past the scale are cut
                ++fracDigits;
            }
            a = a * 10 + unsigned(c - u'0');
        }
        // Fills up missing decimal places: "-7.5" at scale 2 has one place, so 75 becomes 750.
        // Text without a point starts from 0 places.
        for (int f = std::max(fracDigits, 0); f < scale; ++f)
            a *= 10;
        scaled = a;
        // Without a single digit, as in "", "-" or ".", there is no number and the caller sends
        // NULL.
        return any;
    }
    QString s;
    switch (v.kind()) {
    case Value::Kind::Text:
        s = v.toText().trimmed();
        break;
    case Value::Kind::Integer:
        s = QString::number(v.toInt());
        break;
    case Value::Kind::Logical:
        s = v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        break;
    case Value::Kind::Currency: {
        const qint64 c = v.toCurrency().scaled;
        const quint64 a = c < 0 ? quint64(-(c + 1)) + 1 : quint64(c);
        s = QStringLiteral("%1%2.%3")
                .arg(c < 0 ? QStringLiteral("-") : QString())
                .arg(a / 10000)
                .arg(a % 10000, 4, 10, QLatin1Char('0'));
        break;
    }
    default:
        // Format 'f' avoids an exponent, which the digit loop below would refuse, and rounds to
        // the scale. An infinite or undefined number prints as letters and so fails there.
        s = QString::number(v.toDouble(), 'f', scale);
        break;
    }
    negative = s.startsWith(QLatin1Char('-'));
    if (negative || s.startsWith(QLatin1Char('+')))
        s.remove(0, 1);
    const qsizetype dot = s.indexOf(QLatin1Char('.'));
    QString whole = dot < 0 ? s : s.left(dot);
    QString frac = dot < 0 ? QString() : s.mid(dot + 1);
    // The decimals are brought to exactly scale digits, so joining them to the whole part
    // multiplies by 10^scale: "1" at scale 2 gives "1" and "00", thus 100.
    frac = frac.left(scale).leftJustified(scale, QLatin1Char('0'));
    scaled = 0;
    for (QChar c : whole + frac) {
        if (!c.isDigit())
            return false;
        scaled = scaled * 10 + static_cast<unsigned>(c.digitValue());
    }
    return true;
}

void writeTimeUnits(Writer& w, const QTime& t, int scale) {
    // Multiplies before dividing, so that no digits are lost at high scales. 1.5 seconds after
    // midnight is 1500 * 10^7 / 1000 = 15,000,000 units at scale 7, and 1 unit at scale 0, where
    // the half second is cut.
    const quint64 units = quint64(t.msecsSinceStartOfDay()) * pow10(scale) / 1000;
    for (int i = 0; i < timeBytes(scale); ++i)
        w.u8(quint8((units >> (8 * i)) & 0xFF));
}

// Sends the day count low byte first: 1900-01-01 is day 693595, or 0x0A955B, and goes out as 5B 95
// 0A.
void writeDays3(Writer& w, const QDate& d) {
    const qint64 days = epoch0001().daysTo(d);
    w.u8(quint8(days & 0xFF));
    w.u8(quint8((days >> 8) & 0xFF));
    w.u8(quint8((days >> 16) & 0xFF));
}

QTime readTimeUnits(Reader& r, int scale) {
    quint64 units = 0;
    for (int i = 0; i < timeBytes(scale); ++i)
        units |= quint64(r.u8()) << (8 * i);
    // QTime holds milliseconds, so finer parts are cut: 15,009,999 units at scale 7 become 1500
    // ms.
    return QTime(0, 0).addMSecs(int(units * 1000 / pow10(scale)));
}

QDate readDays3(Reader& r) {
    qint64 days = r.u8();
    days |= qint64(r.u8()) << 8;
    days |= qint64(r.u8()) << 16;
    return epoch0001().addDays(days);
}

// Writes the form used for max types: the total size in 8 bytes, chunks with a 4-byte size each,
// and a zero size as the end mark. 20000 bytes go out as chunks of 8000, 8000 and 4000. Empty data
// has no chunk but keeps the total and the end mark, which sets it apart from the NULL that
// writeValue sends.
void writePlp(Writer& w, const QByteArray& data) {
    w.u64(quint64(data.size()));
    // Chunks keep the stream readable by clients that copy chunk by chunk.
    constexpr qsizetype chunk = 8000;
    for (qsizetype at = 0; at < data.size(); at += chunk) {
        const qsizetype n = std::min(chunk, data.size() - at);
        w.u32(quint32(n));
        w.bytes(data.constData() + at, n);
    }
    w.u32(0);
}

QByteArray utf16Bytes(const QString& s) {
    QByteArray b;
    Writer w(b);
    w.utf16(s);
    return b;
}

// Gives the bytes of a character value, padding Char and NChar with spaces to their declared
// length. Values that are too long are not cut here; writeValue does that by byte count.
QByteArray charBytes(const SqlType& t, const Value& v, bool wide) {
    // Shortcut for the single-byte types that need no padding; Char must go on to the lines below.
    if (v.kind() == Value::Kind::Text && !wide && t.kind != K::Char)
        return toCp1252(v.toText());
    QString s = v.toText();
    if ((t.kind == K::Char || t.kind == K::NChar) && s.size() < t.length)
        s = s.leftJustified(t.length, QLatin1Char(' '));
    return wide ? utf16Bytes(s) : toCp1252(s);
}

bool isWide(K k) {
    return k == K::NVarChar || k == K::NChar || k == K::NText;
}
bool isCharKind(K k) {
    return k == K::VarChar || k == K::Char || k == K::Text || isWide(k);
}
bool isBinaryKind(K k) {
    return k == K::VarBinary || k == K::Binary || k == K::Image;
}

} // namespace

void Writer::utf16(const QString& s) {
    // The wire is little-endian, so on a host of the same order the string's memory can be copied
    // as it is.
    if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        out_.append(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
    } else {
        for (QChar c : s)
            u16(c.unicode());
    }
}

// The length prefix counts UTF-16 units, not bytes, and has one byte, so longer text is cut to 255
// units. "name" is sent as 4 followed by 8 bytes.
void Writer::bVarChar(const QString& s) {
    const QString t = s.left(255);
    u8(quint8(t.size()));
    utf16(t);
}

void Writer::usVarChar(const QString& s) {
    const QString t = s.left(65535);
    u16(quint16(t.size()));
    utf16(t);
}

QString Reader::utf16(qsizetype chars) {
    if (!need(chars * 2))
        return {};
    QString s(chars, Qt::Uninitialized);
    char16_t* d = reinterpret_cast<char16_t*>(s.data());
    // Putting each unit together from two bytes works on hosts of either byte order and at odd
    // positions in the buffer.
    for (qsizetype i = 0; i < chars; ++i)
        d[i] = char16_t(uchar(p_[pos_ + 2 * i]) | (uchar(p_[pos_ + 2 * i + 1]) << 8));
    pos_ += chars * 2;
    return s;
}

// Gives one byte for each UTF-16 unit. Units with no Windows-1252 byte become '?', so a character
// outside the 16-bit range, which takes two units, becomes two of them.
QByteArray toCp1252(const QString& s) {
    QByteArray b(s.size(), Qt::Uninitialized);
    char* out = b.data();
    const char16_t* in = reinterpret_cast<const char16_t*>(s.constData());
    qsizetype i = 0;
    // Plain ASCII is copied straight into the buffer, and most of the work below is skipped when
    // the whole text is ASCII.
    for (; i < s.size() && in[i] < 0x80; ++i)
        out[i] = char(in[i]);
    if (i == s.size())
        return b;
    // Keeps the ASCII prefix that is already in place; the rest is appended from the first other
    // character on.
    b.truncate(i);
    for (QChar qc : QStringView(s).mid(i)) {
        const char16_t c = qc.unicode();
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            b.append(char(c));
            continue;
        }
        char mapped = '?';
        // The index in the table gives the byte: the euro sign 0x20AC is entry 0 and becomes 0x80.
        // The zero entries cannot match, because c is at least 0x80 here.
        for (int k = 0; k < 32; ++k) {
            if (cp1252High[k] == c) {
                mapped = char(0x80 + k);
                break;
            }
        }
        b.append(mapped);
    }
    return b;
}

QString fromCp1252(const QByteArray& b) {
    QString s(b.size(), Qt::Uninitialized);
    char16_t* d = reinterpret_cast<char16_t*>(s.data());
    for (qsizetype i = 0; i < b.size(); ++i) {
        const uchar c = uchar(b[i]);
        // Only 0x80 to 0x9F need the table, as the other bytes equal their code points. A zero
        // entry marks an undefined byte and gives '?'.
        d[i] = (c >= 0x80 && c < 0xA0) ? (cp1252High[c - 0x80] ? cp1252High[c - 0x80] : u'?') : char16_t(c);
    }
    return s;
}

void dateTimeParts(const QDateTime& dt, qint32& days, quint32& ticks) {
    days = qint32(epoch1900().daysTo(dt.date()));
    // A tick is 1/300 second, so milliseconds are multiplied by 3/10, with 5 added to round to the
    // nearest: 500 ms give 1505 / 10 = 150 ticks, and 7 ms give 26 / 10 = 2.
    ticks = quint32((qint64(dt.time().msecsSinceStartOfDay()) * 3 + 5) / 10);
}

// Writes the type code with its length, precision or scale. Numbers, dates and bits use the codes
// whose values carry their own length, because only those can express NULL. The integer types
// share one code and differ in the length byte, as do the two types each of float, money and
// datetime.
void writeTypeInfo(Writer& w, const SqlType& t) {
    switch (t.kind) {
    case K::TinyInt:
        w.u8(0x26);
        w.u8(1);
        break;
    case K::SmallInt:
        w.u8(0x26);
        w.u8(2);
        break;
    case K::Int:
        w.u8(0x26);
        w.u8(4);
        break;
    case K::BigInt:
        w.u8(0x26);
        w.u8(8);
        break;
    case K::Bit:
        w.u8(0x68);
        w.u8(1);
        break;
    case K::Real:
        w.u8(0x6D);
        w.u8(4);
        break;
    case K::Float:
        w.u8(0x6D);
        w.u8(8);
        break;
    case K::SmallMoney:
        w.u8(0x6E);
        w.u8(4);
        break;
    case K::Money:
        w.u8(0x6E);
        w.u8(8);
        break;
    case K::SmallDateTime:
        w.u8(0x6F);
        w.u8(4);
        break;
    case K::DateTime:
        w.u8(0x6F);
        w.u8(8);
        break;
    case K::Date:
        // Has neither length nor scale here; writeValue sends the size with each value.
        w.u8(0x28);
        break;
    case K::Time:
        w.u8(0x29);
        w.u8(quint8(t.scale));
        break;
    case K::DateTime2:
        w.u8(0x2A);
        w.u8(quint8(t.scale));
        break;
    case K::Numeric:
    case K::Decimal:
        w.u8(t.kind == K::Numeric ? 0x6C : 0x6A);
        w.u8(quint8(numericBytes(t.precision)));
        w.u8(quint8(t.precision));
        w.u8(quint8(t.scale));
        break;
    case K::UniqueIdentifier:
        w.u8(0x24);
        w.u8(16);
        break;
    case K::VarChar:
    case K::Char:
    case K::Text:
    case K::NVarChar:
    case K::NChar:
    case K::NText: {
        const bool fixed = t.kind == K::Char || t.kind == K::NChar;
        const bool wide = isWide(t.kind);
        w.u8(wide ? (fixed ? 0xEF : 0xE7) : (fixed ? 0xAF : 0xA7));
        // Text and NText are announced as the max forms of the variable-length types, so
        // writeValue must send them in chunks as well.
        const bool max = t.isMax() || t.kind == K::Text || t.kind == K::NText;
        // The length is in bytes, while t.length counts characters: an NVarChar of 50 announces
        // 100, a VarChar of 50 announces 50. 0xFFFF marks the max form.
        w.u16(max ? 0xFFFF : quint16(t.length * (wide ? 2 : 1)));
        w.bytes(reinterpret_cast<const char*>(Collation), 5);
        break;
    }
    case K::VarBinary:
    case K::Binary:
    case K::Image:
        w.u8(t.kind == K::Binary ? 0xAD : 0xA5);
        w.u16((t.isMax() || t.kind == K::Image) ? 0xFFFF : quint16(t.length));
        break;
    // Columns of unknown type go out as 4-byte integers, the same size writeValue picks for them.
    case K::Unknown:
        w.u8(0x26);
        w.u8(4);
        break;
    }
}

// Sends one value without its type. For the types with a one-byte length, a length of 0 is NULL;
// the character and binary types further down have NULL marks of their own, since 0 there means an
// empty value.
void writeValue(Writer& w, const SqlType& t, const Value& v) {
    const bool null = v.isNull();
    switch (t.kind) {
    case K::TinyInt:
    case K::SmallInt:
    case K::Int:
    case K::BigInt:
    case K::Unknown: {
        const int n = t.kind == K::TinyInt ? 1 : t.kind == K::SmallInt ? 2 : t.kind == K::BigInt ? 8 : 4;
        if (null) {
            w.u8(0);
            return;
        }
        w.u8(quint8(n));
        // The cast keeps the two's complement bits, of which the lowest n bytes are sent: -2 in a
        // SmallInt goes out as FE FF.
        const quint64 x = quint64(v.toInt());
        for (int i = 0; i < n; ++i)
            w.u8(quint8((x >> (8 * i)) & 0xFF));
        return;
    }
    case K::Bit:
        if (null) {
            w.u8(0);
            return;
        }
        w.u8(1);
        w.u8(v.toBool() ? 1 : 0);
        return;
    case K::Real:
    case K::Float: {
        if (null) {
            w.u8(0);
            return;
        }
        if (t.kind == K::Real) {
            const float f = float(v.toDouble());
            quint32 bits;
            // Copying the bytes gets the bit pattern without reading the float through a pointer
            // of another type, which the language does not allow.
            std::memcpy(&bits, &f, 4);
            w.u8(4);
            w.u32(bits);
        } else {
            const double d = v.toDouble();
            quint64 bits;
            std::memcpy(&bits, &d, 8);
            w.u8(8);
            w.u64(bits);
        }
        return;
    }
    case K::SmallMoney:
    case K::Money: {
        if (null) {
            w.u8(0);
            return;
        }
        const qint64 c = v.toCurrency().scaled;
        if (t.kind == K::SmallMoney) {
            w.u8(4);
            w.u32(quint32(qint32(c)));
        } else {
            w.u8(8);
            // The 8-byte form sends its high half first, with each half in little-endian order.
            // 1.00 is held as 10000, so a 0 goes out and then 10000. readMoney puts the halves
            // together in the same order.
            w.u32(quint32(quint64(c) >> 32));
            w.u32(quint32(quint64(c) & 0xFFFFFFFFu));
        }
        return;
    }
    case K::SmallDateTime:
    case K::DateTime: {
        const QDateTime dt = null ? QDateTime() : toDateTime(v);
        if (!dt.isValid()) {
            w.u8(0);
            return;
        }
        if (t.kind == K::SmallDateTime) {
            w.u8(4);
            w.u16(quint16(epoch1900().daysTo(dt.date())));
            // Whole minutes only: 12:34:56 becomes 754 and the seconds are dropped.
            w.u16(quint16(dt.time().msecsSinceStartOfDay() / 60000));
        } else {
            qint32 days;
            quint32 ticks;
            dateTimeParts(dt, days, ticks);
            w.u8(8);
            w.u32(quint32(days));
            w.u32(ticks);
        }
        return;
    }
    case K::Date: {
        const QDateTime dt = null ? QDateTime() : toDateTime(v);
        if (!dt.isValid()) {
            w.u8(0);
            return;
        }
        w.u8(3);
        writeDays3(w, dt.date());
        return;
    }
    case K::Time:
    case K::DateTime2: {
        QDateTime dt;
        // Text for a Time column is read as a time of day. The date is a filler that makes dt
        // valid and is not sent; text that is no time leaves dt invalid and so gives NULL.
        if (!null && v.isText() && t.kind == K::Time)
            dt = QDateTime(QDate(1900, 1, 1), QTime::fromString(v.toText().trimmed(), Qt::ISODateWithMs));
        else if (!null)
            dt = toDateTime(v);
        if (!dt.isValid()) {
            w.u8(0);
            return;
        }
        // The length covers time and date together: a DateTime2 of scale 7 has 5 + 3 = 8 bytes, a
        // Time of scale 0 has 3.
        w.u8(quint8(timeBytes(t.scale) + (t.kind == K::DateTime2 ? 3 : 0)));
        writeTimeUnits(w, dt.time(), t.scale);
        if (t.kind == K::DateTime2)
            writeDays3(w, dt.date());
        return;
    }
    case K::Numeric:
    case K::Decimal: {
        bool negative = false;
        unsigned __int128 scaled = 0;
        if (null || !decimalParts(v, t.scale, negative, scaled)) {
            w.u8(0);
            return;
        }
        const int n = numericBytes(t.precision);
        w.u8(quint8(n));
        // The sign byte is 0 for negative and 1 otherwise. A value such as "-0.001" at scale 2 is
        // cut to zero and must not go out as negative. -12.34 in a Decimal(9,2) is sent as length
        // 5, sign 0 and then 1234 as D2 04 00 00.
        w.u8(negative && scaled != 0 ? 0 : 1);
        for (int i = 0; i < n - 1; ++i)
            w.u8(quint8((scaled >> (8 * i)) & 0xFF));
        return;
    }
    case K::UniqueIdentifier: {
        if (null) {
            w.u8(0);
            return;
        }
        const QByteArray hex =
            v.toText().remove(QLatin1Char('-')).remove(QLatin1Char('{')).remove(QLatin1Char('}')).toLatin1();
        // Brings the result to exactly 16 bytes, with zeros added or the excess cut, so the swaps
        // below stay inside the array whatever the text was.
        QByteArray raw = QByteArray::fromHex(hex).leftJustified(16, '\0', true);
        // The first three groups are little-endian on the wire.
        std::swap(raw[0], raw[3]);
        std::swap(raw[1], raw[2]);
        std::swap(raw[4], raw[5]);
        std::swap(raw[6], raw[7]);
        w.u8(16);
        w.bytes(raw);
        return;
    }
    default:
        break;
    }
    // Character and binary types.
    const bool max = t.isMax() || t.kind == K::Text || t.kind == K::NText || t.kind == K::Image;
    if (null) {
        // In the max form NULL is a total size of all ones, in the short form a 2-byte length of
        // 0xFFFF.
        if (max)
            w.u64(~quint64(0));
        else
            w.u16(0xFFFF);
        return;
    }
    QByteArray data;
    if (isCharKind(t.kind))
        data = charBytes(t, v, isWide(t.kind));
    else if (isBinaryKind(t.kind))
        data = v.kind() == Value::Kind::Bytes ? v.toBytes() : v.toText().toUtf8();
    if (max) {
        writePlp(w, data);
    } else {
        // Limit in bytes, as announced by writeTypeInfo. "abcdef" in an NVarChar of 3 takes 12
        // bytes and is cut to 6, which are the first three characters.
        const qsizetype limit = qsizetype(t.length) * (isWide(t.kind) ? 2 : 1);
        if (data.size() > limit)
            data.truncate(limit);
        w.u16(quint16(data.size()));
        w.bytes(data);
    }
}

// Reads a type description and the value after it, as a request sends them. Returns false for an
// unknown type code, a length or scale the type cannot have, or input that ends too early; the
// output arguments may be partly filled by then. NULL is a success that leaves value null while
// type and typeText are still set.
bool readTypedValue(Reader& r, SqlType& type, QString& typeText, Value& value) {
    const quint8 code = r.u8();
    value = Value();
    type = SqlType{};
    auto fixedInt = [&](int n, K k) {
        type.kind = k;
        qint64 x = 0;
        for (int i = 0; i < n; ++i)
            x |= qint64(r.u8()) << (8 * i);
        if (n < 8) {
            const qint64 sign = qint64(1) << (8 * n - 1);
            // Extends the sign by hand: FE FF read as 2 bytes is 65534, has the bit 0x8000 set and
            // becomes 65534 - 65536 = -2. TinyInt is left out because it is unsigned, and with 8
            // bytes the sign bit is already in place.
            if (k != K::TinyInt && (x & sign))
                x -= sign << 1;
        }
        value = Value(x);
    };
    auto readFloat = [&](int n) {
        if (n == 4) {
            const quint32 bits = r.u32();
            float f;
            std::memcpy(&f, &bits, 4);
            value = Value(double(f));
        } else {
            const quint64 bits = r.u64();
            double d;
            std::memcpy(&d, &bits, 8);
            value = Value(d);
        }
    };
    auto readMoney = [&](int n) {
        if (n == 4) {
            value = Value(Currency{qint32(r.u32())});
        } else {
            const quint64 hi = r.u32();
            const quint64 lo = r.u32();
            value = Value(Currency{qint64((hi << 32) | lo)});
        }
    };
    auto readDateTime = [&](int n) {
        if (n == 4) {
            const quint16 days = r.u16();
            const quint16 mins = r.u16();
            value = Value(wallClock(epoch1900().addDays(days), QTime(0, 0).addSecs(mins * 60)));
        } else {
            const qint32 days = qint32(r.u32());
            const quint32 ticks = r.u32();
            // Turns ticks back into the milliseconds that datetime shows: 1 gives 11 / 3 = 3, 2
            // gives 21 / 3 = 7 and 300 gives 1000. dateTimeParts maps these back to the same
            // ticks.
            value = Value(wallClock(epoch1900().addDays(days),
                                    QTime(0, 0).addMSecs(int((qint64(ticks) * 10 + 1) / 3))));
        }
    };

    switch (code) {
    // No length or value follows this code, and the return keeps type.text() from replacing
    // "null".
    case 0x1F:
        typeText = QStringLiteral("null");
        type.kind = K::Unknown;
        return r.ok();
    // The codes from here to 0x3D have a fixed size: the value follows at once, with no length
    // byte, and cannot be NULL.
    case 0x30:
        fixedInt(1, K::TinyInt);
        break;
    case 0x34:
        fixedInt(2, K::SmallInt);
        break;
    case 0x38:
        fixedInt(4, K::Int);
        break;
    case 0x7F:
        fixedInt(8, K::BigInt);
        break;
    case 0x32:
        type.kind = K::Bit;
        value = Value(r.u8() != 0);
        break;
    case 0x3B:
        type.kind = K::Real;
        readFloat(4);
        break;
    case 0x3E:
        type.kind = K::Float;
        readFloat(8);
        break;
    case 0x7A:
        type.kind = K::SmallMoney;
        readMoney(4);
        break;
    case 0x3C:
        type.kind = K::Money;
        readMoney(8);
        break;
    case 0x3A:
        type.kind = K::SmallDateTime;
        readDateTime(4);
        break;
    case 0x3D:
        type.kind = K::DateTime;
        readDateTime(8);
        break;
    case 0x26:
    case 0x68:
    case 0x6D:
    case 0x6E:
    case 0x6F:
    case 0x24: {
        // Two lengths arrive: the declared one belongs to the type and picks its kind, the second
        // one, read below, is that of this value, with 0 for NULL.
        const quint8 maxLen = r.u8();
        switch (code) {
        case 0x26:
            type.kind = maxLen == 1   ? K::TinyInt
                        : maxLen == 2 ? K::SmallInt
                        : maxLen == 8 ? K::BigInt
                                      : K::Int;
            break;
        case 0x68:
            type.kind = K::Bit;
            break;
        case 0x6D:
            type.kind = maxLen == 4 ? K::Real : K::Float;
            break;
        case 0x6E:
            type.kind = maxLen == 4 ? K::SmallMoney : K::Money;
            break;
        case 0x6F:
            type.kind = maxLen == 4 ? K::SmallDateTime : K::DateTime;
            break;
        default:
            type.kind = K::UniqueIdentifier;
            break;
        }
        const quint8 len = r.u8();
        if (len == 0)
            break;
        // A length the type cannot have is a malformed request.
        const bool lengthFits = code == 0x26   ? len == 1 || len == 2 || len == 4 || len == 8
                                : code == 0x68 ? len == 1
                                : code == 0x24 ? true
                                               : len == 4 || len == 8;
        if (!lengthFits)
            return false;
        switch (code) {
        case 0x26:
            fixedInt(len, type.kind);
            break;
        case 0x68:
            value = Value(r.u8() != 0);
            break;
        case 0x6D:
            readFloat(len);
            break;
        case 0x6E:
            readMoney(len);
            break;
        case 0x6F:
            readDateTime(len);
            break;
        default: {
            QByteArray raw = r.bytes(len);
            // With a length other than 16 the bytes are read but the value stays null.
            if (raw.size() == 16) {
                // Undoes the byte order of the first three groups, the same swaps writeValue
                // makes, before the text is built in the usual 8-4-4-4-12 grouping.
                std::swap(raw[0], raw[3]);
                std::swap(raw[1], raw[2]);
                std::swap(raw[4], raw[5]);
                std::swap(raw[6], raw[7]);
                const QByteArray h = raw.toHex().toUpper();
                value = Value(QString::fromLatin1(h.left(8) + '-' + h.mid(8, 4) + '-' + h.mid(12, 4) + '-' +
                                                  h.mid(16, 4) + '-' + h.mid(20)));
            }
            break;
        }
        }
        break;
    }
    case 0x6A:
    case 0x6C:
    case 0x37:
    case 0x3F: {
        r.u8(); // maximum length
        type.kind = (code == 0x6C || code == 0x3F) ? K::Numeric : K::Decimal;
        type.precision = r.u8();
        type.scale = r.u8();
        const quint8 len = r.u8();
        // At most a sign byte and 16 bytes of magnitude; more would run past the array below.
        if (len == 0 || len > 17) {
            if (len > 17)
                return false;
            break;
        }
        const bool positive = r.u8() != 0;
        // Starts as zeros, so a shorter magnitude needs no extra step to fill the high bytes.
        unsigned char bytes[16] = {};
        for (int i = 0; i < len - 1; ++i)
            bytes[i] = r.u8();
        // Whole numbers as integers, the rest as the exact decimal, with the
        // scale it was sent with.
        const std::optional<Decimal> d = Decimal::fromMagnitude(bytes, !positive, type.scale);
        // Empty when there are decimal places or the number does not fit in 64 bits. 42 at scale 0
        // becomes an integer, while 42.00 at scale 2 stays a Decimal.
        const std::optional<qint64> whole = d && type.scale == 0 ? d->toScaledInteger(0) : std::nullopt;
        value = whole ? Value(*whole) : d ? Value(*d) : Value();
        break;
    }
    case 0x28: {
        type.kind = K::Date;
        const quint8 len = r.u8();
        if (len == 3)
            value = Value(readDays3(r));
        else if (len != 0)
            r.skip(len);
        break;
    }
    case 0x29:
    case 0x2A:
    case 0x2B: {
        type.scale = r.u8();
        // The scale comes from the request and decides how many bytes are read and which power of
        // ten divides them, so it is checked before both.
        if (type.scale > 7)
            return false;
        type.kind = code == 0x29 ? K::Time : K::DateTime2;
        const quint8 len = r.u8();
        if (len == 0)
            break;
        const QTime t = readTimeUnits(r, type.scale);
        if (code == 0x29) {
            value = Value(t.toString(QStringLiteral("HH:mm:ss.zzz")));
        } else {
            const QDate d = readDays3(r);
            if (code == 0x2B) {
                const qint16 offset = qint16(r.u16());
                // The offset arrives in minutes and QTimeZone takes seconds: 120 becomes 7200.
                value = Value(QDateTime(d, t, QTimeZone(offset * 60)));
                typeText = QStringLiteral("datetimeoffset(%1)").arg(type.scale);
                // Returns early because type.kind is DateTime2 here, and type.text() would replace
                // the datetimeoffset text.
                return r.ok();
            }
            value = Value(wallClock(d, t));
        }
        break;
    }
    case 0xA5:
    case 0xA7:
    case 0xAD:
    case 0xAF:
    case 0xE7:
    case 0xEF: {
        const quint16 maxLen = r.u16();
        const bool wide = code == 0xE7 || code == 0xEF;
        const bool isChar = wide || code == 0xA7 || code == 0xAF;
        if (isChar)
            r.skip(5); // collation
        switch (code) {
        case 0xA5:
            type.kind = K::VarBinary;
            break;
        case 0xA7:
            type.kind = K::VarChar;
            break;
        case 0xAD:
            type.kind = K::Binary;
            break;
        case 0xAF:
            type.kind = K::Char;
            break;
        case 0xE7:
            type.kind = K::NVarChar;
            break;
        default:
            type.kind = K::NChar;
            break;
        }
        QByteArray data;
        bool isNull = false;
        if (maxLen == 0xFFFF) {
            type.length = -1;
            const quint64 total = r.u64();
            // Apart from the NULL mark the total is not used; the chunks are read until one of
            // size 0.
            if (total == ~quint64(0)) {
                isNull = true;
            } else {
                for (int guard = 0; r.ok(); ++guard) {
                    const quint32 n = r.u32();
                    if (n == 0)
                        break;
                    // Compares the announced size with what is left before any of it is copied, so
                    // a huge number ends the request instead of asking for that much memory.
                    if (qint64(n) > r.remaining())
                        return false;
                    data += r.bytes(n);
                }
            }
        } else {
            // maxLen is in bytes, so 100 for a wide type means a length of 50 characters.
            type.length = wide ? maxLen / 2 : maxLen;
            const quint16 len = r.u16();
            if (len == 0xFFFF)
                isNull = true;
            else
                data = r.bytes(len);
        }
        if (!isNull) {
            if (wide) {
                // A second Reader over the collected bytes decodes them as UTF-16, since a chunk
                // may end in the middle of a character. An odd last byte is ignored.
                Reader dr(data);
                value = Value(dr.utf16(data.size() / 2));
            } else if (isChar) {
                value = Value(fromCp1252(data));
            } else {
                value = Value(data);
            }
        }
        break;
    }
    case 0x23:
    case 0x63:
    case 0x22: {
        r.u32(); // maximum length
        type.kind = code == 0x23 ? K::Text : code == 0x63 ? K::NText : K::Image;
        if (code != 0x22)
            r.skip(5);
        const quint32 len = r.u32();
        // A size of all ones is NULL; 0 is an empty value and goes on to the decoding below.
        if (len != 0xFFFFFFFFu) {
            if (qint64(len) > r.remaining())
                return false;
            const QByteArray data = r.bytes(len);
            if (code == 0x63) {
                Reader dr(data);
                value = Value(dr.utf16(data.size() / 2));
            } else if (code == 0x23) {
                value = Value(fromCp1252(data));
            } else {
                value = Value(data);
            }
        }
        break;
    }
    default:
        // Without knowing the type, the size of its value is unknown too, so there is no way to
        // skip to the next parameter.
        return false;
    }
    typeText = type.text();
    // Most reads above are not tested one by one; input that ran out is reported here.
    return r.ok();
}

} // namespace ajustor::tds::wire
