#pragma once
// Initialization files (the "[section]" / "key=value" format) with Qt's
// types: native::IniDocument, which tells the format and its encoding.

#include "platform/native/inidocument.h"

#include <QByteArray>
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
    QByteArray toBytes() const;

private:
    explicit IniDocument(native::IniDocument doc) : doc_(std::move(doc)) {}
    native::IniDocument doc_;
};

} // namespace ajustor::platform
