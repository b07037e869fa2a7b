/*
 * Checks how BindParameters turns a lookup template and the text of a box into a BoundStatement,
 * that is, a SQL statement with a ?varValue placeholder and the value to bind to it. The first
 * test runs a table of inputs and compares both halves exactly, so a change in blanks or keyword
 * case counts as a failure. The second feeds in text that looks like SQL and requires it to turn
 * up in the value alone. Both work on plain strings and need no server connection or window.
 */
#include "ui/lookup/statementbuilder.h"

#include <gtest/gtest.h>

using namespace ajustor;

namespace {

// Columns expected after the template's own select list. The string ends with a blank and the
// expected statements go on with " From", so two blanks stand before From; the exact comparison
// depends on that.
const QString kExtra = ", Convert(Int, 0) As Ordem, Convert(Bit, 0) As Marca ";

TEST(StatementBuilder, BuildsTheLookupStatement) {
    // The @ marks the place of the comparison: "Codigo@" becomes "Codigo = ?varValue", or "Codigo
    // Like ?varValue" when the value is a pattern.
    const QString tpl = "Select Codigo, Nome From Clientes Where Codigo@";
    const struct Case {
        const char* what;
        // Members that a case leaves out keep their defaults, which is why auto-list cases without
        // AutoListMaxRecords expect TOP 4. A setting of 0 is raised to TOP 1 and 20 is cut to TOP
        // 10.
        StatementBuilderInput in;
        QString statement;
        // The box text without its outer blanks. Auto-list adds a final % and brackets the pattern
        // characters: " a_b[1] " becomes "a[_]b[[]1]%", where the lone ] needs no bracket.
        QString value;
    } cases[] = {
        {"exact value",
         {.templateText = tpl, .boxText = " 12 "},
         "Select Distinct Codigo, Nome" + kExtra + " From Clientes Where Codigo = ?varValue",
         "12"},
        {"user's own wildcard",
         {.templateText = tpl, .boxText = "Jo%"},
         "Select Distinct Codigo, Nome" + kExtra + " From Clientes Where Codigo Like ?varValue",
         "Jo%"},
        {"no filter",
         {.templateText = tpl, .bNoFilter = true, .boxText = "12"},
         "Select Distinct Codigo, Nome" + kExtra + " From Clientes Where Codigo Like ?varValue",
         "%"},
        {"apostrophe stays in the value",
         {.templateText = tpl, .boxText = "D'Ávila"},
         "Select Distinct Codigo, Nome" + kExtra + " From Clientes Where Codigo = ?varValue",
         "D'Ávila"},
        {"row limit 1 is no limit",
         {.templateText = tpl, .boxText = "1", .ValidMaxRecords = 1},
         "Select Distinct Codigo, Nome" + kExtra + " From Clientes Where Codigo = ?varValue",
         "1"},
        {"row limit 2",
         {.templateText = tpl, .boxText = "1", .ValidMaxRecords = 2},
         "Select Distinct TOP 2 Codigo, Nome" + kExtra + " From Clientes Where Codigo = ?varValue",
         "1"},
        {"distinct and top kept once",
         {.templateText = QString("SELECT DISTINCT TOP 9 a@ FROM t"), .boxText = "x", .ValidMaxRecords = 2},
         "SELECT DISTINCT TOP 9 a = ?varValue" + kExtra + " FROM t",
         "x"},
        {"line breaks become blanks",
         {.templateText = QString("Select a\r\nFrom t\nWhere a@"), .boxText = "x"},
         "Select Distinct a " + kExtra + " From t Where a = ?varValue",
         "x"},
        {"no template given: SQLStatement",
         {.boxText = "x",
          .SQLStatement = "Select a From t Where a@",
          .AutoListSQLStatement = "Select b From u"},
         "Select Distinct a" + kExtra + " From t Where a = ?varValue",
         "x"},
        {"no template at all", {.boxText = "x"}, "", ""},
        {"auto-list orders by the qualified column",
         {.bAutoList = true,
          .boxText = "Jo",
          .AutoListSQLStatement = "Select c.Nome@ From Clientes c",
          .controlSource = "Clientes.Nome"},
         "Select Distinct TOP 4 c.Nome Like ?varValue" + kExtra + " From Clientes c Order By c.Nome",
         "Jo%"},
        {"auto-list with its own order",
         {.templateText = QString("Select Nome@ From Clientes Order By 1"),
          .bAutoList = true,
          .boxText = "Jo",
          .AutoListTabelaColuna = "Clientes.Nome"},
         "Select Distinct TOP 4 Nome Like ?varValue" + kExtra + " From Clientes Order By 1",
         "Jo%"},
        {"auto-list prefers its own template",
         {.bAutoList = true,
          .boxText = "a",
          .SQLStatement = "Select x From v",
          .AutoListSQLStatement = "Select y@ From w"},
         "Select Distinct TOP 4 y Like ?varValue" + kExtra + " From w",
         "a%"},
        {"auto-list limited to one row when the setting is 0",
         {.bAutoList = true,
          .boxText = "a",
          .AutoListSQLStatement = "Select y@ From w",
          .AutoListMaxRecords = 0},
         "Select Distinct TOP 1 y Like ?varValue" + kExtra + " From w",
         "a%"},
        {"auto-list limited to ten rows",
         {.bAutoList = true,
          .boxText = "a",
          .AutoListSQLStatement = "Select y@ From w",
          .AutoListMaxRecords = 20},
         "Select Distinct TOP 10 y Like ?varValue" + kExtra + " From w",
         "a%"},
        {"auto-list takes _ and [ literally",
         {.bAutoList = true, .boxText = " a_b[1] ", .AutoListSQLStatement = "Select y@ From w"},
         "Select Distinct TOP 4 y Like ?varValue" + kExtra + " From w",
         "a[_]b[[]1]%"},
    };
    for (const Case& c : cases) {
        const BoundStatement b = BindParameters(c.in);
        EXPECT_EQ(b.statement, c.statement) << c.what;
        EXPECT_EQ(b.varValue, c.value) << c.what;
    }
}

TEST(StatementBuilder, SearchTextNeverEntersTheStatement) {
    // The text "?varValue2" extends the placeholder's own name, so a search for it finds nothing
    // in a correct statement, which holds just "?varValue".
    for (const QString text : {"x'; DROP TABLE t; --", "a]b", "?varValue2", "%' OR 1=1 --"}) {
        const BoundStatement b =
            BindParameters({.templateText = QString("Select a From t Where a@"), .boxText = text});
        EXPECT_FALSE(b.statement.contains(text.trimmed())) << text.toStdString();
        EXPECT_EQ(b.varValue, text.trimmed());
    }
}

} // namespace
