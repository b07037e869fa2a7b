/*
 * Checks what the system layer reports about folders, names, the session and monitors against a
 * second source: the file system, the environment or the Windows API itself. The two helpers at
 * the top give the folder test its checks on the form of a path and on its presence on disk. The
 * tests share no state and change nothing on the computer, so they can run in any order.
 */
#include "platform/native/system.h"

#include "windows_test_support.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>

namespace ajustor::platform::native::test {
namespace {

bool isFolder(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(widen(path).c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit too, so a missing path must be
    // ruled out first.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool isAbsolute(const std::string& path) {
    return path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
           path[2] == '\\';
}

TEST(SystemWin, Folders) {
    const std::string windows = windowsDirectory();
    EXPECT_TRUE(isAbsolute(windows)) << windows;
    EXPECT_TRUE(isFolder(windows)) << windows;
    EXPECT_NE(windows.back(), '\\') << windows;

    const auto temp = tempPath();
    ASSERT_TRUE(temp);
    EXPECT_TRUE(isAbsolute(*temp)) << *temp;
    // Unlike the Windows folder, this one ends in a backslash. ScratchFolder appends its folder
    // name directly to it.
    EXPECT_EQ(temp->back(), '\\') << *temp;
    EXPECT_TRUE(isFolder(*temp)) << *temp;

    const auto appData = appDataPath();
    ASSERT_TRUE(appData);
    EXPECT_TRUE(isAbsolute(*appData)) << *appData;
    EXPECT_NE(appData->find("Roaming"), std::string::npos) << *appData;

    EXPECT_TRUE(isAbsolute(homeFolder())) << homeFolder();
    EXPECT_TRUE(isFolder(homeFolder())) << homeFolder();

    const auto drives = logicalDrives();
    // Drives are listed as letter and colon, the first two characters of the Windows folder.
    EXPECT_NE(std::find(drives.begin(), drives.end(), windows.substr(0, 2)), drives.end());
}

TEST(SystemWin, NamesAndSession) {
    EXPECT_FALSE(computerName().empty());
    const std::string user = userName();
    EXPECT_FALSE(user.empty());
    if (const char* env = std::getenv("USERNAME")) {
        EXPECT_EQ(user, env);
    }
    // No remote desktop here.
    EXPECT_FALSE(isRemoteSession());
}

TEST(SystemWin, MonitorWorkArea) {
    const auto area = monitorAt(0, 0);
    ASSERT_TRUE(area);
    ASSERT_FALSE(area->workArea.empty());
    // The primary monitor as the system reports it, the work area inside it.
    EXPECT_EQ(area->monitor.left, 0);
    EXPECT_EQ(area->monitor.top, 0);
    // With the origin at 0, 0 the right and bottom edges equal the width and height.
    EXPECT_EQ(area->monitor.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(area->monitor.bottom, GetSystemMetrics(SM_CYSCREEN));
    EXPECT_GE(area->workArea.left, area->monitor.left);
    EXPECT_GE(area->workArea.top, area->monitor.top);
    EXPECT_LE(area->workArea.right, area->monitor.right);
    EXPECT_LE(area->workArea.bottom, area->monitor.bottom);
    // A point far away finds the nearest monitor, the same one here.
    const auto distant = monitorAt(100000, 100000);
    ASSERT_TRUE(distant);
    EXPECT_EQ(distant->workArea.right, area->workArea.right);
    EXPECT_EQ(distant->workArea.bottom, area->workArea.bottom);
}

} // namespace
} // namespace ajustor::platform::native::test
