#include "profile.h"

#include "text.h"

namespace ajustor::platform::native {

namespace {

bool refuse(std::string* error, const char* why) {
    if (error)
        *error = why;
    return false;
}

bool has(std::string_view text, char c) {
    return text.find(c) != std::string_view::npos;
}

// The system's reader gives a value of at most this many UTF-16 units.
constexpr size_t kMaxValueLength = (1 << 20) - 2;

} // namespace

bool isStorableEntry(std::string_view key, std::string_view value, std::string* error) {
    if (has(value, '\n') || has(value, '\r') || has(key, '\n') || has(key, '\r') || has(key, '='))
        return refuse(error, "line break or '=' in an initialization-file entry");
    // A NUL ends the text for the system's functions and makes the whole
    // file unreadable to ours.
    if (has(value, '\0') || has(key, '\0') || !isValidUtf8(value) || !isValidUtf8(key))
        return refuse(error, "NUL or invalid character in an initialization-file entry");
    // Such a line would read as a comment, a section or no key at all.
    const std::string name = trimmed(key);
    if (name.empty() || name.front() == ';' || name.front() == '[')
        return refuse(error, "initialization-file key that cannot be read back");
    if (utf16Length(value) > kMaxValueLength)
        return refuse(error, "initialization-file value too long");
    return true;
}

bool isStorableSection(std::string_view section, std::string* error) {
    // A section line ends at its first "]"; a NUL makes the whole file
    // unreadable; a line break would start another line.
    if (has(section, '\n') || has(section, '\r') || has(section, ']') || has(section, '\0') ||
        !isValidUtf8(section))
        return refuse(error, "initialization-file section that cannot be read back");
    return true;
}

std::string storedProfileValue(std::string_view value) {
    // The reader trims the value and drops one pair of enclosing quotes;
    // quotes around such a value keep it whole.
    const bool enclosed =
        value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front();
    if (trimmed(value).size() != value.size() || enclosed)
        return '"' + std::string(value) + '"';
    return std::string(value);
}

} // namespace ajustor::platform::native
