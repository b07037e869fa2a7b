/*
 * Cuts T-SQL text into tokens and answers questions about them without parsing the grammar.
 * sqlTokenEnd classifies one token from its first one or two characters and finds its end;
 * tokenizeSql calls it repeatedly and adds the parenthesis depth. The keyword searches work on
 * that token list together with the very text it was made from, because tokens hold positions and
 * not characters. normalizeSql tokenizes for itself and rebuilds the statement piece by piece.
 */
#include "sqltokens.h"

namespace ajustor {

namespace {

bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
           c == QLatin1Char('\r') || c == QChar(0) || c == QLatin1Char('\f') || c == QLatin1Char('\v');
}

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('@') || c == QLatin1Char('#') ||
           c == QLatin1Char('$');
}

// The end of a quoted run that starts at open (the opening character) and
// closes with close, where a doubled close stands for itself.
qsizetype quotedEnd(const QString& text, qsizetype open, QChar close, bool& closed) {
    const qsizetype n = text.size();
    qsizetype i = open + 1;
    // In 'it''s' the quote at 3 is followed by another, so the search resumes at 5 and ends at the
    // quote at 6, returning 7. Without a closing character the run takes the rest of the text and
    // closed is false.
    while ((i = text.indexOf(close, i)) >= 0) {
        if (i + 1 < n && text.at(i + 1) == close) {
            i += 2;
            continue;
        }
        closed = true;
        return i + 1;
    }
    closed = false;
    return n;
}

} // namespace

qsizetype sqlTokenEnd(const QString& text, qsizetype at, SqlTokenKind* kind, bool* closed) {
    const qsizetype n = text.size();
    const QChar c = text.at(at);
    // At the end of the text next is a NUL, which matches none of the second characters tested
    // below.
    const QChar next = at + 1 < n ? text.at(at + 1) : QChar();
    SqlTokenKind k = SqlTokenKind::Symbol;
    bool isClosed = true;
    qsizetype end = at + 1;
    if (isBlank(c)) {
        k = SqlTokenKind::Blank;
        while (end < n && isBlank(text.at(end)))
            ++end;
    } else if (c == QLatin1Char('\'')) {
        k = SqlTokenKind::Literal;
        end = quotedEnd(text, at, QLatin1Char('\''), isClosed);
    } else if ((c == QLatin1Char('N') || c == QLatin1Char('n')) && next == QLatin1Char('\'')) {
        k = SqlTokenKind::Literal;
        end = quotedEnd(text, at + 1, QLatin1Char('\''), isClosed);
    } else if (c == QLatin1Char('[')) {
        k = SqlTokenKind::Identifier;
        end = quotedEnd(text, at, QLatin1Char(']'), isClosed);
    } else if (c == QLatin1Char('"')) {
        k = SqlTokenKind::Identifier;
        end = quotedEnd(text, at, QLatin1Char('"'), isClosed);
    } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
        k = SqlTokenKind::Comment;
        // The line break is not part of the comment; it starts the next, blank token. A comment
        // that ends with the text still counts as closed.
        end = text.indexOf(QLatin1Char('\n'), at + 2);
        end = end < 0 ? n : end;
    } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
        // T-SQL block comments nest.
        k = SqlTokenKind::Comment;
        int level = 1;
        end = at + 2;
        while (end < n && level > 0) {
            // Every opening and closing holds a "*": go from one to the next.
            const qsizetype star = text.indexOf(QLatin1Char('*'), end);
            if (star < 0) {
                end = n;
                break;
            }
            if (star > end && text.at(star - 1) == QLatin1Char('/')) {
                ++level;
                end = star + 1;
            } else if (star + 1 < n && text.at(star + 1) == QLatin1Char('/')) {
                --level;
                end = star + 2;
            } else {
                end = star + 1;
            }
        }
        isClosed = level == 0;
    } else if (isWordChar(c)) {
        k = SqlTokenKind::Word;
        while (end < n && isWordChar(text.at(end)))
            ++end;
    }
    if (kind)
        *kind = k;
    if (closed)
        *closed = isClosed;
    return end;
}

QList<SqlToken> tokenizeSql(const QString& text) {
    QList<SqlToken> out;
    int depth = 0;
    qsizetype at = 0;
    while (at < text.size()) {
        SqlToken t;
        t.start = at;
        const qsizetype end = sqlTokenEnd(text, at, &t.kind, &t.closed);
        t.length = end - at;
        // The depth falls before a closing parenthesis is recorded and rises after an opening one,
        // so "a(b)c" gets the depths 0, 0, 1, 0, 0. A surplus closing parenthesis leaves the depth
        // at 0 instead of making it negative. Parentheses inside literals, comments and quoted
        // identifiers are not symbols and do not count.
        if (t.kind == SqlTokenKind::Symbol && text.at(at) == QLatin1Char(')') && depth > 0)
            --depth;
        t.depth = depth;
        if (t.kind == SqlTokenKind::Symbol && text.at(at) == QLatin1Char('('))
            ++depth;
        out.append(t);
        at = end;
    }
    return out;
}

namespace {

bool isFiller(SqlTokenKind k) {
    return k == SqlTokenKind::Blank || k == SqlTokenKind::Comment;
}

bool isKeyword(const QString& text, const SqlToken& t, const QString& word) {
    return t.kind == SqlTokenKind::Word && t.depth == 0 &&
           tokenText(text, t).compare(word, Qt::CaseInsensitive) == 0;
}

} // namespace

int lastTopLevelKeyword(const QString& text, const QList<SqlToken>& tokens, const QStringList& words,
                        int from) {
    if (words.isEmpty())
        return -1;
    // Going backwards makes the first full match the last one in the text. The result is the index
    // of the first word of the sequence, so for GROUP BY it points at GROUP.
    for (int i = static_cast<int>(tokens.size()) - 1; i >= from; --i) {
        if (!isKeyword(text, tokens.at(i), words.first()))
            continue;
        int j = i;
        bool all = true;
        for (qsizetype w = 1; w < words.size() && all; ++w) {
            ++j;
            while (j < tokens.size() && isFiller(tokens.at(j).kind))
                ++j;
            all = j < tokens.size() && isKeyword(text, tokens.at(j), words.at(w));
        }
        if (all)
            return i;
    }
    return -1;
}

bool hasTopLevelOr(const QString& text, const QList<SqlToken>& tokens, int first, int last) {
    // A first below 0 or a last beyond the list is cut to the list, and an empty range gives
    // false.
    for (int i = qMax(0, first); i < last && i < tokens.size(); ++i)
        if (isKeyword(text, tokens.at(i), QStringLiteral("OR")))
            return true;
    return false;
}

QString normalizeSql(const QString& text) {
    QString out;
    out.reserve(text.size());
    bool pendingBlank = false;
    for (const SqlToken& t : tokenizeSql(text)) {
        if (isFiller(t.kind)) {
            pendingBlank = true;
            continue;
        }
        // The blank is written only when another token follows, which trims both ends. "select  a
        // -- x", a line break and "from [T b]" become "SELECT A FROM [T b]". Tokens that touched
        // in the input stay together.
        if (pendingBlank && !out.isEmpty())
            out += QLatin1Char(' ');
        pendingBlank = false;
        const QStringView piece = tokenText(text, t);
        if (t.kind == SqlTokenKind::Literal) {
            // The N prefix is a keyword; what is quoted is data.
            if (piece.front() != QLatin1Char('\'')) {
                out += QLatin1Char('N');
                out += piece.mid(1);
            } else {
                out += piece;
            }
        } else if (t.kind == SqlTokenKind::Identifier) {
            out += piece;
        } else {
            out += piece.toString().toUpper();
        }
    }
    return out;
}

} // namespace ajustor
