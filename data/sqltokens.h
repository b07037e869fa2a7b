#pragma once
// A small T-SQL tokenizer: enough to tell code from literals, quoted
// identifiers and comments, to find keywords at the top level of a
// statement, and to normalise a statement's text without changing what the
// server reads.

#include <QList>
#include <QString>

namespace ajustor {

enum class SqlTokenKind {
    Blank,      ///< blanks, tabs, line breaks
    Word,       ///< identifier, keyword or number (letters, digits, _ @ # $ .)
    Literal,    ///< '…' or N'…' with '' inside
    Identifier, ///< […] with ]] inside, or "…" with "" inside
    Comment,    ///< -- up to the line break, or /* … */ nested
    Symbol,     ///< any other single character: operators, ( ) , ; ?
};

struct SqlToken {
    SqlTokenKind kind = SqlTokenKind::Symbol;
    qsizetype start = 0;
    qsizetype length = 0;
    /// Parenthesis depth at the token; an opening parenthesis has the depth
    /// outside it, as does its closing one.
    int depth = 0;
    /// False for a literal, identifier or comment that the text ends inside.
    bool closed = true;

    qsizetype end() const { return start + length; }
};

/// The end of the token that begins at position at of text (at < size).
/// Unterminated literals, identifiers and comments run to the end.
qsizetype sqlTokenEnd(const QString& text, qsizetype at, SqlTokenKind* kind = nullptr,
                      bool* closed = nullptr);

/// Splits text into tokens that cover it without gaps.
QList<SqlToken> tokenizeSql(const QString& text);

/// The text of a token.
inline QStringView tokenText(const QString& text, const SqlToken& t) {
    return QStringView(text).mid(t.start, t.length);
}

/// Index in tokens of the last top-level (depth 0) keyword sequence words,
/// matched word by word in any letter case with only blanks and comments
/// between them (for instance {"GROUP", "BY"}); -1 when there is none.
/// Only tokens from index from on are looked at.
int lastTopLevelKeyword(const QString& text, const QList<SqlToken>& tokens, const QStringList& words,
                        int from = 0);

/// True when a top-level OR occurs in the tokens [first, last).
bool hasTopLevelOr(const QString& text, const QList<SqlToken>& tokens, int first, int last);

/// The statement as one line in upper case for the parts the server reads
/// case-insensitively: keywords and names are upper-cased, literals and
/// quoted identifiers are kept as written, every run of blanks, tabs and
/// line breaks and every comment becomes one blank (so a "--" comment can
/// no longer swallow what follows), NUL characters become blanks, and the
/// text is trimmed.
QString normalizeSql(const QString& text);

} // namespace ajustor
