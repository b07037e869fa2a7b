#include "inifile.h"

namespace ajustor::platform {

namespace {

bool refuse(QString* error, const QString& why) {
    if (error)
        *error = why;
    return false;
}

// The system's reader gives a value of at most this many characters.
constexpr qsizetype kMaxValueLength = (1 << 20) - 2;

} // namespace

bool isStorableEntry(const QString& key, const QString& value, QString* error) {
    if (value.contains('\n') || value.contains('\r') || key.contains('\n') || key.contains('\r') ||
        key.contains('='))
        return refuse(error, QStringLiteral("line break or '=' in an initialization-file entry"));
    // A NUL ends the text for the system's functions and makes the whole
    // file unreadable to ours; a lone surrogate has no UTF-8 form.
    if (value.contains(QChar(0)) || key.contains(QChar(0)) || !value.isValidUtf16() || !key.isValidUtf16())
        return refuse(error, QStringLiteral("NUL or invalid character in an initialization-file entry"));
    // Such a line would read as a comment, a section or no key at all.
    const QString name = key.trimmed();
    if (name.isEmpty() || name.startsWith(';') || name.startsWith('['))
        return refuse(error, QStringLiteral("initialization-file key that cannot be read back"));
    if (value.size() > kMaxValueLength)
        return refuse(error, QStringLiteral("initialization-file value too long"));
    return true;
}

bool isStorableSection(const QString& section, QString* error) {
    // A section line ends at its first "]"; a NUL makes the whole file
    // unreadable; a line break would start another line.
    if (section.contains('\n') || section.contains('\r') || section.contains(']') ||
        section.contains(QChar(0)) || !section.isValidUtf16())
        return refuse(error, QStringLiteral("initialization-file section that cannot be read back"));
    return true;
}

QString storedProfileValue(const QString& value) {
    // The reader trims the value and drops one pair of enclosing quotes;
    // quotes around such a value keep it whole.
    const bool enclosed =
        value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front();
    if (value.trimmed() != value || enclosed)
        return '"' + value + '"';
    return value;
}

} // namespace ajustor::platform
