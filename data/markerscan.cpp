#include "markerscan.h"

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
    out.text = statement;
    const qsizetype n = statement.size();
    // "rest" is statement.mid(restStart); indexes are kept instead of copies
    // so that a long statement is scanned in one pass.
    qsizetype restStart = 0;
    while (restStart < n) {
        const qsizetype q = statement.indexOf(QLatin1Char('?'), restStart);
        if (q < 0)
            break;
        restStart = q + 1;
        qsizetype at = restStart;
        QString word = nextWord(statement, at);
        if (word.isEmpty())
            break; // nothing but separators is left
        if (word.contains(QLatin1Char('\''))) {
            ++restStart;
            continue;
        }
        while (word.contains(QLatin1Char('[')) && !word.contains(QLatin1Char(']'))) {
            const QString more = nextWord(statement, at);
            if (more.isEmpty())
                break; // "[" never closed: the text ends here
            word += QLatin1Char(',') + more;
        }
        word.remove(QLatin1Char(')'));
        word.remove(QLatin1Char('}'));
        if (word.startsWith(QLatin1Char('@'))) {
            const QString name = word.mid(1);
            out.markers.append({name, true});
            const qsizetype pos = out.text.indexOf(QLatin1String("?@") + name, 0, Qt::CaseSensitive);
            if (pos >= 0)
                out.text.replace(pos, name.size() + 2, QLatin1String("?"));
        } else if (!word.isEmpty()) {
            out.markers.append({word, false});
            const qsizetype pos = out.text.indexOf(QLatin1Char('?') + word, 0, Qt::CaseSensitive);
            if (pos >= 0)
                out.text.replace(pos, word.size() + 1, QLatin1String("?"));
        }
        ++restStart;
    }
    return out;
}

} // namespace ajustor
