// A grid over a cursor adapter's cursor, driven by the mouse: the adapter
// replaces its cursor on every query, the grid follows it, and a row
// clicked after a query is the row the adapter then sends. Also the window
// that takes master adapters as its main cursors.
#include "formfixture.h"

#include "data/ccursoradapter.h"
#include "data/cdata.h"
#include "tests/support/qt_printers.h"
#include "tests/tds/tds_test_server.h"
#include "ui/framework/cgrid.h"

#include <QHeaderView>

using namespace ajustor;
using namespace ajustor::test;

namespace {

class AdapterGridTest : public FormTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start());
        ctx.data = &data;
        data.SQLServer = QStringLiteral("127.0.0.1,%1").arg(server.port());
        data.SQLUserName = "u";
        data.SetSQLPassword("p");
        ASSERT_TRUE(data.OpenConnection());
        produto.SelectCmd = "select id, nome from dbo.produto";
        produto.Alias = "curProduto";
        produto.KeyFieldList = "id";
        produto.UpdatableFieldList = "nome";
        produto.UpdateNameList = "id dbo.produto.id, nome dbo.produto.nome";
        ASSERT_TRUE(produto.Init());
        server.addRule(
            tds::Rule::regex("^DELETE", tds::Reply{tds::RowCount{1}, tds::ResultSet{{{"n", "int"}}, {{1}}}}));
        server.addRule(tds::Rule::regex("WHERE 1 = 0$", tds::Reply{rows({})}));
    }
    void TearDown() override {
        form.reset();
        data.CloseConnection();
        ctx.data = nullptr;
        DataSession::active().close("curProduto");
    }
    static tds::ResultSet rows(const QList<std::pair<int, QString>>& list) {
        tds::ResultSet r{{{"id", "int"}, {"nome", "varchar(20)"}}, {}};
        for (const auto& [id, nome] : list)
            r.rows.append(tds::Row{id, nome});
        return r;
    }
    void answerQuery(const QList<std::pair<int, QString>>& list) {
        server.addRule(tds::Rule::regex("^SELECT ID, NOME FROM DBO.PRODUTO$", tds::Reply{rows(list)}));
    }
    void openWindow() {
        form = makeForm("frmProdutos", QSize(420, 260));
        form->ResizeOnInit = false;
        form->RePosOnInit = false;
        grid = new cgrid(form.get(), "grdProdutos");
        grid->setGeometry(10, 10, 400, 210);
        grid->setRecordSource("curProduto");
        grid->addColumn("nome", "Nome", 150);
        grid->bOrdena = true;
        ASSERT_TRUE(form->build());
        ASSERT_TRUE(form->initialize());
        showActive(form.get());
        ASSERT_TRUE(produto.AddGrid(grid));
    }
    QStringList shown() const {
        QStringList out;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            out << grid->model()->index(r, 0).data().toString();
        return out;
    }
    void clickRow(int row) {
        const QRect r = grid->visualRect(grid->model()->index(row, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    }
    void clickHeader(int section) {
        QHeaderView* h = grid->horizontalHeader();
        const QPoint at(h->sectionViewportPosition(section) + h->sectionSize(section) / 2, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
    }
    /// The key of the last DELETE the server received.
    qint64 deletedKey() const {
        qint64 key = -1;
        for (const tds::Request& r : server.requests(tds::Request::Kind::Rpc))
            if (r.text.startsWith("DELETE"))
                key = r.boundParameters().at(0).value.toInt();
        return key;
    }

    tds::TdsTestServer server;
    cdata data;
    ccursoradapter produto{"cadProduto"};
    std::unique_ptr<cform> form;
    cgrid* grid = nullptr;
};

TEST_F(AdapterGridTest, AClickAfterAQueryReachesTheRowsOfTheNewCursor) {
    openWindow();
    answerQuery({{1, "arroz"}, {2, "feijão"}, {3, "café"}});
    ASSERT_TRUE(produto.Query());
    EXPECT_EQ(shown(), (QStringList{"arroz", "feijão", "café"}));

    // The second query frees the first cursor; the grid shows the new one.
    answerQuery({{7, "sal"}, {8, "açúcar"}});
    ASSERT_TRUE(produto.Query());
    EXPECT_EQ(shown(), (QStringList{"sal", "açúcar"}));
    clickRow(1);
    EXPECT_EQ(produto.cursor()->field("id").toInt(), 8);
    ASSERT_TRUE(produto.Delete());
    EXPECT_EQ(deletedKey(), 8);
    EXPECT_EQ(shown(), QStringList{"sal"});

    // Sorted by a header click, then indexed by the adapter: the grid shows
    // the cursor's order, and a click still picks the row shown.
    answerQuery({{4, "b"}, {5, "c"}, {6, "a"}});
    ASSERT_TRUE(produto.Refresh());
    clickHeader(0);
    EXPECT_EQ(shown(), (QStringList{"a", "b", "c"}));
    answerQuery({{9, "e"}, {4, "b"}, {5, "c"}, {6, "a"}});
    ASSERT_TRUE(produto.Query());
    EXPECT_EQ(shown(), (QStringList{"a", "b", "c", "e"})); // as the header says
    ASSERT_TRUE(produto.SetIndex("nome DESC"));
    EXPECT_EQ(shown(), (QStringList{"e", "c", "b", "a"}));
    clickRow(3);
    ASSERT_TRUE(produto.Delete());
    EXPECT_EQ(deletedKey(), 6);
    EXPECT_EQ(shown(), (QStringList{"e", "c", "b"}));

    // Cleared with a new row: one blank row to type into.
    ASSERT_TRUE(produto.ClearCursor(true));
    EXPECT_EQ(shown(), QStringList{""});
    EXPECT_TRUE(box.shown().empty());
}

TEST_F(AdapterGridTest, AMasterAdapterOffersItselfOnceToItsWindow) {
    form = makeForm("frmPedido");
    QObject plainWindow;
    struct Case {
        const char* name;
        QObject* window;
        bool master;
        QString mainCursor; // the window's list afterwards
    } cases[] = {
        {"curPedido", form.get(), true, "curPedido"},
        {" CURPEDIDO ", form.get(), true, "curPedido"}, // the same alias
        {"curItem", form.get(), false, "curPedido"},
        {"curCliente", form.get(), true, "curPedido,curCliente"},
        {"curOutro", &plainWindow, true, "curPedido,curCliente"}, // a window without main cursors
    };
    std::vector<std::unique_ptr<ccursoradapter>> adapters;
    for (const Case& k : cases) {
        adapters.push_back(std::make_unique<ccursoradapter>(QStringLiteral("cad%1").arg(adapters.size())));
        ccursoradapter& a = *adapters.back();
        a.Alias = k.name;
        a.IsMaster = k.master;
        a.window = k.window;
        ASSERT_TRUE(a.Init()) << k.name;
        EXPECT_EQ(form->MainCursor(), k.mainCursor) << k.name;
        EXPECT_EQ(form->property("MainCursor").toString(), k.mainCursor) << k.name;
    }
}

} // namespace
