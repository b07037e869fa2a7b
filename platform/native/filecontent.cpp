/*
 * Converts UTF-8 path text to file system paths and back, and reads whole files through those
 * conversions, giving an empty optional and a reason text on failure.
 */
#include "filecontent.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace ajustor::platform::native {

std::filesystem::path fsPath(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8Path(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

bool fileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(fsPath(path), ec);
}

std::optional<std::string> readFileBytes(const std::string& path, size_t limit, std::string* error) {
    std::error_code ec;
    if (std::filesystem::is_directory(fsPath(path), ec)) {
        if (error)
            *error = "a folder, not a file";
        return std::nullopt;
    }
    // Cleared so that a reason reported below stems from this open or read; while it stays 0, the
    // fallback wording is used.
    errno = 0;
    std::ifstream in(fsPath(path), std::ios::binary);
    const auto fail = [&](const char* fallback) -> std::optional<std::string> {
        if (error)
            *error = errno ? std::strerror(errno) : fallback;
        return std::nullopt;
    };
    if (!in)
        return fail("cannot be opened");
    std::string bytes;
    char buffer[65536];
    while (bytes.size() <= limit && in) {
        // Asks for at most one byte past the limit: with limit 10 and 8 bytes held it asks for 3,
        // so the result ends at 11. The limit must be below size_t(-1), or limit + 1 wraps to 0.
        in.read(buffer, static_cast<std::streamsize>(std::min(sizeof buffer, limit + 1 - bytes.size())));
        bytes.append(buffer, static_cast<size_t>(in.gcount()));
    }
    if (in.bad())
        return fail("cannot be read");
    return bytes;
}

} // namespace ajustor::platform::native
