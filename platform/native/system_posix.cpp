/*
 * Answers questions about the machine and its user from environment variables, the password
 * database and POSIX calls. Text lookups go through a helper that makes an unset variable and an
 * empty one look the same, so each needs a single fallback test. The application-data folder
 * builds on the home folder when its own variable gives nothing. Drive letters and monitor areas
 * have no source here, so those two results stay empty.
 */
#include "system.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <thread>
#include <unistd.h>

namespace ajustor::platform::native {

namespace {

std::string environment(const char* name) {
    return environmentVariable(name).value_or(std::string());
}

} // namespace

std::optional<std::string> environmentVariable(const char* name) {
    const char* value = std::getenv(name);
    if (!value)
        return std::nullopt;
    return std::string(value);
}

std::string homeFolder() {
    std::string home = environment("HOME");
    if (home.empty())
        return "/";
    home = std::filesystem::path(home).lexically_normal().string();
    // Normalizing leaves one trailing slash: "/home/u//" becomes "/home/u/" and here "/home/u".
    // The size test keeps the root "/" whole.
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    return home;
}

std::string windowsDirectory() {
    return "/";
}

std::optional<std::string> tempPath() {
    std::string temp = environment("TMPDIR");
    if (temp.empty())
        temp = "/tmp";
    // As the folder is, symbolic links resolved; none when it does not exist.
    std::error_code ec;
    temp = std::filesystem::canonical(temp, ec).string();
    if (ec || temp.empty())
        return std::nullopt;
    // The result ends in a slash, so a file name can be appended directly.
    if (temp.back() != '/')
        temp += '/';
    return temp;
}

std::optional<std::string> appDataPath() {
    // The XDG data home stands for the roaming application-data folder.
    const std::string data = environment("XDG_DATA_HOME");
    if (!data.empty())
        return data;
    return (std::filesystem::path(homeFolder()) / ".local/share").string();
}

bool isRemoteSession() {
    // An X display forwarded over SSH, or a session started over SSH.
    return std::getenv("SSH_CONNECTION") != nullptr || std::getenv("SSH_CLIENT") != nullptr;
}

std::string computerName() {
    char buffer[256] = {};
    // One byte is held back, so the zeroed last byte ends the text even if a long name is cut
    // without a terminator.
    if (gethostname(buffer, sizeof buffer - 1) != 0)
        return {};
    return buffer;
}

std::string userName() {
    // The effective user's account comes first; USER counts only when the password database gives
    // no name.
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name)
        return pw->pw_name;
    return environment("USER");
}

void sleepMs(int milliseconds) {
    if (milliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::vector<std::string> logicalDrives() {
    return {};
}

std::optional<MonitorArea> monitorAt(int, int) {
    return std::nullopt;
}

} // namespace ajustor::platform::native
