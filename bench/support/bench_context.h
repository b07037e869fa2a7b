#pragma once
// What the window benchmarks set up before they run: an application context
// whose folders lie in a temporary directory (the property store writes
// there), a message box that reports any message as unexpected, and timing
// of a figure against its baseline.
#include "core/appcontext.h"
#include "core/msgbox.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>

namespace ajustor::bench {

class BenchContext : public AppContext {
public:
    BenchContext() {
        AppDataDir = dir.path() + '/';
        WinTempDir = AppDataDir;
        SystemDir = AppDataDir;
        SysTempDir = dir.path();
        setMsgBoxPresenter([](const MsgBoxRequest& r) {
            std::fprintf(stderr, "unexpected message: %s\n", qPrintable(r.message));
            return 1;
        });
        setAjustor(this);
    }
    ~BenchContext() override { setAjustor(nullptr); }
    cdata* Data() const override { return data; }
    cwindowsnew* windowsnew() const override { return nullptr; }
    QWidget* mainWidget() const override { return nullptr; }

    QTemporaryDir dir;
    cdata* data = nullptr;
};

inline double elapsedMs(const std::function<void()>& work) {
    QElapsedTimer t;
    t.start();
    work();
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

/// The best of `runs` runs of each, in milliseconds; the two alternate so
/// that a busy moment of the machine does not fall on one of them only.
inline std::pair<double, double> bestOfPairs(int runs, const std::function<void()>& measured,
                                             const std::function<void()>& baseline) {
    double a = 1e300;
    double b = 1e300;
    for (int i = 0; i < runs; ++i) {
        a = std::min(a, elapsedMs(measured));
        b = std::min(b, elapsedMs(baseline));
    }
    return {a, b};
}

/// Offscreen unless a platform was chosen.
inline void offscreenByDefault() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace ajustor::bench
