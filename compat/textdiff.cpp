/*
 * Compares two texts line by line, and changed pairs of lines character by character. diffLines()
 * splits both texts, numbers the lines and gets one edit script; unifiedDiff() prints that script
 * as hunks, and alignLines() turns it into rows and runs editScript() again on the characters of
 * each changed pair. Whoever walks a script moves a position on each side: Keep moves both, Remove
 * only the before side, Add only the after side. The split lines are views into the caller's
 * strings, which must outlive the LineDiff.
 */
#include "textdiff.h"

#include <QHash>
#include <QStringView>

#include <dtl/dtl.hpp>

#include <algorithm>
#include <vector>

namespace ajustor {

namespace {

enum class Edit { Keep, Remove, Add };

/// The shortest edit script from a to b, each run of changes with its
/// removals before its additions.
template <typename T> std::vector<Edit> editScript(const std::vector<T>& a, const std::vector<T>& b) {
    std::vector<Edit> script;
    // With one side empty the script is known without a search: three elements against none give
    // three Remove entries.
    if (a.empty() || b.empty()) {
        script.assign(a.size(), Edit::Remove);
        script.insert(script.end(), b.size(), Edit::Add);
        return script;
    }
    // alignLines() counts a run's removals first and its additions after them, so the order asked
    // for here decides which lines become pairs.
    dtl::Diff<T, std::vector<T>> diff(a, b, /*deletesFirst=*/true);
    diff.compose();
    const auto ses = diff.getSes().getSequence();
    script.reserve(ses.size());
    for (const auto& [element, info] : ses)
        script.push_back(info.type == dtl::SES_COMMON   ? Edit::Keep
                         : info.type == dtl::SES_DELETE ? Edit::Remove
                                                        : Edit::Add);
    return script;
}

/// The lines of a text, each with its end.
std::vector<QStringView> splitLines(const QString& text) {
    std::vector<QStringView> lines;
    const QStringView all(text);
    qsizetype start = 0;
    // The break stays in its line, and a break at the very end starts no further line: "a\nb"
    // gives "a\n" and "b", "a\n" gives one line, and an empty text gives none.
    while (start < all.size()) {
        const qsizetype end = all.indexOf(QLatin1Char('\n'), start);
        const qsizetype next = end < 0 ? all.size() : end + 1;
        lines.push_back(all.mid(start, next - start));
        start = next;
    }
    return lines;
}

// Strips "\n" first and "\r" second, because in a CRLF end the "\r" only becomes the last
// character once the "\n" is gone.
QStringView withoutEnd(QStringView line) {
    if (line.endsWith(QLatin1Char('\n')))
        line.chop(1);
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    return line;
}

/// Both texts' lines, and the edit script between them (lines compared
/// through numbers given to each distinct line, which keeps the diff's
/// comparisons cheap).
struct LineDiff {
    std::vector<QStringView> before;
    std::vector<QStringView> after;
    std::vector<Edit> script;
};

LineDiff diffLines(const QString& before, const QString& after) {
    LineDiff d{splitLines(before), splitLines(after), {}};
    // One table serves both texts, so equal lines get the same number on either side. Before A, B,
    // A and after A, C become 0, 1, 0 and 0, 2; the table's size is the next free number.
    QHash<QStringView, int> ids;
    const auto number = [&ids](const std::vector<QStringView>& lines) {
        std::vector<int> out;
        out.reserve(lines.size());
        for (QStringView line : lines) {
            auto it = ids.constFind(line);
            if (it == ids.constEnd())
                it = ids.insert(line, int(ids.size()));
            out.push_back(it.value());
        }
        return out;
    };
    const std::vector<int> a = number(d.before);
    const std::vector<int> b = number(d.after);
    d.script = editScript(a, b);
    return d;
}

// start is the count of lines ahead of the range. With start 4, one line gives "5", three lines
// give "5,3" and no lines give "4,0".
QString range(qsizetype start, qsizetype count) {
    // An empty range names the line before it.
    const QString first = QString::number(count == 0 ? start : start + 1);
    return count == 1 ? first : first + QLatin1Char(',') + QString::number(count);
}

void appendLine(QString& out, QChar mark, QStringView line) {
    out += mark;
    out += line;
    if (!line.endsWith(QLatin1Char('\n')))
        out += QStringLiteral("\n\\ No newline at end of file\n");
}

// Collects the stretches of one kind as spans on that kind's own side, so entries of the opposite
// kind do not move pos. Keep, Remove, Remove, Add, Keep gives {1, 2} for Remove and {1, 1} for
// Add.
QList<TextSpan> spansOf(const std::vector<Edit>& script, Edit kind) {
    QList<TextSpan> spans;
    int pos = 0;
    for (Edit e : script) {
        if (e == kind) {
            if (!spans.isEmpty() && spans.last().start + spans.last().length == pos)
                ++spans.last().length;
            else
                spans.append({pos, 1});
        }
        if (e == Edit::Keep || e == kind)
            ++pos;
    }
    return spans;
}

std::vector<char16_t> charsOf(const QString& s) {
    return std::vector<char16_t>(s.utf16(), s.utf16() + s.size());
}

} // namespace

QString unifiedDiff(const QString& before, const QString& after, const QString& beforeLabel,
                    const QString& afterLabel, int context) {
    if (before == after)
        return {};
    context = std::max(context, 0);
    const LineDiff d = diffLines(before, after);
    const qsizetype n = qsizetype(d.script.size());

    // The runs of changes, as [begin, end) in the script.
    std::vector<std::pair<qsizetype, qsizetype>> runs;
    for (qsizetype i = 0; i < n;) {
        if (d.script[i] == Edit::Keep) {
            ++i;
            continue;
        }
        const qsizetype begin = i;
        while (i < n && d.script[i] != Edit::Keep)
            ++i;
        runs.emplace_back(begin, i);
    }

    QString out =
        QStringLiteral("--- ") + beforeLabel + QStringLiteral("\n+++ ") + afterLabel + QLatin1Char('\n');
    // The lines of each side before the script position reached.
    qsizetype pos = 0, beforeLine = 0, afterLine = 0;
    // Moves the line counters along with the script position. It only goes forward, so the hunks
    // must be written in script order.
    const auto advance = [&](qsizetype to) {
        for (; pos < to; ++pos) {
            if (d.script[pos] != Edit::Add)
                ++beforeLine;
            if (d.script[pos] != Edit::Remove)
                ++afterLine;
        }
    };
    for (size_t r = 0; r < runs.size();) {
        size_t last = r;
        // Two runs share a hunk when their contexts would meet or overlap. With a context of 3,
        // six unchanged lines between them join the runs, while seven keep them apart.
        while (last + 1 < runs.size() && runs[last + 1].first - runs[last].second <= 2 * context)
            ++last;
        const qsizetype begin = std::max<qsizetype>(runs[r].first - context, 0);
        const qsizetype end = std::min<qsizetype>(runs[last].second + context, n);
        // Counts the unchanged lines skipped since the last hunk; without this the header numbers
        // and the indexes into both texts would lag behind.
        advance(begin);
        const qsizetype beforeStart = beforeLine, afterStart = afterLine;
        QString body;
        for (qsizetype i = begin; i < end; ++i) {
            switch (d.script[i]) {
            case Edit::Keep:
                appendLine(body, QLatin1Char(' '), d.before[beforeLine]);
                break;
            case Edit::Remove:
                appendLine(body, QLatin1Char('-'), d.before[beforeLine]);
                break;
            case Edit::Add:
                appendLine(body, QLatin1Char('+'), d.after[afterLine]);
                break;
            }
            // Comes after the line is written, because the switch reads the line the counters
            // stand on now.
            advance(i + 1);
        }
        // The header's lengths are how far the counters moved, so it can be built only once the
        // body is done.
        out += QStringLiteral("@@ -") + range(beforeStart, beforeLine - beforeStart) + QStringLiteral(" +") +
               range(afterStart, afterLine - afterStart) + QStringLiteral(" @@\n") + body;
        r = last + 1;
    }
    return out;
}

QList<AlignedLine> alignLines(const QString& before, const QString& after) {
    const LineDiff d = diffLines(before, after);
    QList<AlignedLine> rows;
    size_t i = 0, bi = 0, ai = 0;
    while (i < d.script.size()) {
        if (d.script[i] == Edit::Keep) {
            AlignedLine row;
            row.beforeLine = int(bi);
            row.afterLine = int(ai);
            row.beforeText = withoutEnd(d.before[bi++]).toString();
            row.afterText = withoutEnd(d.after[ai++]).toString();
            rows.append(row);
            ++i;
            continue;
        }
        // A run of changes: its removals, then its additions.
        size_t removed = 0, added = 0;
        for (; i < d.script.size() && d.script[i] == Edit::Remove; ++i)
            ++removed;
        for (; i < d.script.size() && d.script[i] == Edit::Add; ++i)
            ++added;
        // Pairs by position within the run: two removed and three added lines give two Changed
        // rows and one Added row.
        for (size_t k = 0; k < std::max(removed, added); ++k) {
            AlignedLine row;
            if (k < removed) {
                row.beforeLine = int(bi + k);
                row.beforeText = withoutEnd(d.before[bi + k]).toString();
            }
            if (k < added) {
                row.afterLine = int(ai + k);
                row.afterText = withoutEnd(d.after[ai + k]).toString();
            }
            if (k < removed && k < added) {
                row.change = LineChange::Changed;
                const std::vector<Edit> chars = editScript(charsOf(row.beforeText), charsOf(row.afterText));
                row.beforeSpans = spansOf(chars, Edit::Remove);
                row.afterSpans = spansOf(chars, Edit::Add);
            } else {
                row.change = k < removed ? LineChange::Removed : LineChange::Added;
            }
            rows.append(row);
        }
        // The rows above addressed their lines as bi + k and ai + k, so both indexes move only
        // once, after the whole run.
        bi += removed;
        ai += added;
    }
    return rows;
}

} // namespace ajustor
