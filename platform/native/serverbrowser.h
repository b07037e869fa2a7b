#pragma once
// Discovery of SQL Servers on the network. On Windows the network API's server
// enumeration; elsewhere the SQL Server Browser protocol: one request datagram
// (0x02) to UDP port 1434 of each target address, answers collected for a
// bounded time. The protocol's client builds on every system.
//
// Targets come from the setting AJUSTOR_SQLBROWSER_TARGETS (environment):
// addresses separated by "," or ";", each optionally with ":port" (IPv6 in
// brackets). Without the setting the only target is 127.0.0.1. Addresses
// outside the loopback network are refused unless the build defines
// AJUSTOR_ALLOW_LAN_DISCOVERY, so a default build never sends anywhere but
// this computer. AJUSTOR_SQLBROWSER_WAIT_MS sets the wait (default 1000 ms,
// at most 10000).

#include "platform/native/ipaddress.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ajustor::platform::native {

struct BrowserTarget {
    IpAddress address;
    uint16_t port = 1434;
    bool operator==(const BrowserTarget&) const = default;
};

struct ServerBrowserSettings {
    std::vector<BrowserTarget> targets;
    int waitMs = 1000;
};

/// The names of the servers that answered the Browser protocol's request
/// at the targets, as HOST or HOST\INSTANCE, in the order they answered,
/// each once in any letter case; nullopt when the query could not be made
/// (no usable target, no socket).
std::optional<std::vector<std::string>> queryServerBrowsers(const ServerBrowserSettings& settings);

/// The platform's own listing: the network API's enumeration on Windows,
/// the Browser protocol to the set targets (read at every call) elsewhere.
std::optional<std::vector<std::string>> listSqlServers();

/// The settings as the environment gives them now.
ServerBrowserSettings currentServerBrowserSettings();
/// Parses a target list; refused and unreadable entries are left out.
std::vector<BrowserTarget> parseBrowserTargets(std::string_view text);
/// Whether an address may be sent to by this build.
bool isPermittedBrowserTarget(const IpAddress& address);

/// The request datagram (CLNT_BCAST_EX).
std::string browserRequest();
/// The server names of one answer datagram (SVR_RESP), UTF-8; empty when
/// malformed. A record whose server or instance name holds a backslash is
/// left out. The default instance (MSSQLSERVER) is named by its host alone.
std::vector<std::string> parseBrowserResponse(std::string_view datagram);

} // namespace ajustor::platform::native
