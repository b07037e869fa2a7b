#pragma once
// The size arithmetic of the wait window: the text box is as tall as the
// lines plus one, as wide as the widest line, and never taller than 700
// pixels or the screen's free height; beyond that it scrolls.

#include "textmetrics.h"

#include <QSize>
#include <QStringList>

namespace ajustor {

struct WaitWindowLayout {
    QSize box;            ///< the text box
    QSize window;         ///< the window: the box plus 5 pixels on each side
    bool scrolls = false; ///< the box was capped and shows a vertical scroll bar
};

/// The message's lines as the box shows them: split at carriage returns
/// (and at line feeds, which the box breaks at too).
QStringList waitWindowLines(const QString& text);

/// Lays out `lines` in the metrics' font. `availableHeight` is the screen's
/// free height (0: unknown); `scrollBarWidth` is added to the width when the
/// box scrolls.
WaitWindowLayout layoutWaitWindow(const QStringList& lines, const TextMetrics& metrics, int availableHeight,
                                  int scrollBarWidth);

} // namespace ajustor
