#include "winserverenum.h"

#include "wintext.h"

#include <windows.h>

#include <lm.h>

#ifdef _MSC_VER
#pragma comment(lib, "netapi32.lib")
#endif

namespace ajustor::platform::native {

std::optional<std::vector<std::string>> enumerateSqlServers(unsigned long* status) {
    LPBYTE buffer = nullptr;
    DWORD read = 0;
    DWORD total = 0;
    const NET_API_STATUS rc = NetServerEnum(nullptr, 101, &buffer, MAX_PREFERRED_LENGTH, &read, &total,
                                            SV_TYPE_SQLSERVER, nullptr, nullptr);
    if (status)
        *status = rc;
    // ERROR_MORE_DATA still hands over the entries that were read.
    if (rc != NERR_Success && rc != ERROR_MORE_DATA) {
        if (buffer)
            NetApiBufferFree(buffer);
        return std::nullopt;
    }
    std::vector<std::string> names;
    // The records are read through their own type, so the name pointer is
    // found on 32- and 64-bit builds alike.
    const auto* entries = reinterpret_cast<const SERVER_INFO_101*>(buffer);
    for (DWORD i = 0; entries && i < read; ++i) {
        const wchar_t* name = entries[i].sv101_name;
        if (!name)
            continue;
        // At most 127 characters, as the name field is read.
        std::string text = narrow(std::wstring_view(name, wcsnlen(name, 127)));
        const auto first = text.find_first_not_of(" \t");
        const auto last = text.find_last_not_of(" \t");
        if (first != std::string::npos)
            names.push_back(text.substr(first, last - first + 1));
    }
    if (buffer)
        NetApiBufferFree(buffer); // after the names were read: they point into it
    return names;
}

} // namespace ajustor::platform::native
