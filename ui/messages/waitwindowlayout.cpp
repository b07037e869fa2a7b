/*
 * Computes the wait window's size from its lines and a TextMetrics, without touching a widget.
 */
#include "waitwindowlayout.h"

#include <QRegularExpression>
#include <algorithm>

namespace ajustor {

namespace {
constexpr int kMaxBoxHeight = 700;
constexpr int kMargin = 5;
} // namespace

QStringList waitWindowLines(const QString& text) {
    // The pair comes first in the pattern, so CR LF splits once and leaves no empty line between.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    return text.split(breaks);
}

WaitWindowLayout layoutWaitWindow(const QStringList& lines, const TextMetrics& metrics, int availableHeight,
                                  int scrollBarWidth) {
    int widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, metrics.textWidth(line));
    const int count = std::max<int>(1, static_cast<int>(lines.size()));

    WaitWindowLayout out;
    // Two lines of 16 pixels give 16 * 3 - 3 = 45. An empty list counts as one line.
    int height = metrics.lineHeight() * (count + 1) - 3;
    int width = widest + 10;
    int cap = kMaxBoxHeight;
    if (availableHeight > 0)
        cap = std::min(cap, availableHeight - 2 * kMargin);
    if (height > cap) {
        // On a very low screen the cap may be less than a line, even negative; one line's height
        // is the minimum.
        height = std::max(cap, metrics.lineHeight());
        width += scrollBarWidth;
        out.scrolls = true;
    }
    out.box = QSize(width, height);
    out.window = QSize(width + 2 * kMargin, height + 2 * kMargin);
    return out;
}

} // namespace ajustor
