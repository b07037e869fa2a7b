#pragma once
// Access keys of captions: the letter that, with Alt, runs a command. The
// caption itself stays as written; only the marker the toolkit underlines is
// added for display.

#include <QChar>
#include <QString>

namespace ajustor {

/// The caption as the toolkit displays it with `key` as its access key: the
/// caption's own "&" doubled, and a "&" before the first occurrence of the
/// key (letter case ignored). Without a key, or when the caption does not
/// hold it, the caption unchanged.
QString markAccessKey(const QString& caption, QChar key);

/// True when markAccessKey(caption, key) carries a marker.
bool holdsAccessKey(const QString& caption, QChar key);

/// The caption a marked text was made from (the inverse of markAccessKey).
QString unmarkAccessKey(const QString& marked);

} // namespace ajustor
