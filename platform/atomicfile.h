#pragma once
// Replacing a whole file so that a crash, a kill or a power cut leaves either
// its old or its new content, and no stray copy beside it.

#include <QByteArray>
#include <QString>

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

/// The one temporary sibling that replaceFileAtomically uses for a path.
QString atomicTemporaryPath(const QString& path);

} // namespace ajustor::platform
