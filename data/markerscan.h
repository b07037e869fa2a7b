#pragma once
// The scan of a statement for value markers: ?name (input) and ?@name
// (input-output). Pure text work; looking the names up is done elsewhere.

#include <QList>
#include <QString>

namespace ajustor {

struct Marker {
    QString name;        ///< as written, without "?" or "@"; subscripts included
    bool output = false; ///< written ?@name
};

struct MarkerScan {
    QString text;          ///< the statement with the markers rewritten to "?"
    QList<Marker> markers; ///< in the order of the text
};

/// True for the characters that end a marker's name.
bool isMarkerSeparator(QChar c);

/// Scans a statement by the marker rules. Only a "?" in code counts: one
/// inside a literal, a quoted identifier or a comment is text. Separators
/// after "?" are skipped, a word holding a quote is not a name, "[" without
/// "]" takes further words (until the end of the text), ")" and "}" are
/// dropped from the name. Each marker is rewritten to "?" where it stands
/// when the text there is "?name" (or "?@name"), or a closed subscript list
/// written with blanks ("?a[1, 2]").
MarkerScan scanMarkers(const QString& statement);

} // namespace ajustor
