// Start-up's check of the WinProp table against the scripted server.
#include "app/winpropcheck.h"
#include "properties/winprop.h"
#include "tests/data/tds_fixture.h"
#include "tests/support/qt_printers.h"

using namespace ajustor;
using namespace ajustor::tds;

namespace {

using WinPropCheck = ajustor::test::DataTds;

const QString CR(QChar(13));

TEST_F(WinPropCheck, PresentTableSendsNoCreation)
{
    // One row back means the table exists; the next test sends the same column with no rows, which
    // means it does not.
    server.on(winprop::existsQuery, Reply{ResultSet{{{"Name", "sysname"}}, {{"WinProp"}}}});
    EXPECT_TRUE(ensureWinPropTable());
    EXPECT_FALSE(sent().contains(winprop::createStatement));
    EXPECT_TRUE(sent().contains(winprop::existsQuery));
    EXPECT_TRUE(box.shown().empty());
}

TEST_F(WinPropCheck, MissingTableIsCreatedWithTheExactStatement)
{
    server.on(winprop::existsQuery, Reply{ResultSet{{{"Name", "sysname"}}, {}}});
    server.on(winprop::createStatement, Reply{});
    EXPECT_TRUE(ensureWinPropTable());
    EXPECT_EQ(lastStatement().text, winprop::createStatement);
    EXPECT_TRUE(box.shown().empty());
    // The cursor of the existence query must not stay open once the check is over.
    EXPECT_FALSE(session.isOpen("curWinProp"));
}

TEST_F(WinPropCheck, FailuresShowTheStatementErrorAndStopStartUp)
{
    // The same refusal is played twice, first for the existence query and then for the creation,
    // to tell the two message prefixes apart.
    Error denied;
    denied.number = 262;
    denied.severity = 14;
    denied.message = "CREATE TABLE permission denied in database 'db'.";

    server.on(winprop::existsQuery, Reply{denied});
    EXPECT_FALSE(ensureWinPropTable());
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_TRUE(box.shown()[0].message.startsWith(winprop::existsMessage)) << box.shown()[0].message.toStdString();
    // A query that failed is not taken for an absent table, so no creation may follow it.
    EXPECT_FALSE(sent().contains(winprop::createStatement));

    // Without this the box would still hold the first message and the size check below would see
    // two.
    box.clear();
    server.on(winprop::existsQuery, Reply{ResultSet{{{"Name", "sysname"}}, {}}});
    server.on(winprop::createStatement, Reply{denied});
    EXPECT_FALSE(ensureWinPropTable());
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_TRUE(box.shown()[0].message.startsWith(winprop::createMessage));
    // The server's own text follows the fixed prefix.
    EXPECT_TRUE(box.shown()[0].message.contains("CREATE TABLE permission denied"));
}

} // namespace
