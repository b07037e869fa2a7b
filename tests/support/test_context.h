#pragma once
// An application context for tests that need one but not the main window.
// Folders point into a fresh temporary directory; it installs itself as
// Ajustor() and removes itself when destroyed.
#include "core/appcontext.h"

#include <QTemporaryDir>

namespace ajustor::test {

class TestContext : public AppContext {
public:
    TestContext();
    ~TestContext() override;

    cdata* Data() const override { return data; }
    cwindowsnew* windowsnew() const override { return progress; }
    QWidget* mainWidget() const override { return widget; }

    QString root() const { return dir.path(); }

    QTemporaryDir dir;
    cdata* data = nullptr;
    cwindowsnew* progress = nullptr;
    QWidget* widget = nullptr;
};

} // namespace ajustor::test
