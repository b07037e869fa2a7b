/*
 * Exercises an in-memory table with typed columns, then the session that creates such tables by
 * name. Rows are appended and filled through the current row or by row and column number, then
 * read back to check values, null marks and neighbouring rows. Row numbers start at 0 and still
 * count deleted rows, while scan(), goTop() and skip() see just the visible rows in the chosen
 * order. Change tracking starts with acceptChanges(), which fixes the values that later edits are
 * compared with and reverted to.
 */
#include "core/cursor.h"

#include "tests/support/qt_printers.h"
#include <functional>
#include <gtest/gtest.h>

using namespace ajustor;

namespace {

// One column per type letter. "nome" must stay second, since the ordering test reads its sort key
// as column 1.
QList<Column> sampleColumns()
{
    return {{"id", 'I'}, {"nome", 'C', 5}, {"obs", 'M'}, {"valor", 'N', 10, 2}, {"ativo", 'L'},
            {"dia", 'D'}, {"quando", 'T'}, {"preco", 'Y'}, {"dados", 'Q'}};
}

// field() reads the current row, so the list depends on scan() making each visible row current
// before it calls back. Returning true keeps the walk going to the end.
QStringList names(Cursor& c)
{
    QStringList out;
    c.scan([&](int) {
        out << c.field("nome").toText();
        return true;
    });
    return out;
}

} // namespace

TEST(Cursor, StoresEveryTypeAndNulls)
{
    Cursor c("curTeste", sampleColumns());
    c.append();
    const QString longText(100000, QChar(0x00E7)); // "ç" x 100000: unlimited text
    const QDateTime when(QDate(2026, 12, 20), QTime(10, 11, 12, 13));
    c.setField("ID", 7);
    c.setField("nome", "abcdefgh"); // cut to the width
    c.setField("obs", longText);
    c.setField("valor", 3.25);
    c.setField("ativo", true);
    c.setField("dia", QDate(1900, 1, 1));
    c.setField("quando", when);
    c.setField("preco", Currency{15000});
    // The explicit length is needed: the data starts with a zero byte, and without the 3 the array
    // would end there, empty.
    c.setField("dados", QByteArray("\x00\x01\x02", 3));
    EXPECT_EQ(c.field("id"), Value(qint64(7)));
    EXPECT_EQ(c.field("nome").toText(), "abcde");
    EXPECT_EQ(c.field("obs").toText(), longText);
    EXPECT_EQ(c.field("valor").toDouble(), 3.25);
    EXPECT_TRUE(c.field("ativo").toBool());
    EXPECT_EQ(c.field("dia").toDate(), QDate(1900, 1, 1));
    EXPECT_EQ(c.field("quando").toDateTime(), when);
    EXPECT_EQ(c.field("preco").toCurrency().scaled, 15000);
    EXPECT_EQ(c.field("dados").toBytes(), QByteArray("\x00\x01\x02", 3));
    EXPECT_TRUE(c.field("nao_existe").isNull());

    c.append(); // a blank row holds empty values, not nulls
    EXPECT_EQ(c.field("nome").toText(), "");
    EXPECT_TRUE(c.field("dia").isEmpty());
    // Null and empty text are separate states. Writing null sets the mark, and the next real value
    // has to clear it as well as store the text.
    c.setField("obs", Value());
    EXPECT_TRUE(c.field("obs").isNull());
    c.setField("obs", "de volta");
    EXPECT_EQ(c.field("obs").toText(), "de volta");
}

TEST(Cursor, LoaderFastPathsStoreWhatSetValueAtStores) {
    // Row 0 through the fast path, row 1 through a Value: the same cell.
    const QDate gap(2018, 11, 4); // midnight skipped by some local clocks
    // Both ways must end in one stored form: "fast" writes cell (0, 0) from raw parts and "value"
    // goes into (1, 0). For example, 5 in a logical column must equal true, and a date-time put in
    // a date column must equal the plain date.
    struct Case {
        const char* name;
        QChar type;
        std::function<void(Cursor&)> fast;
        Value value;
    };
    const Case cases[] = {
        {"whole number", 'I', [](Cursor& c) { c.setIntegerAt(0, 0, qint64(1) << 60); },
         Value(qint64(1) << 60)},
        {"logical", 'L', [](Cursor& c) { c.setIntegerAt(0, 0, 5); }, Value(true)},
        {"number column", 'N', [](Cursor& c) { c.setIntegerAt(0, 0, -3); }, Value(qint64(-3))},
        {"date-time", 'T', [&](Cursor& c) { c.setDateTimeAt(0, 0, gap, QTime(0, 0, 0, 7)); },
         Value(wallClock(gap, QTime(0, 0, 0, 7)))},
        {"before the epoch", 'T',
         [](Cursor& c) { c.setDateTimeAt(0, 0, QDate(1753, 1, 1), QTime(23, 59, 59, 997)); },
         Value(wallClock(QDate(1753, 1, 1), QTime(23, 59, 59, 997)))},
        {"invalid date-time", 'T', [](Cursor& c) { c.setDateTimeAt(0, 0, QDate(), QTime(1, 0)); },
         Value(QDateTime())},
        {"date", 'D', [&](Cursor& c) { c.setDateTimeAt(0, 0, gap, QTime(0, 0)); }, Value(gap)},
        {"text column", 'C', [&](Cursor& c) { c.setDateTimeAt(0, 0, gap, QTime(8, 30)); },
         Value(wallClock(gap, QTime(8, 30)))},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Cursor c("t", {{"x", k.type, 30}});
        c.append();
        c.append();
        // The cell starts out null so that isNullAt() below proves the fast path clears the mark,
        // even when it stores an invalid date-time.
        c.setNullAt(0, 0);
        k.fast(c);
        c.setValueAt(1, 0, k.value);
        EXPECT_FALSE(c.isNullAt(0, 0));
        EXPECT_EQ(c.valueAt(0, 0), c.valueAt(1, 0));
    }
}

TEST(Cursor, OverwritingTextKeepsOtherRowsIntact)
{
    Cursor c("cur", {{"t", 'M'}});
    for (const char* s : {"um", "dois", "tres"}) {
        c.append();
        c.setField("t", s);
    }
    // Row 1 holds "dois", four characters. One character fits in its old space and sixteen do not,
    // so both ways of storing run, and rows 0 and 2 must come through unchanged.
    c.goTo(1);
    c.setField("t", "x");                  // shorter: in place
    c.setField("t", "muito mais longo");   // longer: moved
    EXPECT_EQ(c.valueAt(0, 0).toText(), "um");
    EXPECT_EQ(c.valueAt(1, 0).toText(), "muito mais longo");
    EXPECT_EQ(c.valueAt(2, 0).toText(), "tres");
}

TEST(Cursor, NavigationHidesDeletedRowsAndFollowsTheOrder)
{
    Cursor c("cur", sampleColumns());
    for (const char* n : {"c", "a", "d", "b"}) {
        c.append();
        c.setField("nome", n);
    }
    EXPECT_EQ(names(c), QStringList({"c", "a", "d", "b"}));
    // Row 2 is "d". Deleting only marks it: the visible count falls to 3 while the physical count
    // stays 4.
    c.goTo(2);
    c.deleteCurrent();
    EXPECT_EQ(c.rowCount(), 3);
    EXPECT_EQ(c.physicalRowCount(), 4);
    EXPECT_EQ(names(c), QStringList({"c", "a", "b"}));

    // The key function receives a physical row number, hence valueAt() rather than field(), which
    // would read the current row.
    c.orderBy([](const Cursor& cur, int row) { return cur.valueAt(row, 1).toText(); });
    EXPECT_EQ(names(c), QStringList({"a", "b", "c"}));
    c.orderBy([](const Cursor& cur, int row) { return cur.valueAt(row, 1).toText(); }, true);
    EXPECT_EQ(names(c), QStringList({"c", "b", "a"}));
    // Still in descending order c, b, a: two steps from the top reach "a", the last row. The next
    // step finds nothing, returns false and leaves the cursor at end of file.
    ASSERT_TRUE(c.goTop());
    EXPECT_TRUE(c.skip(2));
    EXPECT_EQ(c.field("nome").toText(), "a");
    EXPECT_FALSE(c.skip());
    EXPECT_TRUE(c.eof());
    c.orderBy({});
    EXPECT_EQ(names(c), QStringList({"c", "a", "b"}));

    c.zap();
    EXPECT_EQ(c.rowCount(), 0);
    EXPECT_FALSE(c.goTop());
}

TEST(Cursor, TakeRowsMovesTheVisibleRowsInOrder)
{
    // A result set: names, a long text, a number; one row deleted, sorted.
    Cursor source("curOrigem", {{"nome", 'C', 128}, {"texto", 'M'}, {"n", 'I'}, {"sobra", 'M'}});
    // 14 UTF-16 units: two accented letters, an emoji that takes two, and ten x. In the target's
    // width of 3 the letters use 2, and the emoji would make 4.
    const QString longName = QString::fromUtf8("çã\U0001F600") + QString(10, 'x');
    const struct {
        QString nome;
        Value texto;
        int n;
    } rows[] = {
        {"b", QString("segundo"), 2},
        {"apagada", QString("nunca"), 9},
        {longName, Value(), 3},
        {"a", QString::fromUtf8("primeiro, com ação"), 1},
    };
    for (const auto& r : rows) {
        source.append();
        source.setField("nome", r.nome);
        source.setField("texto", r.texto);
        source.setField("n", r.n);
        source.setField("sobra", "x");
    }
    source.goTo(1);
    source.deleteCurrent();
    source.orderBy([](const Cursor& cur, int row) { return cur.valueAt(row, 0).toText(); });

    // Target columns: a narrower name (counted in UTF-16 units, a character
    // beyond the basic plane is not split), the text, the number (copied, not
    // moved), the name again, and one the source does not have.
    Cursor list("curLista",
                {{"nome", 'C', 3}, {"texto", 'M'}, {"n", 'N', 10, 0}, {"copia", 'M'}, {"vazio", 'C', 5}});
    list.append();
    list.setField("nome", "old");
    // Entry i names the source column for target column i. Source column 0 feeds both "nome" and
    // "copia", so its text must survive being used twice; -1 leaves the target column blank. The
    // row already in the list is replaced, not added to.
    list.takeRows(source, {0, 1, 2, 0, -1});

    EXPECT_EQ(source.physicalRowCount(), 0) << "the source is left empty";
    ASSERT_EQ(list.physicalRowCount(), 3);
    EXPECT_EQ(list.currentRow(), -1);
    const struct {
        QString nome;
        Value texto;
        double n;
        QString copia;
    } expected[] = {
        {"a", QString::fromUtf8("primeiro, com ação"), 1, "a"},
        {"b", QString("segundo"), 2, "b"},
        {QString::fromUtf8("çã"), Value(), 3, longName},
    };
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(list.valueAt(row, 0).toText(), expected[row].nome);
        EXPECT_EQ(list.valueAt(row, 1), expected[row].texto);
        EXPECT_EQ(list.valueAt(row, 2).toDouble(), expected[row].n);
        EXPECT_EQ(list.valueAt(row, 3).toText(), expected[row].copia);
        EXPECT_EQ(list.valueAt(row, 4), Value(QString()));
    }
    EXPECT_EQ(list.valueAt(2, 0).toText().size(), 2) << "the emoji would pass the width: left out whole";

    // The moved texts can be rewritten in place and appended to as before.
    list.setValueAt(0, 1, QString("prim"));
    EXPECT_EQ(list.valueAt(0, 1).toText(), "prim");
    EXPECT_EQ(list.valueAt(1, 1).toText(), "segundo");
    list.append();
    list.setField("texto", "novo");
    EXPECT_EQ(list.valueAt(3, 1).toText(), "novo");
    EXPECT_EQ(list.valueAt(2, 3).toText(), longName);
}

TEST(DataSession, SameNameReplacesAndCurrentFollows)
{
    DataSession s;
    Cursor* a = s.create("curA", {{"x", 'I'}});
    a->append();
    s.create("curB", {{"y", 'C', 10}});
    EXPECT_EQ(s.current()->alias(), "curB");
    // Names match without regard to case, so this replaces curA with a new, empty table: the count
    // stays at 2, and the old pointer is not used past this point.
    Cursor* a2 = s.create("CURA", {{"z", 'I'}});
    EXPECT_EQ(s.aliases().size(), 2);
    EXPECT_EQ(s.find("cura"), a2);
    EXPECT_EQ(a2->physicalRowCount(), 0);
    // curB is made current first, so closing it shows that the session is left with no current
    // table instead of falling back to another.
    EXPECT_TRUE(s.select("curB"));
    EXPECT_TRUE(s.close("curb"));
    EXPECT_EQ(s.current(), nullptr);
    EXPECT_FALSE(s.select("curB"));

    DataSession own;
    {
        ActiveSessionScope scope(own);
        EXPECT_EQ(&DataSession::active(), &own);
    }
    EXPECT_EQ(&DataSession::active(), &DataSession::global());
}

TEST(CursorChanges, ToldAgainstTheLoadedValues) {
    Cursor c("t", {{"id", 'I', 4, 0}, {"name", 'C', 10, 0}});
    for (int i = 0; i < 3; ++i) {
        const int r = c.append();
        c.setValueAt(r, 0, Value(i));
        c.setValueAt(r, 1, Value("n"));
    }
    EXPECT_TRUE(c.changedRows().empty()); // not tracking yet
    // Everything so far counts as loading. This call fixes the current values as the baseline and
    // turns tracking on.
    c.acceptChanges();
    // Two writes to one cell: the original stays "n", the loaded value, and is not replaced by the
    // "x" in between.
    c.setValueAt(0, 1, Value("x"));
    c.setValueAt(0, 1, Value("y"));
    c.setValueAt(1, 1, Value("x"));
    c.setValueAt(1, 1, Value("n")); // back to what was loaded: no change
    c.goTo(2);
    c.deleteCurrent();
    const int added = c.append();
    c.setValueAt(added, 0, Value(9));
    const int dropped = c.append(); // appended, then deleted: never sent
    c.goTo(dropped);
    c.deleteCurrent();
    EXPECT_EQ(c.rowChange(0), Cursor::RowChange::Updated);
    EXPECT_EQ(c.rowChange(1), Cursor::RowChange::None);
    EXPECT_EQ(c.rowChange(2), Cursor::RowChange::Deleted);
    EXPECT_EQ(c.rowChange(added), Cursor::RowChange::Inserted);
    EXPECT_EQ(c.rowChange(dropped), Cursor::RowChange::None);
    EXPECT_EQ(c.changedRows(), (std::vector<int>{0, 2, added}));
    EXPECT_TRUE(c.fieldChanged(0, 1));
    EXPECT_FALSE(c.fieldChanged(0, 0));
    EXPECT_EQ(c.originalValueAt(0, 1), Value("n"));

    // Settles this one row; the pending edits in rows 0 and 2 remain for revertChanges() to undo.
    c.acceptRow(added);
    EXPECT_EQ(c.rowChange(added), Cursor::RowChange::None);
    c.revertChanges();
    EXPECT_TRUE(c.changedRows().empty());
    EXPECT_EQ(c.valueAt(0, 1), Value("n"));
    EXPECT_FALSE(c.isDeleted(2));
    // The baseline outlives a revert, and turning a value into null counts as an update.
    c.setNullAt(1, 1);
    EXPECT_EQ(c.rowChange(1), Cursor::RowChange::Updated);
    c.acceptChanges();
    EXPECT_TRUE(c.changedRows().empty());
}
