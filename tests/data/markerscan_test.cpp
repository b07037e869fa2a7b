// The marker scan: which question marks are markers, their names, and how
// the text is rewritten.
#include "data/markerscan.h"

#include <gtest/gtest.h>

using namespace ajustor;

namespace {

struct Case {
    QString statement;
    QString text;
    QStringList names; // "@name" for an output marker
};

QStringList namesOf(const MarkerScan& s) {
    QStringList out;
    for (const Marker& m : s.markers)
        out.append(m.output ? "@" + m.name : m.name);
    return out;
}

TEST(MarkerScan, Rules) {
    const Case cases[] = {
        {"select 1", "select 1", {}},
        {"a = ?x and b = ?y", "a = ? and b = ?", {"x", "y"}},
        {"x = ?@nOut", "x = ?", {"@nOut"}},
        {"a = ?x or b = ?x", "a = ? or b = ?", {"x", "x"}},
        // Inside a literal whose next word holds the quote: left alone.
        {"select 'why?'", "select 'why?'", {}},
        {"select 'a? b'", "select 'a? b'", {}},
        // Separators after the mark: a marker of the next word, text unchanged.
        {"where a = ? x", "where a = ? x", {"x"}},
        {"a=?x+?y", "a=?+?", {"x", "y"}},
        // ")" and "}" are not part of a name.
        {"{call p(?a, ?@b)}", "{call p(?, ?)}", {"a", "@b"}},
        {"{?@r = call p(?x)}", "{? = call p(?)}", {"@r", "x"}},
        // Subscripts stay in the name.
        {"v = ?arr[1,2]", "v = ?", {"arr[1,2]"}},
        {"v = ?arr[1, 2] + 1", "v = ? + 1", {"arr[1,2]"}},
        {"{call p(?arr[1, 2])}", "{call p(?)}", {"arr[1,2]"}},
        // "[" never closed: the scan stops at the end of the text.
        {"v = ?a[1, 2", "v = ?a[1, 2", {"a[1,2"}},
        {"v = ?a[", "v = ?", {"a["}},
        // Replacement is case-sensitive and takes the first occurrence.
        {"?X = ?x", "? = ?", {"X", "x"}},
        {"?ab = ?a", "? = ?", {"ab", "a"}},
        // Member paths.
        {"a = ?Ajustor.Data.SQLServer", "a = ?", {"Ajustor.Data.SQLServer"}},
        {"a = ?", "a = ?", {}},
        {"a = ? ", "a = ? ", {}},
        {"??", "??", {}},
        {"?\t\r\n", "?\t\r\n", {}},
        {"", "", {}},
        // Literals, quoted identifiers and comments hold text, not markers;
        // the real marker after them is the one rewritten.
        {"update t set a = '?x', b = ?x", "update t set a = '?x', b = ?", {"x"}},
        {"select N'?x', 'it''s ?y', ?z", "select N'?x', 'it''s ?y', ?", {"z"}},
        {"select [a?x], \"b?y\", ?z", "select [a?x], \"b?y\", ?", {"z"}},
        {"-- why ?x\nselect ?y", "-- why ?x\nselect ?", {"y"}},
        {"/* /* ?x */ ?w */ ?y", "/* /* ?x */ ?w */ ?", {"y"}},
        {"select 'open ?x", "select 'open ?x", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement.toStdString());
        const MarkerScan s = scanMarkers(c.statement);
        EXPECT_EQ(s.text, c.text);
        EXPECT_EQ(namesOf(s), c.names);
    }
}

TEST(MarkerScan, LongTextWithManyMarkersEnds) {
    QString statement;
    for (int i = 0; i < 2000; ++i)
        statement += QStringLiteral("?m%1,").arg(i % 10);
    const MarkerScan s = scanMarkers(statement);
    EXPECT_EQ(s.markers.size(), 2000);
    EXPECT_EQ(s.text, QString("?,").repeated(2000));
    // A megabyte without a marker, and NUL characters.
    const QString big = QString(1 << 20, 'a') + QChar(0) + "?x";
    EXPECT_EQ(namesOf(scanMarkers(big)), QStringList{"x"});
}

} // namespace
