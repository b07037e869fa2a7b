/*
 * Asks the Win32 API for folders, names, drives and monitor areas and gives texts back in UTF-8.
 * Texts pass through the wide calls, widened on the way in and narrowed on the way out. A failed
 * call shows as an empty string or as nullopt, depending on the return type. The calls that fill a
 * buffer differ in what their length counts, so each result is checked in its own way.
 */
#include "system.h"

#include "wintext.h"

#include <windows.h>

#include <lmcons.h>
#include <shlobj.h>

namespace ajustor::platform::native {

std::optional<std::string> environmentVariable(const char* name) {
    const wchar_t* value = _wgetenv(widen(name).c_str());
    if (!value)
        return std::nullopt;
    return narrow(value);
}

std::string windowsDirectory() {
    wchar_t buffer[MAX_PATH + 1] = {};
    const UINT n = GetWindowsDirectoryW(buffer, MAX_PATH + 1);
    // A value above MAX_PATH is the size the call would have needed, not a length written, so the
    // buffer is not read then.
    return n == 0 || n > MAX_PATH ? std::string() : narrow(std::wstring_view(buffer, n));
}

std::optional<std::string> tempPath() {
    wchar_t buffer[MAX_PATH + 2] = {};
    const DWORD n = GetTempPathW(MAX_PATH + 2, buffer);
    if (n == 0 || n > MAX_PATH + 1)
        return std::nullopt;
    return narrow(std::wstring_view(buffer, n));
}

std::optional<std::string> appDataPath() {
    wchar_t* path = nullptr;
    const HRESULT hr = SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DONT_VERIFY, nullptr, &path);
    std::optional<std::string> out;
    if (SUCCEEDED(hr) && path)
        out = narrow(path);
    // The shell allocates the path and the caller must free it, after a failed call too; null is
    // accepted.
    CoTaskMemFree(path);
    return out;
}

bool isRemoteSession() {
    return GetSystemMetrics(SM_REMOTESESSION) != 0;
}

std::string homeFolder() {
    return environmentVariable("USERPROFILE").value_or(std::string());
}

std::string computerName() {
    wchar_t buffer[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD n = MAX_COMPUTERNAME_LENGTH + 1;
    // On success n leaves out the terminator, unlike GetUserNameW below, so it is the length as it
    // stands.
    return GetComputerNameW(buffer, &n) ? narrow(std::wstring_view(buffer, n)) : std::string();
}

std::string userName() {
    wchar_t buffer[UNLEN + 1] = {};
    DWORD n = UNLEN + 1; // with the terminator, on return too
    return GetUserNameW(buffer, &n) && n > 0 ? narrow(std::wstring_view(buffer, n - 1)) : std::string();
}

void sleepMs(int milliseconds) {
    if (milliseconds > 0)
        Sleep(static_cast<DWORD>(milliseconds));
}

std::vector<std::string> logicalDrives() {
    std::vector<std::string> drives;
    // Bit 0 is A:, so a mask of binary 1100 gives "C:" and "D:".
    const DWORD mask = GetLogicalDrives();
    for (int i = 0; i < 26; ++i)
        if (mask & (1u << i))
            drives.push_back(std::string(1, static_cast<char>('A' + i)) + ":");
    return drives;
}

std::optional<MonitorArea> monitorAt(int x, int y) {
    const HMONITOR monitor = MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info{};
    // GetMonitorInfoW fails unless the size is set before the call.
    info.cbSize = sizeof info;
    if (!monitor || !GetMonitorInfoW(monitor, &info))
        return std::nullopt;
    const auto rect = [](const RECT& r) { return Rect{r.left, r.top, r.right, r.bottom}; };
    return MonitorArea{rect(info.rcMonitor), rect(info.rcWork)};
}

} // namespace ajustor::platform::native
