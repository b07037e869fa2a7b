// Each outcome of a compatibilization run, through the whole command (the
// confirmation, the batch, the reading of the failure table, the messages and
// the list), on a real engine: what the server holds before and after.
#include "sqlserver_fixture.h"

using namespace ajustor;
using ajustor::test::Rows;
using ajustor::test::SqlServerSuite;

namespace {

// Most of these texts are compared in different ways: kDone, kFailed and kMismatch must match
// whole, while kStatementFailed, kInterrupted and kLost are only prefixes, with more text allowed
// after them.
const QString kDone = QString::fromUtf8("Compatibilização do banco de dados efetuada com sucesso !");
const QString kFailed = QString::fromUtf8("Falha ao compatibilizar o banco de dados !");
const QString kStatementFailed = QString::fromUtf8("Falha ao Executar Script de Compatibilização");
const QString kMismatch = QString::fromUtf8("Nome do objeto diferente da definição");
const QString kInterrupted = QString::fromUtf8("A compatibilização foi interrompida antes do fim");
const QString kLost = QString::fromUtf8("A transação da compatibilização foi perdida");

// Every module with its id and text, to compare a database before and after.
const QString kModules = "select o.name, o.object_id, m.definition from sys.objects o join sys.sql_modules m "
                         "on m.object_id = o.object_id order by o.name";

// A comment holds the old form: the engine need not accept it as code, and
// the batch rewrites whole texts.
QString procedure(const QString& name, const QString& body = "select 1") {
    // The name goes in without brackets or quotes, so it has to be a plain identifier.
    return "create procedure dbo." + name + " as\r\n/* RAISERROR 30002 @errmsg */\r\n" + body;
}

} // namespace

TEST_F(SqlServerSuite, DoneRewritesTextsExactlyAndLeavesTheRestAlone) {
    exec("create table dbo.pedido (id int)");
    // Tabs, accents, doubled quotes and an apostrophe in the name (Babelfish
    // keeps no comment after the last statement).
    const QString p1 = QString::fromUtf8("create procedure dbo.[p'apos] @valor int as\r\n"
                                         "/* RAISERROR\t30002\t@ERRMSG */\r\n"
                                         "/* RAISERROR 30002 'Inventário não encontrado.' */\r\n"
                                         "select 'não é ''citação''' as texto, N'€ ✓' as fora");
    // Two old forms in one text: a message held in a variable, with tabs between the words, and a
    // literal message with accents. Each has its own replacement, checked further down.
    exec(p1);
    exec("create procedure dbo.p_limpa as select 1");
    exec("create procedure \"dbo\".\"p_aspas\" as\r\n/* sp_dboption */\r\nselect 2");
    // Matches only WITH APPEND: selected, not re-created, disabled again.
    const QString append = "create trigger dbo.tr_append on dbo.pedido for insert as\r\n"
                           "/* WITH APPEND */\r\nset nocount on";
    exec(append);
    // Disabled before the run, because a trigger that is created again starts out enabled; the
    // state has to be restored explicitly.
    exec("disable trigger dbo.tr_append on dbo.pedido");
    const QString rewritten = "create trigger dbo.tr_pedido on dbo.pedido for insert as\r\n"
                              "/* raiserror @errno @errmsg */\r\nset nocount on";
    exec(rewritten);
    exec("disable trigger dbo.tr_pedido on dbo.pedido");
    // The apostrophe is doubled because the name sits inside a SQL literal: 'p''apos' addresses
    // the procedure p'apos. The N prefix keeps the ✓ from being lost in a code page.
    exec(QString::fromUtf8("exec sp_addextendedproperty 'Descricao', N'Procedure ✓', 'SCHEMA', 'dbo', "
                           "'PROCEDURE', 'p''apos'"));
    const QString props = "select class, minor_id, name, cast(value as nvarchar(4000)) from "
                          "sys.extended_properties order by 1, 2, 3";
    const Rows propsBefore = rows(props);
    // Without this check, a property that was never added would make the before and after reads
    // equal by both being empty.
    ASSERT_EQ(propsBefore.size(), 1u);
    // Dropping and creating an object gives it a new object_id, so the ids taken here tell a
    // re-created module from one left in place, even when the text is the same.
    const QString limpa = idNamed("p_limpa"), appendId = idNamed("tr_append");
    const QString p1Id = idNamed("p'apos"), rewrittenId = idNamed("tr_pedido");

    const auto run = command();

    EXPECT_TRUE(run.success);
    EXPECT_EQ(run.messages.last(), kDone);
    EXPECT_TRUE(run.list.empty());
    // Both tables are gone after a success; a failed run keeps them, as the tests below rely on.
    EXPECT_FALSE(tableExists("dbo.CompProcErrSql2012"));
    EXPECT_FALSE(tableExists("dbo.TmpObjSql2012"));
    // The expected text is the original with just the two statements replaced, so any other
    // changed character fails. The forms differ in spacing: the variable gives "(@ERRMSG, 16, 1)"
    // and the literal gives "(...,16,1)".
    EXPECT_EQ(definitionNamed("p'apos"),
              QString(p1)
                  .replace("RAISERROR\t30002\t@ERRMSG", "raiserror (@ERRMSG, 16, 1)")
                  .replace(QString::fromUtf8("RAISERROR 30002 'Inventário não encontrado.'"),
                           QString::fromUtf8("RAISERROR ('Inventário não encontrado.',16,1)")));
    EXPECT_NE(idNamed("p'apos"), p1Id) << "a selected procedure is always re-created";
    EXPECT_EQ(definitionNamed("tr_pedido"),
              QString(rewritten).replace("raiserror @errno @errmsg", "raiserror (@errmsg, 16, 1)"));
    EXPECT_NE(idNamed("tr_pedido"), rewrittenId);
    EXPECT_EQ(idNamed("p_limpa"), limpa) << "a module without the patterns is left alone";
    EXPECT_EQ(idNamed("tr_append"), appendId) << "an unchanged trigger is not re-created";
    EXPECT_EQ(definitionNamed("tr_append"), append);
    // The fixture's rows show a bit value of 1 as ".T.".
    EXPECT_EQ(rows("select name, is_disabled from sys.triggers order by name"),
              (Rows{{"tr_append", ".T."}, {"tr_pedido", ".T."}}))
        << "both disabled again";
    EXPECT_EQ(rows(props), propsBefore) << "the procedure's property is back";
    EXPECT_EQ(scalar("select @@trancount"), "0");
}

TEST_F(SqlServerSuite, ExtendedPropertyOfATriggerComesBack) {
    SKIP_ON_BABELFISH("has no extended properties on triggers");
    exec("create table dbo.pedido (id int)");
    exec("create view dbo.v_pedido as select id from dbo.pedido");
    exec("create trigger dbo.tr_tabela on dbo.pedido for insert as\r\n/* raiserror @errno @errmsg */\r\n"
         "set nocount on");
    // A view accepts only INSTEAD OF triggers, and its trigger's property is addressed through
    // VIEW rather than TABLE. Both kinds of parent are therefore covered.
    exec("create trigger dbo.tr_visao on dbo.v_pedido instead of insert as\r\n"
         "/* raiserror @errno @errmsg */\r\nset nocount on");
    exec("exec sp_addextendedproperty 'Descricao', 'na tabela', 'SCHEMA', 'dbo', 'TABLE', 'pedido', "
         "'TRIGGER', 'tr_tabela'");
    exec("exec sp_addextendedproperty 'Descricao', N'na visão', 'SCHEMA', 'dbo', 'VIEW', 'v_pedido', "
         "'TRIGGER', 'tr_visao'");
    // Reads the trigger's name instead of its id, since a re-created trigger has a new id and the
    // rows would never match.
    const QString props = "select object_name(major_id), name, cast(value as nvarchar(4000)) from "
                          "sys.extended_properties order by 1";
    const Rows before = rows(props);
    ASSERT_EQ(before.size(), 2u);
    SKIP_WITHOUT_FAILING_REVALIDATION();

    const auto run = command();

    EXPECT_TRUE(run.success) << run.messages.join(" | ").toStdString();
    EXPECT_EQ(rows(props), before);
}

TEST_F(SqlServerSuite, NameMismatchChangesNothingAndIsListed) {
    exec(procedure("p_velho"));
    // sp_rename changes the name in the catalog but not the stored text, which still says "create
    // procedure dbo.p_velho". That difference is the mismatch.
    exec("exec sp_rename 'dbo.p_velho', 'p_novo', 'OBJECT'");
    // Quoted with double quotes, the name is still the same name.
    exec("create procedure \"dbo\".\"p_aspas\" as\r\n/* RAISERROR 30002 @errmsg */\r\nselect 1");
    // This procedure is fit for rewriting by itself; it shows that one mismatch elsewhere holds
    // back the whole run.
    exec(procedure("p_bom"));
    // An empty failure table from an earlier run is dropped and created anew.
    exec("create table dbo.CompProcErrSql2012 (sch_name sysname, obj_name sysname, stmt varchar(max), msg "
         "varchar(1000))");
    // The id is kept to tell a new table from a reused one: an empty table is replaced, while one
    // with rows keeps its id, as the next test checks.
    const QString emptyTable = objectId("dbo.CompProcErrSql2012");
    const Rows before = rows(kModules);
    SKIP_WITHOUT_FAILING_REVALIDATION();

    const auto run = command();

    EXPECT_FALSE(run.success);
    EXPECT_EQ(run.messages.last(), kFailed);
    // kModules includes object_id, so a module dropped and created again with the same text would
    // show up here too.
    EXPECT_EQ(rows(kModules), before) << "nothing dropped or re-created";
    EXPECT_NE(objectId("dbo.CompProcErrSql2012"), emptyTable);
    ASSERT_EQ(run.list.size(), 1u) << "only the renamed procedure; no row about the run";
    EXPECT_EQ(run.list[0][0], "dbo");
    EXPECT_EQ(run.list[0][1], "p_novo");
    EXPECT_EQ(run.list[0][2], definition("dbo.p_novo")) << "its stored text";
    EXPECT_EQ(run.list[0][3], kMismatch);
    EXPECT_TRUE(run.log.contains("OBJETO COM PROBLEMA\t: p_novo"));
    // The three are p_novo, p_aspas and p_bom.
    EXPECT_EQ(scalar("select count(*) from dbo.TmpObjSql2012"), "3") << "the work table holds the selection";
}

TEST_F(SqlServerSuite, FailedRecreationUndoesEverythingAndItsRowsSurvive) {
    // Renamed after its creation and matched only by sp_dboption, so the name
    // check passes it; its text creates a procedure that exists.
    exec("create procedure dbo.p_antigo as\r\n/* sp_dboption */\r\nselect 1");
    exec("exec sp_rename 'dbo.p_antigo', 'p_renomeado', 'OBJECT'");
    // Matches none of the patterns, so the run leaves it in place. Creating p_renomeado again from
    // its text, which names p_antigo, then collides with it.
    exec("create procedure dbo.p_antigo as select 2");
    // In name order, this procedure comes before p_renomeado and p_zeta after it, so the failure
    // falls between two procedures that can be re-created.
    exec(procedure("p_a_primeiro"));
    exec(procedure("p_zeta"));
    // A failure table with rows from an earlier run is emptied and reused.
    exec("create table dbo.CompProcErrSql2012 (sch_name sysname, obj_name sysname, stmt varchar(max), msg "
         "varchar(1000))");
    exec("insert into dbo.CompProcErrSql2012 values ('dbo', 'antigo', 'x', 'y')");
    const QString table = objectId("dbo.CompProcErrSql2012");
    const Rows before = rows(kModules);
    SKIP_WITHOUT_FAILING_REVALIDATION();

    const auto run = command();

    EXPECT_FALSE(run.success);
    EXPECT_EQ(run.messages.last(), kFailed);
    // The ids match as well as the texts: a rollback brings back the original objects, whereas
    // creating them again would give new ids.
    EXPECT_EQ(rows(kModules), before) << "every drop and re-creation was rolled back";
    EXPECT_EQ(scalar("select @@trancount"), "0");
    EXPECT_EQ(objectId("dbo.CompProcErrSql2012"), table) << "reused, not dropped";
    bool renamedListed = false, lostListed = false;
    for (const QStringList& row : run.list) {
        EXPECT_NE(row[1], "antigo") << "the earlier run's row was emptied out";
        // A row with this prefix is what remains when the batch is cut off, as in
        // RunCutShortKeepsItsMark; a run that gets to its end must not leave it.
        EXPECT_FALSE(row[3].startsWith(kInterrupted)) << "the run reached its outcome";
        if (row[1] == "p_renomeado") {
            renamedListed = true;
            EXPECT_EQ(row[0], "dbo");
            // The message starts with the object's current name and a separator, followed by the
            // error. The text in the row still carries the old name, p_antigo.
            EXPECT_TRUE(row[3].startsWith("p_renomeado -- ")) << row[3].toStdString();
            EXPECT_TRUE(row[2].contains("create procedure dbo.p_antigo"));
        }
        if (row[3].startsWith(kLost)) {
            lostListed = true;
            // A row about the run itself, not about one object, has an empty schema and name.
            EXPECT_EQ(row[0], "");
            EXPECT_EQ(row[1], "");
        }
    }
    EXPECT_TRUE(renamedListed);
    // Babelfish dooms the transaction on a failed CREATE; SQL Server goes on
    // with the next procedure and rolls back at the end.
    EXPECT_EQ(lostListed, babelfish());
}

TEST_F(SqlServerSuite, RunCutShortKeepsItsMark) {
    SKIP_UNLESS_BABELFISH("aborts the batch past TRY/CATCH on an error it cannot map to a SQL Server "
                          "number; on SQL Server RunCutShortReadsAsAFailure cuts the run short");
    // The trigger's text names a table that no longer has that name.
    exec("create table dbo.t_velha (a int)");
    exec("create trigger dbo.tr_a on dbo.t_velha for insert as\r\n/* raiserror @errno @errmsg */\r\n"
         "set nocount on");
    // After the rename the trigger's text refers to dbo.t_velha, which no longer exists, so
    // creating it again fails.
    exec("exec sp_rename 'dbo.t_velha', 't_nova', 'OBJECT'");
    exec(procedure("p_um"));
    const Rows before = rows(kModules);

    const auto run = command();

    EXPECT_FALSE(run.success);
    EXPECT_EQ(run.messages.last(), kFailed);
    EXPECT_EQ(rows(kModules), before) << "nothing was committed";
    EXPECT_EQ(scalar("select @@trancount"), "0");
    // The modules were rolled back, yet this one row about the run is still there to be read.
    ASSERT_EQ(run.list.size(), 1u);
    EXPECT_EQ(run.list[0][0], "");
    EXPECT_EQ(run.list[0][1], "");
    EXPECT_TRUE(run.list[0][3].startsWith(kInterrupted));
}

TEST_F(SqlServerSuite, OpenTransactionOrImplicitTransactionsAreRefused) {
    exec(procedure("p_um"));
    const Rows before = rows(kModules);
    // Two ways to have a transaction the batch did not begin: one already open, and a setting
    // under which an ordinary statement opens one by itself.
    for (const QString& start :
         {QStringLiteral("begin transaction"), QStringLiteral("set implicit_transactions on")}) {
        SCOPED_TRACE(start.toStdString());
        exec(start);
        const auto run = command();
        EXPECT_FALSE(run.success);
        // The next checks index from the end, the cause second to last and the summary last. With
        // three messages the cause is at index 1.
        ASSERT_GE(run.messages.size(), 3);
        EXPECT_TRUE(run.messages[run.messages.size() - 2].startsWith(kStatementFailed));
        EXPECT_TRUE(run.messages[run.messages.size() - 2].contains(
            QString::fromUtf8("A compatibilização não pode começar com")))
            << run.messages[run.messages.size() - 2].toStdString();
        EXPECT_EQ(run.messages.last(), kFailed);
        // The refusal comes before the failure table is created, so there is no table to read the
        // cause from; it arrives as a message.
        EXPECT_FALSE(tableExists("dbo.CompProcErrSql2012")) << "nothing was prepared";
        // ROLLBACK without an open transaction is an error, hence the condition. Both settings are
        // undone here so that the next pass starts from a clean session and the module read opens
        // no transaction.
        exec("if @@trancount > 0 rollback");
        exec("set implicit_transactions off");
        EXPECT_EQ(rows(kModules), before);
    }
}

TEST_F(SqlServerSuite, ErrorWhilePreparingEndsTheBatchWithIt) {
    // Something that is not a table holds the work table's name.
    exec("create view dbo.TmpObjSql2012 as select 1 as x");
    // Gives the run something it would rewrite, so that the unchanged modules below mean
    // something.
    exec(procedure("p_um"));
    const Rows before = rows(kModules);

    const auto run = command();

    EXPECT_FALSE(run.success);
    ASSERT_GE(run.messages.size(), 3);
    EXPECT_TRUE(run.messages[run.messages.size() - 2].startsWith(kStatementFailed));
    EXPECT_EQ(run.messages.last(), kFailed);
    EXPECT_EQ(rows(kModules), before) << "the batch ended before any rewrite";
    // A count of 0 shows two things: the failure table had already been created when the error
    // came, and the interruption mark was taken out of it, unlike in a run that is cut short.
    EXPECT_EQ(scalar("select count(*) from dbo.CompProcErrSql2012"), "0") << "and left no mark";
}
