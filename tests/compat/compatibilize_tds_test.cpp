// The compatibilize command against the scripted server: what goes out on
// the wire, how the outcome follows the failure table, and the messages.
#include "compat_fixture.h"

#include "compat/backupscript.h"
#include "compat/compatbatch.h"
#include "compat/compatibilizer.h"
#include "core/cursor.h"
#include "ui/messages/cprogressdialognew.h"
#include "ui/messages/cwindowsnew.h"

#include <QProgressBar>

using namespace ajustor;
using namespace ajustor::tds;
using ajustor::test::CompatTds;
using ajustor::test::kFailureQuery;

namespace {

const QString kConfirm = "Deseja Compatibilizar o Banco de Dados ?";
const QString kFailed = "Falha ao compatibilizar o banco de dados !";
const QString kDone = "Compatibilização do banco de dados efetuada com sucesso !";

ResultSet failureRows(const QList<Row>& rows) {
    return ResultSet{{{"sch_name", "sysname"},
                      {"obj_name", "sysname"},
                      {"stmt", "varchar(max)"},
                      {"msg", "varchar(1000)"}},
                     rows};
}

// Existence is told by whether a row comes back, not by the value in it.
ResultSet existence(bool exists) {
    ResultSet r{{{"object_id", "int"}}, {}};
    if (exists)
        r.rows.append(Row{Value(4711)});
    return r;
}

Error serverError(const QString& text, int number = 50000) {
    Error e;
    e.number = number;
    e.message = text;
    return e;
}

struct ListRow {
    QString sch, obj, stmt, msg;
};

// An unopened cursor gives an empty result, the same as an open cursor without rows, so callers
// can't tell the two apart.
std::vector<ListRow> listRows(MainWindow& w) {
    std::vector<ListRow> out;
    Cursor* c = w.dataSession().find("curErrosScript");
    if (!c)
        return out;
    for (int row : c->visibleRows())
        out.push_back({c->valueAt(row, 0).toText(), c->valueAt(row, 1).toText(), c->valueAt(row, 2).toText(),
                       c->valueAt(row, 3).toText()});
    return out;
}

// Leaves one recognisable row, "anterior", so a test can tell a list that a run left alone from
// one that it emptied or refilled. The cursor must already be open, since the result of find is
// used unchecked.
void seedList(MainWindow& w) {
    Cursor* c = w.dataSession().find("curErrosScript");
    c->append();
    c->setField("sch_name", "dbo");
    c->setField("obj_name", "anterior");
    w.RefreshList();
}

} // namespace

// Runs the command once per case with different replies for the batch, the existence query and the
// failure-table query. The table decides the outcome: with a row count before the closing error
// the run still goes on to query it, whereas an error that comes first ends the run before either
// query.
TEST_F(CompatTds, OutcomeFollowsTheFailureTable) {
    struct Case {
        const char* name;
        Reply batch;
        std::optional<Reply> exists;   // nullopt: the query must not be sent
        std::optional<Reply> failures; // nullopt: the query must not be sent
        bool success;
        QStringList messagesAfterConfirm; // prefixes
        std::vector<QString> listed;      // obj_name of the rows listed afterwards
        bool logFilled;
    };
    const Row problem{"dbo", "prc_b", "create procedure prc_b", "prc_b -- Incorrect syntax"};
    const std::vector<Case> cases = {
        {"no failure table",
         Reply{RowCount{3}},
         Reply{existence(false)},
         std::nullopt,
         true,
         {kDone},
         {},
         false},
        {"failure table empty",
         Reply{RowCount{3}},
         Reply{existence(true)},
         Reply{failureRows({})},
         true,
         {kDone},
         {},
         false},
        {"row count then the closing error: judged by the table",
         Reply{RowCount{3}, serverError("Foram encontrados erros")},
         Reply{existence(true)},
         Reply{failureRows({problem})},
         false,
         {kFailed},
         {"prc_b"},
         true},
        {"error before the first result",
         Reply{serverError("CREATE TABLE permission denied", 262)},
         std::nullopt,
         std::nullopt,
         false,
         {"Falha ao Executar Script de Compatibilização", kFailed},
         {"anterior"},
         false},
        {"existence query fails: nothing shown",
         Reply{RowCount{1}},
         Reply{serverError("lost")},
         std::nullopt,
         false,
         {},
         {"anterior"},
         false},
        {"failure-table query fails: nothing shown",
         Reply{RowCount{1}},
         Reply{existence(true)},
         Reply{serverError("lost")},
         false,
         {},
         {"anterior"},
         false},
    };
    // One login serves all the cases, so each pass must reset the rules, requests, list, log and
    // messages that the previous one left behind.
    ASSERT_TRUE(login());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRules();
        server.clearRequests();
        server.on(compatibilizationBatch(), c.batch);
        if (c.exists)
            server.on(QString::fromLatin1(compatsql::kFailureTableExists), *c.exists);
        // Without a registered reply the case expects the statement not to go out at all, which
        // the checks on sent() confirm below.
        if (c.failures)
            server.on(kFailureQuery, *c.failures);
        Cursor* list = window->dataSession().find("curErrosScript");
        // Emptying before seeding leaves exactly one row, whatever the previous case listed.
        list->zap();
        seedList(*window);
        // The log starts filled, so an empty log afterwards proves that the run cleared it. That
        // holds even where the list keeps its old row, as when the batch fails before its first
        // result.
        window->logerros = "log anterior";
        box.clear();
        box.answer(IDYES);

        EXPECT_EQ(window->Compatibilizar(), c.success);

        const QStringList shown = messages();
        // The extra one is the confirmation question. This has to be an assertion that stops the
        // test, because the loop below indexes shown by the expected count.
        ASSERT_EQ(shown.size(), c.messagesAfterConfirm.size() + 1) << shown.join(" | ").toStdString();
        EXPECT_EQ(shown[0], kConfirm);
        EXPECT_EQ(box.shown()[0].dialogType, 292);
        EXPECT_EQ(box.shown()[0].title, "Atualização do banco");
        // Only prefixes are compared. A failed batch, for instance, may add details after "Falha
        // ao Executar Script de Compatibilização".
        for (qsizetype i = 0; i < c.messagesAfterConfirm.size(); ++i)
            EXPECT_TRUE(shown[i + 1].startsWith(c.messagesAfterConfirm[i])) << shown[i + 1].toStdString();
        // When nothing is expected after the question, the last box is the question itself, whose
        // type is 292 and not 64, so these checks must be skipped.
        if (!c.messagesAfterConfirm.isEmpty() &&
            c.messagesAfterConfirm.last() != "Falha ao Executar Script de Compatibilização") {
            EXPECT_EQ(box.shown().back().dialogType, 64);
            EXPECT_EQ(box.shown().back().title, "Atenção");
        }
        std::vector<QString> names;
        for (const ListRow& r : listRows(*window))
            names.push_back(r.obj);
        EXPECT_EQ(names, c.listed);
        EXPECT_EQ(!window->logerros.isEmpty(), c.logFilled);
        const QStringList out = sent();
        // Checks both directions: a query with a scripted reply must have been sent, and one
        // without must not.
        EXPECT_EQ(out.contains(QString::fromLatin1(compatsql::kFailureTableExists)), c.exists.has_value());
        EXPECT_EQ(out.contains(kFailureQuery), c.failures.has_value());
        EXPECT_EQ(cwindowsnew::ProgressDialog(), nullptr) << "the progress window stays open";
    }
}

// Declining has to leave everything as it was: the list keeps its row, and the log keeps its text,
// which a confirmed run would have cleared. No statement goes out and no pause is made.
TEST_F(CompatTds, AnsweringNoSendsNothing) {
    ASSERT_TRUE(login());
    seedList(*window);
    window->logerros = "log anterior";
    box.answer(IDNO);
    EXPECT_FALSE(window->Compatibilizar());
    EXPECT_EQ(messages(), QStringList{kConfirm});
    EXPECT_TRUE(sent().isEmpty());
    EXPECT_EQ(window->logerros.text(), "log anterior");
    EXPECT_EQ(listRows(*window).size(), 1u);
    EXPECT_TRUE(system->sleeps.empty());
}

// Follows one failing run from the backup reads through the batch, the pause and the two table
// queries to the list and the log. The reply places an error between row counts, so a client that
// stopped reading at the error would be noticed.
TEST_F(CompatTds, WholeBatchIsReadBeforeTheFailureTable) {
    ASSERT_TRUE(login());
    // The batch's closing error follows row counts, and more results follow it.
    server.on(compatibilizationBatch(),
              Reply{RowCount{5}, RowCount{0},
                    serverError("Foram encontrados erros ao alterar alguns objetos!"), RowCount{2}});
    server.on(QString::fromLatin1(compatsql::kFailureTableExists), Reply{existence(true)});
    // The padded values in the first row check trimming: "  dbo " has to be listed as "dbo". The
    // second row checks that accented names survive the trip.
    server.on(kFailureQuery,
              Reply{failureRows(
                  {Row{"  dbo ", " prc_a ", "  create procedure prc_a  ", " prc_a -- Erro de sintaxe "},
                   Row{"vendas", "tr_ação", "create trigger tr_ação", "tr_ação -- Conversão inválida"}})});
    // The value -1 can't come from a real reading, so it remains visible if the pause never
    // happens or no progress window is open then.
    int stepAtPause = -1, maximumAtPause = -1;
    qsizetype sentAtPause = -1;
    // The fake system calls this from inside its sleep, so it captures the state in the middle of
    // the command, which can't be observed once Compatibilizar has returned.
    system->onSleep = [&] {
        if (cprogressdialognew* p = cwindowsnew::ProgressDialog()) {
            stepAtPause = p->Progress()->value();
            maximumAtPause = p->Progress()->maximum();
        }
        sentAtPause = sent().size();
    };
    box.answer(IDYES);
    EXPECT_FALSE(window->Compatibilizar());

    // A TDS client cancels a running batch by sending an attention signal, so seeing one would
    // mean that the remaining results were abandoned.
    EXPECT_FALSE(server.attentionSeen()) << "the batch was cancelled before its end";
    const QStringList out = sent();
    const qsizetype batchAt = out.indexOf(compatibilizationBatch());
    ASSERT_GE(batchAt, 0) << "the batch goes out whole, as one batch";
    // First the pre-change backup's reads.
    for (const char* q :
         {backupsql::kModules, backupsql::kPermissions, backupsql::kProperties, backupsql::kTriggerOrder}) {
        // indexOf gives -1 for a statement that was not sent, and -1 would also pass the "before
        // the batch" check, so presence is tested first.
        EXPECT_GE(out.indexOf(QString::fromUtf8(q)), 0) << q;
        EXPECT_LT(out.indexOf(QString::fromUtf8(q)), batchAt) << q;
    }
    EXPECT_EQ(out.count(compatibilizationBatch()), 1);
    EXPECT_GT(out.indexOf(QString::fromLatin1(compatsql::kFailureTableExists)), 0);
    EXPECT_GT(out.indexOf(kFailureQuery), out.indexOf(QString::fromLatin1(compatsql::kFailureTableExists)));
    EXPECT_EQ(system->sleeps, std::vector<int>{1000});
    // batchAt is a zero-based index, so a batch at index 4 means five statements sent. Equality
    // therefore says that the batch was the latest statement when the pause began.
    EXPECT_EQ(sentAtPause, batchAt + 1) << "the pause comes right after the batch";
    EXPECT_EQ(stepAtPause, 2);
    EXPECT_EQ(maximumAtPause, 2);

    const auto rows = listRows(*window);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].sch, "dbo");
    EXPECT_EQ(rows[0].obj, "prc_a");
    EXPECT_EQ(rows[0].stmt, "create procedure prc_a");
    EXPECT_EQ(rows[0].msg, "prc_a -- Erro de sintaxe");
    EXPECT_EQ(rows[1].obj, "tr_ação");
    Cursor* list = window->dataSession().find("curErrosScript");
    EXPECT_EQ(list->currentRow(), list->visibleRows().front()) << "the first row is current";
    // The log has to open with the first listed row; the check after it finds the second object
    // further on.
    EXPECT_TRUE(window->logerros.text().startsWith(
        "SCHEMA BANCO DE DADOS\t: dbo\r\n\r\nOBJETO COM PROBLEMA\t: prc_a\r\n"));
    EXPECT_TRUE(window->logerros.text().contains("OBJETO COM PROBLEMA\t: tr_ação\r\n"));
    EXPECT_EQ(messages().last(), kFailed);
    // The cursors that received the query results must be closed by the end of the run, even a
    // failed one.
    EXPECT_FALSE(window->dataSession().isOpen("curExist"));
    EXPECT_FALSE(window->dataSession().isOpen("curErrosSQL"));
}

// Runs the command twice in the same window. The first run leaves one problem row, and the second,
// which finds no failure table, has to remove it and empty the log.
TEST_F(CompatTds, SuccessAfterProblemsEmptiesListAndLog) {
    ASSERT_TRUE(login());
    server.on(compatibilizationBatch(), Reply{RowCount{1}});
    server.on(QString::fromLatin1(compatsql::kFailureTableExists), Reply{existence(true)});
    server.on(kFailureQuery, Reply{failureRows({Row{"dbo", "p", "x", "p -- e"}})});
    box.answer(IDYES);
    EXPECT_FALSE(window->Compatibilizar());
    EXPECT_EQ(listRows(*window).size(), 1u);

    // Relies on the newer reply replacing the earlier one for the same statement. The replies for
    // the batch and for the failure rows stay registered.
    server.on(QString::fromLatin1(compatsql::kFailureTableExists), Reply{existence(false)});
    box.answer(IDYES);
    EXPECT_TRUE(window->Compatibilizar());
    EXPECT_TRUE(listRows(*window).empty());
    EXPECT_TRUE(window->logerros.isEmpty());
    // Removes the messages of both runs, so the comparison below sees only what ExportarLog shows
    // for an empty log.
    box.clear();
    window->ExportarLog();
    EXPECT_EQ(messages(), QStringList{"Não há informações a serem salvas !"});
}
