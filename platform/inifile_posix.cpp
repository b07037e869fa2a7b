/*
 * Reads and writes single keys by loading the whole file into an IniDocument. A write changes one
 * entry in memory and then replaces the file atomically, so a failure at any step leaves the old
 * content.
 */
#include "inifile.h"

#include "atomicfile.h"

#include <QFile>
#include <QFileInfo>

namespace ajustor::platform {

namespace {

// Loads a file that may be missing (an empty document then).
std::optional<IniDocument> loadDocument(const QString& filePath, QString* error) {
    QFile file(filePath);
    // With an empty document a read yields its default and a write creates the file.
    if (!file.exists())
        return IniDocument::parse({});
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    auto doc = IniDocument::parse(file.readAll());
    if (!doc && error)
        *error = QStringLiteral("not a text file");
    return doc;
}

} // namespace

bool readProfileString(const QString& section, const QString& key, const QString& defaultValue,
                       QString& result, const QString& filePath, QString* error) {
    const auto doc = loadDocument(filePath, error);
    if (!doc)
        return false;
    // The default stands in only for an absent key; a key present with no value gives an empty
    // string.
    result = doc->value(section, key).value_or(defaultValue);
    return true;
}

bool writeProfileString(const QString& section, const QString& key, const QString& value,
                        const QString& filePath, QString* error) {
    // Refusing first means that a bad entry never touches the file.
    if (!isStorableSection(section, error) || !isStorableEntry(key, value, error))
        return false;
    auto doc = loadDocument(filePath, error);
    if (!doc)
        return false;
    doc->setValue(section, key, storedProfileValue(value));
    return replaceFileAtomically(filePath, doc->toBytes(), error);
}

} // namespace ajustor::platform
