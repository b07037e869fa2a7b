// The cursor adapter on a real engine: identities, triggers that add their
// own row counts, conflicts with another user's change, rollbacks of a save
// that fails half-way, Unicode text and exact decimals.
#include "sqlserver_fixture.h"

#include "data/ccursoradapter.h"
#include "data/cdata.h"

using namespace ajustor;
using ajustor::test::SqlServerSuite;

namespace {

// A parent table with an identity and a child table that carries the parent's id, each behind its
// own adapter. SetUp creates the tables, then configures, links and initialises the adapters, and
// loads only the parent; a test that needs the child queries it itself.
class AdapterOnServer : public SqlServerSuite {
protected:
    void SetUp() override {
        SqlServerSuite::SetUp();
        // A skip or a fatal assertion in the base SetUp only leaves that function, so without this
        // check the setup would go on without a usable database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The check constraint gives the tests a row that the server refuses, and nvarchar keeps
        // the text that a varchar column could lose.
        ASSERT_TRUE(
            exec("create table dbo.produto (id int identity primary key, nome nvarchar(40) not null, "
                 "preco decimal(18,4) null check (preco >= 0), criado datetime not null default getdate())"));
        ASSERT_TRUE(
            exec("create table dbo.item (id int not null, linha int not null, texto varchar(20) null, "
                 "primary key (id, linha))"));
        // This table has an identity of its own. The two seed rows below leave 3 rows here, so the
        // next product gets id 3 while its trigger takes numbers 4 and 5: reading @@identity after
        // the insert would give 5.
        ASSERT_TRUE(exec("create table dbo.registro (n int identity, texto varchar(50))"));
        // A trigger that writes rows of its own: its counts must not pass for the statement's.
        ASSERT_TRUE(exec(
            "create trigger dbo.produto_registra on dbo.produto after insert, update as\n"
            "insert into dbo.registro (texto) select 'produto ' + cast(id as varchar(10)) from inserted\n"
            "insert into dbo.registro (texto) values ('mais um')"));
        ASSERT_TRUE(exec("insert into dbo.produto (nome, preco) values (N'Café', 10.5), (N'Chá', null)"));
        // The order fixes the positions the tests rely on: row 0 is id 1, Café, and row 1 is id 2,
        // Chá.
        produto.SelectCmd = "select id, nome, preco, criado from dbo.produto order by id";
        produto.Alias = "curProduto";
        produto.KeyFieldList = "id";
        // The id is left out because the server assigns it. The child's list below includes it,
        // since there the value has to be written.
        produto.UpdatableFieldList = "nome, preco";
        produto.UpdateNameList = "id dbo.produto.id, nome dbo.produto.nome, preco dbo.produto.preco";
        item.SelectCmd = "select id, linha, texto from dbo.item";
        item.Alias = "curItem";
        // The link uses the name given to the parent adapter's constructor, not its cursor alias
        // curProduto.
        item.ParentCursor = "cadProduto";
        item.KeyFieldList = "id, linha";
        item.UpdatableFieldList = "id, linha, texto";
        item.UpdateNameList = "id dbo.item.id, linha dbo.item.linha, texto dbo.item.texto";
        // Each adapter receives the whole group, itself included, as pointers to members of this
        // fixture, which therefore have to outlive their use.
        produto.setSiblings({&produto, &item});
        item.setSiblings({&produto, &item});
        ASSERT_TRUE(produto.Init());
        ASSERT_TRUE(item.Init());
        ASSERT_TRUE(produto.Query());
    }

    ccursoradapter produto{"cadProduto"};
    ccursoradapter item{"cadItem"};
};

// The child rows are given no id: when they are added, the parent's number does not exist yet. One
// call on the parent must insert it, fetch the identity, pass it to the children and save them
// too.
TEST_F(AdapterOnServer, NewIdentityReachesTheChildrenAndTriggersDoNotCount) {
    Cursor* p = produto.cursor();
    p->append();
    p->setField("nome", QString::fromUtf8("Pão de queijo ☃"));
    // Currency counts ten-thousandths. The division and multiplication cut the last four digits to
    // zero, giving 123456789012340000, and adding 1234 makes 12345678901234.1234. Its 18 digits
    // are more than a double can hold reliably.
    p->setField("preco", Value(Currency{123456789012345678LL / 10000 * 10000 + 1234}));
    // A condition that is never true gives an empty cursor with the right columns, ready for new
    // rows.
    ASSERT_TRUE(item.Query("1 = 0"));
    for (int n = 1; n <= 2; ++n) {
        item.cursor()->append();
        item.cursor()->setField("linha", n);
        item.cursor()->setField("texto", QStringLiteral("linha %1").arg(n));
    }
    ASSERT_TRUE(produto.AcceptChanges()) << produto.lastError().toStdString();
    const QString id = scalar("select max(id) from dbo.produto");
    EXPECT_EQ(p->field("id").toText(), id);
    EXPECT_EQ(scalar("select count(*) from dbo.item where id = " + id), "2");
    EXPECT_EQ(scalar("select nome from dbo.produto where id = " + id), QString::fromUtf8("Pão de queijo ☃"));
    EXPECT_EQ(scalar("select cast(preco as varchar(40)) from dbo.produto where id = " + id),
              "12345678901234.1234");
    EXPECT_TRUE(item.cursor()->changedRows().empty());
}

// The other user's update comes after the cursor was loaded, so the save still compares with the
// old name Café, finds no such row and must fail rather than overwrite.
TEST_F(AdapterOnServer, AnotherUsersChangeIsAConflictAndNothingIsWritten) {
    produto.DisplayUpdateErrors = false;
    ASSERT_TRUE(exec("update dbo.produto set nome = N'Café expresso' where nome = N'Café'"));
    Cursor* c = produto.cursor();
    c->goTo(0);
    c->setField("nome", "Café coado");
    EXPECT_FALSE(produto.AcceptChanges());
    EXPECT_EQ(scalar("select nome from dbo.produto where id = 1"), QString::fromUtf8("Café expresso"));
    // The edit stays pending after the conflict, so what the user typed is not lost.
    EXPECT_EQ(c->rowChange(0), Cursor::RowChange::Updated);
    // The program's own transaction counter and the server's must both be back at zero.
    EXPECT_EQ(window->Data()->TransactionLevel, 0);
    EXPECT_EQ(scalar("select @@trancount"), "0");
}

TEST_F(AdapterOnServer, AFailureHalfWayRollsBackTheRowsBeforeIt) {
    produto.DisplayUpdateErrors = false;
    Cursor* c = produto.cursor();
    c->goTo(0);
    c->setField("nome", "Primeiro");
    c->goTo(1);
    c->setField("preco", Value(Currency{-10000})); // breaks the check constraint
    // An update of one product makes the trigger add two rows here, so an unchanged count shows
    // that row 0's update was undone together with its side effects.
    const QString logged = scalar("select count(*) from dbo.registro");
    EXPECT_FALSE(produto.AcceptChanges());
    EXPECT_EQ(scalar("select nome from dbo.produto where id = 1"), QString::fromUtf8("Café"));
    EXPECT_EQ(scalar("select count(*) from dbo.registro"), logged); // the trigger's rows went too
    // Row 0 was accepted by the server before row 1 failed, yet it must count as changed again,
    // because the rollback took its update away.
    EXPECT_EQ(c->changedRows(), (std::vector<int>{0, 1}));
    EXPECT_EQ(scalar("select @@trancount"), "0");

    // Only the refused price is corrected. The second save must also send row 0, whose change was
    // kept from the first attempt.
    c->setField("preco", Value(Currency{20000}));
    ASSERT_TRUE(produto.AcceptChanges()) << produto.lastError().toStdString();
    EXPECT_EQ(scalar("select nome from dbo.produto where id = 1"), "Primeiro");
    EXPECT_EQ(scalar("select cast(preco as varchar(40)) from dbo.produto where id = 2"), "2.0000");
}

// The delete finds no row to remove, which counts as a conflict. The cursor must then take back
// its deletion mark.
TEST_F(AdapterOnServer, DeleteOfARowAnotherUserRemovedBringsItBack) {
    produto.DisplayUpdateErrors = false;
    ASSERT_TRUE(exec("delete from dbo.produto where id = 2"));
    Cursor* c = produto.cursor();
    c->goTo(1);
    EXPECT_FALSE(produto.Delete());
    EXPECT_FALSE(c->isDeleted(1));
    EXPECT_EQ(scalar("select count(*) from dbo.produto"), "1");
}

TEST_F(AdapterOnServer, RowByRowSavesOfOneShapeStillCountEveryRowAndTakeEveryIdentity) {
    // From the second row of a shape on, the statement runs prepared.
    produto.IsBatchUpdate = false;
    produto.DisplayUpdateErrors = false;
    ASSERT_TRUE(
        exec("insert into dbo.produto (nome, preco) values (N'Mate', 1), (N'Suco', 2), (N'Água', 3)"));
    ASSERT_TRUE(produto.Query());
    Cursor* c = produto.cursor();
    ASSERT_EQ(c->rowCount(), 5);
    // Column 1 is nome, the second column in the select list.
    for (int r = 0; r < 5; ++r)
        c->setValueAt(r, 1, QStringLiteral("Produto número %1 ☕").arg(r));
    ASSERT_TRUE(produto.AcceptChanges()) << produto.lastError().toStdString();
    EXPECT_EQ(scalar("select count(*) from dbo.produto where nome like N'Produto número % ☕'"), "5");

    // A row another user changed fails the save at its turn; the rows
    // before it are undone.
    ASSERT_TRUE(exec("update dbo.produto set nome = N'Outro' where id = 4"));
    // Row 3 holds id 4, so rows 0 to 2 are written before the conflict is met and have to be
    // rolled back.
    for (int r = 0; r < 5; ++r)
        c->setValueAt(r, 1, QStringLiteral("Segunda %1").arg(r));
    const QString logged = scalar("select count(*) from dbo.registro");
    EXPECT_FALSE(produto.AcceptChanges());
    EXPECT_EQ(scalar("select count(*) from dbo.produto where nome like 'Segunda%'"), "0");
    EXPECT_EQ(scalar("select count(*) from dbo.registro"), logged);
    EXPECT_EQ(c->changedRows().size(), 5u);
    EXPECT_EQ(scalar("select @@trancount"), "0");
    // Drops the five pending edits, which would otherwise go out with the new rows and fail that
    // save too.
    c->revertChanges();

    // New rows, each its own identity.
    for (int n = 0; n < 3; ++n) {
        c->append();
        c->setField("nome", QStringLiteral("Novo %1").arg(n));
        c->setField("preco", Value(Currency{(n + 1) * 10000}));
    }
    ASSERT_TRUE(produto.AcceptChanges()) << produto.lastError().toStdString();
    // The new rows follow the five existing ones, at 5 to 7, and column 0 is id. Each is looked up
    // on the server by its own name, so an identity given to the wrong row is noticed.
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(c->valueAt(5 + n, 0).toText(),
                  scalar(QStringLiteral("select id from dbo.produto where nome = 'Novo %1'").arg(n)));
}

} // namespace
