// Exact decimals on a real engine: filled through the cursor adapter with
// every digit, edited, saved (the conflict test compares the loaded value, so
// a rounded original would find no row) and read back as the server holds
// them.
#include "sqlserver_fixture.h"

#include "data/ccursoradapter.h"
#include "data/cdata.h"
#include "tests/support/decimal_literal.h"

using namespace ajustor;
using ajustor::test::dec;
using ajustor::test::SqlServerSuite;

namespace {

// Adds nothing to the base fixture; it only groups these tests under a name of their own. Each
// test creates its table and adapter itself.
class DecimalsOnServer : public SqlServerSuite {};

// One row with a column for each case goes through the full circle: insert by SQL, load, compare,
// edit, save, read by SQL, load again. The texts are compared character by character at each
// stage, so a lost digit shows where it was lost.
TEST_F(DecimalsOnServer, FillEditSaveAndReadBackKeepEveryDigit) {
    // The texts must be written exactly as the server prints the type, with all the decimals of
    // its scale: 0.00, not 0.
    struct Case {
        const char* type;
        const char* stored; // as the fixture inserts it
        const char* edited; // saved and read back
    };
    // The cases reach the largest 38-digit values, both signs, changes to and from zero, and
    // numbers that use the whole scale of their type.
    const Case cases[] = {
        {"decimal(38,0)", "99999999999999999999999999999999999998", "99999999999999999999999999999999999999"},
        {"decimal(38,0)", "-99999999999999999999999999999999999999", "-12345678901234567890123456789012345678"},
        {"decimal(18,2)", "9999999999999999.99", "-9999999999999999.99"},
        {"decimal(18,2)", "0.00", "-0.01"},
        {"decimal(18,2)", "-0.01", "0.00"},
        {"decimal(38,10)", "-1234567890123456789012345678.0123456789", "1234567890123456789012345678.9876543210"},
        {"numeric(20,4)", "1234567890123456.1234", "-0.0001"},
    };
    QStringList columns;
    QStringList values;
    for (size_t i = 0; i < std::size(cases); ++i) {
        columns.append(QStringLiteral("v%1 %2 not null").arg(i).arg(cases[i].type));
        // The values go into the insert without quotes, so the server reads them as exact numeric
        // literals.
        values.append(QString::fromLatin1(cases[i].stored));
    }
    ASSERT_TRUE(exec("create table dbo.valor (id int primary key, " + columns.join(", ") + ")"));
    ASSERT_TRUE(exec("insert into dbo.valor values (1, " + values.join(", ") + ")"));

    ccursoradapter adapter("cadValor");
    QStringList names;
    QStringList updateNames;
    for (size_t i = 0; i < std::size(cases); ++i) {
        names.append(QStringLiteral("v%1").arg(i));
        // arg fills both places of the same marker, so for i = 3 this gives "v3 dbo.valor.v3".
        updateNames.append(QStringLiteral("v%1 dbo.valor.v%1").arg(i));
    }
    adapter.SelectCmd = "select id, " + names.join(", ") + " from dbo.valor";
    adapter.Alias = "curValor";
    adapter.KeyFieldList = "id";
    adapter.UpdatableFieldList = names.join(", ");
    adapter.UpdateNameList = "id dbo.valor.id, " + updateNames.join(", ");
    ASSERT_TRUE(adapter.Init());
    ASSERT_TRUE(adapter.Query()) << adapter.lastError().toStdString();
    Cursor* c = adapter.cursor();
    ASSERT_NE(c, nullptr);
    c->goTop();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].type + std::string(" ") + cases[i].stored);
        const Value v = c->field(names[qsizetype(i)]);
        ASSERT_EQ(v.kind(), Value::Kind::Decimal);
        EXPECT_EQ(v.toDecimal().toText(), cases[i].stored);
        // The edits are only collected here; nothing is saved until all columns have been checked
        // and changed, so a single update carries them all.
        c->setField(names[qsizetype(i)], Value(dec(cases[i].edited)));
    }
    // Every column changed, every one in the conflict test: one row must match.
    ASSERT_TRUE(adapter.AcceptChanges()) << adapter.lastError().toStdString();
    EXPECT_TRUE(box.shown().empty());
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(scalar(QStringLiteral("select cast(v%1 as varchar(50)) from dbo.valor").arg(i)),
                  cases[i].edited)
            << cases[i].type;

    // Loads the row again, so the last comparison is with what the server returned and not with
    // the edits still held in the cursor.
    ASSERT_TRUE(adapter.Query()) << adapter.lastError().toStdString();
    c = adapter.cursor();
    c->goTop();
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(c->field(names[qsizetype(i)]).toDecimal().toText(), cases[i].edited) << cases[i].type;
}

// A value that differs from the stored one only past a double's digits is
// another user's change.
TEST_F(DecimalsOnServer, AChangeBeyondADoublesDigitsIsAConflict) {
    // Near ten quadrillion neighbouring doubles are 2 apart, so 9999999999999999.99 and the .98
    // written below both become 10000000000000000. A conflict test done in doubles would miss the
    // change and overwrite it.
    ASSERT_TRUE(exec("create table dbo.valor (id int primary key, v decimal(18,2) not null)"));
    ASSERT_TRUE(exec("insert into dbo.valor values (1, 9999999999999999.99)"));
    ccursoradapter adapter("cadValor");
    adapter.SelectCmd = "select id, v from dbo.valor";
    adapter.Alias = "curValor";
    adapter.KeyFieldList = "id";
    adapter.UpdatableFieldList = "v";
    adapter.UpdateNameList = "id dbo.valor.id, v dbo.valor.v";
    adapter.DisplayUpdateErrors = false;
    ASSERT_TRUE(adapter.Init());
    ASSERT_TRUE(adapter.Query()) << adapter.lastError().toStdString();
    ASSERT_TRUE(exec("update dbo.valor set v = 9999999999999999.98"));
    Cursor* c = adapter.cursor();
    c->goTop();
    // The new value is far from both stored ones, so if the save went through by mistake the text
    // read below would show it.
    c->setField("v", Value(dec("1.00")));
    EXPECT_FALSE(adapter.AcceptChanges());
    EXPECT_EQ(scalar("select cast(v as varchar(30)) from dbo.valor"), "9999999999999999.98");
    // As the save failed, the edit must remain pending in the cursor.
    EXPECT_EQ(c->rowChange(c->currentRow()), Cursor::RowChange::Updated);
}

} // namespace
