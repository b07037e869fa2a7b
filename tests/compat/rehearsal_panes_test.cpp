// What the rehearsal window shows, without the window: the words of the
// list and the two panes' texts with the positions they mark.
#include "compat/rehearsalpanes.h"

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>
#include <vector>

using namespace ajustor;

namespace {

/// The marked characters of a pane, a string per mark.
QStringList marked(const QString& text, const QList<TextSpan>& marks) {
    QStringList out;
    // The marks are offsets into the pane's text, not into the original, where each CR LF would
    // shift them by one.
    for (const TextSpan& m : marks)
        out << text.mid(m.start, m.length);
    return out;
}

// One comparison: the two module texts, the pane texts expected from them, one LineChange per row
// shared by both panes, and the marked pieces in the order they occur.
struct PanesCase {
    const char* name;
    QString before;
    QString after;
    QString beforePane;
    QString afterPane;
    std::vector<LineChange> rows;
    QStringList beforeMarked;
    QStringList afterMarked;
};

using LC = LineChange;

} // namespace

TEST(RehearsalPanes, AlignsTheLinesAndMarksWhatChanged) {
    // In the RAISERROR case the marks cover parts of a line: "raiserror" and "@msg" are common to
    // both sides, which leaves " 30002 " on the left and two separate pieces on the right. A final
    // line break adds no row, and an empty text has no rows rather than one blank row. The blank
    // row facing an added or removed line carries no mark.
    const std::vector<PanesCase> cases = {
        {"unchanged CRLF text",
         "create procedure p as\r\nselect 1\r\n",
         "create procedure p as\r\nselect 1\r\n",
         "create procedure p as\nselect 1",
         "create procedure p as\nselect 1",
         {LC::Same, LC::Same},
         {},
         {}},
        {"a rewritten RAISERROR",
         "create procedure p as\r\nraiserror 30002 @msg\r\nreturn",
         "create procedure p as\r\nraiserror(@msg, 16, 1)\r\nreturn",
         "create procedure p as\nraiserror 30002 @msg\nreturn",
         "create procedure p as\nraiserror(@msg, 16, 1)\nreturn",
         {LC::Same, LC::Changed, LC::Same},
         {" 30002 "},
         {"(", ", 16, 1)"}},
        {"a removed line leaves a blank row on the right",
         "create trigger t on x\r\nfor insert\r\nwith append\r\nas\r\nset nocount on",
         "create trigger t on x\r\nfor insert\r\nas\r\nset nocount on",
         "create trigger t on x\nfor insert\nwith append\nas\nset nocount on",
         "create trigger t on x\nfor insert\n\nas\nset nocount on",
         {LC::Same, LC::Same, LC::Removed, LC::Same, LC::Same},
         {"with append"},
         {}},
        {"an added line leaves a blank row on the left",
         "as\nselect 1",
         "as\nset nocount on\nselect 1",
         "as\n\nselect 1",
         "as\nset nocount on\nselect 1",
         {LC::Same, LC::Added, LC::Same},
         {},
         {"set nocount on"}},
        {"an empty original", "", "select 1", "", "select 1", {LC::Added}, {}, {"select 1"}},
        {"both empty", "", "", "", "", {}, {}, {}},
    };
    for (const PanesCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SideBySidePanes p = sideBySidePanes(c.before, c.after);
        EXPECT_EQ(p.beforeText, c.beforePane);
        EXPECT_EQ(p.afterText, c.afterPane);
        // The rows are copied into a vector so that they compare with the table's type.
        EXPECT_EQ(std::vector<LineChange>(p.rows.begin(), p.rows.end()), c.rows);
        // Comparing the marked characters checks the positions too, since a wrong start or length
        // would cut out other text.
        EXPECT_EQ(marked(p.beforeText, p.beforeMarks), c.beforeMarked);
        EXPECT_EQ(marked(p.afterText, p.afterMarks), c.afterMarked);
    }
}

TEST(RehearsalPanes, NamesTheOutcomesAndTypesInPortuguese) {
    EXPECT_EQ(rehearsalOutcomeText(RehearsalOutcome::Done), "Seria recriado");
    EXPECT_EQ(rehearsalOutcomeText(RehearsalOutcome::Failed), "Falharia");
    EXPECT_EQ(rehearsalOutcomeText(RehearsalOutcome::NameMismatch), "Nome divergente");
    EXPECT_EQ(rehearsalOutcomeText(RehearsalOutcome::Untouched), QString::fromUtf8("Sem alteração"));

    // The three function types share one word, and a type without a word of its own, here SQ,
    // comes back as its code.
    const std::vector<std::pair<QString, QString>> types = {
        {"P", "Procedimento"},
        {"TR", "Gatilho"},
        {"FN", QString::fromUtf8("Função")},
        {"IF", QString::fromUtf8("Função")},
        {"TF", QString::fromUtf8("Função")},
        {"V", QString::fromUtf8("Visão")},
        {"SQ", "SQ"},
    };
    for (const auto& [code, words] : types)
        EXPECT_EQ(moduleTypeText(code), words) << code.toStdString();
}

// One object is changed step by step, so each check depends on the fields left by the steps before
// it; keep the order when adding a case.
TEST(RehearsalPanes, TheDetailCarriesTheServersMessage) {
    RehearsedObject o;
    o.schema = "dbo";
    o.name = "prc_baixa";
    o.originalText = "create procedure prc_baixa as raiserror 30002 @msg";
    o.rewrittenText = "create procedure prc_baixa as raiserror(@msg, 16, 1)";

    o.outcome = RehearsalOutcome::Failed;
    o.message = "Invalid object name 'dbo.titulo'.";
    // The sentence opens with the same word the list shows for this outcome, then quotes the
    // message unchanged.
    EXPECT_EQ(rehearsalOutcomeDetail(o), "Falharia. Mensagem do servidor: Invalid object name 'dbo.titulo'.");

    // For a name mismatch the message closes the sentence, after the words saying that the run
    // would stop before altering anything.
    o.outcome = RehearsalOutcome::NameMismatch;
    o.message = "prc_baixa -- o texto cria prc_baixa_antiga";
    EXPECT_TRUE(rehearsalOutcomeDetail(o).endsWith("prc_baixa -- o texto cria prc_baixa_antiga"));
    EXPECT_TRUE(rehearsalOutcomeDetail(o).contains("pararia antes de alterar"));

    o.outcome = RehearsalOutcome::Done;
    // The message of the previous case has to go, since the object is reused and the next checks
    // expect sentences without one.
    o.message.clear();
    EXPECT_EQ(rehearsalOutcomeDetail(o), "Seria recriado com o texto reescrito.");
    // With the outcome still Done, equal texts alone switch the sentence from "reescrito" to
    // "mesmo texto".
    o.rewrittenText = o.originalText;
    EXPECT_EQ(rehearsalOutcomeDetail(o), "Seria revalidado e recriado com o mesmo texto.");

    // The message is still empty and the two texts still equal here, so the changed outcome is
    // what selects this sentence.
    o.outcome = RehearsalOutcome::Untouched;
    EXPECT_EQ(rehearsalOutcomeDetail(o), QString::fromUtf8("Ficaria como está."));
}
