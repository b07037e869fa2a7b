#pragma once
// A UDP socket that does not block, for the Browser protocol's query.

#include "platform/native/ipaddress.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ajustor::platform::native {

struct Datagram {
    IpAddress sender;
    uint16_t senderPort = 0;
    std::string bytes;
};

class UdpSocket {
public:
    /// A socket of the address's family bound to the address on `port` (0:
    /// one the system chooses); nullptr when the system refuses.
    static std::unique_ptr<UdpSocket> bind(const IpAddress& local, uint16_t port = 0);
    /// A socket bound to every address of the family, on a port the system
    /// chooses; nullptr when the system refuses.
    static std::unique_ptr<UdpSocket> bindAny(bool v6);
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    /// The port the socket is bound to.
    uint16_t port() const;
    /// True when the whole datagram was handed to the system.
    bool sendTo(const IpAddress& address, uint16_t port, std::string_view bytes);
    /// The next datagram that has arrived, nullopt when none has.
    std::optional<Datagram> receive();

    /// Waits at most timeoutMs until one of the sockets has a datagram;
    /// false when none came in time.
    static bool waitForAny(const std::vector<UdpSocket*>& sockets, int timeoutMs);

private:
    explicit UdpSocket(intptr_t handle) : handle_(handle) {}
    intptr_t handle_;
};

} // namespace ajustor::platform::native
