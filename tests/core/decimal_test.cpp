// Exact decimals: reading, text forms in both decimal points, rounding to a
// scale, comparison across scales, and the few conversions out.
#include "core/decimal.h"
#include "core/value.h"

#include "tests/support/decimal_literal.h"
#include "tests/support/qt_printers.h"
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace ajustor;
using ajustor::test::dec;

namespace {

// The largest magnitude a Decimal holds, 10^38 - 1. Going past it makes the Decimal calls return
// an empty result, while Value clamps to it.
const char* const k38Nines = "99999999999999999999999999999999999999";

// Both overloads of fromText(), bytes and QString, must agree on each case. Blanks around the
// number and a plus sign are accepted, but the decimal point must be the one passed in; grouping
// marks, exponents and text without a digit yield an empty result.
TEST(Decimal, ReadsTextExactlyOrRefusesIt) {
    struct Case {
        const char* text;
        char point;
        const char* expected; // toText(); nullptr: refused
        int scale;
    };
    // Rounding may carry. 37 nines and .95 make 39 digits; rounding off one place gives 1, 37
    // zeros and .0, still 39 digits, so that place goes too and the scale ends at 0. With 38 nines
    // and .5 the carry lands in the whole part, which cannot shrink, so the text is refused.
    const Case cases[] = {
        {"0", '.', "0", 0},
        {"-0.01", '.', "-0.01", 2},
        {"  +12.50 ", '.', "12.50", 2},
        {"-0.00", '.', "0.00", 2}, // no negative zero
        {".5", '.', "0.5", 1},
        {"5.", '.', "5", 0},
        {"9999999999999999.99", '.', "9999999999999999.99", 2},
        {k38Nines, '.', k38Nines, 0},
        {"-1234567890123456789012345678.0123456789", '.', "-1234567890123456789012345678.0123456789", 10},
        {"0.00000000000000000000000000000000000001", '.', "0.00000000000000000000000000000000000001", 38},
        {"1234,56", ',', "1234.56", 2},
        {"-0,5", ',', "-0.5", 1},
        // Beyond 38 digits the places after the point are rounded off.
        {"1.23456789012345678901234567890123456789", '.', "1.2345678901234567890123456789012345679", 37},
        {"9999999999999999999999999999999999999.95", '.', "10000000000000000000000000000000000000", 0},
        {"0.000000000000000000000000000000000000005", '.', "0.00000000000000000000000000000000000001", 38},
        {"123456789012345678901234567890123456789", '.', nullptr, 0},  // 39 whole digits
        {"99999999999999999999999999999999999999.5", '.', nullptr, 0}, // rounds past 38 digits
        {"1234,56", '.', nullptr, 0},
        {"1.234,5", ',', nullptr, 0},
        {"1e5", '.', nullptr, 0},
        {"", '.', nullptr, 0},
        {"-", '.', nullptr, 0},
        {".", '.', nullptr, 0},
        {"1 2", '.', nullptr, 0},
    };
    for (const Case& c : cases) {
        const auto fromBytes = Decimal::fromText(QByteArrayView(c.text), c.point);
        const auto fromString = Decimal::fromText(QString::fromLatin1(c.text), QChar::fromLatin1(c.point));
        ASSERT_EQ(fromBytes.has_value(), c.expected != nullptr) << c.text;
        ASSERT_EQ(fromString.has_value(), c.expected != nullptr) << c.text;
        if (!c.expected)
            continue;
        EXPECT_EQ(fromBytes->toText(), c.expected) << c.text;
        EXPECT_EQ(fromString->toText(), c.expected) << c.text;
        EXPECT_EQ(fromBytes->scale(), c.scale) << c.text;
        EXPECT_EQ(QString::fromLatin1(fromBytes->toLatin1()), c.expected) << c.text;
    }
}

// toText() writes as many places as the scale says, while toPlainText() drops trailing zeros after
// the point, and the point itself when no places are left: 0.00 becomes 0. Zeros of the whole part
// stay, so 100 is still 100.
TEST(Decimal, TextFormsWithEitherPoint) {
    struct Case {
        const char* value;
        const char* full;
        const char* plain;
        const char* brazilian;
    };
    const Case cases[] = {
        {"12.50", "12.50", "12.5", "12,50"},
        {"0.00", "0.00", "0", "0,00"},
        {"-0.010", "-0.010", "-0.01", "-0,010"},
        {"100", "100", "100", "100"},
        {"0.05", "0.05", "0.05", "0,05"},
        {"-1234567.8900", "-1234567.8900", "-1234567.89", "-1234567,8900"},
    };
    for (const Case& c : cases) {
        const Decimal d = dec(c.value);
        EXPECT_EQ(d.toText(), c.full);
        EXPECT_EQ(d.toPlainText(), c.plain);
        EXPECT_EQ(d.toText(QLatin1Char(',')), c.brazilian);
        EXPECT_EQ(d.toPlainText(QLatin1Char(',')), QString::fromLatin1(c.plain).replace('.', ','));
    }
}

// Values are compared as if at one scale: 1.5 against 1.51 is 150 against 151. Trailing zeros
// therefore make no difference, and equality has to agree with compare() returning 0.
TEST(Decimal, ComparesByValueWhateverTheScales) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        {"1.50", "1.5", 0},
        {"0.00", "0", 0},
        {"-0.00", "0.0", 0},
        {"1.5", "1.51", -1},
        {"-1.5", "-1.49", -1},
        {"-0.01", "0", -1},
        {"9999999999999999.99", "9999999999999999.98", 1},
        {"9999999999999999.99", "10000000000000000", -1},
        // The smaller scale cannot be brought to the larger one within 38
        // digits: it is then the larger magnitude.
        {k38Nines, "0.99999999999999999999999999999999999999", 1},
        {"-99999999999999999999999999999999999999", "-0.1", -1},
        {"0.00000000000000000000000000000000000001", "0", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Decimal::compare(dec(c.a), dec(c.b)), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(Decimal::compare(dec(c.b), dec(c.a)), -c.expected) << c.b << " vs " << c.a;
        EXPECT_EQ(dec(c.a) == dec(c.b), c.expected == 0) << c.a << " vs " << c.b;
    }
}

// withScale() changes the number of places: fewer rounds a half away from zero, more appends
// zeros. Added zeros use up digits, so 1 at scale 38 would need 39 and gives nothing, while 0.1 at
// scale 38 needs just 38 and works. A negative that rounds to zero, such as -0.4 at scale 0, loses
// its sign.
TEST(Decimal, RoundsHalfAwayFromZeroToAScale) {
    struct Case {
        const char* value;
        int scale;
        const char* expected; // nullptr: beyond 38 digits
    };
    const Case cases[] = {
        {"1.005", 2, "1.01"},
        {"-1.005", 2, "-1.01"},
        {"1.004999", 2, "1.00"},
        {"0.5", 0, "1"},
        {"-0.5", 0, "-1"},
        {"-0.4", 0, "0"},
        {"-0.001", 2, "0.00"},
        {"12.3", 4, "12.3000"},
        {"9999999999999999.995", 2, "10000000000000000.00"},
        {k38Nines, 0, k38Nines},
        {k38Nines, 1, nullptr},
        {"0.1", 38, "0.10000000000000000000000000000000000000"},
        {"1", 38, nullptr},
    };
    for (const Case& c : cases) {
        const auto d = dec(c.value).withScale(c.scale);
        ASSERT_EQ(d.has_value(), c.expected != nullptr) << c.value;
        if (c.expected) {
            EXPECT_EQ(d->toText(), c.expected) << c.value << " to " << c.scale;
        }
    }
    EXPECT_FALSE(dec("1").withScale(39));
    EXPECT_FALSE(dec("1").withScale(-1));
}

TEST(Decimal, ScaledIntegersAndDoubles) {
    const qint64 max = std::numeric_limits<qint64>::max();
    const qint64 min = std::numeric_limits<qint64>::min();
    // toScaledInteger(n) gives the value times 10^n as a 64-bit integer. The negative range
    // reaches one further than the positive, so each end is tested with its last fitting number
    // and with the next one, which is refused.
    EXPECT_EQ(dec("9223372036854775807").toScaledInteger(0), max);
    EXPECT_EQ(dec("-9223372036854775808").toScaledInteger(0), min);
    EXPECT_FALSE(dec("9223372036854775808").toScaledInteger(0));
    EXPECT_FALSE(dec("-9223372036854775809").toScaledInteger(0));
    // 12.34565 times 10^4 is 123456.5, a half, which rounds away from zero to 123457; -2.5 goes to
    // -3 the same way.
    EXPECT_EQ(dec("12.34565").toScaledInteger(4), 123457);
    EXPECT_EQ(dec("-2.5").toScaledInteger(0), -3);
    EXPECT_EQ(dec("922337203685477.5807").toScaledInteger(4), max);
    EXPECT_FALSE(dec("922337203685477.5808").toScaledInteger(4));

    EXPECT_EQ(dec("0.1").toDouble(), 0.1);
    EXPECT_EQ(dec("-1234.5678").toDouble(), -1234.5678);
    EXPECT_EQ(dec(k38Nines).toDouble(), 1e38);

    // A double as the decimal its shortest text shows.
    struct Case {
        double d;
        const char* expected; // nullptr: none
    };
    // The shortest text that reads back as the same double is what counts: 0.1 gives exactly 0.1,
    // not the long binary expansion behind it. NaN and infinity have no decimal form.
    const Case cases[] = {
        {0.1, "0.1"},
        {1.005, "1.005"},
        {-0.0, "0"},
        {1e20, "100000000000000000000"},
        {-2.5e-7, "-0.00000025"},
        {1e38, "100000000000000000000000000000000000000"}, // 39 digits
        {std::nan(""), nullptr},
        {std::numeric_limits<double>::infinity(), nullptr},
    };
    for (const Case& c : cases) {
        const auto d = Decimal::fromDouble(c.d);
        // 1e38 is picked out for refusal by the length of its expected text, 39 characters. Other
        // expected texts must therefore stay within 38 characters, sign and point included.
        if (c.expected && QByteArrayView(c.expected).size() > 38) {
            EXPECT_FALSE(d) << c.expected;
            continue;
        }
        ASSERT_EQ(d.has_value(), c.expected != nullptr) << c.d;
        if (c.expected) {
            EXPECT_EQ(d->toText(), c.expected);
        }
    }
}

TEST(Decimal, MagnitudeBytesDigitsAndPrecision) {
    unsigned char bytes[16];
    // 38 digits, enough to need all 16 bytes. The bytes carry neither sign nor scale, so both must
    // be handed back to fromMagnitude() for the value to return unchanged.
    const Decimal wide = dec("-12345678901234567890123456789.012345678");
    wide.magnitude(bytes);
    const auto back = Decimal::fromMagnitude(bytes, true, 9);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->toText(), "-12345678901234567890123456789.012345678");
    EXPECT_FALSE(Decimal::fromMagnitude(bytes, false, 39));
    // 10^38 is one past the largest magnitude; one less is the largest.
    unsigned char limit[16] = {0x00, 0x00, 0x00, 0x00, 0x40, 0x22, 0x8A, 0x09,
                               0x7A, 0xC4, 0x86, 0x5A, 0xA8, 0x4C, 0x3B, 0x4B};
    EXPECT_FALSE(Decimal::fromMagnitude(limit, false, 0));
    // Least significant byte first: taking 1 from 10^38 borrows through the four zero bytes, which
    // become FF, and lowers the fifth from 40 to 3F.
    limit[0] = 0xFF;
    limit[1] = 0xFF;
    limit[2] = 0xFF;
    limit[3] = 0xFF;
    limit[4] = 0x3F; // 10^38 - 1
    const auto largest = Decimal::fromMagnitude(limit, false, 0);
    ASSERT_TRUE(largest);
    EXPECT_EQ(largest->toText(), k38Nines);
    const unsigned char zero[16] = {};
    const auto negativeZero = Decimal::fromMagnitude(zero, true, 2);
    ASSERT_TRUE(negativeZero);
    EXPECT_FALSE(negativeZero->isNegative());
    EXPECT_EQ(negativeZero->toText(), "0.00");

    struct Case {
        const char* value;
        int digits;
        int precision;
    };
    // digits() counts the digits of the unscaled number, and precision() is that count or the
    // scale, whichever is larger: 0.05 is 5 with scale 2, so 1 digit but precision 2. Zero counts
    // as one digit.
    const Case cases[] = {
        {"0", 1, 1},     {"0.05", 1, 2},     {"120.5", 4, 4},
        {"-0.00", 1, 2}, {k38Nines, 38, 38}, {"1234567890.123456789", 19, 19},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dec(c.value).digits(), c.digits) << c.value;
        EXPECT_EQ(dec(c.value).precision(), c.precision) << c.value;
    }
}

TEST(Decimal, AsAValue) {
    // 18 digits, more than a double keeps: passing through one would give 10000000000000000, so
    // the exact text shows that the decimal itself is stored.
    const Value v(dec("9999999999999999.99"));
    EXPECT_EQ(v.kind(), Value::Kind::Decimal);
    EXPECT_TRUE(v.isNumeric());
    EXPECT_EQ(v.typeLetter(), QChar('N'));
    EXPECT_EQ(v.textForm(), "9999999999999999.99");
    EXPECT_EQ(v.toText(), "9999999999999999.99");
    EXPECT_EQ(Value(dec("12.50")).textForm(), "12.5");
    EXPECT_TRUE(Value(dec("0.00")).isEmpty());
    EXPECT_FALSE(Value(dec("0.00")).toBool());
    EXPECT_TRUE(Value(dec("-0.01")).toBool());
    EXPECT_TRUE(Value(dec("1.50")) == Value(dec("1.5")));
    EXPECT_FALSE(Value(dec("1.50")) == Value(dec("1.51")));

    EXPECT_EQ(Value(dec("2.5")).toInt(), 3);
    EXPECT_EQ(Value(dec(k38Nines)).toInt(), std::numeric_limits<qint64>::max());
    EXPECT_EQ(Value(dec("-99999999999999999999")).toInt(), std::numeric_limits<qint64>::min());
    EXPECT_EQ(Value(dec("12.34565")).toCurrency(), Currency{123457});
    // Fitting is about range, not places: 12.34565 loses a digit in rounding and still fits, but
    // 922337203685477.5808 is one ten-thousandth past the top, so toCurrency() clamps it.
    EXPECT_TRUE(Value(dec("12.34565")).fitsCurrency());
    EXPECT_FALSE(Value(dec("922337203685477.5808")).fitsCurrency());
    EXPECT_EQ(Value(dec("922337203685477.5808")).toCurrency(), Currency{std::numeric_limits<qint64>::max()});
    EXPECT_EQ(Value(dec("-922337203685477.5809")).toCurrency(), Currency{std::numeric_limits<qint64>::min()});
    EXPECT_EQ(Value(dec("0.1")).toDouble(), 0.1);

    // Into a decimal from every kind.
    struct Case {
        Value from;
        const char* expected;
    };
    // Text is read more freely here than by fromText(): either decimal point and an exponent are
    // accepted, so 1.5e3 gives 1500. Currency counts ten-thousandths, hence -15 as -0.0015.
    // Doubles too large clamp to 38 nines, while NaN, null, a date and text that is no number give
    // 0.
    const Case cases[] = {
        {Value(qint64(-42)), "-42"},       {Value(0.1), "0.1"},
        {Value(Currency{-15}), "-0.0015"}, {Value(true), "1"},
        {Value(" 1234.56 "), "1234.56"},   {Value("1234,56"), "1234.56"},
        {Value("1.5e3"), "1500"},          {Value("texto"), "0"},
        {Value(1e300), k38Nines},          {Value(-1e300), "-99999999999999999999999999999999999999"},
        {Value(std::nan("")), "0"},        {Value(), "0"},
        {Value(QDate(2024, 1, 1)), "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.from.toDecimal().toText(), c.expected) << c.from.textForm().toStdString();
}

} // namespace
