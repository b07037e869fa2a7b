// The test server's packet reader: any bytes a client might send (prelogin,
// login, batches, RPCs, transaction requests, attentions), served by one
// session over a socket pair. The session must end when the bytes do.
#include "fuzz_support.h"

#include "tests/tds/tds_server_state.h"
#include "tests/tds/tds_session.h"

#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace ajustor;
using namespace ajustor::tds;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int fds[2];
    FUZZ_CHECK(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0);
    // The client side: everything at once, then the end of its sending; what
    // the server answers is read and thrown away.
    std::thread client([&] {
        size_t sent = 0;
        while (sent < size) {
            const ssize_t n = ::send(fds[1], data + sent, size - sent, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += size_t(n);
        }
        ::shutdown(fds[1], SHUT_WR);
        char sink[4096];
        while (::recv(fds[1], sink, sizeof sink, 0) > 0) {
        }
    });
    ServerState state;
    state.credentials = {QStringLiteral("u"), QStringLiteral("p")};
    state.rules.push_back(Rule::regex(QStringLiteral("(?i)select"),
                                      Reply{ResultSet{{{"a", "int"}, {"b", "nvarchar(10)"}}, {{1, "x"}}}}));
    const std::atomic<bool> stopping{false};
    Session(fds[0], 1, state, stopping).run();
    ::shutdown(fds[0], SHUT_RDWR);
    client.join();
    ::close(fds[0]);
    ::close(fds[1]);
    for (const Request& r : state.log)
        FUZZ_CHECK(r.connection == 1);
    return 0;
}
