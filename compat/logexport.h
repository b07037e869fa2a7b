#pragma once
// Writing the problem log to a file: Windows-1252 bytes, no byte-order mark,
// the file replaced as a whole.

#include "core/logtext.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace ajustor {

/// The text in Windows-1252; a character that the code page cannot hold
/// becomes one "?" (a surrogate pair counts as one character).
QByteArray toWindows1252(QStringView text);

/// Replaces the file's content with the bytes of text. The new content is
/// written beside the file and renamed over it, so a failure leaves the old
/// file intact. False, with the system's reason in error, on failure.
bool writeLogFile(const QString& path, const QString& text, QString* error = nullptr);
/// The same for a log, written piece by piece (never whole in memory).
bool writeLogFile(const QString& path, const LogText& text, QString* error = nullptr);

} // namespace ajustor
