// The data environment against the scripted server: one transaction around
// every adapter it saves, every adapter queried and cleared, groups.
#include "tds_fixture.h"

#include "core/datesettings.h"
#include "data/ccursoradapter.h"
#include "data/cdataenvironment.h"
#include "tests/support/qt_printers.h"

using namespace ajustor;
using namespace ajustor::tds;
using ajustor::test::DataTds;

namespace {

// Three adapters alike but for their table. The first and third share a group and the second has
// none, so a group query has to skip one in the middle.
class DataEnvironment : public DataTds {
protected:
    void SetUp() override {
        DataTds::SetUp();
        // The commands are written in lower case, but the rules and the checks use upper case, the
        // form in which the tests see the statements sent.
        for (auto [adapter, table] : {std::pair{&a, "ta"}, std::pair{&b, "tb"}, std::pair{&c, "tc"}}) {
            adapter->SelectCmd = QStringLiteral("select id, v from %1").arg(table);
            adapter->Alias = QStringLiteral("cur_%1").arg(table);
            adapter->KeyFieldList = "id";
            adapter->UpdatableFieldList = "v";
            adapter->UpdateNameList = QStringLiteral("id %1.id, v %1.v").arg(table);
            server.addRule(
                Rule::regex(QStringLiteral("^SELECT ID, V FROM %1").arg(QString(table).toUpper()),
                            Reply{ResultSet{{{"id", "int"}, {"v", "varchar(10)"}}, {{1, "x"}, {2, "y"}}}}));
        }
        a.Group = "cabecalho";
        c.Group = "cabecalho";
        // The order of adding is the order in which the tests expect the adapters to be queried
        // and saved.
        for (ccursoradapter* x : {&a, &b, &c})
            ASSERT_TRUE(env.add(x));
        // From here on, the recorded requests are those of the test itself.
        server.clearRequests();
    }
    // Begin, commit and rollback are recorded as requests of their own kind, so they are not
    // looked for among the statements.
    QStringList transactions() const {
        QStringList out;
        for (const Request& r : server.requests(Request::Kind::Transaction))
            out.append(r.text);
        return out;
    }
    QStringList selects() const {
        QStringList out;
        for (const QString& s : sent())
            if (s.startsWith("SELECT"))
                out.append(s);
        return out;
    }

    // Declared before the environment, which is given pointers to them. Members are destroyed in
    // reverse order, so the adapters outlive it.
    ccursoradapter a{"cadA"}, b{"cadB"}, c{"cadC"};
    cdataenvironment env;
};

TEST_F(DataEnvironment, GroupQueryRunsThatGroupInOrder) {
    // Two adapters carry the group name, but it is listed once.
    EXPECT_EQ(env.GroupList(), QStringList{"cabecalho"});
    ASSERT_TRUE(env.Query("cabecalho"));
    EXPECT_EQ(selects(), (QStringList{"SELECT ID, V FROM TA", "SELECT ID, V FROM TC"}));
    server.clearRequests();
    ASSERT_TRUE(env.Query());
    EXPECT_EQ(selects().size(), 3);
}

// The failure is put in the middle on purpose: the third adapter must still be queried, while the
// result as a whole is false.
TEST_F(DataEnvironment, QueryRunsEveryAdapterAndAFailedOneIsLeftEmpty) {
    ASSERT_TRUE(env.Query());
    ASSERT_EQ(b.cursor()->rowCount(), 2);
    server.addRule(
        Rule::regex("^SELECT ID, V FROM TB", Reply{test::serverError(208, "Invalid object name 'tb'.")}));
    server.clearRequests();
    EXPECT_FALSE(env.Query());
    EXPECT_EQ(selects().size(), 3);
    // The failed adapter keeps an open cursor with no rows, not a null one.
    ASSERT_NE(b.cursor(), nullptr);
    EXPECT_EQ(b.cursor()->rowCount(), 0); // not the rows of the query before
    EXPECT_EQ(c.cursor()->rowCount(), 2);
}

// The first adapter saves, the second fails and the third is not tried. Even the first must keep
// its row marked as changed, because the rollback undid its update on the server.
TEST_F(DataEnvironment, OneFailureRollsEverySaveBackAndKeepsEveryBuffer) {
    ASSERT_TRUE(env.Query());
    for (ccursoradapter* x : {&a, &b, &c}) {
        x->cursor()->goTo(0);
        x->cursor()->setField("v", "novo");
    }
    server.addRule(Rule::regex("^UPDATE \\[TA\\]", Reply{RowCount{1}, ResultSet{{{"n", "int"}}, {{1}}}}));
    // No error is sent here. An update that reports 0 rows touched is enough to count as a failed
    // save.
    server.addRule(Rule::regex("^UPDATE \\[TB\\]", Reply{RowCount{0}, ResultSet{{{"n", "int"}}, {{0}}}}));
    server.clearRequests();
    EXPECT_FALSE(env.AcceptChanges());
    EXPECT_EQ(transactions().count("BEGIN TRANSACTION"), 1);
    EXPECT_EQ(transactions().count("COMMIT TRANSACTION"), 0);
    // At least one, since the test does not fix how many rollbacks are sent.
    EXPECT_GE(transactions().count("ROLLBACK TRANSACTION"), 1);
    for (const QString& s : sent())
        EXPECT_FALSE(s.startsWith("UPDATE [TC]")) << s.toStdString(); // nothing after the failure
    for (ccursoradapter* x : {&a, &b, &c})
        EXPECT_EQ(x->cursor()->changedRows(), std::vector<int>{0}) << x->name().toStdString();

    // Matches all three tables and takes over from the rules above, so the second save finds every
    // row. It works only because the changes were kept, and it commits once for all three.
    server.addRule(Rule::regex("^UPDATE", Reply{RowCount{1}, ResultSet{{{"n", "int"}}, {{1}}}}));
    server.clearRequests();
    EXPECT_TRUE(env.AcceptChanges());
    EXPECT_EQ(transactions().count("COMMIT TRANSACTION"), 1);
    for (ccursoradapter* x : {&a, &b, &c})
        EXPECT_TRUE(x->cursor()->changedRows().empty());
}

// The child is added to the environment and also belongs to cadA, so it could be reached by two
// ways. It must be queried once and its change sent once.
TEST_F(DataEnvironment, AChildIsSavedByItsParentOnly) {
    ccursoradapter child("cadFilho");
    child.SelectCmd = "select id, v from tf";
    child.Alias = "cur_tf";
    child.ParentCursor = "cadA";
    child.KeyFieldList = "id";
    child.UpdatableFieldList = "v";
    child.UpdateNameList = "id tf.id, v tf.v";
    server.addRule(Rule::regex("^SELECT ID, V FROM TF",
                               Reply{ResultSet{{{"id", "int"}, {"v", "varchar(10)"}}, {{1, "f"}}}}));
    ASSERT_TRUE(env.add(&child));
    ASSERT_TRUE(env.Query());
    EXPECT_EQ(selects().count("SELECT ID, V FROM TF"), 1); // refreshed by its parent, not again
    child.cursor()->goTo(0);
    child.cursor()->setField("v", "g");
    server.addRule(Rule::regex("^UPDATE", Reply{RowCount{1}, ResultSet{{{"n", "int"}}, {{1}}}}));
    server.clearRequests();
    ASSERT_TRUE(env.AcceptChanges());
    EXPECT_EQ(sent().filter("UPDATE [TF]").size(), 1);
}

// With 2026 as the current year and nothing ahead, 30 is read as 1930. Creating an environment
// widens the window, so 30 becomes 2030 while 47 still falls in 1947.
TEST(DataEnvironmentSettings, CreationPutsTheTwoDigitYearWindowInForce) {
    // Fixed so that the expected centuries do not depend on the day the test runs.
    setFixedCurrentYear(2026);
    setTwoDigitYearsAhead(0); // as another part of the program might have left it
    EXPECT_EQ(Value("01/02/30").toDate(), QDate(1930, 2, 1));
    {
        cdataenvironment env;
        EXPECT_EQ(Value("01/02/30").toDate(), QDate(2030, 2, 1));
        EXPECT_EQ(Value("01/02/47").toDate(), QDate(1947, 2, 1));
    }
    // The setting is not tied to the environment's lifetime, so the test takes its fixed year back
    // itself.
    setFixedCurrentYear(0);
}

} // namespace
