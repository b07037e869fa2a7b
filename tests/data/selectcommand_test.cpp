// The adapter's select-command work: where a filter and a join go, and
// which tables the FROM clause names.
#include "data/selectcommand.h"

#include <gtest/gtest.h>

using namespace ajustor;

namespace {

// Each row gives a command, a filter and the exact text expected back. An existing top-level
// condition stays and the filter goes in front of it with AND; otherwise a new WHERE is put before
// GROUP BY or ORDER BY, or at the end. An empty filter changes nothing.
TEST(SelectCommand, FilterPlacement) {
    struct Case {
        QString command;
        QString filter;
        QString result;
    };
    // AND binds tighter than OR, so a side with a top-level OR needs parentheses: "Z = 3 AND X = 1
    // OR Y = 2" would also return rows with Y = 2 and another Z. A side already in parentheses
    // gets no second pair. In the row ending in "-- c", the line break before the added ")" keeps
    // it out of the comment.
    const Case cases[] = {
        {"SELECT * FROM T A WHERE A.X = 2 ORDER BY 1", "STATUS = 1",
         "SELECT * FROM T A WHERE STATUS = 1 AND A.X = 2 ORDER BY 1"},
        {"SELECT A FROM T GROUP BY A ORDER BY A", "B = 1",
         "SELECT A FROM T WHERE B = 1 GROUP BY A ORDER BY A"},
        {"SELECT A FROM T ORDER BY A", "B = 1", "SELECT A FROM T WHERE B = 1 ORDER BY A"},
        {"SELECT A FROM T", "B = 1", "SELECT A FROM T WHERE B = 1"},
        {"SELECT A FROM T", "", "SELECT A FROM T"},
        // The condition with a top-level OR is kept whole.
        {"SELECT A FROM T WHERE X = 1 OR Y = 2 ORDER BY A", "Z = 3",
         "SELECT A FROM T WHERE Z = 3 AND (X = 1 OR Y = 2) ORDER BY A"},
        {"SELECT A FROM T WHERE (X = 1 OR Y = 2)", "Z = 3",
         "SELECT A FROM T WHERE Z = 3 AND (X = 1 OR Y = 2)"},
        {"SELECT A FROM T WHERE X = 1", "Z = 3 OR W = 4", "SELECT A FROM T WHERE (Z = 3 OR W = 4) AND X = 1"},
        // A subquery's WHERE, GROUP BY and ORDER BY are not the statement's.
        {"SELECT A FROM T WHERE A IN (SELECT B FROM U WHERE C = 1)", "D = 2",
         "SELECT A FROM T WHERE D = 2 AND A IN (SELECT B FROM U WHERE C = 1)"},
        {"SELECT A, (SELECT MAX(B) FROM U WHERE U.K = T.K) M FROM T", "D = 2",
         "SELECT A, (SELECT MAX(B) FROM U WHERE U.K = T.K) M FROM T WHERE D = 2"},
        {"SELECT A FROM (SELECT A FROM U GROUP BY A) X", "A > 1",
         "SELECT A FROM (SELECT A FROM U GROUP BY A) X WHERE A > 1"},
        // Words in literals, quoted names and comments are not clauses.
        {"SELECT 'WHERE' W, [ORDER BY] FROM T", "B = 1", "SELECT 'WHERE' W, [ORDER BY] FROM T WHERE B = 1"},
        {"SELECT A FROM T /* WHERE X = 1 */", "B = 1", "SELECT A FROM T /* WHERE X = 1 */ WHERE B = 1"},
        // A trailing "--" comment cannot swallow the condition.
        {"SELECT A FROM T -- all", "B = 1", "SELECT A FROM T -- all\n WHERE B = 1"},
        {"SELECT A FROM T WHERE X = 1 OR Y = 2 -- c", "B = 1",
         "SELECT A FROM T WHERE B = 1 AND (X = 1 OR Y = 2 -- c\n)"},
        {"SELECT A FROM T\nWHERE X = 1\nORDER BY A", "B = 1",
         "SELECT A FROM T\nWHERE B = 1 AND X = 1\nORDER BY A"},
    };
    for (const Case& c : cases) {
        // Names the failing row by its command; EXPECT_EQ then lets the remaining rows run.
        SCOPED_TRACE(c.command.toStdString());
        EXPECT_EQ(selectWithFilter(c.command, c.filter), c.result);
    }
}

// The join has to follow the last table and its alias but come before WHERE or ORDER BY, or the
// statement is no longer valid SQL.
TEST(SelectCommand, JoinAtTheEndOfTheFromClause) {
    EXPECT_EQ(selectWithJoin("SELECT A FROM T X WHERE X.A = 1", "JOIN P ON P.K = X.K"),
              "SELECT A FROM T X JOIN P ON P.K = X.K WHERE X.A = 1");
    EXPECT_EQ(selectWithJoin("SELECT A FROM T X ORDER BY A", "JOIN P ON P.K = X.K"),
              "SELECT A FROM T X JOIN P ON P.K = X.K ORDER BY A");
    EXPECT_EQ(selectWithJoin("SELECT A FROM T X", "JOIN P ON 1 = 1"), "SELECT A FROM T X JOIN P ON 1 = 1");
    // The first FROM and the only WHERE belong to the subquery in the select list. A plain text
    // search would put the join inside its parentheses.
    EXPECT_EQ(selectWithJoin("SELECT (SELECT 1 FROM U WHERE 1 = 1) FROM T", "JOIN P ON 1 = 1"),
              "SELECT (SELECT 1 FROM U WHERE 1 = 1) FROM T JOIN P ON 1 = 1");
    // Without a FROM clause there is nothing to join to, so the command comes back unchanged.
    EXPECT_EQ(selectWithJoin("SELECT 1", "JOIN P ON 1 = 1"), "SELECT 1");
}

// The tables come in the order of the statement's own FROM clause. One without an alias reports
// its name as the alias, so "FROM PRODUTO" gives "PRODUTO PRODUTO", and schema prefixes and
// brackets stay in the table part.
TEST(SelectCommand, FromTables) {
    struct Case {
        QString command;
        QStringList tables; // "table alias"
    };
    // INNER, LEFT, ON and WITH follow a table name but must not be taken for its alias. A derived
    // table gives no entry, neither for itself nor for the tables inside it, yet the join after it
    // is still read: D is skipped and R is found.
    const Case cases[] = {
        {"SELECT * FROM PRODUTO", {"PRODUTO PRODUTO"}},
        {"SELECT * FROM DBO.PRODUTO P WHERE P.ID = 1", {"DBO.PRODUTO P"}},
        {"SELECT * FROM PRODUTO AS P INNER JOIN [ITEM VENDA] I ON I.ID = P.ID LEFT OUTER JOIN X ON X.A = I.A",
         {"PRODUTO P", "[ITEM VENDA] I", "X X"}},
        {"SELECT * FROM A, B BB ORDER BY 1", {"A A", "B BB"}},
        {"SELECT * FROM A WITH (NOLOCK) WHERE 1 = 1", {"A A"}},
        {"SELECT * FROM (SELECT * FROM Q) D JOIN R ON R.K = D.K", {"R R"}},
        {"SELECT (SELECT 1 FROM U) FROM T", {"T T"}},
        {"SELECT 1", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command.toStdString());
        QStringList got;
        for (const FromTable& t : fromTables(c.command))
            got.append(t.table + ' ' + t.alias);
        EXPECT_EQ(got, c.tables);
    }
}

} // namespace
