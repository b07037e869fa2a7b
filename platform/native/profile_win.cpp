#include "profile.h"

#include "atomicfile.h"
#include "filecontent.h"
#include "inidocument.h"
#include "wintext.h"

#include <windows.h>

#include <vector>

namespace ajustor::platform::native {

namespace {

bool fail(std::string* error, const std::string& text) {
    if (error)
        *error = text;
    return false;
}

// The file as our reader takes it: nullopt when it cannot be read (with
// `error`), an empty document for a missing file, none for a file in UTF-16
// (the system's own wide form, which our reader does not parse).
std::optional<std::optional<IniDocument>> inspect(const std::string& filePath, std::string* error) {
    if (!fileExists(filePath))
        return IniDocument::parse({});
    // The system reads a file it cannot open as a missing one; a file that
    // is there but unreadable is a failure for us.
    const auto bytes = readFileBytes(filePath, size_t(-1) - 1, error);
    if (!bytes)
        return std::nullopt;
    return IniDocument::parse(*bytes);
}

} // namespace

bool readProfileString(const std::string& section, const std::string& key, const std::string& defaultValue,
                       std::string& result, const std::string& filePath, std::string* error) {
    const auto doc = inspect(filePath, error);
    if (!doc)
        return false;
    // The system would take the bytes of a UTF-8 file in its ANSI code page.
    if (*doc && (*doc)->encoding() == IniDocument::Encoding::Utf8) {
        result = (*doc)->value(section, key).value_or(defaultValue);
        return true;
    }
    const std::wstring s = widen(section), k = widen(key), d = widen(defaultValue), p = widen(filePath);
    // The system cuts a value to the buffer; grow it until the value fits.
    for (DWORD size = 1024; size <= (1u << 20); size *= 2) {
        std::vector<wchar_t> buffer(size);
        const DWORD n =
            GetPrivateProfileStringW(s.c_str(), k.c_str(), d.c_str(), buffer.data(), size, p.c_str());
        if (n < size - 1) {
            result = narrow(std::wstring_view(buffer.data(), n));
            return true;
        }
    }
    return fail(error, "value too long");
}

bool writeProfileString(const std::string& section, const std::string& key, const std::string& value,
                        const std::string& filePath, std::string* error) {
    if (!isStorableSection(section, error) || !isStorableEntry(key, value, error))
        return false;
    const std::string stored = storedProfileValue(value);
    const auto doc = inspect(filePath, error);
    if (!doc)
        return false;
    // Our writer keeps a UTF-8 file whole (the system would add lines in
    // its code page to it), and writes the file that a change takes into
    // UTF-8 (a text that Windows-1252 cannot hold, for which the system
    // would write question marks, or whose bytes there would read as UTF-8).
    if (*doc) {
        IniDocument changed = **doc;
        changed.setValue(section, key, stored);
        if ((*doc)->encoding() == IniDocument::Encoding::Utf8 ||
            changed.encoding() == IniDocument::Encoding::Utf8)
            return replaceFileAtomically(filePath, changed.toBytes(), error);
    }
    if (!WritePrivateProfileStringW(widen(section).c_str(), widen(key).c_str(), widen(stored).c_str(),
                                    widen(filePath).c_str()))
        return fail(error, systemErrorText(GetLastError()));
    return true;
}

} // namespace ajustor::platform::native
