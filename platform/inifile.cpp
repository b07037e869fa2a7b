#include "inifile.h"

namespace ajustor::platform {

bool isStorableEntry(const QString& key, const QString& value, QString* error) {
    if (value.contains('\n') || value.contains('\r') || key.contains('\n') || key.contains('\r') ||
        key.contains('=')) {
        if (error)
            *error = QStringLiteral("line break or '=' in an initialization-file entry");
        return false;
    }
    return true;
}

} // namespace ajustor::platform
