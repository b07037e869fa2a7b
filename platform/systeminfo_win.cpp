/*
 * Gives the system facts on Windows: each call goes straight to platform/native, and texts are
 * decoded from UTF-8. WinSystemInfo holds no state, so one instance is shared by all callers.
 */
#include "systeminfo.h"

#include "platform/native/winsystem.h"

namespace ajustor::platform {

namespace {

QString text(const std::string& s) {
    return QString::fromStdString(s);
}

// For facts that may be missing. The call with *s picks the std::string overload, an exact match,
// so this function does not call itself.
std::optional<QString> text(const std::optional<std::string>& s) {
    if (!s)
        return std::nullopt;
    return text(*s);
}

class WinSystemInfo final : public SystemInfo {
public:
    QString windowsDirectory() override { return text(native::windowsDirectory()); }
    std::optional<QString> tempPath() override { return text(native::tempPath()); }
    std::optional<QString> appDataPath() override { return text(native::appDataPath()); }
    bool isRemoteSession() override { return native::isRemoteSession(); }
    QString computerName() override { return text(native::computerName()); }
    QString userName() override { return text(native::userName()); }
    void sleepMs(int milliseconds) override { native::sleepMs(milliseconds); }

    // Replaces the base class's empty list and keeps the native order.
    QStringList logicalDrives() override {
        QStringList drives;
        for (const std::string& drive : native::logicalDrives())
            drives.append(text(drive));
        return drives;
    }
};

} // namespace

SystemInfo& platformSystemInfo() {
    static WinSystemInfo info;
    return info;
}

} // namespace ajustor::platform
