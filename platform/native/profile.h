#pragma once
// Initialization-file functions, in UTF-8 texts. On Windows the system's
// profile functions serve; elsewhere our own reader and writer (IniDocument)
// keep the same format, and a write replaces the file atomically. A file in
// UTF-8 (see IniDocument), which the system would read in its ANSI code
// page, is read and written by IniDocument on Windows too, as is a write
// of a text that Windows-1252 cannot hold: what is written reads back
// unchanged on both systems.

#include <string>
#include <string_view>

namespace ajustor::platform::native {

/// Reads a key; a missing file, section or key gives `defaultValue`.
/// False (with `error`) when the file exists but cannot be read or parsed,
/// or (Windows) the value is longer than the system's reader takes.
bool readProfileString(const std::string& section, const std::string& key, const std::string& defaultValue,
                       std::string& result, const std::string& filePath, std::string* error = nullptr);

/// False (with `error`) for an entry the format cannot give back: a line
/// break, a NUL or bytes that are not UTF-8 in the key or the value, "=" in
/// the key, a key that is blank or starts as a comment (";") or a section
/// ("["), or a value longer than the system's reader takes (1 MiB of UTF-16).
bool isStorableEntry(std::string_view key, std::string_view value, std::string* error = nullptr);

/// False (with `error`) for a section name the format cannot give back: a
/// line break, a NUL, "]" or bytes that are not UTF-8 in it.
bool isStorableSection(std::string_view section, std::string* error = nullptr);

/// The text that writeProfileString puts after "=" so that the reader gives
/// the value back unchanged: the value in quotes when it has blanks at an
/// edge or is itself enclosed in quotes (the reader would take those away),
/// otherwise the value itself.
std::string storedProfileValue(std::string_view value);

/// Writes a key, creating the file when needed. The value reads back
/// unchanged (storedProfileValue). False (with `error`) when the file cannot
/// be read, parsed or written, or for a section or an entry that
/// isStorableSection or isStorableEntry refuses.
bool writeProfileString(const std::string& section, const std::string& key, const std::string& value,
                        const std::string& filePath, std::string* error = nullptr);

} // namespace ajustor::platform::native
