// The cursor adapter on a real engine with a computed column and an
// identity: the server's description keeps them out of what is written.
#include "sqlserver_fixture.h"

#include "core/published.h"
#include "data/ccursoradapter.h"
#include "data/cdata.h"

using namespace ajustor;
using ajustor::test::SqlServerSuite;

namespace {

class DescriptionOnServer : public SqlServerSuite {
protected:
    void SetUp() override {
        SqlServerSuite::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(exec("create table dbo.conta (id int identity primary key, qtd int not null, "
                         "preco decimal(18,2) not null, total as qtd * preco)"));
        ASSERT_TRUE(exec("insert into dbo.conta (qtd, preco) values (2, 1.50)"));
    }
};

TEST_F(DescriptionOnServer, ComputedColumnAndIdentityAreLeftToTheServer) {
    struct Case {
        const char* name;
        const char* select;
    };
    const Case cases[] = {
        {"a statement without markers", "select id, qtd, preco, total from dbo.conta order by id"},
        // Babelfish describes no statement with parameters: the driver's
        // flags serve instead.
        {"a statement with a marker",
         "select id, qtd, preco, total from dbo.conta where qtd >= ?vMinimo order by id"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        PublishScope published{};
        published.set("vMinimo", Value(0));
        ccursoradapter conta("cadConta");
        conta.SelectCmd = k.select;
        conta.Alias = "curConta";
        conta.KeyFieldList = "id";
        // The computed column is listed too, as a form that shows it might.
        conta.UpdatableFieldList = "qtd, preco, total";
        conta.UpdateNameList =
            "id dbo.conta.id, qtd dbo.conta.qtd, preco dbo.conta.preco, total dbo.conta.total";
        ASSERT_TRUE(conta.Init());
        ASSERT_TRUE(conta.Query()) << conta.lastError().toStdString();
        Cursor* c = conta.cursor();
        c->goTo(0);
        c->setField("qtd", 3);
        c->setField("total", Value(Currency{9990000}));
        c->append();
        c->setField("qtd", 4);
        c->setField("preco", Value(Currency{25000}));
        c->setField("total", Value(Currency{10000}));
        ASSERT_TRUE(conta.AcceptChanges()) << conta.lastError().toStdString();
        const QString id = scalar("select max(id) from dbo.conta");
        EXPECT_EQ(c->field("id").toText(), id);
        EXPECT_EQ(rows("select qtd, cast(total as varchar(20)) from dbo.conta order by id"),
                  (test::Rows{{"3", "4.50"}, {"4", "10.00"}}));
        ASSERT_TRUE(exec("delete from dbo.conta where id = " + id + "; update dbo.conta set qtd = 2"));
    }
}

} // namespace
