// Numeric addresses as the Browser protocol's targets are written.
#include "platform/native/ipaddress.h"

#include <gtest/gtest.h>

using ajustor::platform::native::IpAddress;

namespace {

TEST(IpAddress, ParsesNumbersOnlyAndTellsLoopback) {
    const struct Case {
        const char* text;
        bool valid;
        bool loopback;
    } cases[] = {
        {"127.0.0.1", true, true},
        {"127.255.0.9", true, true},
        {"10.0.0.1", true, false},
        {"255.255.255.255", true, false},
        {"::1", true, true},
        {"0:0:0:0:0:0:0:1", true, true},
        {"::ffff:127.0.0.1", true, true},
        {"::ffff:10.0.0.1", true, false},
        {"fe80::1", true, false},
        {"::", true, false},
        {"1:2:3:4:5:6:7:8", true, false},
        {"localhost", false, false},
        {"127.0.0", false, false},
        {"127.0.0.1.", false, false},
        {"127.0.0.256", false, false},
        {"127.00.0.1", false, false},
        {"127.0.0.1 ", false, false},
        {"", false, false},
        {"1:2:3:4:5:6:7:8:9", false, false},
        {"1::2::3", false, false},
        {"12345::1", false, false},
        {"::1%lo", false, false},
    };
    for (const Case& c : cases) {
        const auto address = IpAddress::parse(c.text);
        EXPECT_EQ(address.has_value(), c.valid) << c.text;
        // Refused texts have no address to ask, so their loopback column is not used.
        if (address) {
            EXPECT_EQ(address->isLoopback(), c.loopback) << c.text;
        }
    }
    // The argument chooses the family: true gives ::1 and false gives 127.0.0.1.
    EXPECT_EQ(IpAddress::parse("::1"), IpAddress::loopback(true));
    EXPECT_EQ(IpAddress::parse("127.0.0.1"), IpAddress::loopback(false));
    const auto mapped = IpAddress::parse("::ffff:1.2.3.4");
    ASSERT_TRUE(mapped);
    EXPECT_EQ(mapped->bytes[10], 0xFF);
    EXPECT_EQ(mapped->bytes[15], 4);
}

} // namespace
