/*
 * Supplies the real window, login dialog, table check and event loop as callbacks for Startup to
 * drive. The window callback and the event-loop callback share a pointer to the current window
 * handle, so the window has to be built before the loop runs. Until the loop starts, destroying
 * the handle releases the window; just before it starts, the handle lets go.
 */
#include "program.h"

#include "compat/mainwindow.h"
#include "login/clogin.h"
#include "app/winpropcheck.h"
#include "core/appcontext.h"
#include "ui/lookup/ctextboxvalidform.h"
#include "ui/messages/msgboxwindow.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

namespace ajustor {

namespace {

/// The main window as start-up drives it. Releasing it runs its Destroy;
/// once the event loop runs, the window lives until its own "Sair".
class MainWindowHandle final : public StartupMainWindow {
public:
    MainWindowHandle(const QString& systemDir, const QString& programType, bool useDatabase)
        : window_(new MainWindow(systemDir, programType, useDatabase))
    {
    }
    ~MainWindowHandle() override
    {
        if (window_)
            window_->release();
    }
    bool isBuilt() const override { return window_ && window_->isBuilt(); }
    bool usesDatabase() const override { return window_ && window_->usesDatabase(); }
    bool initialize() override { return window_ && window_->initialize(); }
    // After this the destructor releases nothing, and isBuilt, usesDatabase and initialize return
    // false.
    void detach() { window_.clear(); }

private:
    // Turns null by itself when the window is deleted elsewhere, so each use tests it first.
    QPointer<MainWindow> window_;
};

} // namespace

StartupServices programServices()
{
    // The raw pointer inside owns nothing. The unique_ptr returned by buildMainWindow does, so the
    // pointer is good only while that one lives.
    auto handle = std::make_shared<MainWindowHandle*>(nullptr);
    StartupServices s;
    s.buildMainWindow = [handle](const QString& dir, const QString& type, bool useDb) {
        auto h = std::make_unique<MainWindowHandle>(dir, type, useDb);
        *handle = h.get();
        return std::unique_ptr<StartupMainWindow>(std::move(h));
    };
    s.showLogin = []() -> std::optional<bool> {
        return showLoginDialog(Ajustor() ? Ajustor()->mainWidget() : nullptr);
    };
    s.ensureWinProp = [] { return ensureWinPropTable(); };
    s.runEventLoop = [handle] {
        if (*handle)
            (*handle)->detach();
        return QApplication::exec();
    };
    s.quit = [] { QCoreApplication::quit(); };
    s.systemMessage = [](const QString& text) { QMessageBox::critical(nullptr, QString(), text); };
    // False makes Startup fall back to systemMessage.
    s.showExistingWindow = [] {
        QWidget* w = Ajustor() ? Ajustor()->mainWidget() : nullptr;
        if (!w)
            return false;
        w->show();
        w->raise();
        return true;
    };
    return s;
}

int runProgram()
{
    // The main window's release ends the program, not the last window closing.
    QApplication::setQuitOnLastWindowClosed(false);
    installMsgBoxPresenter();
    // Static, so the address handed on below stays valid after this function returns.
    static ValidFormOpener validationList;
    setValidationListOpener(&validationList);
    Startup startup(programServices());
    // The true marks the path as the running binary, so a file without extension counts as "EXE".
    return startup.run(QCoreApplication::applicationFilePath(), true) ? 0 : 1;
}

} // namespace ajustor
