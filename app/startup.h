#pragma once
// The start-up sequence: entry point and Initialize. The pieces it drives (main
// window, login dialog, WinProp check, event loop) come in as services, so the
// sequence is tested without them and the program wires the real ones.

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace ajustor {

/// The main window as start-up sees it.
class StartupMainWindow {
public:
    virtual ~StartupMainWindow();
    /// Load and Init succeeded.
    virtual bool isBuilt() const = 0;
    virtual bool usesDatabase() const = 0;
    /// Fills the captions and ends the Initializing state.
    virtual bool initialize() = 0;
};

struct StartupServices {
    /// Builds the main window (which makes itself the application context).
    std::function<std::unique_ptr<StartupMainWindow>(const QString& systemDir, const QString& programType,
                                                     bool useDatabase)>
        buildMainWindow;
    /// Shows the login dialog modally: its Cancel flag, or nullopt when it failed to open.
    std::function<std::optional<bool>()> showLogin;
    /// Releases the login dialog if it still exists.
    std::function<void()> releaseLogin;
    /// Makes sure WinProp exists in the logged-in database; false after the
    /// statement's message.
    std::function<bool()> ensureWinProp;
    /// Runs the event loop until the main window's release ends it.
    std::function<int()> runEventLoop;
    /// Quits an executable.
    std::function<void()> quit;
    /// The plain system message when a second entry finds a context that is no window.
    std::function<void(const QString&)> systemMessage;
    /// Brings the existing main window forward on a second entry; false when it is no window.
    std::function<bool()> showExistingWindow;
};

/// The process-wide settings (dates dd/mm/yyyy with four-digit years, deleted
/// rows hidden, files overwritten without confirmation, Qt's own texts in
/// Portuguese).
void applyProcessSettings();

class Startup {
public:
    explicit Startup(StartupServices services) : s_(std::move(services)) {}

    /// Entry point: false when start-up failed or was cancelled.
    bool run(const QString& modulePath, bool isRunningExecutable);
    bool Initialize(const QString& systemDir, const QString& programType);

    /// The main window after a successful Initialize (owned here).
    StartupMainWindow* mainWindow() const { return main_.get(); }
    /// Releases the main window (its Destroy runs).
    void releaseMainWindow();

private:
    StartupServices s_;
    std::unique_ptr<StartupMainWindow> main_;
};

} // namespace ajustor
