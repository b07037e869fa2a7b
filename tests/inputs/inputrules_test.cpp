/*
 * Checks the rules behind the composite inputs as plain functions, without a form or an event
 * loop. Most tests run a table of inputs and expected results through one rule and print the input
 * when a row fails. The rules for text return an empty optional for what they refuse, which is
 * kept apart from a valid but empty result. Time is passed in, as a function for the running clock
 * and as a date for the range steps, so no result depends on the day of the run.
 */
#include "ui/inputs/inputrules.h"

#include <gtest/gtest.h>

using namespace ajustor;

TEST(IpAddressRules, OnlyFourNumbersUpTo255AreAnAddress) {
    struct Case {
        const char* text;
        std::optional<IpOctets> octets;
    } cases[] = {
        {"192.168.0.10", IpOctets{192, 168, 0, 10}},
        {"  10.0.0.1 ", IpOctets{10, 0, 0, 1}},
        {"001.002.003.004", IpOctets{1, 2, 3, 4}},
        {"255.255.255.255", IpOctets{255, 255, 255, 255}},
        {"10.1", std::nullopt}, // not four numbers: nothing is invented
        {"1.2.3", std::nullopt},
        {"1.2.3.4.5", std::nullopt},
        {"256.1.1.1", std::nullopt}, // above 255
        {"1.2.3.999", std::nullopt},
        {"1.2.3.1000", std::nullopt},
        {"1..2.3", std::nullopt},
        {"a.b.c.d", std::nullopt},
        {"-1.2.3.4", std::nullopt},
        {"192168010", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseIpAddress(c.text), c.octets) << c.text;
    EXPECT_EQ(joinIpAddress({10, 0, 0, 1}), "10.0.0.1");
    // A single empty box counts as 0, while an empty text for the whole address is refused in the
    // table above.
    EXPECT_EQ(octetValue(""), 0);
    EXPECT_EQ(octetValue("007"), 7);
    EXPECT_EQ(octetValue("256"), std::nullopt);
}

// The limit is the first value that is too high. Exactly one step outside wraps: 24 of 24 gives 0
// and -1 gives 23. Anything further is set to the nearest end with a message, so 25 gives 23 and
// -2 gives 0.
TEST(TimeSpinnerRules, WrapAtTheLimitsAndSetBackBeyondThem) {
    struct Case {
        int value, limit, expected;
        const char* message;
    } cases[] = {
        {24, 24, 0, ""},
        {-1, 24, 23, ""},
        {23, 24, 23, ""},
        {0, 24, 0, ""},
        {25, 24, 23, "O valor máximo é 23"},
        {-2, 24, 0, "O valor mínimo é 0"},
        {60, 60, 0, ""},
        {-1, 60, 59, ""},
        {61, 60, 59, "O valor máximo é 59"},
        {-30, 60, 0, "O valor mínimo é 0"},
    };
    for (const Case& c : cases) {
        const SpinnerOutcome o = applySpinnerLimit(c.value, c.limit);
        EXPECT_EQ(o.value, c.expected) << c.value << " of " << c.limit;
        EXPECT_EQ(o.message, QString::fromUtf8(c.message)) << c.value << " of " << c.limit;
    }
}

TEST(RunningClockRule, RunsByTheMonotonicTimeAndCrossesMidnight) {
    // The count starts at 1000 and not at 0, so the clock has to measure from its start and not
    // from the raw reading.
    qint64 ms = 1000;
    RunningClock clock([&] { return ms; });
    // Before start() there is no time to run from, and the result is an invalid QDateTime.
    EXPECT_FALSE(clock.now().isValid());
    clock.start(QDateTime(QDate(2024, 2, 28), QTime(23, 59, 50)));
    EXPECT_EQ(clock.now(), QDateTime(QDate(2024, 2, 28), QTime(23, 59, 50)));
    ms += 30000; // the interface was blocked for thirty seconds
    EXPECT_EQ(clock.now(), QDateTime(QDate(2024, 2, 29), QTime(0, 0, 20)));
}

TEST(DateRangeRules, DatesParseStayOrderedAndStep) {
    // An empty text or a mask without digits yields a null QDate inside the optional, meaning no
    // date was given. An empty optional means the text is no date, such as 29 February of 2023 or
    // a year of two digits.
    struct Parse {
        const char* text;
        std::optional<QDate> date;
    } parses[] = {
        {"", QDate()},
        {"  /  /    ", QDate()},
        {"29/02/2024", QDate(2024, 2, 29)},
        {"1/2/2024", QDate(2024, 2, 1)},
        {"29/02/2023", std::nullopt},
        {"31/04/2024", std::nullopt},
        {"2024-02-01", std::nullopt},
        {"01/02/24", std::nullopt},
    };
    for (const Parse& p : parses)
        EXPECT_EQ(parseDayMonthYear(p.text), p.date) << p.text;

    // The date changed last wins and the other one follows it. With 10 May as start and 1 May as
    // end, both become 10 May if the start was changed and 1 May if the end was. A null date on
    // either side leaves both as they are.
    struct Order {
        QDate start, end;
        bool startChanged;
        QDate wantStart, wantEnd;
    } orders[] = {
        {QDate(2024, 5, 10), QDate(2024, 5, 1), true, QDate(2024, 5, 10), QDate(2024, 5, 10)},
        {QDate(2024, 5, 10), QDate(2024, 5, 1), false, QDate(2024, 5, 1), QDate(2024, 5, 1)},
        {QDate(2024, 5, 1), QDate(2024, 5, 10), true, QDate(2024, 5, 1), QDate(2024, 5, 10)},
        {QDate(2024, 5, 10), QDate(), true, QDate(2024, 5, 10), QDate()},
        {QDate(), QDate(2024, 5, 1), false, QDate(), QDate(2024, 5, 1)},
    };
    // Each row is copied, since keepRangeOrdered writes its result into the two dates it is given.
    for (Order o : orders) {
        keepRangeOrdered(o.start, o.end, o.startChanged);
        EXPECT_EQ(o.start, o.wantStart);
        EXPECT_EQ(o.end, o.wantEnd);
    }

    const QDate today(2024, 6, 15);
    EXPECT_EQ(stepRangeDate(QDate(2024, 2, 28), 1, QDate(), today), QDate(2024, 2, 29));
    EXPECT_EQ(stepRangeDate(QDate(2024, 3, 1), -1, QDate(), today), QDate(2024, 2, 29));
    // An empty date is not stepped but filled: with the third argument if that is a date,
    // otherwise with today. 5 January therefore stays 5 January despite the step of 1.
    EXPECT_EQ(stepRangeDate(QDate(), 1, QDate(2024, 1, 5), today), QDate(2024, 1, 5));
    EXPECT_EQ(stepRangeDate(QDate(), -1, QDate(), today), today);
}

// The result starts and ends with a slash, and blanks are cut at the ends but kept inside. Empty
// text stays empty instead of becoming the root folder.
TEST(DirectoryRules, TypedTextBecomesAnAbsoluteFolder) {
    struct Case {
        const char* text;
        const char* directory;
    } cases[] = {
        {"", ""},
        {"   ", ""},
        {"dados", "/dados/"},
        {"/home/loja/Dados", "/home/loja/Dados/"},
        {"/home/loja/Dados/", "/home/loja/Dados/"},
        {"  /a b/c  ", "/a b/c/"},
        {"/", "/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(normalizeDirectory(c.text), QString::fromUtf8(c.directory)) << c.text;
}

TEST(DirectoryRules, DriveFormWhereTheSystemHasDrives) {
    // Each pair of backslashes in the source is one in the text. Exactly two at the start make a
    // network path; three or one do not.
    EXPECT_TRUE(isNetworkPath("\\\\servidor\\dados"));
    EXPECT_FALSE(isNetworkPath("\\\\\\servidor"));
    EXPECT_FALSE(isNetworkPath("\\dados"));
    // The drive is a letter with its colon, returned in upper case. A digit, or a letter without
    // the colon, is no drive.
    EXPECT_EQ(typedDrive("d:\\dados"), QString("D:"));
    EXPECT_EQ(typedDrive("Z:"), QString("Z:"));
    EXPECT_EQ(typedDrive("1:\\x"), std::nullopt);
    EXPECT_EQ(typedDrive("d"), std::nullopt);

    struct Normal {
        const char* text;
        const char* path;
    } normals[] = {
        {"", ""}, {"dados", "\\dados\\"}, {"\\dados", "\\dados\\"}, {"\\\\srv\\x", "\\\\srv\\x\\"}};
    for (const Normal& n : normals)
        EXPECT_EQ(normalizeDrivePath(n.text), QString(n.path)) << n.text;

    const QStringList drives{"C:", "D:"};
    // A drive found in the list is split off, in any letter case. One that is not in the list,
    // like "Q:", is replaced by the first entry while its folder is kept. A path without a drive,
    // network paths included, keeps its whole text.
    struct Split {
        const char* full;
        const char* drive;
        const char* text;
    } splits[] = {
        {"d:\\Exportar\\", "D:", "\\Exportar\\"},
        {"A:\\x\\", "C:", "\\x\\"},
        {"Q:\\x\\", "C:", "\\x\\"},
        {"\\\\srv\\share\\", "C:", "\\\\srv\\share\\"},
        {"\\sem\\drive\\", "C:", "\\sem\\drive\\"},
    };
    for (const Split& s : splits) {
        const DriveSplit d = splitDriveDirectory(s.full, drives);
        EXPECT_EQ(d.drive, QString(s.drive)) << s.full;
        EXPECT_EQ(d.text, QString(s.text)) << s.full;
    }
}
