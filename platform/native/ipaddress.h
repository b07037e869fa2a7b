#pragma once
// Numeric IP addresses, IPv4 and IPv6, in network byte order.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ajustor::platform::native {

struct IpAddress {
    bool v6 = false;
    std::array<uint8_t, 16> bytes{}; // IPv4: the first four

    /// Dotted IPv4 ("127.0.0.1") or IPv6 ("::1", "::ffff:127.0.0.1"), numbers
    /// only: a name would need a look-up, and a look-up may go out.
    static std::optional<IpAddress> parse(std::string_view text);
    static IpAddress loopback(bool v6);
    /// 127.0.0.0/8, ::1, and 127.0.0.0/8 mapped into IPv6.
    bool isLoopback() const;
    bool operator==(const IpAddress&) const = default;
};

} // namespace ajustor::platform::native
