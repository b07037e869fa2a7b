// The rehearsal on a real engine: it leaves every object, text and table as
// it was, it gives each outcome, and the real run that follows it on the same
// database does what it said (same outcomes, same texts).
#include "sqlserver_fixture.h"

#include <map>

using namespace ajustor;
using ajustor::test::Rows;
using ajustor::test::SqlServerSuite;

namespace {

const QString kMismatch = QString::fromUtf8("Nome do objeto diferente da definição");
const QString kLost = QString::fromUtf8("A transação da compatibilização foi perdida");

// What a rehearsal must leave exactly as it was.
const QStringList kState = {
    "select o.name, o.object_id, o.type, o.schema_id, o.parent_object_id from sys.objects o "
    "where o.is_ms_shipped = 0 order by o.object_id",
    "select m.object_id, m.definition from sys.sql_modules m join sys.objects o on o.object_id = m.object_id "
    "where o.is_ms_shipped = 0 order by m.object_id",
    "select name, object_id from sys.tables order by object_id",
    "select name, is_disabled from sys.triggers order by name",
};

// A comment holds the old form: the engine need not accept it as code, and
// the batch rewrites whole texts.
QString procedure(const QString& name, const QString& body = "select 1") {
    return "create procedure dbo." + name + " as\r\n/* RAISERROR 30002 @errmsg */\r\n" + body;
}

QString rewrittenProcedure(const QString& name, const QString& body = "select 1") {
    return "create procedure dbo." + name + " as\r\n/* raiserror (@errmsg, 16, 1) */\r\n" + body;
}

using Outcomes = std::map<QString, RehearsalOutcome>;

Outcomes outcomesOf(const RehearsalResult& result) {
    Outcomes out;
    for (const RehearsedObject& o : result)
        if (!o.name.isEmpty())
            out[o.name] = o.outcome;
    return out;
}

QStringList runRows(const RehearsalResult& result) {
    QStringList out;
    for (const RehearsedObject& o : result)
        if (o.schema.isEmpty() && o.name.isEmpty())
            out.append(o.message);
    return out;
}

const RehearsedObject* named(const RehearsalResult& result, const QString& name) {
    for (const RehearsedObject& o : result)
        if (o.name == name)
            return &o;
    return nullptr;
}

} // namespace

class RehearsalOnServer : public SqlServerSuite {
protected:
    std::vector<Rows> state() {
        std::vector<Rows> out;
        for (const QString& query : kState)
            out.push_back(rows(query));
        return out;
    }

    // Rehearses, checks that nothing changed, then runs the real command and
    // checks that it did what the rehearsal said. Returns the rehearsal.
    RehearsalResult rehearseThenRun() {
        const std::vector<Rows> before = state();
        const std::map<QString, QString> idsBefore = ids();
        const std::optional<RehearsalResult> rehearsal = rehearse();
        if (!rehearsal) {
            ADD_FAILURE() << "the rehearsal failed: " << rehearsalMessages.join(" | ").toStdString();
            return {};
        }
        EXPECT_EQ(state(), before) << "the rehearsal changed something";
        EXPECT_EQ(scalar("select @@trancount"), "0");

        const Command run = command();

        // The run's failure rows are the rehearsal's failures, mismatches and
        // rows about the run, each with the same text.
        Rows expected;
        for (const RehearsedObject& o : *rehearsal) {
            if (o.schema.isEmpty() && o.name.isEmpty())
                expected.push_back({"", "", "", o.message});
            else if (o.outcome == RehearsalOutcome::Failed)
                expected.push_back(
                    {o.schema, o.name, o.rewrittenText, (o.name + " -- " + o.message).left(1000)});
            else if (o.outcome == RehearsalOutcome::NameMismatch)
                expected.push_back({o.schema, o.name, o.originalText, o.message});
        }
        const auto sorted = [](Rows r) {
            std::sort(r.begin(), r.end());
            return r;
        };
        EXPECT_EQ(sorted(run.list), sorted(expected));
        EXPECT_EQ(run.success, expected.empty());
        if (run.success) {
            // Done: created again from the rewritten text; untouched: the
            // same object with the same text.
            for (const RehearsedObject& o : *rehearsal) {
                SCOPED_TRACE(o.name.toStdString());
                EXPECT_EQ(definitionNamed(o.name), o.rewrittenText);
                if (o.outcome == RehearsalOutcome::Done && o.type == "P") {
                    EXPECT_NE(idNamed(o.name), idsBefore.at(o.name));
                }
                if (o.outcome == RehearsalOutcome::Untouched) {
                    EXPECT_EQ(idNamed(o.name), idsBefore.at(o.name));
                    EXPECT_EQ(o.rewrittenText, o.originalText);
                }
            }
        } else {
            // A failed run keeps its failure and work tables, and nothing else.
            EXPECT_EQ(state()[1], before[1]) << "a failed run changes no module either";
        }
        return *rehearsal;
    }

    std::map<QString, QString> ids() {
        std::map<QString, QString> out;
        for (const QStringList& row : rows("select name, object_id from sys.objects where is_ms_shipped = 0"))
            out[row[0]] = row[1];
        return out;
    }
};

TEST_F(RehearsalOnServer, LeavesEveryObjectTextAndTableAsItWas) {
    exec("create table dbo.pedido (id int)");
    exec(procedure("p_um"));
    exec("create trigger dbo.tr_pedido on dbo.pedido for insert as\r\n/* raiserror @errno @errmsg */\r\n"
         "set nocount on");
    exec("disable trigger dbo.tr_pedido on dbo.pedido");
    // A failure table of an earlier run, with its rows, and its work table:
    // both are emptied or replaced inside the rehearsal, and come back.
    exec("create table dbo.CompProcErrSql2012 (sch_name sysname, obj_name sysname, stmt varchar(max), msg "
         "varchar(1000))");
    exec("insert into dbo.CompProcErrSql2012 values ('dbo', 'antigo', 'x', 'y')");
    exec("create table dbo.TmpObjSql2012 (obj_id int)");
    SKIP_WITHOUT_FAILING_REVALIDATION();
    const std::vector<Rows> before = state();
    const Rows failures = rows("select * from dbo.CompProcErrSql2012");

    const std::optional<RehearsalResult> result = rehearse();

    ASSERT_TRUE(result.has_value()) << rehearsalMessages.join(" | ").toStdString();
    EXPECT_TRUE(rehearsalMessages.isEmpty());
    EXPECT_EQ(state(), before);
    EXPECT_EQ(rows("select * from dbo.CompProcErrSql2012"), failures);
    EXPECT_EQ(scalar("select @@trancount"), "0");
    const Outcomes outcomes = outcomesOf(*result);
    // Every re-creation succeeded, so only the rehearsal's own rollback undid them.
    EXPECT_EQ(outcomes, (Outcomes{{"p_um", RehearsalOutcome::Done}, {"tr_pedido", RehearsalOutcome::Done}}));
}

TEST_F(RehearsalOnServer, DoneAndUntouchedAgreeWithTheRun) {
    exec("create table dbo.pedido (id int)");
    exec(procedure("p_um"));
    // Matched only by a pattern no replacement changes: created again, same text.
    exec("create procedure \"dbo\".\"p_aspas\" as\r\n/* sp_dboption */\r\nselect 2");
    exec("create procedure dbo.p_limpa as select 1");
    exec("create trigger dbo.tr_append on dbo.pedido for insert as\r\n/* WITH APPEND */\r\nset nocount on");
    exec("create trigger dbo.tr_pedido on dbo.pedido for insert as\r\n/* raiserror @errno @errmsg */\r\n"
         "set nocount on");
    SKIP_WITHOUT_FAILING_REVALIDATION();

    const RehearsalResult result = rehearseThenRun();

    EXPECT_EQ(outcomesOf(result), (Outcomes{{"p_um", RehearsalOutcome::Done},
                                            {"p_aspas", RehearsalOutcome::Done},
                                            {"tr_append", RehearsalOutcome::Untouched},
                                            {"tr_pedido", RehearsalOutcome::Done}}));
    EXPECT_TRUE(runRows(result).isEmpty());
    const RehearsedObject* um = named(result, "p_um");
    ASSERT_NE(um, nullptr);
    EXPECT_EQ(um->schema, "dbo");
    EXPECT_EQ(um->type, "P");
    EXPECT_EQ(um->originalText, procedure("p_um"));
    EXPECT_EQ(um->rewrittenText, rewrittenProcedure("p_um"));
    EXPECT_TRUE(um->message.isEmpty());
    const RehearsedObject* trigger = named(result, "tr_pedido");
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(trigger->type, "TR");
    EXPECT_TRUE(trigger->rewrittenText.contains("raiserror (@errmsg, 16, 1)"));
}

TEST_F(RehearsalOnServer, FailureAgreesWithTheRun) {
    exec("create procedure dbo.p_antigo as\r\n/* sp_dboption */\r\nselect 1");
    exec("exec sp_rename 'dbo.p_antigo', 'p_renomeado', 'OBJECT'");
    exec("create procedure dbo.p_antigo as select 2");
    exec(procedure("p_a_primeiro"));
    exec(procedure("p_zeta"));
    SKIP_WITHOUT_FAILING_REVALIDATION();

    const RehearsalResult result = rehearseThenRun();

    // Babelfish dooms the transaction on a failed CREATE: the run stops
    // there; SQL Server goes on with the next procedure.
    EXPECT_EQ(outcomesOf(result),
              (Outcomes{{"p_a_primeiro", RehearsalOutcome::Done},
                        {"p_renomeado", RehearsalOutcome::Failed},
                        {"p_zeta", babelfish() ? RehearsalOutcome::Untouched : RehearsalOutcome::Done}}));
    const RehearsedObject* failed = named(result, "p_renomeado");
    ASSERT_NE(failed, nullptr);
    EXPECT_FALSE(failed->message.isEmpty()) << "the server's message";
    EXPECT_TRUE(failed->rewrittenText.contains("create procedure dbo.p_antigo"));
    const QStringList about = runRows(result);
    EXPECT_EQ(about.size(), babelfish() ? 1 : 0);
    if (!about.isEmpty()) {
        EXPECT_TRUE(about[0].startsWith(kLost));
    }
}

TEST_F(RehearsalOnServer, NameMismatchAgreesWithTheRun) {
    exec(procedure("p_velho"));
    exec("exec sp_rename 'dbo.p_velho', 'p_novo', 'OBJECT'");
    exec(procedure("p_bom"));
    SKIP_WITHOUT_FAILING_REVALIDATION();

    const RehearsalResult result = rehearseThenRun();

    EXPECT_EQ(outcomesOf(result),
              (Outcomes{{"p_novo", RehearsalOutcome::NameMismatch}, {"p_bom", RehearsalOutcome::Untouched}}));
    const RehearsedObject* mismatch = named(result, "p_novo");
    ASSERT_NE(mismatch, nullptr);
    EXPECT_EQ(mismatch->message, kMismatch);
    EXPECT_EQ(mismatch->rewrittenText, mismatch->originalText) << "the run rewrites nothing";
}

TEST_F(RehearsalOnServer, CutShortLeavesNothingAndNoOpenTransaction) {
    SKIP_UNLESS_BABELFISH("aborts the batch past TRY/CATCH on an error it cannot map to a SQL Server "
                          "number");
    exec("create table dbo.t_velha (a int)");
    exec("create trigger dbo.tr_a on dbo.t_velha for insert as\r\n/* raiserror @errno @errmsg */\r\n"
         "set nocount on");
    exec("exec sp_rename 'dbo.t_velha', 't_nova', 'OBJECT'");
    exec(procedure("p_um"));
    const std::vector<Rows> before = state();

    EXPECT_FALSE(rehearse().has_value());

    ASSERT_EQ(rehearsalMessages.size(), 1);
    EXPECT_TRUE(rehearsalMessages[0].startsWith(QString::fromUtf8("Falha ao Executar a Simulação")))
        << rehearsalMessages[0].toStdString();
    EXPECT_EQ(state(), before);
    EXPECT_EQ(scalar("select @@trancount"), "0");
}
