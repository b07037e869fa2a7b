#include "atomicfile.h"

#include "nativetext.h"
#include "platform/native/atomicfile.h"

namespace ajustor::platform {

bool replaceFileAtomically(const QString& path, const QByteArray& data, QString* error) {
    std::string reason;
    if (native::replaceFileAtomically(utf8(path), bytes(data), &reason))
        return true;
    if (error)
        *error = fromUtf8(reason);
    return false;
}

QString atomicTemporaryPath(const QString& path) {
    return fromUtf8(native::atomicTemporaryPath(utf8(path)));
}

} // namespace ajustor::platform
