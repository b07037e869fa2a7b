#pragma once
// Initialization-file functions with Qt's types (native/profile.h tells the
// format, the encoding and what each system does).

#include "inidocument.h"

#include <QString>

namespace ajustor::platform {

/// Reads a key; a missing file, section or key gives `defaultValue`.
/// False (with `error`) when the file exists but cannot be read or parsed.
bool readProfileString(const QString& section, const QString& key, const QString& defaultValue,
                       QString& result, const QString& filePath, QString* error = nullptr);

/// False (with `error`) for an entry the format cannot give back: a line
/// break, a NUL or a lone surrogate in the key or the value, "=" in the key,
/// a key that is blank or starts as a comment (";") or a section ("["), or a
/// value longer than the system's reader takes (1 MiB).
bool isStorableEntry(const QString& key, const QString& value, QString* error = nullptr);

/// False (with `error`) for a section name the format cannot give back: a
/// line break, a NUL, "]" or a lone surrogate in it.
bool isStorableSection(const QString& section, QString* error = nullptr);
/// The text that writeProfileString puts after "=" so that the reader gives
/// the value back unchanged: the value in quotes when it has blanks at an
/// edge or is itself enclosed in quotes (the reader would take those away),
/// otherwise the value itself.
QString storedProfileValue(const QString& value);

/// Writes a key, creating the file when needed. The value reads back
/// unchanged (storedProfileValue). False (with `error`) when the file cannot
/// be read, parsed or written, or for a section or an entry that
/// isStorableSection or isStorableEntry refuses.
bool writeProfileString(const QString& section, const QString& key, const QString& value,
                        const QString& filePath, QString* error = nullptr);

} // namespace ajustor::platform
