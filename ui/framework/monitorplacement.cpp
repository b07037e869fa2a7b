/*
 * Works out window positions from plain rectangles, so apart from systemMonitors() nothing here
 * asks the system. placeOnMonitor() rescues a frame that lies on no monitor, workAreaFor() picks
 * the monitor a frame belongs to, and fitInto() shrinks and shifts the frame into that area.
 */
#include "monitorplacement.h"

#include "platform/workarea.h"

#include <QGuiApplication>
#include <QScreen>

namespace ajustor {

std::optional<QPoint> placeOnMonitor(const QRect& frame, const QList<Monitor>& monitors) {
    // Full geometry counts here, not the work area, and one shared pixel is enough to leave the
    // window alone.
    for (const Monitor& m : monitors)
        if (m.geometry.intersects(frame))
            return std::nullopt;
    const QPoint origin(0, 0);
    const Monitor* holder = nullptr;
    for (const Monitor& m : monitors)
        if (m.geometry.contains(origin)) {
            holder = &m;
            break;
        }
    if (!holder && !monitors.isEmpty())
        holder = &monitors.front();
    if (!holder)
        return origin;
    // The work area's right and bottom edges are exclusive, as the system
    // reports them.
    const int right = holder->workArea.x() + holder->workArea.width();
    const int bottom = holder->workArea.y() + holder->workArea.height();
    // A work area of 1920 x 1040 at 0,0 and a frame of 800 x 600 give (560, 220). A height of 1200
    // would give a top of -80, which becomes 0.
    const int left = (right - frame.width()) / 2;
    const int top = (bottom - frame.height()) / 2;
    return QPoint(left, top < 0 ? 0 : top);
}

QRect workAreaFor(const QRect& frame, const QList<Monitor>& monitors) {
    const Monitor* best = nullptr;
    qint64 bestArea = 0;
    for (const Monitor& m : monitors) {
        const QRect common = m.geometry.intersected(frame);
        const qint64 area = qint64(common.width()) * common.height();
        // The strict comparison keeps the earlier monitor on a tie and passes over those with no
        // overlap, whose area is 0.
        if (area > bestArea) {
            best = &m;
            bestArea = area;
        }
    }
    if (!best && !monitors.isEmpty())
        best = &monitors.front();
    return best ? best->workArea : QRect();
}

QRect fitInto(const QRect& frame, const QRect& workArea) {
    if (workArea.isEmpty())
        return frame;
    // The size is cut first, so the moves below cannot push one edge in and the opposite edge out.
    QRect out(frame.topLeft(), frame.size().boundedTo(workArea.size()));
    if (out.right() > workArea.right())
        out.moveRight(workArea.right());
    if (out.bottom() > workArea.bottom())
        out.moveBottom(workArea.bottom());
    if (out.left() < workArea.left())
        out.moveLeft(workArea.left());
    if (out.top() < workArea.top())
        out.moveTop(workArea.top());
    return out;
}

QList<Monitor> systemMonitors() {
    QList<Monitor> list;
    for (QScreen* s : QGuiApplication::screens())
        list.append(Monitor{s->geometry(), platform::workAreaOf(*s)});
    return list;
}

} // namespace ajustor
