#pragma once
// Initialization files (the "[section]" / "key=value" format), parsed and
// written back line by line: comments, blank lines, other sections and the
// bytes of untouched lines survive a change, and keys and sections match in
// any letter case, as with the system's profile functions.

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

} // namespace ajustor::platform
