#pragma once
// Facts the Windows system gives (Windows only), in UTF-8 texts.

#include <optional>
#include <string>
#include <vector>

namespace ajustor::platform::native {

/// The Windows folder (GetWindowsDirectory); empty when the call fails.
std::string windowsDirectory();
/// The user's temporary folder (GetTempPath), trailing backslash included;
/// nullopt when the system reports none.
std::optional<std::string> tempPath();
/// The user's roaming application-data folder (the known folder
/// RoamingAppData); nullopt when the call fails. The folder may not exist.
std::optional<std::string> appDataPath();
/// True inside a remote desktop session (SM_REMOTESESSION).
bool isRemoteSession();
std::string computerName();
std::string userName();
void sleepMs(int milliseconds);
/// The logical drives ("C:", "D:"...), upper case.
std::vector<std::string> logicalDrives();

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
};
/// The work area (the screen less the task bar) of the monitor nearest to
/// the point; an empty rectangle when the system knows no monitor.
Rect monitorWorkArea(int x, int y);

} // namespace ajustor::platform::native
