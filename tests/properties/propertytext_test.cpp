/*
 * Checks the conversions behind the property stores with tables of cases, using neither files nor
 * a server. A store code of any kind is settled to a number, a value becomes text plus a type
 * letter, and text becomes a value again. The way back takes its kind from the value the caller
 * passes in, not from the type letter.
 */
#include "properties/propertytext.h"
#include "valueprint.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace ajustor;

// The number must be whole and known, whatever numeric kind carries it: 11.0 and a currency 3
// pass, while 1.5, the text "1" and true give 2. The value 4294967297 is 2 to the 32nd plus 1, so
// cutting it to 32 bits would wrongly yield code 1.
TEST(PropertyText, SettlesTheCode) {
    const std::pair<Value, int> cases[] = {
        {Value(1), 1},   {Value(2), 2},     {Value(3), 3},
        {Value(11), 11}, {Value(12), 12},   {Value(21), 21},
        {Value(22), 22}, {Value(31), 31},   {Value(32), 32},
        {Value(5), 2},   {Value(0), 2},     {Value(-1), 2},
        {Value(1.5), 2}, {Value(11.0), 11}, {Value("1"), 2},
        {Value(), 2},    {Value(true), 2},  {Value(Currency::fromDouble(3)), 3},
    };
    for (const auto& [code, expected] : cases)
        EXPECT_EQ(settlePropertyType(code), expected) << code.textForm().toStdString();
    // Numbers beyond any int mean 2 as well.
    for (const Value& code : {Value(1e300), Value(-1e300), Value(4294967297.0), Value(qint64(4294967297)),
                              Value(std::numeric_limits<double>::infinity()), Value(std::nan(""))})
        EXPECT_EQ(settlePropertyType(code), 2) << code.textForm().toStdString();
}

TEST(PropertyText, StoredTextAndTypeLetter) {
    struct Case {
        Value value;
        const char* text;
        char letter;
    };
    // Halves round away from zero, so -12.5 gives -13 and 2.5 gives 3, and -0.4 gives 0 without a
    // minus sign. An empty date still has its letter D, and text keeps its blanks and bars.
    const Case cases[] = {
        {Value(12.7), "13", 'N'},
        {Value(-12.5), "-13", 'N'},
        {Value(-0.4), "0", 'N'},
        {Value(1234567.0), "1234567", 'N'},
        {Value(42), "42", 'N'},
        {Value(Currency::fromDouble(2.5)), "3", 'Y'},
        {Value(true), "Yes", 'L'},
        {Value(false), "No", 'L'},
        {Value(QDate(2024, 3, 5)), "05/03/2024", 'D'},
        {Value(QDateTime(QDate(2024, 12, 31), QTime(23, 5, 9))), "31/12/2024 23:05:09", 'T'},
        {Value(QDate()), "", 'D'},
        {Value("  d'Ávila|C  "), "  d'Ávila|C  ", 'C'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(propertyStoredText(c.value), QString::fromUtf8(c.text)) << c.value.textForm().toStdString();
        EXPECT_EQ(propertyTypeLetter(c.value), QChar(c.letter)) << c.value.textForm().toStdString();
    }
}

TEST(PropertyText, TextBecomesTheKindOfTheIncomingValue) {
    // The incoming value lends its kind; its content does not reach the result, as the 2020 date
    // that becomes an empty date shows.
    struct Case {
        const char* text;
        Value incoming;
        Value expected;
    };
    // Number reading skips leading blanks and stops at the first character that does not fit, so "
    // 12,5" gives 12. Yes is matched with its exact case after trimming. Currency counts in
    // ten-thousandths in 64 bits: 900000000000000 becomes 9000000000000000000, which still fits,
    // while 1e300 does not and gives zero.
    const Case cases[] = {
        {"13", Value(0.0), Value(13.0)},
        {"", Value(0.0), Value(0.0)},
        {"abc", Value(0), Value(qint64(0))},
        {" 12,5", Value(0), Value(qint64(12))},
        {"640", Value(0), Value(qint64(640))},
        {"-7.5", Value(0.0), Value(-7.5)},
        {"3", Value(Currency()), Value(Currency::fromDouble(3))},
        {"Yes", Value(false), Value(true)},
        {" Yes ", Value(false), Value(true)},
        {"yes", Value(true), Value(false)},
        {"", Value(true), Value(false)},
        {"05/03/2024", Value(QDate()), Value(QDate(2024, 3, 5))},
        {"", Value(QDate(2020, 1, 1)), Value(QDate())},
        {"31/02/2024", Value(QDate()), Value(QDate())},
        {"31/12/2024 23:05:09", Value(QDateTime()), Value(QDateTime(QDate(2024, 12, 31), QTime(23, 5, 9)))},
        {"05/03/2024", Value(QDateTime()), Value(QDateTime(QDate(2024, 3, 5), QTime(0, 0)))},
        {" keep blanks ", Value(""), Value(" keep blanks ")},
        {"120,340", Value(), Value("120,340")},
        // A number that the kind cannot hold reads as text that is no number.
        {"1e300", Value(Currency()), Value(Currency())},
        {"-1e300", Value(Currency()), Value(Currency())},
        {"900000000000000", Value(Currency()), Value(Currency{9000000000000000000})},
        {"1e300", Value(0), Value(qint64(0))},
        {"-1e19", Value(0), Value(qint64(0))},
        {"1e300", Value(0.0), Value(1e300)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(propertyFromStoredText(QString::fromUtf8(c.text), c.incoming), c.expected)
            << c.text << " into " << c.incoming.textForm().toStdString();
}
