/*
 * Adapts the native atomic replacement to Qt types: paths go in as UTF-8, content as views without
 * a copy, and a failure reason comes back as a QString.
 */
#include "atomicfile.h"

#include "nativetext.h"
#include "platform/native/atomicfile.h"

namespace ajustor::platform {

namespace {

// The view borrows the array's storage, so the array must outlive it; the explicit size keeps
// embedded NUL bytes.
std::string_view viewOf(const QByteArray& bytes) {
    return std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()));
}

bool reported(bool done, const std::string& reason, QString* error) {
    if (!done && error)
        *error = fromUtf8(reason);
    return done;
}

} // namespace

bool replaceFileAtomically(const QString& path, const QByteArray& data, QString* error) {
    std::string reason;
    return reported(native::replaceFileAtomically(utf8(path), viewOf(data), &reason), reason, error);
}

bool replaceFileAtomically(const QString& path, const std::function<bool(const ContentSink&)>& produce,
                           QString* error) {
    std::string reason;
    const auto pieces = [&](const native::ContentSink& sink) {
        // The sink's result is handed back so that produce can stop at the first failed piece.
        return produce([&](const QByteArray& piece) { return sink(viewOf(piece)); });
    };
    return reported(native::replaceFileAtomically(utf8(path), pieces, &reason), reason, error);
}

QString atomicTemporaryPath(const QString& path) {
    return fromUtf8(native::atomicTemporaryPath(utf8(path)));
}

} // namespace ajustor::platform
