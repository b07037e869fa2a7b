#pragma once
// Operating-system facts the program asks for, with Qt's types. The
// platform's own gives what native/system.h gets from the system; tests
// install their own.

#include <QString>
#include <QStringList>
#include <optional>

namespace ajustor::platform {

class SystemInfo {
public:
    virtual ~SystemInfo();
    /// The Windows folder (elsewhere the root folder).
    virtual QString windowsDirectory() = 0;
    /// The user's temporary folder as the system reports it, trailing
    /// separator included; nullopt when the system reports none.
    virtual std::optional<QString> tempPath() = 0;
    /// The user's roaming application-data folder; nullopt when the system
    /// call fails. The folder may not exist on disk.
    virtual std::optional<QString> appDataPath() = 0;
    /// True inside a remote desktop session.
    virtual bool isRemoteSession() = 0;
    virtual QString computerName() = 0;
    virtual QString userName() = 0;
    /// Pauses the calling thread.
    virtual void sleepMs(int milliseconds) = 0;
    /// The logical drives ("C:", "D:"...), upper case; none where paths
    /// begin at a root folder instead.
    virtual QStringList logicalDrives() { return {}; }
};

/// The installed implementation (the platform's own unless a test set one).
SystemInfo& systemInfo();
/// The platform's own.
SystemInfo& platformSystemInfo();
/// Installs an implementation (nullptr restores the platform's own); the
/// caller keeps ownership.
void setSystemInfo(SystemInfo* info);

} // namespace ajustor::platform
