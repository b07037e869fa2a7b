/*
 * Answers the questions about the system by calling platform/native and decoding its UTF-8 texts.
 * Nothing is cached here, so each call asks the native side again. systemInfo() returns the object
 * given to setSystemInfo, or the platform's shared instance while none is set.
 */
#include "systeminfo.h"

#include "nativetext.h"
#include "platform/native/system.h"

namespace ajustor::platform {

SystemInfo::~SystemInfo() = default;

namespace {

// Keeps a fact the system could not give, nullopt, apart from one that is an empty text.
std::optional<QString> text(const std::optional<std::string>& s) {
    if (!s)
        return std::nullopt;
    return fromUtf8(*s);
}

// The operating system's facts as native/system.h gives them.
class NativeSystemInfo final : public SystemInfo {
public:
    QString windowsDirectory() override { return fromUtf8(native::windowsDirectory()); }
    std::optional<QString> tempPath() override { return text(native::tempPath()); }
    std::optional<QString> appDataPath() override { return text(native::appDataPath()); }
    bool isRemoteSession() override { return native::isRemoteSession(); }
    QString computerName() override { return fromUtf8(native::computerName()); }
    QString userName() override { return fromUtf8(native::userName()); }
    void sleepMs(int milliseconds) override { native::sleepMs(milliseconds); }

    QStringList logicalDrives() override {
        QStringList drives;
        for (const std::string& drive : native::logicalDrives())
            drives.append(fromUtf8(drive));
        return drives;
    }
};

// Borrowed and not deleted here: its owner must install another object or nullptr before
// destroying it.
SystemInfo* installed = nullptr;

} // namespace

SystemInfo& platformSystemInfo() {
    static NativeSystemInfo info;
    return info;
}

SystemInfo& systemInfo() {
    return installed ? *installed : platformSystemInfo();
}

void setSystemInfo(SystemInfo* info) {
    installed = info;
}

} // namespace ajustor::platform
