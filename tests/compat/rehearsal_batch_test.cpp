// The rehearsal derived from the compatibilization batch: the marks that
// derive it, and what the derived text must hold so that nothing it does is
// ever committed.
#include "compat/compatbatch.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <vector>

using namespace ajustor;

namespace {

// The text as the server runs it: without comments (the batch's literals
// hold no "--").
QString code(const QString& text) {
    return QString(text).remove(QRegularExpression("--[^\n]*"));
}

} // namespace

TEST(RehearsalBatch, MarksDeriveTheRehearsal) {
    struct Case {
        const char* name;
        QString batch;
        QString rehearsal;
    };
    const std::vector<Case> cases = {
        {"plain lines stay, comments included", "select 1;\n-- nota\nselect 2;",
         "select 1;\n-- nota\nselect 2;"},
        {"a rehearsal line becomes code where it stands", "a;\n    --[rehearsal] b;\nc;", "a;\n     b;\nc;"},
        {"a run-only line is left out", "a;\nb; --[run only]\nc;", "a;\nc;"},
        {"a run-only block is left out", "a;\n--[run only: begin]\nb;\nc;\n--[run only: end]\nd;", "a;\nd;"},
        {"CR LF lines", "a;\r\nb; --[run only]\r\n--[rehearsal] c;\r\n", "a;\r\n c;\r\n"},
        {"a block not closed", "a;\n--[run only: begin]\nb;", ""},
        {"a block closed twice", "--[run only: begin]\nb;\n--[run only: end]\n--[run only: end]", ""},
        {"a block opened inside a block", "--[run only: begin]\n--[run only: begin]\n--[run only: end]", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rehearsalVariant(c.batch).toStdString(), c.rehearsal.toStdString());
    }
}

TEST(RehearsalBatch, EverythingItDoesIsInsideOneTransactionRolledBackBeforeTheAnswer) {
    const QString batch = rehearsalBatch();
    ASSERT_FALSE(batch.isEmpty()) << "the marks of the batch are not paired";
    for (const QString& line : batch.split('\n')) {
        const QString trimmed = line.trimmed();
        EXPECT_FALSE(trimmed.startsWith("--[rehearsal]") || trimmed.endsWith("--[run only]") ||
                     trimmed.startsWith("--[run only:"))
            << "a mark left in the rehearsal: " << line.toStdString();
    }
    const QString text = code(batch);

    // Nothing is committed: no COMMIT at all, one transaction opened.
    EXPECT_FALSE(
        text.contains(QRegularExpression(R"(\bcommit\b)", QRegularExpression::CaseInsensitiveOption)));
    const QRegularExpression begin(R"(\bbegin\s+tran(saction)?\s*;)",
                                   QRegularExpression::CaseInsensitiveOption);
    EXPECT_EQ(text.count(begin), 1);
    // It opens after the refusals of an open transaction, before the work
    // and failure tables are touched, and so before every re-validation.
    const qsizetype opened = text.indexOf(begin);
    EXPECT_GT(opened, text.indexOf("if (@@options & 2) = 2"));
    EXPECT_LT(opened, text.indexOf("dbo.CompProcErrSql2012"));
    EXPECT_LT(opened, text.indexOf("sys.sp_refreshsqlmodule"));
    // A failed re-validation undoes only itself.
    const qsizetype savepoint = text.indexOf("save transaction revalidacao;");
    EXPECT_GT(savepoint, opened);
    EXPECT_LT(savepoint, text.indexOf("sys.sp_refreshsqlmodule"));
    EXPECT_GT(text.indexOf("rollback transaction revalidacao;"), text.indexOf("sys.sp_refreshsqlmodule"));

    // It ends with the rollback and then its one answer; the run's outcome
    // (messages raised, tables dropped) is not in it.
    const qsizetype answer =
        text.lastIndexOf(QRegularExpression(R"(\bselect sch_name, obj_name, obj_type,)"));
    ASSERT_GT(answer, 0);
    EXPECT_GT(answer, text.lastIndexOf("rollback transaction;"));
    EXPECT_EQ(text.mid(answer).count(QRegularExpression(R"(\bselect\b)")), 3)
        << "one answer: the rows about the run, then the modules";
    EXPECT_FALSE(text.contains("raiserror('Foram encontrados erros ao alterar alguns objetos!"));
    EXPECT_EQ(text.count("drop table dbo.TmpObjSql2012;"), 1)
        << "only the old work table's, in the transaction";
    EXPECT_EQ(text.mid(answer).trimmed().section('\n', -1).trimmed().toStdString(),
              "order by grupo, obj_type, sch_name, obj_name;");
}

TEST(RehearsalBatch, RehearsalLinesAreCommentsToTheRun) {
    // A mark after code would make that line code of the run too.
    for (const QString& line : compatibilizationBatch().split('\n')) {
        if (line.contains("--[rehearsal]")) {
            EXPECT_TRUE(line.trimmed().startsWith("--")) << line.toStdString();
        }
    }
}
