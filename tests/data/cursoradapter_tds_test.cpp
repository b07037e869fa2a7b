// The cursor adapter against the scripted server: what its queries and its
// saves send, and what the cursor holds afterwards.
#include "tds_fixture.h"

#include "data/ccursoradapter.h"
#include "tests/support/qt_printers.h"

using namespace ajustor;
using namespace ajustor::tds;
using ajustor::test::DataTds;

namespace {

// Holds one adapter, produto, fully set up by hand with its schema, key, updatable columns and
// their targets, and the answers that the tests script for it. A test adds rules for the SELECT
// and the row statements, runs the adapter, and then checks three things: the texts and parameters
// sent, the transaction requests, and what the cursor still holds as changed. Rules and recorded
// requests pile up during a test, so the tests clear the requests just before the step they check.
class CursorAdapter : public DataTds {
protected:
    void SetUp() override {
        DataTds::SetUp();
        // The line comment stands before "order by" on purpose: if the lines were merely joined,
        // it would swallow the ordering.
        produto.SelectCmd = "select id, nome, preco from dbo.produto p\n-- every product\norder by nome";
        produto.Alias = "curProduto";
        produto.CursorSchema = "id i, nome c(40), preco n(18,2)";
        produto.KeyFieldList = "id";
        produto.UpdatableFieldList = "nome, preco";
        produto.UpdateNameList = "id dbo.produto.id, nome dbo.produto.nome, preco dbo.produto.preco";
        produto.Buffering = ccursoradapter::BufferMode::Table; // rows go in batches
        ASSERT_TRUE(produto.Init());
    }

    // With this mark on the result's column the adapter need not ask the server whether the table
    // has an identity; compare the child table in the parent and child test, which has none.
    static tds::Column identityColumn(const QString& name) {
        tds::Column c(name, "int");
        c.identity = true;
        return c;
    }
    // Currency counts ten-thousandths, so 105000 is 10.50. The second row has a null price for the
    // test of null originals.
    ResultSet products() const {
        return ResultSet{{identityColumn("id"), {"nome", "nvarchar(40)"}, {"preco", "decimal(18,2)"}},
                         {{1, QString::fromUtf8("Café"), Currency{105000}}, {2, "Chá", Value()}}};
    }
    // The same number goes in the count of the statement and in the selected @@ROWCOUNT. A save
    // accepts 1 alone; 0 and 2 are used below to make it fail.
    static Reply touched(qint64 n) { return Reply{RowCount{n}, ResultSet{{{"n", "int"}}, {{n}}}}; }

    // Lists requests of the transaction kind. Savepoints do not show up here: they are sent as
    // ordinary statements and are found through sent().
    QStringList transactions() const {
        QStringList out;
        for (const Request& r : server.requests(Request::Kind::Transaction))
            out.append(r.text);
        return out;
    }

    ccursoradapter produto{"cadProduto"};
};

// The filter must land before ORDER BY, not at the end of the text. The second query differs from
// the first in its filter alone, and that does not count as a new statement: it takes one trip,
// with no description request.
TEST_F(CursorAdapter, QueryAddsTheFilterAtTheTopLevelInOneRoundTrip) {
    server.addRule(Rule::regex("^SELECT ID", Reply{products()}));
    ASSERT_TRUE(produto.Query("status = 2"));
    // The first fill of a statement also asks for its columns' description.
    EXPECT_EQ(produto.roundTrips(), 2);
    EXPECT_EQ(sent().filter("sp_describe_first_result_set").size(), 1);
    server.clearRequests();
    ASSERT_TRUE(produto.Query("status = 1"));
    // The comment is gone with the line breaks, so it swallows nothing.
    EXPECT_EQ(sent(),
              QStringList{"SELECT ID, NOME, PRECO FROM DBO.PRODUTO P WHERE status = 1 ORDER BY NOME"});
    EXPECT_EQ(produto.roundTrips(), 1);
    // The filter given to Query serves that call and is not left behind in the property.
    EXPECT_TRUE(produto.Filter.isEmpty());
    Cursor* c = produto.cursor();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->rowCount(), 2);
    EXPECT_TRUE(c->changedRows().empty());
}

// Fill without data asks for an empty result through the condition 1 = 0, and the cursor takes its
// columns from the answer. The first fill also asks for the description, hence the look at the
// first request alone; after the second fill the whole list is compared.
TEST_F(CursorAdapter, NoDataFillAsksForNoRowsWithoutFmtOnly) {
    server.addRule(Rule::regex("^SELECT ID", Reply{ResultSet{products().columns, {}}}));
    ASSERT_TRUE(produto.Fill());
    EXPECT_EQ(sent().first(), "SELECT ID, NOME, PRECO FROM DBO.PRODUTO P WHERE 1 = 0 ORDER BY NOME");
    server.clearRequests();
    ASSERT_TRUE(produto.Fill());
    EXPECT_EQ(sent(), QStringList{"SELECT ID, NOME, PRECO FROM DBO.PRODUTO P WHERE 1 = 0 ORDER BY NOME"});
    ASSERT_NE(produto.cursor(), nullptr);
    EXPECT_EQ(produto.cursor()->columnCount(), 3);

    // Nothing updatable: the schema alone, nothing sent.
    ccursoradapter lookup("cadLista");
    lookup.SelectCmd = "select a from t";
    lookup.Alias = "curLista";
    lookup.CursorSchema = "a c(10), v n(10,2)";
    ASSERT_TRUE(lookup.Init());
    server.clearRequests();
    ASSERT_TRUE(lookup.Fill());
    EXPECT_TRUE(sent().isEmpty());
    ASSERT_NE(lookup.cursor(), nullptr);
    // Both numbers come from "v n(10,2)" in the schema, as no server result exists for this
    // cursor.
    EXPECT_EQ(lookup.cursor()->columns().at(1).width, 10);
    EXPECT_EQ(lookup.cursor()->columns().at(1).decimals, 2);
}

// The parameters follow a fixed order: the new values, the key, then the old values of the changed
// columns. The old values in the WHERE make the update miss a row that someone else has changed,
// and the selected row count then tells.
TEST_F(CursorAdapter, SavedRowsGoInOneTransactionWithTypedParametersAndCountedRows) {
    server.addRule(Rule::regex("^SELECT ID", Reply{products()}));
    ASSERT_TRUE(produto.Query());
    Cursor* c = produto.cursor();
    c->goTo(0);
    c->setField("nome", QString::fromUtf8("Café ☕"));
    c->setField("preco", Value(Currency{123400}));
    server.addRule(Rule::regex("^UPDATE", touched(1)));
    server.clearRequests();
    ASSERT_TRUE(produto.AcceptChanges());
    EXPECT_TRUE(box.shown().empty());
    const Request r = lastStatement();
    EXPECT_EQ(r.text,
              "UPDATE [DBO].[PRODUTO] SET [NOME] = @P1, [PRECO] = @P2 WHERE [ID] = @P3 AND [NOME] = @P4 "
              "AND [PRECO] = @P5;\nSELECT @@ROWCOUNT;");
    const QList<Parameter> got = r.boundParameters();
    ASSERT_EQ(got.size(), 5);
    // The size comes from the value, not from the forty of the column: "Café ☕" has six UTF-16
    // units, the accented letter and the cup being one each.
    EXPECT_EQ(got[0].typeText, "nvarchar(6)");
    EXPECT_EQ(got[0].value, Value(QString::fromUtf8("Café ☕")));
    EXPECT_EQ(got[1].typeText, "decimal(18,2)");
    // 123400 ten-thousandths make 12.34.
    EXPECT_DOUBLE_EQ(got[1].value.toDouble(), 12.34);
    EXPECT_EQ(got[2].value, Value(qint64(1)));
    EXPECT_EQ(got[3].value, Value(QString::fromUtf8("Café")));
    EXPECT_DOUBLE_EQ(got[4].value.toDouble(), 10.5);
    // A request outside any transaction carries 0 here, so this shows that the UPDATE itself ran
    // inside the one that was begun.
    EXPECT_NE(r.transaction, 0u);
    EXPECT_EQ(transactions().count("BEGIN TRANSACTION"), 1);
    EXPECT_EQ(transactions().count("COMMIT TRANSACTION"), 1);
    EXPECT_TRUE(c->changedRows().empty());
    EXPECT_EQ(data->TransactionLevel, 0);
}

// In SQL a comparison with "= NULL" matches no row, so a null original needs IS NULL and takes no
// parameter: @P1 is the new price, @P2 the key. The name was not changed and so is not compared.
TEST_F(CursorAdapter, NullOriginalsCompareWithIsNull) {
    server.addRule(Rule::regex("^SELECT ID", Reply{products()}));
    ASSERT_TRUE(produto.Query());
    Cursor* c = produto.cursor();
    c->goTo(1);
    c->setField("preco", Value(Currency{10000}));
    server.addRule(Rule::regex("^UPDATE", touched(1)));
    ASSERT_TRUE(produto.AcceptChanges());
    EXPECT_EQ(
        lastStatement().text,
        "UPDATE [DBO].[PRODUTO] SET [PRECO] = @P1 WHERE [ID] = @P2 AND [PRECO] IS NULL;\nSELECT @@ROWCOUNT;");
}

// Both changed rows stay pending through all the cases, since a failed save must leave the buffer
// as it was; that is why the same cursor is used again without a new query. Each failure has to
// roll back, commit nothing, show one message and bring the transaction level back to 0.
TEST_F(CursorAdapter, ARowThatChangedOnTheServerFailsTheSaveAndKeepsTheBuffer) {
    server.addRule(Rule::regex("^SELECT ID", Reply{products()}));
    ASSERT_TRUE(produto.Query());
    Cursor* c = produto.cursor();
    c->goTo(0);
    c->setField("nome", "Outro");
    c->goTo(1);
    c->setField("nome", "Mais");
    struct Case {
        const char* name;
        Reply reply;
    };
    const Case cases[] = {
        {"no row", touched(0)},
        {"two rows", touched(2)},
        {"an error after the first result",
         Reply{RowCount{1}, ResultSet{{{"n", "int"}}, {{1}}}, test::serverError(547, "conflito de chave")}},
        {"an error before", Reply{test::serverError(2627, "chave duplicada")}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        server.clearRules();
        server.addRule(Rule::regex("^UPDATE", k.reply));
        server.clearRequests();
        // Cleared at the start of each pass and not at its end, so the last case's message is
        // still there for the check after the loop.
        box.clear();
        EXPECT_FALSE(produto.AcceptChanges());
        ASSERT_EQ(box.shown().size(), 1u);
        EXPECT_TRUE(
            box.shown()[0].message.endsWith("\rControle interno: Erro na atualização do cursor cadProduto."))
            << box.shown()[0].message.toStdString();
        EXPECT_GE(transactions().count("ROLLBACK TRANSACTION"), 1);
        EXPECT_EQ(transactions().count("COMMIT TRANSACTION"), 0);
        EXPECT_EQ(c->changedRows(), (std::vector<int>{0, 1}));
        // Column 1 is nome; the typed value is kept, not the one read from the server.
        EXPECT_EQ(c->valueAt(0, 1), Value("Outro"));
        EXPECT_EQ(data->TransactionLevel, 0);
    }
    EXPECT_TRUE(box.shown()[0].message.startsWith("2627 - chave duplicada"));
}

// The result marks id as an identity, but with an empty KeyFieldList and no description that does
// not make it a key. Without one, a WHERE on the old name could match several rows, so the save is
// refused before an UPDATE is sent.
TEST_F(CursorAdapter, UpdateAndDeleteWithoutAKeyAreRefused) {
    produto.KeyFieldList.clear();
    ccursoradapter noKey("cadSemChave");
    noKey.SelectCmd = produto.SelectCmd;
    noKey.Alias = "curSemChave";
    noKey.UpdatableFieldList = "nome";
    noKey.UpdateNameList = "nome dbo.produto.nome";
    ASSERT_TRUE(noKey.Init());
    server.addRule(Rule::regex("^SELECT ID", Reply{products()}));
    ASSERT_TRUE(noKey.Query());
    noKey.cursor()->goTo(0);
    noKey.cursor()->setField("nome", "x");
    server.clearRequests();
    EXPECT_FALSE(noKey.AcceptChanges());
    for (const QString& s : sent())
        EXPECT_FALSE(s.startsWith("UPDATE")) << s.toStdString();
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_TRUE(box.shown()[0].message.contains("não tem chave"));
    EXPECT_FALSE(noKey.Delete());
    EXPECT_FALSE(noKey.cursor()->isDeleted(0)); // a failed delete brings its row back
}

// The parent is inserted first, its new identity 42 is copied into the waiting child rows, and
// then the children go out. Both tables share one transaction. The child's cursor column id is the
// parent's key, but its target is dbo.item.produto, so matching is by the cursor's column name and
// not by the table's.
TEST_F(CursorAdapter, NewParentIdentityReachesItsNewChildrenBeforeTheyAreSent) {
    ccursoradapter item("cadItem");
    // The child's column of the parent's key has the key's name.
    item.SelectCmd = "select id, linha, texto from dbo.item";
    item.Alias = "curItem";
    item.ParentCursor = "cadProduto";
    item.KeyFieldList = "id, linha";
    item.UpdatableFieldList = "id, linha, texto";
    item.UpdateNameList = "id dbo.item.produto, linha dbo.item.linha, texto dbo.item.texto";
    // Both adapters are given the same list, and the child's ParentCursor names produto. The child
    // is initialized after that, and the parent then finds it in ChildCursors.
    item.setSiblings({&produto, &item});
    produto.setSiblings({&produto, &item});
    ASSERT_TRUE(item.Init());
    ASSERT_EQ(produto.ChildCursors().size(), 1);
    server.addRule(Rule::regex("^SELECT ID, NOME", Reply{products()}));
    server.addRule(
        Rule::regex("^SELECT ID, LINHA",
                    Reply{ResultSet{{{"id", "int"}, {"linha", "int"}, {"texto", "varchar(20)"}}, {}}}));
    // Opens the parent with no rows. The child is not queried by the test, yet its cursor exists
    // right after this call, so the parent's query has opened it too.
    ASSERT_TRUE(produto.Query("1 = 0"));
    Cursor* p = produto.cursor();
    p->append();
    p->setField("nome", "Novo");
    Cursor* i = item.cursor();
    ASSERT_NE(i, nullptr);
    // The parent's key is deliberately not set in these rows, as it is not known before the parent
    // is inserted.
    for (int n = 1; n <= 2; ++n) {
        i->append();
        i->setField("linha", n);
        i->setField("texto", QStringLiteral("linha %1").arg(n));
    }
    server.addRule(Rule::regex(
        "^INSERT INTO \\[DBO\\]\\.\\[PRODUTO\\]",
        Reply{RowCount{1}, ResultSet{{{"n", "int"}, {"i", "numeric(38,0)"}}, {{1, qint64(42)}}}}));
    // Two child rows go in one request, so the answer has two pairs of count and result. The
    // identity is null, as the child's table has none.
    server.addRule(
        Rule::regex("^INSERT INTO \\[DBO\\]\\.\\[ITEM\\]",
                    Reply{RowCount{1}, ResultSet{{{"n", "int"}, {"i", "numeric(38,0)"}}, {{1, Value()}}},
                          RowCount{1}, ResultSet{{{"n", "int"}, {"i", "numeric(38,0)"}}, {{1, Value()}}}}));
    server.clearRequests();
    ASSERT_TRUE(produto.AcceptChanges());
    // The child's table was not flagged with an identity: the adapter asked.
    EXPECT_EQ(sent().filter("sys.columns").size(), 1);
    const QStringList texts = sent().filter("INSERT");
    ASSERT_EQ(texts.size(), 2);
    // Only the columns given a value, the identity left to the server.
    EXPECT_EQ(texts[0],
              "INSERT INTO [DBO].[PRODUTO] ([NOME]) VALUES (@P1);\nSELECT @@ROWCOUNT, SCOPE_IDENTITY();");
    EXPECT_TRUE(
        texts[1].startsWith("INSERT INTO [DBO].[ITEM] ([PRODUTO], [LINHA], [TEXTO]) VALUES (@P1, @P2, @P3);"))
        << texts[1].toStdString();
    const QList<Parameter> got = lastStatement().boundParameters();
    // Three parameters for each of the two rows, which puts the parent's key at positions 0 and 3.
    ASSERT_EQ(got.size(), 6);
    EXPECT_EQ(got[0].value, Value(qint64(42)));
    EXPECT_EQ(got[3].value, Value(qint64(42)));
    EXPECT_EQ(p->field("id"), Value(qint64(42)));
    EXPECT_TRUE(i->changedRows().empty());
    EXPECT_EQ(transactions().count("BEGIN TRANSACTION"), 1);
    EXPECT_EQ(transactions().count("COMMIT TRANSACTION"), 1);
}

// When the caller already has a transaction open, a save marks a savepoint and on failure goes
// back to it, so the caller's earlier work survives. An UPDATE that touches no row provokes the
// failure.
TEST_F(CursorAdapter, InsideTheCallersTransactionASavepointIsUndoneAlone) {
    server.addRule(Rule::regex("^SELECT ID", Reply{products()}));
    ASSERT_TRUE(produto.Query());
    produto.cursor()->goTo(0);
    produto.cursor()->setField("nome", "x");
    server.addRule(Rule::regex("^UPDATE", touched(0)));
    data->BeginTransaction();
    // Cleared after the caller's BEGIN, so the empty list of transaction requests below speaks of
    // the save alone: it neither began, committed nor rolled back a whole transaction.
    server.clearRequests();
    EXPECT_FALSE(produto.AcceptChanges());
    EXPECT_TRUE(sent().contains("SAVE TRANSACTION AJUSTOR_SP1"));
    EXPECT_TRUE(sent().contains("IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION AJUSTOR_SP1"));
    EXPECT_TRUE(transactions().isEmpty());
    EXPECT_EQ(data->TransactionLevel, 1); // the caller's, still open
    data->RollbackTransaction();
}

// The appended row serves as the example: each column given a value becomes a condition, with LIKE
// for the text and "=" for the price, qualified by the alias P of the select. When nothing is
// found the example returns to the cursor for another try, and a later save must not take it for a
// new product.
TEST_F(CursorAdapter, QueryByExampleUsesEveryChangedColumnAndKeepsTheExampleOutOfSaves) {
    server.addRule(Rule::regex("^SELECT ID", Reply{ResultSet{products().columns, {}}}));
    ASSERT_TRUE(produto.Fill());
    Cursor* c = produto.cursor();
    c->append();
    c->setField("nome", "Caf%");
    c->setField("preco", Value(Currency{105000})); // the last column counts too
    server.clearRequests();
    EXPECT_EQ(produto.QueryByExample(), 0);
    const Request r = lastStatement();
    EXPECT_EQ(r.text,
              "SELECT ID, NOME, PRECO FROM DBO.PRODUTO P WHERE [P].[NOME] LIKE @P1 AND [P].[PRECO] = @P2 "
              "ORDER BY NOME");
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_EQ(box.shown()[0].message, "A pesquisa não encontrou nenhum registro.");
    c = produto.cursor();
    ASSERT_EQ(c->rowCount(), 1);
    EXPECT_EQ(c->field("nome"), Value("Caf%"));
    server.clearRequests();
    EXPECT_TRUE(produto.AcceptChanges());
    for (const QString& s : sent())
        EXPECT_FALSE(s.startsWith("INSERT")) << s.toStdString();
}

// The current row has id 2 at index 1 before the refresh and at index 0 after it. Going back by
// position would land on id 1, so the check on id proves that the key is used.
TEST_F(CursorAdapter, RefreshGoesBackToTheSameKey) {
    server.addRule(Rule::regex("^SELECT ID", Reply{products()}));
    ASSERT_TRUE(produto.Query());
    produto.cursor()->goTo(1);
    // The row moved: the refreshed result holds it first.
    ResultSet moved = products();
    std::swap(moved.rows[0], moved.rows[1]);
    server.addRule(Rule::regex("^SELECT ID", Reply{moved}));
    ASSERT_TRUE(produto.Refresh());
    EXPECT_EQ(produto.cursor()->field("id"), Value(qint64(2)));
}

// The save that meets the broken link fails without sending an UPDATE or showing a message of its
// own, and the edit stays pending. Calling it again is enough: the row is then sent once, not
// twice.
TEST_F(CursorAdapter, ALostLinkSendsNothingAndTheNextSaveGoes) {
    server.addRule(Rule::regex("^SELECT ID", Reply{products()}));
    ASSERT_TRUE(produto.Query());
    produto.cursor()->goTo(0);
    produto.cursor()->setField("nome", "x");
    server.addRule(Rule::regex("^UPDATE", touched(1)));
    server.dropAllConnections();
    server.clearRequests();
    EXPECT_FALSE(produto.AcceptChanges());
    EXPECT_TRUE(sent().filter("UPDATE").isEmpty());
    EXPECT_TRUE(box.shown().empty());
    EXPECT_EQ(produto.cursor()->changedRows(), std::vector<int>{0});
    EXPECT_TRUE(produto.AcceptChanges());
    EXPECT_EQ(sent().filter("UPDATE").size(), 1);
}

// With batches off each row has its own request, and the four statements have the same text with
// different values. That lets the second be prepared and the others run by its handle. A failure
// on the third row must stop the save before the fourth is sent, and still release the handle.
TEST_F(CursorAdapter, RowByRowStatementsOfOneShapeArePreparedOnceAndEveryResultCounts) {
    ResultSet four = products();
    four.rows = {{1, "Café", Currency{10000}},
                 {2, "Chá", Currency{20000}},
                 {3, "Mate", Currency{30000}},
                 {4, "Suco", Currency{40000}}};
    produto.IsBatchUpdate = false;
    const QStringList names{"Café coado", "Chá", "Mate gelado ☃", "Suco"};
    struct Case {
        const char* name;
        Reply third; ///< the answer to the third row's statement
        bool saved;
    };
    const Case cases[] = {
        {"every row touched", touched(1), true},
        {"the third row touched none", touched(0), false},
        {"an error after the third row's count",
         Reply{RowCount{1}, ResultSet{{{"n", "int"}}, {{1}}}, test::serverError(547, "conflito")}, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        server.clearRules();
        server.addRule(Rule::regex("^SELECT ID", Reply{four}));
        ASSERT_TRUE(produto.Query());
        Cursor* c = produto.cursor();
        // The row number added to each name makes all four differ from what was read; "Chá" and
        // "Suco" would otherwise be unchanged and not saved.
        for (int r = 0; r < 4; ++r)
            c->setValueAt(r, 1, QStringLiteral("%1 %2").arg(names[r]).arg(r));
        server.addRule(Rule::regex("^UPDATE", touched(1)));
        // This rule answers the third row, known by its new name. The general UPDATE rule above
        // matches that request too, so this one has to be added after it to take precedence.
        server.addRule(Rule::when(
            [](const Request& r) {
                return r.text.startsWith("UPDATE") && !r.boundParameters().isEmpty() &&
                       r.boundParameters()[0].value == Value("Mate gelado ☃ 2");
            },
            k.third));
        server.clearRequests();
        box.clear();
        EXPECT_EQ(produto.AcceptChanges(), k.saved);
        QStringList calls;
        QList<Request> updates;
        for (const Request& r : server.requests(Request::Kind::Rpc)) {
            calls.append(r.rpcName);
            // The calls that run by handle also carry the statement's text in these records, so
            // they are collected with the others. The release of the handle updates no row and is
            // kept out.
            if (r.text.startsWith("UPDATE") && r.rpcName != "sp_unprepare")
                updates.append(r);
        }
        // The first of the shape goes as it is, the next prepared, then
        // executed by its handle; the handle is released before the end.
        const QStringList expected =
            k.saved ? QStringList{"sp_executesql", "sp_prepexec", "sp_execute", "sp_execute", "sp_unprepare"}
                    : QStringList{"sp_executesql", "sp_prepexec", "sp_execute", "sp_unprepare"};
        EXPECT_EQ(calls, expected);
        // On failure the third row is the last one sent.
        ASSERT_EQ(updates.size(), k.saved ? 4 : 3);
        for (qsizetype i = 0; i < updates.size(); ++i) {
            EXPECT_EQ(updates[i].text,
                      "UPDATE [DBO].[PRODUTO] SET [NOME] = @P1 WHERE [ID] = @P2 AND [NOME] = @P3;"
                      "\nSELECT @@ROWCOUNT;");
            const QList<Parameter> got = updates[i].boundParameters();
            ASSERT_EQ(got.size(), 3);
            EXPECT_EQ(got[0].value, Value(QStringLiteral("%1 %2").arg(names[i]).arg(i)));
            EXPECT_EQ(got[1].value, Value(qint64(i + 1)));
            EXPECT_EQ(got[2].value, four.rows[i][1]);
        }
        // Prepared values are declared by a size that holds the others of
        // the shape, never by one shorter than the value.
        const QList<Parameter> prepared = updates[1].boundParameters();
        // The second row's new name, "Chá 1", has five characters, but the same handle later
        // receives "Mate gelado ☃ 2" with fifteen. Declared by its own length, the parameter would
        // cut the longer name; sixteen holds both.
        EXPECT_EQ(prepared[0].typeText, "nvarchar(16)");
        EXPECT_EQ(prepared[2].typeText, "nvarchar(16)");
        EXPECT_EQ(transactions().count("COMMIT TRANSACTION"), k.saved ? 1 : 0);
        EXPECT_GE(transactions().count("ROLLBACK TRANSACTION"), k.saved ? 0 : 1);
        EXPECT_EQ(c->changedRows().empty(), k.saved);
        EXPECT_EQ(box.shown().size(), k.saved ? 0u : 1u);
    }
}

// All 1000 rows would need 3000 parameters, so the adapter must split them although BatchSize
// allows one batch. 666 rows take 1998, and one more would make 2001, above the 2000 checked
// below; the other 334 rows take 1002.
TEST_F(CursorAdapter, BatchesStayBelowTheServersParameterLimit) {
    ResultSet many = products();
    many.rows.clear();
    // The price is null and stays untouched, so it adds no parameter to the row's statement.
    for (int i = 0; i < 1000; ++i)
        many.rows.append(Row{i, QStringLiteral("n%1").arg(i), Value()});
    server.addRule(Rule::regex("^SELECT ID", Reply{many}));
    ASSERT_TRUE(produto.Query());
    Cursor* c = produto.cursor();
    for (int r = 0; r < c->physicalRowCount(); ++r)
        c->setValueAt(r, 1, Value(QStringLiteral("novo %1").arg(r)));
    produto.BatchSize = 1000;
    // Three parameters a row (the new name, the key, the old name).
    for (int rows : {666, 334}) {
        // One pair of count and result for each row in the batch; the save compares the answers
        // row by row, so their number must match.
        Reply reply;
        for (int i = 0; i < rows; ++i)
            reply.items += touched(1).items;
        // The number of parameters tells the two batches apart. A split at another size matches
        // neither rule. The row count is captured by value because the rule is used after this
        // pass of the loop has ended.
        server.addRule(Rule::when(
            [rows](const Request& r) {
                return r.text.startsWith("UPDATE") && r.boundParameters().size() == rows * 3;
            },
            reply));
    }
    server.clearRequests();
    ASSERT_TRUE(produto.AcceptChanges()) << produto.lastError().toStdString();
    EXPECT_EQ(sent().filter("UPDATE").size(), 2);
    for (const Request& r : server.requests(Request::Kind::Rpc))
        EXPECT_LE(r.boundParameters().size(), 2000);
    EXPECT_TRUE(c->changedRows().empty());
}

} // namespace
