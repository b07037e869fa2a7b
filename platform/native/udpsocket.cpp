#include "udpsocket.h"

namespace ajustor::platform::native {

std::unique_ptr<UdpSocket> UdpSocket::bindAny(bool v6) {
    IpAddress any; // all zeros: every address of the family
    any.v6 = v6;
    return bind(any);
}

} // namespace ajustor::platform::native
