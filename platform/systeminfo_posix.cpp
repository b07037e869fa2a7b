/*
 * Answers the questions about the system from Qt's standard paths, the environment and the user
 * database. logicalDrives is not overridden, so callers get the base class's empty list.
 */
#include "systeminfo.h"

#include <QDir>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace ajustor::platform {

namespace {

// "/tmp" becomes "/tmp/" and "/" stays as it is. An empty text would become the root folder, which
// is why tempPath tests for it first.
QString trailing(QString s)
{
    if (!s.endsWith('/'))
        s += '/';
    return s;
}

class PosixSystemInfo final : public SystemInfo {
public:
    QString windowsDirectory() override { return QDir::rootPath(); }

    std::optional<QString> tempPath() override
    {
        const QString t = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
        if (t.isEmpty())
            return std::nullopt;
        return trailing(t);
    }

    std::optional<QString> appDataPath() override
    {
        // The XDG data home stands for the roaming application-data folder.
        const QString home = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        if (home.isEmpty())
            return std::nullopt;
        return home;
    }

    bool isRemoteSession() override
    {
        // An X display forwarded over SSH, or a session started over SSH.
        return std::getenv("SSH_CONNECTION") != nullptr || std::getenv("SSH_CLIENT") != nullptr;
    }

    QString computerName() override { return QSysInfo::machineHostName(); }

    QString userName() override
    {
        // The effective user's account entry comes first, and USER is read when there is none.
        // getpwuid returns storage that a later call may overwrite, so the name is copied at once.
        if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name)
            return QString::fromLocal8Bit(pw->pw_name);
        return qEnvironmentVariable("USER");
    }

    void sleepMs(int milliseconds) override
    {
        // A negative number cast to unsigned long would mean a very long sleep.
        if (milliseconds > 0)
            QThread::msleep(static_cast<unsigned long>(milliseconds));
    }
};

} // namespace

SystemInfo& platformSystemInfo()
{
    static PosixSystemInfo info;
    return info;
}

} // namespace ajustor::platform
