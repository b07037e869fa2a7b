// Text dates with two-digit years: the window of a hundred years moves with
// the current year, which the tests fix instead of reading the clock.
#include "core/datesettings.h"
#include "core/value.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

using namespace ajustor;

namespace {

class FixedYear : public ::testing::Test {
protected:
    void TearDown() override {
        setFixedCurrentYear(0);
        setTwoDigitYearsAhead(kTwoDigitYearsAhead);
    }
};

TEST(TwoDigitYears, TheWindowEndsYearsAheadOfTheCurrentYear) {
    struct Case {
        int yy, current, ahead, want;
    } cases[] = {
        {25, 2026, 20, 2025}, // a fixed "below 20" rule read this as 1925
        {46, 2026, 20, 2046}, // the window's last year
        {47, 2026, 20, 1947}, // one past it: a hundred years back
        {0, 2026, 20, 2000},  {99, 2026, 20, 1999}, {19, 2000, 19, 2019},
        {20, 2000, 19, 1920}, {60, 2050, 20, 2060}, {71, 2050, 20, 1971},
        {26, 2026, 0, 2026},  {27, 2026, 0, 1927},  {5, 2099, 20, 2105},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fullYear(c.yy, c.current, c.ahead), c.want) << c.yy << " in " << c.current;
}

TEST_F(FixedYear, TextDatesReadTwoDigitYearsThroughTheWindow) {
    setFixedCurrentYear(2026);
    struct Case {
        const char* text;
        QDate date;
    } cases[] = {
        {"01/02/25", QDate(2025, 2, 1)},
        {" 31/12/46 ", QDate(2046, 12, 31)},
        {"01/01/47", QDate(1947, 1, 1)},
        {"09/02/2024", QDate(2024, 2, 9)},
        {"29/02/27", QDate()}, // 2027 is no leap year
        {"29/02/28", QDate(2028, 2, 29)},
        {"1/2/25", QDate()},
        {"01/02/5", QDate()},
        {"01-02-25", QDate()},
        {"01/02/２５", QDate()}, // digits of other scripts are no year
    };
    for (const Case& c : cases)
        EXPECT_EQ(Value(QString::fromUtf8(c.text)).toDate(), c.date) << c.text;
    EXPECT_EQ(Value("01/02/25 10:30:00").toDateTime(), wallClock(QDate(2025, 2, 1), QTime(10, 30)));
    EXPECT_EQ(Value("01/02/2025 10:30:00").toDateTime(), wallClock(QDate(2025, 2, 1), QTime(10, 30)));
    EXPECT_FALSE(Value("01/02/25 10:30").toDateTime().isValid());

    // The window moves with the year, and the setting moves its end.
    setFixedCurrentYear(2080);
    EXPECT_EQ(Value("01/02/25").toDate(), QDate(2025, 2, 1));
    EXPECT_EQ(Value("01/02/99").toDate(), QDate(2099, 2, 1));
    EXPECT_EQ(Value("01/02/01").toDate(), QDate(2001, 2, 1));
    setTwoDigitYearsAhead(0);
    EXPECT_EQ(Value("01/02/81").toDate(), QDate(1981, 2, 1));
}

} // namespace
