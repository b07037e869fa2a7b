#pragma once
// The system's initialization-file functions (Windows only), in UTF-8 texts.

#include <string>

namespace ajustor::platform::native {

/// Reads a key with GetPrivateProfileString; a missing file, section or key
/// gives `defaultValue`. False (with `error`) when the file exists but cannot
/// be opened, or the value is longer than the reader takes (1 MiB).
bool readProfileString(const std::string& section, const std::string& key, const std::string& defaultValue,
                       std::string& result, const std::string& filePath, std::string* error = nullptr);

/// Writes a key's text as given (WritePrivateProfileString), creating the
/// file when needed. False (with `error`) when the system refuses.
bool writeProfileString(const std::string& section, const std::string& key, const std::string& text,
                        const std::string& filePath, std::string* error = nullptr);

} // namespace ajustor::platform::native
