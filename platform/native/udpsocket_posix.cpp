/*
 * Implements the UDP socket on POSIX calls. Binding opens a non-blocking descriptor, which the
 * object then owns until its destructor closes it. Addresses are converted to and from the
 * system's form by shared helpers, so the same code serves IPv4 and IPv6. Receiving returns at
 * once when nothing has arrived, so a reader waits first and then asks each socket, as the wait
 * does not tell which one is ready.
 */
#include "udpsocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "sockaddress.h"

namespace ajustor::platform::native {

namespace {

int openBound(const IpAddress& local, uint16_t port) {
    const int fd = ::socket(local.v6 ? AF_INET6 : AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_storage address;
    const auto size = static_cast<socklen_t>(toSockaddr(local, port, address));
    // No object owns the descriptor yet, so a failed bind has to close it here.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), size) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

std::unique_ptr<UdpSocket> UdpSocket::bind(const IpAddress& local, uint16_t port) {
    const int fd = openBound(local, port);
    return fd < 0 ? nullptr : std::unique_ptr<UdpSocket>(new UdpSocket(fd));
}

UdpSocket::~UdpSocket() {
    ::close(static_cast<int>(handle_));
}

uint16_t UdpSocket::port() const {
    sockaddr_storage address;
    socklen_t size = sizeof address;
    // The system is asked because binding to port 0 lets it choose the number, which is not
    // stored.
    if (::getsockname(static_cast<int>(handle_), reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return 0;
    uint16_t port = 0;
    fromSockaddr(address, port);
    return port;
}

bool UdpSocket::sendTo(const IpAddress& address, uint16_t port, std::string_view bytes) {
    sockaddr_storage target;
    const auto size = static_cast<socklen_t>(toSockaddr(address, port, target));
    const ssize_t n = ::sendto(static_cast<int>(handle_), bytes.data(), bytes.size(), 0,
                               reinterpret_cast<const sockaddr*>(&target), size);
    return n == static_cast<ssize_t>(bytes.size());
}

std::optional<Datagram> UdpSocket::receive() {
    std::string buffer(65535, '\0');
    sockaddr_storage from;
    socklen_t size = sizeof from;
    ssize_t n = -1;
    do {
        n = ::recvfrom(static_cast<int>(handle_), buffer.data(), buffer.size(), 0,
                       reinterpret_cast<sockaddr*>(&from), &size);
    } while (n < 0 && errno == EINTR);
    // Nothing waiting (EAGAIN) and real errors both give nullopt. An empty datagram has n = 0 and
    // is still delivered.
    if (n < 0)
        return std::nullopt;
    return receivedDatagram(std::move(buffer), static_cast<size_t>(n), from);
}

bool UdpSocket::waitForAny(const std::vector<UdpSocket*>& sockets, int timeoutMs) {
    std::vector<pollfd> fds;
    for (const UdpSocket* s : sockets)
        fds.push_back(pollfd{static_cast<int>(s->handle_), POLLIN, 0});
    int n = -1;
    do {
        n = ::poll(fds.data(), fds.size(), timeoutMs);
    } while (n < 0 && errno == EINTR);
    // poll gives 0 on a timeout and -1 on failure; both become false.
    return n > 0;
}

} // namespace ajustor::platform::native
