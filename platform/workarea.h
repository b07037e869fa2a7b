#pragma once
// The work area of a screen (the screen less the task bar and the like), in
// Qt's coordinates: what the operating system reports for the monitor where
// it knows monitors (Windows), else what Qt's screen says.

#include "platform/native/system.h"

#include <QRect>

class QScreen;

namespace ajustor::platform {

QRect workAreaOf(const QScreen& screen);

/// The system's work area of a monitor in Qt's coordinates of its screen:
/// the work area's distances from the monitor's edges, in the system's
/// pixels, are scaled down by the screen's pixel ratio (rounded up, so that
/// nothing reaches under a task bar) and taken off the screen's geometry.
QRect workAreaOnScreen(const QRect& screenGeometry, double devicePixelRatio, const native::MonitorArea& area);

} // namespace ajustor::platform
