// Row statements: what an INSERT, UPDATE and DELETE of one cursor row say,
// which columns take part in the conflict test, and how values are typed.
#include "data/ccursoradapter.h"
#include "data/rowstatements.h"

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

using namespace ajustor;

namespace {

// A field of dbo.t; the column number ties it to the cursor, and the type data decides how its
// parameter is declared and compared.
UpdateField field(int column, const char* name, int sqlType, int size, int digits, const char* typeName) {
    UpdateField f;
    f.cursorColumn = column;
    f.table = "dbo.t";
    f.column = name;
    f.sqlType = sqlType;
    f.size = size;
    f.digits = digits;
    f.typeName = typeName;
    return f;
}

// One saved row of dbo.t with a key of two columns, an identity outside the key, and types that
// differ in how exactly they can be compared.
struct Fixture {
    Cursor cursor{"c",
                  {{"id", 'I', 4, 0},
                   {"quando", 'T', 8, 0},
                   {"nome", 'C', 40, 0},
                   {"taxa", 'N', 20, 6},
                   {"obs", 'M', 0, 0},
                   {"valor", 'Y', 8, 4},
                   {"seq", 'I', 4, 0}}};
    QList<UpdateField> fields;
    Fixture() {
        fields = {field(0, "id", SQL_INTEGER, 10, 0, "int"),
                  field(1, "quando", SQL_TYPE_TIMESTAMP, 23, 3, "datetime"),
                  field(2, "nome", SQL_WVARCHAR, 40, 0, "nvarchar"),
                  field(3, "taxa", SQL_FLOAT, 15, 0, "float"),
                  field(4, "obs", SQL_WLONGVARCHAR, 0, 0, "nvarchar"),
                  field(5, "valor", SQL_DECIMAL, 18, 2, "decimal"),
                  field(6, "seq", SQL_INTEGER, 10, 0, "int")};
        fields[0].key = true;
        fields[1].key = true;
        fields[6].identity = true;
        const int r = cursor.append();
        cursor.setValueAt(r, 0, Value(7));
        // A datetime holds steps of 1/300 second, so .003 is a rounded figure. Compared with a
        // finer type it can fail to match, hence the cast expected in the WHERE.
        cursor.setValueAt(r, 1, Value(wallClock(QDate(2024, 5, 6), QTime(10, 0, 0, 3))));
        cursor.setValueAt(r, 2, Value("velho"));
        cursor.setValueAt(r, 3, Value(0.1));
        cursor.setValueAt(r, 4, Value("texto"));
        cursor.setNullAt(r, 5);
        cursor.setValueAt(r, 6, Value(1));
        // Makes these values the originals. Later changes are measured against them, and the
        // conflict test sends them.
        cursor.acceptChanges();
    }
};

TEST(RowStatements, UpdateComparesWhatTheServerKeepsExactly) {
    Fixture f;
    // Changes every column outside the key, the identity included, so its absence from the SET
    // list is the statement's own choice.
    for (int c : {2, 3, 4, 5, 6})
        f.cursor.setValueAt(0, c, c == 5 ? Value(Currency{12345}) : c == 3 ? Value(0.2) : Value("novo"));
    QString refusal;
    const auto s = rowStatement(f.cursor, 0, "dbo.t", f.fields, refusal);
    ASSERT_TRUE(s);
    // The identity is never set; float and long text stay out of the
    // conflict test; the datetime key is compared as datetime; a null
    // original as IS NULL.
    EXPECT_EQ(s->text,
              "UPDATE [dbo].[t] SET [nome] = ?, [taxa] = ?, [obs] = ?, [valor] = ? WHERE [id] = ? AND "
              "[quando] = CAST(? AS datetime) AND [nome] = ? AND [valor] IS NULL;\nSELECT @@ROWCOUNT;")
        << s->text.toStdString();
    // Four for SET, then id, quando and the old nome for WHERE; IS NULL takes no parameter.
    ASSERT_EQ(s->parameters.size(), 7);
    EXPECT_EQ(s->parameters[0].type, adotype::VarWChar);
    EXPECT_EQ(s->parameters[3].type, adotype::Decimal);
    // Precision and scale come from the server's decimal(18,2), not from the cursor's currency
    // column with its four decimals.
    EXPECT_EQ(s->parameters[3].precision, 18);
    EXPECT_EQ(s->parameters[3].numericScale, 2);
    EXPECT_EQ(s->parameters[6].value, Value("velho"));
}

TEST(RowStatements, InsertListsTheColumnsGivenAValueAndDeleteNeedsAKey) {
    Fixture f;
    const int r = f.cursor.append();
    f.cursor.setValueAt(r, 2, Value("novo"));
    f.cursor.setValueAt(r, 6, Value(99)); // identity: left to the server
    QString refusal;
    auto s = rowStatement(f.cursor, r, "dbo.t", f.fields, refusal);
    ASSERT_TRUE(s);
    // The flag goes with the second value of the SELECT, SCOPE_IDENTITY(), which only an insert
    // asks for.
    EXPECT_TRUE(s->insert);
    EXPECT_EQ(s->text, "INSERT INTO [dbo].[t] ([nome]) VALUES (?);\nSELECT @@ROWCOUNT, SCOPE_IDENTITY();");

    // deleteCurrent works on the current row, and the append above moved away from row 0. The
    // DELETE then tests the key alone, not the other columns.
    f.cursor.goTo(0);
    f.cursor.deleteCurrent();
    s = rowStatement(f.cursor, 0, "dbo.t", f.fields, refusal);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->text,
              "DELETE FROM [dbo].[t] WHERE [id] = ? AND [quando] = CAST(? AS datetime);\nSELECT @@ROWCOUNT;");

    // Without a key no WHERE could pick out the row, so no statement is made and the refusal says
    // why.
    for (UpdateField& k : f.fields)
        k.key = false;
    EXPECT_FALSE(rowStatement(f.cursor, 0, "dbo.t", f.fields, refusal));
    EXPECT_FALSE(refusal.isEmpty());
    // A table the row has no field of: nothing to send, nothing refused.
    EXPECT_FALSE(rowStatement(f.cursor, 0, "outra", f.fields, refusal));
    // The text left by the call before must be cleared, since an empty refusal is what tells
    // "nothing to send" from "refused".
    EXPECT_TRUE(refusal.isEmpty());
}

TEST(RowStatements, QuotedNames) {
    // Each part is quoted on its own. Parts already in brackets or double quotes stay as they are,
    // and a "]" inside a bare name is doubled.
    EXPECT_EQ(quotedName("dbo.produto"), "[dbo].[produto]");
    EXPECT_EQ(quotedName("[minha tabela]"), "[minha tabela]");
    EXPECT_EQ(quotedName("a]b"), "[a]]b]");
    EXPECT_EQ(quotedName("db.dbo.\"T\""), "[db].[dbo].\"T\"");
}

TEST(RowStatements, BatchSizeFromTheRowSize) {
    const QList<Column> columns = {
        {"ID", 'I', 4, 0}, {"NOME", 'C', 40, 0}, {"OBS", 'M', 0, 0}, {"V", 'N', 10, 2}};
    // 60000 is divided by the estimated bytes of a row and rounded down: 26 for ID alone gives
    // 2307 rows, and 26 + 49 + 18 = 93 gives 645. A memo has no bounded size, so its rows go one
    // at a time, as they do when no column is listed.
    EXPECT_EQ(calculateBatchSize(columns, {"ID"}), 60000 / 26);
    EXPECT_EQ(calculateBatchSize(columns, {"ID", "NOME", "V"}), 60000 / (26 + 49 + 18));
    EXPECT_EQ(calculateBatchSize(columns, {"ID", "OBS"}), 1);
    EXPECT_EQ(calculateBatchSize(columns, {}), 1);
}

} // namespace
