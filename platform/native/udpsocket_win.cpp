/*
 * Implements the UDP socket on Winsock. Every object comes out of bind, which starts the library
 * first, so the other methods can rely on it running. The object owns its socket, kept as a plain
 * integer and turned back into a SOCKET for each call, and closes it when destroyed.
 */
#include "udpsocket.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include "sockaddress.h"

#include <cstring>

namespace ajustor::platform::native {

namespace {

// Winsock is started once for the program and stays started.
bool started() {
    // A static local is initialized once, even when threads arrive together. A failed start is
    // remembered as well, so each later bind returns nullptr.
    static const bool ok = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return ok;
}

SOCKET handleOf(intptr_t h) {
    return static_cast<SOCKET>(h);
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
    // Non-blocking mode is set before the socket is handed out, because receive counts on
    // returning at once. If either call fails, the socket is closed here, as no object owns it
    // yet.
    if (ioctlsocket(s, FIONBIO, &nonBlocking) != 0 ||
        ::bind(s, reinterpret_cast<const sockaddr*>(&address), size) != 0) {
        closesocket(s);
        return nullptr;
    }
    return std::unique_ptr<UdpSocket>(new UdpSocket(static_cast<intptr_t>(s)));
}

UdpSocket::~UdpSocket() {
    closesocket(handleOf(handle_));
}

uint16_t UdpSocket::port() const {
    sockaddr_storage address;
    int size = static_cast<int>(sizeof address);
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
    // A failed send gives SOCKET_ERROR, which is -1 and so never equals the size.
    return n == static_cast<int>(bytes.size());
}

std::optional<Datagram> UdpSocket::receive() {
    std::string buffer(65535, '\0');
    sockaddr_storage from;
    int size = static_cast<int>(sizeof from);
    const int n = ::recvfrom(handleOf(handle_), buffer.data(), static_cast<int>(buffer.size()), 0,
                             reinterpret_cast<sockaddr*>(&from), &size);
    // A port that refused an earlier datagram is reported on the next call
    // (WSAECONNRESET); it is no datagram.
    if (n < 0)
        return std::nullopt;
    // n tells how much of the buffer was filled; 0 is an empty datagram and is delivered too.
    return receivedDatagram(std::move(buffer), static_cast<size_t>(n), from);
}

bool UdpSocket::waitForAny(const std::vector<UdpSocket*>& sockets, int timeoutMs) {
    std::vector<WSAPOLLFD> fds;
    for (const UdpSocket* s : sockets)
        fds.push_back(WSAPOLLFD{handleOf(s->handle_), POLLRDNORM, 0});
    // WSAPoll gives 0 on a timeout and -1 on failure; both become false.
    return WSAPoll(fds.data(), static_cast<ULONG>(fds.size()), timeoutMs) > 0;
}

} // namespace ajustor::platform::native
