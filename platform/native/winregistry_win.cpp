#include "winregistry.h"

#include "text.h"
#include "wintext.h"

#include <windows.h>

#include <vector>

namespace ajustor::platform::native {

namespace {

HKEY rootKey(RegistryRoot root) {
    switch (root) {
    case RegistryRoot::ClassesRoot:
        return HKEY_CLASSES_ROOT;
    case RegistryRoot::LocalMachine:
        return HKEY_LOCAL_MACHINE;
    case RegistryRoot::Users:
        return HKEY_USERS;
    case RegistryRoot::CurrentUser:
        break;
    }
    return HKEY_CURRENT_USER;
}

HKEY handle(void* key) {
    return static_cast<HKEY>(key);
}

} // namespace

std::unique_ptr<WinRegistryKey> WinRegistryKey::open(RegistryRoot root, const std::string& path,
                                                     bool create) {
    HKEY key = nullptr;
    const std::wstring wpath = widen(path);
    const LONG rc = create ? RegCreateKeyExW(rootKey(root), wpath.c_str(), 0, nullptr, 0,
                                             KEY_READ | KEY_WRITE, nullptr, &key, nullptr)
                           : RegOpenKeyExW(rootKey(root), wpath.c_str(), 0, KEY_READ | KEY_WRITE, &key);
    if (rc != ERROR_SUCCESS)
        return nullptr;
    return std::unique_ptr<WinRegistryKey>(new WinRegistryKey(key));
}

WinRegistryKey::~WinRegistryKey() {
    RegCloseKey(handle(key_));
}

std::optional<std::string> WinRegistryKey::queryString(const std::string& name, size_t bufferSize) const {
    // The whole value in its wide form first: the limit is on the bytes the
    // reader gets, UTF-8, not on the UTF-16 bytes the registry holds.
    const std::wstring wname = widen(name);
    DWORD type = 0;
    DWORD bytes = 0;
    if (RegQueryValueExW(handle(key_), wname.c_str(), nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::nullopt;
    std::vector<wchar_t> buffer(bytes / sizeof(wchar_t) + 1, L'\0');
    if (RegQueryValueExW(handle(key_), wname.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()),
                         &bytes) != ERROR_SUCCESS)
        return std::nullopt;
    // A value stored without its terminator, or with text after one, ends at
    // the first NUL, as the reader sees it.
    std::string text =
        narrow(std::wstring_view(buffer.data(), wcsnlen(buffer.data(), bytes / sizeof(wchar_t))));
    if (text.size() + 1 > bufferSize)
        return std::nullopt;
    return text;
}

bool WinRegistryKey::setString(const std::string& name, unsigned long type, const std::string& text) {
    if (!isValidUtf8(name) || !isValidUtf8(text))
        return false; // it would read back changed
    const std::wstring wtext = widen(text);
    const DWORD size = static_cast<DWORD>((wtext.size() + 1) * sizeof(wchar_t)); // with the terminator
    return RegSetValueExW(handle(key_), widen(name).c_str(), 0, type,
                          reinterpret_cast<const BYTE*>(wtext.c_str()), size) == ERROR_SUCCESS;
}

bool WinRegistryKey::deleteSubKey(const std::string& name) {
    return RegDeleteKeyW(handle(key_), widen(name).c_str()) == ERROR_SUCCESS;
}

bool WinRegistryKey::deleteValue(const std::string& name) {
    return RegDeleteValueW(handle(key_), widen(name).c_str()) == ERROR_SUCCESS;
}

} // namespace ajustor::platform::native
