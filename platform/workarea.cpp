#include "workarea.h"

#include <QScreen>

#include <cmath>

namespace ajustor::platform {

QRect workAreaOnScreen(const QRect& screenGeometry, double devicePixelRatio,
                       const native::MonitorArea& area) {
    const double ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    const auto scaled = [ratio](int pixels) {
        return static_cast<int>(std::ceil(std::max(pixels, 0) / ratio));
    };
    const int left = scaled(area.workArea.left - area.monitor.left);
    const int top = scaled(area.workArea.top - area.monitor.top);
    const int right = scaled(area.monitor.right - area.workArea.right);
    const int bottom = scaled(area.monitor.bottom - area.workArea.bottom);
    return screenGeometry.adjusted(left, top, -right, -bottom);
}

QRect workAreaOf(const QScreen& screen) {
    // Qt keeps a screen's top-left corner in the system's pixels, whatever
    // its scale: the point names the same monitor to the system.
    const QRect geometry = screen.geometry();
    if (const auto area = native::monitorAt(geometry.x(), geometry.y()); area && !area->workArea.empty())
        return workAreaOnScreen(geometry, screen.devicePixelRatio(), *area);
    return screen.availableGeometry();
}

} // namespace ajustor::platform
