// The T-SQL tokenizer: what is code, what is a literal, an identifier or a
// comment, where the top-level keywords are, and the normalised text.
#include "data/sqltokens.h"

#include <gtest/gtest.h>

using namespace ajustor;

namespace {

// Tokens written as kind letter and text: W word, L literal, I identifier,
// C comment, S symbol, B blank; an open one gets "!" after its letter.
QStringList described(const QString& text) {
    QStringList out;
    for (const SqlToken& t : tokenizeSql(text)) {
        const char* letters = "BWLICS";
        QString d = QChar::fromLatin1(letters[static_cast<int>(t.kind)]);
        if (!t.closed)
            d += '!';
        out.append(d + ":" + tokenText(text, t).toString());
    }
    return out;
}

TEST(SqlTokens, Kinds) {
    struct Case {
        QString text;
        QStringList tokens;
    };
    const Case cases[] = {
        {"a.b=1", {"W:a", "S:.", "W:b", "S:=", "W:1"}},
        {"'it''s' N'ç' n'x'", {"L:'it''s'", "B: ", "L:N'ç'", "B: ", "L:n'x'"}},
        {"[a]]b] \"c\"\"d\"", {"I:[a]]b]", "B: ", "I:\"c\"\"d\""}},
        {"x--a 'b\ny", {"W:x", "C:--a 'b", "B:\n", "W:y"}},
        {"/* a /* b */ c */d", {"C:/* a /* b */ c */", "W:d"}},
        {"@v #t $x _1", {"W:@v", "B: ", "W:#t", "B: ", "W:$x", "B: ", "W:_1"}},
        {"'open", {"L!:'open"}},
        {"[open", {"I!:[open"}},
        {"/* /* */", {"C!:/* /* */"}},
        {"-", {"S:-"}},
        {"a/b", {"W:a", "S:/", "W:b"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(described(c.text), c.tokens);
    }
}

TEST(SqlTokens, Depth) {
    const QString text = "a (b (c) ')') d";
    QList<int> depths;
    for (const SqlToken& t : tokenizeSql(text))
        if (t.kind != SqlTokenKind::Blank)
            depths.append(t.depth);
    // a ( b ( c ) ')' ) d
    EXPECT_EQ(depths, (QList<int>{0, 0, 1, 1, 2, 1, 1, 0, 0}));
    // A stray closing parenthesis does not go below the top level.
    for (const SqlToken& t : tokenizeSql(") a"))
        EXPECT_EQ(t.depth, 0);
}

TEST(SqlTokens, LastTopLevelKeyword) {
    struct Case {
        QString text;
        QStringList words;
        QString from; // the text from the keyword found, empty for none
    };
    const Case cases[] = {
        {"select a from t where x in (select y from u where z = 1)", {"WHERE"}, "where x in (select y"},
        {"select a from t where b = 'where' order by a", {"ORDER", "BY"}, "order by a"},
        {"select a from t -- where x\n", {"WHERE"}, ""},
        {"select a from t group /* c */ by a", {"GROUP", "BY"}, "group /* c */ by a"},
        {"select a from t group x", {"GROUP", "BY"}, ""},
        {"select [where] from t", {"WHERE"}, ""},
        {"select a.where from t", {"WHERE"}, "where from t"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QList<SqlToken> tokens = tokenizeSql(c.text);
        const int i = lastTopLevelKeyword(c.text, tokens, c.words);
        if (c.from.isEmpty()) {
            EXPECT_EQ(i, -1);
        } else {
            ASSERT_GE(i, 0);
            EXPECT_TRUE(c.text.mid(tokens.at(i).start).startsWith(c.from));
        }
    }
}

TEST(SqlTokens, TopLevelOr) {
    const QString text = "a = 1 or b = 2 and (c = 3 or d = 4) and e = 'or'";
    const QList<SqlToken> tokens = tokenizeSql(text);
    EXPECT_TRUE(hasTopLevelOr(text, tokens, 0, static_cast<int>(tokens.size())));
    const QString nested = "(c = 3 or d = 4) and e = 'or' and [or] = 1 -- or";
    const QList<SqlToken> t2 = tokenizeSql(nested);
    EXPECT_FALSE(hasTopLevelOr(nested, t2, 0, static_cast<int>(t2.size())));
}

TEST(SqlTokens, Normalize) {
    struct Case {
        QString text;
        QString normal;
    };
    const Case cases[] = {
        {"select a\n\tfrom t", "SELECT A FROM T"},
        // Literals and quoted identifiers keep their letters and blanks.
        {"select 'Ação\n  x', n'y' from [Tab  le] where \"c d\" = 1",
         "SELECT 'Ação\n  x', N'y' FROM [Tab  le] WHERE \"c d\" = 1"},
        // A comment no longer swallows what follows once the lines are joined.
        {"select a from t -- all\nwhere id = 1", "SELECT A FROM T WHERE ID = 1"},
        {"select a /* b /* c */ */ from t", "SELECT A FROM T"},
        {QString("  a") + QChar(0) + "b  ", "A B"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(normalizeSql(c.text), c.normal);
    }
}

} // namespace
