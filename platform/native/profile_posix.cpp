#include "profile.h"

#include "atomicfile.h"
#include "inidocument.h"

namespace ajustor::platform::native {

bool readProfileString(const std::string& section, const std::string& key, const std::string& defaultValue,
                       std::string& result, const std::string& filePath, std::string* error) {
    const auto doc = IniDocument::load(filePath, error);
    if (!doc)
        return false;
    result = doc->value(section, key).value_or(defaultValue);
    return true;
}

bool writeProfileString(const std::string& section, const std::string& key, const std::string& value,
                        const std::string& filePath, std::string* error) {
    if (!isStorableSection(section, error) || !isStorableEntry(key, value, error))
        return false;
    auto doc = IniDocument::load(filePath, error);
    if (!doc)
        return false;
    doc->setValue(section, key, storedProfileValue(value));
    return replaceFileAtomically(filePath, doc->toBytes(), error);
}

} // namespace ajustor::platform::native
