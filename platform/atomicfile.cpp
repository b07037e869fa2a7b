#include "atomicfile.h"

#include "platform/native/atomicfile.h"

#include <QFile>

namespace ajustor::platform {

namespace {

std::string_view viewOf(const QByteArray& bytes) {
    return std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()));
}

bool reported(bool done, const std::string& reason, QString* error) {
    if (!done && error)
        *error = QString::fromStdString(reason);
    return done;
}

} // namespace

bool replaceFileAtomically(const QString& path, const QByteArray& bytes, QString* error) {
    std::string reason;
    return reported(
        native::replaceFileAtomically(QFile::encodeName(path).toStdString(), viewOf(bytes), &reason), reason,
        error);
}

bool replaceFileAtomically(const QString& path, const std::function<bool(const ContentSink&)>& produce,
                           QString* error) {
    std::string reason;
    const auto pieces = [&](const native::ContentSink& sink) {
        return produce([&](const QByteArray& piece) { return sink(viewOf(piece)); });
    };
    return reported(native::replaceFileAtomically(QFile::encodeName(path).toStdString(), pieces, &reason),
                    reason, error);
}

QString atomicTemporaryPath(const QString& path) {
    return QFile::decodeName(
        QByteArray::fromStdString(native::atomicTemporaryPath(QFile::encodeName(path).toStdString())));
}

} // namespace ajustor::platform
