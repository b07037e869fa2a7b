#pragma once
// Initialization files (the "[section]" / "key=value" format). On Windows the
// system's profile functions serve; elsewhere our own reader and writer keep
// the same format: comments, blank lines, other sections and the bytes of
// untouched lines survive a write, and keys and sections match in any case.

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace ajustor::platform {

/// A parsed initialization file, kept line by line.
class IniDocument {
public:
    /// Parses the bytes of a file; nullopt when they are not text (NUL bytes).
    static std::optional<IniDocument> parse(const QByteArray& bytes);

    /// The value of a key, as the system's reader returns it: blanks around
    /// it trimmed and one pair of enclosing quotes removed; nullopt when the
    /// section or the key is absent.
    std::optional<QString> value(const QString& section, const QString& key) const;
    /// Replaces the key's line, or adds it at the end of its section, or adds
    /// the section at the end of the file.
    void setValue(const QString& section, const QString& key, const QString& value);
    QByteArray toBytes() const { return lines_.join(QByteArray()); }

private:
    int findSection(const QString& section) const;
    int findKey(int sectionLine, const QString& key) const;
    QByteArray eol() const;

    QList<QByteArray> lines_; // each with its own line ending, if any
};

/// Reads a key; a missing file, section or key gives `defaultValue`.
/// False (with `error`) when the file exists but cannot be read or parsed.
bool readProfileString(const QString& section, const QString& key, const QString& defaultValue,
                       QString& result, const QString& filePath, QString* error = nullptr);

/// Writes a key, creating the file when needed; the file is replaced
/// atomically. False (with `error`) when the file cannot be read, parsed or
/// written, or when the value holds a line break (the format has no escape).
bool writeProfileString(const QString& section, const QString& key, const QString& value,
                        const QString& filePath, QString* error = nullptr);

} // namespace ajustor::platform
