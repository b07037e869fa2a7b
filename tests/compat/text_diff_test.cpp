// Differences of module texts: the unified diff exactly as the standard diff
// tool writes it (hunk ranges, joined hunks, line ends kept, a missing last
// line end marked), and the side-by-side rows with their changed characters.
#include "compat/textdiff.h"

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>
#include <ostream>
#include <vector>

using namespace ajustor;

namespace ajustor {
// Lives in the namespace of TextSpan because GoogleTest looks for it there; a failed comparison
// then prints a span as {5,1}.
inline void PrintTo(const TextSpan& s, std::ostream* os) {
    *os << '{' << s.start << ',' << s.length << '}';
}
} // namespace ajustor

namespace {

// One pair of texts and the diff expected from it. The two header lines are the same for each case
// and are added in the loop.
struct UnifiedCase {
    const char* name;
    QString before;
    QString after;
    int context;
    QString expected; ///< without the two header lines
};

const QString kRaiserrorBefore =
    QStringLiteral("create procedure dbo.p as\nbegin\n  declare @n int\n  set @n = 1\n"
                   "  raiserror 50001 'falhou'\n  return @n\nend\ngo\n-- fim\n");

} // namespace

TEST(UnifiedDiff, WritesTheChangedLinesWithTheirContext) {
    // The new text is derived from the old one, so the two differ in that statement and nowhere
    // else.
    QString rewritten = kRaiserrorBefore;
    rewritten.replace(QStringLiteral("raiserror 50001 'falhou'"),
                      QStringLiteral("raiserror ('falhou', 16, 1)"));
    const std::vector<UnifiedCase> cases = {
        {"equal texts", "create procedure p as\r\nselect 1\r\n", "create procedure p as\r\nselect 1\r\n", 3,
         ""},
        {"both empty", "", "", 3, ""},
        {"one replaced span", kRaiserrorBefore, rewritten, 3,
         "@@ -2,7 +2,7 @@\n begin\n   declare @n int\n   set @n = 1\n-  raiserror 50001 'falhou'\n"
         "+  raiserror ('falhou', 16, 1)\n   return @n\n end\n go\n"},
        {"insert at the start", "b\nc\n", "a\nb\nc\n", 3, "@@ -1,2 +1,3 @@\n+a\n b\n c\n"},
        {"insert at the end", "a\nb\n", "a\nb\nc\n", 3, "@@ -1,2 +1,3 @@\n a\n b\n+c\n"},
        {"CRLF line ends are kept", "create procedure p as\r\nraiserror 50001 'x'\r\nreturn\r\n",
         "create procedure p as\r\nraiserror ('x', 16, 1)\r\nreturn\r\n", 3,
         "@@ -1,3 +1,3 @@\n create procedure p as\r\n-raiserror 50001 'x'\r\n+raiserror ('x', 16, 1)\r\n "
         "return\r\n"},
        {"a line end changed", "a\r\nb\r\n", "a\nb\r\n", 3, "@@ -1,2 +1,2 @@\n-a\r\n+a\n b\r\n"},
        {"from an empty text", "", "a\nb\n", 3, "@@ -0,0 +1,2 @@\n+a\n+b\n"},
        {"to an empty text", "a\n", "", 3, "@@ -1 +0,0 @@\n-a\n"},
        {"no line end after the last line", "a\nb", "a\nc", 3,
         "@@ -1,2 +1,2 @@\n a\n-b\n\\ No newline at end of file\n+c\n\\ No newline at end of file\n"},
        {"only the last line end added", "a", "a\n", 3,
         "@@ -1 +1 @@\n-a\n\\ No newline at end of file\n+a\n"},
        {"changes two context lengths apart share a hunk", "a\nb\nc\nd\ne\nf\n", "A\nb\nc\nD\ne\nf\n", 1,
         "@@ -1,5 +1,5 @@\n-a\n+A\n b\n c\n-d\n+D\n e\n"},
        {"changes farther apart get a hunk each", "a\nb\nc\nd\ne\nf\n", "A\nb\nc\nd\nE\nf\n", 1,
         "@@ -1,2 +1,2 @@\n-a\n+A\n b\n@@ -4,3 +4,3 @@\n d\n-e\n+E\n f\n"},
        {"no context", "a\nb\nc\n", "a\nB\nc\n", 0, "@@ -2 +2 @@\n-b\n+B\n"},
    };
    for (const UnifiedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Equal texts must give an entirely empty result, without even the header lines, so a
        // caller can take an empty diff as "no change".
        const QString expected = c.expected.isEmpty()
                                     ? QString()
                                     : QStringLiteral("--- dbo.p (atual)\n+++ dbo.p (novo)\n") + c.expected;
        EXPECT_EQ(unifiedDiff(c.before, c.after, "dbo.p (atual)", "dbo.p (novo)", c.context), expected);
    }
}

namespace {

// A row of the side-by-side view. Lines count from 0, and -1 with an empty text stands for the
// side that has no line there. Texts come without their line ends, and spans are start and length
// within the line.
struct Row {
    LineChange change;
    int beforeLine;
    int afterLine;
    QString beforeText;
    QString afterText;
    QList<TextSpan> beforeSpans;
    QList<TextSpan> afterSpans;
};

struct AlignCase {
    const char* name;
    QString before;
    QString after;
    std::vector<Row> rows;
};

using LC = LineChange;

} // namespace

// Within a block of differences the lines pair from the top, and what is left over on the longer
// side becomes Removed or Added. From "x1, y2" to "x2", x1 pairs with x2 as Changed and y2 is
// Removed. Such unpaired rows have no spans, since the whole line is the difference.
TEST(AlignLines, PairsTheLinesAndMarksTheChangedCharacters) {
    // Spans are counted in characters from 0: in "set @a = 1" the a is at 5, hence {5,1}, and ",
    // 2" after the eight characters of "select 1" is {8,3}. A line whose end alone changed is
    // Changed with equal texts and no spans, so empty spans don't mean an equal line.
    const std::vector<AlignCase> cases = {
        {"equal CRLF texts",
         "create procedure p as\r\nselect 1\r\n",
         "create procedure p as\r\nselect 1\r\n",
         {{LC::Same, 0, 0, "create procedure p as", "create procedure p as", {}, {}},
          {LC::Same, 1, 1, "select 1", "select 1", {}, {}}}},
        {"empty texts", "", "", {}},
        {"from an empty text", "", "a\n", {{LC::Added, -1, 0, "", "a", {}, {}}}},
        {"to an empty text", "a", "", {{LC::Removed, 0, -1, "a", "", {}, {}}}},
        {"one character replaced",
         "begin\r\nset @a = 1\r\nend",
         "begin\r\nset @b = 1\r\nend",
         {{LC::Same, 0, 0, "begin", "begin", {}, {}},
          {LC::Changed, 1, 1, "set @a = 1", "set @b = 1", {{5, 1}}, {{5, 1}}},
          {LC::Same, 2, 2, "end", "end", {}, {}}}},
        {"characters added at the end of a line",
         "select 1\n",
         "select 1, 2\n",
         {{LC::Changed, 0, 0, "select 1", "select 1, 2", {}, {{8, 3}}}}},
        {"characters added at the start of a line",
         "x = 1\n",
         "set x = 1\n",
         {{LC::Changed, 0, 0, "x = 1", "set x = 1", {}, {{0, 4}}}}},
        {"a line replaced as a whole",
         "abc\n",
         "xyz\n",
         {{LC::Changed, 0, 0, "abc", "xyz", {{0, 3}}, {{0, 3}}}}},
        {"only the line end changed", "a\r\n", "a\n", {{LC::Changed, 0, 0, "a", "a", {}, {}}}},
        {"a line removed",
         "a\nb\nc\n",
         "a\nc\n",
         {{LC::Same, 0, 0, "a", "a", {}, {}},
          {LC::Removed, 1, -1, "b", "", {}, {}},
          {LC::Same, 2, 1, "c", "c", {}, {}}}},
        {"a line inserted at the start",
         "b\n",
         "a\nb\n",
         {{LC::Added, -1, 0, "", "a", {}, {}}, {LC::Same, 0, 1, "b", "b", {}, {}}}},
        {"two lines become one: the first pairs, the second is removed",
         "a\nx1\ny2\nc\n",
         "a\nx2\nc\n",
         {{LC::Same, 0, 0, "a", "a", {}, {}},
          {LC::Changed, 1, 1, "x1", "x2", {{1, 1}}, {{1, 1}}},
          {LC::Removed, 2, -1, "y2", "", {}, {}},
          {LC::Same, 3, 2, "c", "c", {}, {}}}},
        {"one line becomes two: the first pairs, the second is added",
         "a\nb1\n",
         "a\nb2\nc\n",
         {{LC::Same, 0, 0, "a", "a", {}, {}},
          {LC::Changed, 1, 1, "b1", "b2", {{1, 1}}, {{1, 1}}},
          {LC::Added, -1, 2, "", "c", {}, {}}}},
    };
    for (const AlignCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<AlignedLine> rows = alignLines(c.before, c.after);
        // Stops before the loop, which indexes both lists with the same number.
        ASSERT_EQ(rows.size(), qsizetype(c.rows.size()));
        for (qsizetype i = 0; i < rows.size(); ++i) {
            // Adds the row to the name of the case, since one case can have several rows with the
            // same kind of change.
            SCOPED_TRACE(i);
            const Row& want = c.rows[size_t(i)];
            EXPECT_EQ(rows[i].change, want.change);
            EXPECT_EQ(rows[i].beforeLine, want.beforeLine);
            EXPECT_EQ(rows[i].afterLine, want.afterLine);
            EXPECT_EQ(rows[i].beforeText, want.beforeText);
            EXPECT_EQ(rows[i].afterText, want.afterText);
            EXPECT_EQ(rows[i].beforeSpans, want.beforeSpans);
            EXPECT_EQ(rows[i].afterSpans, want.afterSpans);
        }
    }
}

namespace {

// Cuts the spans from the last to the first, so that the starts still to come stay valid. For
// "abcdef" with {1,1} and {4,1} this gives "acdf"; from the front, the first cut would move the
// rest and the second would take the f instead of the e. The spans must be in order and must not
// overlap.
QString withoutSpans(const QString& text, const QList<TextSpan>& spans) {
    QString kept = text;
    for (qsizetype i = spans.size() - 1; i >= 0; --i)
        kept.remove(spans[i].start, spans[i].length);
    return kept;
}

} // namespace

TEST(AlignLines, ChangedCharactersLeaveTheSameTextOnBothSides) {
    // Lines rewritten as a whole keep scattered letters, and more than one
    // alignment is as short. Whichever the diff takes, what a changed pair
    // keeps is common to both sides, the spans are in order, apart and inside the line, and a
    // rewritten RAISERROR keeps its message unmarked.
    const QString before = QStringLiteral("if @@error <> 0\r\n  raiserror 50001 'Falhou a gravação'\r\n"
                                          "exec sp_dboption 'loja', 'select into/bulkcopy', 'true'\r\n");
    const QString after = QStringLiteral("if @@error <> 0\r\n  raiserror ('Falhou a gravação', 16, 1)\r\n"
                                         "alter database loja set recovery bulk_logged\r\n");
    const QList<AlignedLine> rows = alignLines(before, after);
    // Three lines on each side pair one to one; the line end after the last line adds no row.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].change, LC::Same);
    // Row 0 is equal on both sides; these two are the rewritten ones.
    for (int i : {1, 2}) {
        SCOPED_TRACE(i);
        const AlignedLine& row = rows[i];
        ASSERT_EQ(row.change, LC::Changed);
        EXPECT_FALSE(row.beforeSpans.isEmpty());
        EXPECT_FALSE(row.afterSpans.isEmpty());
        // What is left unmarked must be one and the same text on both sides. This holds for
        // whichever of the equally short alignments was taken, so the test doesn't depend on the
        // exact spans.
        EXPECT_EQ(withoutSpans(row.beforeText, row.beforeSpans), withoutSpans(row.afterText, row.afterSpans));
        for (const auto& [text, spans] :
             {std::pair{row.beforeText, row.beforeSpans}, {row.afterText, row.afterSpans}}) {
            // The end is one past the last marked character, and -1 lets the first span start at
            // 0. A later span must start beyond it: after {3,2}, which ends at 5, the next can
            // begin at 6 at the earliest. Spans that touch must therefore have been joined into
            // one.
            int end = -1;
            for (const TextSpan& s : spans) {
                EXPECT_GT(s.start, end);
                EXPECT_GT(s.length, 0);
                end = s.start + s.length;
                // A span may reach the end of the line but not go past it, which would be outside
                // the text when the characters are marked.
                EXPECT_LE(end, text.size());
            }
        }
    }
    const QString message = QString::fromUtf8("'Falhou a gravação'");
    // The message starts at 13 in the new line, after two blanks, the nine letters of the keyword,
    // a blank and the parenthesis. It is 19 characters long with its quotes, so a span has to end
    // by 13 or start at 32 or later.
    const qsizetype at = rows[1].afterText.indexOf(message);
    for (const TextSpan& s : rows[1].afterSpans)
        EXPECT_TRUE(s.start + s.length <= at || s.start >= at + message.size()) << s.start;
}
