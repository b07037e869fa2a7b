// The residual scan's read of the module texts on a real SQL Server: every
// module of the database with its schema, name, type and whole text.
#include "sqlserver_fixture.h"

#include "compat/compatbatch.h"
#include "compat/residualreader.h"

#include <algorithm>

using namespace ajustor;
using ajustor::test::SqlServerSuite;

TEST_F(SqlServerSuite, ResidualScanReadsEveryModuleText) {
    // CREATE SCHEMA must be alone in its batch, so it gets its own call.
    exec("create schema vendas");
    exec("create table vendas.pedido (id int, n int)");
    // The layout matters: "set rowcount 10" is on the third line of the text, before a delete. The
    // raiserror below it is inside a comment and must not become a finding.
    exec("create procedure vendas.limita as\nbegin\n  set rowcount 10\n  -- raiserror 1 'em comentário'\n"
         "  delete from vendas.pedido where n = 0\nend");
    exec("create procedure dbo.opcao as\nexec sp_dboption 'loja', 'trunc. log on chkpt.', 'true'");
    // The word appears only inside a string literal, so this view must be read but yield no
    // finding.
    exec("create view dbo.limpa as select 'compute' as c");
    exec("create trigger vendas.tr_pedido on vendas.pedido for insert as\nbegin\n  set nocount on\nend");

    const auto read = readModuleTexts(session, "Falha");
    ASSERT_TRUE(read.has_value());
    // Returns the end iterator when nothing matches, so a result has to be checked before it is
    // dereferenced.
    const auto find = [&](const QString& name) {
        return std::find_if(read->begin(), read->end(), [&](const ModuleText& m) {
            return m.name.compare(name, Qt::CaseInsensitive) == 0;
        });
    };
    for (const char* name : {"limita", "opcao", "limpa", "tr_pedido"})
        EXPECT_NE(find(name), read->end()) << name;
    EXPECT_EQ(read->size(), 4) << "only the database's own modules";
    const auto limita = find("limita");
    ASSERT_NE(limita, read->end());
    EXPECT_EQ(limita->schema, "vendas");
    EXPECT_EQ(limita->type, "P");
    EXPECT_EQ(find("limpa")->type, "V");
    EXPECT_EQ(find("tr_pedido")->type, "TR");
    // Compared with the text the server stores, so a definition cut short or altered on the way
    // fails.
    EXPECT_EQ(limita->definition, definitionNamed("limita"));
    // The read must close its cursor and leave nothing open in the session.
    EXPECT_FALSE(session.isOpen("curModulos"));

    // Four modules go in and two findings come out: the row count limit in limita and the
    // sp_dboption call in opcao.
    const QList<ResidualFinding> found = ResidualScanner(compatibilizationBatch()).scan(*read);
    ASSERT_EQ(found.size(), 2);
    const auto of = [&](ResidualConstruct c) {
        return std::find_if(found.begin(), found.end(),
                            [&](const ResidualFinding& f) { return f.construct == c; });
    };
    const auto rowcount = of(ResidualConstruct::RowcountBeforeChange);
    ASSERT_NE(rowcount, found.end());
    EXPECT_EQ(rowcount->matched, "set rowcount 10");
    EXPECT_EQ(rowcount->line, 3);
    const auto dboption = of(ResidualConstruct::SpDboption);
    ASSERT_NE(dboption, found.end());
    EXPECT_EQ(dboption->line, 2);
}
