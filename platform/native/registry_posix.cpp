#include "registry.h"

#include "system.h"

#include <filesystem>

namespace ajustor::platform::native {

std::string registryStoreFolder() {
    if (std::string overridden = environmentVariable("AJUSTOR_REGISTRY_DIR").value_or("");
        !overridden.empty())
        return overridden;
    std::string config = environmentVariable("XDG_CONFIG_HOME").value_or("");
    if (config.empty())
        config = (std::filesystem::path(homeFolder()) / ".config").string();
    return config + "/ajustor/registry";
}

Registry& platformRegistry() {
    // Outside Windows the current user's registry is the file-backed store.
    // The folder is read when first needed, so a test or a technician can
    // point it elsewhere through the environment before start.
    static std::unique_ptr<Registry> own = makeFileRegistry(registryStoreFolder());
    return *own;
}

} // namespace ajustor::platform::native
