#include "registry.h"

#include "system.h"

#include <cstdlib>
#include <filesystem>

namespace ajustor::platform::native {

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

} // namespace

std::string registryStoreFolder() {
    if (std::string overridden = environment("AJUSTOR_REGISTRY_DIR"); !overridden.empty())
        return overridden;
    std::string config = environment("XDG_CONFIG_HOME");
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
