#pragma once
// Reading a whole file by its UTF-8 path.

#include <filesystem>
#include <optional>
#include <string>

namespace ajustor::platform::native {

/// A UTF-8 path as the file system takes it, and back.
std::filesystem::path fsPath(const std::string& utf8);
std::string utf8Path(const std::filesystem::path& path);

/// Whether anything is at the path (a symbolic link counts by its target).
bool fileExists(const std::string& path);

/// The bytes of a file, at most `limit` + 1 of them (so that a caller sees a
/// file beyond its limit); nullopt (with the system's reason in `error`)
/// when the file cannot be opened or read.
std::optional<std::string> readFileBytes(const std::string& path, size_t limit = size_t(-1) - 1,
                                         std::string* error = nullptr);

} // namespace ajustor::platform::native
