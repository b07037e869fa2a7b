#include "core/value.h"

#include "tests/support/qt_printers.h"
#include <gtest/gtest.h>

using namespace ajustor;

TEST(Value, TextFormsAndTypeLetters)
{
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

TEST(Value, Conversions)
{
    EXPECT_EQ(Value(" 12.7 ").toInt(), 13);
    EXPECT_EQ(Value(12.5).toInt(), 13);
    EXPECT_DOUBLE_EQ(Value(Currency::fromDouble(2.5)).toDouble(), 2.5);
    EXPECT_EQ(Value("09/02/2024").toDate(), QDate(2024, 2, 9));
    EXPECT_FALSE(Value("31/02/2024").toDate().isValid());
    EXPECT_TRUE(Value(".t.").toBool());
    EXPECT_FALSE(Value("").toBool());
    EXPECT_TRUE(Value("").isEmpty());
    EXPECT_TRUE(Value::emptyDate().isEmpty());
    EXPECT_FALSE(Value(QDate(2024, 1, 1)).isEmpty());
}
