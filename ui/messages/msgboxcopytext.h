#pragma once
// The text that Ctrl+C / Ctrl+Insert puts on the clipboard: seven lines, each
// ended by a carriage return, framed by dashes.

#include <QString>
#include <QStringList>

namespace ajustor {

/// `captions` are the visible buttons' captions (access-key marks are
/// removed here). The whole text passes through FormatText, so escapes in
/// the caption or the message are read once more.
QString msgBoxCopyText(int lenMessage, const QString& caption, const QString& displayedMessage,
                       const QStringList& captions);

} // namespace ajustor
