#include "ui/framework/monitorplacement.h"

#include <gtest/gtest.h>

using namespace ajustor;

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
