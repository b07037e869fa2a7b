#pragma once
// Initialization-file functions. On Windows the system's profile functions
// serve; elsewhere our own reader and writer (IniDocument) keep the same
// format, and a write replaces the file atomically.

#include "inidocument.h"

#include <QString>

namespace ajustor::platform {

/// Reads a key; a missing file, section or key gives `defaultValue`.
/// False (with `error`) when the file exists but cannot be read or parsed.
bool readProfileString(const QString& section, const QString& key, const QString& defaultValue,
                       QString& result, const QString& filePath, QString* error = nullptr);

/// False (with `error`) for an entry the format cannot hold: a line break in
/// the key or the value, or "=" in the key.
bool isStorableEntry(const QString& key, const QString& value, QString* error = nullptr);

/// Writes a key, creating the file when needed; the file is replaced
/// atomically. False (with `error`) when the file cannot be read, parsed or
/// written, or when the value holds a line break (the format has no escape).
bool writeProfileString(const QString& section, const QString& key, const QString& value,
                        const QString& filePath, QString* error = nullptr);

} // namespace ajustor::platform
