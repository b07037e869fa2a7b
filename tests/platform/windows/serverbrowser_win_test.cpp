// The Browser protocol's client built for Windows, against a responder on
// 127.0.0.1 in the same process.
#include "platform/native/serverbrowser.h"
#include "platform/native/udpsocket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace ajustor::platform::native::test {
namespace {

// Frames a text as a Browser answer: the byte 5, the length in two bytes with the low one first,
// then the text. The LOJA01 text below has 53 characters, so its header is 05 35 00.
std::string reply(const std::string& text) {
    return std::string(1, '\x05') + char(text.size() & 0xFF) + char(text.size() >> 8) + text;
}

TEST(ServerBrowserWin, CollectsAnswersOnLoopback) {
    auto responder = UdpSocket::bind(IpAddress::loopback(false));
    ASSERT_NE(responder, nullptr);
    std::atomic<int> requests{0};
    // Waits in slices of 100 ms, 50 at most, so that join() comes back after about five seconds
    // even when no request arrives.
    std::thread answering([&] {
        for (int i = 0; i < 50 && requests == 0; ++i) {
            if (!UdpSocket::waitForAny({responder.get()}, 100))
                continue;
            while (const auto d = responder->receive()) {
                if (d->bytes != browserRequest())
                    continue;
                ++requests;
                responder->sendTo(d->sender, d->senderPort,
                                  reply("ServerName;LOJA01;InstanceName;MSSQLSERVER;tcp;1433;;"));
                // The second entry repeats LOJA01 in small letters and without an instance. The
                // list expected below still has it once.
                responder->sendTo(d->sender, d->senderPort,
                                  reply("ServerName;LOJA02;InstanceName;SQLEXPRESS;;ServerName;loja01;;"));
            }
        }
    });
    const auto names = queryServerBrowsers({{{IpAddress::loopback(false), responder->port()}}, 1000});
    // Joined before the first ASSERT: a return from the test with the thread still joinable would
    // end the process.
    answering.join();
    ASSERT_TRUE(names);
    EXPECT_EQ(*names, (std::vector<std::string>{"LOJA01", "LOJA02\\SQLEXPRESS"}));
    EXPECT_EQ(requests, 1);

    // Targets outside this computer are dropped, and then there is no query.
    const auto outside = IpAddress::parse("10.0.0.1");
    ASSERT_TRUE(outside);
    EXPECT_EQ(queryServerBrowsers({{{*outside, 1434}}, 100}), std::nullopt);
    EXPECT_TRUE(parseBrowserTargets("10.0.0.1, 192.168.0.255").empty());
    EXPECT_EQ(parseBrowserTargets("127.0.0.1:5000").size(), 1u);
}

} // namespace
} // namespace ajustor::platform::native::test
