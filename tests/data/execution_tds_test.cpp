// Statements through SQLSelect / SQLExecute against the scripted server.
#include "tds_fixture.h"

#include "shell/core/cursor.h"

using namespace ajustor;
using namespace ajustor::tds;
using ajustor::test::DataTds;

namespace {

using Execution = DataTds;

TEST_F(Execution, SelectFillsNamedCursorBetweenNocountOnAndOff)
{
    server.on("select * from t",
              Reply{ResultSet{{{"id", "int"}, {"name", "varchar(20)"}}, {{1, "um"}, {2, "dois"}}}});
    ASSERT_TRUE(SQLSelect("select * from t", "curT", "Erro"));
    EXPECT_EQ(sent(), (QStringList{"SET NOCOUNT ON", "select * from t", "SET NOCOUNT OFF"}));
    Cursor* c = session.current();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->alias(), "curT");
    EXPECT_EQ(c->rowCount(), 2);
    EXPECT_EQ(ROWCOUNT(), 2);
    c->goTop();
    EXPECT_EQ(c->field("id"), Value(qint64(1)));
    EXPECT_EQ(c->field("NAME"), Value("um"));
    EXPECT_TRUE(box.shown().empty());
}

} // namespace
