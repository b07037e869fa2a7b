/*
 * Joins dashes, caption, message and button captions into one text and lets FormatText turn the
 * line-end escapes into real ones.
 */
#include "msgboxcopytext.h"

#include "msgboxstyle.h"
#include "core/formattext.h"

namespace ajustor {

QString msgBoxCopyText(int lenMessage, const QString& caption, const QString& displayedMessage,
                       const QStringList& captions) {
    const QString dashes(std::max(lenMessage, 0), u'-');
    QStringList plain;
    for (const QString& c : captions)
        plain << withoutAccessKey(c);
    // A backslash and the letter n, not a line feed: FormatText converts it at the end.
    const QString eol = QStringLiteral("\\n");
    const QString text = dashes + eol + trimSpaces(caption) + eol + dashes + eol +
                         trimSpaces(displayedMessage) + eol + dashes + eol +
                         plain.join(QStringLiteral(" - ")) + eol + dashes + eol;
    return FormatText(text);
}

} // namespace ajustor
