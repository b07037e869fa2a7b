// The compatibilization batch on a real SQL Server, in scratch databases.
#include "sqlserver_fixture.h"

using namespace ajustor;
using ajustor::test::Rows;
using ajustor::test::SqlServerSuite;

namespace {

// The exact text expected in msg for an object whose stored definition does not pass the name
// check. It is compared whole, accents included, so a change of wording in the batch must be
// repeated here.
const QString kMismatch = QString::fromUtf8("Nome do objeto diferente da definição");

} // namespace

// Neither procedure holds the old raiserror syntax, so the run has nothing to rewrite. The object
// ids are the evidence: dropping and re-creating a procedure gives it a new id even when its name
// and text stay the same.
TEST_F(SqlServerSuite, NothingToRewriteDropsBothTables) {
    // A failure table left with rows by an earlier run is emptied, and a
    // successful run drops it.
    exec("create table dbo.CompProcErrSql2012 (sch_name sysname, obj_name sysname, stmt varchar(max), msg "
         "varchar(1000))");
    exec("insert into dbo.CompProcErrSql2012 values ('dbo', 'antigo', 'x', 'y')");
    exec("create procedure dbo.limpa as select 1");
    // This one does use raiserror, but already in the form with parentheses, so finding the word
    // alone must not lead to a re-creation.
    exec("create procedure dbo.valida as raiserror('ok', 16, 1)");
    const QString limpa = objectId("dbo.limpa");
    const QString valida = objectId("dbo.valida");

    EXPECT_TRUE(compatibilize());
    EXPECT_TRUE(box.shown().empty());
    EXPECT_FALSE(tableExists("dbo.CompProcErrSql2012"));
    EXPECT_FALSE(tableExists("dbo.TmpObjSql2012"));
    EXPECT_EQ(objectId("dbo.limpa"), limpa);
    // Major version 11 is SQL Server 2012. On older servers the test makes no claim about what
    // happens to this procedure.
    if (major() >= 11) {
        // It re-validates without error, so it is left alone.
        EXPECT_EQ(objectId("dbo.valida"), valida);
    }
}

// sp_rename changes the name in the catalog but leaves the stored definition as it was, so running
// that text again would create p_velho instead of p_novo. The batch has to notice this before it
// drops anything, and one such object is enough to leave all four procedures untouched.
TEST_F(SqlServerSuite, RenamedProcedureStopsBeforeAnyDrop) {
    SKIP_ON_BABELFISH("cannot name a procedure with ']', does not store comments before CREATE, and its "
                      "sp_rename needs @objtype");
    // An empty failure table is dropped and created anew.
    exec("create table dbo.CompProcErrSql2012 (sch_name sysname, obj_name sysname, stmt varchar(max), msg "
         "varchar(1000))");
    // Kept so that the check after the run can tell a table that was dropped and created again,
    // which has a new id, from one that was merely reused.
    const QString emptyTable = objectId("dbo.CompProcErrSql2012");
    exec("create procedure dbo.p_velho as raiserror('velho', 16, 1)");
    exec("exec sp_rename 'dbo.p_velho', 'p_novo'");
    // The short form "create proc" must count as a matching definition: p_curto is absent from the
    // expected failures.
    exec("create proc dbo.p_curto as raiserror('curto', 16, 1)");
    // The name in this definition is right, but a comment stands before CREATE. The batch reports
    // it as a mismatch too, so it is expected in the failure table beside p_novo.
    exec("/* cabeçalho */ create proc dbo.p_comentado as raiserror('comentado', 16, 1)");
    // Inside brackets a closing bracket is written twice, so the procedure is really named "p ]x".
    // It checks that the batch quotes names correctly, and it too must pass the name check.
    exec("create procedure [dbo].[p ]]x] as raiserror('colchete', 16, 1)");
    const Rows before = rows("select name, object_id from sys.procedures order by name");
    SKIP_WITHOUT_FAILING_REVALIDATION();

    // The result is true although objects failed: failures of single objects are reported through
    // the failure table, not through the return value.
    EXPECT_TRUE(compatibilize()) << "the closing error follows row counts";
    EXPECT_EQ(rows("select name, object_id from sys.procedures order by name"), before)
        << "nothing was dropped";
    EXPECT_NE(objectId("dbo.CompProcErrSql2012"), emptyTable);
    // max_length is in bytes: sysname holds 128 characters of two bytes, hence 256, and -1 stands
    // for varchar(max). The table made at the start of the test has the same column names, so the
    // new id checked above is what shows that this one is new.
    EXPECT_EQ(
        rows("select c.name, t.name, c.max_length, c.is_nullable from sys.columns c join sys.types t on "
             "t.user_type_id = c.user_type_id where c.object_id = object_id('dbo.CompProcErrSql2012') order "
             "by "
             "c.column_id"),
        (Rows{{"sch_name", "sysname", "256", ".T."},
              {"obj_name", "sysname", "256", ".T."},
              {"stmt", "varchar", "-1", ".T."},
              {"msg", "varchar", "1000", ".T."}}));
    const Rows failures =
        rows("select sch_name, obj_name, msg from dbo.CompProcErrSql2012 order by obj_name");
    EXPECT_EQ(failures, (Rows{{"dbo", "p_comentado", kMismatch}, {"dbo", "p_novo", kMismatch}}));
    // stmt keeps the definition as stored, still with the old name, so whoever reads the table can
    // see why p_novo was refused.
    EXPECT_TRUE(
        scalar("select stmt from dbo.CompProcErrSql2012 where obj_name = 'p_novo'").contains("p_velho"));
    EXPECT_TRUE(tableExists("dbo.TmpObjSql2012"));
    // The work table lists all four procedures, including the two that passed the name check.
    EXPECT_EQ(scalar("select count(*) from dbo.TmpObjSql2012"), "4");
    if (major() >= 11) {
        // The message gives the name as schema and object without brackets or doubled characters,
        // then " -- " and the error text.
        EXPECT_EQ(scalar("select msg from dbo.TmpObjSql2012 where obj_name = 'p ]x'"),
                  QString::fromUtf8("dbo.p ]x -- revalidação bloqueada pelo teste"));
    }
}

// Dropping an object also drops its permissions, explicit owner, extended properties, firing order
// and disabled state, and re-creating it takes the ANSI_NULLS and QUOTED_IDENTIFIER settings of
// the session. The test gives a procedure and a trigger as many of these as apply, records them
// with four queries, and expects the same rows after both objects have received new ids.
TEST_F(SqlServerSuite, RecreationKeepsWhatADropWouldLose) {
    SKIP_ON_BABELFISH(
        "has no CREATE USER WITHOUT LOGIN, DENY, ALTER AUTHORIZATION on objects, sp_settriggerorder or "
        "extended properties on parameters, cannot name a table or trigger with ']', lists no rows in "
        "sys.database_permissions and records no ANSI_NULLS/QUOTED_IDENTIFIER");
    exec("create role r_exec");
    exec("create role r_nega");
    exec("create user u_dono without login");
    exec("create table dbo.[pedido]]x] (id int, valor money)");
    // Both settings are stored with a module when it is created. With quoted_identifier off,
    // "aspas duplas" in the procedure is a string; re-created with it on, the same text would be
    // read as a column name and fail.
    exec("set quoted_identifier off");
    exec("set ansi_nulls off");
    // The old syntax sits inside a comment, so servers that no longer parse it still create the
    // procedure, while a rewrite that works on the text still finds it. The characters outside
    // Latin-1 and the CRLF line ends show whether the definition survives the round trip
    // unchanged.
    const QString procedure =
        QString::fromUtf8("create procedure dbo.p_opcoes @valor int as\r\n/* RAISERROR 30002 @errmsg */\r\n"
                          "select \"aspas duplas\" as texto, N'€ ✓ 中' as fora where null = null");
    exec(procedure);
    // Switched back on before the trigger is created, so the two objects carry opposite settings
    // and a batch that used one setting for both would be caught.
    exec("set quoted_identifier on");
    exec("set ansi_nulls on");
    // Without this the owner column is null and follows the schema, as it does for the trigger,
    // whose expected value is "<null>". The two cover both cases.
    exec("alter authorization on object::dbo.p_opcoes to u_dono");
    // The grant option and the DENY below are recorded in state_desc, so re-creating them as plain
    // grants would show as a difference.
    exec("grant execute on dbo.p_opcoes to r_exec with grant option");
    exec("deny view definition on dbo.p_opcoes to r_nega");
    exec(QString::fromUtf8(
        "exec sp_addextendedproperty 'Descricao', N'Procedure de teste ✓', 'SCHEMA', 'dbo', "
        "'PROCEDURE', 'p_opcoes'"));
    // A property on a parameter has its own class and the parameter's number as minor_id, so it
    // has to be restored separately from those on the procedure itself.
    exec("exec sp_addextendedproperty 'Parametro', 'valor', 'SCHEMA', 'dbo', 'PROCEDURE', 'p_opcoes', "
         "'PARAMETER', "
         "'@valor'");
    const QString trigger = "create trigger dbo.[tr_]]pedido] on dbo.[pedido]]x] for insert as\r\n/* "
                            "raiserror @errno @errmsg */\r\nset nocount on";
    exec(trigger);
    // A second trigger on the same table, with nothing to rewrite. The trigger state query has no
    // filter on names, so it covers this one as well.
    exec("create trigger dbo.tr_segundo on dbo.[pedido]]x] for insert as set nocount on");
    // This procedure parses a qualified name, so the bracket is doubled here, while
    // sp_addextendedproperty below takes the bare name tr_]pedido.
    exec("exec sp_settriggerorder @triggername = N'dbo.[tr_]]pedido]', @order = 'First', @stmttype = "
         "'INSERT'");
    exec("disable trigger dbo.[tr_]]pedido] on dbo.[pedido]]x]");
    exec("exec sp_addextendedproperty 'Descricao', 'gatilho', 'SCHEMA', 'dbo', 'TABLE', 'pedido]x', "
         "'TRIGGER', "
         "'tr_]pedido'");

    const QString perms =
        "select pr.name, dp.permission_name, dp.state_desc from sys.database_permissions dp join "
        "sys.database_principals pr on pr.principal_id = dp.grantee_principal_id where dp.major_id = "
        "object_id(N'dbo.p_opcoes') order by 1, 2";
    const QString props =
        "select class, minor_id, name, cast(value as nvarchar(4000)) from sys.extended_properties "
        "where major_id in (object_id(N'dbo.p_opcoes'), object_id(N'dbo.[tr_]]pedido]')) order by 1, 2, 3";
    const QString options =
        "select o.name, m.uses_ansi_nulls, m.uses_quoted_identifier, user_name(o.principal_id) "
        "from sys.sql_modules m join sys.objects o on o.object_id = m.object_id where o.name in "
        "('p_opcoes', 'tr_]pedido') order by 1";
    const QString triggerState =
        "select t.name, t.is_disabled, e.is_first, e.is_last from sys.triggers t join "
        "sys.trigger_events e on e.object_id = t.object_id order by 1";
    const Rows permsBefore = rows(perms), propsBefore = rows(props), optionsBefore = rows(options),
               triggersBefore = rows(triggerState);
    // Two empty results would compare equal after the run, so the counts first prove that the
    // setup took effect: one grant and one deny, then one property each on the procedure, its
    // parameter and the trigger.
    ASSERT_EQ(permsBefore.size(), 2u);
    ASSERT_EQ(propsBefore.size(), 3u);
    EXPECT_EQ(optionsBefore,
              (Rows{{"p_opcoes", ".F.", ".F.", "u_dono"}, {"tr_]pedido", ".T.", ".T.", "<null>"}}));
    const QString procId = objectId("dbo.p_opcoes");
    const QString trigId = objectId("dbo.[tr_]]pedido]");
    SKIP_WITHOUT_FAILING_REVALIDATION();

    EXPECT_TRUE(compatibilize());
    // The streamed query is evaluated only when the expectation fails, that is, when the table
    // exists to be read.
    EXPECT_FALSE(tableExists("dbo.CompProcErrSql2012"))
        << rows("select msg from dbo.CompProcErrSql2012").size();
    EXPECT_FALSE(tableExists("dbo.TmpObjSql2012"));
    EXPECT_NE(objectId("dbo.p_opcoes"), procId) << "the procedure was re-created";
    EXPECT_NE(objectId("dbo.[tr_]]pedido]"), trigId) << "the changed trigger was re-created";
    // replace changes the string in place, so it works on a copy. The old error number 30002
    // disappears and the message gets severity 16 and state 1; everything else must match
    // character for character.
    EXPECT_EQ(definition("dbo.p_opcoes"),
              QString(procedure).replace("RAISERROR 30002 @errmsg", "raiserror (@errmsg, 16, 1)"));
    EXPECT_EQ(definition("dbo.[tr_]]pedido]"),
              QString(trigger).replace("raiserror @errno @errmsg", "raiserror (@errmsg, 16, 1)"));
    // The queries find the objects by name and return no object ids, so the same rows are expected
    // although both objects are new.
    EXPECT_EQ(rows(perms), permsBefore);
    EXPECT_EQ(rows(props), propsBefore);
    EXPECT_EQ(rows(options), optionsBefore);
    EXPECT_EQ(rows(triggerState), triggersBefore);
}

// Four procedures can be re-created and p_falha cannot, because it selects a column that no longer
// exists. The whole run shares one fate: the four good ones must also come back with their old ids
// and texts.
TEST_F(SqlServerSuite, OneFailureUndoesEveryRecreation) {
    SKIP_ON_BABELFISH("does not resolve column names when it creates a procedure: re-creating one that "
                      "selects a dropped column succeeds");
    exec("create table dbo.t (a int, b int)");
    QStringList names;
    for (int i = 1; i <= 4; ++i) {
        names << QStringLiteral("p%1").arg(i);
        exec(QStringLiteral(
                 "create procedure dbo.p%1 as\r\n/* RAISERROR 30002 @errmsg */\r\nselect a from dbo.t")
                 .arg(i));
    }
    exec("create procedure dbo.p_falha as\r\n/* RAISERROR 30002 @errmsg */\r\nselect b from dbo.t");
    // The function selects the missing column as well, yet it must not appear among the failures:
    // it is expected in the work table only.
    exec("create function dbo.f_falha() returns int as begin /* RAISERROR */ return (select top 1 b from "
         "dbo.t) end");
    // The column can go only now, since creating p_falha and f_falha needs it. SQL Server defers
    // the check for a missing table, but not for a missing column of an existing one.
    exec("alter table dbo.t drop column b");
    // A failure table with rows from an earlier run is emptied, not dropped.
    exec("create table dbo.CompProcErrSql2012 (sch_name sysname, obj_name sysname, stmt varchar(max), msg "
         "varchar(1000))");
    exec("insert into dbo.CompProcErrSql2012 values ('dbo', 'antigo', 'x', 'y')");
    const QString fullTable = objectId("dbo.CompProcErrSql2012");
    const Rows before =
        rows("select o.name, o.object_id, m.definition from sys.objects o join sys.sql_modules m on "
             "m.object_id = o.object_id order by o.name");
    SKIP_WITHOUT_FAILING_REVALIDATION();

    EXPECT_TRUE(compatibilize());
    EXPECT_EQ(rows("select o.name, o.object_id, m.definition from sys.objects o join sys.sql_modules m on "
                   "m.object_id = o.object_id order by o.name"),
              before)
        << "every drop and re-creation is rolled back";
    EXPECT_EQ(objectId("dbo.CompProcErrSql2012"), fullTable);
    const Rows failures = rows("select sch_name, obj_name, stmt, msg from dbo.CompProcErrSql2012");
    // The count also shows that the old row 'antigo' was removed, and it guards the indexing
    // below.
    ASSERT_EQ(failures.size(), 1u) << "only the failed object is listed";
    EXPECT_EQ(failures[0][0], "dbo");
    EXPECT_EQ(failures[0][1], "p_falha");
    EXPECT_TRUE(failures[0][2].contains("raiserror (@errmsg, 16, 1)")) << "the rewritten text is kept";
    EXPECT_TRUE(failures[0][3].startsWith("p_falha -- "))
        << "the message names the object without its schema";
    // The function is only recorded in the work table.
    EXPECT_TRUE(scalar("select msg from dbo.TmpObjSql2012 where obj_name = 'f_falha'")
                    .startsWith("dbo.f_falha -- ") ||
                major() < 11);
}

// Two definitions that do not reproduce their object. A transfer between schemas leaves the text
// alone, so "create procedure p_movida" creates it in the default schema, not in outro. Dropping a
// numbered procedure removes all its numbers, while the text of number 1 brings back only that
// one.
TEST_F(SqlServerSuite, DefinitionThatCreatesSomethingElseFails) {
    SKIP_ON_BABELFISH("has no ALTER SCHEMA ... TRANSFER and no numbered procedures");
    exec("create schema outro");
    exec("create procedure p_movida as\r\n/* RAISERROR 30002 @errmsg */\r\nselect 1");
    exec("alter schema outro transfer dbo.p_movida");
    exec("create procedure dbo.p_numerada;1 as\r\n/* RAISERROR 30002 @errmsg */\r\nselect 1");
    exec("create procedure dbo.p_numerada;2 as select 2");
    const QString moved = objectId("outro.p_movida");
    SKIP_WITHOUT_FAILING_REVALIDATION();

    EXPECT_TRUE(compatibilize());
    EXPECT_EQ(objectId("outro.p_movida"), moved);
    EXPECT_EQ(objectId("dbo.p_movida"), "<null>") << "what the definition created was rolled back";
    // sys.numbered_procedures leaves out number 1, so a count of 1 means that p_numerada;2 is
    // still there.
    EXPECT_EQ(
        scalar("select count(*) from sys.numbered_procedures where object_id = object_id('dbo.p_numerada')"),
        "1");
    const Rows failures =
        rows("select sch_name, obj_name, msg from dbo.CompProcErrSql2012 order by obj_name");
    // At least one row, because p_numerada is demanded below only if the batch entered it in the
    // work table.
    ASSERT_GE(failures.size(), 1u);
    bool movedListed = false;
    for (const QStringList& f : failures)
        movedListed =
            movedListed || (f[0] == "outro" && f[1] == "p_movida" && f[2].startsWith("p_movida -- "));
    EXPECT_TRUE(movedListed);
    if (scalar("select count(*) from dbo.TmpObjSql2012 where obj_name = 'p_numerada'") == "1") {
        bool numberedListed = false;
        for (const QStringList& f : failures)
            numberedListed = numberedListed || (f[1] == "p_numerada" && f[2].contains("numerada"));
        EXPECT_TRUE(numberedListed);
    }
}

// The transaction is rolled back from inside, by a trigger on the first CREATE PROCEDURE. The
// batch must notice that its transaction is gone, stop, and still leave a record of it.
TEST_F(SqlServerSuite, LostTransactionIsRecordedAndNothingStays) {
    SKIP_ON_BABELFISH("has no database DDL triggers");
    // Both procedures are created before the DDL trigger, which would otherwise undo their
    // creation too.
    exec("create procedure dbo.p_um as\r\n/* RAISERROR 30002 @errmsg */\r\nselect 1");
    exec("create procedure dbo.p_dois as\r\n/* RAISERROR 30002 @errmsg */\r\nselect 2");
    const QString um = objectId("dbo.p_um"), dois = objectId("dbo.p_dois");
    SKIP_WITHOUT_FAILING_REVALIDATION();
    // A DDL trigger that rolls the transaction back when a procedure is created.
    exec("create trigger ddl_desfaz on database for CREATE_PROCEDURE as rollback");

    EXPECT_TRUE(compatibilize());
    EXPECT_EQ(objectId("dbo.p_um"), um);
    EXPECT_EQ(objectId("dbo.p_dois"), dois);
    // The connection must not be left with a transaction open, or later work on it would be held
    // in that transaction.
    EXPECT_EQ(scalar("select @@trancount"), "0");
    // The row for the lost transaction has no object name. The substitute begins with "<", which
    // sorts before letters, so that row comes first.
    const Rows failures =
        rows("select isnull(obj_name, '<nenhum>'), msg from dbo.CompProcErrSql2012 order by 1");
    ASSERT_EQ(failures.size(), 2u) << "the object in progress and the lost transaction";
    EXPECT_EQ(failures[0][0], "<nenhum>");
    EXPECT_TRUE(failures[0][1].contains(QString::fromUtf8("transação")));
    EXPECT_EQ(failures[1][0], "p_dois") << "procedures go in ascending order of name, p_dois first";
}

// A failure before any object is handled takes the other path: compatibilize returns false and
// shows a message, instead of returning true with rows in the failure table.
TEST_F(SqlServerSuite, ErrorWhilePreparingTheTablesIsTheStatementsFailure) {
    SKIP_ON_BABELFISH("has no CREATE USER WITHOUT LOGIN, GRANT on the database, EXECUTE AS or REVERT");
    exec("create procedure dbo.p_um as\r\n/* RAISERROR 30002 @errmsg */\r\nselect 1");
    exec("create user u_leitor without login");
    // The right to read lets the user look at the database but not create tables, so the run fails
    // at its own tables.
    exec("grant select to u_leitor");
    const QString um = objectId("dbo.p_um");
    exec("execute as user = 'u_leitor'");
    EXPECT_FALSE(compatibilize());
    ASSERT_FALSE(box.shown().empty());
    EXPECT_TRUE(box.shown().back().message.startsWith(
        QString::fromUtf8("Falha ao Executar Script de Compatibilização")))
        << box.shown().back().message.toStdString();
    // Impersonation lasts on the connection until this point. It has to end before the checks,
    // because a user with few rights may not see every object in the catalog.
    exec("revert");
    EXPECT_FALSE(tableExists("dbo.CompProcErrSql2012"));
    EXPECT_FALSE(tableExists("dbo.TmpObjSql2012"));
    EXPECT_EQ(objectId("dbo.p_um"), um);
}

TEST_F(SqlServerSuite, LongServerMessageIsCutToTheColumn) {
    SKIP_ON_BABELFISH("has no database DDL triggers");
    exec("create procedure dbo.p_longa as\r\n/* RAISERROR 30002 @errmsg */\r\nselect 1");
    SKIP_WITHOUT_FAILING_REVALIDATION();
    // Creating the procedure raises a message of 1,500 characters with a "%" in it.
    exec("create trigger ddl_mensagem_longa on database for CREATE_PROCEDURE as\n"
         "declare @m nvarchar(2000); set @m = replicate(N'x', 1480) + N' 100% %d %s fim';\n"
         "raiserror('%s', 16, 1, @m);");
    EXPECT_TRUE(compatibilize());
    const Rows failures = rows("select obj_name, len(msg), msg from dbo.CompProcErrSql2012");
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0][0], "p_longa");
    // The msg column holds 1000 characters. The prefix "p_longa -- " takes 11 of them, which
    // leaves 989 for the server's text. An uncut message would not fit the column.
    EXPECT_EQ(failures[0][1], "1000");
    EXPECT_TRUE(failures[0][2].startsWith("p_longa -- xxxx"));
    EXPECT_EQ(scalar("select count(*) from sys.procedures where name = 'p_longa'"), "1") << "rolled back";
}

TEST_F(SqlServerSuite, RunCutShortReadsAsAFailure) {
    SKIP_ON_BABELFISH("has no database DDL triggers");
    exec("create procedure dbo.p_um as\r\n/* RAISERROR 30002 @errmsg */\r\nselect 1");
    const QString um = objectId("dbo.p_um");
    SKIP_WITHOUT_FAILING_REVALIDATION();
    // Severity 20 ends the connection in the middle of the transaction.
    exec("create trigger ddl_corta on database for CREATE_PROCEDURE as raiserror('corte', 20, 1) with log");
    // The return value is not checked, since the connection breaks during the call; what counts is
    // what the database holds afterwards.
    compatibilize();
    box.clear();
    EXPECT_EQ(objectId("dbo.p_um"), um) << "the transaction died with the connection";
    const Rows failures = rows("select isnull(obj_name, '<nenhum>'), msg from dbo.CompProcErrSql2012");
    // This row outlived a transaction that died with the connection, so it must have been
    // committed before that transaction began. A run that gets to its end does not leave it
    // behind, which is why its presence means an interrupted run.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0][0], "<nenhum>");
    EXPECT_TRUE(failures[0][1].startsWith(QString::fromUtf8("A compatibilização foi interrompida")));
    // Left in place, the trigger would end the connection again at the next CREATE PROCEDURE in
    // this database.
    exec("drop trigger ddl_corta on database");
}
