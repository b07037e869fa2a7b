#include "winprofile.h"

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

} // namespace

bool readProfileString(const std::string& section, const std::string& key, const std::string& defaultValue,
                       std::string& result, const std::string& filePath, std::string* error) {
    const std::wstring p = widen(filePath);
    // The system reads a file it cannot open as a missing one; a file that is
    // there but unreadable is a failure for us.
    if (GetFileAttributesW(p.c_str()) != INVALID_FILE_ATTRIBUTES) {
        const HANDLE probe = CreateFileW(p.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (probe == INVALID_HANDLE_VALUE)
            return fail(error, systemErrorText(GetLastError()));
        CloseHandle(probe);
    }
    const std::wstring s = widen(section), k = widen(key), d = widen(defaultValue);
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

bool writeProfileString(const std::string& section, const std::string& key, const std::string& text,
                        const std::string& filePath, std::string* error) {
    if (!WritePrivateProfileStringW(widen(section).c_str(), widen(key).c_str(), widen(text).c_str(),
                                    widen(filePath).c_str()))
        return fail(error, systemErrorText(GetLastError()));
    return true;
}

} // namespace ajustor::platform::native
