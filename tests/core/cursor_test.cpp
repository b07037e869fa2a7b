#include "core/cursor.h"

#include "tests/support/qt_printers.h"
#include <gtest/gtest.h>

using namespace ajustor;

namespace {

QList<Column> sampleColumns()
{
    return {{"id", 'I'}, {"nome", 'C', 5}, {"obs", 'M'}, {"valor", 'N', 10, 2}, {"ativo", 'L'},
            {"dia", 'D'}, {"quando", 'T'}, {"preco", 'Y'}, {"dados", 'Q'}};
}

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
    c.setField("obs", Value());
    EXPECT_TRUE(c.field("obs").isNull());
    c.setField("obs", "de volta");
    EXPECT_EQ(c.field("obs").toText(), "de volta");
}

TEST(Cursor, OverwritingTextKeepsOtherRowsIntact)
{
    Cursor c("cur", {{"t", 'M'}});
    for (const char* s : {"um", "dois", "tres"}) {
        c.append();
        c.setField("t", s);
    }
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
    c.goTo(2);
    c.deleteCurrent();
    EXPECT_EQ(c.rowCount(), 3);
    EXPECT_EQ(c.physicalRowCount(), 4);
    EXPECT_EQ(names(c), QStringList({"c", "a", "b"}));

    c.orderBy([](const Cursor& cur, int row) { return cur.valueAt(row, 1).toText(); });
    EXPECT_EQ(names(c), QStringList({"a", "b", "c"}));
    c.orderBy([](const Cursor& cur, int row) { return cur.valueAt(row, 1).toText(); }, true);
    EXPECT_EQ(names(c), QStringList({"c", "b", "a"}));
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

TEST(DataSession, SameNameReplacesAndCurrentFollows)
{
    DataSession s;
    Cursor* a = s.create("curA", {{"x", 'I'}});
    a->append();
    s.create("curB", {{"y", 'C', 10}});
    EXPECT_EQ(s.current()->alias(), "curB");
    Cursor* a2 = s.create("CURA", {{"z", 'I'}});
    EXPECT_EQ(s.aliases().size(), 2);
    EXPECT_EQ(s.find("cura"), a2);
    EXPECT_EQ(a2->physicalRowCount(), 0);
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
