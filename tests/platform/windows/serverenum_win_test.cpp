#include "platform/native/winserverenum.h"

#include <gtest/gtest.h>

namespace ajustor::platform::native::test {
namespace {

// No browser service answers here (and nothing may be asked of the network):
// the enumeration reports its failure instead of an empty list.
TEST(ServerEnumWin, FailureIsNoList) {
    unsigned long status = 0;
    const auto servers = enumerateSqlServers(&status);
    EXPECT_EQ(servers, std::nullopt);
    EXPECT_NE(status, 0u);
}

} // namespace
} // namespace ajustor::platform::native::test
