// Ordering a cursor by an index expression and numbering its items, on
// in-memory cursors.
#include "core/cursor.h"
#include "data/cursorindex.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

using namespace ajustor;

namespace {

// Four rows whose orders as text, without case and as values differ.
Cursor fourRows() {
    Cursor c("cur", {{"nome", 'C', 10, 0},
                     {"valor", 'N', 10, 2},
                     {"qtd", 'I', 0, 0},
                     {"dia", 'D', 0, 0},
                     {"obs", 'M', 0, 0},
                     {"ItemColumn", 'I', 0, 0}});
    struct Row {
        Value nome, valor, qtd, dia;
    } rows[] = {
        {Value("B"), Value(2.5), Value(10), Value(QDate(2024, 3, 1))},
        {Value("A"), Value(-10.0), Value(3), Value()},
        {Value("a"), Value(3.0), Value(3), Value(QDate(2023, 12, 31))},
        {Value(), Value(2.5), Value(1), Value(QDate(2024, 1, 5))},
    };
    for (const Row& r : rows) {
        const int row = c.append();
        const Value values[] = {r.nome, r.valor, r.qtd, r.dia};
        // Fills the first four columns only. The memo and ItemColumn keep what append gave them.
        for (int col = 0; col < 4; ++col) {
            if (values[col].isNull())
                c.setNullAt(row, col);
            else
                c.setValueAt(row, col, values[col]);
        }
    }
    // Clears the marks left by filling the rows, so a later fieldChanged reports only what a test
    // did.
    c.acceptChanges();
    return c;
}

// Plus and comma both separate keys. For "qtd+valor" a sum would put row 1 first (3 - 10 = -7),
// but row 3 leads with qtd 1, then rows 1 and 2 share qtd 3 and valor decides. A trailing
// DESCENDING turns every key round, so "qtd, valor DESCENDING" starts at qtd 10, and nulls then
// come last. Equal keys keep their row order either way.
TEST(CursorIndex, OrdersByTypedValuesWithNullsFirst) {
    struct Case {
        const char* expression;
        std::vector<int> order;
    } cases[] = {
        {"nome", {3, 1, 0, 2}},        // exact: "B" before "a"
        {"UPPER(nome)", {3, 1, 2, 0}}, // without case: "A" and "a" keep their order
        {"lower( nome ) desc", {0, 1, 2, 3}},
        {"valor", {1, 0, 3, 2}},     // as numbers: -10 first, 3 after 2.5
        {"qtd+valor", {3, 1, 2, 0}}, // 10 after 3, as a number
        {"qtd, valor DESCENDING", {0, 2, 1, 3}},
        {"dia", {1, 2, 3, 0}},
        {" DIA ", {1, 2, 3, 0}},
    };
    for (const Case& k : cases) {
        Cursor c = fourRows();
        QString error;
        ASSERT_TRUE(indexCursor(c, k.expression, "_TagSort", error)) << k.expression;
        EXPECT_EQ(c.visibleRows(), k.order) << k.expression;
        EXPECT_EQ(c.orderTag(), "_TagSort");
        EXPECT_TRUE(error.isEmpty());
    }
}

TEST(CursorIndex, AnExpressionThatCannotOrderLeavesTheOrderAsItWas) {
    // A memo field, an unknown name and arithmetic are all refused. One unknown part spoils the
    // whole expression, even beside a valid field.
    for (const char* expression : {"obs", "nada", "nome+nada", "", "valor*2"}) {
        Cursor c = fourRows();
        QString error;
        // Sets an order that differs from the plain row order, so that falling back to no order
        // would show.
        ASSERT_TRUE(indexCursor(c, "valor", "_TagSort", error));
        EXPECT_FALSE(indexCursor(c, expression, "_TagSort", error)) << expression;
        EXPECT_FALSE(error.isEmpty()) << expression;
        EXPECT_EQ(c.visibleRows(), (std::vector<int>{1, 0, 3, 2})) << expression;
    }
}

// With row 2 deleted, valor orders the rest as row 1 (-10), then rows 0 and 3 (both 2.5, in row
// order), which get 1, 2 and 3.
TEST(CursorIndex, ItemsAreNumberedInTheNewOrderAndCountAsChanges) {
    Cursor c = fourRows();
    c.goTo(2);
    c.deleteCurrent();
    QString error;
    ASSERT_TRUE(indexCursor(c, "valor", "_TagSort", error));
    // The column is found whatever the case of its name, as the field is declared as ItemColumn.
    renumberColumn(c, "itemcolumn");
    const int item = c.fieldIndex("ItemColumn");
    EXPECT_EQ(c.valueAt(1, item), Value(qint64(1)));
    EXPECT_EQ(c.valueAt(0, item), Value(qint64(2)));
    EXPECT_EQ(c.valueAt(3, item), Value(qint64(3)));
    EXPECT_FALSE(c.fieldChanged(2, item)); // deleted: not counted
    EXPECT_TRUE(c.fieldChanged(0, item));

    // Only a numeric column of that name is numbered.
    Cursor text("t", {{"ItemColumn", 'C', 5, 0}});
    text.append();
    text.setValueAt(0, 0, Value("x"));
    // The name matches but the column is of characters, so the call must leave "x" alone.
    renumberColumn(text, "ItemColumn");
    EXPECT_EQ(text.valueAt(0, 0), Value("x"));
}

} // namespace
