// The rehearsal against the scripted server: what goes out (one batch, with
// its transaction and its rollback in it) and how its answer is read, after
// the row counts a batch sends before it; a failed or cut-short rehearsal.
#include "compat_fixture.h"

#include "compat/compatbatch.h"
#include "compat/rehearsalrun.h"

using namespace ajustor;
using namespace ajustor::tds;
using ajustor::test::CompatTds;
using ajustor::test::rehearsalAnswer;

namespace {

// Builds the error a scripted reply carries. Only the text matters in this file, because the
// checks look at the message shown and never at the number, so the default number will do wherever
// a case doesn't name its own.
Error serverError(const QString& text, int number = 50000) {
    Error e;
    e.number = number;
    e.message = text;
    return e;
}

// Converted once so that it can be compared as one whole element of the list sent() returns.
const QString kRollback = QString::fromLatin1(kRehearsalRollback);

} // namespace

TEST_F(CompatTds, RehearsalIsOneBatchAndItsAnswerIsRead) {
    ASSERT_TRUE(login());
    // The texts hold a CR LF pair and accented letters on purpose: a conversion or a line end
    // normalised on the way in would break the exact comparison of both texts further down.
    const QString original = "create procedure dbo.p_ação as\r\nraiserror 30002 @errmsg";
    const QString rewritten = "create procedure dbo.p_ação as\r\nraiserror (@errmsg, 16, 1)";
    // Row counts of the batch's own writes come first; the answer is last.
    server.on(rehearsalBatch(),
              Reply{RowCount{1}, RowCount{3}, RowCount{0},
                    rehearsalAnswer(
                        {Row{"", "", "", Value(), Value(), "Failed",
                             "A transação da compatibilização foi perdida; todas as alterações foram "
                             "desfeitas."},
                         Row{"dbo", "p_ação", "P", original, rewritten, "Done", Value()},
                         Row{"dbo", "p_falha", "P ", "create procedure p_falha as x",
                             "create procedure p_falha as y", "Failed", "Sintaxe incorreta perto de 'y'."},
                         Row{"vendas", "p_velho", "P", "create procedure p_novo", "create procedure p_novo",
                             "NameMismatch", "Nome do objeto diferente da definição"},
                         Row{"dbo", "tr_x", "TR", "create trigger tr_x", "create trigger tr_x", "Untouched",
                             Value()}}),
                    RowCount{1}});
    // Forgets the requests made by the login, so that sent() afterwards holds only what the
    // rehearsal itself issued and can be compared as a whole list.
    server.clearRequests();

    // The result is empty when the rehearsal fails, so the assertion that follows has to come
    // before any dereference; it prints the messages shown to the user as the reason.
    const std::optional<RehearsalResult> result = RehearsalRun().run();

    ASSERT_TRUE(result.has_value()) << messages().join('\n').toStdString();
    EXPECT_EQ(sent(), QStringList{rehearsalBatch()}) << "one batch, nothing before or after it";
    // An attention is how a TDS client cancels a running request. The reply has one more row count
    // after the answer, so the reader has to go on to the end of the reply rather than stop once
    // it has its rows.
    EXPECT_FALSE(server.attentionSeen()) << "the answer was cancelled before its end";
    EXPECT_TRUE(messages().isEmpty());
    // One element for each row of the answer, in the order sent; the checks below rely on that
    // order when they index 0 to 4.
    ASSERT_EQ(result->size(), 5);
    const RehearsedObject& run = (*result)[0];
    // A row without schema and name speaks of the run as a whole, here a lost transaction. It
    // stays in the result as an ordinary Failed element, with its message, and doesn't turn the
    // whole result into a failure.
    EXPECT_TRUE(run.schema.isEmpty() && run.name.isEmpty());
    EXPECT_EQ(run.outcome, RehearsalOutcome::Failed);
    EXPECT_TRUE(run.message.startsWith("A transação da compatibilização foi perdida"));
    const RehearsedObject& done = (*result)[1];
    EXPECT_EQ(done.schema, "dbo");
    EXPECT_EQ(done.name, "p_ação");
    EXPECT_EQ(done.type, "P");
    EXPECT_EQ(done.originalText, original) << "line breaks and accents kept";
    EXPECT_EQ(done.rewrittenText, rewritten);
    EXPECT_EQ(done.outcome, RehearsalOutcome::Done);
    // The server sent NULL as the message of this row; it arrives as an empty text.
    EXPECT_TRUE(done.message.isEmpty());
    // The row was sent with the type "P " and its trailing blank; code that compares type codes
    // can rely on "P".
    EXPECT_EQ((*result)[2].type, "P") << "the type code trimmed";
    EXPECT_EQ((*result)[2].outcome, RehearsalOutcome::Failed);
    EXPECT_EQ((*result)[2].message, "Sintaxe incorreta perto de 'y'.");
    EXPECT_EQ((*result)[3].outcome, RehearsalOutcome::NameMismatch);
    EXPECT_EQ((*result)[3].schema, "vendas");
    EXPECT_EQ((*result)[4].outcome, RehearsalOutcome::Untouched);
}

TEST_F(CompatTds, RehearsalWithoutItsAnswerIsAFailureAndIsRolledBack) {
    struct Case {
        const char* name;
        Reply reply;
        QString shown; ///< a part of the message shown
        /// Whatever ended the batch before its answer may have left its
        /// transaction open; an answer comes after the batch's own rollback.
        bool rollbackSent;
    };
    // The cases differ in whether a result set with the expected columns arrived. If none did, the
    // client has to send its own rollback. If one did, a later error or an unreadable outcome
    // still fails the run, but no second rollback goes out.
    const std::vector<Case> cases = {
        {"an error before anything", Reply{serverError("Permissão negada no banco", 262)},
         "Permissão negada no banco", true},
        // An error after a row count reaches the client only as a later result.
        {"an error after the row counts", Reply{RowCount{1}, RowCount{4}, serverError("Deadlock", 1205)},
         "Deadlock", true},
        {"row counts and no answer", Reply{RowCount{1}, RowCount{2}}, QString::fromUtf8(kRehearsalCutShort),
         true},
        {"an answer of other columns", Reply{ResultSet{{{"x", "int"}}, {Row{Value(1)}}}},
         QString::fromUtf8(kRehearsalCutShort), true},
        {"an answer and an error after it",
         Reply{rehearsalAnswer({Row{"dbo", "p", "P", "a", "b", "Done", Value()}}),
               serverError("Erro no fim")},
         "Erro no fim", false},
        {"an unknown outcome", Reply{rehearsalAnswer({Row{"dbo", "p", "P", "a", "b", "Talvez", Value()}})},
         "Talvez", false},
    };
    ASSERT_TRUE(login());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same batch text is scripted again in each round, so each case depends on its own
        // reply taking the place of the one before it.
        server.on(rehearsalBatch(), c.reply);
        server.clearRequests();
        // Messages left by the previous case would break the check for exactly one message.
        box.clear();

        EXPECT_FALSE(RehearsalRun().run().has_value());

        ASSERT_EQ(messages().size(), 1) << messages().join('\n').toStdString();
        EXPECT_TRUE(messages()[0].startsWith(QString::fromUtf8(kRehearsalFailed)))
            << messages()[0].toStdString();
        EXPECT_TRUE(messages()[0].contains(c.shown)) << messages()[0].toStdString();
        const QStringList out = sent();
        ASSERT_FALSE(out.isEmpty());
        EXPECT_EQ(out[0], rehearsalBatch());
        // With the batch as element 0, the rest is either the single rollback or nothing. For the
        // deadlock case sent() is the batch and then the rollback; for "Talvez" it is the batch
        // alone, and mid(1) gives an empty list.
        EXPECT_EQ(out.mid(1), c.rollbackSent ? QStringList{kRollback} : QStringList{});
    }
}
