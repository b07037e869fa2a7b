#pragma once
// Where a window goes on the monitors: a restored window that would lie on
// no monitor goes to the origin, then is centred in the work area of the
// monitor holding that point, never above its top edge; every window is then
// kept inside the work area of its monitor, smaller when it does not fit.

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

/// The work area of the monitor holding the largest part of `frame`; the
/// first monitor's when it touches none; empty without monitors.
QRect workAreaFor(const QRect& frame, const QList<Monitor>& monitors);

/// `frame` made no larger than `workArea`, then moved the least distance
/// that brings it inside. An empty work area leaves the frame as it is.
QRect fitInto(const QRect& frame, const QRect& workArea);

/// The monitors of the running system.
QList<Monitor> systemMonitors();

} // namespace ajustor
