// Ajustor's entry point: wires the real windows into the start-up sequence.
#include "compat/mainwindow.h"
#include "login/clogin.h"
#include "shell/app/startup.h"
#include "shell/app/winpropcheck.h"
#include "shell/core/appcontext.h"
#include "ui/messages/msgboxwindow.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

namespace {

using namespace ajustor;

/// The main window as start-up drives it. Releasing it runs its Destroy.
class MainWindowHandle final : public StartupMainWindow {
public:
    MainWindowHandle(const QString& systemDir, const QString& programType, bool useDatabase)
        : window_(new MainWindow(systemDir, programType, useDatabase))
    {
    }
    // By now the window may be gone already, or detached. In both cases the pointer is null and
    // nothing is released a second time.
    ~MainWindowHandle() override
    {
        if (window_)
            window_->release();
    }
    bool isBuilt() const override { return window_ && window_->isBuilt(); }
    bool usesDatabase() const override { return window_ && window_->usesDatabase(); }
    bool initialize() override { return window_ && window_->initialize(); }
    /// Once running, the window lives until its own "Sair".
    void detach() { window_.clear(); }

private:
    // A QPointer turns null by itself when the window is destroyed, which is why each method tests
    // it before use.
    QPointer<MainWindow> window_;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ajustor"));
    // The main window's release ends the program, not the last window closing.
    QApplication::setQuitOnLastWindowClosed(false);
    installMsgBoxPresenter();

    // Only a view of the handle, for the event-loop callback. The object belongs to the unique_ptr
    // that buildMainWindow returns.
    MainWindowHandle* handle = nullptr;
    StartupServices services;
    services.buildMainWindow = [&handle](const QString& dir, const QString& type, bool useDb) {
        auto h = std::make_unique<MainWindowHandle>(dir, type, useDb);
        handle = h.get();
        return std::unique_ptr<StartupMainWindow>(std::move(h));
    };
    services.showLogin = []() -> std::optional<bool> {
        return showLoginDialog(Ajustor() ? Ajustor()->mainWidget() : nullptr);
    };
    services.ensureWinProp = [] { return ensureWinPropTable(); };
    services.runEventLoop = [&handle] {
        // Detaching comes before the loop starts. Otherwise destroying the handle afterwards would
        // release a window that is meant to end by its own command.
        if (handle)
            handle->detach();
        return QApplication::exec();
    };
    services.quit = [] { QCoreApplication::quit(); };
    services.systemMessage = [](const QString& text) { QMessageBox::critical(nullptr, QString(), text); };
    services.showExistingWindow = [] {
        // False tells the caller that there was no main window to bring forward.
        QWidget* w = Ajustor() ? Ajustor()->mainWidget() : nullptr;
        if (!w)
            return false;
        w->show();
        w->raise();
        return true;
    };

    // Declared after `handle`, which two of the callbacks hold by reference, so the variable
    // outlives the object that calls them.
    Startup startup(std::move(services));
    const bool ok = startup.run(QCoreApplication::applicationFilePath(), true);
    return ok ? 0 : 1;
}
