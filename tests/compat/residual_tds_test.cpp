// Reading the module texts for the residual scan from the scripted server:
// the one statement that goes out, the rows it brings, a failed read.
#include "compat_fixture.h"

#include "compat/compatbatch.h"
#include "compat/residualreader.h"

using namespace ajustor;
using namespace ajustor::tds;
using ajustor::test::CompatTds;

namespace {

// The columns of the scripted answer, in the order in which each row lists its values: schema,
// name, type, definition. A row given in another order would put its texts in the wrong fields.
ResultSet modules(const QList<Row>& rows) {
    return ResultSet{{{"sch_name", "sysname"},
                      {"obj_name", "sysname"},
                      {"obj_type", "varchar(2)"},
                      {"definition", "nvarchar(max)"}},
                     rows};
}

} // namespace

TEST_F(CompatTds, ModuleTextsAreReadInOneStatement) {
    ASSERT_TRUE(login());
    server.on(QString::fromLatin1(kResidualModulesQuery),
              Reply{modules({Row{"dbo", "prc_ação", "P", "create procedure prc_ação as\nraiserror 1 'não'"},
                             Row{"vendas", "tr_x", "TR", Value()}})});
    // Drops the requests of the login before the statements are counted.
    server.clearRequests();
    const auto read = readModuleTexts(window->dataSession(), "Falha");
    ASSERT_TRUE(read.has_value());
    // Counts this one statement rather than comparing the whole list, so a second read of the
    // modules would fail.
    EXPECT_EQ(sent().count(QString::fromLatin1(kResidualModulesQuery)), 1) << sent().join('\n').toStdString();
    ASSERT_EQ(read->size(), 2);
    EXPECT_EQ((*read)[0].schema, "dbo");
    EXPECT_EQ((*read)[0].name, "prc_ação");
    EXPECT_EQ((*read)[0].type, "P");
    // The definition came as NULL. The row is kept, with an empty text, and the scan below finds
    // nothing in it.
    EXPECT_EQ((*read)[1].definition, QString()) << "a module without a readable text";
    // The cursor must be closed once the rows are copied, and also after a failed read, as the
    // next test checks.
    EXPECT_FALSE(window->dataSession().isOpen("curModulos"));

    const QList<ResidualFinding> found = ResidualScanner(compatibilizationBatch()).scan(*read);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].name, "prc_ação");
    EXPECT_EQ(found[0].line, 2);
    EXPECT_EQ(found[0].matched, "raiserror 1 'não'");
}

TEST_F(CompatTds, FailedModuleReadIsShownAndGivesNothing) {
    ASSERT_TRUE(login());
    Error e;
    e.number = 229;
    e.message = "A permissão SELECT foi negada";
    server.on(QString::fromLatin1(kResidualModulesQuery), Reply{e});
    EXPECT_FALSE(readModuleTexts(window->dataSession(), "Falha ao ler os objetos").has_value());
    ASSERT_FALSE(messages().isEmpty());
    // The text handed in by the caller has to appear in the message shown, so that the user sees
    // which action failed.
    EXPECT_TRUE(messages().last().contains("Falha ao ler os objetos"));
    EXPECT_FALSE(window->dataSession().isOpen("curModulos"));
}
