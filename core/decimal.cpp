/*
 * Keeps exact decimals as a sign, a scale and a magnitude in four 32-bit limbs, least significant
 * first. Text, integers, doubles and raw bytes are turned into that form, and rescaling, comparing
 * and printing work on it with small multiply and divide steps. Readers and rescaling keep the
 * magnitude below 10^38 and the scale within 0 to 38. They also clear the sign of a zero, which
 * compare relies on, since it looks at signs first.
 */
#include "decimal.h"

#include "value.h"

#include <QByteArray>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace ajustor {

namespace {

// The magnitude in 32-bit pieces, so that nothing needs a 128-bit type.
using Limbs = std::array<quint32, 4>;

// m = m * k + add; false when the result passes 128 bits.
bool multiplyAdd(Limbs& m, quint32 k, quint32 add) {
    // A limb times k plus the carry stays below 2^64, so t can't overflow. On false, m already
    // holds the truncated product, so callers that need the old value work on a copy.
    quint64 carry = add;
    for (quint32& limb : m) {
        const quint64 t = quint64(limb) * k + carry;
        limb = static_cast<quint32>(t);
        carry = t >> 32;
    }
    return carry == 0;
}

// m = m / k; returns the remainder.
quint32 divide(Limbs& m, quint32 k) {
    // Goes from the top limb down. The remainder is below k, so each quotient fits 32 bits. k must
    // not be zero.
    quint64 rest = 0;
    for (int i = 3; i >= 0; --i) {
        const quint64 t = (rest << 32) | m[static_cast<size_t>(i)];
        m[static_cast<size_t>(i)] = static_cast<quint32>(t / k);
        rest = t % k;
    }
    return static_cast<quint32>(rest);
}

int compareMagnitudes(const Limbs& a, const Limbs& b) {
    for (int i = 3; i >= 0; --i) {
        const auto at = static_cast<size_t>(i);
        if (a[at] != b[at])
            return a[at] < b[at] ? -1 : 1;
    }
    return 0;
}

// 10^38: every magnitude lies below it.
const Limbs& limit() {
    static const Limbs l = [] {
        Limbs x{1, 0, 0, 0};
        for (int i = 0; i < Decimal::kMaxDigits; ++i)
            multiplyAdd(x, 10, 0);
        return x;
    }();
    return l;
}

bool fits(const Limbs& m) {
    return compareMagnitudes(m, limit()) < 0;
}

// m * 10 within 38 digits; false (m unchanged in meaning) when it would pass.
bool timesTen(Limbs& m) {
    Limbs t = m;
    if (!multiplyAdd(t, 10, 0) || !fits(t))
        return false;
    m = t;
    return true;
}

// The digits of a magnitude, most significant first, at least one.
QByteArray digitsOf(Limbs m) {
    // Needs a magnitude below 10^38 to stay inside the buffer. Digits are written from the end
    // backwards, nine per division. Chunks below the top one keep their leading zeros: 1000000005
    // gives "000000005", then "1". The i == 0 case makes zero print as "0".
    char out[Decimal::kMaxDigits + 1];
    int at = Decimal::kMaxDigits + 1;
    do {
        quint32 chunk = divide(m, 1000000000u);
        const bool last = m == Limbs{};
        for (int i = 0; i < 9 && (chunk != 0 || !last || i == 0); ++i) {
            out[--at] = static_cast<char>('0' + chunk % 10);
            chunk /= 10;
        }
    } while (m != Limbs{});
    return QByteArray(out + at, Decimal::kMaxDigits + 1 - at);
}

// "123" at scale 2 as "1.23"; zeros fill in front to the point.
QByteArray withPoint(QByteArray digits, int scale, bool negative, char point) {
    // 5 at scale 2 becomes "005" and then "0.05", so a digit always stands before the point.
    if (scale > 0) {
        if (digits.size() <= scale)
            digits.prepend(QByteArray(scale + 1 - digits.size(), '0'));
        digits.insert(digits.size() - scale, point);
    }
    return negative ? '-' + digits : digits;
}

template <typename Ch> bool isBlank(Ch c) {
    return c == Ch(' ') || c == Ch('\t');
}

} // namespace

// Reads the text into sign, magnitude and scale (see fromText).
struct DecimalReader {
    // Most values have at most 18 digits: they fit one 64-bit integer, with
    // nothing to round. False for anything else, which the full reading
    // takes (or refuses).
    template <typename Ch> static bool readShort(const Ch* p, const Ch* end, Ch point, Decimal& d) {
        // Eighteen digits stay below 10^18, well within 64 bits. Leading zeros count too, so a
        // long run of them goes to the full reading. d is written only on success, which lets the
        // full reading start from a zero magnitude.
        quint64 magnitude = 0;
        int digits = 0;
        int scale = -1; // no point yet
        for (; p < end; ++p) {
            const Ch c = *p;
            if (c == point && scale < 0) {
                scale = 0;
                continue;
            }
            if (c < Ch('0') || c > Ch('9') || ++digits > 18)
                return false;
            magnitude = magnitude * 10 + static_cast<quint64>(c - Ch('0'));
            if (scale >= 0)
                ++scale;
        }
        if (digits == 0)
            return false;
        d.m_ = {static_cast<quint32>(magnitude), static_cast<quint32>(magnitude >> 32), 0, 0};
        d.scale_ = static_cast<quint8>(std::max(scale, 0));
        return true;
    }

    // Blanks may surround the number but not follow the sign. Either side of the point may be
    // empty, as in "5." or ".5", but one digit is required.
    template <typename Ch> static std::optional<Decimal> read(const Ch* p, const Ch* end, Ch point) {
        while (p < end && isBlank(*p))
            ++p;
        while (end > p && isBlank(*(end - 1)))
            --end;
        Decimal d;
        bool negative = false;
        if (p < end && (*p == Ch('-') || *p == Ch('+')))
            negative = *p++ == Ch('-');
        if (readShort(p, end, point, d)) {
            d.negative_ = negative && !d.isZero();
            return d;
        }
        // Starts over from the first digit, since readShort moved only its own copy of p.
        bool anyDigit = false;
        bool afterPoint = false;
        bool full = false; // no more digits after the point are kept
        bool roundUp = false;
        int scale = 0;
        for (; p < end; ++p) {
            const Ch c = *p;
            if (c == point && !afterPoint) {
                afterPoint = true;
                continue;
            }
            if (c < Ch('0') || c > Ch('9'))
                return std::nullopt;
            anyDigit = true;
            const auto digit = static_cast<quint32>(c - Ch('0'));
            // Once full, the loop goes on only to check the rest: a letter or second point still
            // refuses the text, while further digits don't alter the rounding.
            if (afterPoint && (full || scale == Decimal::kMaxDigits)) {
                if (!full)
                    roundUp = digit >= 5; // the first digit dropped decides
                full = true;
                continue;
            }
            Limbs t = d.m_;
            if (!multiplyAdd(t, 10, digit) || !fits(t)) {
                if (!afterPoint)
                    return std::nullopt; // more than 38 whole digits
                roundUp = digit >= 5;
                full = true;
                continue;
            }
            d.m_ = t;
            if (afterPoint)
                ++scale;
        }
        if (!anyDigit)
            return std::nullopt;
        if (roundUp) {
            multiplyAdd(d.m_, 1, 1);
            if (!fits(d.m_)) {
                // 99...9 rounded up to 10^38: one place fewer holds it.
                if (scale == 0)
                    return std::nullopt;
                divide(d.m_, 10);
                --scale;
            }
        }
        d.scale_ = static_cast<quint8>(scale);
        d.negative_ = negative && !d.isZero();
        return d;
    }
};

Decimal Decimal::fromInteger(qint64 i) {
    Decimal d;
    // Negating as unsigned is defined even for the lowest qint64, whose magnitude 2^63 has no
    // positive qint64.
    const quint64 magnitude = i < 0 ? 0 - static_cast<quint64>(i) : static_cast<quint64>(i);
    d.m_ = {static_cast<quint32>(magnitude), static_cast<quint32>(magnitude >> 32), 0, 0};
    d.negative_ = i < 0;
    return d;
}

Decimal Decimal::fromScaledInteger(qint64 scaled, int scale) {
    Decimal d = fromInteger(scaled);
    // A scale out of range is clamped here, not refused as in fromMagnitude, so the value changes
    // with it.
    d.scale_ = static_cast<quint8>(qBound(0, scale, kMaxDigits));
    return d;
}

Decimal Decimal::fromCurrency(const Currency& c) {
    return fromScaledInteger(c.scaled, 4);
}

std::optional<Decimal> Decimal::fromMagnitude(const unsigned char (&bytes)[16], bool negative, int scale) {
    if (scale < 0 || scale > kMaxDigits)
        return std::nullopt;
    Decimal d;
    // Bytes come least significant first: byte 5 lands in limb 1, shifted by 8 bits.
    for (size_t i = 0; i < 16; ++i)
        d.m_[i / 4] |= quint32(bytes[i]) << (8 * (i % 4));
    if (!fits(d.m_))
        return std::nullopt;
    d.scale_ = static_cast<quint8>(scale);
    d.negative_ = negative && !d.isZero();
    return d;
}

std::optional<Decimal> Decimal::fromDouble(double d) {
    if (!std::isfinite(d))
        return std::nullopt;
    // Goes through the shortest text that reads back as the same double, so 0.1 becomes exactly
    // 0.1 instead of its long binary expansion. Values of 10^38 and beyond are refused by
    // fromText.
    return fromText(QByteArrayView(QByteArray::number(d, 'f', QLocale::FloatingPointShortest)));
}

std::optional<Decimal> Decimal::fromText(QStringView text, QChar point) {
    return DecimalReader::read(text.utf16(), text.utf16() + text.size(), point.unicode());
}

std::optional<Decimal> Decimal::fromText(QByteArrayView text, char point) {
    return DecimalReader::read(text.data(), text.data() + text.size(), point);
}

int Decimal::digits() const {
    return static_cast<int>(digitsOf(m_).size());
}

int Decimal::precision() const {
    // Leading zeros after the point count: 0.05 has one digit but precision 2.
    return std::max(digits(), std::max<int>(scale_, 1));
}

void Decimal::magnitude(unsigned char (&bytes)[16]) const {
    for (size_t i = 0; i < 16; ++i)
        bytes[i] = static_cast<unsigned char>(m_[i / 4] >> (8 * (i % 4)));
}

std::optional<Decimal> Decimal::withScale(int scale) const {
    if (scale < 0 || scale > kMaxDigits)
        return std::nullopt;
    Decimal d = *this;
    // Raising the scale is exact, or fails when the digits pass 38.
    for (; d.scale_ < scale; ++d.scale_)
        if (!timesTen(d.m_))
            return std::nullopt;
    if (d.scale_ > scale) {
        quint32 dropped = 0;
        for (; d.scale_ > scale; --d.scale_)
            dropped = divide(d.m_, 10); // the last one is the first digit dropped
        // Rounds half away from zero: 1.25 at scale 1 gives 1.3. Only the first dropped digit
        // counts, so 1.249 gives 1.2. At least one division came before, so adding 1 can't reach
        // 10^38.
        if (dropped >= 5)
            multiplyAdd(d.m_, 1, 1);
    }
    // -0.04 at scale 1 rounds to zero and must lose its sign.
    d.negative_ = negative_ && !d.isZero();
    return d;
}

std::optional<qint64> Decimal::toScaledInteger(int places) const {
    // 12.345 at 2 places gives 1235. Rounding comes before the range check, so a value rounded
    // past the 64-bit range is refused.
    const std::optional<Decimal> d = withScale(places);
    if (!d || d->m_[2] != 0 || d->m_[3] != 0)
        return std::nullopt;
    const quint64 magnitude = quint64(d->m_[1]) << 32 | d->m_[0];
    constexpr quint64 lowest = quint64(1) << 63; // the magnitude of qint64's lowest
    if (magnitude > (d->negative_ ? lowest : lowest - 1))
        return std::nullopt;
    // Two's complement: 0 - 2^63 gives the lowest value.
    return d->negative_ ? static_cast<qint64>(0 - magnitude) : static_cast<qint64>(magnitude);
}

double Decimal::toDouble() const {
    // Parsing the text rounds once, where converting the magnitude and dividing by a power of ten
    // could round twice.
    return toLatin1().toDouble();
}

QByteArray Decimal::toLatin1() const {
    return withPoint(digitsOf(m_), scale_, negative_, '.');
}

QString Decimal::toText(QChar point) const {
    return QString::fromLatin1(
        withPoint(digitsOf(m_), scale_, negative_, static_cast<char>(point.toLatin1())));
}

QString Decimal::toPlainText(QChar point) const {
    QByteArray digits = digitsOf(m_);
    int scale = scale_;
    // Only zeros after the point go: 1.500 prints as "1.5", while 100 at scale 0 stays "100". A
    // zero keeps its single digit here, so its scale is cleared separately below.
    while (scale > 0 && digits.size() > 1 && digits.endsWith('0')) {
        digits.chop(1);
        --scale;
    }
    if (digits == "0")
        scale = 0;
    return QString::fromLatin1(withPoint(digits, scale, negative_, static_cast<char>(point.toLatin1())));
}

int Decimal::compare(const Decimal& a, const Decimal& b) {
    if (a.negative_ != b.negative_)
        return a.negative_ ? -1 : 1;
    // Signs are equal from here on, so for two negatives the larger magnitude is the smaller
    // value. At most one of the loops runs: 1.5 against 1.50 turns 15 into 150 and compares equal.
    const int sign = a.negative_ ? -1 : 1;
    Limbs x = a.m_;
    Limbs y = b.m_;
    // The one of fewer places is brought to the other's scale; when that
    // passes 38 digits, it is the larger in magnitude.
    for (int s = a.scale_; s < b.scale_; ++s)
        if (!timesTen(x))
            return sign;
    for (int s = b.scale_; s < a.scale_; ++s)
        if (!timesTen(y))
            return -sign;
    return sign * compareMagnitudes(x, y);
}

} // namespace ajustor
