#include "atomicfile.h"

namespace ajustor::platform {

QString atomicTemporaryPath(const QString& path) {
    return path + QStringLiteral(".ajustor-tmp");
}

} // namespace ajustor::platform
