#include "markerscan.h"

#include "sqltokens.h"

namespace ajustor {

bool isMarkerSeparator(QChar c) {
    switch (c.unicode()) {
    case ' ':
    case ',':
    case '?':
    case '!':
    case '=':
    case '>':
    case '<':
    case '~':
    case '&':
    case '|':
    case '^':
    case '%':
    case '*':
    case '+':
    case '/':
    case '-':
    case '$':
    case '\t':
    case '\n':
    case '\r':
        return true;
    default:
        return false;
    }
}

namespace {

// The next word of text from position at: separators skipped, then the run
// of other characters. Moves at past the word; empty when none is left.
QString nextWord(const QString& text, qsizetype& at) {
    const qsizetype n = text.size();
    while (at < n && isMarkerSeparator(text.at(at)))
        ++at;
    const qsizetype start = at;
    while (at < n && !isMarkerSeparator(text.at(at)))
        ++at;
    return text.mid(start, at - start);
}

} // namespace

MarkerScan scanMarkers(const QString& statement) {
    MarkerScan out;
    const qsizetype n = statement.size();
    out.text.reserve(n);
    qsizetype copied = 0; // statement[0, copied) is in out.text already
    qsizetype at = 0;
    while (at < n) {
        // Only a question mark in code is a marker: literals, quoted
        // identifiers and comments are passed over whole.
        SqlTokenKind kind = SqlTokenKind::Symbol;
        const qsizetype tokenEnd = sqlTokenEnd(statement, at, &kind);
        if (kind != SqlTokenKind::Symbol || statement.at(at) != QLatin1Char('?')) {
            at = tokenEnd;
            continue;
        }
        const qsizetype q = at;
        at = q + 1;
        qsizetype wordEnd = at;
        QString word = nextWord(statement, wordEnd);
        if (word.isEmpty())
            break; // nothing but separators is left
        if (word.contains(QLatin1Char('\''))) {
            continue;
        }
        bool severalWords = false;
        while (word.contains(QLatin1Char('[')) && !word.contains(QLatin1Char(']'))) {
            const QString more = nextWord(statement, wordEnd);
            if (more.isEmpty())
                break; // "[" never closed: the text ends here
            word += QLatin1Char(',') + more;
            severalWords = true;
        }
        word.remove(QLatin1Char(')'));
        word.remove(QLatin1Char('}'));
        const bool output = word.startsWith(QLatin1Char('@'));
        const QString name = output ? word.mid(1) : word;
        if (!output && name.isEmpty())
            continue;
        out.markers.append({name, output});
        // The marker is rewritten where it stands: "?" and the name as
        // written; a subscript list written with blanks after its commas
        // is rewritten whole once it is closed.
        qsizetype spanEnd = -1;
        if (QStringView(statement).mid(q + 1).startsWith(word, Qt::CaseSensitive)) {
            spanEnd = q + 1 + word.size();
        } else if (severalWords && word.contains(QLatin1Char(']')) &&
                   !isMarkerSeparator(statement.at(q + 1))) {
            spanEnd = wordEnd;
            while (statement.at(spanEnd - 1) == QLatin1Char(')') ||
                   statement.at(spanEnd - 1) == QLatin1Char('}'))
                --spanEnd;
        }
        if (spanEnd > q) {
            out.text += QStringView(statement).mid(copied, q - copied);
            out.text += QLatin1Char('?');
            copied = spanEnd;
            at = spanEnd;
        }
    }
    out.text += QStringView(statement).mid(copied);
    return out;
}

} // namespace ajustor
