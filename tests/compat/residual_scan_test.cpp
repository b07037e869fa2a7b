// The residual scan over tables of module texts: each construct at its line
// with its matched text, nothing inside comments, literals or quoted names,
// and the old RAISERROR forms that the batch's tables rewrite left out.
#include "compat/compatbatch.h"
#include "compat/residualscan.h"

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>
#include <vector>

using namespace ajustor;
using RC = ResidualConstruct;

namespace {

// One expected finding. The line counts from 1, and the matched text is compared exactly, with its
// capitals and inner blanks as they stand in the module.
struct Expected {
    RC construct;
    int line;
    QString matched;
};

// The type is part of the input, not a label: it decides which replacement table of the batch
// applies to the text.
struct Case {
    const char* name;
    QString type;
    QString text;
    std::vector<Expected> found;
};

// Built at the first use and shared by the tests, so the tables are read from the batch once. The
// reference is const, and each scan has to give a result that doesn't depend on the scans before
// it.
const ResidualScanner& scanner() {
    static const ResidualScanner s(compatibilizationBatch());
    return s;
}

void expectFindings(const QString& type, const QString& text, const std::vector<Expected>& expected) {
    const QList<ResidualFinding> found = scanner().scan(ModuleText{"dbo", "obj", type, text});
    // Checked first because the loop indexes the findings by the expected ones. A mismatch leaves
    // only this helper, so the remaining cases of the calling test still run.
    ASSERT_EQ(found.size(), qsizetype(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        // Findings are compared position by position, so their order counts as well as their
        // content.
        EXPECT_EQ(found[i].construct, expected[i].construct);
        EXPECT_EQ(found[i].line, expected[i].line);
        EXPECT_EQ(found[i].matched, expected[i].matched);
        EXPECT_EQ(found[i].schema, "dbo");
        EXPECT_EQ(found[i].name, "obj");
    }
}

} // namespace

TEST(ResidualScan, ReadsBothReplacementTablesFromTheBatch) {
    const QStringList& tr = scanner().triggerPatterns();
    const QStringList& p = scanner().procedurePatterns();
    // The procedure table is only bounded from below, but the trigger table is fixed at three
    // rows, so a change to the trigger rows in the batch must be followed here.
    ASSERT_EQ(tr.size(), 3);
    EXPECT_EQ(tr[0], "raiserror @errno @errmsg");
    EXPECT_EQ(tr[2],
              QString::fromUtf8(
                  "raiserror 30002 'IMPOSSÍVEL REVERTER CONCILIAÇÃO, TITULO JÁ MOVIMENTO PELO BORDERO!'"));
    ASSERT_GT(p.size(), 20);
    // The rows with tabs must come through unchanged, tabs included, as must the misspelt @ERRO
    // below: a row stands for the text exactly as the batch searches for it.
    EXPECT_TRUE(p.contains("RAISERROR\t@ERRNO @ERRMSG"));
    EXPECT_TRUE(p.contains("RAISERROR\t30002\t@ERRMSG"));
    EXPECT_TRUE(p.contains("RAISERROR @ERRO ''"));
    // This row is missing from the trigger table, and that is what makes the same statement a
    // finding in a trigger while a procedure leaves it to the batch.
    EXPECT_FALSE(tr.contains("RAISERROR 30002 @errmsg"));
}

TEST(ResidualScan, FindsEachConstructAtItsLine) {
    const std::vector<Case> cases = {
        {"nothing", "P", "create procedure p as\nselect 1\nraiserror ('x', 16, 1)", {}},
        {"old raiserror",
         "P",
         "create procedure p as\nbegin\n  RAISERROR 50001 @texto\nend",
         {{RC::OldRaiserror, 3, "RAISERROR 50001 @texto"}}},
        {"old raiserror with a literal",
         "TR",
         "create trigger t on x for insert as\nraiserror 30001 'Falhou'",
         {{RC::OldRaiserror, 2, "raiserror 30001 'Falhou'"}}},
        {"old raiserror at the very end",
         "P",
         "create procedure p as raiserror 1",
         {{RC::OldRaiserror, 1, "raiserror 1"}}},
        {"procedure table row left to the batch", "P", "create procedure p as\nRAISERROR 30002 @errmsg", {}},
        {"table row in other capitals", "P", "create procedure p as\nraiserror 30002 @ERRMSG", {}},
        {"procedure row is not a trigger row",
         "TR",
         "create trigger t on x for insert as\nRAISERROR 30002 @errmsg",
         {{RC::OldRaiserror, 2, "RAISERROR 30002 @errmsg"}}},
        {"functions are not rewritten",
         "FN",
         "create function f() returns int as begin\nraiserror @errno @errmsg",
         {{RC::OldRaiserror, 2, "raiserror @errno @errmsg"}}},
        {"old joins",
         "P",
         "create procedure p as\nselect * from a, b\nwhere a.x *= b.x\n  and a.y=*b.y",
         {{RC::OldOuterJoin, 3, "*="}, {RC::OldOuterJoin, 4, "=*"}}},
        {"old join after a subquery",
         "P",
         "create procedure p as select * from a, b where a.k in (select k from c) and a.x *= b.x",
         {{RC::OldOuterJoin, 1, "*="}}},
        {"old joins inside parentheses of the condition",
         "P",
         "create procedure p as select * from a, b where (a.x *= b.x or (a.y =* b.y))\n"
         "and exists (select 1 from c where c.k = 1)",
         {{RC::OldOuterJoin, 1, "*="}, {RC::OldOuterJoin, 1, "=*"}}},
        {"a subquery's select list is no condition",
         "P",
         "create procedure p as select * from t where t.k in (select k from c) and t.n = 1\n"
         "update u set n = (select n from c where c.k = 1)\nset @i *= 2",
         {}},
        {"compound assignment is no join",
         "P",
         "create procedure p as\ndeclare @i int = 1\nset @i *= 2\nupdate t set n *= 2 where k = 1",
         {}},
        {"compute",
         "P",
         "create procedure p as\nselect a from t\ncompute sum(a)\nselect b from u order by b COMPUTE BY b",
         {{RC::Compute, 3, "compute"}, {RC::Compute, 4, "COMPUTE BY"}}},
        {"fastfirstrow",
         "P",
         "create procedure p as\nselect a from t with (FASTFIRSTROW)",
         {{RC::FastFirstRow, 2, "FASTFIRSTROW"}}},
        {"databaseproperty, not the ex form",
         "FN",
         "create function f() returns int as begin\nreturn databasepropertyex('x', 'y') + "
         "DATABASEPROPERTY('x', 'y') end",
         {{RC::DatabaseProperty, 2, "DATABASEPROPERTY"}}},
        {"sp_dboption",
         "P",
         "create procedure p as\n\nexec master.dbo.sp_dboption 'loja', 'trunc. log', 'true'",
         {{RC::SpDboption, 3, "sp_dboption"}}},
        {"group by all",
         "V",
         "create view v as\nselect a, count(*) c from t\ngroup  by\n all a",
         {{RC::GroupByAll, 3, "group  by\n all"}}},
        {"group by without all", "V", "create view v as select a from t group by a", {}},
        {"text pointer statements",
         "P",
         "create procedure p as\nWRITETEXT t.c @ptr 'x'\nupdatetext t.c @ptr 0 null 'y'\nREADTEXT t.c @ptr 0 "
         "1",
         {{RC::TextPointerStatement, 2, "WRITETEXT"},
          {RC::TextPointerStatement, 3, "updatetext"},
          {RC::TextPointerStatement, 4, "READTEXT"}}},
        {"set rowcount before a change",
         "P",
         "create procedure p as\nset rowcount 10\nselect * from t\ndelete from t where x = 1",
         {{RC::RowcountBeforeChange, 2, "set rowcount 10"}}},
        {"set rowcount reset before the change",
         "P",
         "create procedure p as\nset rowcount 10\nselect * from t\nset rowcount 0\ninsert into t values (1)",
         {}},
        {"set rowcount without a change", "P", "create procedure p as\nSET ROWCOUNT @n\nselect * from t", {}},
        {"update() in a trigger is no change",
         "TR",
         "create trigger t on x for update as\nset rowcount 1\nif update(c) select 1",
         {}},
        {"set rowcount reported once",
         "P",
         "create procedure p as\nSET ROWCOUNT @n\nupdate t set a = 1\nupdate t set a = 2",
         {{RC::RowcountBeforeChange, 2, "SET ROWCOUNT @n"}}},
        {"comments, literals and quoted names are not code",
         "P",
         "create procedure p as\n-- raiserror 1 'x' group by all\n/* compute sum(a) /* fastfirstrow */ "
         "writetext "
         "*/\nselect 'raiserror 5 @m', N'*= sp_dboption', [readtext], \"compute\" from t where a = '*='",
         {}},
        {"after a comment the code counts again",
         "P",
         "create procedure p as /* raiserror 1 'a'\n*/ raiserror 2 'b'",
         {{RC::OldRaiserror, 2, "raiserror 2 'b'"}}},
        {"in order of the text",
         "P",
         "create procedure p as\nset rowcount 5\nraiserror 7 @m\ndelete t",
         {{RC::RowcountBeforeChange, 2, "set rowcount 5"}, {RC::OldRaiserror, 3, "raiserror 7 @m"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectFindings(c.type, c.text, c.found);
    }
}

// Each text is run 41 times with the same expected findings, so a difference between two shifts
// shows a fault in reading the runs and not in the rules. The blanks add no line end, and
// therefore the line numbers hold for every shift.
TEST(ResidualScan, FindsTheSameWhereverTheConstructsFallInTheText) {
    // Long runs of code are read sixteen characters at a time: each text is
    // scanned again behind 0 to 40 blanks, so that every construct, word and
    // letter outside ASCII meets every place in such a run.
    const std::vector<Case> cases = {
        {"joins among words and parentheses",
         "P",
         "create procedure p as\nselect * from a, b where a.x *= b.x and (a.w = 1) and a.y =* b.y and a.z "
         "*=* b.z",
         {{RC::OldOuterJoin, 2, "*="}, {RC::OldOuterJoin, 2, "=*"}, {RC::OldOuterJoin, 2, "*="}}},
        {"a join after a literal and a subquery",
         "P",
         "create procedure p as select * from a, b where a.s = N'*=' and a.k in (select k from c) and "
         "a.x*=b.x",
         {{RC::OldOuterJoin, 1, "*="}}},
        {"words glued to letters outside ASCII are no keywords",
         "P",
         "create procedure p as\nselect 1 as SETé, ação, éCOMPUTE, COMPUTE가, 가COMPUTE from t\nSET가 "
         "rowcount 5\ndelete from t",
         {}},
        {"keywords beside letters outside ASCII in comments and literals",
         "P",
         "create procedure p as -- ação\nset rowcount 5 /* é */\nselect 'não' delete from t\n"
         "exec sp_dboption 'loja', 'x'",
         {{RC::RowcountBeforeChange, 2, "set rowcount 5"}, {RC::SpDboption, 4, "sp_dboption"}}},
        {"long keywords and long names",
         "FN",
         "create function f() returns int as begin return DATABASEPROPERTY('x', 'y') + "
         "databasepropertyex_com_um_nome_bem_comprido + fastfirstrow_nao end",
         {{RC::DatabaseProperty, 1, "DATABASEPROPERTY"}}},
        {"old raiserror and group by all between symbols",
         "P",
         "create procedure p as\nif @x>0 raiserror 50001 @msg;select a,count(*) from t group by all a",
         {{RC::OldRaiserror, 2, "raiserror 50001 @msg"}, {RC::GroupByAll, 2, "group by all"}}},
    };
    // Two details of the table: "*=*" is one finding, "*=", and its last asterisk isn't joined
    // into a second operator. A letter outside ASCII belongs to the word beside it, so "éCOMPUTE"
    // is no COMPUTE, and with "SET가 rowcount 5" there is no SET ROWCOUNT for the delete that
    // follows.
    for (const Case& c : cases) {
        // From 0 to 40 there are 41 shifts, more than two full turns of sixteen, so each character
        // meets each place within a run at least twice.
        for (int blanks = 0; blanks <= 40; ++blanks) {
            // Names the number of blanks, without which a failure at a single shift couldn't be
            // told from the others.
            SCOPED_TRACE(std::string(c.name) + ", behind " + std::to_string(blanks) + " blanks");
            expectFindings(c.type, QString(blanks, QLatin1Char(' ')) + c.text, c.found);
        }
    }
}
