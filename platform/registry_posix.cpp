#include "registry.h"

namespace ajustor::platform {

Registry& platformRegistry() {
    // Outside Windows the current user's registry is the file-backed store.
    // The folder is read when first needed, so a test or a technician can
    // point it elsewhere through the environment before start.
    static std::unique_ptr<Registry> own = makeFileRegistry(registryStoreFolder());
    return *own;
}

} // namespace ajustor::platform
