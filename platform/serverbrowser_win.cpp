#include "serverbrowser.h"

#include <lm.h>
#include <windows.h>

#ifdef _MSC_VER
#pragma comment(lib, "netapi32.lib")
#endif

namespace ajustor::platform {

namespace {

// The servers that announce a SQL Server service in the computer's primary
// domain, as Windows keeps them. The records are read through their own
// type, so the name pointer is found on 32- and 64-bit builds alike.
class NetServerEnumBrowser final : public ServerBrowser {
public:
    std::optional<QStringList> listSqlServers() override {
        LPBYTE buffer = nullptr;
        DWORD read = 0;
        DWORD total = 0;
        const NET_API_STATUS rc = NetServerEnum(nullptr, 101, &buffer, MAX_PREFERRED_LENGTH, &read, &total,
                                                SV_TYPE_SQLSERVER, nullptr, nullptr);
        if (rc != NERR_Success) {
            if (buffer)
                NetApiBufferFree(buffer);
            return std::nullopt;
        }
        QStringList names;
        const auto* entries = reinterpret_cast<const SERVER_INFO_101*>(buffer);
        for (DWORD i = 0; i < read; ++i) {
            const wchar_t* name = entries[i].sv101_name;
            if (!name)
                continue;
            // At most 127 characters, as the name field is read.
            names.append(QString::fromWCharArray(name, static_cast<qsizetype>(wcsnlen(name, 127))).trimmed());
        }
        NetApiBufferFree(buffer); // after the names were read: they point into it
        return names;
    }
};

} // namespace

ServerBrowser& platformServerBrowser() {
    static NetServerEnumBrowser own;
    return own;
}

} // namespace ajustor::platform
