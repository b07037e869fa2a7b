#pragma once
// Replacing a whole file so that a crash, a kill or a power cut leaves either
// its old or its new content, and no stray copy beside it.

#include <QByteArray>
#include <QString>
#include <functional>

namespace ajustor::platform {

/// Writes `bytes` as the new content of `path`. The bytes go first to one
/// sibling of a fixed name (atomicTemporaryPath), are flushed to the disk and
/// renamed over the file; then the folder is flushed, so that the rename
/// itself survives a power cut. A sibling left by a write that was killed is
/// replaced by the next write. A symbolic link is followed: its target is
/// replaced. An existing file keeps its permissions. False (with `error`)
/// when the content cannot be written or renamed into place; the file then
/// keeps its old content and the sibling is removed.
bool replaceFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);

/// The same with content produced piece by piece: produce hands every piece
/// to the sink it is given, in order, and returns false when the sink failed
/// or it could not produce the whole content (the file then keeps its old
/// content as well).
using ContentSink = std::function<bool(const QByteArray& piece)>;
bool replaceFileAtomically(const QString& path, const std::function<bool(const ContentSink&)>& produce,
                           QString* error = nullptr);

/// The one temporary sibling that replaceFileAtomically uses for a path.
QString atomicTemporaryPath(const QString& path);

} // namespace ajustor::platform
