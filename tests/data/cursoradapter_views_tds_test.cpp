// The cursor adapter and what shows its cursor, against the scripted
// server: grids detached and attached again around every replacement of
// the cursor, the index with its item numbers, and the buffering that says
// how changed rows are sent.
#include "tds_fixture.h"

#include "data/adapterviews.h"
#include "data/ccursoradapter.h"
#include "tests/support/qt_printers.h"

#include <QObject>

using namespace ajustor;
using namespace ajustor::tds;
using ajustor::test::DataTds;

namespace {

// A grid that writes down each call with what it could see at that moment.
class RecordingGrid : public QObject, public AdapterGrid {
public:
    // Keeps references, not copies, to the adapter and the log, so both must outlive the grid. The
    // tests declare them first for that reason.
    RecordingGrid(const ccursoradapter& adapter, QStringList& log, QString name)
        : adapter_(adapter), log_(log), name_(std::move(name)) {}
    // Makes SaveDataSource answer false, which stands for a grid that will not let go of the
    // cursor.
    bool refuse = false;

    // The call is written down before the answer is given, so a refusal still shows in the log.
    bool SaveDataSource() override {
        log_.append(name_ + " save");
        return !refuse;
    }
    bool RestoreDataSource() override {
        // The cursor is asked for again at each call and may be null. The log then shows -1, which
        // keeps "no cursor" apart from 0, an open cursor without rows.
        const Cursor* c = adapter_.cursor();
        log_.append(QStringLiteral("%1 restore %2").arg(name_).arg(c ? c->rowCount() : -1));
        return true;
    }
    void RefreshRows() override {
        const Cursor* c = adapter_.cursor();
        log_.append(QStringLiteral("%1 rows %2").arg(name_).arg(c ? c->rowCount() : -1));
    }

private:
    const ccursoradapter& adapter_;
    QStringList& log_;
    QString name_;
};

// One adapter over a three-row table, with scripted replies for its query. The tests add further
// rules for updates, deletes and errors.
class AdapterViews : public DataTds {
protected:
    // The order of the two rules matters. A select that ends in WHERE 1 = 0 can match both, and
    // the tests expect the rule added later to answer, which gives the columns without rows.
    void SetUp() override {
        DataTds::SetUp();
        configure(item, "curItem");
        server.addRule(Rule::regex("^SELECT ID, NOME, ITEMCOLUMN FROM DBO.ITEM", Reply{items()}));
        server.addRule(Rule::regex("WHERE 1 = 0$", Reply{ResultSet{items().columns, {}}}));
    }
    // Shared with adapters that a test creates itself. They differ only in alias, so the replies
    // scripted in SetUp serve them too.
    static void configure(ccursoradapter& a, const QString& alias) {
        a.SelectCmd = "select id, nome, ItemColumn from dbo.item";
        a.Alias = alias;
        a.CursorSchema = "id i, nome c(20), ItemColumn i";
        a.KeyFieldList = "id";
        a.UpdatableFieldList = "nome, ItemColumn";
        a.UpdateNameList = "id dbo.item.id, nome dbo.item.nome, ItemColumn dbo.item.ItemColumn";
    }
    // ItemColumn starts equal to the id, so after a reordering a changed number shows which rows
    // moved.
    static ResultSet items() {
        return ResultSet{{{"id", "int"}, {"nome", "varchar(20)"}, {"ItemColumn", "int"}},
                         {{1, "arroz", 1}, {2, "feijão", 2}, {3, "café", 3}}};
    }
    // Answers one statement in two parts: a row count of n, then a one-row result whose column n
    // holds the same number.
    static Reply touched(qint64 n) { return Reply{RowCount{n}, ResultSet{{{"n", "int"}}, {{n}}}}; }
    // Keeps the requests whose text begins with UPDATE. A batch of two updates is therefore one
    // entry here, not two.
    QStringList updates() const { return sent().filter(QRegularExpression("^UPDATE")); }

    ccursoradapter item{"cadItem"};
};

// The steps run in order on one adapter, and each expected row count builds on the step before.
// Replacing the cursor logs a save and a restore, while changes within the same cursor log only
// "rows". For example, the query gives 3 rows, the delete leaves 2, and the cleared cursor holds
// just the new row.
TEST_F(AdapterViews, GridsLetGoOfTheCursorWhileItIsReplacedAndFollowTheRows) {
    ASSERT_TRUE(item.Init());
    QStringList log;
    RecordingGrid grid(item, log, "g");
    ASSERT_TRUE(item.AddGrid(&grid));
    ASSERT_TRUE(item.AddGrid(&grid)); // once only
    // A QObject that does not implement AdapterGrid is turned down instead of being kept as a
    // grid.
    QObject plain;
    EXPECT_FALSE(item.AddGrid(&plain));
    server.addRule(Rule::regex("^DELETE", touched(1)));

    struct Step {
        const char* name;
        std::function<bool()> run;
        bool result;
        QStringList log;
    } steps[] = {
        {"query", [&] { return item.Query(); }, true, {"g save", "g restore 3"}},
        {"refresh", [&] { return item.Refresh(); }, true, {"g save", "g restore 3"}},
        {"index", [&] { return item.SetIndex("nome"); }, true, {"g rows 3"}},
        {"cancel", [&] { return item.CancelChanges(); }, true, {"g rows 3"}},
        {"delete", [&] { return item.Delete(); }, true, {"g rows 2"}},
        {"clear with a new row", [&] { return item.ClearCursor(true); }, true, {"g save", "g restore 1"}},
        {"fill", [&] { return item.Fill(); }, true, {"g save", "g restore 0"}},
        {"open empty", [&] { return item.OpenNoData(); }, true, {"g save", "g restore 0"}},
        {"failed query",
         [&] {
             // One shot, so only this query fails and the one at the end of the test gets its
             // three rows again. The grid is still restored after the failure, on a cursor with no
             // rows.
             server.addRule(
                 Rule::regex("^SELECT ID", Reply{test::serverError(208, "objeto inválido")}).oneShot());
             return item.Query();
         },
         false,
         {"g save", "g restore 0"}},
    };
    for (const Step& s : steps) {
        // Without this, the calls of earlier steps would count towards this one.
        log.clear();
        EXPECT_EQ(s.run(), s.result) << s.name;
        EXPECT_EQ(log, s.log) << s.name;
    }

    // A grid that is gone or removed is not called.
    {
        // Goes out of scope without RemoveGrid, so the adapter has to drop it by itself. A call to
        // it in the later query would reach a destroyed object.
        RecordingGrid gone(item, log, "gone");
        item.AddGrid(&gone);
    }
    RecordingGrid removed(item, log, "removed");
    item.AddGrid(&removed);
    item.RemoveGrid(&removed);
    log.clear();
    ASSERT_TRUE(item.Query());
    EXPECT_EQ(log, (QStringList{"g save", "g restore 3"}));
    EXPECT_EQ(item.Grids(), QList<QObject*>{&grid});
}

// Grids are asked in the order they were added. When the second refuses, the first, which had
// already let go, is restored, and the one that refused gets no restore. The count is -1 because
// no query has opened a cursor yet.
TEST_F(AdapterViews, AGridThatRefusesToLetGoStopsTheQueryBeforeTheServer) {
    ASSERT_TRUE(item.Init());
    QStringList log;
    RecordingGrid first(item, log, "a"), second(item, log, "b");
    second.refuse = true;
    item.AddGrid(&first);
    item.AddGrid(&second);
    data->BeginTransaction();
    server.clearRequests();
    EXPECT_FALSE(item.Query());
    EXPECT_EQ(log, (QStringList{"a save", "b save", "a restore -1"}));
    EXPECT_TRUE(sent().filter("SELECT").isEmpty());
    // The transaction begun above is no longer open after the refused query, although no select
    // was sent.
    EXPECT_EQ(data->TransactionLevel, 0);
}

TEST_F(AdapterViews, SetIndexOrdersKeepsTheRowAndTheNewItemNumbersAreSaved) {
    ASSERT_TRUE(item.Init());
    EXPECT_TRUE(item.SetIndex("nome")); // nothing open: nothing to do
    ASSERT_TRUE(item.Query());
    Cursor* c = item.cursor();
    // Row 1 is "feijão", which moves from second place to last. That tells staying on the same row
    // apart from staying at the same place.
    c->goTo(1);
    server.clearRequests();
    ASSERT_TRUE(item.SetIndex("nome"));
    EXPECT_TRUE(sent().isEmpty());
    EXPECT_EQ(c->visibleRows(), (std::vector<int>{0, 2, 1})); // arroz, café, feijão
    EXPECT_EQ(c->currentRow(), 1);
    EXPECT_EQ(c->orderTag(), "_TagSort");

    // An expression that cannot order the cursor changes nothing.
    EXPECT_FALSE(item.SetIndex("preco"));
    // The failure leaves a message behind as well as the false result, and the earlier order stays
    // in use.
    EXPECT_FALSE(item.lastError().isEmpty());
    EXPECT_EQ(c->visibleRows(), (std::vector<int>{0, 2, 1}));

    // Only the rows whose number moved are sent, each with its new number.
    server.addRule(Rule::regex("^UPDATE", touched(1)));
    ASSERT_TRUE(item.AcceptChanges()) << item.lastError().toStdString();
    const QStringList sentUpdates = updates();
    // The new order is arroz, café, feijão. Arroz keeps number 1, café (id 3) goes from 3 to 2 and
    // feijão (id 2) from 2 to 3, so two updates go out, not three.
    ASSERT_EQ(sentUpdates.size(), 2);
    for (const QString& u : sentUpdates)
        EXPECT_TRUE(u.startsWith("UPDATE [DBO].[ITEM] SET [ITEMCOLUMN] = @P1 WHERE [ID] = @P2")) << u.toStdString();
    QList<std::pair<qint64, qint64>> numbers; // id, new number
    // Parameter 0 is the new number and parameter 1 the key, as in the statement text checked
    // above. Requests named sp_unprepare only release a statement, so they are passed over.
    for (const Request& r : server.requests(Request::Kind::Rpc))
        if (r.text.startsWith("UPDATE") && r.rpcName != "sp_unprepare")
            numbers.append(
                {r.boundParameters().at(1).value.toInt(), r.boundParameters().at(0).value.toInt()});
    EXPECT_EQ(numbers, (QList<std::pair<qint64, qint64>>{{2, 3}, {3, 2}}));

    // An empty expression takes the index away.
    ASSERT_TRUE(item.SetIndex(""));
    // Back to the cursor's own row order, although the item numbers have changed meanwhile. The
    // current row is still row 1.
    EXPECT_EQ(c->visibleRows(), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(c->orderTag().isEmpty());
    EXPECT_EQ(c->currentRow(), 1);
}

// A false from SetIndex does not tell whether the order changed. When the hook before says no, the
// cursor has no order tag, but when the hook after says no, the new order is already in place.
TEST_F(AdapterViews, TheIndexHooksStopOrDecide) {
    struct Hooked : ccursoradapter {
        using ccursoradapter::ccursoradapter;
        bool before = true, after = true;
        bool UserBeforeIndex() override { return before; }
        bool UserAfterIndex() override { return after; }
    };
    Hooked h("cadHooked");
    configure(h, "curHooked");
    ASSERT_TRUE(h.Init());
    ASSERT_TRUE(h.Query());
    h.before = false;
    EXPECT_FALSE(h.SetIndex("nome"));
    EXPECT_TRUE(h.cursor()->orderTag().isEmpty());
    h.before = true;
    h.after = false;
    EXPECT_FALSE(h.SetIndex("nome"));
    EXPECT_EQ(h.cursor()->orderTag(), "_TagSort"); // done, but the hook says no
}

// Two changed rows are saved under each setting. Row buffering sends two requests with one UPDATE
// each, and table buffering sends one request holding both. A child set to row buffering is
// switched to table buffering by the time Init returns.
TEST_F(AdapterViews, TableBufferingSendsRowsInBatchesRowBufferingOneByOne) {
    struct Case {
        const char* name;
        bool child;
        ccursoradapter::BufferMode preset;
        ccursoradapter::BufferMode buffering;
        bool batch;
        int requests;
    } cases[] = {
        {"row buffering", false, ccursoradapter::BufferMode::Row, ccursoradapter::BufferMode::Row, false, 2},
        {"table buffering", false, ccursoradapter::BufferMode::Table, ccursoradapter::BufferMode::Table, true,
         1},
        {"a child", true, ccursoradapter::BufferMode::Row, ccursoradapter::BufferMode::Table, true, 1},
    };
    server.addRule(Rule::regex("^UPDATE", touched(1)));
    // A batch of two updates needs a count and a result for each statement, so the single reply is
    // joined to itself.
    Reply twoRows;
    twoRows.items = touched(1).items + touched(1).items;
    // Added after the plain UPDATE rule because a batch also begins with UPDATE and would match
    // that one too.
    server.addRule(Rule::when([](const Request& r) { return r.text.count("UPDATE") == 2; }, twoRows));
    for (const Case& k : cases) {
        ccursoradapter parent("cadPai"), a("cadCaso");
        configure(a, "curCaso");
        a.Buffering = k.preset;
        // ParentCursor holds the parent adapter's name, not a cursor alias, and the siblings are
        // the adapters it can be found among. Both are set before Init, where the buffering is
        // settled.
        if (k.child) {
            a.ParentCursor = "cadPai";
            a.setSiblings({&parent, &a});
        }
        ASSERT_TRUE(a.Init()) << k.name;
        EXPECT_EQ(a.Buffering, k.buffering) << k.name;
        EXPECT_EQ(a.IsBatchUpdate, k.batch) << k.name;
        ASSERT_TRUE(a.Query()) << k.name;
        for (int row : {0, 1})
            a.cursor()->setValueAt(row, 1, Value(QStringLiteral("novo %1").arg(row)));
        // Drops the requests made by Init and Query, so that only those of the save are counted.
        server.clearRequests();
        ASSERT_TRUE(a.AcceptChanges()) << k.name << a.lastError().toStdString();
        // Requests that run statements (releasing a prepared one runs none).
        EXPECT_EQ(sent().size(), k.requests) << k.name;
        // Both ways of sending must carry two updates in all, so one request in a batch cannot
        // hide a lost row.
        EXPECT_EQ(updates().join("").count("UPDATE"), 2) << k.name;
    }
}

} // namespace
