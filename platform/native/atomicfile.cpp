/*
 * Appends a fixed suffix, so the temporary file shares the target's folder.
 */
#include "atomicfile.h"

namespace ajustor::platform::native {

std::string atomicTemporaryPath(const std::string& path) {
    return path + ".ajustor-tmp";
}

} // namespace ajustor::platform::native
