/*
 * Checks how FormatText() builds text from a template: escapes and NUL characters are dealt with
 * in the template first, and then numbered placeholders take the values in rising order, so a
 * backslash inside a value stays as it is.
 */
#include "core/formattext.h"

#include "tests/support/qt_printers.h"
#include <gtest/gtest.h>

using namespace ajustor;

namespace {
const QString CR(QChar(13)), LF(QChar(10)), TAB(QChar(9));
}

// Here \n gives character 13 and \r gives 10, the reverse of C++ literals.
TEST(FormatText, EscapesResolveInOrder)
{
    struct Case {
        QString in, out;
    } cases[] = {
        {"a\\nb", "a" + CR + "b"},
        {"a\\rb", "a" + LF + "b"},
        {"a\\tb", "a" + TAB + "b"},
        {"\\\\n", "\\" + CR},      // "\n" is resolved before "\\"
        {"c:\\\\x", "c:\\x"},
        {"no escapes", "no escapes"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatText(c.in), c.out) << c.in.toStdString();
}

TEST(FormatText, PlaceholdersTakeTheValuesActuallyPassed)
{
    EXPECT_EQ(FormatText("{0}-{1}", Value("x")), "x-{1}");
    // An index may repeat: 2.5, then 1 twice, run together as 2.511. A placeholder with no value,
    // like {1} above, stays as text.
    EXPECT_EQ(FormatText("{1}{0}{0}", Value(1), Value(2.5)), "2.511");
    EXPECT_EQ(FormatText("{0}|{1}|{2}|{3}", Value(true), Value(false), Value(), Value(QDate(2024, 2, 9))),
              ".T.|.F.|.NULL.|09/02/2024");
    // A value holding a later placeholder is replaced in its turn; escapes in values stay.
    EXPECT_EQ(FormatText("{0}", Value("{1}\\n"), Value("y")), "y\\n");
}

TEST(FormatText, NulsGoFromTheTemplateOnly)
{
    const QString withNul = QString("a") + QChar(0) + "b{0}";
    const QString valueWithNul = QString("x") + QChar(0) + "y";
    EXPECT_EQ(FormatText(withNul, Value(valueWithNul)), "ab" + valueWithNul);
}

TEST(FormatText, OddTemplatesAndManyValuesNeverBreak)
{
    ValueList many;
    for (int i = 0; i < 30; ++i)
        many << Value(i);
    // Values past the twentieth are not used: {19} is the last one filled, even with 30 passed.
    EXPECT_EQ(FormatText("{19}{20}{", many), "19{20}{");
    EXPECT_EQ(FormatText("}{0", many), "}{0");
    EXPECT_EQ(FormatText("{00}{-1}{0}", many), "{00}{-1}0");
    const QString big(200000, '{');
    EXPECT_EQ(FormatText(big, many).size(), big.size());
}
