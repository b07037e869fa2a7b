#pragma once
// Facts the operating system gives, in UTF-8 texts. The Windows names stand
// for what comes nearest elsewhere.

#include <optional>
#include <string>
#include <vector>

namespace ajustor::platform::native {

/// The value of an environment variable (UTF-8); nullopt when it is not set.
std::optional<std::string> environmentVariable(const char* name);
/// The Windows folder (GetWindowsDirectory; elsewhere the root folder);
/// empty when the call fails.
std::string windowsDirectory();
/// The user's temporary folder (GetTempPath; elsewhere $TMPDIR or /tmp),
/// trailing separator included; nullopt when the system reports none.
std::optional<std::string> tempPath();
/// The user's roaming application-data folder (the known folder
/// RoamingAppData; elsewhere the XDG data home); nullopt when the call
/// fails. The folder may not exist.
std::optional<std::string> appDataPath();
/// True inside a remote desktop session (SM_REMOTESESSION; elsewhere a
/// session started over SSH).
bool isRemoteSession();
/// The user's home folder ($HOME, or the root folder when it is not set;
/// USERPROFILE on Windows), without a separator at its end.
std::string homeFolder();
std::string computerName();
std::string userName();
void sleepMs(int milliseconds);
/// The logical drives ("C:", "D:"...), upper case; none where paths begin
/// at a root folder instead.
std::vector<std::string> logicalDrives();

/// A rectangle in the system's pixels; right and bottom are exclusive.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
};
struct MonitorArea {
    Rect monitor;
    Rect workArea; // the monitor less the task bar and the like
};
/// The monitor nearest to the point and its work area; nullopt when the
/// system knows no monitor, and where the windowing system, not the
/// operating system, knows them (outside Windows).
std::optional<MonitorArea> monitorAt(int x, int y);

} // namespace ajustor::platform::native
