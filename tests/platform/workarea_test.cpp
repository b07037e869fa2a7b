// The system's work area in Qt's pixels, and the screen's work area where the
// system gives none (here: Qt's).
#include "platform/workarea.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

using namespace ajustor::platform;

namespace {

TEST(WorkArea, SystemsAreaScaledOntoTheScreen) {
    // Areas are given as left, top, right, bottom, but a QRect as x, y, width, height. The
    // distance from the monitor's edge is divided by the ratio and counted from the screen's edge.
    // On the second monitor the bar takes 2020 - 1920 = 100 system pixels, 50 of Qt's, so the area
    // starts at 1970 and is 1280 - 50 = 1230 wide. A part pixel rounds inwards: 1 / 1.25 = 0.8
    // becomes 1, leaving a height of 799.
    const struct Case {
        const char* what;
        QRect screen; // in Qt's pixels
        double ratio;
        native::MonitorArea area; // in the system's pixels
        QRect expected;
    } cases[] = {
        {"task bar below, unscaled",
         {0, 0, 1920, 1080},
         1.0,
         {{0, 0, 1920, 1080}, {0, 0, 1920, 1040}},
         {0, 0, 1920, 1040}},
        {"scaled by one and a half",
         {0, 0, 1920, 1080},
         1.5,
         {{0, 0, 2880, 1620}, {0, 0, 2880, 1560}},
         {0, 0, 1920, 1040}},
        {"task bar at the left of a second monitor, scaled twice",
         {1920, 0, 1280, 720},
         2.0,
         {{1920, 0, 4480, 1440}, {2020, 0, 4480, 1440}},
         {1970, 0, 1230, 720}},
        {"a part pixel is kept clear of the bar",
         {0, 0, 1000, 800},
         1.25,
         {{0, 0, 1250, 1000}, {0, 1, 1250, 1000}},
         {0, 1, 1000, 799}},
        {"bars on every edge",
         {-1366, 0, 1366, 768},
         1.0,
         {{-1366, 0, 0, 768}, {-1356, 20, -30, 728}},
         {-1356, 20, 1326, 708}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(workAreaOnScreen(c.screen, c.ratio, c.area), c.expected) << c.what;
}

TEST(WorkArea, ScreensAreaWhereTheSystemGivesNone) {
    // Compared for each screen Qt knows.
    for (QScreen* screen : QGuiApplication::screens())
        EXPECT_EQ(workAreaOf(*screen), screen->availableGeometry()) << screen->name().toStdString();
}

} // namespace
