#pragma once
// Socket addresses to and from IpAddress, for udpsocket_posix.cpp and
// udpsocket_win.cpp: included after the system's socket headers, whose
// sockaddr types the two systems share.

#include "platform/native/udpsocket.h"

#include <cstring>

namespace ajustor::platform::native {

/// Fills `out` and gives the size of the address in it.
inline int toSockaddr(const IpAddress& address, uint16_t port, sockaddr_storage& out) {
    std::memset(&out, 0, sizeof out);
    if (address.v6) {
        auto& a = reinterpret_cast<sockaddr_in6&>(out);
        a.sin6_family = AF_INET6;
        a.sin6_port = htons(port);
        std::memcpy(&a.sin6_addr, address.bytes.data(), 16);
        return static_cast<int>(sizeof a);
    }
    auto& a = reinterpret_cast<sockaddr_in&>(out);
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    std::memcpy(&a.sin_addr, address.bytes.data(), 4);
    return static_cast<int>(sizeof a);
}

inline IpAddress fromSockaddr(const sockaddr_storage& in, uint16_t& port) {
    IpAddress address;
    if (in.ss_family == AF_INET6) {
        const auto& a = reinterpret_cast<const sockaddr_in6&>(in);
        address.v6 = true;
        std::memcpy(address.bytes.data(), &a.sin6_addr, 16);
        port = ntohs(a.sin6_port);
    } else {
        const auto& a = reinterpret_cast<const sockaddr_in&>(in);
        std::memcpy(address.bytes.data(), &a.sin_addr, 4);
        port = ntohs(a.sin_port);
    }
    return address;
}

/// The first `size` bytes of `buffer` as a datagram from `from`.
inline Datagram receivedDatagram(std::string buffer, size_t size, const sockaddr_storage& from) {
    buffer.resize(size);
    Datagram d;
    d.sender = fromSockaddr(from, d.senderPort);
    d.bytes = std::move(buffer);
    return d;
}

} // namespace ajustor::platform::native
