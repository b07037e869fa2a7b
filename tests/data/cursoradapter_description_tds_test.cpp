// The cursor adapter with the server's description of its statement: which
// columns it writes, which identify a row and where each goes, what it sends
// when the server cannot describe the statement, and how often it asks.
#include "tds_fixture.h"

#include "core/published.h"
#include "data/ccursoradapter.h"
#include "tests/support/qt_printers.h"

using namespace ajustor;
using namespace ajustor::tds;
using ajustor::test::DataTds;

namespace {

// Bits to be joined with "|" in one int; description() turns each into its own bit column. The
// values belong to this test and are not sent to the adapter as numbers.
enum Flag { Identity = 1, Key = 2, Updateable = 4, Computed = 8, Hidden = 16 };

struct Described {
    const char* name;
    const char* type;
    const char* source; ///< "schema.table.column", or null for none
    int flags;
};

// The procedure's answer: the columns the adapter reads among a few it
// does not, in the server's order.
Reply description(const QList<Described>& columns) {
    // The rows below are filled by position, so this list and the Row built in the loop must keep
    // the same eighteen entries in the same order.
    ResultSet rs{{{"is_hidden", "bit"},
                  {"column_ordinal", "int"},
                  {"name", "sysname"},
                  {"is_nullable", "bit"},
                  {"system_type_id", "int"},
                  {"system_type_name", "nvarchar(256)"},
                  {"max_length", "smallint"},
                  {"precision", "tinyint"},
                  {"scale", "tinyint"},
                  {"source_server", "sysname"},
                  {"source_database", "sysname"},
                  {"source_schema", "sysname"},
                  {"source_table", "sysname"},
                  {"source_column", "sysname"},
                  {"is_identity_column", "bit"},
                  {"is_part_of_unique_key", "bit"},
                  {"is_updateable", "bit"},
                  {"is_computed_column", "bit"}},
                 {}};
    // Raised before it is used, so the first column gets ordinal 1.
    int ordinal = 0;
    for (const Described& d : columns) {
        // The source must have exactly the three parts schema, table and column, as part() reads
        // them by index. Without a source all three cells are null, which is how a server that
        // cannot trace a column is played.
        const QStringList source = d.source ? QString::fromUtf8(d.source).split('.') : QStringList{};
        const auto part = [&](int i) { return source.isEmpty() ? Value() : Value(source.at(i)); };
        // The nullable mark, type id, length, precision and scale are the same for each column,
        // whatever its type text says. A test can therefore tell columns apart by name, type text,
        // source and flags alone.
        rs.rows.append(Row{Value(bool(d.flags & Hidden)), ++ordinal, d.name, true, 56, d.type, 4, 10, 0,
                           Value(), Value(), part(0), part(1), part(2), Value(bool(d.flags & Identity)),
                           Value(bool(d.flags & Key)), Value(bool(d.flags & Updateable)),
                           Value(bool(d.flags & Computed))});
    }
    return Reply{rs};
}

// The answers to row statements: each touched one row.
Reply touched(int statements) {
    // Each row statement ends with SELECT @@ROWCOUNT, so it is answered by two items: the count of
    // the statement itself and a one-row result with the same count. touched(2) thus holds four
    // items, for a request with two statements.
    Reply r;
    for (int i = 0; i < statements; ++i)
        r.items += {RowCount{1}, ResultSet{{{"n", "int"}}, {{1}}}};
    return r;
}
// An INSERT also selects SCOPE_IDENTITY(), so the new identity comes as the second column of the
// row that holds the count.
Reply inserted(qint64 identity) {
    return Reply{RowCount{1}, ResultSet{{{"n", "int"}, {"i", "numeric(38,0)"}}, {{1, identity}}}};
}

// The guard keeps the procedure from running when the session has a transaction open. Its text is
// compared whole in describeRequests() and in two rules below, so it must stay equal, character by
// character, to what the adapter sends.
const char* const kDescribe =
    "IF @@TRANCOUNT = 0 EXEC sp_describe_first_result_set @tsql = @P1, @params = @P2, "
    "@browse_information_mode = 1";

// Runs adapters against the scripted server with its answer to the description request under the
// test's control. Each test makes its own adapter, sets it up through prepare(), adds rules for
// the SELECT and the description, and then reads what was sent through describeRequests() and
// saved().
class AdapterDescription : public DataTds {
protected:
    // Matches on the whole text, so a change of wording in the adapter empties this list. The
    // tests that expect no request would then still pass; those that count one or two are the ones
    // that notice.
    QList<Request> describeRequests() const {
        QList<Request> out;
        for (const Request& r : server.requests(Request::Kind::Rpc))
            if (r.text == kDescribe)
                out.append(r);
        return out;
    }
    // Keeps the requests whose text begins with a row statement. Several statements sent together
    // count as one entry, and the adapter's own questions, such as the description or a look at
    // sys.columns, are left out.
    QStringList saved() const {
        QStringList out;
        for (const QString& s : sent())
            if (s.startsWith("UPDATE") || s.startsWith("INSERT") || s.startsWith("DELETE"))
                out.append(s);
        return out;
    }
    // Left empty, names and keys make the adapter depend on the server's description for where a
    // column goes and what identifies a row. The function returns void because ASSERT_TRUE needs
    // that.
    void prepare(ccursoradapter& a, const char* select, const char* updatable, const char* names = "",
                 const char* keys = "") {
        a.SelectCmd = select;
        a.Alias = QStringLiteral("cur") + a.name();
        a.UpdatableFieldList = updatable;
        a.UpdateNameList = names;
        a.KeyFieldList = keys;
        a.Buffering = ccursoradapter::BufferMode::Table; // a row's statements go in one request
        ASSERT_TRUE(a.Init());
    }
};

// The letter case in the saved statements shows where each name came from: NOME is mapped in the
// adapter's own list, which goes out in capitals, while preco and id keep the small letters of the
// description. The cursor is given new values for the computed and rowversion columns too, to show
// that being listed as updatable does not get them written.
TEST_F(AdapterDescription, ComputedRowversionAndIdentityStayOutAndTheKeyComesFromTheServer) {
    ccursoradapter produto("cadProduto");
    // Only one column mapped and no key listed: the server tells the rest.
    prepare(produto, "select id, nome, total, versao, preco from dbo.produto where loja = ?vLoja",
            "nome, total, versao, preco", "nome dbo.produto.nome");
    // Gives ?vLoja its value. As an integer it is declared "int" in the description request, so
    // another type here would change that expected text.
    PublishScope scope{};
    scope.set("vLoja", Value(3));
    // Nothing in this result betrays the special columns: versao arrives as plain binary(8), total
    // as an ordinary decimal, and id without an identity mark. What the adapter knows of them can
    // come from the description alone.
    server.addRule(Rule::regex("^SELECT ID", Reply{ResultSet{{{"id", "int"},
                                                              {"nome", "nvarchar(40)"},
                                                              {"total", "decimal(19,2)"},
                                                              {"versao", "binary(8)"},
                                                              {"preco", "decimal(18,2)"}},
                                                             {{1, "Café", Currency{210000},
                                                               QByteArray(8, '\1'), Currency{105000}}}}}));
    server.addRule(Rule::regex("sp_describe_first_result_set",
                               description({
                                   {"id", "int", "dbo.produto.id", Identity | Key},
                                   {"nome", "nvarchar(40)", "dbo.produto.nome", Updateable},
                                   {"total", "decimal(19,2)", "dbo.produto.total", Computed},
                                   {"versao", "timestamp", "dbo.produto.versao", 0},
                                   {"preco", "decimal(18,2)", "dbo.produto.preco", Updateable},
                               })));
    ASSERT_TRUE(produto.Query());
    // One trip for the rows and one for the description.
    EXPECT_EQ(produto.roundTrips(), 2);
    ASSERT_EQ(describeRequests().size(), 1);
    // The statement travels as a parameter, its marker declared by its type.
    const QList<Parameter> asked = describeRequests().first().boundParameters();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].value,
              Value("SELECT ID, NOME, TOTAL, VERSAO, PRECO FROM DBO.PRODUTO WHERE LOJA = @P1"));
    EXPECT_EQ(asked[0].typeText, "nvarchar(max)");
    EXPECT_EQ(asked[1].value, Value("@P1 int"));

    // The same statement with a filter, refreshed, cleared: asked no more.
    server.clearRequests();
    ASSERT_TRUE(produto.Query("preco > 0"));
    EXPECT_EQ(produto.roundTrips(), 1);
    ASSERT_TRUE(produto.Refresh());
    ASSERT_TRUE(produto.ClearCursor());
    ASSERT_TRUE(produto.Query());
    EXPECT_TRUE(describeRequests().isEmpty());

    Cursor* c = produto.cursor();
    c->goTo(0);
    c->setField("nome", "Chá");
    c->setField("total", Value(Currency{1}));
    c->setField("versao", Value(QByteArray(8, '\2')));
    c->setField("preco", Value(Currency{20000}));
    server.addRule(Rule::regex("^UPDATE", touched(1)));
    server.clearRequests();
    ASSERT_TRUE(produto.AcceptChanges()) << produto.lastError().toStdString();
    // Four columns were changed and two are written. @P1 and @P2 are the new values, @P3 the key,
    // @P4 and @P5 the values first read, so the row is matched only if nobody changed those two
    // columns meanwhile.
    EXPECT_EQ(saved(),
              QStringList{"UPDATE [DBO].[PRODUTO] SET [NOME] = @P1, [preco] = @P2 WHERE [id] = @P3 AND "
                          "[NOME] = @P4 AND [preco] = @P5;\nSELECT @@ROWCOUNT;"});

    c->append();
    c->setField("nome", "Mate");
    c->setField("total", Value(Currency{1}));
    c->setField("preco", Value(Currency{30000}));
    server.addRule(Rule::regex("^INSERT", inserted(42)));
    server.clearRequests();
    ASSERT_TRUE(produto.AcceptChanges()) << produto.lastError().toStdString();
    EXPECT_EQ(saved(), QStringList{"INSERT INTO [DBO].[PRODUTO] ([NOME], [preco]) VALUES (@P1, @P2);\n"
                                   "SELECT @@ROWCOUNT, SCOPE_IDENTITY();"});
    // The description named the identity: the server was not asked again.
    EXPECT_TRUE(sent().filter("sys.columns").isEmpty());
    // The appended row had no id; the 42 that came back with the INSERT was put into it.
    EXPECT_EQ(c->field("id"), Value(qint64(42)));
}

// A row of a join is saved as one UPDATE for each base table it changed, with the parameters
// numbered on through the request: @P1 to @P3 for the product, @P4 to @P7 for the item. If one of
// the tables has a key column that the cursor does not hold, nothing is sent, not even the
// statement for the table whose key is complete.
TEST_F(AdapterDescription, AJoinWritesEachBaseTableByItsWholeKeyOnly) {
    const QList<Described> produto = {{"id", "int", "dbo.produto.id", Identity | Key},
                                      {"nome", "nvarchar(40)", "dbo.produto.nome", Updateable}};
    const Described linha{"linha", "int", "dbo.item.linha", Key | Updateable};
    const Described texto{"texto", "varchar(20)", "dbo.item.texto", Updateable};
    const Described itemProduto{"produto", "int", "dbo.item.produto", Key | Updateable};
    struct Case {
        const char* name;
        const char* select;
        QList<Described> described;
        QStringList expected; ///< what is saved, or empty for a refusal
    };
    const Case cases[] = {
        {"both keys in the cursor",
         "select p.id, p.nome, i.produto, i.linha, i.texto from dbo.produto p join dbo.item i on i.produto = "
         "p.id",
         produto + QList<Described>{itemProduto, linha, texto},
         {"UPDATE [DBO].[PRODUTO] SET [nome] = @P1 WHERE [id] = @P2 AND [nome] = @P3;\nSELECT @@ROWCOUNT;\n"
          "UPDATE [DBO].[ITEM] SET [texto] = @P4 WHERE [produto] = @P5 AND [linha] = @P6 AND [texto] = @P7;\n"
          "SELECT @@ROWCOUNT;"}},
        // Browse mode adds the key column the statement leaves out, hidden:
        // the line number alone could match lines of other products.
        {"part of a key hidden",
         "select p.id, p.nome, i.linha, i.texto from dbo.produto p join dbo.item i on i.produto = p.id",
         produto + QList<Described>{linha, texto, {"produto", "int", "dbo.item.produto", Key | Hidden}},
         {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ccursoradapter venda("cadVenda");
        prepare(venda, k.select, "nome, texto");
        const bool whole = !k.expected.isEmpty();
        // These are the columns of the statement without i.produto. The case that selects it gets
        // the column and its value inserted at index 2 below, both at the same place, so that the
        // result keeps the order of the select list.
        ResultSet rows{{{"id", "int"}, {"nome", "nvarchar(40)"}, {"linha", "int"}, {"texto", "varchar(20)"}},
                       {{7, "Café", 1, "moído"}}};
        if (whole) {
            rows.columns.insert(2, tds::Column("produto", "int"));
            rows.rows[0].insert(2, 7);
        }
        server.clearRules();
        server.addRule(Rule::regex("^SELECT P.ID", Reply{rows}));
        server.addRule(Rule::regex("sp_describe_first_result_set", description(k.described)));
        // Two statements travel in one request, so the answer must hold two pairs of count and
        // result.
        server.addRule(Rule::regex("^UPDATE", touched(2)));
        ASSERT_TRUE(venda.Query());
        Cursor* c = venda.cursor();
        c->setField("nome", "Café forte");
        c->setField("texto", "em grão");
        server.clearRequests();
        box.clear();
        EXPECT_EQ(venda.AcceptChanges(), whole) << venda.lastError().toStdString();
        EXPECT_EQ(saved(), k.expected);
        if (!whole) {
            ASSERT_EQ(box.shown().size(), 1u);
            EXPECT_TRUE(box.shown()[0].message.startsWith(
                "A tabela DBO.ITEM não tem chave definida: o registro não pode ser alterado."))
                << box.shown()[0].message.toStdString();
            // The refused edit is still pending in the cursor, so the user's typing is not lost.
            EXPECT_EQ(c->changedRows(), std::vector<int>{0});
        }
    }
}

// One appended row of the join gives two INSERTs in two requests, unlike the UPDATEs above, which
// share one. Each answer then has its own identity, 10 for id and 77 for seq; different numbers
// make a mix-up of the two visible.
TEST_F(AdapterDescription, EachNewIdentityGoesToItsOwnTable) {
    ccursoradapter venda("cadVenda");
    prepare(venda,
            "select p.id, p.nome, e.seq, e.qtd from dbo.produto p join dbo.estoque e on e.produto = p.id",
            "nome, qtd");
    server.addRule(Rule::regex(
        "^SELECT P.ID",
        Reply{ResultSet{{{"id", "int"}, {"nome", "nvarchar(40)"}, {"seq", "int"}, {"qtd", "int"}}, {}}}));
    server.addRule(Rule::regex("sp_describe_first_result_set",
                               description({{"id", "int", "dbo.produto.id", Identity | Key},
                                            {"nome", "nvarchar(40)", "dbo.produto.nome", Updateable},
                                            {"seq", "int", "dbo.estoque.seq", Identity | Key},
                                            {"qtd", "int", "dbo.estoque.qtd", Updateable}})));
    server.addRule(Rule::regex("^INSERT INTO \\[DBO\\]\\.\\[PRODUTO\\]", inserted(10)));
    server.addRule(Rule::regex("^INSERT INTO \\[DBO\\]\\.\\[ESTOQUE\\]", inserted(77)));
    ASSERT_TRUE(venda.Query());
    Cursor* c = venda.cursor();
    c->append();
    c->setField("nome", "Mate");
    c->setField("qtd", 5);
    server.clearRequests();
    ASSERT_TRUE(venda.AcceptChanges()) << venda.lastError().toStdString();
    EXPECT_EQ(saved(), (QStringList{"INSERT INTO [DBO].[PRODUTO] ([nome]) VALUES (@P1);\n"
                                    "SELECT @@ROWCOUNT, SCOPE_IDENTITY();",
                                    "INSERT INTO [DBO].[ESTOQUE] ([qtd]) VALUES (@P1);\n"
                                    "SELECT @@ROWCOUNT, SCOPE_IDENTITY();"}));
    EXPECT_EQ(c->field("id"), Value(qint64(10)));
    EXPECT_EQ(c->field("seq"), Value(qint64(77)));
}

// Mapping and key are listed by the adapter here, so a missing description costs nothing but the
// identity, which is then taken from the mark on the result's column. A failed request must also
// stay silent: no message box and no last error, as the query itself succeeded.
TEST_F(AdapterDescription, WithoutADescriptionTheDriversFlagsServeAndTheServerIsAskedOnce) {
    struct Case {
        const char* name;
        // No value means that no rule is added for the description request.
        std::optional<Reply> reply;
    };
    const Case cases[] = {
        {"no such procedure (before SQL Server 2012)",
         Reply{test::serverError(2812, "Could not find stored procedure 'sp_describe_first_result_set'.")}},
        // As Babelfish answers a statement it cannot describe.
        {"an empty answer, then an error",
         Reply{description({}).items.first(), test::serverError(33557097, "column \"@p1\" does not exist")}},
        {"no answer at all", std::nullopt},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ccursoradapter produto("cadProduto");
        prepare(produto, "select id, nome from dbo.produto", "nome",
                "id dbo.produto.id, nome dbo.produto.nome", "id");
        // The one sign of an identity in this test. SCOPE_IDENTITY() in the INSERT below, and the
        // 5 that reaches id, depend on it.
        tds::Column id("id", "int");
        id.identity = true;
        server.clearRules();
        server.addRule(
            Rule::regex("^SELECT ID", Reply{ResultSet{{id, {"nome", "nvarchar(40)"}}, {{1, "Café"}}}}));
        if (k.reply)
            server.addRule(Rule::regex("sp_describe_first_result_set", *k.reply));
        server.addRule(Rule::regex("^INSERT", inserted(5)));
        server.clearRequests();
        box.clear();
        ASSERT_TRUE(produto.Query());
        // The second query must not ask again after the first got no description. Each case makes
        // a new adapter with the same statement and counts one request of its own, so the failure
        // is remembered by the adapter and not shared among them.
        ASSERT_TRUE(produto.Query());
        EXPECT_EQ(describeRequests().size(), 1);
        EXPECT_TRUE(box.shown().empty());
        EXPECT_TRUE(produto.lastError().isEmpty()) << produto.lastError().toStdString();
        produto.cursor()->append();
        produto.cursor()->setField("nome", "Mate");
        server.clearRequests();
        ASSERT_TRUE(produto.AcceptChanges()) << produto.lastError().toStdString();
        EXPECT_EQ(saved(), QStringList{"INSERT INTO [DBO].[PRODUTO] ([NOME]) VALUES (@P1);\n"
                                       "SELECT @@ROWCOUNT, SCOPE_IDENTITY();"});
        EXPECT_EQ(produto.cursor()->field("id"), Value(qint64(5)));
    }
}

// The first request declares the parameters and fails; the second sends the statement with NULL
// written in place of each marker and a null @params. The answer to that one names no source
// tables, so the targets come from the adapter's list, while the identity and computed marks are
// still used.
TEST_F(AdapterDescription, AServerThatCannotDeclareTheParametersIsAskedWithNullInTheirPlace) {
    ccursoradapter conta("cadConta");
    prepare(conta, "select id, qtd, total from dbo.conta where qtd >= ?vMinimo and loja = ?vLoja",
            "qtd, total", "id dbo.conta.id, qtd dbo.conta.qtd, total dbo.conta.total", "id");
    PublishScope scope{};
    scope.set("vMinimo", Value(1));
    scope.set("vLoja", Value("A"));
    server.addRule(
        Rule::regex("^SELECT ID", Reply{ResultSet{{{"id", "int"}, {"qtd", "int"}, {"total", "int"}}, {}}}));
    // As Babelfish answers: nothing with declared parameters.
    server.addRule(Rule::when(
        [](const Request& r) { return r.text == kDescribe && !r.boundParameters().value(1).value.isNull(); },
        Reply{description({}).items.first(), test::serverError(33557097, "column \"@p1\" does not exist")}));
    server.addRule(Rule::when(
        [](const Request& r) { return r.text == kDescribe && r.boundParameters().value(1).value.isNull(); },
        description({{"id", "int", nullptr, Identity},
                     {"qtd", "int", nullptr, 0},
                     {"total", "int", nullptr, Computed}})));
    ASSERT_TRUE(conta.Query());
    // One trip for the rows and two for the description: the refused form and the one with NULL.
    EXPECT_EQ(conta.roundTrips(), 3);
    const QList<Request> asked = describeRequests();
    ASSERT_EQ(asked.size(), 2);
    // The types follow the values published above: 1 gives int, and "A" gives varchar(1) from its
    // single character.
    EXPECT_EQ(asked[0].boundParameters().value(1).value, Value("@P1 int, @P2 varchar(1)"));
    EXPECT_EQ(asked[1].boundParameters().value(0).value,
              Value("SELECT ID, QTD, TOTAL FROM DBO.CONTA WHERE QTD >= NULL AND LOJA = NULL"));
    ASSERT_TRUE(conta.Query());
    // Still two: once the form with NULL has been answered, neither form is sent again.
    EXPECT_EQ(describeRequests().size(), 2);

    conta.cursor()->append();
    conta.cursor()->setField("qtd", 2);
    conta.cursor()->setField("total", 9);
    server.addRule(Rule::regex("^INSERT", inserted(8)));
    server.clearRequests();
    ASSERT_TRUE(conta.AcceptChanges()) << conta.lastError().toStdString();
    // total was set to 9 but is marked computed, so QTD alone is written.
    EXPECT_EQ(saved(), QStringList{"INSERT INTO [DBO].[CONTA] ([QTD]) VALUES (@P1);\n"
                                   "SELECT @@ROWCOUNT, SCOPE_IDENTITY();"});
    EXPECT_EQ(conta.cursor()->field("id"), Value(qint64(8)));
}

// Skipping the request inside a transaction is not remembered as a failure: the next query after
// the commit asks. The count is of requests sent, so no rule for the answer is needed.
TEST_F(AdapterDescription, NothingIsAskedInsideATransaction) {
    ccursoradapter produto("cadProduto");
    prepare(produto, "select id, nome from dbo.produto", "nome", "id dbo.produto.id, nome dbo.produto.nome",
            "id");
    server.addRule(
        Rule::regex("^SELECT ID", Reply{ResultSet{{{"id", "int"}, {"nome", "nvarchar(40)"}}, {}}}));
    data->BeginTransaction();
    ASSERT_TRUE(produto.Query());
    EXPECT_TRUE(describeRequests().isEmpty());
    ASSERT_TRUE(data->CommitTransaction());
    ASSERT_TRUE(produto.Query());
    EXPECT_EQ(describeRequests().size(), 1);
}

} // namespace
