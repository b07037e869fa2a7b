#pragma once
// The network API's server enumeration (Windows only).

#include <optional>
#include <string>
#include <vector>

namespace ajustor::platform::native {

/// The servers that announce a SQL Server service in the computer's primary
/// domain, as Windows keeps them (NetServerEnum, level 101), UTF-8, blanks
/// trimmed; nullopt when the enumeration fails (no browser service, no
/// network), with the failure's code in `status` when given.
std::optional<std::vector<std::string>> enumerateSqlServers(unsigned long* status = nullptr);

} // namespace ajustor::platform::native
