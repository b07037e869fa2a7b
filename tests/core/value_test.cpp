/*
 * Tests the variant value: its text form and type letter, its conversions, and money held as a
 * whole number of ten-thousandths. Money is reached by two roads with different rules. toCurrency
 * goes to the nearest end of the range, with fitsCurrency telling whether the value fitted, while
 * Currency::fromDecimalText gives nothing for text that is malformed or out of range.
 */
#include "core/value.h"

#include "tests/support/qt_printers.h"
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace ajustor;

TEST(Value, TextFormsAndTypeLetters)
{
    // Currency is written here in ten-thousandths: 123450 is 12.345 and -10000 is -1, with
    // trailing zeros dropped. An empty date has empty text but keeps its letter D, unlike the null
    // value.
    struct Case {
        Value v;
        const char* text;
        char letter;
    } cases[] = {
        {Value(), ".NULL.", 'X'},
        {Value(true), ".T.", 'L'},
        {Value(qint64(-42)), "-42", 'I'},
        {Value(12.5), "12.5", 'N'},
        {Value(1e20), "100000000000000000000", 'N'},
        {Value(0.1), "0.1", 'N'},
        {Value(Currency{123450}), "12.345", 'Y'},
        {Value(Currency{-10000}), "-1", 'Y'},
        {Value("texto"), "texto", 'C'},
        {Value(QDate(2026, 12, 20)), "20/12/2026", 'D'},
        {Value::emptyDate(), "", 'D'},
        {Value(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))), "02/01/2026 03:04:05", 'T'},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.v.textForm(), c.text);
        EXPECT_EQ(c.v.typeLetter(), QChar(c.letter)) << c.text;
    }
}

// Money holds -922,337,203,685,477.5808 to 922,337,203,685,477.5807; what
// lies beyond becomes the nearest end, never a value of the other sign.
TEST(Value, CurrencyAtAndBeyondTheRangeOfMoney)
{
    const Currency max{std::numeric_limits<qint64>::max()};
    const Currency min{std::numeric_limits<qint64>::min()};
    struct Case {
        Value value;
        Currency expected;
        bool fits;
    };
    // The whole number 922337203685477 times 10000 is 9223372036854770000, still under the qint64
    // maximum of 9223372036854775807. One unit more would need 9223372036854780000, so it becomes
    // the maximum. NaN has no nearest end and becomes zero, also marked as not fitting.
    const Case cases[] = {
        {Value(qint64(922337203685477)), Currency{9223372036854770000}, true},
        {Value(qint64(-922337203685477)), Currency{-9223372036854770000}, true},
        {Value(qint64(922337203685478)), max, false},
        {Value(qint64(-922337203685478)), min, false},
        {Value(std::numeric_limits<qint64>::max()), max, false},
        {Value(std::numeric_limits<qint64>::min()), min, false},
        {Value(-1e14), Currency{-1000000000000000000}, true},
        {Value(1e300), max, false},
        {Value(-1e300), min, false},
        {Value(std::numeric_limits<double>::infinity()), max, false},
        {Value(std::nan("")), Currency{}, false},
        {Value("1e300"), max, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.value.toCurrency(), c.expected) << c.value.textForm().toStdString();
        EXPECT_EQ(c.value.fitsCurrency(), c.fits) << c.value.textForm().toStdString();
    }
    // The lowest value has no positive counterpart in a qint64, so text made by negating the
    // number first would overflow here.
    EXPECT_EQ(Value(min).textForm(), "-922337203685477.5808");
    EXPECT_EQ(Value(max).textForm(), "922337203685477.5807");
}

TEST(Value, CurrencyFromDecimalTextIsExact)
{
    // Digits after the fourth decimal are cut and not rounded: 12.34567 gives 123456. The sign
    // must survive a whole part of zero, as in -0.0001, which gives -1. At least one digit is
    // required, and exponents are refused.
    const std::pair<const char*, std::optional<qint64>> cases[] = {
        {"-922337203685477.5808", std::numeric_limits<qint64>::min()},
        {"922337203685477.5807", std::numeric_limits<qint64>::max()},
        {"922337203685477.5808", std::nullopt},
        {"-922337203685477.5809", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {" 12.3456 ", 123456},
        {"12.34567", 123456},
        {"+1.5", 15000},
        {"-.5", -5000},
        {"7", 70000},
        {"-0.0001", -1},
        {"", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1e3", std::nullopt},
    };
    for (const auto& [text, scaled] : cases) {
        const std::optional<Currency> got = Currency::fromDecimalText(text);
        // The amount is unwrapped to its scaled number so that a refusal and a value can be
        // compared in one expectation.
        EXPECT_EQ(got ? std::optional<qint64>(got->scaled) : std::nullopt, scaled) << text;
    }
}

TEST(Value, Conversions)
{
    EXPECT_EQ(Value(" 12.7 ").toInt(), 13);
    // A half is rounded up to 13; rounding to the even neighbour would give 12.
    EXPECT_EQ(Value(12.5).toInt(), 13);
    EXPECT_DOUBLE_EQ(Value(Currency::fromDouble(2.5)).toDouble(), 2.5);
    EXPECT_EQ(Value("09/02/2024").toDate(), QDate(2024, 2, 9));
    // An impossible day gives an invalid date and does not roll over into March.
    EXPECT_FALSE(Value("31/02/2024").toDate().isValid());
    EXPECT_TRUE(Value(".t.").toBool());
    EXPECT_FALSE(Value("").toBool());
    EXPECT_TRUE(Value("").isEmpty());
    EXPECT_TRUE(Value::emptyDate().isEmpty());
    EXPECT_FALSE(Value(QDate(2024, 1, 1)).isEmpty());
}
