#include "udpsocket.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstring>

namespace ajustor::platform::native {

namespace {

// Winsock is started once for the program and stays started.
bool started() {
    static const bool ok = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return ok;
}

SOCKET handleOf(intptr_t h) {
    return static_cast<SOCKET>(h);
}

int toSockaddr(const IpAddress& address, uint16_t port, sockaddr_storage& out) {
    std::memset(&out, 0, sizeof out);
    if (address.v6) {
        auto& a = reinterpret_cast<sockaddr_in6&>(out);
        a.sin6_family = AF_INET6;
        a.sin6_port = htons(port);
        std::memcpy(&a.sin6_addr, address.bytes.data(), 16);
        return sizeof a;
    }
    auto& a = reinterpret_cast<sockaddr_in&>(out);
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    std::memcpy(&a.sin_addr, address.bytes.data(), 4);
    return sizeof a;
}

IpAddress fromSockaddr(const sockaddr_storage& in, uint16_t& port) {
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

} // namespace

std::unique_ptr<UdpSocket> UdpSocket::bind(const IpAddress& local, uint16_t port) {
    if (!started())
        return nullptr;
    const SOCKET s = ::socket(local.v6 ? AF_INET6 : AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (s == INVALID_SOCKET)
        return nullptr;
    u_long nonBlocking = 1;
    sockaddr_storage address;
    const int size = toSockaddr(local, port, address);
    if (ioctlsocket(s, FIONBIO, &nonBlocking) != 0 ||
        ::bind(s, reinterpret_cast<const sockaddr*>(&address), size) != 0) {
        closesocket(s);
        return nullptr;
    }
    return std::unique_ptr<UdpSocket>(new UdpSocket(static_cast<intptr_t>(s)));
}

std::unique_ptr<UdpSocket> UdpSocket::bindAny(bool v6) {
    IpAddress any;
    any.v6 = v6;
    return bind(any);
}

UdpSocket::~UdpSocket() {
    closesocket(handleOf(handle_));
}

uint16_t UdpSocket::port() const {
    sockaddr_storage address;
    int size = sizeof address;
    if (getsockname(handleOf(handle_), reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return 0;
    uint16_t port = 0;
    fromSockaddr(address, port);
    return port;
}

bool UdpSocket::sendTo(const IpAddress& address, uint16_t port, std::string_view bytes) {
    sockaddr_storage target;
    const int size = toSockaddr(address, port, target);
    const int n = ::sendto(handleOf(handle_), bytes.data(), static_cast<int>(bytes.size()), 0,
                           reinterpret_cast<const sockaddr*>(&target), size);
    return n == static_cast<int>(bytes.size());
}

std::optional<Datagram> UdpSocket::receive() {
    std::string buffer(65535, '\0');
    sockaddr_storage from;
    int size = sizeof from;
    const int n = ::recvfrom(handleOf(handle_), buffer.data(), static_cast<int>(buffer.size()), 0,
                             reinterpret_cast<sockaddr*>(&from), &size);
    // A port that refused an earlier datagram is reported on the next call
    // (WSAECONNRESET); it is no datagram.
    if (n < 0)
        return std::nullopt;
    buffer.resize(static_cast<size_t>(n));
    Datagram d;
    d.sender = fromSockaddr(from, d.senderPort);
    d.bytes = std::move(buffer);
    return d;
}

bool UdpSocket::waitForAny(const std::vector<UdpSocket*>& sockets, int timeoutMs) {
    std::vector<WSAPOLLFD> fds;
    for (const UdpSocket* s : sockets)
        fds.push_back(WSAPOLLFD{handleOf(s->handle_), POLLRDNORM, 0});
    return WSAPoll(fds.data(), static_cast<ULONG>(fds.size()), timeoutMs) > 0;
}

} // namespace ajustor::platform::native
