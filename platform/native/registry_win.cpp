#include "registry.h"

#include "system.h"
#include "winregistry.h"

namespace ajustor::platform::native {

namespace {

class WinRegistry final : public Registry {
public:
    std::unique_ptr<RegistryKey> openKey(RegistryRoot root, const std::string& keyPath,
                                         bool create) override {
        return WinRegistryKey::open(root, keyPath, create);
    }
};

} // namespace

Registry& platformRegistry() {
    static WinRegistry own;
    return own;
}

std::string registryStoreFolder() {
    // Only for a file-backed store a caller makes: Windows has its registry.
    const auto appData = appDataPath();
    return appData ? *appData + "\\ajustor\\registry" : std::string();
}

} // namespace ajustor::platform::native
