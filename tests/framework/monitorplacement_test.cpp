/*
 * Checks the arithmetic that keeps windows reachable, using plain rectangles so that no real
 * screen is needed. One function answers only when a window lies on no monitor and gives its new
 * corner, another picks the work area that belongs to a window, and the last moves or shrinks a
 * frame into such an area. They meet in the empty rectangle: it is the answer when there are no
 * monitors, and fitting into it leaves the frame alone.
 */
#include "ui/framework/monitorplacement.h"

#include <gtest/gtest.h>

using namespace ajustor;

// No value means the window may stay, and a part on a monitor is enough for that. Otherwise it is
// centred in the primary work area: (1920 - 400) / 2 = 760 and (1040 - 300) / 2 = 370, also when
// that monitor is listed second. A frame 1200 high would start at -80, so its top is held at 0,
// while one 2000 wide may start at -40.
TEST(MonitorPlacement, WindowsOnNoMonitorComeBackCentred) {
    const Monitor primary{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040)};
    const Monitor right{QRect(1920, 0, 1280, 1024), QRect(1920, 0, 1280, 1024)};
    struct Case {
        const char* name;
        QRect frame;
        QList<Monitor> monitors;
        std::optional<QPoint> expected;
    };
    const Case cases[] = {
        {"on the primary", QRect(100, 100, 400, 300), {primary}, std::nullopt},
        {"partly on screen", QRect(1800, 1000, 400, 300), {primary}, std::nullopt},
        {"on the second monitor", QRect(2000, 100, 400, 300), {primary, right}, std::nullopt},
        {"far right", QRect(5000, 100, 400, 300), {primary, right}, QPoint(760, 370)},
        {"above every monitor", QRect(100, -900, 400, 300), {right, primary}, QPoint(760, 370)},
        {"taller than the work area", QRect(-3000, 10, 400, 1200), {primary}, QPoint(760, 0)},
        {"wider than the work area", QRect(-3000, 10, 2000, 300), {primary}, QPoint(-40, 370)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(placeOnMonitor(c.frame, c.monitors), c.expected) << c.name;
}

// The larger overlap decides: a frame from 1300 to 1700 has 66 pixels on the left monitor and 334
// on the right one. Without any overlap the first monitor of the list is taken, whatever its
// position.
TEST(MonitorPlacement, WorkAreaOfTheMonitorHoldingMostOfTheWindow) {
    const Monitor left{QRect(0, 0, 1366, 768), QRect(0, 0, 1366, 728)};
    const Monitor right{QRect(1366, 0, 1920, 1080), QRect(1366, 0, 1920, 1040)};
    struct Case {
        const char* name;
        QRect frame;
        QList<Monitor> monitors;
        QRect expected;
    };
    const Case cases[] = {
        {"inside the left one", QRect(100, 100, 400, 300), {left, right}, left.workArea},
        {"mostly on the right one", QRect(1300, 100, 400, 300), {left, right}, right.workArea},
        {"on none: the first", QRect(9000, 100, 400, 300), {right, left}, right.workArea},
        {"no monitors", QRect(0, 0, 400, 300), {}, QRect()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(workAreaFor(c.frame, c.monitors), c.expected) << c.name;
}

// Size comes before position. A frame 900 high is first cut to 728 and then has to start at 0. One
// that fits keeps its size and moves only as far as needed: 728 - 700 = 28 from the top, or 1366 -
// 920 = 446 from the left.
TEST(MonitorPlacement, FrameIsKeptInsideTheWorkArea) {
    const QRect area(0, 0, 1366, 728); // a 768-pixel screen less a 40-pixel panel
    struct Case {
        const char* name;
        QRect frame;
        QRect expected;
    };
    const Case cases[] = {
        {"inside stays", QRect(224, 28, 920, 700), QRect(224, 28, 920, 700)},
        {"bottom cut off comes up", QRect(224, 144, 920, 700), QRect(224, 28, 920, 700)},
        {"right edge comes left", QRect(1000, 10, 920, 700), QRect(446, 10, 920, 700)},
        {"above and left come in", QRect(-50, -20, 400, 300), QRect(0, 0, 400, 300)},
        {"taller shrinks to the area", QRect(100, 50, 920, 900), QRect(100, 0, 920, 728)},
        {"larger both ways", QRect(-10, -10, 2000, 1000), QRect(0, 0, 1366, 728)},
        {"exactly the area", QRect(0, 0, 1366, 728), QRect(0, 0, 1366, 728)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fitInto(c.frame, area), c.expected) << c.name;
    EXPECT_EQ(fitInto(QRect(5, 5, 10, 10), QRect()), QRect(5, 5, 10, 10)) << "no work area";
    // The limits are those of the area and not of a screen starting at 0: the left edge moves from
    // 1300 to 1366, and the top to 1040 - 300 = 740.
    const QRect offset(1366, 0, 1920, 1040); // a second monitor to the right
    EXPECT_EQ(fitInto(QRect(1300, 900, 400, 300), offset), QRect(1366, 740, 400, 300));
}
