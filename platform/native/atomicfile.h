#pragma once
// Replacing a whole file so that a crash, a kill or a power cut leaves either
// its old or its new content, and no stray copy beside it.

#include <functional>
#include <string>
#include <string_view>

namespace ajustor::platform::native {

/// Writes `bytes` as the new content of `path` (UTF-8). The bytes go first to
/// one sibling of a fixed name (atomicTemporaryPath), are flushed to the disk
/// and renamed over the file; then the folder is flushed where the system
/// allows it, so that the rename itself survives a power cut. A sibling left
/// by a write that was killed is replaced by the next write. A symbolic link
/// is followed: its target is replaced. On POSIX an existing file keeps
/// its permissions. False (with the system's reason in `error`, UTF-8) when the
/// content cannot be written or renamed into place; the file then keeps its
/// old content and the sibling is removed.
bool replaceFileAtomically(const std::string& path, std::string_view bytes, std::string* error = nullptr);

/// Writes one piece of the content; false when it could not be written.
using ContentSink = std::function<bool(std::string_view piece)>;
/// The same with content produced piece by piece: produce hands every piece
/// to the sink it is given, in order, and returns false when the sink failed
/// or it could not produce the whole content (the file then keeps its old
/// content as well).
bool replaceFileAtomically(const std::string& path, const std::function<bool(const ContentSink&)>& produce,
                           std::string* error = nullptr);

/// The one temporary sibling that replaceFileAtomically uses for a path.
std::string atomicTemporaryPath(const std::string& path);

} // namespace ajustor::platform::native
