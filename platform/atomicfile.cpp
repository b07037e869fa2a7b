#include "atomicfile.h"

#include "platform/native/atomicfile.h"

#include <QFile>

namespace ajustor::platform {

bool replaceFileAtomically(const QString& path, const QByteArray& bytes, QString* error) {
    std::string reason;
    if (native::replaceFileAtomically(QFile::encodeName(path).toStdString(),
                                      std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())),
                                      &reason))
        return true;
    if (error)
        *error = QString::fromStdString(reason);
    return false;
}

QString atomicTemporaryPath(const QString& path) {
    return QFile::decodeName(
        QByteArray::fromStdString(native::atomicTemporaryPath(QFile::encodeName(path).toStdString())));
}

} // namespace ajustor::platform
