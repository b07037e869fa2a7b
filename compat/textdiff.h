#pragma once
// Differences between two texts (a module's definition before and after a
// rewrite): a unified diff by lines, and the two texts' lines aligned side by
// side with the changed characters of each changed pair.
//
// A line ends at "\n" (a "\r" before it belongs to the line end, as in the
// CRLF texts the server stores); a last line without an end is a line too.
// Lines are compared with their ends, so a line whose end changed is changed.

#include <QList>
#include <QString>

namespace ajustor {

/// The lines that differ between before and after as a unified diff: the
/// headers "--- beforeLabel" and "+++ afterLabel", then "@@ -l,s +l,s @@"
/// hunks with context unchanged lines around each change (hunks whose context
/// would touch are joined). Each line keeps its own end; a last line without
/// one is followed by "\ No newline at end of file". Empty when the texts are
/// equal.
QString unifiedDiff(const QString& before, const QString& after, const QString& beforeLabel,
                    const QString& afterLabel, int context = 3);

/// Characters of one line: start and length in QChar units.
struct TextSpan {
    int start = 0;
    int length = 0;
    bool operator==(const TextSpan&) const = default;
};

enum class LineChange {
    Same,    ///< the line is on both sides
    Removed, ///< only before
    Added,   ///< only after
    Changed, ///< a line before replaced by a line after
};

/// One row of the side-by-side view.
struct AlignedLine {
    LineChange change = LineChange::Same;
    int beforeLine = -1; ///< 0-based line of before, -1 for an added line
    int afterLine = -1;  ///< 0-based line of after, -1 for a removed line
    QString beforeText;  ///< the line without its end; empty for an added line
    QString afterText;   ///< likewise for a removed line
    /// For a changed pair, the characters of beforeText that the after line
    /// does not keep and those of afterText that it brings (empty when only
    /// the line end changed); empty for the other kinds.
    QList<TextSpan> beforeSpans;
    QList<TextSpan> afterSpans;
};

/// Both texts' lines in order, aligned: unchanged lines side by side, and in
/// each run of changed lines the removed ones paired in order with the added
/// ones (pairs are Changed, the lines left over Removed or Added).
QList<AlignedLine> alignLines(const QString& before, const QString& after);

} // namespace ajustor
