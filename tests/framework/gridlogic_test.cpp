// The grid's logic without a screen: sort lists and typed sort keys, the
// column widths after a resize, the counter caption and the row colours.
#include "core/cursor.h"
#include "ui/framework/gridcounter.h"
#include "ui/framework/gridresize.h"
#include "ui/framework/gridsort.h"

#include <gtest/gtest.h>

using namespace ajustor;

namespace {

// Reads column cells in the order visibleRows() gives, which is the sorted order once sortCursor()
// has run. The key test uses it for 'C' columns, where it replaces the list built from textForm().
QStringList sortedTexts(Cursor& c, int column) {
    QStringList out;
    for (int row : c.visibleRows())
        out << c.valueAt(row, column).toText();
    return out;
}

// The stored form puts a bar after every name, the last one too, and the parser counts on it. In
// "colNome|resto sem barra" only the first piece is closed by a bar, so the rest is dropped. Names
// come out in lower case.
TEST(GridSortList, ParseToggleAndStoredForm) {
    EXPECT_EQ(parseSortList("colNome|colCodigo|"), QStringList({"colnome", "colcodigo"}));
    EXPECT_EQ(parseSortList("colNome|resto sem barra"), QStringList({"colnome"}));
    EXPECT_EQ(parseSortList(""), QStringList());
    // Whole names only: the first column is added although "col10" is listed.
    EXPECT_EQ(toggleSortColumn({"col10"}, "col1"), QStringList({"col10", "col1"}));
    // Letter case is ignored when looking for the name, so COL10 finds col10. As it is already
    // listed, the toggle removes it and the other names keep their place.
    EXPECT_EQ(toggleSortColumn({"col10", "col1"}, "COL10"), QStringList({"col1"}));
    // The closing bar after "b" matters: without it parseSortList() would lose the last column
    // when the text is read back.
    EXPECT_EQ(sortListText({"a", "b"}), "a|b|");
}

// Each case fills a cursor of one column, sorts it by one piece and compares the texts in the new
// order. The wide integers differ only in the last digit and are past the range where a double
// holds every whole number, so a key made through a double would make them equal. Where keys are
// equal the expected order is the order of entry, so the sort has to be stable.
TEST(GridSortKeys, TypedOrder) {
    const struct Case {
        const char* what;
        Column column;
        // Passed on to sortPiece(): the text holds a day/month/year date and has to be ordered by
        // year first. By plain text 01/02/2024 would come before 31/12/2023.
        bool textDate;
        // Also passed on to sortPiece(), and it changes the key. Text then keeps its letter case,
        // so "B" comes before "a", and numbers are rounded to whole ones, so 2.4 and 1.6 tie and
        // stay as entered.
        bool leading;
        QList<Value> values;
        // These are the texts of the cells as the cursor gives them back, not of the keys. The 2.5
        // put into an 'E' column without decimals therefore reads back as 3, and a null number,
        // sorted as 0, still shows as .NULL.
        QStringList expected; // text forms in sorted order
    } cases[] = {
        {"negative numbers",
         {"n", 'N', 10, 2},
         false,
         false,
         {Value(3.0), Value(-5.0), Value(-10.0), Value(9.0), Value(10.0)},
         {"-10", "-5", "3", "9", "10"}},
        {"wide integers keep every digit",
         {"i", 'I', 0, 0},
         false,
         false,
         {Value(qint64(123456789012345679)), Value(qint64(123456789012345678)), Value(qint64(-1))},
         {"-1", "123456789012345678", "123456789012345679"}},
        {"null numbers as 0",
         {"n", 'N', 10, 2},
         false,
         false,
         {Value(1.0), Value(), Value(-1.0)},
         {"-1", ".NULL.", "1"}},
        {"text ignores letter case, equal keys keep their order",
         {"t", 'C', 10, 0},
         false,
         false,
         {Value("beta"), Value("Alfa"), Value("alfa"), Value("ALFA")},
         {"Alfa", "alfa", "ALFA", "beta"}},
        {"leading text keeps letter case",
         {"t", 'C', 10, 0},
         false,
         true,
         {Value("b"), Value("a"), Value("B"), Value("A")},
         {"A", "B", "a", "b"}},
        {"dates written as text sort by date",
         {"t", 'C', 10, 0},
         true,
         false,
         {Value("01/02/2024"), Value("31/12/2023"), Value("15/01/2024")},
         {"31/12/2023", "15/01/2024", "01/02/2024"}},
        {"dates",
         {"d", 'D', 8, 0},
         false,
         false,
         {Value(QDate(2024, 2, 1)), Value(QDate(2023, 12, 31)), Value::emptyDate()},
         {"", "31/12/2023", "01/02/2024"}}, // the empty date first
        {"exact decimals keep digits a double cannot tell apart",
         {"e", 'E', 18, 2},
         false,
         false,
         {Value(*Decimal::fromText(u"9999999999999999.99")), Value(*Decimal::fromText(u"-0.01")),
          Value(*Decimal::fromText(u"9999999999999999.98")), Value(), Value(*Decimal::fromText(u"-10"))},
         {"-10", "-0.01", ".NULL.", "9999999999999999.98", "9999999999999999.99"}},
        {"wide exact decimals lead as whole numbers",
         {"e", 'E', 38, 0},
         false,
         true,
         {Value(*Decimal::fromText(u"99999999999999999999999999999999999999")),
          Value(*Decimal::fromText(u"2.5")),
          Value(*Decimal::fromText(u"-99999999999999999999999999999999999999"))},
         {"-99999999999999999999999999999999999999", "3", "99999999999999999999999999999999999999"}},
        {"leading numbers as whole numbers",
         {"n", 'N', 10, 2},
         false,
         true,
         {Value(3.0), Value(2.4), Value(1.6)},
         {"2.4", "1.6", "3"}}, // 2.4 and 1.6 both round to 2: equal keys keep their order
    };
    for (const Case& c : cases) {
        Cursor cursor("cur", {c.column});
        // append() makes the new row the current one, so currentRow() is the row to fill. Rows are
        // numbered in the order of the values, which the cases with equal keys depend on.
        for (const Value& v : c.values) {
            cursor.append();
            cursor.setValueAt(cursor.currentRow(), 0, v);
        }
        // The result is optional, as some column types have no sort key. The assertion has to come
        // before the piece is dereferenced below.
        const auto piece = sortPiece(c.column, 0, c.textDate, c.leading);
        ASSERT_TRUE(piece) << c.what;
        sortCursor(cursor, {*piece});
        QStringList got;
        // Nulls are asked for separately, so that a null and a real 0 can be told apart although
        // both have the same key.
        for (int row : cursor.visibleRows())
            got << (cursor.isNullAt(row, 0) ? QStringLiteral(".NULL.") : cursor.valueAt(row, 0).textForm());
        // Text columns are read again with toText(), and this list replaces the one just built.
        if (c.column.type == 'C')
            got = sortedTexts(cursor, 0);
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

// The first piece decides and the second only breaks ties. Rows 0 to 3 hold b 2, a 10, b -1 and a
// 9, so the names put rows 3 and 1 first, with 9 before 10, and then rows 2 and 0, with -1 before
// 2. A text comparison of the numbers would put 10 before 9.
TEST(GridSortKeys, SeveralPiecesAndNaturalOrderBack) {
    Cursor cursor("cur", {{"nome", 'C', 10, 0}, {"valor", 'N', 10, 2}});
    const QList<QPair<QString, double>> rows{{"b", 2}, {"a", 10}, {"b", -1}, {"a", 9}};
    for (const auto& [nome, valor] : rows) {
        cursor.append();
        cursor.setField("nome", Value(nome));
        cursor.setField("valor", Value(valor));
    }
    sortCursor(cursor, {*sortPiece(cursor.columns()[0], 0, false, false),
                        *sortPiece(cursor.columns()[1], 1, false, false)});
    EXPECT_EQ(cursor.visibleRows(), (std::vector<int>{3, 1, 2, 0}));
    // An empty list of pieces takes the order off again, and the rows return to the order in which
    // they were appended.
    sortCursor(cursor, {});
    EXPECT_EQ(cursor.visibleRows(), (std::vector<int>{0, 1, 2, 3}));
}

// Types 'M' and 'Q' give no piece at all, so a caller has to test the result before using it. For
// the others the key length need not be the column width: the 'T' column of width 8 has a key of
// 14, and the 'N' column of width 10 has one of 20, or 10 when it leads.
TEST(GridSortKeys, KindsThatCannotBeSortedAndKeyLengths) {
    EXPECT_FALSE(sortPiece({"m", 'M', 0, 0}, 0, false, false));
    EXPECT_FALSE(sortPiece({"q", 'Q', 0, 0}, 0, false, false));
    const struct {
        Column column;
        bool leading;
        int length;
    } cases[] = {
        {{"t", 'C', 40, 0}, false, 40}, {{"d", 'D', 8, 0}, false, 8},  {{"t", 'T', 8, 0}, false, 14},
        {{"n", 'N', 10, 2}, false, 20}, {{"n", 'N', 10, 2}, true, 10}, {{"l", 'L', 1, 0}, false, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sortPieceLength(c.column, *sortPiece(c.column, 0, false, c.leading)), c.length)
            << c.column.type.toLatin1();
}

// A listed column gets its designed width plus its share of what is left over. In the first case
// that is 600 - 300 - 22 = 278, and 200 + 278 = 478. With two columns it is 423 - 300 - 22 = 101,
// halved to 50 without the remainder. In "5|2" the missing column takes no share, so column 2 gets
// all 278. At grid width 100 the result would be 20 - 22 = -2, so the designed 20 stays.
TEST(GridResize, WidthsComeFromTheDesignedWidths) {
    const struct Case {
        const char* what;
        QList<int> designed;
        QList<bool> visible;
        QString setting;
        int gridWidth;
        QList<int> expected;
    } cases[] = {
        {"second column takes the spare width", {100, 200}, {true, true}, "2", 600, {100, 478}},
        {"a column that does not fit is not counted", {100, 250}, {true, true}, "2", 300, {100, 428}},
        {"two columns share it", {100, 100, 100}, {true, true, true}, "1|3", 423, {150, 100, 150}},
        {"a hidden column takes nothing", {100, 200}, {true, false}, "2", 600, {100, 200}},
        {"a column that does not exist is ignored", {100, 200}, {true, true}, "5|2", 600, {100, 478}},
        {"a result of 5 pixels or less is not applied", {100, 20}, {true, true}, "2", 100, {100, 20}},
        {"nothing listed", {100, 200}, {true, true}, "", 600, {100, 200}},
    };
    for (const Case& c : cases) {
        // The input is the designed widths and not the widths on screen. Feeding a result back in
        // would add the spare width again on every resize.
        const QList<int> once =
            stretchedColumnWidths(c.designed, c.visible, parseResizeColumns(c.setting), c.gridWidth);
        EXPECT_EQ(once, c.expected) << c.what;
        // Resizing again to the same width changes nothing.
        EXPECT_EQ(stretchedColumnWidths(c.designed, c.visible, parseResizeColumns(c.setting), c.gridWidth),
                  once)
            << c.what;
    }
    // Counting stops at the first column that does not fit. The 50 after the 250 would still fit
    // beside the 100, but it is not added. This is why the designed widths 100 and 250 in a grid
    // of 300 leave 300 - 100 - 22 = 178 to share, giving 428.
    EXPECT_EQ(leadingColumnsWidth({100, 250, 50}, 300), 100);
}

// The caption is used only from two records up: none gives an empty text and a single one gives
// just "1". An empty caption falls back to "3 / 12". The placeholders are found in any letter
// case, and the numbers are grouped by the locale, so 1500 becomes 1.500.
TEST(GridCounter, Captions) {
    const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    const struct {
        qint64 current, total;
        QString caption, expected;
    } cases[] = {
        {0, 0, "Registro <registro> de <total>.", ""},
        {1, 1, "Registro <registro> de <total>.", "1"},
        {3, 1500, "Registro <registro> de <total>.", "Registro 3 de 1.500."},
        {3, 12, "", "3 / 12"},
        {2, 5, "<TOTAL>: <Registro>", "5: 2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gridCounterText(c.current, c.total, c.caption, locale), c.expected)
            << c.caption.toStdString();
}

// The last argument wins over the rest and gives the first colour, even when the second argument
// is false. Otherwise row 1 takes the second colour and row 2 the third, and with the second
// argument false the row is plain white.
TEST(GridColors, RowBackground) {
    const GridRowColors colors{QColor(1, 1, 1), QColor(2, 2, 2), QColor(3, 3, 3)};
    EXPECT_EQ(gridRowBackground(colors, true, 1, false), QColor(2, 2, 2));
    EXPECT_EQ(gridRowBackground(colors, true, 2, false), QColor(3, 3, 3));
    EXPECT_EQ(gridRowBackground(colors, true, 2, true), QColor(1, 1, 1));
    EXPECT_EQ(gridRowBackground(colors, false, 0, false), QColor(255, 255, 255));
    EXPECT_EQ(gridRowBackground(colors, false, 0, true), QColor(1, 1, 1));
}

} // namespace
