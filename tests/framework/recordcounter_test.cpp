/*
 * Checks the text of a record counter that is built from the values of a numeric column. The
 * current row gives the first number and the largest value among the rows gives the second, so the
 * row count plays no part. A small helper builds the cursor and places it on a row. The setting
 * that names table and column is split by a separate function, tested last.
 */
#include "core/cursor.h"
#include "ui/framework/recordcounter.h"

#include <gtest/gtest.h>

using namespace ajustor;

namespace {
// The argument current counts from 0: the cursor goes to the top and skips that many rows.
Cursor table(const QList<double>& values, int current) {
    Cursor c("curItens", {Column{"nreg", 'N', 10, 0}, Column{"nome", 'C', 10, 0}});
    for (double v : values) {
        c.append();
        c.setField("nreg", Value(v));
    }
    c.goTop();
    for (int i = 0; i < current; ++i)
        c.skip();
    return c;
}
} // namespace

TEST(RecordCounter, CaptionFromCurrentAndLargestValue) {
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    struct Case {
        const char* name;
        QList<double> values;
        int current;
        const char* title;
        const char* divider;
        const char* expected;
    };
    // A current value of 0 or less leaves only the total, without title or divider. When the
    // largest value is 0 the text is empty, even if a title is given.
    const Case cases[] = {
        {"current and total", {5, 120, 3}, 0, "", "", "5 / 120"},
        {"current row holds 0", {0, 120}, 0, "", "", "120"},
        {"empty table", {}, 0, "", "", ""},
        {"largest is 0", {0, 0}, 1, "Registro ", "", ""},
        {"title and divider", {7, 120}, 0, "Registro ", " de ", "Registro 7 de 120"},
        {"grouping in threes", {1234, 1234567}, 0, "", "", "1.234 / 1.234.567"},
        {"negative current", {-3, 9}, 0, "", "", "9"},
    };
    for (const Case& c : cases) {
        const Cursor cursor = table(c.values, c.current);
        EXPECT_EQ(recordCounterText(cursor, "NREG", c.title, c.divider, br), QString::fromUtf8(c.expected))
            << c.name;
    }
    EXPECT_EQ(recordCounterText(table({5}, 0), "missing", "", "", br), "");
}

// The cursor starts on the row with 900 and deletes it. The largest value left is 5, which is also
// the first row.
TEST(RecordCounter, DeletedRowsDoNotCount) {
    Cursor c = table({5, 900, 3}, 1);
    c.deleteCurrent();
    c.goTop();
    EXPECT_EQ(recordCounterText(c, "nreg", "", "", QLocale::c()), "5 / 5");
}

// The table is the part before the first dot and the column the part after the last, so a name in
// between is dropped. Outer blanks are trimmed. Without a dot, or with nothing before it, the
// split is refused.
TEST(RecordCounter, TableAndColumnOfTheSetting) {
    QString t, c;
    ASSERT_TRUE(splitTableColumn(" curItens.nreg ", t, c));
    EXPECT_EQ(t, "curItens");
    EXPECT_EQ(c, "nreg");
    ASSERT_TRUE(splitTableColumn("curItens.alias.nreg", t, c));
    EXPECT_EQ(t, "curItens");
    EXPECT_EQ(c, "nreg");
    EXPECT_FALSE(splitTableColumn("nreg", t, c));
    EXPECT_FALSE(splitTableColumn(".nreg", t, c));
}
