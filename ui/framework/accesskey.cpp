/*
 * Finds a key's first occurrence in a caption, ignoring letter case, and adds or removes the "&"
 * marker there; a null, space or "&" key never matches.
 */
#include "accesskey.h"

namespace ajustor {

namespace {
qsizetype keyPosition(const QString& caption, QChar key) {
    if (key.isNull() || key.isSpace() || key == QLatin1Char('&'))
        return -1;
    return caption.indexOf(key, 0, Qt::CaseInsensitive);
}
} // namespace

bool holdsAccessKey(const QString& caption, QChar key) {
    return keyPosition(caption, key) >= 0;
}

QString markAccessKey(const QString& caption, QChar key) {
    const qsizetype at = keyPosition(caption, key);
    if (at < 0)
        return caption;
    const QString before = caption.left(at);
    QString marked = QString(caption).replace(QLatin1Char('&'), QLatin1String("&&"));
    // Doubling shifts the position by one per earlier "&": "A&B C" with key C has at 4 and one "&"
    // before, so the marker goes in at 5, giving "A&&B &C".
    return marked.insert(at + before.count(QLatin1Char('&')), QLatin1Char('&'));
}

QString unmarkAccessKey(const QString& marked) {
    QString caption;
    caption.reserve(marked.size());
    for (qsizetype i = 0; i < marked.size(); ++i) {
        if (marked[i] == QLatin1Char('&') && i + 1 < marked.size())
            ++i; // "&&" is one "&"; "&x" is the marker before x
        caption += marked[i];
    }
    return caption;
}

} // namespace ajustor
