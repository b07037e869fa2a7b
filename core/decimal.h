#pragma once
// Exact decimal numbers, as the server's decimal and numeric types hold them.

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <array>
#include <optional>

namespace ajustor {

struct Currency;

/// An exact decimal number: a magnitude of at most 38 digits, a sign and a
/// scale (digits after the point, 0 to 38): every value of decimal(38,s).
/// Values compare by what they are worth, whatever their scales (1.50 equals
/// 1.5). Nothing passes through double except by toDouble().
class Decimal {
public:
    static constexpr int kMaxDigits = 38;

    /// Zero, scale 0.
    Decimal() = default;
    static Decimal fromInteger(qint64 i);
    /// scaled / 10^scale, for a scale of 0 to 38.
    static Decimal fromScaledInteger(qint64 scaled, int scale);
    /// Scale 4.
    static Decimal fromCurrency(const Currency& c);
    /// A magnitude of 16 bytes, least significant first (the layout of
    /// SQL_NUMERIC_STRUCT's val), a sign and a scale. nullopt for a scale
    /// beyond 0..38 and a magnitude beyond 38 digits.
    static std::optional<Decimal> fromMagnitude(const unsigned char (&bytes)[16], bool negative, int scale);
    /// The decimal that the shortest text of a double shows (0.1 is 0.1,
    /// not its binary neighbour). nullopt for NaN, infinities and numbers
    /// beyond 38 digits; digits below 10^-38 are rounded off.
    static std::optional<Decimal> fromDouble(double d);
    /// Exact reading of decimal text: blanks around it, an optional sign,
    /// digits with at most one decimal point (the character given: '.', or
    /// the Brazilian ','), at least one digit. The scale is the number of
    /// digits after the point; beyond 38 digits in all, digits after the
    /// point are rounded off. nullopt for other text and for more than 38
    /// digits before the point.
    static std::optional<Decimal> fromText(QStringView text, QChar point = QLatin1Char('.'));
    static std::optional<Decimal> fromText(QByteArrayView text, char point = '.');

    bool isZero() const { return m_ == Limbs{}; }
    bool isNegative() const { return negative_; }
    int scale() const { return scale_; }
    /// Digits of the magnitude, at least 1 ("0.05" has 1, "120.5" 4).
    int digits() const;
    /// The smallest precision that holds the value at its scale: at least
    /// the scale plus one.
    int precision() const;
    /// The magnitude as 16 bytes, least significant first.
    void magnitude(unsigned char (&bytes)[16]) const;

    /// The same value with another scale (0..38): more places add zeros,
    /// fewer round half away from zero, as the server converts. nullopt
    /// when the result would pass 38 digits.
    std::optional<Decimal> withScale(int scale) const;
    /// The value times 10^places (0..38), rounded half away from zero to a
    /// whole number: toScaledInteger(0) is the whole number, (4) the scaled
    /// integer of currency. nullopt beyond qint64.
    std::optional<qint64> toScaledInteger(int places) const;
    /// The nearest double: for where a number is asked for explicitly.
    double toDouble() const;

    /// Every place of the scale, no exponent: "-0.01", "12.50", "0". The
    /// point is '.' or the Brazilian ','.
    QString toText(QChar point = QLatin1Char('.')) const;
    QByteArray toLatin1() const;
    /// Without trailing zeros after the point: "12.5", "-0.01", "3".
    QString toPlainText(QChar point = QLatin1Char('.')) const;

    /// -1, 0 or 1, by value.
    static int compare(const Decimal& a, const Decimal& b);
    friend bool operator==(const Decimal& a, const Decimal& b) { return compare(a, b) == 0; }
    friend bool operator<(const Decimal& a, const Decimal& b) { return compare(a, b) < 0; }

private:
    using Limbs = std::array<quint32, 4>; // least significant first
    Limbs m_{};
    quint8 scale_ = 0;
    bool negative_ = false; // never for zero
    friend struct DecimalReader;
};

} // namespace ajustor
