#include "registry.h"

#include <QByteArray>
#include <vector>
#include <windows.h>

namespace ajustor::platform {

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

std::wstring wide(const QString& s) {
    return s.toStdWString();
}

class WinKey final : public RegistryKey {
public:
    explicit WinKey(HKEY key) : key_(key) {}
    ~WinKey() override { RegCloseKey(key_); }

    std::optional<QByteArray> queryValue(const QString& name, int bufferSize) const override {
        // The value as UTF-16 into a buffer of the same byte size; handed on
        // as UTF-8 with its terminator, as the file store does.
        std::vector<wchar_t> buffer(static_cast<size_t>(bufferSize / 2) + 1, L'\0');
        DWORD bytes = static_cast<DWORD>(bufferSize);
        DWORD type = 0;
        const LONG rc = RegQueryValueExW(key_, wide(name).c_str(), nullptr, &type,
                                         reinterpret_cast<BYTE*>(buffer.data()), &bytes);
        if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
            return std::nullopt;
        const QString text =
            QString::fromWCharArray(buffer.data(), static_cast<qsizetype>(wcsnlen(buffer.data(), bytes / 2)));
        QByteArray data = text.toUtf8();
        data.append('\0');
        if (data.size() > bufferSize)
            return std::nullopt;
        return data;
    }

    bool setValue(const QString& name, int type, const QByteArray& data) override {
        QByteArray bytes = data;
        if (bytes.endsWith('\0'))
            bytes.chop(1);
        const std::wstring text = QString::fromUtf8(bytes).toStdWString();
        const DWORD size = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)); // with the terminator
        return RegSetValueExW(key_, wide(name).c_str(), 0, static_cast<DWORD>(type),
                              reinterpret_cast<const BYTE*>(text.c_str()), size) == ERROR_SUCCESS;
    }

    bool deleteSubKey(const QString& name) override {
        return RegDeleteKeyW(key_, wide(name).c_str()) == ERROR_SUCCESS;
    }

    bool deleteValue(const QString& name) override {
        return RegDeleteValueW(key_, wide(name).c_str()) == ERROR_SUCCESS;
    }

private:
    HKEY key_;
};

class WinRegistry final : public Registry {
public:
    std::unique_ptr<RegistryKey> openKey(RegistryRoot root, const QString& keyPath, bool create) override {
        HKEY key = nullptr;
        const std::wstring path = wide(keyPath);
        const LONG rc = create ? RegCreateKeyExW(rootKey(root), path.c_str(), 0, nullptr, 0,
                                                 KEY_READ | KEY_WRITE, nullptr, &key, nullptr)
                               : RegOpenKeyExW(rootKey(root), path.c_str(), 0, KEY_READ | KEY_WRITE, &key);
        if (rc != ERROR_SUCCESS)
            return nullptr;
        return std::make_unique<WinKey>(key);
    }
};

} // namespace

Registry& platformRegistry() {
    static WinRegistry own;
    return own;
}

} // namespace ajustor::platform
