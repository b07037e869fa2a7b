#include "platform/native/atomicfile.h"

#include "windows_test_support.h"

#include <windows.h>

namespace ajustor::platform::native::test {
namespace {

TEST(AtomicFileWin, ReplacesCreatesAndLeavesNoSibling) {
    ScratchFolder dir;
    const std::string file = dir.file("store.ini");
    std::string error;
    ASSERT_TRUE(replaceFileAtomically(file, "first\r\n", &error)) << error;
    EXPECT_EQ(readBytes(file), "first\r\n");
    // A sibling a killed write left behind is taken over, not an obstacle.
    writeBytes(atomicTemporaryPath(file), "stale");
    ASSERT_TRUE(replaceFileAtomically(file, std::string("second\0bytes", 12), &error)) << error;
    EXPECT_EQ(readBytes(file), std::string("second\0bytes", 12));
    EXPECT_FALSE(exists(atomicTemporaryPath(file)));
}

TEST(AtomicFileWin, NonAsciiPath) {
    ScratchFolder dir;
    const std::string file = dir.file("configura\xC3\xA7\xC3\xA3o.ini"); // "configuração.ini"
    ASSERT_TRUE(replaceFileAtomically(file, "x"));
    EXPECT_EQ(readBytes(file), "x");
}

TEST(AtomicFileWin, FailureKeepsOldContentAndReportsTheReason) {
    ScratchFolder dir;
    std::string error;
    // A folder that does not exist.
    EXPECT_FALSE(replaceFileAtomically(dir.file("missing\\store.ini"), "x", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(exists(dir.file("missing")));

    // A folder in the file's place is not replaced; the sibling goes.
    const std::string folder = dir.file("store.ini");
    ASSERT_TRUE(CreateDirectoryW(widen(folder).c_str(), nullptr));
    writeBytes(folder + "\\inside", "old");
    error.clear();
    EXPECT_FALSE(replaceFileAtomically(folder, "new", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(readBytes(folder + "\\inside"), "old");
    EXPECT_FALSE(exists(atomicTemporaryPath(folder)));
}

} // namespace
} // namespace ajustor::platform::native::test
