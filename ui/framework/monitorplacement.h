#pragma once
// Where a restored window goes when it would lie on no monitor: to the
// origin, then centred in the work area of the monitor holding that point,
// never above its top edge.

#include <QList>
#include <QPoint>
#include <QRect>
#include <optional>

namespace ajustor {

struct Monitor {
    QRect geometry;
    QRect workArea;
};

/// nullopt when the window (its frame rectangle) touches some monitor;
/// otherwise its new top-left corner.
std::optional<QPoint> placeOnMonitor(const QRect& frame, const QList<Monitor>& monitors);

/// The monitors of the running system.
QList<Monitor> systemMonitors();

} // namespace ajustor
