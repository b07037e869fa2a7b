#pragma once
// What the rehearsal window shows, without widgets: the list's texts for each
// rehearsed module, and its original and rewritten texts laid out for two
// panes side by side (a row per aligned line, a blank row where the other
// side has a line) with the characters to mark in each.

#include "rehearsedobject.h"
#include "textdiff.h"

#include <QList>
#include <QString>

namespace ajustor {

/// The outcome as the list shows it ("Seria recriado", "Falharia", ...).
QString rehearsalOutcomeText(RehearsalOutcome outcome);
/// The module type in words ("Procedimento", "Gatilho", ...); an unknown
/// code as it is.
QString moduleTypeText(const QString& type);
/// The sentence under the panes: what the real run would do with the module,
/// with the server's message when there is one.
QString rehearsalOutcomeDetail(const RehearsedObject& object);

/// The two texts as the panes hold them.
struct SideBySidePanes {
    /// A line per row, the rows separated by "\n"; a blank line where the
    /// row has no line on this side.
    QString beforeText;
    QString afterText;
    QList<LineChange> rows; ///< the kind of each row
    /// Characters to mark, as positions in beforeText and afterText: the
    /// changed characters of a changed pair, the whole line of a removed or
    /// added one.
    QList<TextSpan> beforeMarks;
    QList<TextSpan> afterMarks;
};

SideBySidePanes sideBySidePanes(const QString& before, const QString& after);

} // namespace ajustor
