/*
 * Runs start-up in a fixed order: process settings, registry keys, main window, login and table
 * check when a database is used, the post-login keys, then the window's own initialize. Ajustor()
 * is the state shared between the steps: set on entry it means a second start, unset after the
 * build or the login it means failure. A failing step ends the sequence with false.
 */
#include "startup.h"

#include "programinfo.h"
#include "qttranslations.h"
#include "core/appcontext.h"

#include <QLocale>

namespace ajustor {

StartupMainWindow::~StartupMainWindow() = default;

void applyProcessSettings()
{
    // Dates are written and read as dd/mm/yyyy everywhere (the value type and
    // the stores use that form); the locale follows for Qt's own widgets.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    installQtTranslations();
}

void Startup::releaseMainWindow()
{
    // Releasing runs the window's Destroy; errors there are ignored.
    main_.reset();
}

bool Startup::run(const QString& modulePath, bool isRunningExecutable)
{
    if (Ajustor()) {
        // A showExistingWindow that is not set counts as one that failed, so the message still
        // appears.
        if (!(s_.showExistingWindow && s_.showExistingWindow()) && s_.systemMessage)
            s_.systemMessage(QStringLiteral("Problemas para criar a \"Form\"."));
        return false;
    }
    const QString type = programTypeFor(modulePath, isRunningExecutable);
    const QString systemDir = systemDirFor(modulePath, type);
    if (type == "EXE")
        ensureRuntimeConfig(systemDir);
    if (!Initialize(systemDir, type))
        return false;
    // The loop's exit code is dropped; run reports only whether start-up worked.
    if (type == "EXE" && s_.runEventLoop)
        s_.runEventLoop();
    return true;
}

bool Startup::Initialize(const QString& systemDir, const QString& programType)
{
    applyProcessSettings();
    initRegistryKeys();

    main_ = s_.buildMainWindow(systemDir, programType, true);
    if (!main_ || !main_->isBuilt() || !Ajustor()) {
        main_.reset();
        if (s_.releaseLogin)
            s_.releaseLogin();
        if (programType == "EXE" && s_.quit)
            s_.quit();
        return false;
    }

    if (main_->usesDatabase()) {
        const std::optional<bool> cancelled = s_.showLogin ? s_.showLogin() : std::nullopt;
        // Both nullopt and true stop here; only an explicit false goes on.
        if (!cancelled.has_value() || *cancelled) {
            releaseMainWindow();
            if (s_.releaseLogin)
                s_.releaseLogin();
            return false;
        }
    }

    // Tested again because the modal login ran since the first test.
    if (!Ajustor()) {
        if (s_.releaseLogin)
            s_.releaseLogin();
        if (programType == "EXE" && s_.quit)
            s_.quit();
        return false;
    }

    // The window is not released here; main_ keeps it until this Startup is destroyed or
    // releaseMainWindow is called.
    if (main_->usesDatabase() && s_.ensureWinProp && !s_.ensureWinProp())
        return false;

    setPostLoginRegistryKeys();

    if (!main_->initialize()) {
        releaseMainWindow();
        return false;
    }
    return true;
}

} // namespace ajustor
