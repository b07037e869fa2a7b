// Version texts, the clean-up rule and the upgrade catalogue.
#include "catalogue_fixture.h"
#include "store/terminalservices.h"
#include "store/upgradecatalogue.h"
#include "store/versionslice.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ajustor;
using ajustor::test::writeCatalogue;

// Each text is read three times, once per part. Leading zeros do not count (8.00.760 has minor 0),
// a fourth part is ignored (10.50.1600.1 has build 1600), and a text without numbers gives zeros
// instead of an error.
TEST(VersionSlice, DottedAndDatabaseForms) {
    struct Case {
        const char* version;
        int major, minor, build;
    } cases[] = {
        {"8.00.760", 8, 0, 760},
        {" 8.1.2 ", 8, 1, 2},
        {"10.2.3", 10, 2, 3},
        {"10.50.1600.1", 10, 50, 1600},
        {"0.0.0", 0, 0, 0},
        {"8.0070760", 8, 7, 760},   // database form: minor of three, build of four
        {"8,0070760", 8, 7, 760},   // the same with a decimal comma
        {"8.1", 8, 1, 0},           // padded with zeros
        {"10.0070760", 10, 7, 760}, // a major of two digits is read whole
        {"", 0, 0, 0},
        {"x.y.z", 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetVersionSlice(c.version, 1), c.major) << c.version;
        EXPECT_EQ(GetVersionSlice(c.version, 2), c.minor) << c.version;
        EXPECT_EQ(GetVersionSlice(c.version, 3), c.build) << c.version;
    }
    // Parts are numbered from 1 to 3; asking for a fourth gives 0.
    EXPECT_EQ(GetVersionSlice("8.1.2", 4), 0);
}

// The first part that differs decides, so 8.2.0 is newer than 8.1.999 although its build is lower.
// Equal versions are not newer.
TEST(VersionSlice, NewerComparesMajorMinorBuildInTurn) {
    struct Case {
        VersionNumber a, b;
        bool newer;
    } cases[] = {
        {{9, 0, 0}, {8, 9, 999}, true},    {{8, 2, 0}, {8, 1, 999}, true},  {{8, 1, 761}, {8, 1, 760}, true},
        {{8, 1, 760}, {8, 1, 760}, false}, {{8, 0, 999}, {8, 1, 0}, false}, {{7, 9, 9}, {8, 0, 0}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isNewer(c.a, c.b), c.newer);
}

// I# counts days back from the business date: 31 March less 7 days is 24 March. D# names a day as
// dd/mm/yyyy, which may be the business date itself but not a later one. Zero, negative,
// fractional or impossible values must give no limit at all, never a default, because the limit
// decides what is purged.
TEST(ClearDataRule, OnlyARealLimitPurges) {
    const QDate business(2024, 3, 31);
    struct Case {
        const char* rule;
        std::optional<QDate> limit;
    } cases[] = {
        {"I#30", QDate(2024, 3, 1)},
        {"i#1", QDate(2024, 3, 30)},
        {"I# 7", QDate(2024, 3, 24)},
        {"D#15/01/2024", QDate(2024, 1, 15)},
        {"d#31/03/2024", QDate(2024, 3, 31)},
        {"I#", std::nullopt},
        {"I#0", std::nullopt},
        {"I#-5", std::nullopt},
        {"I#abc", std::nullopt},
        {"I#1.5", std::nullopt},
        {"D#", std::nullopt},
        {"D#01/04/2024", std::nullopt}, // after the business date
        {"D#31/02/2024", std::nullopt},
        {"D#2024-01-15", std::nullopt},
        {"X#30", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(clearDataLimit(c.rule, business), c.limit) << c.rule;
    // Without a valid business date there is nothing to count back from, so even a good rule gives
    // no limit.
    EXPECT_EQ(clearDataLimit("I#30", QDate()), std::nullopt);
}

// The product name becomes a folder in the path, so blanks, both kinds of slash and two dots in a
// row are refused. That includes x..y, which would not leave the folder.
TEST(UpgradeCatalogueTest, ProductNamesThatCouldNameAnotherFolderAreRefused) {
    EXPECT_EQ(UpgradeCatalogue::productPath("/opt/pos/", "Manager"),
              QString("/opt/pos/Upgrade/Manager/Upgrade.db"));
    for (const char* bad : {"", "  ", "../etc", "a/b", "a\\b", "..", "x..y"})
        EXPECT_EQ(UpgradeCatalogue::productPath("/opt/pos/", bad), std::nullopt) << bad;
    EXPECT_EQ(UpgradeCatalogue::basePath("/opt/pos/"), QString("/opt/pos/Upgrade/Upgrade.db"));
}

// Puts an older and a newer version in one table at a time and leaves the others empty. A search
// that passed over a table or stopped at its first row would fail here.
TEST(UpgradeCatalogueTest, FindsANewerEntryInAnyTable) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Upgrade.db");
    const VersionNumber database{8, 1, 760};
    for (const QString& table : UpgradeCatalogue::tables()) {
        ASSERT_TRUE(writeCatalogue(path, {{table, {{8, 1, 700}, {8, 1, 761}}}}));
        EXPECT_EQ(UpgradeCatalogue::hasNewerEntry(path, database), true) << table.toStdString();
    }
    // The boundary around 8.1.760: an equal version is not newer, and 8.0.999 loses on its minor
    // in spite of the higher build.
    struct Case {
        VersionNumber entry;
        bool newer;
    } cases[] = {
        {{8, 1, 760}, false}, {{8, 1, 759}, false}, {{8, 0, 999}, false}, {{7, 9, 999}, false},
        {{8, 1, 761}, true},  {{8, 2, 0}, true},    {{9, 0, 0}, true},
    };
    for (const Case& c : cases) {
        // The file is replaced on each pass, so no version from the case before can affect the
        // answer.
        ASSERT_TRUE(writeCatalogue(path, {{"procedures", {c.entry}}}));
        EXPECT_EQ(UpgradeCatalogue::hasNewerEntry(path, database), c.newer)
            << c.entry.major << "." << c.entry.minor << "." << c.entry.build;
    }
}

// The answer has three states. No value means the catalogue could not be read, and it must stay
// distinct from false, on which the upgrade check marks the database as current.
TEST(UpgradeCatalogueTest, AMissingOrUnreadableCatalogueIsAnErrorNeverNothingNewer) {
    QTemporaryDir dir;
    const QString missing = dir.filePath("Upgrade/Upgrade.db");
    QString error;
    EXPECT_EQ(UpgradeCatalogue::hasNewerEntry(missing, {8, 1, 0}, &error), std::nullopt);
    EXPECT_TRUE(error.contains(missing));
    EXPECT_FALSE(QFile::exists(missing)); // read-only: nothing created

    const QString garbage = dir.filePath("garbage.db");
    QFile g(garbage);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write("this is not a catalogue, just some bytes that are long enough to look like a header");
    g.close();
    EXPECT_EQ(UpgradeCatalogue::hasNewerEntry(garbage, {8, 1, 0}, &error), std::nullopt);

    // SQLite opens a file of zero bytes as a valid empty database, so the error has to come from
    // the missing tables, not from opening it.
    const QString empty = dir.filePath("empty.db");
    QFile e(empty);
    ASSERT_TRUE(e.open(QIODevice::WriteOnly));
    e.close();
    EXPECT_EQ(UpgradeCatalogue::hasNewerEntry(empty, {8, 1, 0}, &error), std::nullopt);
    EXPECT_EQ(QFileInfo(empty).size(), 0); // still untouched

    // One absent table is enough to make the whole catalogue an error, and the message names that
    // table.
    const QString partial = dir.filePath("partial.db");
    ASSERT_TRUE(writeCatalogue(partial, {}, {"Triggers"}));
    EXPECT_EQ(UpgradeCatalogue::hasNewerEntry(partial, {8, 1, 0}, &error), std::nullopt);
    EXPECT_TRUE(error.contains("Triggers"));
}
